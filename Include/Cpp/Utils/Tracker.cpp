#include "Include/Cpp/Utils/Tracker.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace Tracker {

namespace {

constexpr std::size_t MaxLines = 1000;

enum class TKind : std::uint8_t { Entry, Exit, Uncaught };

// A line as it was traced; its text is made only when the trace is read.
struct TLine {
  TKind Kind = TKind::Entry;
  std::uint32_t Depth = 0;
  const char* Function = nullptr;
  const char* File = nullptr;
  int Number = 0;
  bool HasDetails = false;
  std::string Details;
};

// The most recent lines in a ring: once it is full, a new line overwrites the
// oldest in place, so that tracing a call allocates nothing however often it
// runs.
struct TTrace {
  std::vector<TLine> Lines;
  // The oldest line once the ring is full.
  std::size_t First = 0;
  std::uint32_t Depth = 0;
};

// Built on first use and never destroyed, so traced code that runs during
// static initialisation or destruction of other modules finds it.
TTrace*& TraceSlot() {
  static TTrace* Trace = nullptr;
  return Trace;
}

TTrace& Trace() {
  TTrace*& Slot = TraceSlot();
  if (Slot == nullptr)
    Slot = new TTrace;
  return *Slot;
}

// The room of a new line at the current depth.
TLine& NewLine(TKind Kind) {
  TTrace& T = Trace();
  TLine* Line = nullptr;
  if (T.Lines.size() < MaxLines) {
    Line = &T.Lines.emplace_back();
  } else {
    Line = &T.Lines[T.First];
    T.First = (T.First + 1) % MaxLines;
    Line->HasDetails = false;
    Line->Details.clear();
  }
  Line->Kind = Kind;
  Line->Depth = T.Depth;
  return *Line;
}

TLine& AddEntryLine(const char* Function, const char* File, int Number) {
  TLine& Line = NewLine(TKind::Entry);
  Line.Function = Function;
  Line.File = File;
  Line.Number = Number;
  return Line;
}

void AppendText(std::string& Out, const TLine& Line) {
  Out.append(2 * static_cast<std::size_t>(Line.Depth), ' ');
  switch (Line.Kind) {
  case TKind::Entry:
    Out += Line.Function;
    Out += '(';
    Out += Line.File;
    Out += '@';
    Out += std::to_string(Line.Number);
    Out += ')';
    if (Line.HasDetails) {
      Out += ' ';
      Out += Line.Details;
    }
    break;
  case TKind::Exit:
    Out += "Exit ";
    Out += Line.Function;
    break;
  case TKind::Uncaught:
    Out += "*** Uncaught exception ***";
    break;
  }
}

[[maybe_unused]] const bool Initialised = (Trace(), true);

} // namespace

TTracker::TTracker(TStaticName Function, const char* File, int Line)
    : MFunction(Function.Get()), MUncaughtAtEntry(std::uncaught_exceptions()) {
  AddEntryLine(MFunction, File, Line);
  ++Trace().Depth;
}

TTracker::TTracker(TStaticName Function, const char* File, int Line, const std::string& Details)
    : MFunction(Function.Get()), MUncaughtAtEntry(std::uncaught_exceptions()) {
  TLine& Entry = AddEntryLine(MFunction, File, Line);
  Entry.HasDetails = true;
  Entry.Details = Details;
  ++Trace().Depth;
}

TTracker::~TTracker() {
  TTrace& T = Trace();
  if (std::uncaught_exceptions() > MUncaughtAtEntry)
    NewLine(TKind::Uncaught);
  if (T.Depth > 0)
    --T.Depth;
  NewLine(TKind::Exit).Function = MFunction;
}

std::string GetTrace() {
  const TTrace* T = TraceSlot();
  std::string Result;
  if (T == nullptr)
    return Result;
  const std::size_t Count = T->Lines.size();
  for (std::size_t Index = 0; Index < Count; ++Index) {
    AppendText(Result, T->Lines[(T->First + Index) % Count]);
    Result += '\n';
  }
  return Result;
}

} // namespace Tracker
