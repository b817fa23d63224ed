#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <link.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <regex>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Platform/System/FatalSignals.h"
#include "Platform/System/Memory.h"
#include "Platform/System/Process.h"
#include "Platform/System/SystemInfo.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/FuseMount.h"
#include "tests/support/LineEnds.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/WaitForFile.h"

namespace {

namespace fs = std::filesystem;

using TestSupport::CheckedCRLFToLF;
using TestSupport::NamesIn;
using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WaitForFile;

struct TRun {
  int Pid = -1;
  int ExitCode = -1;
  std::string DataHome;
  // The report under the name the program gave its own.
  std::string ParamsPath;
  std::string Record;
  std::string ExitMarker;
  std::string ReadyMarker;
  std::chrono::steady_clock::time_point Ended;
};

// The folder of the reports of the data folder DataHome.
std::string ReportFolder(const std::string& DataHome) {
  return DataHome + "/Calmora/Faultpost";
}

// The name that the road's program gave its own report, as it told it in
// Marker; empty where it told none.
std::string ToldName(const std::string& Marker) {
  return fs::exists(Marker) ? ReadWholeFile(Marker) : std::string();
}

// Starts Program with Road in an environment of its own: the data folder,
// the stand-in's record and the markers below Scratch, the locale en_US;
// its standard error goes to the file Errors where one is named. With
// Gated, the program waits for the file "gate" below Scratch before it
// takes its road.
TRun StartRoad(const TScratchFolder& Scratch, const std::string& Program, const std::string& Road,
               const std::string& DataHome, const std::string& Errors = std::string(),
               bool Gated = false) {
  TRun Run;
  Run.DataHome = DataHome;
  Run.Record = Scratch / "standin-record";
  Run.ExitMarker = Scratch / "exit-marker";
  Run.ReadyMarker = Scratch / "ready-marker";
  TEnvironmentVariable Data("XDG_DATA_HOME", DataHome);
  TEnvironmentVariable Record("FAULTPOST_STANDIN_RECORD", Run.Record);
  TEnvironmentVariable ExitMarker("ROADS_EXIT_MARKER", Run.ExitMarker);
  TEnvironmentVariable ReadyMarker("ROADS_READY_MARKER", Run.ReadyMarker);
  TEnvironmentVariable Name("ROADS_NAME_MARKER", Scratch / "name-marker");
  TEnvironmentVariable Gate("ROADS_GATE", Gated ? (Scratch / "gate").c_str() : nullptr);
  TEnvironmentVariable Locale("LC_ALL", "en_US.UTF-8");
  Run.Pid = Errors.empty() ? Platform::StartProcess(Program, {Road})
                           : Platform::StartProcess("/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>\"$2\"",
                                                                Program, Road, Errors});
  EXPECT_GT(Run.Pid, 0);
  return Run;
}

// The run of StartRoad once it has ended with ExitCode.
void EndRoad(const TScratchFolder& Scratch, TRun& Run, int ExitCode) {
  Run.ExitCode = ExitCode;
  Run.Ended = std::chrono::steady_clock::now();
  if (Run.ParamsPath.empty())
    Run.ParamsPath = ReportFolder(Run.DataHome) + "/" + ToldName(Scratch / "name-marker");
}

// Runs Program with Road as StartRoad starts it, to its end. BeforeRoad,
// where given, is given the run once the program has named its report and
// before the road is taken. While it runs, WhileRunning is given its
// process and the run.
TRun RunRoad(const TScratchFolder& Scratch, const std::string& Program, const std::string& Road,
             const std::string& DataHome, const std::string& Errors = std::string(),
             const std::function<void(int, const TRun&)>& WhileRunning = nullptr,
             const std::function<void(const TRun&)>& BeforeRoad = nullptr) {
  TRun Run = StartRoad(Scratch, Program, Road, DataHome, Errors, BeforeRoad != nullptr);
  if (BeforeRoad) {
    EXPECT_TRUE(WaitForFile(Scratch / "name-marker", std::chrono::seconds(30)));
    Run.ParamsPath = ReportFolder(DataHome) + "/" + ToldName(Scratch / "name-marker");
    BeforeRoad(Run);
    std::ofstream(Scratch / "gate").flush();
  }
  if (WhileRunning)
    WhileRunning(Run.Pid, Run);
  EndRoad(Scratch, Run, Platform::WaitForProcess(Run.Pid));
  return Run;
}

// The reports in Folder: its files named as a program names its own report.
std::vector<std::string> ReportsIn(const std::string& Folder) {
  static const std::regex OwnName("Faultpost-[0-9]+-[0-9a-f]{16}\\.msg");
  std::vector<std::string> Reports;
  for (const std::string& Name : NamesIn(Folder))
    if (std::regex_match(Name, OwnName))
      Reports.push_back(Folder + "/" + Name);
  return Reports;
}

std::string EscapeRegex(const std::string& Text) {
  static const std::regex Special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(Text, Special, R"(\$&)");
}

// Checks the whole parameters file at Path: every byte of its layout, the
// message by MessagePattern, the trace, whose last line must be
// LastTraceLine (a pattern), and the values of the build and the system as
// the reporter's reader gives them back; returns what it reads.
Faultpost::TParams ExpectParamsFileMatching(const std::string& Path,
                                            const std::string& MessagePattern,
                                            const std::string& LastTraceLine) {
  const Faultpost::TProgramInfo Info = Glossdesk::GetProgramInfo();
  const Platform::TSystemVersion Version = Platform::GetSystemVersion();
  const std::string Pattern =
      EscapeRegex(
          "<?xml version='1.0' encoding='UTF-8'?>\n"
          "<Faultpost Version=\"1.03\">\n"
          "  <ErrInfo CompanyName=\"Calmora\" ProgramName=\"Glossdesk v1.04\" BuildDate=\"" +
          Glossdesk::GetBuildDate() + "\" Email=\"") +
      "[^\"]*" + EscapeRegex("\" Language=\"\" ReportURL=\"") + "[^\"]*" +
      EscapeRegex("\">\n    <Trace>\n      <![CDATA[") + "([^\\]]*\n)" +
      EscapeRegex("]]>\n    </Trace>\n    <Message>\n      <![CDATA[") + MessagePattern +
      EscapeRegex("]]>\n    </Message>\n  </ErrInfo>\n  <SysInfo OS=\"") + "[^\"]*" +
      EscapeRegex("\" OSVer=\"" + std::to_string(Version.Major) + "." +
                  std::to_string(Version.Minor) + " build " + std::to_string(Version.Build) +
                  "\" OSLanguage=\"1033\" MemStatusBefore=\"") +
      "Total Physical=[0-9]+, Total=[0-9]+, Available=[0-9]+" +
      EscapeRegex("\" MemStatusAfter=\"\"/>\n</Faultpost>\n");
  const std::string Text = CheckedCRLFToLF(ReadWholeFile(Path));
  std::smatch Match;
  EXPECT_TRUE(std::regex_match(Text, Match, std::regex(Pattern))) << Text;
  if (Match.empty())
    return Faultpost::TParams();
  const std::string Trace = Match[1];
  EXPECT_EQ(Trace.rfind("main(tests/Glossdesk/FatalRoads@", 0), 0u) << Trace;
  const std::size_t LastStart = Trace.rfind('\n', Trace.size() - 2);
  const std::string Last = Trace.substr(LastStart + 1, Trace.size() - LastStart - 2);
  EXPECT_TRUE(std::regex_match(Last, std::regex(LastTraceLine))) << Last;
  // The attribute values that vary with the build and the system, decoded
  // by the reporter's own reader.
  const Faultpost::TParams Params = Faultpost::ReadParamsFile(Path);
  EXPECT_EQ(Params.GetEmail(), Info.GetEmail());
  EXPECT_EQ(Params.GetReportURL(), Info.GetReportURL());
  EXPECT_EQ(Params.GetOS(), Version.SystemName + " (ID=0) " + Version.Distribution);
  EXPECT_EQ(Params.GetTrace(), Trace);
  return Params;
}

// As ExpectParamsFileMatching, with the message exactly Message (@STAMP@
// standing for a compile date and time).
void ExpectParamsFile(const std::string& Path, const std::string& Message,
                      const std::string& LastTraceLine) {
  const std::string Stamp = "[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}";
  std::string MessagePattern = EscapeRegex(Message);
  for (std::size_t At; (At = MessagePattern.find("@STAMP@")) != std::string::npos;)
    MessagePattern.replace(At, 7, Stamp);
  ExpectParamsFileMatching(Path, MessagePattern, LastTraceLine);
}

// The stand-in was started as "<folder of the program>/Faultpost" alone,
// handed the name of the report, and found the report under it.
void ExpectReporterStarted(const TRun& Run, const std::string& ProgramFolder) {
  // The stand-in runs on after the program has ended: wait for its record.
  ASSERT_TRUE(WaitForFile(Run.Record, std::chrono::seconds(20)));
  const std::string Reporter = fs::canonical(ProgramFolder).string() + "/Faultpost";
  EXPECT_EQ(ReadWholeFile(Run.Record),
            "argc=1\nargv0=" + Reporter + "\nexe=" + Reporter +
                "\nname=" + fs::path(Run.ParamsPath).filename().string() + "\nparams=found\n");
  EXPECT_EQ(ReadWholeFile(Run.Record + ".msg"), ReadWholeFile(Run.ParamsPath));
}

void ExpectReporterNotStarted(const TRun& Run) {
  EXPECT_FALSE(WaitForFile(Run.Record, std::chrono::milliseconds(1500)));
}

// A report that broke off left nothing of its file for the reporter to show,
// and started no reporter.
void ExpectNoReportLeft(const TRun& Run) {
  EXPECT_FALSE(fs::exists(Run.ParamsPath));
  EXPECT_TRUE(fs::is_empty(ReportFolder(Run.DataHome)));
  ExpectReporterNotStarted(Run);
}

const std::string Program = FATAL_ROADS_PROGRAM;
const std::string ProgramFolder = fs::path(FATAL_ROADS_PROGRAM).parent_path().string();

// The hook's trace entry, below main and Trip unless the throw went deeper.
std::string HookLine(const std::string& Hook, int Depth = 2) {
  return std::string(2 * Depth, ' ') + Hook + "\\(Glossdesk/Include/Cpp/Main@[0-9]+\\)";
}

const std::string RoadsFile = "tests/Glossdesk/FatalRoads";

// The message of the "invariant" road, the one the report-file tests take.
const std::string InvariantMessage =
    "Invariant test failed: false\nx\nFunction=F in file Module at line 12\n";

} // namespace

