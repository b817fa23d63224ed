#pragma once

namespace Glossdesk {

// Whether the editor is still starting: true from the moment the program is
// loaded until the main window has been initialised. While it is, the splash
// stays up and the edit handlers of the main window do nothing.
bool IsStartingUp();
// Ends the start; the main window's initialisation does this once, before it
// shows the window. The flag never becomes true again.
void ClearStartingUp();

// Test hook: puts the flag back, so one test program can try both states.
// Not for use outside tests.
namespace Testing {
void SetStartingUp(bool Value);
}

} // namespace Glossdesk
