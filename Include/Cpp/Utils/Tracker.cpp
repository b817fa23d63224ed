#include "Include/Cpp/Utils/Tracker.h"

#include <charconv>
#include <cstdint>
#include <cstring>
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
  // Its room is taken at once: a line added never moves the others, so the
  // trace can be read at any moment, also from a handler of a fatal signal.
  TTrace() { Lines.reserve(MaxLines); }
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

// Hands Text to Sink, allocating nothing.
void Put(TTraceSink Sink, void* Context, const char* Text) {
  if (Text != nullptr)
    Sink(Context, Text, std::strlen(Text));
}

void PutLine(TTraceSink Sink, void* Context, const TLine& Line) {
  static const char Blanks[] = "                                ";
  for (std::size_t Left = 2 * static_cast<std::size_t>(Line.Depth); Left > 0;) {
    const std::size_t Part = Left < sizeof Blanks - 1 ? Left : sizeof Blanks - 1;
    Sink(Context, Blanks, Part);
    Left -= Part;
  }
  switch (Line.Kind) {
  case TKind::Entry: {
    Put(Sink, Context, Line.Function);
    Put(Sink, Context, "(");
    Put(Sink, Context, Line.File);
    Put(Sink, Context, "@");
    char Number[16];
    const std::to_chars_result End = std::to_chars(Number, Number + sizeof Number, Line.Number);
    Sink(Context, Number, static_cast<std::size_t>(End.ptr - Number));
    Put(Sink, Context, ")");
    if (Line.HasDetails) {
      Put(Sink, Context, " ");
      Sink(Context, Line.Details.data(), Line.Details.size());
    }
    break;
  }
  case TKind::Exit:
    Put(Sink, Context, "Exit ");
    Put(Sink, Context, Line.Function);
    break;
  case TKind::Uncaught:
    Put(Sink, Context, "*** Uncaught exception ***");
    break;
  }
  Put(Sink, Context, "\n");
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

void WriteTrace(TTraceSink Sink, void* Context) {
  const TTrace* T = TraceSlot();
  if (T == nullptr)
    return;
  const std::size_t Count = T->Lines.size();
  for (std::size_t Index = 0; Index < Count; ++Index)
    PutLine(Sink, Context, T->Lines[(T->First + Index) % Count]);
}

std::string GetTrace() {
  std::string Result;
  WriteTrace([](void* Context, const char* Text,
                std::size_t Length) { static_cast<std::string*>(Context)->append(Text, Length); },
             &Result);
  return Result;
}

} // namespace Tracker
