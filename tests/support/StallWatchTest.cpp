// The watch over a test that stops moving or runs into CTest's timeout:
// run on a copy of this program whose one test stands still, computes, or
// waits for a program that computes, with a one-second stall limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Programs.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Whether this program is the copy that a test below runs, in Mode.
bool InMode(const std::string& Mode) {
  const char* Given = std::getenv("GLOSSDESK_STALL_WATCH_MODE");
  return Given != nullptr && Given == Mode;
}

// The copy says the number of a program it started, on a line of its own.
void SayProgram(pid_t Program) {
  std::printf("started program %d\n", static_cast<int>(Program));
  std::fflush(stdout);
}

// Uses the processor for Span, or for ever.
void Compute(std::chrono::seconds Span) {
  const auto Until = std::chrono::steady_clock::now() + Span;
  volatile unsigned Sum = 0;
  while (Span.count() == 0 || std::chrono::steady_clock::now() < Until)
    for (unsigned I = 0; I < 100000; ++I)
      Sum = Sum + I;
}

// The copy's test that stands still: a program of its own sleeps, and it
// waits for ever.
[[noreturn]] void StandStill() {
  SayProgram(TestSupport::StartProgram("/bin/sleep", {"600"}));
  while (true)
    pause();
}

struct TRun {
  int Status = 0;
  std::string Output;
  // From the copy's start to its end, as this process saw it.
  std::chrono::steady_clock::duration Took{};
};

// The variables of the watch, which a copy is given only as a test says.
bool OfTheWatch(const std::string& Variable) {
  for (const char* Name : {"GLOSSDESK_TEST_STALL_SECONDS=", "GLOSSDESK_TEST_TIMEOUT_SECONDS=",
                           "GLOSSDESK_TEST_TELLING_SECONDS="})
    if (Variable.rfind(Name, 0) == 0)
      return true;
  return false;
}