TEST(FatalRoads, EachRoadWritesTheReportStartsTheReporterAndEndsWithCode3) {
  const std::string RecordedThrow =
      "Exception name: Roads::ERoadError\nThrown from file: " + RoadsFile +
      "\nThrown from line: 700\n";
  struct TCase {
    const char* Road;
    std::string Message;
    std::string LastTraceLine;
  } Cases[] = {
      {"invariant", InvariantMessage, HookLine("InvariantTest")},
      {"invariant-mixed-separators",
       "Invariant test failed: MValue->Value!=NULL\nTrying to access an deallocated object.\n"
       "Function=TSafePointer<T>::operator -> in file SafePointer at line 120\n",
       HookLine("InvariantTest")},
      {"assert", "Assertion failed: file FatalRoads, line 500, p != 0\n", HookLine("_assert")},
      {"c-assert", "Assertion failed: file FatalRoads.cpp, line 600, n == 1\n",
       HookLine("_assert")},
      {"terminate-library",
       "Error: road blocked\nException name: Roads::ERoadError\n"
       "Thrown from function: TRoadImpl::InvalidOp\nThrown from file: " +
           RoadsFile + "\nThrown from line: 700\nFile complied at: @STAMP@\n\n" + RecordedThrow,
       HookLine("ExceptionViolation", 3)},
      // Named by its constant, not by its C++ spelling: still the library's
      // own exception, with function, file and line.
      {"terminate-anonymous",
       "Error: local trouble\nException name: Roads::ELocalError\n"
       "Thrown from function: TLocal::Raise\nThrown from file: " +
           RoadsFile + "\nThrown from line: 800\nFile complied at: @STAMP@\n\n" +
           "Exception name: Roads::ELocalError\nThrown from file: " + RoadsFile +
           "\nThrown from line: 800\n",
       HookLine("ExceptionViolation")},
      // A malformed byte becomes "?" alone: its line and every line end stay.
      {"invariant-malformed", "Invariant test failed: c\ncaf?\nFunction=F in file f at line 1\n",
       HookLine("InvariantTest")},
      {"terminate-noexcept",
       "Error: no way out\nException name: Roads::ERoadError\n"
       "Thrown from function: TRoadImpl::InvalidOp\nThrown from file: " +
           RoadsFile + "\nThrown from line: 700\nFile complied at: @STAMP@\n\n" + RecordedThrow,
       HookLine("ExceptionViolation")},
      // The escaping exception is not the library's last one: it is named
      // itself, and the earlier library throw is not passed off as its place.
      {"terminate-std",
       "Error: plain failure\nException name: std::runtime_error\nThrown from function: \n"
       "Thrown from file: \nThrown from line: 0\nFile complied at:  \n\n",
       HookLine("ExceptionViolation")},
      // An invariant after a caught library exception: the run's last throw
      // is reported as it stands.
      {"invariant-after-caught", InvariantMessage + RecordedThrow, HookLine("InvariantTest")},
      {"terminate-int",
       "Error: \nException name: int\nThrown from function: \nThrown from file: \n"
       "Thrown from line: 0\nFile complied at:  \n\n",
       HookLine("ExceptionViolation")},
      // No exception at all, not even the libraries' last one, caught and
      // done with: it says so.
      {"terminate-direct", "Error: Terminate was called without an exception.\n\n",
       HookLine("ExceptionViolation")},
      {"terminate-direct-after-caught", "Error: Terminate was called without an exception.\n\n",
       HookLine("ExceptionViolation")},
      {"application-exception", "Error: \nException name: Roads::EAccessViolation\n\n",
       "  Trip\\(tests/Glossdesk/FatalRoads@[0-9]+\\)"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Road);
    TScratchFolder Scratch;
    const TRun Run = RunRoad(Scratch, Program, Case.Road, Scratch / "data");
    EXPECT_EQ(Run.ExitCode, 3);
    // The normal exit ran: exit handlers and static destructors.
    EXPECT_TRUE(fs::exists(Run.ExitMarker));
    ExpectParamsFile(Run.ParamsPath, Case.Message, Case.LastTraceLine);
    ExpectReporterStarted(Run, ProgramFolder);
  }
}

TEST(FatalRoads, AReportThatFailsStillEndsWithCode3AndStartsNoReporter) {
  // Without root's privileges over file permissions, as a user runs it.
  TEnvironmentVariable AsAUser("ROADS_AS_A_USER", "1");
  struct TCase {
    const char* Name;
    void (*Prepare)(const TRun&);
  } Cases[] = {
      {"folder blocked by a file",
       [](const TRun& Run) {
         fs::create_directories(Run.DataHome);
         std::ofstream(Run.DataHome + "/Calmora") << "not a folder";
       }},
      {"a report folder that takes no new file",
       [](const TRun& Run) {
         fs::create_directories(ReportFolder(Run.DataHome));
         fs::permissions(ReportFolder(Run.DataHome), fs::perms::owner_read | fs::perms::owner_exec);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Scratch;
    const TRun Run = RunRoad(Scratch, Program, "report-fails", Scratch / "data", std::string(),
                             nullptr, Case.Prepare);
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_TRUE(fs::exists(Run.ExitMarker));
    EXPECT_FALSE(fs::is_regular_file(Run.ParamsPath));
    ExpectReporterNotStarted(Run);
  }
}

// A message larger than the reporter reads is cut to fit, head and tail.
TEST(FatalRoads, AHugeMessageIsCutSoThatTheReporterReadsIt) {
  TScratchFolder Scratch;
  const TRun Run = RunRoad(Scratch, Program, "invariant-huge", Scratch / "data");
  EXPECT_EQ(Run.ExitCode, 3);
  EXPECT_LE(fs::file_size(Run.ParamsPath), std::uintmax_t(Faultpost::MaxParamsFileSize));
  const std::string Message = Faultpost::ReadParamsFile(Run.ParamsPath).GetMessage();
  EXPECT_EQ(Message.rfind("Invariant test failed: false\n1:xxx", 0), 0u);
  EXPECT_NE(Message.find(" bytes left out ...]\n"), std::string::npos);
  EXPECT_TRUE(Message.ends_with("\n9000:" + std::string(1019, 'x') +
                                "\nFunction=F in file Module at line 12\n"));
  ExpectReporterStarted(Run, ProgramFolder);
}

// A hook entered while another one reports (here on the way out of its
// report) ends the process at once, and the first report stays.
TEST(FatalRoads, AFatalErrorOnTheWayOutOfAReportEndsTheProcessAtOnce) {
  TScratchFolder Scratch;
  const TRun Run = RunRoad(Scratch, Program, "invariant-on-exit", Scratch / "data");
  EXPECT_EQ(Run.ExitCode, 3);
  EXPECT_FALSE(fs::exists(Run.ExitMarker));
  ExpectParamsFile(Run.ParamsPath, InvariantMessage, HookLine("InvariantTest"));
  ExpectReporterStarted(Run, ProgramFolder);
}

namespace {

// The builds with the sanitizers install the report of fatal signals only
// when told so; the tests of the report tell them.
const char* const SignalReportSwitch = "GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS";

const std::string Address = "0x[0-9a-f]{16}";
const std::string InRoads = "FatalRoads\\+0x[0-9a-f]+";

// The message of a crash: what happened, the signal, where the program
// stopped and the return addresses. Where it stopped in its own code, the
// first return address leads back into it; in the C library (an abort,
// a wait) its frames cannot be followed without frame pointers.
std::string CrashMessage(const std::string& Error, const std::string& Signal,
                         bool InOwnCode = true) {
  return "Error: " + Error + "\nException name: " + Signal + "\nInstruction address: " +
         (InOwnCode ? InRoads + "\nReturn addresses:\n  " + InRoads + "\n(  [^\n]+\n)*\n"
                    : std::string("[^\n]+\n(Return addresses:\n(  [^\n]+\n)+)?\n"));
}

// The message of Signal sent by this process (the test) from outside.
std::string SentMessage(const std::string& Signal) {
  return CrashMessage("The signal " + Signal + " was sent to the program by process " +
                          std::to_string(getpid()),
                      Signal, false);
}

// Waits until the road is ready, then sends it Signal.
std::function<void(int, const TRun&)> WhenReadySend(int Signal) {
  return [Signal](int Pid, const TRun& Run) {
    ASSERT_TRUE(WaitForFile(Run.ReadyMarker, std::chrono::seconds(30)));
    kill(Pid, Signal);
  };
}

const std::string TripLine = "  Trip\\(tests/Glossdesk/FatalRoads@[0-9]+\\)";

// A road of the fatal road's report and one of a crash's, with the message
// and the last trace line that each writes.
struct TRoad {
  const char* Road;
  std::string Message;
  std::string LastTraceLine;
};

std::vector<TRoad> FatalRoadAndCrash() {
  return {{"invariant", EscapeRegex(InvariantMessage), HookLine("InvariantTest")},
          {"segv-null",
           CrashMessage("Access violation at address 0x0000000000000000: no memory is mapped there",
                        "SIGSEGV"),
           TripLine}};
}

} // namespace

TEST(FatalRoads, ACrashBySignalWritesTheReportStartsTheReporterAndEndsWithCode3) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  struct TCase {
    const char* Road;
    std::string Message;
    std::function<void(int, const TRun&)> WhileRunning = nullptr;
  } Cases[] = {
      {"segv-null",
       CrashMessage("Access violation at address 0x0000000000000000: no memory is mapped there",
                    "SIGSEGV")},
      {"bus-mapped-file", CrashMessage("Bus error at address " + Address +
                                           ": the memory there has no storage behind it",
                                       "SIGBUS")},
      {"fpe-divide", CrashMessage("Integer division by zero at address " + Address, "SIGFPE")},
      {"ill-trap", CrashMessage("Illegal instruction at address " + Address, "SIGILL")},
      // The recursion's frames are counted, down to where it started. The
      // stack may run out in the function each frame hands its buffer to,
      // or in the lambda's body that this function pointer's thunk calls.
      {"stack-overflow", "Error: Stack overflow at address " + Address +
                             "\nException name: SIGSEGV\nInstruction address: " + InRoads +
                             "\nReturn addresses:\n(  " + InRoads + "\n){0,2}  " + InRoads +
                             ", [0-9]{4,} times\n  " + InRoads + "\n(  [^\n]+\n)*\n"},
      {"abort", CrashMessage("Abnormal program termination \\(abort\\)", "SIGABRT", false)},
      // Each fatal signal sent from outside, as kill sends it.
      {"wait", SentMessage("SIGABRT"), WhenReadySend(SIGABRT)},
      {"wait", SentMessage("SIGSEGV"), WhenReadySend(SIGSEGV)},
      {"wait", SentMessage("SIGBUS"), WhenReadySend(SIGBUS)},
      {"wait", SentMessage("SIGFPE"), WhenReadySend(SIGFPE)},
      {"wait", SentMessage("SIGILL"), WhenReadySend(SIGILL)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Road + std::string(": ") + Case.Message);
    TScratchFolder Scratch;
    const TRun Run =
        RunRoad(Scratch, Program, Case.Road, Scratch / "data", std::string(), Case.WhileRunning);
    EXPECT_EQ(Run.ExitCode, 3);
    // Nothing of the program runs after the report: no exit handlers.
    EXPECT_FALSE(fs::exists(Run.ExitMarker));
    ExpectParamsFileMatching(Run.ParamsPath, Case.Message, TripLine);
    ExpectReporterStarted(Run, ProgramFolder);
  }
}

// Two editors with one data folder that crash at the same moment, each by a
// signal that a process of its own sends: each leaves its own report, and
// the reporter that each starts, reading only once both editors have ended,
// shows its own editor's.
TEST(FatalRoads, TwoEditorsThatCrashTogetherEachHandTheirOwnReportToTheirReporter) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TScratchFolder Scratch;
  const std::string Data = Scratch / "data";
  const std::string ReportersGate = Scratch / "reporters-gate";
  const std::string SendersGate = Scratch / "senders-gate";
  struct TEditor {
    int Pid = -1;
    int Sender = -1;
    std::string Record;
    std::string Ready;
    std::string NameMarker;
  } Editors[2];
  {
    TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
    TEnvironmentVariable Locale("LC_ALL", "en_US.UTF-8");
    TEnvironmentVariable Gate("FAULTPOST_STANDIN_GATE", ReportersGate);
    for (std::size_t Index = 0; Index < 2; ++Index) {
      TEditor& Editor = Editors[Index];
      Editor.Record = Scratch / ("record-" + std::to_string(Index));
      Editor.Ready = Scratch / ("ready-" + std::to_string(Index));
      Editor.NameMarker = Scratch / ("name-" + std::to_string(Index));
      TEnvironmentVariable Record("FAULTPOST_STANDIN_RECORD", Editor.Record);
      TEnvironmentVariable Ready("ROADS_READY_MARKER", Editor.Ready);
      TEnvironmentVariable Name("ROADS_NAME_MARKER", Editor.NameMarker);
      Editor.Pid = Platform::StartProcess(Program, {"wait"});
      ASSERT_GT(Editor.Pid, 0);
    }
  }
  for (TEditor& Editor : Editors) {
    ASSERT_TRUE(WaitForFile(Editor.Ready, std::chrono::seconds(30)));
    Editor.Sender = Platform::StartProcess(
        "/bin/sh", {"-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; kill -SEGV \"$1\"",
                    SendersGate, std::to_string(Editor.Pid)});
    ASSERT_GT(Editor.Sender, 0);
  }
  std::ofstream(SendersGate).flush();
  for (const TEditor& Editor : Editors) {
    EXPECT_EQ(Platform::WaitForProcess(Editor.Sender), 0);
    EXPECT_EQ(Platform::WaitForProcess(Editor.Pid), 3);
  }
  std::ofstream(ReportersGate).flush();
  for (const TEditor& Editor : Editors) {
    SCOPED_TRACE("editor " + std::to_string(Editor.Pid));
    const std::string Report = ReportFolder(Data) + "/" + ToldName(Editor.NameMarker);
    const std::string Sent = "Error: The signal SIGSEGV was sent to the program by process " +
                             std::to_string(Editor.Sender) + "\n";
    ASSERT_TRUE(fs::is_regular_file(Report));
    EXPECT_EQ(Faultpost::ReadParamsFile(Report).GetMessage().rfind(Sent, 0), 0u);
    ASSERT_TRUE(WaitForFile(Editor.Record, std::chrono::seconds(20)));
    EXPECT_NE(ReadWholeFile(Editor.Record).find("params=found\n"), std::string::npos);
    const std::string Shown = ReadWholeFile(Editor.Record + ".msg");
    EXPECT_NE(Shown.find(Sent.substr(0, Sent.size() - 1) + "\r\n"), std::string::npos) << Shown;
    EXPECT_EQ(Shown, ReadWholeFile(Report));
  }
}

