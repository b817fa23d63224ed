#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/System/FatalSignals.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FuseMount.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/WaitForFile.h"

namespace {

using Platform::TFatalSignalKind;

TEST(FatalSignals, TheSignalAndItsCodeTellWhatHappened) {
  constexpr std::uintptr_t Stack = 0x7ffc00000000;
  constexpr int Self = 100;
  const struct {
    const char* Name;
    int Number;
    int Code;
    std::uintptr_t Address;
    int Sender;
    TFatalSignalKind Kind;
  } Cases[] = {
      {"null pointer", SIGSEGV, SEGV_MAPERR, 0, 0, TFatalSignalKind::AccessNotMapped},
      {"write to read-only memory", SIGSEGV, SEGV_ACCERR, 0x5000, 0,
       TFatalSignalKind::AccessNotAllowed},
      {"just below the stack pointer", SIGSEGV, SEGV_MAPERR, Stack - 8, 0,
       TFatalSignalKind::StackOverflow},
      {"a guard page 64 KiB below it", SIGSEGV, SEGV_ACCERR, Stack - 64 * 1024, 0,
       TFatalSignalKind::StackOverflow},
      {"one byte further", SIGSEGV, SEGV_MAPERR, Stack - 64 * 1024 - 1, 0,
       TFatalSignalKind::AccessNotMapped},
      {"an address no processor forms", SIGSEGV, SI_KERNEL, 0, 0,
       TFatalSignalKind::AccessViolation},
      {"past a mapped file's end", SIGBUS, BUS_ADRERR, 0x5000, 0, TFatalSignalKind::BusNoStorage},
      {"misaligned", SIGBUS, BUS_ADRALN, 0x5001, 0, TFatalSignalKind::BusMisaligned},
      {"a hardware error", SIGBUS, BUS_MCEERR_AR, 0x5000, 0, TFatalSignalKind::BusError},
      {"integer division by zero", SIGFPE, FPE_INTDIV, 0x5000, 0,
       TFatalSignalKind::IntegerDivideByZero},
      {"invalid floating-point operation", SIGFPE, FPE_FLTINV, 0x5000, 0,
       TFatalSignalKind::FloatInvalid},
      {"trap instruction", SIGILL, ILL_ILLOPN, 0x5000, 0, TFatalSignalKind::IllegalInstruction},
      {"abort", SIGABRT, SI_TKILL, 0, Self, TFatalSignalKind::Abort},
      {"own raise of SIGSEGV", SIGSEGV, SI_TKILL, 0, Self, TFatalSignalKind::RaisedItself},
      {"kill -SEGV", SIGSEGV, SI_USER, 0, 4242, TFatalSignalKind::Sent},
      {"kill -ABRT", SIGABRT, SI_USER, 0, 4242, TFatalSignalKind::Sent},
      {"sigqueue -BUS", SIGBUS, SI_QUEUE, 0, 4242, TFatalSignalKind::Sent},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Platform::ClassifyFatalSignal(Case.Number, Case.Code, Case.Address, Stack,
                                            Case.Sender, Self),
              Case.Kind);
  }
}

} // namespace

namespace {

namespace fs = std::filesystem;

using TestSupport::NamesIn;
using TestSupport::ReadWholeFile;

} // namespace

