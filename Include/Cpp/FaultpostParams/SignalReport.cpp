#include "Include/Cpp/FaultpostParams/SignalReport.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace {

constexpr int FatalExitCode = 3;

// The trace's newest part is kept up to this size, so the file stays far
// below what the reporter reads.
constexpr std::size_t MaxTraceSize = std::size_t(4) << 20;

// Where the texts of a crash go in the file prepared at start; the XML
// library writes none of them escaped.
const std::string TraceMark = "{fatal-signal-trace}";
const std::string MessageMark = "{fatal-signal-message}";
const std::string MemoryMark = "{fatal-signal-memory}";
// Where the system's reason goes in a line on standard error.
const std::string ReasonMark = "{fatal-signal-reason}";

// A line on standard error around the system's reason of a failure.
struct TErrorLine {
  std::string BeforeReason;
  std::string AfterReason;
};

// What the report needs, made while the program is sound and never freed,
// so that the handler can read it at any moment.
struct TPrepared {
  // The file's folders, outermost first; no file when FileName is empty.
  std::vector<std::string> Folders;
  std::string FileName;
  // The file's text before the trace, before the message, before the memory
  // status and after it.
  std::string Pieces[4];
  std::string Reporter;
  // What is told on standard error where the report cannot be made: the
  // folder of the same place cannot be made, the old file cannot be
  // deleted, the new one cannot be written, the reporter cannot be started.
  std::vector<TErrorLine> CannotCreateFolder;
  TErrorLine CannotDelete;
  TErrorLine CannotWrite;
  TErrorLine ReporterNotStarted;
  // Where no file could be prepared: why, the whole line.
  std::string Unprepared;
  // The whole lines of a report that the handler ends: by a crash inside
  // it, or at its time limit.
  Faultpost::TReportEndLines EndLines;
};

std::atomic<const TPrepared*> Prepared{nullptr};

// The handler's buffers, taken at start: its stack is small.
char MessageText[16 * 1024];
char FileBuffer[64 * 1024];

// A text in a fixed buffer; what does not fit is left out.
class TFixedText {
public:
  TFixedText(char* Buffer, std::size_t Size) : MStart(Buffer), MAt(Buffer), MEnd(Buffer + Size) {}

  void Add(std::string_view Text) {
    for (const char C : Text)
      if (MAt < MEnd)
        *MAt++ = C;
  }
  // Composed apart first: a number that does not fit must be cut as a text
  // is, not leave what the buffer held before.
  void AddNumber(std::uint64_t Value, int Base = 10) {
    char Digits[24];
    const char* End = std::to_chars(Digits, Digits + sizeof Digits, Value, Base).ptr;
    Add(std::string_view(Digits, static_cast<std::size_t>(End - Digits)));
  }
  // "0x" and every hexadecimal digit of an address.
  void AddAddress(std::uintptr_t Address) {
    Add("0x");
    for (int Shift = 8 * sizeof Address - 4; Shift >= 0; Shift -= 4)
      Add(std::string_view(&"0123456789abcdef"[(Address >> Shift) & 0xF], 1));
  }
  // A place in the program: in a module as its name and the offset into it,
  // which stays the same from run to run; elsewhere its address.
  void AddPlace(std::uintptr_t Address) {
    const char* Module = nullptr;
    std::uintptr_t Offset = 0;
    if (!Platform::FindModuleAtFatalSignal(Address, Module, Offset)) {
      AddAddress(Address);
      return;
    }
    Add(Module);
    Add("+0x");
    AddNumber(Offset, 16);
  }
  std::size_t Size() const { return static_cast<std::size_t>(MAt - MStart); }

private:
  char* MStart;
  char* MAt;
  char* MEnd;
};

// What happened, in the words of the report, and what follows the address.
struct TWhat {
  const char* Text;
  const char* After = "";
};

