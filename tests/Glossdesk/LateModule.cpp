// A module that FatalRoads loads once it stands, as the application loads
// its platform plugin, and that faults in its own code.
namespace {

int* volatile Null = nullptr;

} // namespace

extern "C"
    __attribute__((visibility("default"), no_sanitize("address", "undefined"), noinline)) void
    FaultInLateModule() {
  *Null = 1;
}
