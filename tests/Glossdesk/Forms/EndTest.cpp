// The editor's end after a fatal error, with its real failure hooks
// (MainWindowFatal beside a stand-in reporter): whichever thread takes a
// fatal road, and whenever, the process ends once, with code 3, after one
// report of the first road. Run in both builds: the Release build has the
// real crash handler, which the sanitized one leaves to the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Process.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/WaitForFile.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;

// The program in an environment of its own below Scratch.
int RunProgram(const TScratchFolder& Scratch, const std::string& Program) {
  TEnvironmentVariable Data("XDG_DATA_HOME", Scratch / "data");
  TEnvironmentVariable Config("XDG_CONFIG_HOME", Scratch / "config");
  TEnvironmentVariable Runtime("XDG_RUNTIME_DIR", Scratch.Path());
  TEnvironmentVariable Record("FAULTPOST_STANDIN_RECORD", Scratch / "record");
  const int Pid = Platform::StartProcess(Program);
  EXPECT_GT(Pid, 0);
  return Platform::WaitForProcess(Pid);
}

TEST(EditorProgram, AnExceptionInAHandlerStartsTheReporterAndEndsWithCode3) {
  TScratchFolder Scratch;
  fs::create_directories(Scratch / "data");
  // The fatal road ends the process where it stands, its objects alive: no
  // leak report then.
  TEnvironmentVariable NoLeakCheck("LSAN_OPTIONS", "detect_leaks=0");
  TEnvironmentVariable Offscreen("QT_QPA_PLATFORM", "offscreen");
  EXPECT_EQ(RunProgram(Scratch, MAIN_WINDOW_FATAL_PROGRAM), 3);
  // The stand-in reporter runs on after the program: wait for its record.
  ASSERT_TRUE(TestSupport::WaitForFile(Scratch / "record", std::chrono::seconds(20)));
  const std::string Params = TestSupport::ReadWholeFile(Scratch / "record.msg");
  EXPECT_NE(Params.find("Error: The handler failed."), std::string::npos) << Params;
  EXPECT_NE(Params.find("TMainForm::ApplicationEventsException"), std::string::npos) << Params;
}

// One run of MainWindowFatal and what it should come to.
struct TEndCase {
  std::vector<std::string> Arguments;
  // Text of the first road's report.
  std::string Reported;
  // Whether the normal exit's handlers ran (their mark stands): the exit
  // taken on the GUI thread, where Qt's objects go, or none, where the
  // road's own thread ended the process while the GUI thread's loop ran;
  // none said where the road came while the ending went on beside it.
  std::optional<bool> ExitHandlersRan;
};

// A run of a case, beside the others.
struct TEndRun {
  const TEndCase* Case = nullptr;
  TScratchFolder Scratch;
  int Pid = -1;
  int ExitCode = Platform::StillActiveExitCode;
  fs::file_time_type Ended;
};

