#pragma once

// The world of a built program that a test starts on a private X server:
// Qt's X platform on that server's display, and the program's settings,
// reopen list, folders, work copies and lock files below a scratch folder,
// for the life of the object. TProgramOnADisplayTest is the fixture of such
// tests: the server, a window manager, the keys that the server delivers
// (xdotool) and the program's process.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/System/Process.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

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

// A built program on a private X server (1280x1024) under openbox, driven by
// keys. SetUp skips the test where Xvfb, xdotool or openbox is missing; a
// fixture that sets up more goes on unless IsSkipped() or HasFatalFailure().
// TearDown kills the program if it still runs.
class TProgramOnADisplayTest : public ::testing::Test {
protected:
  // Every wait for the program is this long at most: generous, for a loaded
  // machine and a program built with sanitizers.
  static constexpr std::chrono::seconds Limit{90};

  // Name: this process's name to Qt.
  explicit TProgramOnADisplayTest(std::string Name) : MName(std::move(Name)) {}

  void SetUp() override {
    if (Server.GetDisplay().empty())
      GTEST_SKIP() << Server.GetReason();
    if (Xdotool.empty())
      GTEST_SKIP() << "no program for the X server's test input (xdotool) is installed";
    Manager = std::make_unique<TWindowManager>(Server.GetDisplay(), "openbox");
    if (!Manager->IsRunning())
      GTEST_SKIP() << Manager->GetReason();
    // The window manager's probe is a window of this process's own; the test
    // may read the display's clipboard through it too.
    App = std::make_unique<QGuiApplication>(MArgc, MArgv.data());
    ASSERT_TRUE(Manager->WaitUntilManaging()) << Manager->GetReason();
    std::filesystem::create_directories(Scratch / "home");
  }

  void TearDown() override {
    KillProgram();
    App.reset();
  }

  // Kills the program if it still runs, and waits until it has ended.
  void KillProgram() {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      Platform::WaitForProcess(Pid);
      Pid = -1;
    }
  }

  // Keys as xdotool names them, typed at the window that holds the keyboard.
  void Keys(const std::vector<std::string>& Names) {
    std::vector<std::string> Arguments = {"key", "--delay", "60"};
    Arguments.insert(Arguments.end(), Names.begin(), Names.end());
    ASSERT_EQ(RunProgram(Xdotool, Arguments), 0);
  }

  // What xdotool prints for Arguments, its last line break dropped.
  std::string Ask(const std::string& Arguments) {
    FILE* Output = popen((Xdotool + " " + Arguments + " 2>/dev/null").c_str(), "r");
    if (Output == nullptr)
      return "";
    std::string Text;
    char Buffer[256];
    while (std::fgets(Buffer, sizeof Buffer, Output) != nullptr)
      Text += Buffer;
    pclose(Output);
    if (!Text.empty() && Text.back() == '\n')
      Text.pop_back();
    return Text;
  }

  // The window that holds the keyboard and its title.
  std::pair<std::string, std::string> Focus() {
    const std::string Window = Ask("getwindowfocus");
    return {Window, Window.empty() ? "" : Ask("getwindowname " + Window)};
  }

  // Waits until a window titled Name, other than Not, holds the keyboard;
  // its id, or "" when none does in time.
  std::string WaitForFocus(const std::string& Name, const std::string& Not = "") {
    const auto End = std::chrono::steady_clock::now() + Limit;
    std::pair<std::string, std::string> Now;
    while (std::chrono::steady_clock::now() < End) {
      Now = Focus();
      if (Now.second == Name && Now.first != Not)
        return Now.first;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no window \"" << Name << "\" got the keyboard; it is with \"" << Now.second
                  << "\"";
    return "";
  }

  TXServer Server{"1280x1024x24"};
  std::string Xdotool = FindProgram("xdotool");
  TScratchFolder Scratch;
  TProgramWorld World{Server.GetDisplay(), Scratch.Path()};
  std::unique_ptr<TWindowManager> Manager;
  int Pid = -1;

private:
  std::string MName;
  int MArgc = 1;
  std::vector<char*> MArgv{MName.data(), nullptr};

protected:
  std::unique_ptr<QGuiApplication> App;
};

} // namespace TestSupport