TWhat WhatHappened(Platform::TFatalSignalKind Kind) {
  using enum Platform::TFatalSignalKind;
  switch (Kind) {
  case StackOverflow:
    return {"Stack overflow"};
  case AccessNotMapped:
    return {"Access violation", ": no memory is mapped there"};
  case AccessNotAllowed:
    return {"Access violation", ": the memory there may not be used this way"};
  case AccessViolation:
    return {"Access violation"};
  case BusNoStorage:
    return {"Bus error", ": the memory there has no storage behind it"};
  case BusMisaligned:
    return {"Bus error", ": the address is misaligned"};
  case BusError:
    return {"Bus error"};
  case IntegerDivideByZero:
    return {"Integer division by zero"};
  case IntegerOverflow:
    return {"Integer overflow"};
  case FloatDivideByZero:
    return {"Floating-point division by zero"};
  case FloatOverflow:
    return {"Floating-point overflow"};
  case FloatUnderflow:
    return {"Floating-point underflow"};
  case FloatInexact:
    return {"Inexact floating-point result"};
  case FloatInvalid:
    return {"Invalid floating-point operation"};
  case FloatSubscript:
    return {"Subscript out of range"};
  case ArithmeticError:
    return {"Arithmetic error"};
  case IllegalInstruction:
    return {"Illegal instruction"};
  case Abort:
    return {"Abnormal program termination (abort)"};
  case RaisedItself:
  case Sent:
    break;
  }
  return {""};
}

// The report's file as it is written, through a buffer. The trace and the
// message are written as the parameters file keeps the text of a CDATA
// section: line ends as CR LF, XML's characters only, a byte that starts no
// character as "?", and "]]>" split between two sections.
class TReportFile {
public:
  explicit TReportFile(int File) : MFile(File) {}

  void Raw(std::string_view Text) {
    for (const char C : Text)
      Put(C);
  }

  void Text(const char* Data, std::size_t Size) {
    for (std::size_t Position = 0; Position < Size;) {
      if (MSkip > 0 || MSkipLine) {
        const char C = Data[Position++];
        ++MSkipped;
        if (MSkip > 0)
          --MSkip;
        else if (C == '\n')
          EndSkip();
        continue;
      }
      char32_t Code = 0;
      const std::size_t Length =
          Unicode::WellFormedUTF8Length(Data + Position, Size - Position, Code);
      if (Length == 0) {
        Character("?", '?');
        MAfterCR = false;
        ++Position;
        continue;
      }
      // CR LF is one line end, and so is a CR alone; a character left out
      // stands between nothing.
      if (Code == '\r' || Code == '\n') {
        if (Code == '\r' || !MAfterCR)
          Character("\r\n", '\n');
        MAfterCR = Code == '\r';
      } else if (Unicode::IsXMLCodePoint(Code)) {
        Character(std::string_view(Data + Position, Length), Code);
        MAfterCR = false;
      }
      Position += Length;
    }
  }

  // Leaves out the first Size bytes of the texts that follow, up to the end
  // of the line they stop in, and tells in their place, on a line of its
  // own, how many bytes it left out, as a text cut in its middle does.
  void Skip(std::size_t Size) {
    MSkip = Size;
    MSkipLine = Size > 0;
    MSkipped = 0;
  }

  void EndText() {
    EndSkip();
    MBrackets = 0;
    MAfterCR = false;
  }

  // Writes what the buffer holds: done when everything was written, else
  // the system's reason.
  FileUtils::TResult<void> Finish() {
    Flush();
    if (!MGood)
      return FileUtils::TFileError(MError);
    return FileUtils::TResult<void>::Done();
  }

private:
  void Character(std::string_view Bytes, char32_t Code) {
    if (Code == '>' && MBrackets >= 2)
      Raw("]]><![CDATA[");
    Raw(Bytes);
    MBrackets = Code == ']' ? MBrackets + 1 : 0;
  }

  void EndSkip() {
    MSkip = 0;
    MSkipLine = false;
    if (MSkipped == 0)
      return;
    char Digits[24];
    const char* End = std::to_chars(Digits, Digits + sizeof Digits, MSkipped).ptr;
    Raw("[... ");
    Raw(std::string_view(Digits, static_cast<std::size_t>(End - Digits)));
    Raw(" bytes left out ...]\r\n");
    MSkipped = 0;
    MBrackets = 0;
  }

  void Put(char C) {
    if (MUsed == sizeof FileBuffer)
      Flush();
    FileBuffer[MUsed++] = C;
  }

  void Flush() {
    if (MUsed > 0 && MGood && !Platform::WriteFileAtFatalSignal(MFile, FileBuffer, MUsed)) {
      MGood = false;
      MError = errno;
    }
    MUsed = 0;
  }

  int MFile;
  bool MGood = true;
  int MError = 0;
  std::size_t MUsed = 0;
  int MBrackets = 0;
  bool MAfterCR = false;
  std::size_t MSkip = 0;
  bool MSkipLine = false;
  std::size_t MSkipped = 0;
};

