/*
 * Wraps Linux process calls: the program's own path and arguments read from /proc/self,
 * environment changes, starting programs with posix_spawn, and collecting their exit status with
 * waitpid. The id returned by StartProcess is what WaitForProcess and PeekProcessExitCode take.
 * Once either has collected the status, the child is gone, and a later call for the same id
 * returns -1.
 */
#include "Platform/System/Process.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so variables set through SetEnvironmentVariable reach the new program.
extern char** environ;

namespace Platform {

std::string GetOwnExecutablePath() {
  std::string Buffer(PATH_MAX, '\0');
  const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
  // readlink does not add a terminator, and a result that fills the whole buffer may be truncated,
  // so it is refused.
  if (Length <= 0 || static_cast<std::size_t>(Length) >= Buffer.size())
    return std::string();
  Buffer.resize(static_cast<std::size_t>(Length));
  return Buffer;
}

int GetOwnProcessId() {
  return static_cast<int>(getpid());
}

bool SetEnvironmentVariable(const std::string& Name, const std::string& Value) {
  return setenv(Name.c_str(), Value.c_str(), 1) == 0;
}

std::vector<std::string> GetCommandLineArguments() {
  std::ifstream Stream("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> Arguments;
  std::string Argument;
  // Each argument ends in a NUL, so no trailing empty entry appears; an empty argument in the
  // middle is kept as "".
  while (std::getline(Stream, Argument, '\0'))
    Arguments.push_back(Argument);
  return Arguments;
}

int StartProcess(const std::string& Path, const std::vector<std::string>& Arguments) {
  if (Path.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<char*> Argv;
  // Two extra slots: Path as argv[0] and the terminating null.
  Argv.reserve(Arguments.size() + 2);
  Argv.push_back(const_cast<char*>(Path.c_str()));
  for (const std::string& Argument : Arguments)
    Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  if (const int Error = posix_spawn_file_actions_init(&Actions); Error != 0) {
    errno = Error;
    return -1;
  }
  // The new program inherits no open files of ours beyond the standard three.
  posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
  pid_t Pid = -1;
  // posix_spawn returns its error number instead of setting errno, hence the copy below.
  const int Error = posix_spawn(&Pid, Path.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0) {
    // The program's own failure to run is told here too: the C library
    // waits until it runs.
    errno = Error;
    return -1;
  }
  return static_cast<int>(Pid);
}

namespace {

// exit(3) gives 3, and a kill by signal 9 gives 137; any other status gives -1.
int ExitCodeOf(int Status) {
  if (WIFEXITED(Status))
    return WEXITSTATUS(Status);
  if (WIFSIGNALED(Status))
    return 128 + WTERMSIG(Status);
  return -1;
}

// waitpid, repeated when a signal interrupts it.
pid_t WaitPid(int ProcessId, int& Status, int Options) {
  pid_t Result;
  do {
    Result = waitpid(static_cast<pid_t>(ProcessId), &Status, Options);
  } while (Result == -1 && errno == EINTR);
  return Result;
}

} // namespace

int WaitForProcess(int ProcessId, const std::function<void()>& Idle) {
  if (ProcessId <= 0)
    return -1;
  int Status = 0;
  if (!Idle)
    return WaitPid(ProcessId, Status, 0) == ProcessId ? ExitCodeOf(Status) : -1;
  for (;;) {
    const pid_t Result = WaitPid(ProcessId, Status, WNOHANG);
    if (Result == ProcessId)
      return ExitCodeOf(Status);
    // -1, for example when the id is not a child of this process.
    if (Result != 0)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(ProcessPollMilliseconds));
    // Looks again right after the sleep, so Idle does not run for a process that ended during it.
    if (WaitPid(ProcessId, Status, WNOHANG) == ProcessId)
      return ExitCodeOf(Status);
    Idle();
  }
}

int PeekProcessExitCode(int ProcessId) {
  if (ProcessId <= 0)
    return -1;
  int Status = 0;
  const pid_t Result = WaitPid(ProcessId, Status, WNOHANG);
  // WNOHANG returns 0 while the child runs; WEXITSTATUS is at most 255, so 259 cannot be a real
  // exit code.
  if (Result == 0)
    return StillActiveExitCode;
  return Result == ProcessId ? ExitCodeOf(Status) : -1;
}

} // namespace Platform
