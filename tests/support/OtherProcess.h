#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace TestSupport {

// The highest number of a descriptor open in this process; 2 at least.
inline int HighestOpenDescriptor() {
  int Highest = 2;
  if (DIR* Folder = opendir("/proc/self/fd")) {
    while (const dirent* Entry = readdir(Folder))
      Highest = std::max(Highest, std::atoi(Entry->d_name));
    closedir(Folder);
  }
  return Highest;
}

// Runs Body in a child process and waits until it reports, over a pipe, that
// it has done its part; the child then waits for Release() and ends.
class TOtherProcess {
public:
  // What the child keeps of this process's open files. A child that is to
  // stand for another program keeps none: a descriptor inherited from here
  // would keep this process's locks alive after it had let them go.
  enum TInherited { KEEP_INHERITED, CLOSE_INHERITED };

  template <class TBody> explicit TOtherProcess(TBody Body, TInherited Inherited = KEEP_INHERITED) {
    int Ready[2], Go[2];
    if (pipe(Ready) != 0 || pipe(Go) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    MChild = fork();
    if (MChild == 0) {
      close(Ready[0]);
      close(Go[1]);
      if (Inherited == CLOSE_INHERITED) {
        const int Highest = HighestOpenDescriptor();
        const unsigned Keep[] = {unsigned(std::min(Ready[1], Go[0])),
                                 unsigned(std::max(Ready[1], Go[0]))};
        close_range(3, Keep[0] - 1, 0);
        close_range(Keep[0] + 1, Keep[1] - 1, 0);
        close_range(Keep[1] + 1, ~0U, 0);
        // The closed numbers stay taken, by the null device: the copy of
        // this process's event loop still wakes itself through its old
        // descriptors, and would write into a file that the body opened
        // under one of their numbers.
        for (int Fd = 0; Fd != -1 && Fd < Highest;)
          Fd = open("/dev/null", O_RDWR | O_CLOEXEC);
      }
      const char Result = Body() ? 'y' : 'n';
      (void)!write(Ready[1], &Result, 1);
      char Byte;
      (void)!read(Go[0], &Byte, 1);
      _exit(0);
    }
    close(Ready[1]);
    close(Go[0]);
    MGo = Go[1];
    char Result = 'n';
    if (read(Ready[0], &Result, 1) != 1)
      Result = 'n';
    close(Ready[0]);
    MBodySucceeded = Result == 'y';
  }
  ~TOtherProcess() { Release(); }
  TOtherProcess(const TOtherProcess&) = delete;
  TOtherProcess& operator=(const TOtherProcess&) = delete;

  // Whether the child's part succeeded.
  bool BodySucceeded() const { return MBodySucceeded; }

  // Lets the child end and waits for it.
  void Release() {
    if (MChild <= 0)
      return;
    close(MGo);
    int Status = 0;
    waitpid(MChild, &Status, 0);
    MChild = -1;
  }

private:
  pid_t MChild = -1;
  int MGo = -1;
  bool MBodySucceeded = false;
};

} // namespace TestSupport
