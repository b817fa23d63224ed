#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace TestSupport {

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
        const unsigned Keep[] = {unsigned(std::min(Ready[1], Go[0])),
                                 unsigned(std::max(Ready[1], Go[0]))};
        close_range(3, Keep[0] - 1, 0);
        close_range(Keep[0] + 1, Keep[1] - 1, 0);
        close_range(Keep[1] + 1, ~0U, 0);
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
