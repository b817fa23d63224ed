// The main window with the editor's real failure hooks, beside a stand-in
// reporter: EditorEndTests (EndTest.cpp) check how it reports and ends.
// Without an argument, a command handler throws in a window made here;
// with "slow-handler" or "hung-handler", it throws a standard exception
// whose message is a text of 2 MiB that is slow to read, or that hangs
// (tests/support/SlowText.h, as FatalRoads offers it).
//
// "end <moment> <road>": the editor runs as its main function runs it
// (RunEditor, with the hooks its run holds), and a fatal road is taken on a
// thread of its own at the moment given, once the main window shows:
//   "loop": while the loop runs, the GUI thread going on;
//   "busy-loop": while the loop runs, the GUI thread taking no event for a
//     minute;
//   "windows": as the main window's components are freed;
//   "application": as the application object's components are freed;
//   "after-run": once the run has returned, before main returns;
//   "exit-handlers": in an exit handler that the normal exit runs first;
//   "static-destructors": in the static destructor that runs last;
//   "library-clean-up": in a library's own clean-up, after the static
//     destructors: the destructor function of CleanUpLibrary starts the
//     road's thread and waits until the road is taken;
//   "slowed-exit": once the run has returned, the road's thread slowed on
//     its way out, after it took the exit (as it writes out the standard
//     output), until the normal exit holds for it at its very end: the
//     main thread goes into that exit once the road's thread is slowed;
//   "main-thread-exit": on the main thread itself, not a thread of its
//     own, in the first exit handler that its normal exit runs;
//   "main-thread-object": on the main thread itself, in the destructor of
//     a thread_local object that it made while the loop ran, as a
//     library's are made: its exit destroys it before its exit handlers;
//   "library-exit": so too, but in the exit that a library calls on the
//     main thread while the loop runs (CleanUpLibrary), as Qt does where
//     its display connection breaks.
// The road: "exception" (one escapes the thread; its message takes a
// second to read, so that the ending goes on meanwhile), "assertion",
// "invariant", "terminate" (called without an exception), "signal" (a
// write to no memory; not at "slowed-exit": a crash's end is its handler's
// own). Where the editor ends by itself, it is closed at once. Each
// moment's step waits until the road is taken: until the report folder
// holds a file, or for the exception, until its message is read.
//
// "two-roads <gui-road> <when>": an exception escapes a thread while the
// loop runs; the GUI thread then takes a road of its own ("signal" or
// "invariant"): "report" while the thread's report runs, or a number of
// milliseconds after the reporter started; or "exit": in an exit handler
// of the exit that it took over from the thread.
//
// The file "road" in the folder FATAL_MARKERS is made as the thread's road
// is taken (for the exception, as its message is read; else just before),
// "exit" by an exit handler registered first, which only the normal exit
// runs.
// The assertion road is taken in every build, NDEBUG or not.
#undef NDEBUG
#include <atomic>
#include <cassert>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Glossdesk/Start.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/FatalSignals.h"
#include "tests/Glossdesk/Forms/CleanUpLibrary.h"
#include "tests/support/SlowText.h"

