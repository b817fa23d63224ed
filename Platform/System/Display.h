#pragma once

#include <string>
#include <vector>

namespace Platform {

// Whether the window system that Qt will take for this process can be
// reached, judged before Qt starts: Qt ends the process inside its start
// when it cannot connect, so a program checks first and says so itself.
//
// The platform is the one a "-platform" argument names, else the first of
// QT_QPA_PLATFORM's list (separated by ";") that can be reached, else X11 or
// Wayland. X11 is reached through DISPLAY, Wayland through WAYLAND_DISPLAY
// (default "wayland-0", below XDG_RUNTIME_DIR unless it is a full path), by
// connecting to the server's socket; platforms that need no display server
// (offscreen, minimal and the like) always count as available. Arguments are
// the program's arguments after its own name. False with Reason saying what
// is missing.
bool IsDisplayAvailable(const std::vector<std::string>& Arguments, std::string& Reason);

} // namespace Platform
