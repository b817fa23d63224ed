#include "Include/Cpp/FaultpostParams/FatalReport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <thread>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SignalReport.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/System/FatalSignals.h"
#include "Platform/System/Process.h"

// The report of every fatal road but a crash by signal, which the writer of
// both makes (SignalReport.cpp): its message, the one way a program ends
// with it, and the lines on standard error that tell what the user is shown
// nowhere else. The start of other programs (ExecuteProcess) too.

namespace {

// The editor shows nothing after a fatal error: the reporter does. What the
// user is not shown that way, standard error is the one place left to say.
void Tell(const std::string& Line) {
  std::fputs(Line.c_str(), stderr);
  std::fflush(stderr);
}

TProcessMessagesHandler ProcessMessagesHandler = nullptr;
std::atomic<TFatalExitHandler> FatalExitHandler{nullptr};

// The normal exit with ExitCode, on the thread that the handler names.
[[noreturn]] void ExitAfterReport(int ExitCode) {
  if (const TFatalExitHandler Handler = FatalExitHandler.load();
      Handler != nullptr && Handler(ExitCode))
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  std::exit(ExitCode);
}

void ProcessMessages() {
  if (ProcessMessagesHandler != nullptr)
    ProcessMessagesHandler();
}

} // namespace

void ReportFatalError(const Faultpost::TFatalText& Message,
                      const Faultpost::TProgramInfo& ProgramInfo) {
  // A crash on the way out (a static destructor, say) must not replace this
  // report with its own; one inside it, or a report that stalls, is ended
  // as a crash's report is. Taken already where the road's end took it.
  Platform::SetFatalRoadTaken();
  struct TReportEnd {
    ~TReportEnd() { Platform::SetFatalRoadReportEnded(); }
  } ReportEnd;
  try {
    Faultpost::TFatalText Text;
    Text.Take(Message);
    Text += "\n";
    const Exceptions::TThrowRecord& Throw = Exceptions::GetLastThrowRecord();
    if (!Throw.TypeName.empty())
      Text += "Exception name: " + Throw.TypeName + "\nThrown from file: " + Throw.File +
              "\nThrown from line: " + std::to_string(static_cast<unsigned>(Throw.Line)) + "\n";
    Faultpost::MakeFatalReport(Text, ProgramInfo);
  } catch (const std::exception& E) {
    Tell(Faultpost::NoReportLine(ProgramInfo, E.what()));
    throw;
  } catch (...) {
    Tell(Faultpost::NoReportLine(ProgramInfo, "Unknown error."));
    throw;
  }
}

void EndWithFatalReport(const std::function<Faultpost::TFatalText()>& ComposeMessage,
                        Faultpost::TProgramInfo (*GetProgramInfo)()) {
  // Entered again on this thread while one ends: its report failed fatally,
  // or a hook of the way out failed. The first report stays as it is.
  if (Platform::SetFatalRoadTaken() == Platform::TFatalRoadTaking::Again)
    std::_Exit(3);
  Faultpost::TFatalText Message;
  try {
    Message = ComposeMessage();
  } catch (...) {
    Message = "Unknown error.";
  }
  Platform::MarkFatalReportProgress();
  try {
    ReportFatalError(Message, GetProgramInfo());
  } catch (...) {
    // Told already; the process ends the same way.
  }
  ExitAfterReport(3);
}

void ReportFatalVCLException(const std::string& ExceptionMessage, const std::string& ClassName,
                             const Faultpost::TProgramInfo& ProgramInfo) {
  ReportFatalError(ComposeVCLExceptionText(ExceptionMessage, ClassName), ProgramInfo);
}

void ReportFatalVCLException(const std::exception& E, const Faultpost::TProgramInfo& ProgramInfo) {
  ReportFatalError(ComposeVCLExceptionText(E.what(), Faultpost::GetTypeName(typeid(E))),
                   ProgramInfo);
}