// Tells Line on standard error with Reason.
void Tell(const TErrorLine& Line, const char* Reason) {
  Platform::WriteFileAtFatalSignal(2, Line.BeforeReason.data(), Line.BeforeReason.size());
  Platform::WriteFileAtFatalSignal(2, Reason, std::strlen(Reason));
  Platform::WriteFileAtFatalSignal(2, Line.AfterReason.data(), Line.AfterReason.size());
}

// Tells Line on standard error with the system's text of Error.
void Tell(const TErrorLine& Line, int Error) {
  Tell(Line, Platform::ErrorTextAtFatalSignal(Error));
}

void WriteReport(TReportFile& Out, const TPrepared& Report, std::size_t MessageSize,
                 std::string_view Memory) {
  Out.Raw(Report.Pieces[0]);
  std::size_t TraceSize = 0;
  Tracker::WriteTrace([](void* Size, const char*,
                         std::size_t Length) { *static_cast<std::size_t*>(Size) += Length; },
                      &TraceSize);
  Out.Skip(TraceSize > MaxTraceSize ? TraceSize - MaxTraceSize : 0);
  Tracker::WriteTrace(
      [](void* Output, const char* Text, std::size_t Length) {
        static_cast<TReportFile*>(Output)->Text(Text, Length);
      },
      &Out);
  Out.EndText();
  Out.Raw(Report.Pieces[1]);
  Out.Text(MessageText, MessageSize);
  Out.EndText();
  Out.Raw(Report.Pieces[2]);
  Out.Raw(Memory);
  Out.Raw(Report.Pieces[3]);
}

void ReportFatalSignal(const Platform::TFatalSignal& Signal) {
  const TPrepared* Report = Prepared.load();
  if (Report == nullptr)
    return;
  if (Report->FileName.empty()) {
    Platform::WriteFileAtFatalSignal(2, Report->Unprepared.data(), Report->Unprepared.size());
    return;
  }
  const std::size_t MessageSize =
      ComposeFatalSignalMessage(Signal, MessageText, sizeof MessageText);
  char Memory[MemoryStatusTextSize];
  const std::size_t MemorySize =
      FormatMemoryStatus(Platform::GetMemoryStatusAtFatalSignal(), Memory, sizeof Memory);

  for (std::size_t Index = 0; Index < Report->Folders.size(); ++Index)
    if (!Platform::CreateFolderAtFatalSignal(Report->Folders[Index].c_str()))
      return Tell(Report->CannotCreateFolder[Index], errno);
  if (!Platform::RemoveFileAtFatalSignal(Report->FileName.c_str()))
    return Tell(Report->CannotDelete, errno);
  const int File = Platform::CreateFileAtFatalSignal(Report->FileName.c_str());
  if (File < 0)
    return Tell(Report->CannotWrite, errno);
  TReportFile Out(File);
  WriteReport(Out, *Report, MessageSize, std::string_view(Memory, MemorySize));
  // A file written only in part is not left for the reporter to show.
  if (const FileUtils::TResult<void> Finished = Out.Finish(); !Finished) {
    Platform::CloseFileAtFatalSignal(File, false);
    return Tell(Report->CannotWrite, Finished.Reason().Code());
  }
  if (!Platform::CloseFileAtFatalSignal(File, true))
    return Tell(Report->CannotWrite, errno);
  if (Report->Reporter.empty())
    Tell(Report->ReporterNotStarted, Faultpost::UnknownOwnPath.c_str());
  else if (!Platform::StartProcessAtFatalSignal(Report->Reporter.c_str()))
    Tell(Report->ReporterNotStarted, errno);
}

// Line split at ReasonMark.
TErrorLine SplitAtReason(const std::string& Line) {
  const std::size_t At = Line.find(ReasonMark);
  if (At == std::string::npos)
    return {Line, std::string()};
  return {Line.substr(0, At), Line.substr(At + ReasonMark.size())};
}

// Splits Text at each of the marks, in their order, into the pieces around
// them; false unless each stands exactly once. A mark of a CDATA text takes
// the line end after it along.
bool SplitAtMarks(const std::string& Text, TPrepared& Report) {
  const std::string Marks[] = {TraceMark + "\r\n", MessageMark + "\r\n", MemoryMark};
  std::size_t Start = 0;
  for (std::size_t Index = 0; Index < 3; ++Index) {
    const std::size_t At = Text.find(Marks[Index], Start);
    if (At == std::string::npos || Text.find(Marks[Index], At + 1) != std::string::npos)
      return false;
    Report.Pieces[Index] = Text.substr(Start, At - Start);
    Start = At + Marks[Index].size();
  }
  Report.Pieces[3] = Text.substr(Start);
  return true;
}

