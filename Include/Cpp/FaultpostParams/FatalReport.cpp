#include "Include/Cpp/FaultpostParams/FatalReport.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/FatalSignals.h"
#include "Platform/System/Process.h"

// The report of every fatal road but a crash by signal (SignalReport.cpp),
// the start of the reporter, and the lines on standard error that tell what
// the user is shown nowhere else.

namespace {

// The text as the report keeps it (below).
std::string ToCheckedUTF8(const std::string& Text);

// The editor shows nothing after a fatal error: the reporter does. What the
// user is not shown that way, standard error is the one place left to say.
void Tell(const std::string& Line) {
  std::fputs(Line.c_str(), stderr);
  std::fflush(stderr);
}

// The watch of this road's report tells its end with the file it makes.
void WatchReport(const Faultpost::TProgramInfo& ProgramInfo, const std::string& Reporter,
                 const std::string& ParamsFile) {
  // Never freed: the watch may read them up to the process's end.
  static const Faultpost::TReportEndLines* Lines = nullptr;
  const Faultpost::TReportEndLines* Old = Lines;
  Lines =
      new Faultpost::TReportEndLines(Faultpost::ReportEndLines(ProgramInfo, Reporter, ParamsFile));
  Faultpost::SetReportEndLines(*Lines);
  delete Old;
}

TProcessMessagesHandler ProcessMessagesHandler = nullptr;

void ProcessMessages() {
  if (ProcessMessagesHandler != nullptr)
    ProcessMessagesHandler();
}

} // namespace

void ReportFatalError(const std::string& Message, const Faultpost::TProgramInfo& ProgramInfo) {
  // A crash on the way out (a static destructor, say) must not replace this
  // report with its own; one inside it, or a report that blocks, is ended
  // as a crash's report is.
  Platform::SetFatalRoadTaken();
  struct TReportEnd {
    ~TReportEnd() { Platform::SetFatalRoadReportEnded(); }
  } ReportEnd;
  std::string Text = Message + "\n";
  const Exceptions::TThrowRecord& Throw = Exceptions::GetLastThrowRecord();
  if (!Throw.TypeName.empty()) {
    Text += "Exception name: " + Throw.TypeName + "\n";
    Text += "Thrown from file: " + Throw.File + "\n";
    Text += "Thrown from line: " + std::to_string(static_cast<unsigned>(Throw.Line)) + "\n";
  }

  Faultpost::TParams Params = Faultpost::MakeReportParams(ProgramInfo);
  Params.SetTrace(ToCheckedUTF8(Tracker::GetTrace()));
  Params.SetMessage(ToCheckedUTF8(Text));
  const std::string Reporter = Faultpost::GetReporterPath();
  std::string ParamsFile;
  try {
    const FileUtils::TFileName FileName = Faultpost::GetParamsFileName();
    ParamsFile = FileName.GetFileName();
    WatchReport(ProgramInfo, Reporter, ParamsFile);
    Faultpost::WriteParamsFile(FileName, Params);
  } catch (const std::exception& E) {
    Tell(Faultpost::NoReportLine(ProgramInfo, E.what()));
    throw;
  } catch (...) {
    Tell(Faultpost::NoReportLine(ProgramInfo, "Unknown error."));
    throw;
  }

  if (Reporter.empty())
    Tell(Faultpost::ReporterNotStartedLine(ProgramInfo, "", Faultpost::UnknownOwnPath, ParamsFile));
  else if (ExecuteProcess(Reporter, false, false) == -1)
    // The system's reason of the failed start stands right after it.
    Tell(Faultpost::ReporterNotStartedLine(ProgramInfo, Reporter, Exceptions::GetLastErrorText(),
                                           ParamsFile));
}

void ReportFatalVCLException(const std::string& ExceptionMessage, const std::string& ClassName,
                             const Faultpost::TProgramInfo& ProgramInfo) {
  ReportFatalError("Error: " + ExceptionMessage + "\nException name: " + ClassName + "\n",
                   ProgramInfo);
}

void ReportFatalVCLException(const std::exception& E, const Faultpost::TProgramInfo& ProgramInfo) {
  ReportFatalVCLException(E.what(), Faultpost::GetTypeName(typeid(E)), ProgramInfo);
}

int ExecuteProcess(const std::string& CommandLine, bool Wait, bool ProcessMessagesToo) {
  const int ProcessId = Platform::StartProcess(CommandLine);
  if (ProcessId == -1)
    return -1;
  int ExitCode;
  if (!Wait)
    ExitCode = Platform::PeekProcessExitCode(ProcessId);
  else if (ProcessMessagesToo)
    ExitCode = Platform::WaitForProcess(ProcessId, [] { ProcessMessages(); });
  else
    ExitCode = Platform::WaitForProcess(ProcessId);
  if (ProcessMessagesToo)
    ProcessMessages();
  return ExitCode;
}

