#pragma once

// A window manager (twm or openbox) on a test's private X server, for what
// only shows under one: frames added around windows, their stacking. Use it
// beside TXServer: start it before the application is made, and wait until
// it frames windows once the application is there.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWindow>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"

extern char** environ;

namespace TestSupport {

class TWindowManager {
public:
  // Starts Name ("twm" or "openbox") on Display; when it is not installed
  // or does not start, IsRunning() is false and GetReason() says why.
  TWindowManager(const std::string& Display, const std::string& Name) : MName(Name) {
    if (Display.empty()) {
      MReason = "no X server";
      return;
    }
    const std::string Program = FindProgram(Name);
    if (Program.empty()) {
      MReason = "the window manager " + Name + " is not installed";
      return;
    }
    std::vector<std::string> Arguments = {Program};
    if (Name == "twm") {
      // twm places a new window by the user's click unless told otherwise,
      // and ends without its fonts: "fixed" is the X server's own.
      const std::string Config = MFolder.Path() + "/twmrc";
      std::ofstream(Config) << "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n"
                               "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                               "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
      Arguments.insert(Arguments.end(), {"-display", Display, "-f", Config});
    } else if (Name == "openbox") {
      Arguments.insert(Arguments.end(), {"--sm-disable"});
    }
    // Its settings and logs go to a scratch home, apart from the user's and
    // from other tests running at the same time.
    std::vector<std::string> Environment = {"DISPLAY=" + Display, "HOME=" + MFolder.Path(),
                                            "XDG_CONFIG_HOME=" + MFolder.Path(),
                                            "XDG_CACHE_HOME=" + MFolder.Path()};
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
      const std::string Variable = *Entry;
      if (Variable.rfind("DISPLAY=", 0) != 0 && Variable.rfind("HOME=", 0) != 0 &&
          Variable.rfind("XDG_CONFIG_HOME=", 0) != 0 && Variable.rfind("XDG_CACHE_HOME=", 0) != 0)
        Environment.push_back(Variable);
    }
    std::vector<char*> Argv, Envp;
    for (std::string& Argument : Arguments)
      Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    for (std::string& Variable : Environment)
      Envp.push_back(Variable.data());
    Envp.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&MProcess, Program.c_str(), &Actions, nullptr, Argv.data(), Envp.data()) != 0) {
      MProcess = -1;
      MReason = Name + " could not be started";
    }
    posix_spawn_file_actions_destroy(&Actions);
  }
  ~TWindowManager() { EndProgram(MProcess); }
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;

  bool IsRunning() {
    if (MProcess <= 0)
      return false;
    int Status = 0;
    if (waitpid(MProcess, &Status, WNOHANG) == MProcess) {
      MProcess = -1;
      MReason = MName + " ended at its start";
      return false;
    }
    return true;
  }
  const std::string& GetReason() const { return MReason; }

  // With the application made: waits, at most thirty seconds, until the
  // manager puts a frame around a window of its own; false when it never
  // does.
  bool WaitUntilManaging() {
    // A window mapped while the manager still starts may stay without a
    // frame: each probe is given a while, then a new one is mapped.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < Deadline && IsRunning()) {
      QWindow Probe;
      Probe.setGeometry(10, 10, 60, 40);
      Probe.show();
      const auto ProbeEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (std::chrono::steady_clock::now() < ProbeEnd && IsRunning()) {
        QCoreApplication::processEvents();
        const QMargins Frame = Probe.frameMargins();
        if (Probe.isExposed() && (Frame.top() > 0 || Frame.left() > 0))
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    if (MReason.empty())
      MReason = MName + " put no frame around a window";
    return false;
  }

private:
  std::string MName;
  std::string MReason;
  TScratchFolder MFolder;
  pid_t MProcess = -1;
};

} // namespace TestSupport
