#pragma once

// The desktop's screen reader, Orca, on a test's private accessibility bus
// and X server, for the life of the object, and what it says. Orca is run
// without a speech server: every utterance that it would hand to one it
// writes to its debug log ("SPEECH OUTPUT: '...'"), which this class reads;
// no speech dispatcher is started (its start command is one that does not
// exist). Orca refuses to start beside another Orca of the same user on the
// machine; it runs in a process world of its own (a PID namespace with its
// own /proc, through unshare) so that it sees none. Where Orca or unshare is
// missing, or Orca does not start, GetReason() says why.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AccessibilityBus.h"
#include "tests/support/Programs.h"

namespace TestSupport {

class TOrca {
public:
  // Starts Orca on Bus, its settings and log in Folder, and waits (up to
  // Limit) until it says that it is on.
  TOrca(TAccessibilityBus& Bus, const std::string& Folder, std::chrono::seconds Limit)
      : MLog(Folder + "/orca-debug.log"), MOutput(Folder + "/orca-output.txt") {
    const std::string Orca = FindProgram("orca");
    const std::string Unshare = FindProgram("unshare");
    if (Orca.empty() || Unshare.empty()) {
      MReason = Orca.empty() ? "no screen reader (orca) is installed"
                             : "no program to give Orca a process world of its own (unshare)";
      MMissing = true;
      return;
    }
    const std::string Settings = Folder + "/orca-settings";
    std::filesystem::create_directories(Settings);
    // Orca reads this file of the user's own as it starts: its log holds
    // what it says and the events it takes, written line by line, so that
    // what it said can be read at once.
    std::ofstream(Settings + "/orca-customizations.py")
        << "import orca.debug\n"
           "orca.debug.debugLevel = orca.debug.LEVEL_INFO\n"
           "if orca.debug.debugFile:\n"
           "    orca.debug.debugFile.reconfigure(line_buffering=True)\n";
    std::vector<std::string> Arguments = {Unshare, "--pid", "--fork", "--mount-proc",
                                          "--kill-child=SIGKILL"};
    // Without the right to make namespaces, a user namespace of the same
    // user gives it.
    if (geteuid() != 0)
      Arguments.insert(Arguments.begin() + 1, {"--user", "--map-current-user"});
    Arguments.insert(Arguments.end(), {Orca, "--user-prefs", Settings, "--disable", "braille",
                                       "--debug-file", MLog});
    MProcess =
        Bus.StartProgram(Arguments,
                         {"SPEECHD_ADDRESS=unix_socket:" + Folder + "/no-speech-dispatcher.sock",
                          "SPEECHD_CMD=" + Folder + "/no-speech-dispatcher"},
                         MOutput);
    if (MProcess <= 0) {
      MReason = "Orca could not be started";
      return;
    }
    if (WaitUntilSaid("Screen reader on", 0, Limit) == 0)
      MReason = "Orca did not come on (" + LogLastMoved() + "); it wrote:\n" + ReadFile(MOutput);
  }

  ~TOrca() {
    if (MProcess > 0) {
      // Orca goes with the process that made its process world.
      kill(MProcess, SIGKILL);
      waitpid(MProcess, nullptr, 0);
    }
  }
  TOrca(const TOrca&) = delete;
  TOrca& operator=(const TOrca&) = delete;

  // Whether Orca and unshare are installed; when they are, an Orca that
  // does not come on is a failure of the test, not a reason to skip it.
  bool IsInstalled() const { return !MMissing; }
  bool IsRunning() const { return MReason.empty(); }
  const std::string& GetReason() const { return MReason; }

  // Everything Orca has said so far, one utterance an entry, in its order.
  const std::vector<std::string>& Said() const {
    std::ifstream Log(MLog, std::ios::binary);
    Log.seekg(MRead);
    std::string Line;
    // Only whole lines: Orca may be writing the last one.
    while (std::getline(Log, Line) && !Log.eof()) {
      MRead += static_cast<std::streamoff>(Line.size() + 1);
      const std::string Mark = "SPEECH OUTPUT: '";
      if (const std::size_t At = Line.find(Mark); At != std::string::npos)
        MSaid.push_back(Utterance(Line.substr(At + Mark.size())));
    }
    return MSaid;
  }

  // Waits until Orca has said Text (with or without the full stop that it
  // puts where it pauses) as its From-th utterance or a later one, up to
  // Limit; the number of the utterance after it, or 0 when it did not.
  std::size_t WaitUntilSaid(const std::string& Text, std::size_t From,
                            std::chrono::seconds Limit) const {
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (true) {
      const std::vector<std::string>& Now = Said();
      for (std::size_t Index = From; Index < Now.size(); ++Index)
        if (Now[Index] == Text || Now[Index] == Text + ".")
          return Index + 1;
      if (std::chrono::steady_clock::now() >= End || !IsAlive())
        return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // What Orca has said from its From-th utterance on, one a line, quoted,
  // for a failure's message.
  std::string SaidSince(std::size_t From) const {
    const std::vector<std::string>& Now = Said();
    std::string Lines;
    for (std::size_t Index = From; Index < Now.size(); ++Index)
      Lines += "  \"" + Now[Index] + "\"\n";
    return Lines.empty() ? "  (nothing)\n" : Lines;
  }

  // When Orca last wrote to its log, for a failure's message: a reader that
  // wrote nothing for long was starved or stuck, not waiting on the program
  // that it reads.
  std::string LogLastMoved() const {
    std::error_code Failed;
    const auto Written = std::filesystem::last_write_time(MLog, Failed);
    if (Failed)
      return "Orca's log cannot be read: " + Failed.message();
    const auto Ago = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::filesystem::file_time_type::clock::now() - Written);
    std::ostringstream Said;
    Said.precision(1);
    Said << std::fixed << "Orca's log last moved " << static_cast<double>(Ago.count()) / 1000
         << " s ago" << (IsAlive() ? "" : "; Orca has ended");
    return Said.str();
  }

  // Keeps Orca's log (what it said and the events that it took) as the
  // file Path, whose folder is made: the log goes with the test's scratch
  // folder. Whether it was kept.
  bool KeepLog(const std::string& Path) const {
    std::error_code Failed;
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), Failed);
    return !Failed && std::filesystem::copy_file(
                          MLog, Path, std::filesystem::copy_options::overwrite_existing, Failed);
  }

private:
  // The utterance of a log line's rest after its opening quote: up to the
  // closing quote before the voice that Orca writes after it ("{...}",
  // "[{...}]", or " {...}" after a key's name).
  static std::string Utterance(const std::string& Rest) {
    for (std::size_t Quote = Rest.rfind('\''); Quote != std::string::npos && Quote > 0;
         Quote = Rest.rfind('\'', Quote - 1)) {
      const std::string After = Rest.substr(Quote + 1);
      if (After.empty() || After[0] == '{' || After[0] == '[' || After.rfind(" {", 0) == 0)
        return Rest.substr(0, Quote);
    }
    return Rest;
  }

  // Whether Orca's process still runs; one that ended is let go of.
  bool IsAlive() const {
    if (MProcess > 0 && waitpid(MProcess, nullptr, WNOHANG) != 0)
      MProcess = -1;
    return MProcess > 0;
  }

  static std::string ReadFile(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
  }

  std::string MLog;
  std::string MOutput;
  std::string MReason;
  bool MMissing = false;
  mutable pid_t MProcess = -1;
  // How much of the log has been read, and the utterances in it.
  mutable std::streamoff MRead = 0;
  mutable std::vector<std::string> MSaid;
};

} // namespace TestSupport
