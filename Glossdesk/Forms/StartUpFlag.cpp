#include "Glossdesk/Forms/StartUpFlag.h"

namespace Glossdesk {

namespace {

// Constant-initialised, so it holds before any static object's constructor
// (the forms' handlers may ask while the program is being set up).
bool StartingUp = true;

} // namespace

bool IsStartingUp() {
  return StartingUp;
}

void ClearStartingUp() {
  StartingUp = false;
}

void Testing::SetStartingUp(bool Value) {
  StartingUp = Value;
}

} // namespace Glossdesk