// The parameters file as the fatal road writes it, with marks where the
// crash's texts go, its place and what is told where it cannot be written;
// raises where the place cannot be had.
void PrepareFile(const Faultpost::TProgramInfo& ProgramInfo, TPrepared& Report) {
  const Faultpost::TParamsPlace Place = Faultpost::FindParamsPlace();
  Faultpost::TParams Params = Faultpost::MakeReportParams(ProgramInfo);
  Params.SetTrace(TraceMark + "\n");
  Params.SetMessage(MessageMark + "\n");
  Params.SetMemStatusBefore(MemoryMark);
  if (!SplitAtMarks(Faultpost::ComposeParamsFileText(Params), Report))
    throw std::runtime_error("The report's file could not be prepared.");
  const std::string FileName = Place.FileName.GetFileName();
  const auto Failure = [&](const std::string& Reason) {
    return SplitAtReason(Faultpost::NoReportLine(ProgramInfo, Reason + ReasonMark));
  };
  for (const std::string& Folder : Place.Folders)
    Report.CannotCreateFolder.push_back(Failure(Faultpost::CannotCreateFolderText(Folder)));
  Report.CannotDelete = Failure(Faultpost::CannotDeleteText(FileName));
  Report.CannotWrite = Failure(Faultpost::CannotWriteText(FileName));
  Report.ReporterNotStarted = SplitAtReason(
      Faultpost::ReporterNotStartedLine(ProgramInfo, Report.Reporter, ReasonMark, FileName));
  Report.Folders = Place.Folders;
  Report.FileName = FileName;
}

} // namespace

std::size_t ComposeFatalSignalMessage(const Platform::TFatalSignal& Signal, char* Buffer,
                                      std::size_t Size) {
  using enum Platform::TFatalSignalKind;
  TFixedText Text(Buffer, Size);
  Text.Add("Error: ");
  if (Signal.Kind == Sent) {
    Text.Add("The signal ");
    Text.Add(Signal.Name);
    Text.Add(" was sent to the program by process ");
    Text.AddNumber(static_cast<std::uint64_t>(Signal.SenderId));
  } else if (Signal.Kind == RaisedItself) {
    Text.Add("The program raised the signal ");
    Text.Add(Signal.Name);
    Text.Add(" itself");
  } else {
    const TWhat What = WhatHappened(Signal.Kind);
    Text.Add(What.Text);
    if (Signal.HasAddress) {
      Text.Add(" at address ");
      Text.AddAddress(Signal.Address);
    }
    Text.Add(What.After);
  }
  Text.Add("\nException name: ");
  Text.Add(Signal.Name);
  Text.Add("\nInstruction address: ");
  Text.AddPlace(Signal.Instruction);
  Text.Add("\n");
  if (Signal.ReturnAddressCount > 0)
    Text.Add("Return addresses:\n");
  for (std::size_t Index = 0; Index < Signal.ReturnAddressCount; ++Index) {
    Text.Add("  ");
    Text.AddPlace(Signal.ReturnAddresses[Index]);
    if (Signal.ReturnAddressTimes[Index] > 1) {
      Text.Add(", ");
      Text.AddNumber(Signal.ReturnAddressTimes[Index]);
      Text.Add(" times");
    }
    Text.Add("\n");
  }
  // The list is cut as a cut text is marked.
  if (Signal.ReturnAddressesLeftOut > 0) {
    Text.Add("  [... ");
    Text.AddNumber(Signal.ReturnAddressesLeftOut);
    Text.Add(" return addresses left out ...]\n");
  }
  Text.Add("\n");
  return Text.Size();
}

bool InstallFatalSignalReport(const Faultpost::TProgramInfo& ProgramInfo) {
  auto* Report = new TPrepared;
  try {
    Report->Reporter = Faultpost::GetReporterPath();
    PrepareFile(ProgramInfo, *Report);
  } catch (const std::exception& E) {
    // The program starts all the same; a crash then tells why it has no
    // report.
    Report->FileName.clear();
    Report->Unprepared = Faultpost::NoReportLine(ProgramInfo, E.what());
  } catch (...) {
    Report->FileName.clear();
    Report->Unprepared = Faultpost::NoReportLine(ProgramInfo, "Unknown error.");
  }
  Report->EndLines = Faultpost::ReportEndLines(ProgramInfo, Report->Reporter, Report->FileName);
  Faultpost::SetReportEndLines(Report->EndLines);
  delete Prepared.exchange(Report);
  return Platform::InstallFatalSignalHandler(ReportFatalSignal, FatalExitCode);
}