// Two editors in pid namespaces of their own, as a sandbox starts each
// instance (both are process 2 there), on one data folder, failing at the
// same moment: each leaves a report of its own, and each reporter, reading
// once both are in place, shows its own editor's. The name they inherit
// (another editor's report, which stands in the folder) decides neither's,
// and that report stays as it is. On the fatal road and on a crash. As root,
// or as a user in a user namespace of its own.
TEST(FatalRoads, TwoEditorsOfOneProcessIdFailingTogetherEachKeepTheirOwnReport) {
  std::string Reason;
  const std::vector<std::string> Launch = TestSupport::InAPidNamespaceOfItsOwn(Reason);
  if (Launch.empty())
    GTEST_SKIP() << Reason;
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const struct {
    const char* Road;
    std::string MessageStart;
  } Pairs[][2] = {
      {{"invariant", InvariantMessage},
       {"assert", "Assertion failed: file FatalRoads, line 500, p != 0\n"}},
      {{"segv-null", "Error: Access violation at address 0x0000000000000000"},
       {"abort", "Error: Abnormal program termination (abort)\n"}},
  };
  for (const auto& Pair : Pairs) {
    SCOPED_TRACE(std::string(Pair[0].Road) + " and " + Pair[1].Road);
    TScratchFolder Scratch;
    const std::string Data = Scratch / "data";
    const std::string Folder = ReportFolder(Data);
    fs::create_directories(Folder);
    const std::string Other = Folder + "/Faultpost-2.msg";
    std::ofstream(Other) << "another editor's report";
    const std::string FailGate = Scratch / "fail-gate";
    const std::string ReportersGate = Scratch / "reporters-gate";
    struct TEditor {
      int Namespace = -1;
      std::string Record;
      std::string NameMarker;
      std::string Name;
    } Editors[2];
    {
      TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
      TEnvironmentVariable Locale("LC_ALL", "en_US.UTF-8");
      TEnvironmentVariable Inherited(Faultpost::ParamsFileVariable, "Faultpost-2.msg");
      TEnvironmentVariable Gate("ROADS_GATE", FailGate);
      TEnvironmentVariable StandInGate("FAULTPOST_STANDIN_GATE", ReportersGate);
      for (std::size_t Index = 0; Index < 2; ++Index) {
        TEditor& Editor = Editors[Index];
        Editor.Record = Scratch / ("record-" + std::to_string(Index));
        Editor.NameMarker = Scratch / ("name-" + std::to_string(Index));
        TEnvironmentVariable Record("FAULTPOST_STANDIN_RECORD", Editor.Record);
        TEnvironmentVariable Name("ROADS_NAME_MARKER", Editor.NameMarker);
        // The shell is the namespace's first process and the editor its
        // second; the namespace ends with the shell, so it waits for the
        // reporter's record.
        std::vector<std::string> Arguments(Launch.begin() + 1, Launch.end());
        Arguments.insert(
            Arguments.end(),
            {"/bin/sh", "-c",
             "\"$0\" \"$1\"; Code=$?; Round=0; while [ ! -e \"$2\" ] && "
             "[ $Round -lt 1200 ]; do sleep 0.05; Round=$((Round + 1)); done; exit $Code",
             Program, Pair[Index].Road, Editor.Record});
        Editor.Namespace = Platform::StartProcess(Launch.front(), Arguments);
        ASSERT_GT(Editor.Namespace, 0);
      }
    }
    for (TEditor& Editor : Editors) {
      ASSERT_TRUE(WaitForFile(Editor.NameMarker, std::chrono::seconds(30)));
      Editor.Name = ToldName(Editor.NameMarker);
      EXPECT_EQ(Editor.Name.rfind("Faultpost-2-", 0), 0u) << Editor.Name;
    }
    EXPECT_NE(Editors[0].Name, Editors[1].Name);
    std::ofstream(FailGate).flush();
    for (int Round = 0; Round < 3000 && ReportsIn(Folder).size() < 2; ++Round)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ofstream(ReportersGate).flush();
    for (const TEditor& Editor : Editors)
      EXPECT_EQ(Platform::WaitForProcess(Editor.Namespace), 3);
    EXPECT_EQ(ReadWholeFile(Other), "another editor's report");
    EXPECT_EQ(ReportsIn(Folder), (std::vector<std::string>{
                                     Folder + "/" + std::min(Editors[0].Name, Editors[1].Name),
                                     Folder + "/" + std::max(Editors[0].Name, Editors[1].Name)}));
    for (std::size_t Index = 0; Index < 2; ++Index) {
      const TEditor& Editor = Editors[Index];
      SCOPED_TRACE(Pair[Index].Road);
      const std::string Report = Folder + "/" + Editor.Name;
      ASSERT_TRUE(fs::is_regular_file(Report));
      EXPECT_EQ(Faultpost::ReadParamsFile(Report).GetMessage().rfind(Pair[Index].MessageStart, 0),
                0u);
      ASSERT_TRUE(WaitForFile(Editor.Record, std::chrono::seconds(20)));
      EXPECT_NE(ReadWholeFile(Editor.Record).find("name=" + Editor.Name + "\nparams=found\n"),
                std::string::npos);
      EXPECT_EQ(ReadWholeFile(Editor.Record + ".msg"), ReadWholeFile(Report));
    }
  }
}

// A report never replaces what stands at its name: a file (another editor's
// report), a link (a relative one here), a folder. It goes under its name
// with other random digits, the reporter is handed that name, and what was
// there stays as it was; on every road.
TEST(FatalRoads, AReportWhoseNameIsTakenGoesUnderAnotherAndLeavesWhatIsThere) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const struct {
    const char* Name;
    void (*Take)(const std::string& Path);
    // Whether what stands at Path is as Take left it.
    bool (*Kept)(const std::string& Path);
  } Takers[] = {
      {"a file",
       [](const std::string& Path) {
         std::ofstream(Path) << "another editor's report";
         fs::permissions(Path, fs::perms::owner_read);
       },
       [](const std::string& Path) {
         return fs::is_regular_file(fs::symlink_status(Path)) &&
                ReadWholeFile(Path) == "another editor's report" &&
                fs::status(Path).permissions() == fs::perms::owner_read;
       }},
      {"a link",
       [](const std::string& Path) {
         std::ofstream(fs::path(Path).parent_path() / "../../elsewhere.msg") << "stale report";
         fs::create_symlink("../../elsewhere.msg", Path);
       },
       [](const std::string& Path) {
         return fs::is_symlink(Path) && fs::read_symlink(Path) == "../../elsewhere.msg" &&
                ReadWholeFile(Path) == "stale report";
       }},
      {"a folder", [](const std::string& Path) { fs::create_directories(Path + "/inside"); },
       [](const std::string& Path) { return fs::is_directory(Path + "/inside"); }},
  };
  for (const TRoad& Road : FatalRoadAndCrash())
    for (const auto& Taker : Takers) {
      SCOPED_TRACE(std::string(Road.Road) + ", " + Taker.Name);
      TScratchFolder Scratch;
      fs::create_directories(Scratch / "data/Calmora/Faultpost");
      std::string Taken;
      TRun Run = RunRoad(Scratch, Program, Road.Road, Scratch / "data", std::string(), nullptr,
                         [&](const TRun& Run) {
                           Taken = Run.ParamsPath;
                           Taker.Take(Taken);
                         });
      EXPECT_EQ(Run.ExitCode, 3);
      EXPECT_TRUE(Taker.Kept(Taken));
      std::vector<std::string> Reports = ReportsIn(ReportFolder(Run.DataHome));
      std::erase(Reports, Taken);
      ASSERT_EQ(Reports.size(), 1u);
      // The same name but its random digits.
      EXPECT_EQ(Reports[0].substr(0, Reports[0].size() - 20), Taken.substr(0, Taken.size() - 20));
      Run.ParamsPath = Reports[0];
      ExpectParamsFileMatching(Run.ParamsPath, Road.Message, Road.LastTraceLine);
      ExpectReporterStarted(Run, ProgramFolder);
    }
}