TProcessMessagesHandler SetProcessMessagesHandler(TProcessMessagesHandler Handler) {
  const TProcessMessagesHandler Previous = ProcessMessagesHandler;
  ProcessMessagesHandler = Handler;
  return Previous;
}

namespace Faultpost {

TParams MakeReportParams(const TProgramInfo& ProgramInfo) {
  TParams Params;
  FillSystemInfo(Params);
  Params.SetCompanyName(ProgramInfo.GetCompanyName());
  Params.SetProgramName(ProgramInfo.GetProgramName());
  Params.SetBuildDate(ProgramInfo.GetBuildDate());
  Params.SetEmail(ProgramInfo.GetEmail());
  Params.SetLanguage(ProgramInfo.GetLanguage());
  Params.SetReportURL(ProgramInfo.GetReportURL());
  return Params;
}

std::string NoReportLine(const TProgramInfo& ProgramInfo, const std::string& Reason) {
  const std::string Program = ProgramInfo.GetProgramName();
  return (Program.empty() ? std::string() : Program + ": ") +
         "No error report could be made: " + Reason + "\n";
}

const std::string UnknownOwnPath = "The program's own path is unknown";

std::string ReporterNotStartedLine(const TProgramInfo& ProgramInfo, const std::string& Reporter,
                                   const std::string& Reason, const std::string& ParamsFile) {
  const std::string Program = ProgramInfo.GetProgramName();
  return (Program.empty() ? std::string() : Program + ": ") + "The error reporter '" +
         (Reporter.empty() ? std::string("Faultpost") : Reporter) +
         "' could not be started: " + Reason + ". The error report is in '" + ParamsFile + "'.\n";
}

TReportEndLines ReportEndLines(const TProgramInfo& ProgramInfo, const std::string& Reporter,
                               const std::string& ParamsFile) {
  const std::string Limit =
      " did not end within " + std::to_string(Platform::FatalReportSeconds) + " seconds";
  return {NoReportLine(ProgramInfo, "The report itself crashed."),
          NoReportLine(ProgramInfo, "The report" + Limit + "."),
          ReporterNotStartedLine(ProgramInfo, Reporter, "The start itself crashed", ParamsFile),
          ReporterNotStartedLine(ProgramInfo, Reporter, "The start" + Limit, ParamsFile)};
}

void SetReportEndLines(const TReportEndLines& Lines) {
  Platform::SetFatalReportEndLines(Lines.Crashed.c_str(), Lines.TimedOut.c_str(),
                                   Lines.StartCrashed.c_str(), Lines.StartTimedOut.c_str());
}

std::string GetReporterPath() {
  // Without a known own path nothing is started, never a program found
  // relative to the current folder.
  const std::string OwnPath = Platform::GetOwnExecutablePath();
  if (OwnPath.empty())
    return std::string();
  FileUtils::TFileName Reporter(OwnPath);
  Reporter.SetName("Faultpost");
  Reporter.SetExtension("");
  return Reporter.GetFileName();
}

std::string GetTypeName(const std::type_info& Type) {
  int Status = 0;
  char* Name = abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status);
  std::string Result = Status == 0 && Name != nullptr ? Name : Type.name();
  std::free(Name);
  return Result;
}

} // namespace Faultpost

namespace {

// The text as the report keeps it: each byte that starts no well-formed
// UTF-8 character becomes "?", each character that XML does not take is
// left out, and every other one stays (those beyond U+FFFF too). So one bad
// byte costs neither its line nor a line end.
std::string ToCheckedUTF8(const std::string& Text) {
  std::string Kept;
  Kept.reserve(Text.size());
  // The start of the run of characters kept as they are: a message can hold
  // megabytes.
  std::size_t Run = 0;
  for (std::size_t Position = 0; Position < Text.size();) {
    char32_t Code = 0;
    const std::size_t Length =
        Unicode::WellFormedUTF8Length(Text.data() + Position, Text.size() - Position, Code);
    if (Length > 0 && Unicode::IsXMLCodePoint(Code)) {
      Position += Length;
      continue;
    }
    Kept.append(Text, Run, Position - Run);
    if (Length == 0)
      Kept += '?';
    Position += Length > 0 ? Length : 1;
    Run = Position;
  }
  Kept.append(Text, Run, std::string::npos);
  return TUnicode(Kept);
}

} // namespace
