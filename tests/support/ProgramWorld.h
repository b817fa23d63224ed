#pragma once

// The world of a built program that a test starts on a private X server:
// Qt's X platform on that server's display, and the program's settings,
// reopen list, folders, work copies and lock files below a scratch folder,
// for the life of the object.

#include <string>

#include "tests/support/EnvironmentVariable.h"

namespace TestSupport {

struct TProgramWorld {
  TProgramWorld(const std::string& Display, const std::string& Folder)
      : DisplayName("DISPLAY", Display), Home("HOME", Folder + "/home"),
        Data("XDG_DATA_HOME", Folder + "/data"), Config("XDG_CONFIG_HOME", Folder + "/config"),
        Runtime("XDG_RUNTIME_DIR", Folder), Tmp("TMP", Folder) {}

  TEnvironmentVariable DisplayName;
  TEnvironmentVariable QtPlatform{"QT_QPA_PLATFORM", "xcb"};
  TEnvironmentVariable NoWayland{"WAYLAND_DISPLAY", nullptr};
  TEnvironmentVariable Home;
  TEnvironmentVariable Data;
  TEnvironmentVariable Config;
  TEnvironmentVariable Runtime;
  TEnvironmentVariable Tmp;
  // The system's font library keeps a little until exit on a real display;
  // the leaks of the programs' own code are the in-process tests' business.
  TEnvironmentVariable NoLeakCheck{"LSAN_OPTIONS", "detect_leaks=0"};
};

} // namespace TestSupport