TEST(FatalRoads, ACrashAfterTheReportOfAnotherRoadLeavesThatReport) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TScratchFolder Scratch;
  const std::string Errors = Scratch / "errors";
  const TRun Run = RunRoad(Scratch, Program, "invariant-crash-on-exit", Scratch / "data", Errors);
  EXPECT_EQ(Run.ExitCode, 3);
  ExpectParamsFile(Run.ParamsPath, InvariantMessage, HookLine("InvariantTest"));
  ExpectReporterStarted(Run, ProgramFolder);
  // That report was made: no line says otherwise.
  EXPECT_EQ(ReadWholeFile(Errors), "");
}

TEST(FatalRoads, UnderTheSanitizersACrashIsTheirsUnlessTheReportIsAskedFor) {
  if (!Platform::PoisonsMemory)
    GTEST_SKIP() << "a build without the sanitizers";
  TEnvironmentVariable Switch(SignalReportSwitch, nullptr);
  TScratchFolder Scratch;
  const std::string Errors = Scratch / "errors";
  const std::string Script = Scratch / "roads-with-errors";
  TestSupport::WriteShellScript(Script, "exec '" + Program + "' \"$1\" 2> '" + Errors + "'\n");
  const TRun Run = RunRoad(Scratch, Script, "segv-null", Scratch / "data");
  EXPECT_NE(Run.ExitCode, 3);
  EXPECT_NE(ReadWholeFile(Errors).find("AddressSanitizer: SEGV on unknown address"),
            std::string::npos)
      << ReadWholeFile(Errors);
  EXPECT_FALSE(fs::exists(Run.ParamsPath));
  ExpectReporterNotStarted(Run);
}

TEST(FatalRoads, ACrashReportKeepsTheTraceAsTheFatalRoadWritesIt) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  // The line of details that no CDATA section holds as they are, as the
  // reporter's reader gives it back.
  const auto OddLine = [](const std::string& Road) {
    TScratchFolder Scratch;
    const TRun Run = RunRoad(Scratch, Program, Road, Scratch / "data");
    EXPECT_EQ(Run.ExitCode, 3);
    const std::string Trace = Faultpost::ReadParamsFile(Run.ParamsPath).GetTrace();
    const std::size_t Start = Trace.find("Odd(");
    if (Start == std::string::npos)
      return Trace;
    return Trace.substr(Start, Trace.rfind('\n', Trace.find(" Exit Odd", Start)) - Start);
  };
  const std::string Crashed = OddLine("odd-trace-segv");
  // XML takes the characters beyond U+FFFF: an emoji, a CJK letter of
  // Extension B.
  EXPECT_EQ(Crashed.substr(Crashed.find(')')), ") a]]>b?c\nd \xF0\x9F\x98\x80 \xF0\xA0\x80\x80");
  EXPECT_EQ(Crashed, OddLine("odd-trace-invariant"));
}

TEST(FatalRoads, ACrashReportWithAHugeTraceStaysReadableAndKeepsItsEnd) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TScratchFolder Scratch;
  const TRun Run = RunRoad(Scratch, Program, "long-trace-segv", Scratch / "data");
  EXPECT_EQ(Run.ExitCode, 3);
  EXPECT_LT(fs::file_size(Run.ParamsPath), std::uintmax_t(Faultpost::MaxParamsFileSize));
  const std::string Trace = Faultpost::ReadParamsFile(Run.ParamsPath).GetTrace();
  const std::string End = "    Exit Long\n";
  ASSERT_GE(Trace.size(), End.size());
  EXPECT_EQ(Trace.substr(Trace.size() - End.size()), End);
  // Its oldest part is left out, as the line in its place tells, up to a
  // whole line.
  const std::size_t MarkEnd = Trace.find(" bytes left out ...]\n");
  ASSERT_NE(MarkEnd, std::string::npos);
  EXPECT_TRUE(std::regex_match(Trace.substr(0, MarkEnd), std::regex("\\[\\.\\.\\. [0-9]+")))
      << Trace.substr(0, 100);
  const std::size_t Next = MarkEnd + std::string(" bytes left out ...]\n").size();
  const std::string Line = Trace.substr(Next, Trace.find('\n', Next) - Next);
  const std::string Entry = "    Long(" + RoadsFile + "@";
  EXPECT_TRUE(Line == "    Exit Long" ||
              (Line.rfind(Entry, 0) == 0 && (Line.ends_with(") " + std::string(10000, 'x')) ||
                                             Line.ends_with(") [... 10000 bytes left out ...]"))))
      << Line.substr(0, 100);
  ExpectReporterStarted(Run, ProgramFolder);
}

namespace {

// The road's own line on standard error, with the program's name.
std::string ToldLine(const std::string& Text) {
  return "Glossdesk v1.04: " + Text + "\n";
}

} // namespace

// The report is written where no reporter can be started from beside the
// program; the user is told on standard error why, and where the report is.
TEST(FatalRoads, AReporterThatCannotBeStartedIsToldWithWhereTheReportIs) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const struct {
    const char* Name;
    bool Beside; // a Faultpost stands beside the program, but cannot be run
    const char* Reason;
  } Reporters[] = {
      {"missing", false, "No such file or directory"},
      {"not a program", true, "Permission denied"},
  };
  for (const TRoad& Road : FatalRoadAndCrash())
    for (const auto& Reporter : Reporters) {
      SCOPED_TRACE(std::string(Road.Road) + ", " + Reporter.Name);
      TScratchFolder Scratch;
      fs::create_directories(Scratch / "alone");
      const std::string Copy = Scratch / "alone/FatalRoads";
      fs::copy_file(Program, Copy);
      fs::permissions(Copy, fs::perms::owner_all);
      if (Reporter.Beside)
        std::ofstream(Scratch / "alone/Faultpost") << "#!/bin/sh\nexit 0\n";
      const std::string Errors = Scratch / "errors";
      const TRun Run = RunRoad(Scratch, Copy, Road.Road, Scratch / "data", Errors);
      EXPECT_EQ(Run.ExitCode, 3);
      ExpectParamsFileMatching(Run.ParamsPath, Road.Message, Road.LastTraceLine);
      ExpectReporterNotStarted(Run);
      EXPECT_EQ(ReadWholeFile(Errors),
                ToldLine("The error reporter '" + Scratch / "alone/Faultpost" +
                         "' could not be started: " + Reporter.Reason +
                         ". The error report is in '" + Run.ParamsPath + "'."));
    }
}

// Every way a report cannot be made is told on standard error, once, naming
// the file and the system's reason, on the fatal road, on a crash and in the
// program's top-level catch alike.
TEST(FatalRoads, AReportThatCannotBeMadeIsToldOnStandardErrorOnEveryRoad) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  struct TCase {
    const char* Name;
    // Prepares Scratch; returns the data folder.
    std::string (*Prepare)(const TScratchFolder& Scratch);
    // Puts something in the report's place, where given.
    void (*Place)(const TRun& Run);
    // What is told, given the data folder and the report's place.
    std::string (*Told)(const std::string& Data, const std::string& Report);
    // Held while the road runs: a folder that refuses changes.
    bool ReadOnlyReportFolder = false;
  } Cases[] = {
      {"the data folder is a file",
       [](const TScratchFolder& Scratch) {
         std::ofstream(Scratch / "file") << "x";
         return Scratch / "file/data";
       },
       nullptr,
       [](const std::string& Data, const std::string&) {
         return "Was not able to create the directory '" + Data + "/'. Not a directory";
       }},
      {"a folder that refuses new files",
       [](const TScratchFolder& Scratch) {
         fs::create_directories(Scratch / "data/Calmora/Faultpost");
         return Scratch / "data";
       },
       nullptr,
       [](const std::string&, const std::string& Report) {
         return "Can't write file '" + Report + "': Permission denied";
       },
       true},
  };
  // The top-level catch of the program among them: it tells once, too.
  for (const std::string Road : {"invariant", "segv-null", "caught-library"})
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(Road + ", " + Case.Name);
      TScratchFolder Scratch;
      const std::string Data = Case.Prepare(Scratch);
      const std::string Errors = Scratch / "errors";
      std::optional<TestSupport::TReadOnlyFolder> ReadOnly;
      std::optional<TEnvironmentVariable> AsAUser;
      if (Case.ReadOnlyReportFolder)
        AsAUser.emplace("ROADS_AS_A_USER", "1");
      const TRun Run = RunRoad(Scratch, Program, Road, Data, Errors, nullptr, [&](const TRun& Run) {
        if (Case.Place)
          Case.Place(Run);
        if (Case.ReadOnlyReportFolder)
          ReadOnly.emplace(Data + "/Calmora/Faultpost");
      });
      ReadOnly.reset();
      EXPECT_EQ(Run.ExitCode, 3);
      EXPECT_EQ(ReadWholeFile(Errors),
                ToldLine("No error report could be made: " + Case.Told(Data, Run.ParamsPath)));
      EXPECT_FALSE(fs::is_regular_file(Run.ParamsPath) &&
                   ReadWholeFile(Run.ParamsPath).find("<Faultpost") != std::string::npos);
      ExpectReporterNotStarted(Run);
    }
}

