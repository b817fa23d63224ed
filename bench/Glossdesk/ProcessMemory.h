#pragma once

// The process's own memory as the system counts it, for the benchmarks'
// memory counters.

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// The heap that the program holds, in MiB.
inline double InUseMiB() {
  const struct mallinfo2 Info = mallinfo2();
  return static_cast<double>(Info.uordblks + Info.hblkhd) / (1024.0 * 1024.0);
}

// Runs Work in a child process, so that what one case leaves does not count
// for the next, and gives back the numbers it wrote; empty where the child
// failed. Where the environment has InProcessVariable, Work runs in this
// process, for a profiler that follows one process (run one case then).
inline std::vector<double> InChild(const std::function<std::vector<double>()>& Work,
                                   const char* InProcessVariable = nullptr) {
  if (InProcessVariable != nullptr && std::getenv(InProcessVariable) != nullptr)
    return Work();
  int Pipe[2];
  if (pipe(Pipe) != 0)
    return {};
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    const std::vector<double> Numbers = Work();
    const auto Size = static_cast<ssize_t>(Numbers.size() * sizeof(double));
    const bool Written = write(Pipe[1], Numbers.data(), Numbers.size() * sizeof(double)) == Size;
    // Nothing of the window is torn down: the process ends here.
    _exit(Written ? 0 : 1);
  }
  close(Pipe[1]);
  std::vector<double> Numbers;
  double Number;
  while (read(Pipe[0], &Number, sizeof Number) == static_cast<ssize_t>(sizeof Number))
    Numbers.push_back(Number);
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    return {};
  return Numbers;
}

} // namespace ProcessMemory
