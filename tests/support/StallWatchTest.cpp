// The watch over a test that stops moving: run on a copy of this program
// whose one test hangs, with a one-second limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Programs.h"

extern char** environ;

namespace {

// The copy's stuck test starts a program of its own, says its number and
// waits for ever.
[[noreturn]] void StuckWithAProgramOfItsOwn() {
  const pid_t Sleeper = TestSupport::StartProgram("/bin/sleep", {"600"});
  std::printf("sleeper %d\n", static_cast<int>(Sleeper));
  std::fflush(stdout);
  while (true)
    pause();
}

// Whether this program is the copy that a test below runs, in Mode.
bool InMode(const std::string& Mode) {
  const char* Given = std::getenv("GLOSSDESK_STALL_WATCH_MODE");
  return Given != nullptr && Given == Mode;
}

struct TRun {
  int Status = 0;
  std::string Output;
};

// Runs Test of a copy of this program in Mode (GLOSSDESK_STALL_WATCH_MODE)
// with the watch's limit at one second; both streams to Output. One that
// runs past Wait is killed.
TRun RunCopy(const std::string& Test, const std::string& Mode, std::chrono::seconds Wait) {
  int Pipe[2];
  EXPECT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
  std::vector<std::string> Environment = {"GLOSSDESK_STALL_WATCH_MODE=" + Mode,
                                          "GLOSSDESK_TEST_STALL_SECONDS=1"};
  for (char** Entry = environ; *Entry != nullptr; ++Entry)
    if (std::string(*Entry).rfind("GLOSSDESK_TEST_STALL_SECONDS=", 0) != 0)
      Environment.push_back(*Entry);
  std::string Self = "/proc/self/exe";
  std::string Filter = "--gtest_filter=StallWatch." + Test;
  std::vector<char*> Argv = {Self.data(), Filter.data(), nullptr};
  std::vector<char*> Envp;
  for (std::string& Variable : Environment)
    Envp.push_back(Variable.data());
  Envp.push_back(nullptr);
  pid_t Child = -1;
  EXPECT_EQ(posix_spawn(&Child, Self.c_str(), &Actions, nullptr, Argv.data(), Envp.data()), 0);
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  TRun Run;
  fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
  const auto Until = std::chrono::steady_clock::now() + Wait;
  bool Ended = false;
  while (!Ended && std::chrono::steady_clock::now() < Until) {
    char Buffer[4096];
    ssize_t Read;
    while ((Read = read(Pipe[0], Buffer, sizeof Buffer)) > 0)
      Run.Output.append(Buffer, static_cast<std::size_t>(Read));
    Ended = waitpid(Child, &Run.Status, WNOHANG) == Child;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!Ended) {
    kill(Child, SIGKILL);
    waitpid(Child, &Run.Status, 0);
  }
  char Buffer[4096];
  ssize_t Read;
  while ((Read = read(Pipe[0], Buffer, sizeof Buffer)) > 0)
    Run.Output.append(Buffer, static_cast<std::size_t>(Read));
  close(Pipe[0]);
  return Run;
}

TEST(StallWatch, AStuckTestIsToldWithWhereItStandsAndEnded) {
  if (InMode("stuck"))
    StuckWithAProgramOfItsOwn();
  // The sleeper, orphaned by the copy's end, comes to this process.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const TRun Run =
      RunCopy("AStuckTestIsToldWithWhereItStandsAndEnded", "stuck", std::chrono::seconds(90));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(WIFSIGNALED(Run.Status)) << Run.Output;
  EXPECT_EQ(WTERMSIG(Run.Status), SIGABRT) << Run.Output;
  const std::string Name = "StallWatch.AStuckTestIsToldWithWhereItStandsAndEnded";
  EXPECT_NE(Run.Output.find("*** " + Name + " has not moved on for 1 s"), std::string::npos)
      << Run.Output;
  EXPECT_NE(Run.Output.find("*** " + Name + " stopped by the watch."), std::string::npos)
      << Run.Output;
  const std::size_t At = Run.Output.find("sleeper ");
  ASSERT_NE(At, std::string::npos) << Run.Output;
  const pid_t Sleeper = static_cast<pid_t>(std::atoi(Run.Output.c_str() + At + 8));
  ASSERT_GT(Sleeper, 0);
  // Told where it stood, the program it started too, and ended with it.
  EXPECT_NE(Run.Output.find("--- process " + std::to_string(Sleeper) + ": /bin/sleep 600"),
            std::string::npos)
      << Run.Output;
  EXPECT_NE(Run.Output.find("waiting in "), std::string::npos) << Run.Output;
  // With a debugger that may attach, the stuck test's own frame is shown.
  if (!TestSupport::FindProgram("gdb").empty() && Run.Output.find("ptrace:") == std::string::npos)
    EXPECT_NE(Run.Output.find("StuckWithAProgramOfItsOwn"), std::string::npos) << Run.Output;
  int Status = 0;
  pid_t Reaped = -1;
  for (int Round = 0; Round < 500 && Reaped != Sleeper; ++Round) {
    Reaped = waitpid(Sleeper, &Status, WNOHANG);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Reaped, Sleeper) << "the stuck test's program was left running";
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
}

// A test that ended is not watched, however long its program goes on after
// it: the copy's test ends at once and its program's end takes twice the
// limit.
TEST(StallWatch, AProgramGoesOnAsLongAsItTakesAfterItsTest) {
  if (InMode("slow end")) {
    std::atexit([] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    return;
  }
  const TRun Run =
      RunCopy("AProgramGoesOnAsLongAsItTakesAfterItsTest", "slow end", std::chrono::seconds(60));
  EXPECT_TRUE(WIFEXITED(Run.Status) && WEXITSTATUS(Run.Status) == 0) << Run.Output;
  EXPECT_EQ(Run.Output.find("has not moved on"), std::string::npos) << Run.Output;
}

} // namespace
