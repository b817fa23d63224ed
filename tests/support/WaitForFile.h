#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace TestSupport {

// Waits until a file appears at Path (one that another process writes), for
// at most Limit; whether it is there.
inline bool WaitForFile(const std::string& Path, std::chrono::milliseconds Limit) {
  const auto End = std::chrono::steady_clock::now() + Limit;
  while (!std::filesystem::exists(Path) && std::chrono::steady_clock::now() < End)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(Path);
}

} // namespace TestSupport