// The report that stands by the end: its folder holds one file, the report.
std::vector<std::string> ReportFolder(const TScratchFolder& Scratch) {
  std::vector<std::string> Names;
  std::error_code Error;
  for (const auto& Entry : fs::directory_iterator(Scratch / "data/Calmora/Faultpost", Error))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

// Errors without the line of the offscreen platform as the window shows,
// which has nothing to do with the end.
std::string OtherLines(const std::string& Errors) {
  const std::string Shown = "This plugin does not support propagateSizeHints()\n";
  std::string Others = Errors;
  for (std::size_t At; (At = Others.find(Shown)) != std::string::npos;)
    Others.erase(At, Shown.size());
  return Others;
}

// What a run came to, as RunAndCheck says.
void CheckEnd(const TEndRun& Run) {
  const TEndCase& Case = *Run.Case;
  std::string Name;
  for (const std::string& Argument : Case.Arguments)
    Name += Argument + " ";
  SCOPED_TRACE(Name);
  EXPECT_EQ(Run.ExitCode, 3);
  ASSERT_TRUE(fs::exists(Run.Scratch / "road")) << "the road was not taken";
  // The watch ends a way out that stalls no sooner than ten seconds after
  // the report's last step, which comes after the road: a bound below that
  // tells the road's own end from the watch's, and leaves room for a
  // machine that stalls a few seconds. The normal exit's mark tells the
  // hand-over apart, whenever it came.
  EXPECT_LT(Run.Ended - fs::last_write_time(Run.Scratch / "road"), std::chrono::seconds(9))
      << "the end came late";
  if (Case.ExitHandlersRan) {
    EXPECT_EQ(fs::exists(Run.Scratch / "exit"), *Case.ExitHandlersRan)
        << "the normal exit ran, or did not";
  }
  const std::vector<std::string> Reports = ReportFolder(Run.Scratch);
  ASSERT_EQ(Reports.size(), 1u) << "one report, and nothing else of one";
  EXPECT_TRUE(Reports.front().ends_with(".msg")) << Reports.front();
  const std::string Report =
      TestSupport::ReadWholeFile(Run.Scratch / ("data/Calmora/Faultpost/" + Reports.front()));
  EXPECT_NE(Report.find(Case.Reported), std::string::npos) << Report;
  EXPECT_EQ(Report.find("GUI thread"), std::string::npos) << Report;
  ASSERT_TRUE(TestSupport::WaitForFile(Run.Scratch / "record", std::chrono::seconds(20)))
      << "the reporter was not started";
  EXPECT_EQ(TestSupport::ReadWholeFile(Run.Scratch / "record.msg"), Report);
  EXPECT_EQ(OtherLines(TestSupport::ReadWholeFile(Run.Scratch / "errors")), "");
}

// Runs Cases a few at a time (each ends within seconds, or is killed after
// a minute), then checks each: code 3, one report of the first road, that
// road's report started, nothing but the road's own lines on standard
// error (none where all went well), an end before the watch's ten seconds
// after the report, and for a hand-over the normal exit's mark.
void RunAndCheck(const std::vector<TEndCase>& Cases) {
  // The road ends the process where it stands: no leak report then.
  TEnvironmentVariable NoLeakCheck("LSAN_OPTIONS", "detect_leaks=0");
  TEnvironmentVariable Offscreen("QT_QPA_PLATFORM", "offscreen");
  // The sanitized build leaves a crash to its sanitizers unless told.
  TEnvironmentVariable SignalReport("GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS", "1");
  constexpr std::size_t AtOnce = 3;
  std::vector<std::unique_ptr<TEndRun>> Runs;
  std::size_t Started = 0;
  const auto Start = [&] {
    auto& Run = *Runs.emplace_back(std::make_unique<TEndRun>());
    Run.Case = &Cases[Started++];
    fs::create_directories(Run.Scratch / "data");
    std::string Command = std::string("exec '") + MAIN_WINDOW_FATAL_PROGRAM + "'";
    for (const std::string& Argument : Run.Case->Arguments)
      Command += " " + Argument;
    const std::string Script = Run.Scratch / "run";
    TestSupport::WriteShellScript(Script, Command + " 2> '" + Run.Scratch / "errors" + "'\n");
    TEnvironmentVariable Data("XDG_DATA_HOME", Run.Scratch / "data");
    TEnvironmentVariable Config("XDG_CONFIG_HOME", Run.Scratch / "config");
    TEnvironmentVariable Runtime("XDG_RUNTIME_DIR", Run.Scratch.Path());
    TEnvironmentVariable Record("FAULTPOST_STANDIN_RECORD", Run.Scratch / "record");
    TEnvironmentVariable Markers("FATAL_MARKERS", Run.Scratch.Path());
    Run.Pid = Platform::StartProcess(Script);
  };
  const auto Running = [&] {
    return static_cast<std::size_t>(std::count_if(Runs.begin(), Runs.end(), [](const auto& Run) {
      return Run->ExitCode == Platform::StillActiveExitCode;
    }));
  };
  while (Started < Cases.size() || Running() > 0) {
    while (Started < Cases.size() && Running() < AtOnce)
      Start();
    for (auto& Run : Runs)
      if (Run->ExitCode == Platform::StillActiveExitCode && Run->Pid > 0) {
        Run->ExitCode = Platform::PeekProcessExitCode(Run->Pid);
        if (Run->ExitCode != Platform::StillActiveExitCode)
          Run->Ended = fs::file_time_type::clock::now();
        else if (fs::exists(Run->Scratch / "road") &&
                 fs::file_time_type::clock::now() - fs::last_write_time(Run->Scratch / "road") >
                     std::chrono::minutes(1)) {
          kill(Run->Pid, SIGKILL);
          Platform::WaitForProcess(Run->Pid);
          Run->ExitCode = -SIGKILL;
        }
      } else if (Run->Pid <= 0) {
        Run->ExitCode = -1;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& Run : Runs)
    CheckEnd(*Run);
}

// Each road of Fail in MainWindowFatal, and the text its report holds.
const struct {
  const char* Road;
  const char* Reported;
} Roads[] = {
    {"exception", "Failed on a thread."},
    {"assertion", "Assertion failed: file MainWindowFatal.cpp"},
    {"invariant", "Invariant test failed: false\r\nFailed on a thread."},
    {"terminate", "Error: Terminate was called without an exception."},
    {"signal", "Exception name: SIGSEGV"},
};

// A fatal road on a thread other than the GUI's, while the editor runs and
// at each moment of its ending, the libraries' own clean-up after the
// static destructors included, by each road: the report of that road is
// made, and the process ends with code 3 at once after it, through the
// normal exit on the GUI thread while its loop runs and takes events (the
// mark of its exit handler), else by the road's own thread at once: no second thread runs
// the exit's handlers, and what the ending freed meanwhile is nothing that
// the report reads (the exception's report reads after the ending has
// freed all it frees). A road's thread slowed on its way out, after it took
// the exit, while the normal exit comes to its end, still ends the process
// itself: that exit waits for it.
TEST(EditorProgram, AFatalRoadOnAnotherThreadEndsOnceWithItsReportWheneverItIsTaken) {
  const char* const Moments[] = {
      "loop",          "busy-loop",          "windows",          "application", "after-run",
      "exit-handlers", "static-destructors", "library-clean-up", "slowed-exit"};
  std::vector<TEndCase> Cases;
  for (const char* Moment : Moments)
    for (const auto& Road : Roads) {
      // A crash's end is its handler's own: it takes no exit to be slowed in.
      if (std::string(Moment) == "slowed-exit" && std::string(Road.Road) == "signal")
        continue;
      // While the loop runs the exit is handed to the GUI thread, but for a
      // crash, whose handler ends the process itself at once.
      // A GUI thread that does not come to its loop in time is not waited
      // for.
      std::optional<bool> ExitHandlersRan;
      if (std::string(Moment) == "loop")
        ExitHandlersRan = std::string(Road.Road) != "signal";
      else if (std::string(Moment) == "busy-loop")
        ExitHandlersRan = false;
      Cases.push_back({{"end", Moment, Road.Road}, Road.Reported, ExitHandlersRan});
    }
  RunAndCheck(Cases);
}

// A first fatal road on the main thread in its own normal exit (in an exit
// handler, in the destructor of a thread_local object that it made while
// it ran, that destructor in an exit that a library called while the
// loop ran), by each road: its report is made and the process ends with
// code 3 at once after it, exit not called a second time: the exit's
// other handlers do not run.
TEST(EditorProgram, AFatalRoadOnTheMainThreadInItsOwnExitEndsItAtOnce) {
  std::vector<TEndCase> Cases;
  for (const char* Moment : {"main-thread-exit", "main-thread-object", "library-exit"})
    for (const auto& Road : Roads)
      Cases.push_back({{"end", Moment, Road.Road}, Road.Reported, false});
  RunAndCheck(Cases);
}

// A second fatal road, on the GUI thread, while the first one's report runs,
// just after it started the reporter, or in the exit that the GUI thread
// took over from it: the first one's report stands alone, and its end
// comes at once, with none of Qt's complaints of objects gone on another
// thread.
TEST(EditorProgram, ASecondRoadOnTheGuiThreadLeavesTheFirstOneItsReportAndItsEnd) {
  std::vector<TEndCase> Cases;
  for (const char* GuiRoad : {"signal", "invariant"}) {
    for (const char* When : {"report", "0", "5", "50"})
      // The GUI thread waits on its own road: the first one's thread ends
      // the process itself.
      Cases.push_back({{"two-roads", GuiRoad, When}, "Failed on a thread.", false});
    // A fatal error on the way out of the road ends it at once.
    Cases.push_back({{"two-roads", GuiRoad, "exit"}, "Failed on a thread.", {}});
  }
  RunAndCheck(Cases);
}

} // namespace
