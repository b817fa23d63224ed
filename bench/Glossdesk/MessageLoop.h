#pragma once

// The message loop of the benchmarks' windows, run as the program runs it.

#include <functional>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"

namespace MessageLoop {

// Runs the message loop until Done holds or Seconds have passed, waiting
// for events in between as the program's own loop does; whether Done held.
inline bool RunUntil(const std::function<bool()>& Done, double Seconds) {
  bool TimedOut = false;
  ClassLib::TTimer* Limit = new ClassLib::TTimer(nullptr);
  Limit->SetInterval(static_cast<unsigned>(Seconds * 1000));
  Limit->OnTimer = [&](ClassLib::TObject*) { TimedOut = true; };
  while (!Done() && !TimedOut)
    ClassLib::Application->HandleMessage();
  Limit->Free();
  return Done();
}

// Runs the message loop for Seconds.
inline void RunFor(double Seconds) {
  RunUntil([] { return false; }, Seconds);
}

} // namespace MessageLoop
