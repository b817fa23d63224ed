/*
 * Tests for starting child processes and collecting their exit codes. StartProcess runs a program
 * path with its own argument list and no shell in between, and gives back the pid or -1.
 * WaitForProcess blocks until the child ends and reports a death by signal as 128 plus the signal
 * number. PeekProcessExitCode reports StillActiveExitCode while the child runs. Once a child has
 * been collected, peeking and waiting both give -1. An idle callback, if given, runs between the
 * checks while waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/System/Process.h"
#include "tests/support/ScratchFolder.h"

namespace {

int StartShell(const std::string& Script) {
  // The shell is brought in only here, to run a test script through its -c option.
  return Platform::StartProcess("/bin/sh", {"-c", Script});
}

} // namespace

TEST(Process, OwnExecutablePathNamesThisTestProgram) {
  const std::string Path = Platform::GetOwnExecutablePath();
  ASSERT_FALSE(Path.empty());
  EXPECT_EQ(Path.front(), '/');
  // The last path component must be the test program's own file name.
  EXPECT_EQ(Path.substr(Path.rfind('/') + 1), "PlatformSystemTests");
  EXPECT_EQ(access(Path.c_str(), X_OK), 0);
}

TEST(Process, CommandLineArgumentsStartWithTheProgram) {
  const std::vector<std::string> Arguments = Platform::GetCommandLineArguments();
  ASSERT_FALSE(Arguments.empty());
  EXPECT_NE(Arguments[0].find("PlatformSystemTests"), std::string::npos);
}

TEST(Process, ExitCodesArePassedBack) {
  struct TCase {
    const char* Script;
    int ExitCode;
  } Cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"exit 255", 255}, {"kill -9 $$", 128 + SIGKILL}};
  for (const TCase& Case : Cases) {
    const int Pid = StartShell(Case.Script);
    ASSERT_GT(Pid, 0) << Case.Script;
    EXPECT_EQ(Platform::WaitForProcess(Pid), Case.ExitCode) << Case.Script;
  }
}

TEST(Process, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  TestSupport::TScratchFolder Folder;
  const std::string Out = Folder / "out";
  // Quotes, blanks and a semicolon stay inside their one argument.
  const int Pid = Platform::StartProcess(
      "/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", Out, "a b", "it's", "x;y", "$HOME"});
  ASSERT_GT(Pid, 0);
  ASSERT_EQ(Platform::WaitForProcess(Pid), 0);
  EXPECT_EQ(TestSupport::ReadWholeFile(Out), "a b|it's|x;y|$HOME|");
}

TEST(Process, AMissingOrUnsearchedProgramIsNotStarted) {
  EXPECT_EQ(Platform::StartProcess("/nonexistent/folder/Faultpost"), -1);
  EXPECT_EQ(Platform::StartProcess(""), -1);
  // A bare name is not looked up along PATH.
  EXPECT_EQ(Platform::StartProcess("sh-that-is-not-here"), -1);
  // A file that exists but cannot be executed is refused the same way as a missing program.
  EXPECT_EQ(Platform::StartProcess("/etc/hostname"), -1); // not executable
}

TEST(Process, OpenFilesAreNotInherited) {
  const int Fd = open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
  // Descriptors 0 to 2 are already taken, so this one is 3 or higher and can be told apart from
  // the standard streams.
  ASSERT_GE(Fd, 3);
  const int Pid = StartShell("test -e /proc/self/fd/" + std::to_string(Fd));
  ASSERT_GT(Pid, 0);
  // test -e exits with 1 when the child does not have the descriptor, which shows it was closed
  // before the program started.
  EXPECT_EQ(Platform::WaitForProcess(Pid), 1);
  close(Fd);
}

TEST(Process, PeekGivesStillActiveWhileTheProgramRuns) {
  const int Pid = StartShell("sleep 5");
  ASSERT_GT(Pid, 0);
  EXPECT_EQ(Platform::PeekProcessExitCode(Pid), Platform::StillActiveExitCode);
  // The constant's value is fixed at 259.
  EXPECT_EQ(Platform::StillActiveExitCode, 259);
  kill(Pid, SIGTERM);
  // SIGTERM is 15, so the code is 143.
  EXPECT_EQ(Platform::WaitForProcess(Pid), 128 + SIGTERM);
  // Collected already: no longer a child to ask about.
  EXPECT_EQ(Platform::PeekProcessExitCode(Pid), -1);
  EXPECT_EQ(Platform::WaitForProcess(Pid), -1);
}

TEST(Process, WaitingWithIdleLooksEvery200Milliseconds) {
  const auto Start = std::chrono::steady_clock::now();
  const int Pid = StartShell("sleep 1; exit 4");
  ASSERT_GT(Pid, 0);
  int IdleCalls = 0;
  EXPECT_EQ(Platform::WaitForProcess(Pid, [&] { ++IdleCalls; }), 4);
  const auto Elapsed = std::chrono::steady_clock::now() - Start;
  EXPECT_GE(Elapsed, std::chrono::milliseconds(900));
  // One look per 200 ms step; never a busy loop.
  const auto Steps = std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count() / 200;
  EXPECT_GE(IdleCalls, 2);
  EXPECT_LE(IdleCalls, Steps + 1);
}

TEST(Process, WaitingForAProgramThatEndedAtOnceCallsNoIdle) {
  const int Pid = StartShell("exit 3");
  ASSERT_GT(Pid, 0);
  // After sleeping 300 ms the shell has surely exited, so the first check finds it done and the
  // idle callback never runs.
  usleep(300 * 1000);
  int IdleCalls = 0;
  EXPECT_EQ(Platform::WaitForProcess(Pid, [&] { ++IdleCalls; }), 3);
  EXPECT_EQ(IdleCalls, 0);
}