// The report's file is put only where nothing is: a file, a link (one that
// leads nowhere too) or a folder at its name stays as it is, and the file
// waits for another name; on a disk, and on a mount that takes neither
// renames that refuse to replace nor second names of files.
TEST(FatalSignals, TheReportsFileTakesOnlyAFreeName) {
  TestSupport::TScratchFolder Scratch;
  fs::create_directories(Scratch / "disk");
  fs::create_directories(Scratch / "mount");
  fs::create_directories(Scratch / "store");
  const TestSupport::TFuseMount Mount(Scratch / "mount", Scratch / "store",
                                      TestSupport::TFuseLocks::LOCAL);
  const struct {
    const char* Name;
    void (*Take)(const std::string& Path);
    bool (*Kept)(const std::string& Path);
  } Takers[] = {
      {"a file", [](const std::string& Path) { std::ofstream(Path) << "another report"; },
       [](const std::string& Path) { return ReadWholeFile(Path) == "another report"; }},
      {"a link",
       [](const std::string& Path) {
         std::ofstream(Path + ".elsewhere") << "elsewhere";
         fs::create_symlink(fs::path(Path).filename().string() + ".elsewhere", Path);
       },
       [](const std::string& Path) {
         return fs::is_symlink(Path) && ReadWholeFile(Path) == "elsewhere";
       }},
      {"a link that leads nowhere",
       [](const std::string& Path) { fs::create_symlink("nowhere", Path); },
       [](const std::string& Path) { return fs::read_symlink(Path) == "nowhere"; }},
      {"a folder", [](const std::string& Path) { fs::create_directories(Path); },
       [](const std::string& Path) { return fs::is_directory(Path); }},
  };
  for (const std::string& Folder : {Scratch / "disk", Scratch / "mount"}) {
    if (Folder == Scratch / "mount" && !Mount.Mounted())
      GTEST_SKIP() << "on a disk only: " << Mount.Reason();
    for (const auto& Taker : Takers) {
      SCOPED_TRACE(Folder + ", " + Taker.Name);
      const std::string Taken = Folder + "/taken.msg";
      const std::string Free = Folder + "/free.msg";
      Taker.Take(Taken);
      const std::vector<std::string> Before = NamesIn(Folder);
      const int File = Platform::CreateFileAtFatalSignal(Taken.c_str());
      ASSERT_GE(File, 0) << std::strerror(errno);
      ASSERT_TRUE(Platform::WriteFileAtFatalSignal(File, "report", 6));
      ASSERT_TRUE(Platform::FinishFileAtFatalSignal(File));
      EXPECT_FALSE(Platform::PlaceFileAtFatalSignal(Taken.c_str()));
      EXPECT_EQ(errno, EEXIST);
      EXPECT_TRUE(Taker.Kept(Taken));
      ASSERT_TRUE(Platform::PlaceFileAtFatalSignal(Free.c_str())) << std::strerror(errno);
      EXPECT_EQ(ReadWholeFile(Free), "report");
      EXPECT_EQ(fs::status(Free).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      std::vector<std::string> After = Before;
      After.push_back("free.msg");
      std::sort(After.begin(), After.end());
      EXPECT_EQ(NamesIn(Folder), After);
      for (const std::string& Name : NamesIn(Folder))
        fs::remove_all(Folder + "/" + Name);
    }
  }
}

// The reporter is started with the report's name in its environment in place
// of an inherited one, and the rest of the environment as it is; a program
// that cannot be run is told as not started, with the system's reason.
TEST(FatalSignals, AProgramIsStartedWithTheVariableItIsHanded) {
  TestSupport::TScratchFolder Scratch;
  const std::string Record = Scratch / "record";
  const std::string Program = Scratch / "program";
  TestSupport::WriteShellScript(Program, "printf '%s|%s\\n' \"$FAULTPOST_PARAMS_FILE\" "
                                         "\"$OTHER_VARIABLE\" > '" +
                                             Record + ".part'\nmv '" + Record + ".part' '" +
                                             Record + "'\n");
  const TestSupport::TEnvironmentVariable Inherited("FAULTPOST_PARAMS_FILE", "Faultpost-4242.msg");
  const TestSupport::TEnvironmentVariable Other("OTHER_VARIABLE", "kept");
  EXPECT_EQ(Platform::StartProcessAtFatalSignal(Program.c_str(),
                                                "FAULTPOST_PARAMS_FILE=Faultpost-1-00.msg"),
            Platform::TFatalStart::Started);
  ASSERT_TRUE(TestSupport::WaitForFile(Record, std::chrono::seconds(30)));
  EXPECT_EQ(ReadWholeFile(Record), "Faultpost-1-00.msg|kept\n");

  const std::string Missing = Scratch / "missing";
  EXPECT_EQ(Platform::StartProcessAtFatalSignal(Missing.c_str(), nullptr),
            Platform::TFatalStart::Failed);
  EXPECT_EQ(errno, ENOENT);
}

namespace {

// The ceiling of a whole report: five minutes, or the whole seconds that
// its variable names; anything else there leaves the five minutes.
TEST(FatalSignals, TheCeilingOfAReportIsFiveMinutesUnlessItsVariableNamesOther) {
  const struct {
    const char* Value;
    unsigned Seconds;
  } Cases[] = {
      {nullptr, 300}, {"6", 6},    {"3600", 3600}, {"0", 300},
      {"-5", 300},    {"6s", 300}, {"", 300},      {"99999999999999999999", 300},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value != nullptr ? Case.Value : "(unset)");
    const TestSupport::TEnvironmentVariable Ceiling(Platform::FatalReportCeilingVariable,
                                                    Case.Value);
    EXPECT_EQ(Platform::FatalReportCeilingSeconds(), Case.Seconds);
  }
}

} // namespace