Faultpost::TFatalText ComposeVCLExceptionText(std::string_view ExceptionMessage,
                                              const std::string& ClassName) {
  Faultpost::TFatalText Text("Error: ");
  Text.Take(ExceptionMessage);
  Text += "\nException name: " + ClassName + "\n";
  return Text;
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

TFatalExitHandler SetFatalExitHandler(TFatalExitHandler Handler) {
  return FatalExitHandler.exchange(Handler);
}

TProcessMessagesHandler SetProcessMessagesHandler(TProcessMessagesHandler Handler) {
  const TProcessMessagesHandler Previous = ProcessMessagesHandler;
  ProcessMessagesHandler = Handler;
  return Previous;
}

namespace Faultpost {

TFatalText::TFatalText(std::string Own) {
  *this += std::move(Own);
}

TFatalText::TFatalText(const char* Own) : TFatalText(std::string(Own)) {}

TFatalText TFatalText::Of(std::string_view Offered) {
  TFatalText Text;
  Text.Take(Offered);
  return Text;
}

TFatalText& TFatalText::operator+=(std::string Own) {
  MOwn.push_back(std::make_unique<std::string>(std::move(Own)));
  MParts.push_back(*MOwn.back());
  return *this;
}

TFatalText& TFatalText::Take(std::string_view Offered) {
  MParts.push_back(Offered);
  return *this;
}

TFatalText& TFatalText::Take(const TFatalText& Other) {
  MParts.insert(MParts.end(), Other.MParts.begin(), Other.MParts.end());
  return *this;
}

TFatalText& TFatalText::Append(TFatalText&& Other) {
  for (std::unique_ptr<std::string>& Own : Other.MOwn)
    MOwn.push_back(std::move(Own));
  Take(Other);
  Other.MOwn.clear();
  Other.MParts.clear();
  return *this;
}

std::size_t TFatalText::Size() const {
  std::size_t Size = 0;
  for (const std::string_view Part : MParts)
    Size += Part.size();
  return Size;
}

std::string TFatalText::Whole() const {
  std::string Text;
  Text.reserve(Size());
  for (const std::string_view Part : MParts)
    Text += Part;
  return Text;
}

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

const char* const StartCrashedReason = "The start itself crashed";

namespace {

// The mark where the report's file goes in a line around it.
const std::string FileMark = "{report-file}";

TLineAroundFile AroundFile(const std::string& Line) {
  const std::size_t At = Line.find(FileMark);
  return {Line.substr(0, At), Line.substr(At + FileMark.size())};
}

} // namespace

TReportEndLines ReportEndLines(const TProgramInfo& ProgramInfo, const std::string& Reporter) {
  const std::string Step =
      " did not end within " + std::to_string(Platform::FatalReportSeconds) + " seconds";
  const auto NotStarted = [&](const std::string& Reason) {
    return AroundFile(ReporterNotStartedLine(ProgramInfo, Reporter, Reason, FileMark));
  };
  TReportEndLines Lines;
  Lines.Crashed = NoReportLine(ProgramInfo, "The report itself crashed.");
  Lines.Stalled =
      NoReportLine(ProgramInfo, "The report made no progress for " +
                                    std::to_string(Platform::FatalReportSeconds) + " seconds.");
  Lines.Overtime = NoReportLine(
      ProgramInfo, "The report did not end within " +
                       std::to_string(Platform::FatalReportCeilingSeconds()) + " seconds.");
  Lines.StartCrashed = NotStarted(StartCrashedReason);
  Lines.SyncStalled = NotStarted("The sync of the report's folder" + Step);
  Lines.StartStalled = NotStarted("The start" + Step);
  return Lines;
}

void SetReportEndLines(TReportEndLines& Lines) {
  const auto Around = [](const TLineAroundFile& Line) {
    return Platform::TLineAroundFile{Line.Before.c_str(), Line.After.c_str()};
  };
  Lines.Watched = {Lines.Crashed.c_str(),     Lines.Stalled.c_str(),
                   Lines.Overtime.c_str(),    Around(Lines.StartCrashed),
                   Around(Lines.SyncStalled), Around(Lines.StartStalled)};
  Platform::SetFatalReportEndLines(&Lines.Watched);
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
