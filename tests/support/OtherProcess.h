#pragma once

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
  template <class TBody> explicit TOtherProcess(TBody Body) {
    int Ready[2], Go[2];
    if (pipe(Ready) != 0 || pipe(Go) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    MChild = fork();
    if (MChild == 0) {
      close(Ready[0]);
      close(Go[1]);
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