// The editor shows nothing itself: when the report cannot be written (a full
// data disk), a line on standard error says so, naming the file and the
// system's reason, on the fatal road and on a crash alike; nothing of the
// file is left.
TEST(FatalRoads, AReportThatCannotBeWrittenIsToldOnStandardError) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const struct {
    const char* Road;
    std::function<void(int, const TRun&)> WhileRunning;
  } Roads[] = {{"invariant", nullptr}, {"wait", WhenReadySend(SIGSEGV)}};
  for (const auto& Road : Roads) {
    SCOPED_TRACE(Road.Road);
    TScratchFolder Scratch;
    const std::string Data = Scratch / "data";
    fs::create_directories(Data);
    TestSupport::TSmallDisk Disk(Data, 64 * 1024);
    if (!Disk.Mounted())
      GTEST_SKIP() << Disk.Reason();
    fs::create_directories(Data + "/Calmora/Faultpost");
    TestSupport::FillDisk(Data, 0);
    // The last pages too: not even a small file fits.
    const int Filler = open((Data + "/filler").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_NE(Filler, -1);
    const std::string Page(4096, 'f');
    while (write(Filler, Page.data(), Page.size()) > 0) {
    }
    close(Filler);
    const std::string Errors = Scratch / "errors";
    const TRun Run = RunRoad(Scratch, Program, Road.Road, Data, Errors, Road.WhileRunning);
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_EQ(ReadWholeFile(Errors), ToldLine("No error report could be made: Can't write file '" +
                                              Run.ParamsPath + "': No space left on device"));
    ExpectNoReportLeft(Run);
  }
}

// A text offered as a C string (an assertion's expression, the message of
// an exception that escapes a thread, or reaches the program's top-level
// catch or the application object) or as a view is read only once its road
// is taken, and in steps that the watch counts, by the measure of a C
// string as by the writer's counting: a text slow to read (0.4 s a step,
// 12.8 s in all, more than a step may take) is reported whole; one that
// hangs is ended by the watch after 10 seconds, with its line. The runs go
// side by side.
TEST(FatalRoads, ATextSlowToReadIsReadInStepsOnceItsRoadIsTaken) {
  struct TCase {
    std::string Program;
    std::string Road;
  };
  std::vector<TCase> Cases;
  for (const std::string Kind : {"slow-", "hung-"}) {
    for (const char* Road : {"assert", "thread", "caught", "view"})
      Cases.push_back({Program, Kind + Road});
#ifdef MAIN_WINDOW_FATAL_PROGRAM
    Cases.push_back({MAIN_WINDOW_FATAL_PROGRAM, Kind + "handler"});
#endif
  }
  TEnvironmentVariable Offscreen("QT_QPA_PLATFORM", "offscreen");
  TEnvironmentVariable NoLeakCheck("LSAN_OPTIONS", "detect_leaks=0");
  const TScratchFolder Runtime;
  TEnvironmentVariable RuntimeFolder("XDG_RUNTIME_DIR", Runtime.Path());
  struct TSlowRun {
    TScratchFolder Scratch;
    TRun Run;
  };
  std::vector<std::unique_ptr<TSlowRun>> Runs;
  for (const TCase& Case : Cases) {
    TSlowRun& Slow = *Runs.emplace_back(std::make_unique<TSlowRun>());
    fs::create_directories(Slow.Scratch / "data");
    Slow.Run = StartRoad(Slow.Scratch, Case.Program, Case.Road, Slow.Scratch / "data",
                         Slow.Scratch / "errors");
  }
  // A text read before its road is taken hangs unwatched.
  const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (bool Running = true; Running && std::chrono::steady_clock::now() < Limit;) {
    Running = false;
    for (auto& Slow : Runs) {
      if (Slow->Run.ExitCode != -1)
        continue;
      if (const int Code = Platform::PeekProcessExitCode(Slow->Run.Pid);
          Code != Platform::StillActiveExitCode)
        EndRoad(Slow->Scratch, Slow->Run, Code);
      else
        Running = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto& Slow : Runs)
    if (Slow->Run.ExitCode == -1) {
      kill(Slow->Run.Pid, SIGKILL);
      Platform::WaitForProcess(Slow->Run.Pid);
    }
  // Rows left out where the system gives no slow text (a sandbox's filter
  // refuses userfaultfd), and why.
  std::size_t Skipped = 0;
  std::string Why;
  for (std::size_t Index = 0; Index < Runs.size(); ++Index) {
    const TRun& Run = Runs[Index]->Run;
    const std::string& Road = Cases[Index].Road;
    SCOPED_TRACE(Road);
    const std::string Told = ReadWholeFile(Runs[Index]->Scratch / "errors");
    if (Run.ExitCode == -1) {
      ADD_FAILURE() << "still running after 90 seconds";
      continue;
    }
    if (Run.ExitCode == 16) {
      ++Skipped;
      Why = Told;
      continue;
    }
    EXPECT_EQ(Run.ExitCode, 3);
    if (Road.starts_with("slow-")) {
      EXPECT_EQ(Told.find("Glossdesk v1.04: "), std::string::npos) << Told;
      EXPECT_TRUE(WaitForFile(Run.Record, std::chrono::seconds(20)));
      const std::string Report = ReadWholeFile(Run.Record + ".msg");
      EXPECT_GT(Report.size(), std::size_t(2) << 20);
      EXPECT_EQ(Report.find("left out"), std::string::npos);
    } else {
      EXPECT_TRUE(Told.ends_with(
          ToldLine("No error report could be made: The report made no progress for 10 seconds.")))
          << Told;
      EXPECT_TRUE(!fs::exists(ReportFolder(Run.DataHome)) ||
                  fs::is_empty(ReportFolder(Run.DataHome)));
      EXPECT_FALSE(fs::exists(Run.Record));
    }
  }
  if (Skipped > 0)
    GTEST_SKIP() << Skipped << " of " << Runs.size()
                 << " rows left out: no text slow to read could be made: " << Why;
}

// A report holds the user's texts and paths: on every road it is the user's
// alone, whatever the umask.
TEST(FatalRoads, EveryReportIsReadableByTheUserAlone) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  for (const std::string Road : {"invariant", "segv-null"})
    for (const mode_t Mask : {022, 0}) {
      SCOPED_TRACE(Road + ", umask " + std::to_string(Mask));
      TScratchFolder Scratch;
      fs::create_directories(Scratch / "data/Calmora/Faultpost");
      const mode_t Before = umask(Mask);
      const TRun Run = RunRoad(Scratch, Program, Road, Scratch / "data");
      umask(Before);
      EXPECT_EQ(Run.ExitCode, 3);
      ExpectReporterStarted(Run, ProgramFolder);
      EXPECT_EQ(fs::status(Run.ParamsPath).permissions(),
                fs::perms::owner_read | fs::perms::owner_write);
    }
}

namespace {

// Threads of the test's own that keep every core it may use busy while
// they live, as a loaded machine's other work does.
class TBusyCores {
public:
  TBusyCores() {
    cpu_set_t Cores;
    CPU_ZERO(&Cores);
    const int Count = sched_getaffinity(0, sizeof Cores, &Cores) == 0 ? CPU_COUNT(&Cores) : 2;
    for (int Core = 0; Core < Count; ++Core)
      MThreads.emplace_back([this] {
        volatile std::uint64_t Spun = 0;
        while (!MDone.load(std::memory_order_relaxed))
          Spun = Spun + 1;
      });
  }
  ~TBusyCores() {
    MDone = true;
    for (std::thread& Thread : MThreads)
      Thread.join();
  }
  TBusyCores(const TBusyCores&) = delete;
  TBusyCores& operator=(const TBusyCores&) = delete;

private:
  std::atomic<bool> MDone{false};
  std::vector<std::thread> MThreads;
};

} // namespace

// Every road makes a report of any size within the reader's limit, and in
// time, though every core is busy: it keeps the trace's newest part and
// cuts the message once in its middle while it takes them, whatever they
// are offered (here an 80 MB trace, of 40,000 entries nested ever deeper, or
// a 60 MB message; a crash takes the message as its trace's newest entry),
// and the line in place of the cut tells all that was left out. Ten
// children that each write a report of up to 8 MiB: some seconds in all.
TEST(FatalRoads, AReportOfAnySizeIsMadeWithinTheReadersLimit) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const TBusyCores Busy;
  const struct {
    const char* Road;
    // The message's start, before what the road was offered.
    const char* Start;
    // The newest entry of the trace, as its line begins after its indentation.
    const char* LastEntry;
  } Roads[] = {
      {"exception", "Error: ", "Huge(tests/Glossdesk/FatalRoads@"},
      {"assert", "Assertion failed: file FatalRoads, line ", "_assert(Glossdesk/Include/Cpp/Main@"},
      {"invariant", "Invariant test failed: false\n", "InvariantTest(Glossdesk/Include/Cpp/Main@"},
      {"terminate", "Error: ", "ExceptionViolation(Glossdesk/Include/Cpp/Main@"},
      {"segv", "Error: Access violation", "Huge(tests/Glossdesk/FatalRoads@"}};
  // Where Text tells, at At, that bytes were left out.
  const auto TellsLeftOut = [](const std::string& Text, std::size_t At) {
    if (Text.compare(At, 5, "[... ") != 0)
      return false;
    const std::size_t Digits = Text.find_first_not_of("0123456789", At + 5);
    return Digits > At + 5 && Text.compare(Digits, 21, " bytes left out ...]\n") == 0;
  };
  for (const auto& Road : Roads)
    for (const std::string Offered : {"trace", "message"}) {
      const std::string Name = std::string(Road.Road) + "-huge-" + Offered;
      SCOPED_TRACE(Name);
      TScratchFolder Scratch;
      const std::string Errors = Scratch / "errors";
      const TRun Run = RunRoad(Scratch, Program, Name, Scratch / "data", Errors);
      EXPECT_EQ(Run.ExitCode, 3);
      // Neither cut short by the watch nor failed.
      EXPECT_EQ(ReadWholeFile(Errors), "");
      ASSERT_TRUE(fs::is_regular_file(Run.ParamsPath));
      EXPECT_LE(fs::file_size(Run.ParamsPath), std::uintmax_t(Faultpost::MaxParamsFileSize));
      const Faultpost::TParams Params = Faultpost::ReadParamsFile(Run.ParamsPath);
      const std::string Trace = Params.GetTrace();
      const std::string Message = Params.GetMessage();
      EXPECT_EQ(Message.rfind(Road.Start, 0), 0u) << Message.substr(0, 200);
      const std::string TraceEnd =
          Trace.substr(Trace.size() - std::min<std::size_t>(Trace.size(), 300));
      if (Offered == "trace") {
        // Its oldest part left out, as the line in its place tells, and its
        // newest entry kept, after every one the road offered.
        EXPECT_TRUE(TellsLeftOut(Trace, 0)) << Trace.substr(0, 200);
        const std::size_t Entry = Trace.rfind(Road.LastEntry);
        EXPECT_TRUE(Entry != std::string::npos && Entry > Trace.rfind("Deep(")) << TraceEnd;
      } else if (std::string(Road.Road) == "segv") {
        // The newest entry alone is longer than the trace keeps: its end.
        EXPECT_TRUE(TellsLeftOut(Trace, 0)) << Trace.substr(0, 200);
        EXPECT_TRUE(Trace.ends_with("m\n[... 58720256 bytes left out ...]\n")) << TraceEnd;
      } else {
        EXPECT_NE(Trace.rfind(Road.LastEntry), std::string::npos) << TraceEnd;
        // Its head and its tail, and between them what was left out.
        const std::size_t Head = Message.find("1:mmm");
        const std::size_t Tail = Message.find("\n61440:" + std::string(1017, 'm') + "\n");
        EXPECT_NE(Head, std::string::npos);
        EXPECT_NE(Tail, std::string::npos);
        const std::size_t Mark = Message.find("[... ", Head);
        EXPECT_TRUE(Mark < Tail && TellsLeftOut(Message, Mark));
        // What is kept and what the line tells left out make at least the
        // 60 MB offered: one cut, told whole.
        const std::uint64_t LeftOut =
            Mark < Tail ? std::stoull(Message.substr(Mark + 5, 20)) : std::uint64_t(0);
        EXPECT_GE(LeftOut + Message.size(), std::uint64_t(61440) * 1024) << LeftOut;
      }
      ExpectReporterStarted(Run, ProgramFolder);
    }
}

