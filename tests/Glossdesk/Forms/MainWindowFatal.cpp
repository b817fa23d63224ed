// The main window with the editor's real failure hooks, beside a stand-in
// reporter: EditorProgram's tests (StartTest.cpp) check how it reports and
// ends. Without an argument, a command handler throws in a window made here;
// with "slow-handler" or "hung-handler", it throws a standard exception
// whose message is a text of 2 MiB that is slow to read, or that hangs
// (tests/support/SlowText.h, as FatalRoads offers it).
// With one, the editor runs as its main function runs it (RunEditor, with
// the hooks its run holds) and a fatal road is taken on a thread of its own
// once the main window shows:
//   "thread": the GUI thread goes on;
//   "thread-then-gui": the GUI thread then fails an invariant of its own
//     while that report runs;
//   "thread-then-gui-after-report": it does so once the reporter started;
//   "thread-after-run": the editor is closed at once, and the road is taken
//     once its run has returned.
// The file "road" in the folder FATAL_MARKERS is made as the thread's road
// is taken, "exit" by an exit handler (which the normal exit alone runs).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Glossdesk/Start.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Testing.h"
#include "tests/support/SlowText.h"

namespace {

std::string Mode;

const char* SlowText = nullptr;

class ESlow : public std::exception {
public:
  const char* what() const noexcept override { return SlowText; }
};

std::string Marker(const char* Name) {
  const char* Folder = std::getenv("FATAL_MARKERS");
  return Folder != nullptr ? std::string(Folder) + "/" + Name : std::string();
}

void Mark(const char* Name) {
  if (FILE* File = std::fopen(Marker(Name).c_str(), "w"))
    std::fclose(File);
}

// Waits for a file that another thread or process makes.
void WaitFor(const std::string& Path) {
  for (int Round = 0; Round < 2000 && !std::filesystem::exists(Path); ++Round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A failed invariant on a thread of its own, the file "road" made once its
// road is taken.
void FailOnAThread() {
  std::thread([] {
    TRACK("FailOnAThread");
    EndWithFatalReport(
        [] {
          Mark("road");
          // The report goes on a while: what the GUI thread and main do
          // meanwhile comes first.
          std::this_thread::sleep_for(std::chrono::seconds(1));
          return Glossdesk::ComposeInvariantText("false", "Failed on a thread.", "F", "Module", 1);
        },
        &Glossdesk::GetProgramInfo);
  }).detach();
}

// Takes the mode's steps on the GUI thread once the main window shows.
class TOnShow : public ClassLib::AScreenHook {
public:
  void FormVisibilityChanged(ClassLib::TCustomForm& Form, bool Visible) override {
    if (!Visible || MDone || &Form != Glossdesk::MainForm)
      return;
    MDone = true;
    if (Mode == "thread-after-run") {
      ClassLib::Application->Terminate();
      return;
    }
    FailOnAThread();
    if (Mode == "thread-then-gui")
      WaitFor(Marker("road"));
    else if (Mode == "thread-then-gui-after-report")
      WaitFor(std::getenv("FAULTPOST_STANDIN_RECORD"));
    else
      return;
    InvariantTest("false", "Failed on the GUI thread.", "F", "Module", 2);
  }

private:
  bool MDone = false;
};

} // namespace

int main(int argc, char** argv) {
  Glossdesk::SetCommandLine(1, argv);
  Glossdesk::InstallFailureHooks();
  std::atexit([] { Mark("exit"); });
  Mode = argc > 1 ? argv[1] : "";
  const bool Slow = Mode == "slow-handler";
  if (Slow || Mode == "hung-handler") {
    std::string Reason;
    SlowText = TestSupport::MakeSlowText(std::size_t(2) << 20, std::chrono::milliseconds(400),
                                         Slow ? SIZE_MAX : 4, Reason);
    if (SlowText == nullptr) {
      std::fprintf(stderr, "%s\n", Reason.c_str());
      return 16;
    }
  } else if (!Mode.empty()) {
    TOnShow OnShow;
    ClassLib::AddScreenHook(&OnShow);
    int Arguments = 1;
    const int ExitCode = Glossdesk::RunEditor(Arguments, argv);
    if (Mode == "thread-after-run") {
      FailOnAThread();
      WaitFor(Marker("road"));
    }
    return ExitCode;
  }
  int Arguments = 1;
  ClassLib::TApplication Application(Arguments, argv);
  Application.SetShowMainForm(false);
  Application.CreateForm(Glossdesk::GlobalsModule);
  Application.CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  Glossdesk::MainForm->OpenAction->OnExecute = [](ClassLib::TObject*) {
    if (SlowText != nullptr)
      throw ESlow();
    throw std::runtime_error("The handler failed.");
  };
  // Ctrl+O as the user presses it: the exception leaves the handler.
  ClassLib::Testing::PressKey(Glossdesk::MainForm, 'O', {ClassLib::ssCtrl});
  return 0; // not reached: the report ends the process
}
