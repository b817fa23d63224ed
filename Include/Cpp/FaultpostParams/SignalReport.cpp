#include "Include/Cpp/FaultpostParams/SignalReport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/ReportLines.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/Tracker.h"

// The report of every fatal road: prepared while the program is sound (at
// start for a crash, at the report for another road), written through one
// buffer without allocating, so that the handler of a fatal signal makes it
// as every other road does.

namespace {

constexpr int FatalExitCode = 3;

// The trace's newest part is taken up to this size, as the tracker gives it.
constexpr std::size_t MaxTraceSize = std::size_t(4) << 20;
// A byte of a text becomes five in the file at most: "]]>" is written as
// "]]]]><![CDATA[>".
constexpr std::size_t MostWrittenPerByte = 5;
// Room for the lines that tell what a cut left out.
constexpr std::size_t CutLinesRoom = 256;

// Where the texts of a report go in the file prepared for it; the XML
// library writes none of them escaped.
const std::string& TraceMark = *new std::string("{fatal-signal-trace}");
const std::string& MessageMark = *new std::string("{fatal-signal-message}");
const std::string& MemoryMark = *new std::string("{fatal-signal-memory}");
// Where the report's file and the system's reason go in a line.
const std::string& NameMark = *new std::string("{fatal-signal-name}");
const std::string& ReasonMark = *new std::string("{fatal-signal-reason}");

// A text prepared with places for the report's file and a reason: Texts[0],
// then what Slots[0] stands for, then Texts[1], and so on.
enum class TSlot { Name, Reason };
struct TSlottedText {
  std::vector<std::string> Texts;
  std::vector<TSlot> Slots;
};

// Text split at its marks.
TSlottedText Slotted(const std::string& Text) {
  TSlottedText Result;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Name = Text.find(NameMark, Start);
    const std::size_t Reason = Text.find(ReasonMark, Start);
    const std::size_t At = std::min(Name, Reason);
    Result.Texts.push_back(Text.substr(Start, At - Start));
    if (At == std::string::npos)
      return Result;
    Result.Slots.push_back(At == Name ? TSlot::Name : TSlot::Reason);
    Start = At + (At == Name ? NameMark : ReasonMark).size();
  }
}

// Where a text goes: standard error, or a string.
struct TOut {
  void (*Put)(void* Context, const char* Text, std::size_t Size);
  void* Context;
};

void PutToStandardError(void*, const char* Text, std::size_t Size) {
  Platform::WriteFileAtFatalSignal(2, Text, Size);
}

const TOut StandardError{&PutToStandardError, nullptr};

void Put(const TOut& Out, std::string_view Text) {
  Out.Put(Out.Context, Text.data(), Text.size());
}

void Put(const TOut& Out, const TSlottedText& Text, const char* Name, const char* Reason) {
  for (std::size_t Index = 0; Index < Text.Texts.size(); ++Index) {
    Put(Out, Text.Texts[Index]);
    if (Index < Text.Slots.size())
      Put(Out, Text.Slots[Index] == TSlot::Name ? Name : Reason);
  }
}

// What the report needs, made while the program is sound; the one of a
// crash is never freed, so that the handler can read it at any moment.
struct TPrepared {
  // The file's folders, outermost first; no file when FileName is empty.
  std::vector<std::string> Folders;
  // Its random digits are drawn anew in place where its name is taken, and
  // so are those of Variable, which hands the name to the reporter.
  std::string FileName;
  std::string Variable;
  // Where the random digits begin, counted from the end of either.
  std::size_t RandomFromEnd = 0;
  // The file's text before the trace, before the message, before the memory
  // status and after it.
  std::string Pieces[4];
  std::string Reporter;
  // Why no report could be made: the folder of the same place cannot be
  // made, the file cannot be written. What is told around such a reason
  // ("No error report could be made: "), and where the reporter cannot be
  // started.
  std::vector<TSlottedText> CannotCreateFolder;
  TSlottedText CannotWrite;
  TSlottedText NoReport;
  TSlottedText ReporterNotStarted;
  // Where no file could be prepared: why, the whole line.
  std::string Unprepared;
  // The lines of a report that the watch ends.
  Faultpost::TReportEndLines EndLines;
};

std::atomic<TPrepared*> Prepared{nullptr};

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