namespace {

// Set in a child made by fork of a process that runs other threads: one of
// them may have held a lock of the address sanitizer's allocator as the
// child was made, which no thread of the child lets go, and the leak check
// of the child's exit would wait for it for ever.
bool NoLeakCheckAtExit = false;

} // namespace

// Asked by the leak sanitizer before its check at exit.
extern "C" int __lsan_is_turned_off() {
  return NoLeakCheckAtExit ? 1 : 0;
}

namespace {

// How a child process made by fork ended: its exit code, 128 + the signal
// that ended it, or -1 where it had not ended within Limit (it is killed
// then). Body runs in the child, which ends with 100 where Body returns,
// and with this process.
int EndOfChild(const std::function<void()>& Body, std::chrono::seconds Limit) {
  const pid_t Child = fork();
  if (Child == 0) {
    // A child of the child, held, goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Body();
    _exit(100);
  }
  if (Child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return -1;
  }
  const auto Until = std::chrono::steady_clock::now() + Limit;
  int Status = 0;
  pid_t Ended = 0;
  while ((Ended = waitpid(Child, &Status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < Until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (Ended != Child) {
    kill(Child, SIGKILL);
    waitpid(Child, &Status, 0);
    return -1;
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// Waits until Done, five seconds at most; whether it came.
bool WaitUntil(const std::function<bool()>& Done) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= Until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What a thread does while another thread has taken a fatal road or none has.
enum class TStep {
  Nothing,
  TakeRoad,         // takes a fatal road
  Hold,             // HoldForFatalRoad
  TakeRoadThenHold, // takes one, then HoldForFatalRoad on its own road
  Crash,            // a fatal signal comes to it
};

void NoReport(const Platform::TFatalSignal&) {}

// The child's end for a thread that did Step, where Elsewhere another
// thread took a fatal road first: 1 where Step returned, 2 where the thread
// was told held (IsHeldByFatalRoad of its GetOwnThreadId) by then, or within
// five seconds where Step did not return.
[[noreturn]] void EndAfterStep(TStep Step, bool Elsewhere) {
  if (Step == TStep::Crash) {
    // The handler, which the sanitizers' builds leave out unless told.
    setenv("GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS", "1", 1);
    if (!Platform::InstallFatalSignalHandler(&NoReport, 3))
      _exit(90);
  }
  if (Elsewhere) {
    static std::atomic<bool> Taken{false};
    std::thread([] {
      Platform::SetFatalRoadTaken();
      Taken = true;
      for (;;)
        pause();
    }).detach();
    if (!WaitUntil([] { return Taken.load(); }))
      _exit(91);
  }
  static std::atomic<int> Id{0};
  static std::atomic<bool> Returned{false};
  std::thread([Step] {
    Id = Platform::GetOwnThreadId();
    if (Step == TStep::TakeRoad || Step == TStep::TakeRoadThenHold)
      Platform::SetFatalRoadTaken();
    if (Step == TStep::Hold || Step == TStep::TakeRoadThenHold)
      Platform::HoldForFatalRoad();
    if (Step == TStep::Crash)
      raise(SIGSEGV);
    Returned = true;
  }).detach();
  WaitUntil([] { return Returned || (Id != 0 && Platform::IsHeldByFatalRoad(Id)); });
  const bool Held = Id != 0 && Platform::IsHeldByFatalRoad(Id);
  _exit((Returned ? 1 : 0) | (Held ? 2 : 0));
}

std::string StepEnd(int End) {
  switch (End) {
  case 1:
    return "returned";
  case 2:
    return "held";
  case 0:
    return "neither returned nor held";
  case 3:
    return "returned and held";
  default:
    return "ended with " + std::to_string(End);
  }
}

// A thread is held by a fatal road (IsHeldByFatalRoad of its own id) while
// it waits for the end of a road that another thread took: by a road of
// its own taken after that one, a fatal signal of its own, or
// HoldForFatalRoad. Neither the thread that took the road nor one that
// only runs beside it is held, and without a road, or on its own road,
// HoldForFatalRoad returns at once. A held thread never goes on: each runs
// in a child process, which the road would end.
TEST(FatalRoadHolds, AThreadIsHeldOnlyWhileItWaitsForTheEndOfAnotherThreadsRoad) {
  const struct {
    const char* Name;
    bool Elsewhere; // another thread took a road first
    TStep Step;
    bool Held;
  } Cases[] = {
      {"no road anywhere", false, TStep::Nothing, false},
      {"a hold without a road", false, TStep::Hold, false},
      {"the thread that took the road", false, TStep::TakeRoad, false},
      {"a hold on its own road", false, TStep::TakeRoadThenHold, false},
      {"beside another's road", true, TStep::Nothing, false},
      {"a road after another's", true, TStep::TakeRoad, true},
      {"a hold while another's road runs", true, TStep::Hold, true},
      {"a fatal signal while another's road runs", true, TStep::Crash, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const int End =
        EndOfChild([&] { EndAfterStep(Case.Step, Case.Elsewhere); }, std::chrono::seconds(30));
    EXPECT_EQ(StepEnd(End), StepEnd(Case.Held ? 2 : 1));
  }
  EXPECT_FALSE(Platform::IsHeldByFatalRoad(0)) << "no thread";
}

// The main thread of a child made by fork, and whether the standard output
// is being written out where SlowTheWritingOut slows it.
std::atomic<int> ChildsMainThread{0};
std::atomic<bool> WritingOut{false};
bool SlowsOnTheMainThread = false;
bool (*WritingWaitsFor)() = nullptr;

// The standard output of the calling child: a stream that holds a line to
// write, whose writing waits until WaitFor gives true (five seconds at
// most) on the main thread, where OnTheMainThread, else on the others.
void SlowTheWritingOut(bool OnTheMainThread, bool (*WaitFor)()) {
  ChildsMainThread = Platform::GetOwnThreadId();
  SlowsOnTheMainThread = OnTheMainThread;
  WritingWaitsFor = WaitFor;
  cookie_io_functions_t Writing{};
  Writing.write = [](void*, const char*, size_t Size) -> ssize_t {
    if ((Platform::GetOwnThreadId() == ChildsMainThread) == SlowsOnTheMainThread) {
      WritingOut = true;
      WaitUntil(WritingWaitsFor);
    }
    return static_cast<ssize_t>(Size);
  };
  FILE* Slow = fopencookie(nullptr, "w", Writing);
  if (Slow == nullptr)
    _exit(93);
  std::setvbuf(Slow, nullptr, _IOFBF, 4096);
  stdout = Slow;
  std::fputs("written out at the end\n", stdout);
}

// The normal exit holds at its very end, after its handlers and the
// libraries' own clean-up: where another thread took a fatal road, before
// the exit or during it (in an exit handler, or as the exit writes out the
// standard output, which it does before it holds), the exit waits for that
// road's end, whose code the process ends with, however long that road's
// thread takes on its way out once it took the exit; it goes on at once
// where no road is taken, where its own thread took it, in a child made by
// fork after another thread's road, and where the exit under way is that
// road's own end, handed to the main thread (which would otherwise wait
// for the watch's end, in ten seconds).
TEST(FatalRoadHolds, TheNormalExitWaitsAtItsEndForTheEndOfAnotherThreadsRoad) {
  enum class TRoad {
    None,
    OtherThread,
    InAnExitHandler,
    OwnThread,
    BeforeFork,
    HandedOver,
    SlowedOnItsWayOut,
    WhileTheExitWritesOut
  };
  const struct {
    const char* Name;
    TRoad Road;
    int ExitCode;
  } Cases[] = {
      {"no road", TRoad::None, 0},
      {"another thread's road", TRoad::OtherThread, 3},
      {"another thread's road, taken in an exit handler", TRoad::InAnExitHandler, 3},
      {"its own thread's road", TRoad::OwnThread, 0},
      {"a road of the process that forked it", TRoad::BeforeFork, 0},
      {"another thread's road, ended on the main thread", TRoad::HandedOver, 3},
      // The exit comes to its hold while the road's thread, which took its
      // own exit first, writes out the standard output.
      {"another thread's road, slowed on its way out", TRoad::SlowedOnItsWayOut, 3},
      {"another thread's road, taken while the exit writes out the standard output",
       TRoad::WhileTheExitWritesOut, 3},
  };
  static TRoad Road;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Road = Case.Road;
    const int End = EndOfChild(
        [] {
          static std::atomic<bool> Taken{false};
          static std::atomic<int> RoadThread{0};
          // The road's report takes a while, then it ends the process with
          // its code; before a fork it stays, and where its end is handed
          // to the main thread it waits for that.
          const auto TakeTheRoad = [] {
            std::thread([] {
              Platform::SetFatalRoadTaken();
              Taken = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(500));
              while (Road == TRoad::BeforeFork || Road == TRoad::HandedOver)
                pause();
              Platform::SetFatalRoadReportEnded();
              Platform::ExitForFatalRoad(3);
            }).detach();
            if (!WaitUntil([] { return Taken.load(); }))
              _exit(91);
          };
          if (Road == TRoad::SlowedOnItsWayOut)
            SlowTheWritingOut(false,
                              [] { return Platform::IsHeldByFatalRoad(ChildsMainThread.load()); });
          if (Road == TRoad::WhileTheExitWritesOut) {
            // Until the road is taken, or waits for the end of the exit.
            SlowTheWritingOut(true, [] {
              return Taken || (RoadThread != 0 && Platform::IsHeldByFatalRoad(RoadThread));
            });
            std::thread([] {
              RoadThread = Platform::GetOwnThreadId();
              WaitUntil([] { return WritingOut.load(); });
              Platform::SetFatalRoadTaken();
              Taken = true;
              Platform::SetFatalRoadReportEnded();
              Platform::ExitForFatalRoad(3);
            }).detach();
          }
          if (Road == TRoad::OtherThread || Road == TRoad::BeforeFork ||
              Road == TRoad::HandedOver || Road == TRoad::SlowedOnItsWayOut)
            TakeTheRoad();
          if (Road == TRoad::SlowedOnItsWayOut && !WaitUntil([] { return WritingOut.load(); }))
            _exit(92);
          if (Road == TRoad::OwnThread)
            Platform::SetFatalRoadTaken();
          if (Road == TRoad::BeforeFork)
            _exit(EndOfChild(
                [] {
                  NoLeakCheckAtExit = true;
                  std::exit(0);
                },
                std::chrono::seconds(20)));
          if (Road == TRoad::HandedOver)
            Platform::ExitForFatalRoad(3);
          if (Road == TRoad::InAnExitHandler) {
            static void (*Take)() = +TakeTheRoad;
            std::atexit([] { Take(); });
          }
          std::exit(0);
        },
        // Far less than the watch's end of a way out that stalls.
        std::chrono::seconds(Platform::FatalReportSeconds / 2));
    EXPECT_EQ(End, Case.ExitCode);
  }
}

// The end of a fatal road on a thread other than the main one runs none of
// the exit's handlers, which would run beside the main thread's own code,
// and writes out what the program wrote to its standard streams; on the
// main thread it is the normal exit, but where that thread's exit runs
// already (the road came in an exit handler): there exit is not called a
// second time, which would run the exit's other handlers again.
TEST(FatalRoadHolds, TheEndOfARoadRunsTheExitsHandlersOnTheMainThreadAlone) {
  enum class TRoad { OtherThread, MainThread, MainThreadsExit };
  const struct {
    const char* Name;
    TRoad Road;
    bool HandlersRun;
  } Cases[] = {
      {"on another thread", TRoad::OtherThread, false},
      {"on the main thread", TRoad::MainThread, true},
      {"on the main thread, in its exit", TRoad::MainThreadsExit, false},
  };
  TestSupport::TScratchFolder Folder;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    static std::string Written;
    Written = Folder / Case.Name;
    static TRoad Road;
    Road = Case.Road;
    const int End = EndOfChild(
        [] {
          const int File = open(Written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          if (File < 0 || dup2(File, 1) < 0 || dup2(File, 2) < 0)
            _exit(90);
          // Kept in the streams' buffers until they are written out.
          std::setvbuf(stdout, nullptr, _IOFBF, 4096);
          std::setvbuf(stderr, nullptr, _IOFBF, 4096);
          std::atexit([] { std::fputs(" exit handler", stdout); });
          std::fputs("out", stdout);
          std::fputs("err", stderr);
          if (Road == TRoad::MainThreadsExit) {
            // The first handler that the exit runs.
            std::atexit([] {
              Platform::SetFatalRoadTaken();
              Platform::ExitForFatalRoad(3);
            });
            std::exit(0);
          }
          Platform::SetFatalRoadTaken();
          if (Road == TRoad::MainThread)
            Platform::ExitForFatalRoad(3);
          std::thread([] { Platform::ExitForFatalRoad(3); }).detach();
          for (;;)
            pause();
        },
        std::chrono::seconds(20));
    EXPECT_EQ(End, 3);
    const std::string Told = TestSupport::ReadWholeFile(Written);
    EXPECT_NE(Told.find("out"), std::string::npos) << Told;
    EXPECT_NE(Told.find("err"), std::string::npos) << Told;
    EXPECT_EQ(Told.find("exit handler") != std::string::npos, Case.HandlersRun) << Told;
  }
}

} // namespace