namespace {

// Plain values, which no static destructor takes away: the last of them
// reads them.
const char* Moment = "";
const char* Road = "";
const char* GuiRoad = "";
const char* GuiWhen = "";

const char* SlowText = nullptr;

class ESlow : public std::exception {
public:
  const char* what() const noexcept override { return SlowText; }
};

bool Is(const char* Value, const char* Name) {
  return std::strcmp(Value, Name) == 0;
}

std::string Marker(const char* Name) {
  const char* Folder = std::getenv("FATAL_MARKERS");
  return Folder != nullptr ? std::string(Folder) + "/" + Name : std::string();
}

void Mark(const char* Name) {
  if (FILE* File = std::fopen(Marker(Name).c_str(), "w"))
    std::fclose(File);
}

// Waits, for up to 20 seconds, until Ready.
template <class TReady> void WaitUntil(TReady Ready) {
  for (int Round = 0; Round < 2000 && !Ready(); ++Round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Waits for a file that another thread or process makes.
void WaitFor(const std::string& Path) {
  WaitUntil([&] { return std::filesystem::exists(Path); });
}

// Whether the report's folder holds a file: the report is being made.
bool ReportBegun() {
  const char* Data = std::getenv("XDG_DATA_HOME");
  std::error_code Error;
  return Data != nullptr &&
         !std::filesystem::is_empty(std::string(Data) + "/Calmora/Faultpost", Error) && !Error;
}

// An exception whose message takes a second to read, the file "road" made
// first: the road that reports it is taken by then.
class ESlowToRead : public std::exception {
public:
  const char* what() const noexcept override {
    Mark("road");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return "Failed on a thread.";
  }
};

volatile int* volatile Nowhere = nullptr;

// Takes Kind's road on the calling thread, the file "road" made first (for
// the exception, as its message is read).
[[noreturn]] void Fail(const char* Kind) {
  TRACK("Fail");
  if (Is(Kind, "exception"))
    throw ESlowToRead();
  Mark("road");
  if (Is(Kind, "assertion"))
    assert(!"Failed on a thread.");
  if (Is(Kind, "terminate"))
    std::terminate();
  if (Is(Kind, "signal"))
    *Nowhere = 1;
  InvariantTest("false", "Failed on a thread.", "F", "Module", 1);
  std::abort();
}

// Whether the road is taken: for the exception, its message is being read;
// else its report is being made.
bool RoadTaken() {
  return Is(Road, "exception") ? std::filesystem::exists(Marker("road")) : ReportBegun();
}

// The road on a thread of its own; returns once it is taken.
void FailOnAThread(const char* Kind) {
  std::thread([Kind] { Fail(Kind); }).detach();
  WaitUntil(&RoadTaken);
}

// The main thread, and whether a thread other than it writes out the
// standard output (the road's thread on its way out, "slowed-exit").
int MainThread = 0;
std::atomic<bool> EndSlowed{false};

// The standard output's writing, which on a thread other than the main one
// waits until the main thread is held by the road. What it is handed is
// dropped: only that the road's end writes it out counts.
ssize_t WriteSlowly(void*, const char*, size_t Size) {
  if (Platform::GetOwnThreadId() != MainThread) {
    EndSlowed = true;
    WaitUntil([] { return Platform::IsHeldByFatalRoad(MainThread); });
  }
  return static_cast<ssize_t>(Size);
}

// The road's end, once it took the exit, is slowed as it writes out the
// standard output, which holds a line to write.
void SlowTheRoadsEnd() {
  cookie_io_functions_t Writing{};
  Writing.write = &WriteSlowly;
  FILE* Slow = fopencookie(nullptr, "w", Writing);
  if (Slow == nullptr)
    std::abort();
  std::setvbuf(Slow, nullptr, _IOFBF, 4096);
  stdout = Slow;
  std::fputs("The road's end writes this out.\n", stdout);
}

// The road taken at the moment given, where it is this one.
void TakeRoadAt(const char* Here) {
  if (Is(Moment, Here))
    FailOnAThread(Road);
}

// Freed with its owner, which it tells.
class TFreedWith : public ClassLib::TComponent {
public:
  TFreedWith(ClassLib::TComponent* Owner, const char* Moment)
      : TComponent(Owner), MMoment(Moment) {}
  ~TFreedWith() override { TakeRoadAt(MMoment); }

private:
  const char* MMoment;
};

// The last static object destroyed: the first one made.
struct TLastStatic {
  ~TLastStatic() { TakeRoadAt("static-destructors"); }
};
__attribute__((init_priority(101))) TLastStatic LastStatic;

// Made by the main thread while the loop runs; its exit destroys it.
struct TMainThreadObject {
  ~TMainThreadObject() { Fail(Road); }
  void Make() {}
};

// Takes the mode's steps on the GUI thread once the main window shows.
class TOnShow : public ClassLib::AScreenHook {
public:
  void FormVisibilityChanged(ClassLib::TCustomForm& Form, bool Visible) override {
    if (!Visible || MDone || &Form != Glossdesk::MainForm)
      return;
    MDone = true;
    if (!Is(GuiRoad, "")) {
      std::thread([] { Fail("exception"); }).detach();
      if (Is(GuiWhen, "exit"))
        return;
      if (Is(GuiWhen, "report")) {
        WaitFor(Marker("road"));
      } else {
        WaitFor(std::getenv("FAULTPOST_STANDIN_RECORD"));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(GuiWhen)));
      }
      if (Is(GuiRoad, "signal"))
        *Nowhere = 2;
      InvariantTest("false", "Failed on the GUI thread.", "F", "Module", 2);
    }
    if (Is(Moment, "loop") || Is(Moment, "busy-loop")) {
      FailOnAThread(Road);
      // A long step that lets no event in: the exit handed over is not
      // taken meanwhile.
      if (Is(Moment, "busy-loop"))
        std::this_thread::sleep_for(std::chrono::minutes(1));
      return;
    }
    if (Is(Moment, "main-thread-object") || Is(Moment, "library-exit")) {
      thread_local TMainThreadObject Object;
      Object.Make();
      if (Is(Moment, "library-exit"))
        ExitFromTheLibrary(1);
    }
    new TFreedWith(Glossdesk::MainForm, "windows");
    new TFreedWith(ClassLib::Application, "application");
    ClassLib::Application->Terminate();
  }

private:
  bool MDone = false;
};

} // namespace

