// A module that FatalRoads loads once it stands, as the application loads
// its platform plugin, and that faults in its own code: in one function
// called by another, both of which FatalRoadsTest finds in it by name; or
// by a call through a null pointer, which faults before any frame is made.
#define UNWATCHED                                                                                  \
  __attribute__((visibility("default"), no_sanitize("address", "undefined"), noinline))

namespace {

int* volatile Null = nullptr;
void (*volatile NoFunction)() = nullptr;
void (*volatile Nothing)() = [] {};

} // namespace

extern "C" UNWATCHED void FaultDeeperInLateModule() {
  // A call first: GCC gives a function that calls none no frame of its own,
  // and the walk up the stack would begin past its caller.
  Nothing();
  *Null = 1;
}

extern "C" UNWATCHED void FaultInLateModule() {
  FaultDeeperInLateModule();
  // Something after the call, so that it stays a call and returns here.
  asm volatile("" ::: "memory");
}

extern "C" UNWATCHED void CallNothingInLateModule() {
  NoFunction();
  asm volatile("" ::: "memory");
}
