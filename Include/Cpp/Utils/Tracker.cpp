#include "Include/Cpp/Utils/Tracker.h"

#include <deque>
#include <exception>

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

void AddLine(const std::string& Text) {
  TTrace& T = Trace();
  T.Lines.push_back(T.Indentation + Text);
  if (T.Lines.size() > MaxLines)
    T.Lines.pop_front();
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
  AddLine(Function + "(" + File + "@" + std::to_string(Line) + ")");
  Trace().Indentation += "  ";
}

TTracker::TTracker(const std::string& Function, const std::string& File, int Line,
                   const std::string& Details)
    : MImpl(new TTrackerImpl{Function, std::uncaught_exceptions()}) {
  AddLine(Function + "(" + File + "@" + std::to_string(Line) + ") " + Details);
  Trace().Indentation += "  ";
}

TTracker::~TTracker() {
  TTrace& T = Trace();
  if (std::uncaught_exceptions() > MImpl->UncaughtAtEntry)
    AddLine("*** Uncaught exception ***");
  if (T.Indentation.size() >= 2)
    T.Indentation.resize(T.Indentation.size() - 2);
  AddLine("Exit " + MImpl->Function);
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
