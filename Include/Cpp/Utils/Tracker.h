#pragma once

#include <cstddef>
#include <string>

#include "Include/Cpp/Errors/SourceLocation.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace Tracker {

// A name that lives as long as the program: a string literal, or a constant
// array of static storage. The conversion runs at compile time, so a
// temporary's text, a local buffer or a pointer known only at run time does
// not compile.
class TStaticName {
public:
  template <std::size_t Size>
  consteval TStaticName(const char (&Text)[Size]) // NOLINT: converts by design
      : MText(Text) {}
  const char* Get() const { return MText; }

private:
  const char* MText;
};

// Call-trace guard: adds an indented entry line to the process-wide trace when
// built and an exit line when destroyed. The trace keeps only the addresses of
// Function and File, and makes its lines when it is read, so that tracing a
// call costs a few stores: both must live as long as the program (the module
// name as TRACK gives it).
//
// The trace takes one writer: the thread that runs the program's code, the
// main thread. Adding a line reads the count of lines, then stores the next,
// without a lock, so two threads that trace at once lose each other's
// lines and depths. Readers may run beside the writer (WriteTrace).
class TTracker : public TCopyProtected {
public:
  TTracker(TStaticName Function, const char* File, int Line);
  TTracker(TStaticName Function, const char* File, int Line, const std::string& Details);
  ~TTracker() override;

private:
  const char* MFunction;
  // Exceptions in flight at entry: more at exit means this scope is unwinding.
  int MUncaughtAtEntry;
};

// Every line of the trace, oldest first, each followed by LF.
std::string GetTrace();

// Receives a piece of the trace's text.
using TTraceSink = void (*)(void* Context, const char* Text, std::size_t Length);

// Hands the text of GetTrace to Sink piece by piece and allocates nothing,
// for a report made where nothing may be allocated (after a fatal signal).
// It may run beside the thread that traces, or on it while a line is being
// added: a line that is being written is left out, and details written over
// meanwhile are told as left out ("[... 120 bytes left out ...]"), as are
// the details of old lines once newer ones have filled the room they share.
void WriteTrace(TTraceSink Sink, void* Context);

// WriteTrace's text cut while it is taken: its newest lines up to Limit
// bytes in all, so that the work is bounded by what is kept however long the
// trace is (lines indented thousands of levels deep, say). Where older lines
// are left out, a line that tells how many bytes stands first ("[... 1234
// bytes left out ...]"); where the newest line alone is longer than Limit,
// its end is kept, after that line. Allocates nothing.
void WriteTraceEnd(TTraceSink Sink, void* Context, std::size_t Limit);

} // namespace Tracker

#define TRACK_CONCAT2(a, b) a##b
#define TRACK_CONCAT(a, b) TRACK_CONCAT2(a, b)
// The one way to open a trace entry: for the enclosing scope, under the given
// function name (a literal, see TStaticName), with details (a file name, say)
// where a second argument is given; the details are copied.
#define TRACK(Function, ...)                                                                       \
  ::Tracker::TTracker TRACK_CONCAT(Tracker_, __LINE__)((Function), SOURCE_MODULE_NAME,             \
                                                       __LINE__ __VA_OPT__(, ) __VA_ARGS__)