// Runs the test Filter of a copy of this program in Mode
// (GLOSSDESK_STALL_WATCH_MODE) with the watch's stall limit at one second
// and the variables Given; both streams to Output. One that runs past Wait
// is killed.
TRun RunCopy(const std::string& Filter, const std::string& Mode,
             const std::vector<std::string>& Given, std::chrono::seconds Wait) {
  int Pipe[2];
  EXPECT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
  std::vector<std::string> Environment = {"GLOSSDESK_STALL_WATCH_MODE=" + Mode,
                                          "GLOSSDESK_TEST_STALL_SECONDS=1"};
  Environment.insert(Environment.end(), Given.begin(), Given.end());
  for (char** Entry = environ; *Entry != nullptr; ++Entry)
    if (!OfTheWatch(*Entry))
      Environment.push_back(*Entry);
  std::string Self = "/proc/self/exe";
  std::string Only = "--gtest_filter=" + Filter;
  std::vector<char*> Argv = {Self.data(), Only.data(), nullptr};
  std::vector<char*> Envp;
  for (std::string& Variable : Environment)
    Envp.push_back(Variable.data());
  Envp.push_back(nullptr);
  pid_t Child = -1;
  const auto Began = std::chrono::steady_clock::now();
  EXPECT_EQ(posix_spawn(&Child, Self.c_str(), &Actions, nullptr, Argv.data(), Envp.data()), 0);
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  TRun Run;
  fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
  const auto Until = Began + Wait;
  bool Ended = false;
  while (!Ended && std::chrono::steady_clock::now() < Until) {
    char Buffer[4096];
    ssize_t Read;
    while ((Read = read(Pipe[0], Buffer, sizeof Buffer)) > 0)
      Run.Output.append(Buffer, static_cast<std::size_t>(Read));
    Ended = waitpid(Child, &Run.Status, WNOHANG) == Child;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Run.Took = std::chrono::steady_clock::now() - Began;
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

// The programs that the copy said it started.
std::vector<pid_t> ProgramsOf(const TRun& Run) {
  std::vector<pid_t> Programs;
  const std::regex Said("(^|\n)started program ([0-9]+)(?=\n)");
  for (auto Line = std::sregex_iterator(Run.Output.begin(), Run.Output.end(), Said);
       Line != std::sregex_iterator(); ++Line)
    Programs.push_back(static_cast<pid_t>(std::stoi((*Line)[2])));
  return Programs;
}

// Text as a regular expression that matches only it.
std::string Escaped(const std::string& Text) {
  return std::regex_replace(Text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// How the watch is to end the copy's test.
enum class TEnd { NONE, STALL, DEADLINE };

struct TCase {
  const char* Name;
  // What the copy's test does.
  void (*Moves)();
  // The copy's GLOSSDESK_TEST_TIMEOUT_SECONDS and
  // GLOSSDESK_TEST_TELLING_SECONDS, 0 for none.
  int TimeoutSeconds;
  int TellingSeconds;
  TEnd End;
  // A function of the copy's test that the stacks show, where a debugger
  // may attach; nullptr where the telling's bound may not let it.
  const char* Frame;
};

// The deadline's copy: CTest would end it at 14 s; the watch tells 12 s
// before (the telling's two and ten for the end), at 2 s. Its eight
// programs would take the debugger longer than that, a second or more
// each: the telling's bound ends it in time.
constexpr int DEADLINE_TIMEOUT = 14;
constexpr int DEADLINE_TELLING = 2;
constexpr int DEADLINE_PROGRAMS = 8;

const TCase Cases[] = {
    {"StandingStill", StandStill, 0, 0, TEnd::STALL, "StandStill"},
    // Three times the limit of its own computing, a sleeping program beside.
    {"Computing",
     [] {
       const pid_t Program = TestSupport::StartProgram("/bin/sleep", {"600"});
       SayProgram(Program);
       Compute(3s);
       TestSupport::EndProgram(Program);
     },
     0, 0, TEnd::NONE, nullptr},
    // Waiting for a program whose own child computes three times the limit.
    {"WaitingForAComputingProgram",
     [] {
       const pid_t Program = TestSupport::StartProgram(
           TestSupport::FindProgram("timeout"), {"3", "/bin/sh", "-c", "while :; do :; done"});
       SayProgram(Program);
       EXPECT_EQ(TestSupport::WaitForProgram(Program), 124);
     },
     0, 0, TEnd::NONE, nullptr},
    // Computing for ever, past the deadline's telling, sleeping programs
    // beside.
    {"RunningIntoCTestsTimeout",
     [] {
       for (int Program = 0; Program < DEADLINE_PROGRAMS; ++Program)
         SayProgram(TestSupport::StartProgram("/bin/sleep", {"600"}));
       Compute(0s);
     },
     DEADLINE_TIMEOUT, DEADLINE_TELLING, TEnd::DEADLINE, nullptr},
};

class StallWatchEnds : public ::testing::TestWithParam<TCase> {};

TEST_P(StallWatchEnds, OnlyATestThatStandsStillOrRunsIntoCTestsTimeout) {
  const TCase& Case = GetParam();
  if (InMode(Case.Name)) {
    Case.Moves();
    return;
  }
  const ::testing::TestInfo& Test = *::testing::UnitTest::GetInstance()->current_test_info();
  const std::string Name = std::string(Test.test_suite_name()) + "." + Test.name();
  std::vector<std::string> Given;
  if (Case.TimeoutSeconds > 0)
    Given.push_back("GLOSSDESK_TEST_TIMEOUT_SECONDS=" + std::to_string(Case.TimeoutSeconds));
  if (Case.TellingSeconds > 0)
    Given.push_back("GLOSSDESK_TEST_TELLING_SECONDS=" + std::to_string(Case.TellingSeconds));
  // A program left by the copy's end comes to this process.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const TRun Run = RunCopy(Name, Case.Name, Given, 90s);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  const std::vector<pid_t> Programs = ProgramsOf(Run);
  ASSERT_FALSE(Programs.empty()) << Run.Output;

  if (Case.End == TEnd::NONE) {
    EXPECT_TRUE(WIFEXITED(Run.Status) && WEXITSTATUS(Run.Status) == 0) << Run.Output;
    EXPECT_EQ(Run.Output.find("*** "), std::string::npos) << Run.Output;
    return;
  }
  ASSERT_TRUE(WIFSIGNALED(Run.Status)) << Run.Output;
  EXPECT_EQ(WTERMSIG(Run.Status), SIGABRT) << Run.Output;
  const std::string Where = Escaped(": where it and the programs it started stand.");
  std::smatch Told;
  if (Case.End == TEnd::STALL) {
    const std::regex Line("\\*\\*\\* " + Escaped(Name) +
                          " has used no processor time for ([0-9]+) s \\(its programs neither\\)" +
                          Where);
    ASSERT_TRUE(std::regex_search(Run.Output, Told, Line)) << Run.Output;
    EXPECT_GE(std::stoi(Told[1]), 1);
  } else {
    const std::regex Line("\\*\\*\\* " + Escaped(Name) +
                          " has run for ([0-9]+) s, ([0-9]+) s before CTest's timeout of " +
                          std::to_string(Case.TimeoutSeconds) + " s" + Where);
    ASSERT_TRUE(std::regex_search(Run.Output, Told, Line)) << Run.Output;
    const int Ran = std::stoi(Told[1]), Left = std::stoi(Told[2]);
    EXPECT_EQ(Ran + Left, Case.TimeoutSeconds);
    // Not before the moment that leaves the telling and the end their time.
    EXPECT_GE(Ran, Case.TimeoutSeconds - Case.TellingSeconds - 10) << Run.Output;
    // Ended before CTest's timeout: the telling is bounded, and the ten
    // seconds for the end are many times what the abort takes.
    EXPECT_LT(Run.Took, std::chrono::seconds(Case.TimeoutSeconds)) << Run.Output;
  }
  EXPECT_NE(Run.Output.find("*** " + Name + " stopped by the watch."), std::string::npos)
      << Run.Output;
  // Told where it stood, the programs it started too, and ended with them.
  for (const pid_t Program : Programs)
    EXPECT_NE(Run.Output.find("--- process " + std::to_string(Program) + ": /bin/sleep 600"),
              std::string::npos)
        << Run.Output;
  EXPECT_NE(Run.Output.find("waiting in "), std::string::npos) << Run.Output;
  if (Case.Frame != nullptr && !TestSupport::FindProgram("gdb").empty() &&
      Run.Output.find("ptrace:") == std::string::npos) {
    EXPECT_NE(Run.Output.find(Case.Frame), std::string::npos) << Run.Output;
  }
  for (const pid_t Program : Programs) {
    int Status = 0;
    pid_t Reaped = -1;
    for (int Round = 0; Round < 500 && Reaped != Program; ++Round) {
      Reaped = waitpid(Program, &Status, WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Reaped, Program) << "the test's program " << Program << " was left running";
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, StallWatchEnds, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// A test that ended is not watched, however long its program goes on after
// it: the copy's test ends at once and its program's end takes twice the
// limit.
TEST(StallWatch, AProgramGoesOnAsLongAsItTakesAfterItsTest) {
  if (InMode("slow end")) {
    std::atexit([] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    return;
  }
  const TRun Run =
      RunCopy("StallWatch.AProgramGoesOnAsLongAsItTakesAfterItsTest", "slow end", {}, 60s);
  EXPECT_TRUE(WIFEXITED(Run.Status) && WEXITSTATUS(Run.Status) == 0) << Run.Output;
  EXPECT_EQ(Run.Output.find("*** "), std::string::npos) << Run.Output;
}

} // namespace
