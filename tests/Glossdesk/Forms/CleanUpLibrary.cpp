// A shared library whose own clean-up at the process's end takes a fatal
// road on a thread it starts, where MainWindowFatal asks it to.
#include "tests/Glossdesk/Forms/CleanUpLibrary.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void (*CleanUpRoad)() = nullptr;
bool (*RoadTaken)() = nullptr;

// Runs in the dynamic loader's finalization, once the program's exit has
// run its handlers: the road comes while the libraries clean up.
__attribute__((destructor)) void CleanUp() {
  if (CleanUpRoad == nullptr)
    return;
  std::thread(CleanUpRoad).detach();
  for (int Round = 0; Round < 2000 && !RoadTaken(); ++Round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

void SetCleanUpRoad(void (*Road)(), bool (*Taken)()) {
  CleanUpRoad = Road;
  RoadTaken = Taken;
}

void ExitFromTheLibrary(int Code) {
  std::exit(Code);
}
