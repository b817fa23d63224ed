#include "Include/Cpp/FaultpostParams/FatalReport.h"

#include <cstdlib>
#include <cxxabi.h>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Process.h"

namespace {

// Converts line by line, so that a line which is not well-formed becomes "?"
// without taking the rest of the text with it.
std::string ToCheckedUTF8(const std::string& Text) {
  std::string Result;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    End = End == std::string::npos ? Text.size() : End + 1;
    Result += Unicode::AnsiToUTF8(Text.substr(Start, End - Start));
    Start = End;
  }
  return TUnicode(Result);
}

TProcessMessagesHandler ProcessMessagesHandler = nullptr;

void ProcessMessages() {
  if (ProcessMessagesHandler != nullptr)
    ProcessMessagesHandler();
}

} // namespace

void ReportFatalError(const std::string& Message, const Faultpost::TProgramInfo& ProgramInfo) {
  std::string Text = Message + "\n";
  const Exceptions::TThrowRecord& Throw = Exceptions::GetLastThrowRecord();
  if (!Throw.TypeName.empty()) {
    Text += "Exception name: " + Throw.TypeName + "\n";
    Text += "Thrown from file: " + Throw.File + "\n";
    Text += "Thrown from line: " + std::to_string(static_cast<unsigned>(Throw.Line)) + "\n";
  }

  Faultpost::TParams Params;
  Faultpost::FillSystemInfo(Params);
  Params.SetTrace(ToCheckedUTF8(Tracker::GetTrace()));
  Params.SetMessage(ToCheckedUTF8(Text));
  Params.SetCompanyName(ProgramInfo.GetCompanyName());
  Params.SetProgramName(ProgramInfo.GetProgramName());
  Params.SetBuildDate(ProgramInfo.GetBuildDate());
  Params.SetEmail(ProgramInfo.GetEmail());
  Params.SetLanguage(ProgramInfo.GetLanguage());
  Params.SetReportURL(ProgramInfo.GetReportURL());
  Faultpost::WriteParams(Params);

  // The reporter is the program "Faultpost" in the folder of our own
  // executable; without a known own path nothing is started, never a program
  // found relative to the current folder.
  const std::string OwnPath = Platform::GetOwnExecutablePath();
  if (OwnPath.empty())
    return;
  FileUtils::TFileName Reporter(OwnPath);
  Reporter.SetName("Faultpost");
  Reporter.SetExtension("");
  ExecuteProcess(Reporter.GetFileName(), false, false);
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

std::string GetTypeName(const std::type_info& Type) {
  int Status = 0;
  char* Name = abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status);
  std::string Result = Status == 0 && Name != nullptr ? Name : Type.name();
  std::free(Name);
  return Result;
}

} // namespace Faultpost
