#include "Include/Cpp/FaultpostParams/FatalReport.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SignalReport.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Process.h"

namespace {

// Length of the well-formed UTF-8 character at Position, 0 when the bytes
// there do not form one: the code page's own rules (no overlong forms, no
// surrogates, nothing above U+10FFFF).
std::size_t WellFormedLength(const std::string& Text, std::size_t Position) {
  const auto Byte = [&](std::size_t At) { return static_cast<unsigned char>(Text[At]); };
  const unsigned char Lead = Byte(Position);
  if (Lead < 0x80)
    return 1;
  std::size_t Length;
  unsigned char SecondLow = 0x80, SecondHigh = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF)
    Length = 2;
  else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    if (Lead == 0xE0)
      SecondLow = 0xA0;
    else if (Lead == 0xED)
      SecondHigh = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0)
      SecondLow = 0x90;
    else if (Lead == 0xF4)
      SecondHigh = 0x8F;
  } else
    return 0;
  if (Text.size() - Position < Length || Byte(Position + 1) < SecondLow ||
      Byte(Position + 1) > SecondHigh)
    return 0;
  for (std::size_t Index = 2; Index < Length; ++Index)
    if ((Byte(Position + Index) & 0xC0) != 0x80)
      return 0;
  return Length;
}

// The conversion turns a text that is not well-formed as a whole into "?";
// here only each byte that is no part of a character becomes "?", so one bad
// byte costs neither its line nor a line end.
std::string ToCheckedUTF8(const std::string& Text) {
  std::string WellFormed;
  WellFormed.reserve(Text.size());
  for (std::size_t Position = 0; Position < Text.size();) {
    // A run of ASCII at once: a message can hold megabytes.
    std::size_t Ascii = Position;
    while (Ascii < Text.size() && static_cast<unsigned char>(Text[Ascii]) < 0x80)
      ++Ascii;
    if (Ascii > Position) {
      WellFormed.append(Text, Position, Ascii - Position);
      Position = Ascii;
      continue;
    }
    const std::size_t Length = WellFormedLength(Text, Position);
    if (Length == 0) {
      WellFormed += '?';
      ++Position;
    } else {
      WellFormed.append(Text, Position, Length);
      Position += Length;
    }
  }
  return TUnicode(Unicode::AnsiToUTF8(WellFormed));
}

// The editor shows nothing after a fatal error: the reporter does. When the
// report cannot be written, standard error is the one place left to say so,
// with the reason, which names the file.
void SayNoReport(const Faultpost::TProgramInfo& ProgramInfo, const std::string& Reason) {
  const std::string Program = ProgramInfo.GetProgramName();
  const std::string Line = (Program.empty() ? std::string() : Program + ": ") +
                           "No error report could be made: " + Reason + "\n";
  std::fputs(Line.c_str(), stderr);
  std::fflush(stderr);
}

TProcessMessagesHandler ProcessMessagesHandler = nullptr;

void ProcessMessages() {
  if (ProcessMessagesHandler != nullptr)
    ProcessMessagesHandler();
}

} // namespace

void ReportFatalError(const std::string& Message, const Faultpost::TProgramInfo& ProgramInfo) {
  // A crash on the way out (a static destructor, say) must not replace this
  // report with its own.
  LeaveFatalSignalsToFatalRoad();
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
  try {
    Faultpost::WriteParams(Params);
  } catch (const std::exception& E) {
    SayNoReport(ProgramInfo, E.what());
    throw;
  } catch (...) {
    SayNoReport(ProgramInfo, "Unknown error.");
    throw;
  }

  const std::string Reporter = Faultpost::GetReporterPath();
  if (!Reporter.empty())
    ExecuteProcess(Reporter, false, false);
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