// A message in parts (a view each), read as the one text they make.
struct TMessage {
  const std::string_view* Parts = nullptr;
  std::size_t Count = 0;
  std::size_t Size = 0;

  TMessage(const std::string_view* First, std::size_t PartCount) : Parts(First), Count(PartCount) {
    for (std::size_t Index = 0; Index < Count; ++Index)
      Size += Parts[Index].size();
  }

  char At(std::size_t Index) const {
    for (std::size_t Part = 0; Part < Count; Index -= Parts[Part++].size())
      if (Index < Parts[Part].size())
        return Parts[Part][Index];
    return '\0';
  }

  // Hands its bytes [From, To) to Write, part by part.
  template <class TWrite> void Each(std::size_t From, std::size_t To, TWrite Write) const {
    for (std::size_t Part = 0, Start = 0; Part < Count && Start < To;
         Start += Parts[Part++].size()) {
      const std::size_t End = Start + Parts[Part].size();
      if (End <= From)
        continue;
      const std::size_t Begin = std::max(From, Start);
      Write(Parts[Part].substr(Begin - Start, std::min(To, End) - Begin));
    }
  }
};

// The plain bytes of a text, written as they are: printable ASCII but "]",
// which may begin a section's end, and the tab.
bool IsPlain(char C) {
  return (C >= 0x20 && C <= 0x7E && C != ']') || C == '\t';
}

// The report's file as it is written, through a buffer; without a file it
// only counts what it would write. The trace and the message are written
// as the parameters file keeps the text of a CDATA section: line ends as CR
// LF, XML's characters only, a byte that starts no character as "?", and
// "]]>" split between two sections.
class TReportFile {
public:
  explicit TReportFile(int File = -1) : MFile(File) {}

  void Raw(std::string_view Text) {
    while (!Text.empty()) {
      if (MUsed == sizeof FileBuffer)
        Flush();
      const std::size_t Part = std::min(Text.size(), sizeof FileBuffer - MUsed);
      if (MFile >= 0)
        std::memcpy(FileBuffer + MUsed, Text.data(), Part);
      MUsed += Part;
      Text.remove_prefix(Part);
    }
  }

