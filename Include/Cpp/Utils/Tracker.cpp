#include "Include/Cpp/Utils/Tracker.h"

#include <charconv>
#include <deque>
#include <exception>
#include <string_view>

namespace Tracker {

namespace {

constexpr std::size_t MaxLines = 1000;

struct TTrace {
  std::deque<std::string> Lines;
  std::string Indentation;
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

// Appends the indented line made of Pieces. Once the trace is full, the
// oldest line's room is taken for the new one, so that tracing a long loop
// allocates nothing per entry.
template <class... TPieces> void AddLine(const TPieces&... Pieces) {
  TTrace& T = Trace();
  std::string Line;
  if (T.Lines.size() >= MaxLines) {
    Line = std::move(T.Lines.front());
    T.Lines.pop_front();
    Line.clear();
  }
  Line += T.Indentation;
  (Line += ... += Pieces);
  T.Lines.push_back(std::move(Line));
}

// The decimal digits of Line.
std::string_view Digits(char (&Buffer)[16], int Line) {
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Line);
  return std::string_view(Buffer, static_cast<std::size_t>(Result.ptr - Buffer));
}

[[maybe_unused]] const bool Initialised = (Trace(), true);

} // namespace

class TTrackerImpl {
public:
  std::string Function;
  // Exceptions in flight at entry: more at exit means this scope is unwinding.
  int UncaughtAtEntry;
};

TTracker::TTracker(const std::string& Function, const std::string& File, int Line)
    : MImpl(new TTrackerImpl{Function, std::uncaught_exceptions()}) {
  char Buffer[16];
  AddLine(Function, "(", File, "@", Digits(Buffer, Line), ")");
  Trace().Indentation += "  ";
}

TTracker::TTracker(const std::string& Function, const std::string& File, int Line,
                   const std::string& Details)
    : MImpl(new TTrackerImpl{Function, std::uncaught_exceptions()}) {
  char Buffer[16];
  AddLine(Function, "(", File, "@", Digits(Buffer, Line), ") ", Details);
  Trace().Indentation += "  ";
}

TTracker::~TTracker() {
  TTrace& T = Trace();
  if (std::uncaught_exceptions() > MImpl->UncaughtAtEntry)
    AddLine("*** Uncaught exception ***");
  if (T.Indentation.size() >= 2)
    T.Indentation.resize(T.Indentation.size() - 2);
  AddLine("Exit ", MImpl->Function);
}

std::string GetTrace() {
  const TTrace* T = TraceSlot();
  std::string Result;
  if (T == nullptr)
    return Result;
  for (const std::string& Line : T->Lines) {
    Result += Line;
    Result += '\n';
  }
  return Result;
}

} // namespace Tracker