int main(int argc, char** argv) {
  Glossdesk::SetCommandLine(1, argv);
  Glossdesk::InstallFailureHooks();
  std::atexit([] { Mark("exit"); });
  const char* Mode = argc > 1 ? argv[1] : "";
  const bool Slow = Is(Mode, "slow-handler");
  if (Slow || Is(Mode, "hung-handler")) {
    std::string Reason;
    SlowText = TestSupport::MakeSlowText(std::size_t(2) << 20, std::chrono::milliseconds(400),
                                         Slow ? SIZE_MAX : 4, Reason);
    if (SlowText == nullptr) {
      std::fprintf(stderr, "%s\n", Reason.c_str());
      return 16;
    }
  } else if (argc == 4 && (Is(Mode, "end") || Is(Mode, "two-roads"))) {
    (Is(Mode, "end") ? Moment : GuiRoad) = argv[2];
    (Is(Mode, "end") ? Road : GuiWhen) = argv[3];
    TOnShow OnShow;
    ClassLib::AddScreenHook(&OnShow);
    // The exit is the one that the GUI thread takes over from the thread.
    if (Is(GuiWhen, "exit"))
      std::atexit([] {
        if (Is(GuiRoad, "signal"))
          *Nowhere = 3;
        InvariantTest("false", "Failed on the GUI thread.", "F", "Module", 3);
      });
    if (Is(Moment, "library-clean-up"))
      SetCleanUpRoad([] { Fail(Road); }, &RoadTaken);
    MainThread = Platform::GetOwnThreadId();
    if (Is(Moment, "slowed-exit"))
      SlowTheRoadsEnd();
    int Arguments = 1;
    const int ExitCode = Glossdesk::RunEditor(Arguments, argv);
    ClassLib::RemoveScreenHook(&OnShow);
    TakeRoadAt("after-run");
    if (Is(Moment, "slowed-exit")) {
      FailOnAThread(Road);
      WaitUntil([] { return EndSlowed.load(); });
    }
    // Registered last: the first handler that the exit runs.
    if (Is(Moment, "main-thread-exit"))
      std::atexit([] { Fail(Road); });
    else
      std::atexit([] { TakeRoadAt("exit-handlers"); });
    return ExitCode;
  } else if (argc > 1) {
    std::fprintf(stderr, "Unknown mode.\n");
    return 17;
  }
  int Arguments = 1;
  ClassLib::TApplication Application(Arguments, argv);
  Application.SetShowMainForm(false);
  Application.CreateForm(Glossdesk::GlobalsModule);
  Application.CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  Glossdesk::MainForm->OpenAction->OnExecute = [](ClassLib::TObject*) {
    if (SlowText != nullptr)
      throw ESlow();
    throw std::runtime_error("The handler failed.");
  };
  // Ctrl+O as the user presses it: the exception leaves the handler.
  ClassLib::Testing::PressKey(Glossdesk::MainForm, 'O', {ClassLib::ssCtrl});
  return 0; // not reached: the report ends the process
}
