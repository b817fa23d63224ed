#include "Include/Cpp/Utils/Tracker.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace Tracker {

namespace {

constexpr std::size_t MaxLines = 1000;
// The details of the newest lines stand in a ring of this many bytes; the
// details of older lines are overwritten there, and the trace then tells how
// many bytes it left out. A report keeps no more of a trace than this.
constexpr std::size_t DetailsRoom = std::size_t(4) << 20;

enum class TKind : std::uint8_t { Entry, Exit, Uncaught };

// A line as it was traced; its text is made only when the trace is read.
// Its details are the DetailsSize bytes of the ring of details from the
// DetailsAt-th byte ever written there on, and DetailsLeftOut bytes more
// that did not fit the ring at all.
struct TLine {
  TKind Kind = TKind::Entry;
  std::uint32_t Depth = 0;
  const char* Function = nullptr;
  const char* File = nullptr;
  int Number = 0;
  bool HasDetails = false;
  std::uint64_t DetailsAt = 0;
  std::size_t DetailsSize = 0;
  std::size_t DetailsLeftOut = 0;
};

// The place of a line in the ring of lines. Holds, written last, tells which
// line of the run it holds (counted from 1), 0 while it is being written. A
// reader that may run beside the writer (the report of a crash, on another
// thread, or on this one stopped inside a write) copies the line and keeps
// the copy only where Holds named the line it looked for before and after:
// it never follows anything that the writer may be changing or freeing.
struct TSlot {
  std::atomic<std::uint64_t> Holds{0};
  TLine Line;
};

// The most recent lines in a ring, and their details in a ring of bytes:
// both are taken at once and written over in place, so that tracing a call
// allocates nothing however often it runs, and a reader can read the trace
// at any moment, also from a handler of a fatal signal.
struct TTrace {
  TSlot Slots[MaxLines];
  // The lines ever added.
  std::atomic<std::uint64_t> Lines{0};
  // Pages are given to it only as details are written.
  char* Details = new char[DetailsRoom];
  // The bytes ever written to Details, counted before they are written: a
  // byte at a position below DetailsWritten - DetailsRoom may have been
  // written over.
  std::atomic<std::uint64_t> DetailsWritten{0};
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

// Puts Line at the current depth into the slot of the oldest line once the
// ring is full.
void AddLine(TLine Line) {
  TTrace& T = Trace();
  Line.Depth = T.Depth;
  const std::uint64_t Number = T.Lines.load(std::memory_order_relaxed) + 1;
  TSlot& Slot = T.Slots[(Number - 1) % MaxLines];
  Slot.Holds.store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  Slot.Line = Line;
  Slot.Holds.store(Number, std::memory_order_release);
  T.Lines.store(Number, std::memory_order_release);
}

void AddEntryLine(const char* Function, const char* File, int Number, const std::string* Details) {
  TLine Line;
  Line.Function = Function;
  Line.File = File;
  Line.Number = Number;
  if (Details != nullptr) {
    TTrace& T = Trace();
    const std::size_t Size = std::min(Details->size(), DetailsRoom);
    const std::uint64_t At = T.DetailsWritten.load(std::memory_order_relaxed);
    // The bytes are counted before they are written over: a reader that
    // copied them meanwhile sees that they may have changed.
    T.DetailsWritten.store(At + Size, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const std::size_t Start = At % DetailsRoom;
    const std::size_t First = std::min(Size, DetailsRoom - Start);
    std::memcpy(T.Details + Start, Details->data(), First);
    std::memcpy(T.Details, Details->data() + First, Size - First);
    Line.HasDetails = true;
    Line.DetailsAt = At;
    Line.DetailsSize = Size;
    Line.DetailsLeftOut = Details->size() - Size;
  }
  AddLine(Line);
}

// The Number-th line of the run from Slot; false where the slot holds
// another line or is being written.
bool CopyLine(const TSlot& Slot, std::uint64_t Number, TLine& Line) {
  if (Slot.Holds.load(std::memory_order_acquire) != Number)
    return false;
  Line = Slot.Line;
  std::atomic_thread_fence(std::memory_order_acquire);
  return Slot.Holds.load(std::memory_order_relaxed) == Number;
}

// The texts of what the trace tells in place of what it left out.
const char* const LeftOutStart = "[... ";
const char* const LeftOutEnd = " bytes left out ...]";
const char* const UncaughtText = "*** Uncaught exception ***";

// Hands Text to Sink, allocating nothing.
void Put(TTraceSink Sink, void* Context, const char* Text) {
  if (Text != nullptr)
    Sink(Context, Text, std::strlen(Text));
}

template <class TNumber> void PutNumber(TTraceSink Sink, void* Context, TNumber Value) {
  char Digits[24];
  const std::to_chars_result End = std::to_chars(Digits, Digits + sizeof Digits, Value);
  Sink(Context, Digits, static_cast<std::size_t>(End.ptr - Digits));
}

// The details of Line, a piece at a time through a buffer of its own: each
// piece goes on only once it is known not to have been written over while
// it was copied. What is not there any more is told as left out, as the
// report tells of a text that it cuts.
void PutDetails(const TTrace& T, const TLine& Line, TTraceSink Sink, void* Context) {
  char Piece[1024];
  std::size_t Done = 0;
  char Last = '\n';
  while (Done < Line.DetailsSize) {
    const std::uint64_t At = Line.DetailsAt + Done;
    const std::size_t Size = std::min(sizeof Piece, Line.DetailsSize - Done);
    for (std::size_t Index = 0; Index < Size; ++Index)
      Piece[Index] = T.Details[(At + Index) % DetailsRoom];
    std::atomic_thread_fence(std::memory_order_acquire);
    if (T.DetailsWritten.load(std::memory_order_relaxed) - At > DetailsRoom)
      break;
    Sink(Context, Piece, Size);
    Last = Piece[Size - 1];
    Done += Size;
  }
  const std::size_t LeftOut = Line.DetailsSize - Done + Line.DetailsLeftOut;
  if (LeftOut == 0)
    return;
  if (Done > 0 && Last != '\n')
    Put(Sink, Context, "\n");
  Put(Sink, Context, LeftOutStart);
  PutNumber(Sink, Context, LeftOut);
  Put(Sink, Context, LeftOutEnd);
}

// A sink that leaves out the first Skip bytes handed to it.
struct TSkipping {
  TTraceSink Sink;
  void* Context;
  std::size_t Skip;

  static void Put(void* Self, const char* Text, std::size_t Length) {
    auto& Skipping = *static_cast<TSkipping*>(Self);
    const std::size_t Skipped = std::min(Skipping.Skip, Length);
    Skipping.Skip -= Skipped;
    if (Length > Skipped)
      Skipping.Sink(Skipping.Context, Text + Skipped, Length - Skipped);
  }
};

// Line, its first Skip bytes left out: an indentation left out is not
// written at all, however deep.
void PutLine(const TTrace& T, TTraceSink Sink, void* Context, const TLine& Line,
             std::size_t Skip = 0) {
  static const char Blanks[] = "                                ";
  const std::size_t Indent = 2 * static_cast<std::size_t>(Line.Depth);
  const std::size_t SkippedIndent = std::min(Skip, Indent);
  Skip -= SkippedIndent;
  for (std::size_t Left = Indent - SkippedIndent; Left > 0;) {
    const std::size_t Part = Left < sizeof Blanks - 1 ? Left : sizeof Blanks - 1;
    Sink(Context, Blanks, Part);
    Left -= Part;
  }
  TSkipping Skipping{Sink, Context, Skip};
  if (Skip > 0) {
    Sink = &TSkipping::Put;
    Context = &Skipping;
  }
  switch (Line.Kind) {
  case TKind::Entry:
    Put(Sink, Context, Line.Function);
    Put(Sink, Context, "(");
    Put(Sink, Context, Line.File);
    Put(Sink, Context, "@");
    PutNumber(Sink, Context, Line.Number);
    Put(Sink, Context, ")");
    if (Line.HasDetails) {
      Put(Sink, Context, " ");
      PutDetails(T, Line, Sink, Context);
    }
    break;
  case TKind::Exit:
    Put(Sink, Context, "Exit ");
    Put(Sink, Context, Line.Function);
    break;
  case TKind::Uncaught:
    Put(Sink, Context, UncaughtText);
    break;
  }
  Put(Sink, Context, "\n");
}

std::size_t DigitCount(std::uint64_t Value) {
  std::size_t Count = 1;
  for (; Value >= 10; Value /= 10)
    ++Count;
  return Count;
}

// What PutLine writes of Line at most, counted without writing it.
std::size_t LineSize(const TLine& Line) {
  std::size_t Size = 2 * static_cast<std::size_t>(Line.Depth) + 1;
  const auto Length = [](const char* Text) { return Text != nullptr ? std::strlen(Text) : 0; };
  switch (Line.Kind) {
  case TKind::Entry:
    Size += Length(Line.Function) + Length(Line.File) + 3 +
            DigitCount(static_cast<std::uint64_t>(std::abs(Line.Number))) + (Line.Number < 0);
    if (Line.HasDetails)
      // The details and, where some may be left out, the line that tells so.
      Size += 1 + Line.DetailsSize + 1 + std::strlen(LeftOutStart) + 20 + std::strlen(LeftOutEnd);
    break;
  case TKind::Exit:
    Size += 5 + Length(Line.Function);
    break;
  case TKind::Uncaught:
    Size += std::strlen(UncaughtText);
    break;
  }
  return Size;
}

[[maybe_unused]] const bool Initialised = (Trace(), true);

} // namespace

TTracker::TTracker(TStaticName Function, const char* File, int Line)
    : MFunction(Function.Get()), MUncaughtAtEntry(std::uncaught_exceptions()) {
  AddEntryLine(MFunction, File, Line, nullptr);
  ++Trace().Depth;
}

TTracker::TTracker(TStaticName Function, const char* File, int Line, const std::string& Details)
    : MFunction(Function.Get()), MUncaughtAtEntry(std::uncaught_exceptions()) {
  AddEntryLine(MFunction, File, Line, &Details);
  ++Trace().Depth;
}

TTracker::~TTracker() {
  TTrace& T = Trace();
  if (std::uncaught_exceptions() > MUncaughtAtEntry) {
    TLine Uncaught;
    Uncaught.Kind = TKind::Uncaught;
    AddLine(Uncaught);
  }
  if (T.Depth > 0)
    --T.Depth;
  TLine Exit;
  Exit.Kind = TKind::Exit;
  Exit.Function = MFunction;
  AddLine(Exit);
}

void WriteTrace(TTraceSink Sink, void* Context) {
  const TTrace* T = TraceSlot();
  if (T == nullptr)
    return;
  const std::uint64_t Lines = T->Lines.load(std::memory_order_acquire);
  const std::uint64_t Oldest = Lines > MaxLines ? Lines - MaxLines + 1 : 1;
  for (std::uint64_t Number = Oldest; Number <= Lines; ++Number) {
    TLine Line;
    if (CopyLine(T->Slots[(Number - 1) % MaxLines], Number, Line))
      PutLine(*T, Sink, Context, Line);
  }
}

void WriteTraceEnd(TTraceSink Sink, void* Context, std::size_t Limit) {
  const TTrace* T = TraceSlot();
  if (T == nullptr)
    return;
  const std::uint64_t Lines = T->Lines.load(std::memory_order_acquire);
  const std::uint64_t Oldest = Lines > MaxLines ? Lines - MaxLines + 1 : 1;
  // From the newest line back: the first line kept, what is left out of it,
  // and what is left out before it.
  std::uint64_t First = Lines + 1;
  std::size_t Kept = 0;
  std::size_t FirstSkip = 0;
  std::uint64_t LeftOut = 0;
  for (std::uint64_t Number = Lines; Number >= Oldest && Number > 0; --Number) {
    TLine Line;
    if (!CopyLine(T->Slots[(Number - 1) % MaxLines], Number, Line))
      continue;
    const std::size_t Size = LineSize(Line);
    if (LeftOut == 0 && Kept + Size <= Limit) {
      Kept += Size;
      First = Number;
      continue;
    }
    if (Kept == 0) {
      // The newest line alone: its end.
      First = Number;
      FirstSkip = Size - Limit;
      Kept = Limit;
      LeftOut += FirstSkip;
      continue;
    }
    LeftOut += Size;
  }
  if (LeftOut > 0) {
    Put(Sink, Context, LeftOutStart);
    PutNumber(Sink, Context, LeftOut);
    Put(Sink, Context, LeftOutEnd);
    Put(Sink, Context, "\n");
  }
  for (std::uint64_t Number = First; Number <= Lines; ++Number) {
    TLine Line;
    if (CopyLine(T->Slots[(Number - 1) % MaxLines], Number, Line))
      PutLine(*T, Sink, Context, Line, Number == First ? FirstSkip : 0);
  }
}

std::string GetTrace() {
  std::string Result;
  WriteTrace([](void* Context, const char* Text,
                std::size_t Length) { static_cast<std::string*>(Context)->append(Text, Length); },
             &Result);
  return Result;
}

} // namespace Tracker