  void Text(const char* Data, std::size_t Size) {
    for (std::size_t Position = 0; Position < Size;) {
      // A run of plain bytes goes as it is; a ">" only where no "]]" stands
      // before it.
      if (IsPlain(Data[Position]) && (Data[Position] != '>' || MBrackets < 2)) {
        std::size_t End = Position + 1;
        while (End < Size && IsPlain(Data[End]))
          ++End;
        Raw(std::string_view(Data + Position, End - Position));
        MBrackets = 0;
        MAfterCR = false;
        Position = End;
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

  void Text(std::string_view Data) { Text(Data.data(), Data.size()); }

  // Message cut in its middle to at most Limit bytes, as CutInTheMiddle cuts
  // a text (ParamsIO.h), without a copy: one cut of the whole, whose line
  // tells all that was left out.
  void TextCut(const TMessage& Message, std::size_t Limit) {
    const Faultpost::TMiddleCut Cut = Faultpost::FindMiddleCutOf(
        Message.Size, Limit, [&Message](std::size_t At) { return Message.At(At); });
    const auto Write = [this](std::string_view Part) { Text(Part); };
    Message.Each(0, Cut.Head, Write);
    if (Cut.Head == Cut.Tail)
      return;
    if (Cut.Head > 0 && Message.At(Cut.Head - 1) != '\n')
      Text("\n");
    char Digits[24];
    const char* End = std::to_chars(Digits, Digits + sizeof Digits, Cut.Tail - Cut.Head).ptr;
    Text("[... ");
    Text(std::string_view(Digits, static_cast<std::size_t>(End - Digits)));
    Text(" bytes left out ...]\n");
    Message.Each(Cut.Tail, Message.Size, Write);
  }

  void EndText() {
    MBrackets = 0;
    MAfterCR = false;
  }

  // What it wrote, or would have.
  std::size_t Written() const { return MWritten + MUsed; }

  // Writes what the buffer holds: done when everything was written, else
  // the system's reason.
  bool Finish(int& Error) {
    Flush();
    Error = MError;
    return MGood;
  }

private:
  void Character(std::string_view Bytes, char32_t Code) {
    if (Code == '>' && MBrackets >= 2)
      Raw("]]><![CDATA[");
    Raw(Bytes);
    MBrackets = Code == ']' ? MBrackets + 1 : 0;
  }

  void Flush() {
    // Counting is a step of the report too, and a long one for a large
    // report: the watch sees it go on.
    if (MFile < 0)
      Platform::MarkFatalReportProgress();
    if (MUsed > 0 && MGood && MFile >= 0 &&
        !Platform::WriteFileAtFatalSignal(MFile, FileBuffer, MUsed)) {
      MGood = false;
      MError = errno;
    }
    MWritten += MUsed;
    MUsed = 0;
  }

  int MFile;
  bool MGood = true;
  int MError = 0;
  std::size_t MUsed = 0;
  std::size_t MWritten = 0;
  int MBrackets = 0;
  bool MAfterCR = false;
};

// Hands the trace's newest Keep bytes to Out.
void WriteTrace(TReportFile& Out, std::size_t Keep) {
  Tracker::WriteTraceEnd(
      [](void* Output, const char* Text, std::size_t Length) {
        static_cast<TReportFile*>(Output)->Text(Text, Length);
      },
      &Out, Keep);
  Out.EndText();
}

// The most of a text of Whole bytes that Write (given how much to keep)
// writes within Budget bytes: less at each round by the share that the last
// one overran; after a few rounds as little as even the text that grows most
// in the file fits.
template <class TWrite>
std::size_t KeepWithin(std::size_t Whole, std::size_t Budget, TWrite Write) {
  std::size_t Keep = Whole;
  for (int Round = 0; Keep > 0; ++Round) {
    TReportFile Counter;
    Write(Counter, Keep);
    const std::size_t Written = Counter.Written();
    if (Written <= Budget)
      return Keep;
    const std::size_t Fits =
        Budget > CutLinesRoom ? (Budget - CutLinesRoom) / MostWrittenPerByte : 0;
    Keep = Round < 4
               ? std::min(Keep - 1, static_cast<std::size_t>(static_cast<unsigned long long>(Keep) *
                                                             Budget / Written))
               : std::min(Keep - 1, Fits);
  }
  return 0;
}

// How much of the trace and of the message the file keeps: all of both
// where they fit within the reader's limit, else each up to half the room
// that the rest of the file leaves them (one that needs less leaves the
// rest to the other).
struct TKept {
  std::size_t Trace = MaxTraceSize;
  std::size_t Message = 0;
};

TKept Fit(const TPrepared& Report, const TMessage& Message, std::size_t Memory) {
  std::size_t Rest = Memory + CutLinesRoom;
  for (const std::string& Piece : Report.Pieces)
    Rest += Piece.size();
  const auto Limit = static_cast<std::size_t>(Faultpost::MaxParamsFileSize);
  const std::size_t Room = Limit > Rest ? Limit - Rest : 0;
  const auto WriteTrace = [](TReportFile& Out, std::size_t Keep) { ::WriteTrace(Out, Keep); };
  const auto WriteMessage = [&Message](TReportFile& Out, std::size_t Keep) {
    Out.TextCut(Message, Keep);
  };
  // Of a message of any size no more is read than the file could hold.
  TKept Kept{MaxTraceSize, std::min(Message.Size, Limit)};
  TReportFile Trace, Text;
  WriteTrace(Trace, Kept.Trace);
  WriteMessage(Text, Kept.Message);
  if (Trace.Written() + Text.Written() <= Room)
    return Kept;
  const std::size_t Half = Room / 2;
  std::size_t TraceRoom = Half;
  if (Text.Written() < Half)
    TraceRoom = Room - Text.Written();
  else if (Trace.Written() < Half)
    TraceRoom = Trace.Written();
  Kept.Trace = KeepWithin(Kept.Trace, TraceRoom, WriteTrace);
  TReportFile KeptTrace;
  WriteTrace(KeptTrace, Kept.Trace);
  Kept.Message = KeepWithin(Kept.Message, Room - std::min(Room, KeptTrace.Written()), WriteMessage);
  return Kept;
}

void WriteReport(TReportFile& Out, const TPrepared& Report, const TMessage& Message,
                 const TKept& Kept, std::string_view Memory) {
  Out.Raw(Report.Pieces[0]);
  WriteTrace(Out, Kept.Trace);
  Out.Raw(Report.Pieces[1]);
  Out.TextCut(Message, Kept.Message);
  Out.EndText();
  Out.Raw(Report.Pieces[2]);
  Out.Raw(Memory);
  Out.Raw(Report.Pieces[3]);
}

// Why no report was made: the reason's text with its slots, and what stands
// in them.
struct TFailure {
  const TSlottedText* Reason = nullptr;
  const char* Name = "";
  const char* SystemReason = "";
};

TFailure Failed(const TSlottedText& Reason, const TPrepared& Report, int Error) {
  return {&Reason, Report.FileName.c_str(), Platform::ErrorTextAtFatalSignal(Error)};
}

// Draws the random digits of the report's name anew, in the name and in the
// variable that hands it on.
void DrawNameAnew(TPrepared& Report) {
  const std::uint64_t Random = Platform::DrawRandomAtFatalSignal();
  const std::size_t Tail = Report.RandomFromEnd;
  Faultpost::PutOwnNameRandomDigits(Random, Report.FileName.data() + Report.FileName.size() - Tail);
  Faultpost::PutOwnNameRandomDigits(Random, Report.Variable.data() + Report.Variable.size() - Tail);
}

// Puts the finished file under the report's name, under another where a
// file has that name: 0 once it is in place, else the system's reason.
int Place(TPrepared& Report) {
  for (int Attempt = 0; Attempt < 16; ++Attempt) {
    if (Platform::PlaceFileAtFatalSignal(Report.FileName.c_str()))
      return 0;
    if (const int Error = errno; Error != EEXIST)
      return Error;
    DrawNameAnew(Report);
  }
  Platform::DiscardFileAtFatalSignal(-1);
  return EEXIST;
}

// The report of Report with Message: its file put in place and the reporter
// started, allocating nothing. A reporter that cannot be started is told
// on standard error; where no file could be placed, Failure says why.
bool MakeReport(TPrepared& Report, const TMessage& Message, TFailure& Failure) {
  char Memory[MemoryStatusTextSize];
  const std::size_t MemorySize =
      FormatMemoryStatus(Platform::GetMemoryStatusAtFatalSignal(), Memory, sizeof Memory);
  for (std::size_t Index = 0; Index < Report.Folders.size(); ++Index)
    if (!Platform::CreateFolderAtFatalSignal(Report.Folders[Index].c_str())) {
      Failure = Failed(Report.CannotCreateFolder[Index], Report, errno);
      return false;
    }
  const TKept Kept = Fit(Report, Message, MemorySize);
  const int File = Platform::CreateFileAtFatalSignal(Report.FileName.c_str());
  if (File < 0) {
    Failure = Failed(Report.CannotWrite, Report, errno);
    return false;
  }
  TReportFile Out(File);
  WriteReport(Out, Report, Message, Kept, std::string_view(Memory, MemorySize));
  // A file written only in part is not left for the reporter to show.
  if (int Error = 0; !Out.Finish(Error)) {
    Platform::DiscardFileAtFatalSignal(File);
    Failure = Failed(Report.CannotWrite, Report, Error);
    return false;
  }
  if (!Platform::FinishFileAtFatalSignal(File)) {
    Failure = Failed(Report.CannotWrite, Report, errno);
    return false;
  }
  if (const int Error = Place(Report); Error != 0) {
    Failure = Failed(Report.CannotWrite, Report, Error);
    return false;
  }
  const char* Name = Report.FileName.c_str();
  if (Report.Reporter.empty()) {
    Put(StandardError, Report.ReporterNotStarted, Name, Faultpost::UnknownOwnPath);
    return true;
  }
  switch (Platform::StartProcessAtFatalSignal(Report.Reporter.c_str(), Report.Variable.c_str())) {
  case Platform::TFatalStart::Started:
    break;
  case Platform::TFatalStart::Failed:
    Put(StandardError, Report.ReporterNotStarted, Name, Platform::ErrorTextAtFatalSignal(errno));
    break;
  case Platform::TFatalStart::Crashed:
    Put(StandardError, Report.ReporterNotStarted, Name, Faultpost::StartCrashedReason);
    break;
  }
  return true;
}

void ReportFatalSignal(const Platform::TFatalSignal& Signal) {
  TPrepared* Report = Prepared.load();
  if (Report == nullptr)
    return;
  if (Report->FileName.empty()) {
    Put(StandardError, Report->Unprepared);
    return;
  }
  const std::size_t MessageSize =
      ComposeFatalSignalMessage(Signal, MessageText, sizeof MessageText);
  TFailure Failure;
  const std::string_view Message(MessageText, MessageSize);
  if (MakeReport(*Report, TMessage(&Message, 1), Failure))
    return;
  // "No error report could be made: " around the reason.
  const TSlottedText& NoReport = Report->NoReport;
  for (std::size_t Index = 0; Index < NoReport.Texts.size(); ++Index) {
    Put(StandardError, NoReport.Texts[Index]);
    if (Index < NoReport.Slots.size())
      Put(StandardError, *Failure.Reason, Failure.Name, Failure.SystemReason);
  }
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

// The report as every road writes it, with marks where its texts go, its
// place and what is told where it cannot be made; raises where the place
// cannot be had.
void Prepare(const Faultpost::TProgramInfo& ProgramInfo, TPrepared& Report) {
  Report.Reporter = Faultpost::GetReporterPath();
  Report.EndLines = Faultpost::ReportEndLines(ProgramInfo, Report.Reporter);
  const Faultpost::TParamsPlace Place = Faultpost::FindOwnParamsPlace();
  Faultpost::TParams Params = Faultpost::MakeReportParams(ProgramInfo);
  Params.SetTrace(TraceMark + "\n");
  Params.SetMessage(MessageMark + "\n");
  Params.SetMemStatusBefore(MemoryMark);
  if (!SplitAtMarks(Faultpost::ComposeParamsFileText(Params), Report))
    throw std::runtime_error("The report's file could not be prepared.");
  for (const std::string& Folder : Place.Folders)
    Report.CannotCreateFolder.push_back(
        Slotted(Faultpost::CannotCreateFolderText(Folder) + ReasonMark));
  Report.CannotWrite = Slotted(Faultpost::CannotWriteText(NameMark) + ReasonMark);
  Report.NoReport = Slotted(Faultpost::NoReportLine(ProgramInfo, ReasonMark));
  Report.ReporterNotStarted = Slotted(
      Faultpost::ReporterNotStartedLine(ProgramInfo, Report.Reporter, ReasonMark, NameMark));
  Report.Folders = Place.Folders;
  Report.FileName = Place.FileName.GetFileName();
  Report.Variable =
      std::string(Faultpost::ParamsFileVariable) + "=" + Place.FileName.GetNameWithExtension();
  Report.RandomFromEnd = Place.FileName.GetExtension().size() + 1 + Faultpost::OwnNameRandomDigits;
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
    Prepare(ProgramInfo, *Report);
  } catch (const std::exception& E) {
    // The program starts all the same; a crash then tells why it has no
    // report.
    Report->FileName.clear();
    Report->Unprepared = Faultpost::NoReportLine(ProgramInfo, E.what());
  } catch (...) {
    Report->FileName.clear();
    Report->Unprepared = Faultpost::NoReportLine(ProgramInfo, "Unknown error.");
  }
  Faultpost::SetReportEndLines(Report->EndLines);
  delete Prepared.exchange(Report);
  return Platform::InstallFatalSignalHandler(ReportFatalSignal, FatalExitCode);
}

namespace Faultpost {

void MakeFatalReport(const TFatalText& Message, const TProgramInfo& ProgramInfo) {
  // Never freed: the watch may read its lines up to the process's end.
  static TPrepared* Report = nullptr;
  auto Fresh = std::make_unique<TPrepared>();
  Prepare(ProgramInfo, *Fresh);
  SetReportEndLines(Fresh->EndLines);
  delete std::exchange(Report, Fresh.release());
  Platform::MarkFatalReportProgress();
  TFailure Failure;
  if (MakeReport(*Report, TMessage(Message.Parts().data(), Message.Parts().size()), Failure))
    return;
  std::string Reason;
  const TOut ToReason{[](void* Context, const char* Text, std::size_t Size) {
                        static_cast<std::string*>(Context)->append(Text, Size);
                      },
                      &Reason};
  Put(ToReason, *Failure.Reason, Failure.Name, Failure.SystemReason);
  THROW_EXCEPTION(EParamsIOError, Reason, "MakeFatalReport");
}

} // namespace Faultpost