namespace {

// Whether the process has ended, without collecting it.
bool HasEnded(int Pid) {
  siginfo_t Info{};
  return waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         Info.si_pid == Pid;
}

} // namespace

// A report that breaks off ends the process with exit code 3 in time,
// leaves nothing of the file it began and says so on standard error, as
// every other failure of the road does: one that faults at once (a second
// fault inside the handler), one that blocks ten seconds after its last
// step, though another thread crashes meanwhile (the watch).
TEST(FatalRoads, AReportThatFaultsOrBlocksEndsInTimeWithCode3LeavesNoFileAndSaysSo) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const struct {
    const char* Road;
    std::chrono::seconds Limit;
    const char* Told;
  } Cases[] = {
      {"fault-in-handler", std::chrono::seconds(1), "The report itself crashed."},
      {"report-blocks", std::chrono::seconds(12), "The report made no progress for 10 seconds."}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Road);
    TScratchFolder Scratch;
    std::chrono::steady_clock::time_point Ready;
    bool EndedInTime = false;
    const std::string Errors = Scratch / "errors";
    const TRun Run = RunRoad(
        Scratch, Program, Case.Road, Scratch / "data", Errors, [&](int Pid, const TRun& Run) {
          ASSERT_TRUE(WaitForFile(Run.ReadyMarker, std::chrono::seconds(30)));
          Ready = std::chrono::steady_clock::now();
          while (!(EndedInTime = HasEnded(Pid)) &&
                 std::chrono::steady_clock::now() - Ready < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (!EndedInTime)
            kill(Pid, SIGKILL);
        });
    EXPECT_TRUE(EndedInTime);
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_LT(Run.Ended - Ready, Case.Limit);
    ExpectNoReportLeft(Run);
    EXPECT_EQ(ReadWholeFile(Errors),
              ToldLine("No error report could be made: " + std::string(Case.Told)));
  }
}

namespace {

// Every fatal road, with the message and the last trace line of its report:
// the exception that ends the application, a failed assertion, a failed
// invariant, terminate, and the crashes.
std::vector<TRoad> EveryFatalRoad() {
  return {{"application-exception",
           EscapeRegex("Error: \nException name: Roads::EAccessViolation\n\n"), TripLine},
          {"assert", EscapeRegex("Assertion failed: file FatalRoads, line 500, p != 0\n"),
           HookLine("_assert")},
          {"invariant", EscapeRegex(InvariantMessage), HookLine("InvariantTest")},
          {"terminate-direct", EscapeRegex("Error: Terminate was called without an exception.\n\n"),
           HookLine("ExceptionViolation")},
          {"segv-null",
           CrashMessage("Access violation at address 0x0000000000000000: no memory is mapped there",
                        "SIGSEGV"),
           TripLine},
          {"abort", CrashMessage("Abnormal program termination \\(abort\\)", "SIGABRT", false),
           TripLine},
          {"caught-library",
           EscapeRegex("Error: road blocked\nException name: Roads::ERoadError\n"
                       "Thrown from function: TRoadImpl::InvalidOp\nThrown from file: " +
                       RoadsFile + "\nThrown from line: 700\nFile complied at: ") +
               "[^\n]+\n\n" +
               EscapeRegex("Exception name: Roads::ERoadError\nThrown from file: " + RoadsFile +
                           "\nThrown from line: 700\n"),
           "  WinMain\\(tests/Glossdesk/FatalRoads@[0-9]+\\)"}};
}

// A road is named by its name in the test's output.
void PrintTo(const TRoad& Road, std::ostream* Out) {
  *Out << Road.Road;
}

class FatalRoadWatch : public testing::TestWithParam<TRoad> {};

} // namespace

