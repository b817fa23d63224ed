// Compiled by the tests of this folder's build list, not linked: a trace
// entry takes its function name from what lives as long as the program, and
// the name of a temporary does not compile (NAME_OF_A_TEMPORARY).
#include <string>

#include "Include/Cpp/Utils/Tracker.h"

void Literal() {
  TRACK("Literal");
}

void StaticArray() {
  static constexpr char Name[] = "StaticArray";
  TRACK(Name);
}

#ifdef NAME_OF_A_TEMPORARY
void Temporary(const std::string& Name) {
  TRACK(Name.c_str());
}
#endif
