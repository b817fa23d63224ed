#pragma once

#include <string>

#include "Include/Cpp/Errors/SourceLocation.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace Tracker {

class TTrackerImpl;

// Call-trace guard: adds an indented entry line to the process-wide trace when
// built and an exit line when destroyed.
class TTracker : public TCopyProtected {
public:
  TTracker(const std::string& Function, const std::string& File, int Line);
  TTracker(const std::string& Function, const std::string& File, int Line,
           const std::string& Details);
  ~TTracker() override;

private:
  Memory::TImplPointer<TTrackerImpl> MImpl;
};

// Every line of the trace, oldest first, each followed by LF.
std::string GetTrace();

} // namespace Tracker

#define TRACK_CONCAT2(a, b) a##b
#define TRACK_CONCAT(a, b) TRACK_CONCAT2(a, b)
// The one way to open a trace entry: for the enclosing scope, under the given
// function name, with details (a file name, say) where a second argument is
// given.
#define TRACK(Function, ...)                                                                       \
  ::Tracker::TTracker TRACK_CONCAT(Tracker_, __LINE__)((Function), SOURCE_MODULE,                  \
                                                       __LINE__ __VA_OPT__(, ) __VA_ARGS__)
