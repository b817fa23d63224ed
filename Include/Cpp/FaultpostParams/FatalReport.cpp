#include "Include/Cpp/FaultpostParams/FatalReport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <thread>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/SignalReport.h"
#include "Platform/System/FatalSignals.h"
#include "Platform/System/Process.h"

// The report of every fatal road but a crash by signal, which the writer of
// both makes (SignalReport.cpp): its message and the one way a program ends
// with it. The start of other programs (ExecuteProcess) too. The road calls
// the writer, never the other way: what both need of the report's lines
// and parameters is in ReportLines.cpp.

namespace {

// The editor shows nothing after a fatal error: the reporter does. What the
// user is not shown that way, standard error is the one place left to say.
void Tell(const std::string& Line) {
  std::fputs(Line.c_str(), stderr);
  std::fflush(stderr);
}

TProcessMessagesHandler ProcessMessagesHandler = nullptr;
std::atomic<TFatalExitHandler> FatalExitHandler{nullptr};

// The end with ExitCode, on the thread that the handler names.
[[noreturn]] void ExitAfterReport(int ExitCode) {
  if (const TFatalExitHandler Handler = FatalExitHandler.load();
      Handler != nullptr && Handler(ExitCode))
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  Platform::ExitForFatalRoad(ExitCode);
}

void ProcessMessages() {
  if (ProcessMessagesHandler != nullptr)
    ProcessMessagesHandler();
}

// The report of the road that EndWithFatalReport took: what could not be
// reported is told on standard error, and the exception goes on.
void Report(const Faultpost::TFatalText& Message, const Faultpost::TProgramInfo& ProgramInfo) {
  // From here a fatal signal on the way out tells nothing of its own.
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

} // namespace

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
    Report(Message, GetProgramInfo());
  } catch (...) {
    // Told already; the process ends the same way.
  }
  ExitAfterReport(3);
}

Faultpost::TFatalText ComposeVCLExceptionText(const Faultpost::TOffered& ExceptionMessage,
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

std::string GetTypeName(const std::type_info& Type) {
  int Status = 0;
  char* Name = abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status);
  std::string Result = Status == 0 && Name != nullptr ? Name : Type.name();
  std::free(Name);
  return Result;
}

} // namespace Faultpost
