#pragma once

// A file written in place by another program that takes no locks, at its
// own size, so that only its times tell it from what it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace TestSupport {

// Waits until the system's clock has passed the last change of the file at
// Path, so that a change made then moves the file's change time on whatever
// its tick (it is still within the same second, mostly). Before receives the
// file's state as it was.
inline void WaitPastLastChange(const std::string& Path, struct stat& Before) {
  ASSERT_EQ(stat(Path.c_str(), &Before), 0) << Path;
  const auto Passed = [&] {
    struct timespec Now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &Now);
    return Now.tv_sec > Before.st_ctim.tv_sec ||
           (Now.tv_sec == Before.st_ctim.tv_sec && Now.tv_nsec > Before.st_ctim.tv_nsec);
  };
  // A tick of the clock is a few milliseconds; the limit is for a stopped
  // machine.
  for (int Wait = 0; Wait < 100000 && !Passed(); ++Wait)
    usleep(100);
  ASSERT_TRUE(Passed());
}

// Writes Text over the start of Path in place, once the system's clock has
// passed the file's last change (WaitPastLastChange). With PutTimeBack the
// modification time is then set back to what it was, as a writer that keeps
// it does (a copy that keeps its times, a sync tool).
inline void WriteInPlace(const std::string& Path, const std::string& Text,
                         bool PutTimeBack = false) {
  struct stat Before {};
  WaitPastLastChange(Path, Before);
  if (::testing::Test::HasFatalFailure())
    return;
  const int Fd = open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_NE(Fd, -1) << Path;
  ASSERT_EQ(pwrite(Fd, Text.data(), Text.size(), 0), static_cast<ssize_t>(Text.size()));
  close(Fd);
  if (PutTimeBack) {
    const struct timespec Times[2] = {{0, UTIME_OMIT}, Before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0);
  }
}

} // namespace TestSupport
