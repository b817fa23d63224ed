#pragma once

// The process's own memory as the system counts it, for the benchmarks'
// memory counters.

#include <fstream>
#include <string>

namespace ProcessMemory {

// A size of the process's memory in /proc/self/status, in MiB: "VmHWM:" the
// peak resident memory (since the last reset of the peak), "VmRSS:" what it
// holds now.
inline double StatusMiB(const std::string& Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind(Field, 0) == 0)
      return std::stod(Line.substr(Field.size())) / 1024.0;
  return 0;
}

} // namespace ProcessMemory