// A report that faults or blocks, in the making or the write of its file or,
// once the file is in place, in the write of its folder or the start of the
// reporter, is ended on every fatal road as on a crash: with code 3, at once
// or when its time runs out, with the line of that end, which names the
// step, on standard error, and without a part of its file.
TEST_P(FatalRoadWatch, AReportThatFaultsOrBlocksEndsInTimeWithCode3AndItsLine) {
  const TRoad& Road = GetParam();
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const std::string Reporter = fs::canonical(ProgramFolder).string() + "/Faultpost";
  const struct {
    const char* Mode; // the shim's break
    bool Blocks;
    // The report's file was in place when the report broke off.
    bool Placed;
    const char* Told; // the end's line, or the reason why no reporter started
  } Breaks[] = {
      {"write-fault", false, false, "No error report could be made: The report itself crashed."},
      {"write-block", true, false,
       "No error report could be made: The report made no progress for 10 seconds."},
      // Inside the call that makes the report's file, once the file is there.
      {"create-fault", false, false, "No error report could be made: The report itself crashed."},
      {"create-block", true, false,
       "No error report could be made: The report made no progress for 10 seconds."},
      // The write of the report's folder to the disk, once the report is in place.
      {"sync-block", true, true, "The sync of the report's folder did not end within 10 seconds"},
      {"start-fault", false, true, "The start itself crashed"},
      {"start-block", true, true, "The start did not end within 10 seconds"},
      // The child made to start the reporter, before it runs it: told at once.
      {"child-fault", false, true, "The start itself crashed"},
  };
  for (const auto& Break : Breaks) {
    SCOPED_TRACE(std::string(Road.Road) + ", " + Break.Mode);
    TScratchFolder Scratch;
    const std::string Folder = Scratch / "data/Calmora/Faultpost";
    fs::create_directories(Folder);
    const std::string Struck = Scratch / "struck";
    const std::string Errors = Scratch / "errors";
    TEnvironmentVariable Mode("REPORT_SHIM_MODE", Break.Mode);
    TEnvironmentVariable Where("REPORT_SHIM_FOLDER", Folder);
    TEnvironmentVariable Marker("REPORT_SHIM_MARKER", Struck);
    TEnvironmentVariable Preload("LD_PRELOAD", REPORT_FAULT_SHIM);
    std::chrono::steady_clock::time_point StruckAt;
    bool EndedInTime = false;
    const TRun Run =
        RunRoad(Scratch, Program, Road.Road, Scratch / "data", Errors, [&](int Pid, const TRun&) {
          if (!WaitForFile(Struck, std::chrono::seconds(30))) {
            ADD_FAILURE() << "the shim did not strike";
            kill(Pid, SIGKILL);
            return;
          }
          StruckAt = std::chrono::steady_clock::now();
          while (!(EndedInTime = HasEnded(Pid)) &&
                 std::chrono::steady_clock::now() - StruckAt < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (!EndedInTime)
            kill(Pid, SIGKILL);
        });
    EXPECT_TRUE(EndedInTime);
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_LT(Run.Ended - StruckAt, std::chrono::seconds(Break.Blocks ? 12 : 2));
    if (Break.Placed) {
      ExpectParamsFileMatching(Run.ParamsPath, Road.Message, Road.LastTraceLine);
      EXPECT_EQ(NamesIn(Folder),
                std::vector<std::string>{fs::path(Run.ParamsPath).filename().string()});
      EXPECT_EQ(ReadWholeFile(Errors),
                ToldLine("The error reporter '" + Reporter + "' could not be started: " +
                         Break.Told + ". The error report is in '" + Run.ParamsPath + "'."));
      ExpectReporterNotStarted(Run);
    } else {
      EXPECT_EQ(NamesIn(Folder), std::vector<std::string>{});
      EXPECT_EQ(ReadWholeFile(Errors), ToldLine(Break.Told));
      ExpectNoReportLeft(Run);
    }
  }
}

// A named pipe at Path for a program's standard error, whose reader sees
// its end only once no process holds it. The test holds it too until the
// program surely does (LetGo).
class TErrorPipe {
public:
  explicit TErrorPipe(const std::string& Path) {
    if (mkfifo(Path.c_str(), 0600) != 0)
      return;
    MReader = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    MHolder = open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  ~TErrorPipe() {
    LetGo();
    if (MReader >= 0)
      close(MReader);
  }
  TErrorPipe(const TErrorPipe&) = delete;
  TErrorPipe& operator=(const TErrorPipe&) = delete;

  bool Made() const { return MReader >= 0 && MHolder >= 0; }
  void LetGo() {
    if (MHolder >= 0)
      close(MHolder);
    MHolder = -1;
  }
  // Reads into Told until no writer holds the pipe, for at most Bound:
  // whether its end came.
  bool ReadToTheEnd(std::string& Told, std::chrono::seconds Bound) {
    const auto Since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - Since < Bound) {
      pollfd Ready{MReader, POLLIN, 0};
      poll(&Ready, 1, 100);
      char Buffer[4096];
      const ssize_t Got = read(MReader, Buffer, sizeof Buffer);
      if (Got > 0)
        Told.append(Buffer, static_cast<std::size_t>(Got));
      if (Got == 0)
        return true;
    }
    return false;
  }

private:
  int MReader = -1;
  int MHolder = -1;
};

// The child made to start the reporter blocks before it runs it (as where
// the reporter lies on a mount that no longer answers), the program itself
// not: the watch ends that child with the process, so that a reader of the
// program's standard error ("glossdesk 2>&1 | tee log") comes to its end,
// after the line of that end. The report stays in place. On every road.
TEST_P(FatalRoadWatch, AStartsChildThatBlocksEndsWithTheProcessAndStandardErrorEnds) {
  const TRoad& Road = GetParam();
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const std::string Reporter = fs::canonical(ProgramFolder).string() + "/Faultpost";
  TScratchFolder Scratch;
  const std::string Folder = Scratch / "data/Calmora/Faultpost";
  fs::create_directories(Folder);
  const std::string Struck = Scratch / "struck";
  const std::string Errors = Scratch / "errors";
  TErrorPipe Pipe(Errors);
  ASSERT_TRUE(Pipe.Made());
  TEnvironmentVariable Mode("REPORT_SHIM_MODE", "child-block");
  TEnvironmentVariable Where("REPORT_SHIM_FOLDER", Folder);
  TEnvironmentVariable Marker("REPORT_SHIM_MARKER", Struck);
  TEnvironmentVariable Preload("LD_PRELOAD", REPORT_FAULT_SHIM);
  std::string Told;
  bool ReachedTheEnd = false;
  const TRun Run =
      RunRoad(Scratch, Program, Road.Road, Scratch / "data", Errors, [&](int Pid, const TRun&) {
        const bool StruckInTime = WaitForFile(Struck, std::chrono::seconds(30));
        Pipe.LetGo();
        if (!StruckInTime) {
          ADD_FAILURE() << "the shim did not strike";
          kill(Pid, SIGKILL);
          return;
        }
        ReachedTheEnd = Pipe.ReadToTheEnd(Told, std::chrono::seconds(40));
        // The blocked child, which the shim names, is not left behind.
        if (const int Child = std::atoi(ReadWholeFile(Struck).c_str()); !ReachedTheEnd && Child > 0)
          kill(Child, SIGKILL);
      });
  EXPECT_TRUE(ReachedTheEnd) << "standard error is still held: " << Told;
  EXPECT_EQ(Run.ExitCode, 3);
  EXPECT_EQ(Told, ToldLine("The error reporter '" + Reporter +
                           "' could not be started: The start did not end within 10 seconds. "
                           "The error report is in '" +
                           Run.ParamsPath + "'."));
  ExpectParamsFileMatching(Run.ParamsPath, Road.Message, Road.LastTraceLine);
  ExpectReporterNotStarted(Run);
}

// The reporter stays up until the user closes its window; a reader of the
// program's standard error ("glossdesk 2>&1 | tee log") comes to its end
// when the program ends all the same: the reporter holds no pipe of the
// program's. On every road.
TEST_P(FatalRoadWatch, AReporterThatStaysUpHoldsNoPipeOfTheProgram) {
  const TRoad& Road = GetParam();
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TScratchFolder Scratch;
  const std::string Errors = Scratch / "errors";
  TErrorPipe Pipe(Errors);
  ASSERT_TRUE(Pipe.Made());
  // The stand-in reporter waits for this file before it ends.
  const std::string Closed = Scratch / "window-closed";
  TEnvironmentVariable Gate("FAULTPOST_STANDIN_GATE", Closed);
  std::string Told;
  const TRun Run = RunRoad(Scratch, Program, Road.Road, Scratch / "data", Errors,
                           [&](int, const TRun&) { Pipe.LetGo(); });
  const bool ReachedTheEnd = Pipe.ReadToTheEnd(Told, std::chrono::seconds(20));
  const bool ReporterWaited = !fs::exists(Run.Record);
  std::ofstream(Closed).flush();
  EXPECT_TRUE(ReachedTheEnd) << "standard error is still held: " << Told;
  EXPECT_TRUE(ReporterWaited) << "the reporter ended before its window was closed";
  EXPECT_EQ(Run.ExitCode, 3);
  EXPECT_EQ(Told, "");
  EXPECT_TRUE(WaitForFile(Run.Record, std::chrono::seconds(30)));
  ExpectReporterStarted(Run, ProgramFolder);
}

// A report folder that hangs in the kernel (a network mount that no longer
// answers, here the tests' own mount holding the first write into the
// report's file): the thread that reports waits where no signal reaches it,
// and the watch tells the line at its limit all the same, before anything
// else of the folder is touched. Once the folder answers again, the process
// ends with code 3 and leaves nothing of the report. Ten seconds a road: the
// watch's limit.
TEST(FatalRoads, AReportFolderThatHangsInTheKernelIsToldAtTheLimit) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  for (const TRoad& Road : FatalRoadAndCrash()) {
    SCOPED_TRACE(Road.Road);
    TScratchFolder Scratch;
    fs::create_directories(Scratch / "data");
    fs::create_directories(Scratch / "store");
    TestSupport::TFuseMount Mount(Scratch / "data", Scratch / "store",
                                  TestSupport::TFuseLocks::LOCAL);
    if (!Mount.Mounted())
      GTEST_SKIP() << Mount.Reason();
    const std::string Struck = Scratch / "struck";
    const std::string Errors = Scratch / "errors";
    ASSERT_TRUE(Mount.HoldNextWrite(Struck));
    const std::string Told = ToldLine("No error report could be made: The report made no progress "
                                      "for 10 seconds.");
    std::chrono::steady_clock::time_point StruckAt, ToldAt;
    bool ToldWhileHeld = false;
    const TRun Run =
        RunRoad(Scratch, Program, Road.Road, Scratch / "data", Errors, [&](int Pid, const TRun&) {
          if (!WaitForFile(Struck, std::chrono::seconds(30))) {
            ADD_FAILURE() << "no write was held";
            kill(Pid, SIGKILL);
            Mount.Thaw();
            return;
          }
          StruckAt = std::chrono::steady_clock::now();
          while (!(ToldWhileHeld = ReadWholeFile(Errors) == Told) &&
                 std::chrono::steady_clock::now() - StruckAt < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          ToldAt = std::chrono::steady_clock::now();
          Mount.Thaw();
        });
    EXPECT_TRUE(ToldWhileHeld) << ReadWholeFile(Errors);
    EXPECT_GE(ToldAt - StruckAt, std::chrono::seconds(9));
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_EQ(ReadWholeFile(Errors), Told);
    ExpectNoReportLeft(Run);
  }
}

INSTANTIATE_TEST_SUITE_P(Every, FatalRoadWatch, testing::ValuesIn(EveryFatalRoad()),
                         [](const testing::TestParamInfo<TRoad>& Info) {
                           std::string Name = Info.param.Road;
                           std::replace(Name.begin(), Name.end(), '-', '_');
                           return Name;
                         });

namespace {

// Where a function of a module stands: its offsets from where the module is
// loaded, its first byte and the byte after its last.
struct TFunctionPlace {
  std::uintptr_t Start = 0;
  std::uintptr_t End = 0;
};

// The place of the function Name in the module at Path, as the module's
// symbols give it to this process's dynamic linker.
std::optional<TFunctionPlace> FindFunction(const std::string& Path, const char* Name) {
  void* Module = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Module == nullptr)
    return std::nullopt;
  std::optional<TFunctionPlace> Place;
  Dl_info Info{};
  ElfW(Sym)* Symbol = nullptr;
  if (void* Function = dlsym(Module, Name);
      Function != nullptr &&
      dladdr1(Function, &Info, reinterpret_cast<void**>(&Symbol), RTLD_DL_SYMENT) != 0 &&
      Symbol != nullptr) {
    const std::uintptr_t Start = reinterpret_cast<std::uintptr_t>(Function) -
                                 reinterpret_cast<std::uintptr_t>(Info.dli_fbase);
    Place = TFunctionPlace{Start, Start + Symbol->st_size};
  }
  dlclose(Module);
  return Place;
}

// The offsets of the places in Module that Message names, in their order.
std::vector<std::uintptr_t> OffsetsIn(const std::string& Message, const std::string& Module) {
  std::vector<std::uintptr_t> Offsets;
  const std::regex Place(EscapeRegex(Module) + "\\+0x([0-9a-f]+)");
  for (std::sregex_iterator Match(Message.begin(), Message.end(), Place), End; Match != End;
       ++Match)
    Offsets.push_back(std::stoull((*Match)[1].str(), nullptr, 16));
  return Offsets;
}

// The message of the report of Road, a crash, checked by MessagePattern,
// for the checks of its numbers; the road ended with code 3 and started
// the reporter.
std::string CrashReportMessage(const std::string& Road, const std::string& MessagePattern) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TScratchFolder Scratch;
  const TRun Run = RunRoad(Scratch, Program, Road, Scratch / "data");
  EXPECT_EQ(Run.ExitCode, 3);
  const std::string Message =
      ExpectParamsFileMatching(Run.ParamsPath, MessagePattern, TripLine).GetMessage();
  ExpectReporterStarted(Run, ProgramFolder);
  return Message;
}

// The first lines of the message of an access through a null pointer.
const std::string NullAccess =
    "Error: Access violation at address 0x0000000000000000: no memory is mapped there\n"
    "Exception name: SIGSEGV\nInstruction address: ";

} // namespace

// A crash in a module that the program loaded once it stood (as Qt loads its
// platform plugin) is named by that module, and its places by their offsets
// from where the module is loaded: the function that faulted holds the
// instruction's, the one that called it the return address's.
TEST(FatalRoads, ACrashInAModuleLoadedLateNamesTheModuleAndItsFunctions) {
  const std::string Module = EscapeRegex(LATE_MODULE) + "\\+0x[0-9a-f]+";
  const std::string Message =
      CrashReportMessage("late-module-segv", NullAccess + Module + "\nReturn addresses:\n  " +
                                                 Module + "\n  " + InRoads + "\n(  [^\n]+\n)*\n");
  const std::vector<std::uintptr_t> Offsets = OffsetsIn(Message, LATE_MODULE);
  ASSERT_EQ(Offsets.size(), 2u) << Message;
  const std::string Path = ProgramFolder + "/" + LATE_MODULE;
  const std::optional<TFunctionPlace> Faulted = FindFunction(Path, "FaultDeeperInLateModule");
  const std::optional<TFunctionPlace> Caller = FindFunction(Path, "FaultInLateModule");
  ASSERT_TRUE(Faulted && Caller) << Path;
  EXPECT_GE(Offsets[0], Faulted->Start) << Message;
  EXPECT_LT(Offsets[0], Faulted->End) << Message;
  // A return address stands after its call, inside the caller.
  EXPECT_GT(Offsets[1], Caller->Start) << Message;
  EXPECT_LT(Offsets[1], Caller->End) << Message;
}

// A call through a null pointer faults at address 0 before the function
// called has a frame: the function that called stays the first of the
// return addresses, as its return address is the top of the stack.
TEST(FatalRoads, ACrashByACallThroughANullPointerKeepsTheCaller) {
  const std::string Module = EscapeRegex(LATE_MODULE) + "\\+0x[0-9a-f]+";
  const std::string Message = CrashReportMessage(
      "late-module-null-call", NullAccess + "0x0000000000000000\nReturn addresses:\n  " + Module +
                                   "\n  " + InRoads + "\n(  [^\n]+\n)*\n");
  const std::vector<std::uintptr_t> Offsets = OffsetsIn(Message, LATE_MODULE);
  ASSERT_EQ(Offsets.size(), 1u) << Message;
  const std::optional<TFunctionPlace> Caller =
      FindFunction(ProgramFolder + "/" + LATE_MODULE, "CallNothingInLateModule");
  ASSERT_TRUE(Caller) << LATE_MODULE;
  EXPECT_GT(Offsets[0], Caller->Start) << Message;
  EXPECT_LT(Offsets[0], Caller->End) << Message;
}

