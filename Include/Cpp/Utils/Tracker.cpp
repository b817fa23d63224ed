#include "Include/Cpp/Utils/Tracker.h"

#include <exception>
#include <vector>

namespace Tracker {

namespace {

constexpr std::size_t MaxLines = 1000;

// The most recent lines in a ring: once it is full, a new line overwrites the
// oldest in place, in the room that line had, so that tracing a call costs
// no allocation however often it runs.
struct TTrace {
  std::vector<std::string> Lines;
  // The oldest line once the ring is full.
  std::size_t First = 0;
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

// The room of a new line, which starts with the current indentation.
std::string& NewLine() {
  TTrace& T = Trace();
  if (T.Lines.size() < MaxLines) {
    T.Lines.emplace_back();
    T.Lines.back() = T.Indentation;
    return T.Lines.back();
  }
  std::string& Line = T.Lines[T.First];
  T.First = (T.First + 1) % MaxLines;
  Line = T.Indentation;
  return Line;
}

std::string& AddEntryLine(const std::string& Function, const std::string& File, int Line) {
  std::string& Text = NewLine();
  Text += Function;
  Text += '(';
  Text += File;
  Text += '@';
  Text += std::to_string(Line);
  Text += ')';
  return Text;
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
  AddEntryLine(Function, File, Line);
  Trace().Indentation += "  ";
}

TTracker::TTracker(const std::string& Function, const std::string& File, int Line,
                   const std::string& Details)
    : MImpl(new TTrackerImpl{Function, std::uncaught_exceptions()}) {
  std::string& Text = AddEntryLine(Function, File, Line);
  Text += ' ';
  Text += Details;
  Trace().Indentation += "  ";
}

TTracker::~TTracker() {
  TTrace& T = Trace();
  if (std::uncaught_exceptions() > MImpl->UncaughtAtEntry)
    NewLine() += "*** Uncaught exception ***";
  if (T.Indentation.size() >= 2)
    T.Indentation.resize(T.Indentation.size() - 2);
  std::string& Text = NewLine();
  Text += "Exit ";
  Text += MImpl->Function;
}

std::string GetTrace() {
  const TTrace* T = TraceSlot();
  std::string Result;
  if (T == nullptr)
    return Result;
  const std::size_t Count = T->Lines.size();
  for (std::size_t Index = 0; Index < Count; ++Index) {
    Result += T->Lines[(T->First + Index) % Count];
    Result += '\n';
  }
  return Result;
}

} // namespace Tracker