// The walk up the stack ends where a frame leads into no code: a word of a
// text, a stack canary, are no return addresses.
TEST(FatalRoads, ACrashReportListsNoReturnAddressThatLeadsIntoNoCode) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the road sets the frame pointer of x86-64";
#endif
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TScratchFolder Scratch;
  const TRun Run = RunRoad(Scratch, Program, "frames-into-no-code", Scratch / "data");
  EXPECT_EQ(Run.ExitCode, 3);
  ExpectParamsFileMatching(
      Run.ParamsPath,
      "Error: Access violation at address 0x0000000000000000: no memory is mapped there\n"
      "Exception name: SIGSEGV\nInstruction address: " +
          InRoads + "\nReturn addresses:\n  " + InRoads + "\n\n",
      TripLine);
}

namespace {

// The number that the first group of Pattern matches first in Message; 0
// where it matches nowhere.
std::uint64_t NumberIn(const std::string& Message, const std::string& Pattern) {
  std::smatch Match;
  if (!std::regex_search(Message, Match, std::regex(Pattern)))
    return 0;
  return std::stoull(Match[1].str());
}

} // namespace

// A recursion of the smallest frames fills a stack with more frames than a
// recursion of large ones (the stack-overflow road): its run is one line
// however long, and the frames below it stay in the list, down to main and
// where the C library called it; on the usual stack of 8 MiB, and on one of
// 64 MiB that the program gave itself.
TEST(FatalRoads, ACrashReportOfARecursionOfSmallFramesKeepsWhereItBegan) {
  const struct {
    const char* Road;
    std::uint64_t LeastTimes; // frames of 64 bytes at most fill the stack
  } Cases[] = {{"stack-overflow-small-frames", (8u << 20) / 64},
               {"stack-overflow-small-frames-64-mib", (64u << 20) / 64}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Road);
    // The run, then the frames of the program below it (OverflowTheStack, up
    // to main), then the C library's that called main.
    const std::string Message = CrashReportMessage(
        Case.Road, "Error: Stack overflow at address " + Address +
                       "\nException name: SIGSEGV\nInstruction address: " + InRoads +
                       "\nReturn addresses:\n  " + InRoads + ", [0-9]+ times\n(  " + InRoads +
                       "\n)+  libc\\.so\\.6\\+0x[0-9a-f]+\n(  [^\n]+\n)*\n");
    EXPECT_GT(NumberIn(Message, ", ([0-9]+) times\n"), Case.LeastTimes) << Message;
  }
}

// A recursion that faults 5,000 calls deep, through two functions in turn:
// the list holds the innermost return addresses, and a line in place of the
// rest tells how many the walk left out, as a cut trace tells its bytes.
TEST(FatalRoads, ACrashReportMarksWhereItsListOfReturnAddressesIsCut) {
  const std::string Message = CrashReportMessage(
      "deep-segv", NullAccess + InRoads + "\nReturn addresses:\n(  " + InRoads +
                       "\n){48}  \\[\\.\\.\\. [0-9]+ return addresses left out \\.\\.\\.\\]\n\n");
  // The fault's caller, 5,001 calls of the one and 5,000 of the other:
  // 10,002 at least, of which the list holds 48.
  EXPECT_GE(NumberIn(Message, "\\[\\.\\.\\. ([0-9]+) return"), 10002u - 48u) << Message;
}

namespace {

// A kind of fatal road that two threads take at once (FatalRoads' "<first>+<second>"),
// and how the message of its report begins where it is the first.
struct TKind {
  const char* Name;
  std::string FirstMessageStart;
};

const TKind Kinds[] = {
    {"signal",
     "Error: Access violation at address 0x0000000000000000: no memory is mapped there\n"},
    {"exception", "Error: first exception\nException name: Roads::EAccessViolation\n"},
    {"invariant", "Invariant test failed: false\nfirst invariant\n"},
    {"assertion", "Assertion failed: file FatalRoads, line 1, first assertion\n"},
    {"terminate", "Error: first terminate\nException name: std::runtime_error\n"},
};

void PrintTo(const TKind& Kind, std::ostream* Out) {
  *Out << Kind.Name;
}

class TwoFatalRoads : public testing::TestWithParam<TKind> {};

// The tests' own mount over the data folder below Scratch ("data", over the
// store "store"), its locks kept by the kernel.
std::unique_ptr<TestSupport::TFuseMount> MountTheDataFolder(const TScratchFolder& Scratch) {
  fs::create_directories(Scratch / "data");
  fs::create_directories(Scratch / "store");
  return std::make_unique<TestSupport::TFuseMount>(Scratch / "data", Scratch / "store",
                                                   TestSupport::TFuseLocks::LOCAL);
}

} // namespace

// A fatal road taken on another thread while the first one's report is
// being written (held here by the report folder's mount until the second
// thread has taken its road) waits for that report and the end it brings:
// one report, which the reporter reads, with the first road's message, no
// part file beside it, nothing on standard error; whichever the two roads.
TEST_P(TwoFatalRoads, ASecondRoadOnAnotherThreadWaitsForTheFirstReport) {
  const TKind& First = GetParam();
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  for (const TKind& Second : Kinds) {
    SCOPED_TRACE(std::string(First.Name) + ", then " + Second.Name + " on another thread");
    TScratchFolder Scratch;
    const std::unique_ptr<TestSupport::TFuseMount> Mount = MountTheDataFolder(Scratch);
    if (!Mount->Mounted())
      GTEST_SKIP() << Mount->Reason();
    const std::string Struck = Scratch / "struck";
    const std::string Gate = Scratch / "second-gate";
    const std::string Taking = Scratch / "second-taking";
    const std::string Errors = Scratch / "errors";
    ASSERT_TRUE(Mount->HoldNextWrite(Struck));
    TEnvironmentVariable SecondGate("ROADS_SECOND_GATE", Gate);
    TEnvironmentVariable SecondMarker("ROADS_SECOND_MARKER", Taking);
    const TRun Run = RunRoad(Scratch, Program, std::string(First.Name) + "+" + Second.Name,
                             Scratch / "data", Errors, [&](int, const TRun&) {
                               EXPECT_TRUE(WaitForFile(Struck, std::chrono::seconds(30)))
                                   << "the first report wrote nothing";
                               std::ofstream(Gate).flush();
                               EXPECT_TRUE(WaitForFile(Taking, std::chrono::seconds(30)));
                               // A moment for the second road to go as far as it goes
                               // while the first report is held.
                               std::this_thread::sleep_for(std::chrono::milliseconds(500));
                               Mount->Thaw();
                             });
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_EQ(ReadWholeFile(Errors), "");
    EXPECT_EQ(NamesIn(ReportFolder(Run.DataHome)),
              std::vector<std::string>{fs::path(Run.ParamsPath).filename().string()});
    const std::string Message = Faultpost::ReadParamsFile(Run.ParamsPath).GetMessage();
    EXPECT_EQ(Message.rfind(First.FirstMessageStart, 0), 0u) << Message;
    EXPECT_EQ(Message.find("second"), std::string::npos) << Message;
    ExpectReporterStarted(Run, ProgramFolder);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFirst, TwoFatalRoads, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<TKind>& Info) {
                           return std::string(Info.param.Name);
                         });

// A report whose folder writes on, but slowly (a slow network mount, each
// write of the report's buffer served after 4 seconds: several of them, past
// the 10 seconds a step has) is kept: the watch counts from the last step,
// not from the report's start. One that goes on past the ceiling (shortened
// to 6 seconds here) is ended with its line and leaves nothing. On the fatal
// road and on a crash (whose trace holds the large text).
TEST(FatalRoads, AReportThatWritesOnSlowlyIsKeptUpToItsCeiling) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  const struct {
    const char* Name;
    const char* Ceiling; // seconds, where the test shortens it
    const char* Told;    // the end's line, where the report is ended
  } Cases[] = {
      {"kept", nullptr, nullptr},
      {"past the ceiling", "6",
       "No error report could be made: The report did not end within 6 seconds."},
  };
  for (const std::string Road : {"invariant-large-message", "segv-large-message"})
    for (const auto& Case : Cases) {
      SCOPED_TRACE(Road + ", " + Case.Name);
      TScratchFolder Scratch;
      const std::unique_ptr<TestSupport::TFuseMount> Mount = MountTheDataFolder(Scratch);
      if (!Mount->Mounted())
        GTEST_SKIP() << Mount->Reason();
      ASSERT_TRUE(Mount->SlowWrites(std::chrono::seconds(4)));
      TEnvironmentVariable Ceiling(Platform::FatalReportCeilingVariable, Case.Ceiling);
      const std::string Errors = Scratch / "errors";
      const auto Start = std::chrono::steady_clock::now();
      const TRun Run = RunRoad(Scratch, Program, Road, Scratch / "data", Errors);
      EXPECT_EQ(Run.ExitCode, 3);
      if (Case.Told != nullptr) {
        EXPECT_EQ(ReadWholeFile(Errors), ToldLine(Case.Told));
        ExpectNoReportLeft(Run);
        continue;
      }
      EXPECT_EQ(ReadWholeFile(Errors), "");
      // Several slow writes: longer than a step may take.
      EXPECT_GE(Run.Ended - Start, std::chrono::seconds(12));
      ASSERT_TRUE(fs::is_regular_file(Run.ParamsPath));
      EXPECT_GT(fs::file_size(Run.ParamsPath), std::uintmax_t(3 * 64 * 1024));
      const Faultpost::TParams Params = Faultpost::ReadParamsFile(Run.ParamsPath);
      EXPECT_NE((Params.GetMessage() + Params.GetTrace()).find("\n256:" + std::string(1019, 'm')),
                std::string::npos);
      ExpectReporterStarted(Run, ProgramFolder);
    }
}

// Where the system refuses getrandom (an older sandbox's filter answers
// ENOSYS), the report's name takes its digits from another source: on every
// road the report is made under a name of the program's own and handed to
// the reporter, and nothing is told.
TEST(FatalRoads, WhereGetrandomIsRefusedEveryRoadMakesItsReport) {
  TEnvironmentVariable Switch(SignalReportSwitch, "1");
  TEnvironmentVariable Refuse("ROADS_REFUSE_GETRANDOM", "1");
  for (const TRoad& Road : EveryFatalRoad()) {
    SCOPED_TRACE(Road.Road);
    TScratchFolder Scratch;
    const std::string Errors = Scratch / "errors";
    const TRun Run = RunRoad(Scratch, Program, Road.Road, Scratch / "data", Errors);
    EXPECT_EQ(Run.ExitCode, 3);
    EXPECT_EQ(ReadWholeFile(Errors), "");
    EXPECT_EQ(ReportsIn(ReportFolder(Run.DataHome)), std::vector<std::string>{Run.ParamsPath});
    ExpectParamsFileMatching(Run.ParamsPath, Road.Message, Road.LastTraceLine);
    ExpectReporterStarted(Run, ProgramFolder);
  }
}
