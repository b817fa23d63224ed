// A run of the main window whose command handler throws, with the editor's
// real failure hooks, beside a stand-in reporter: MainWindowFatalTest checks
// that it reports and ends with code 3. With the argument "thread", an
// invariant fails on a thread of its own while the window runs.
#include <cstring>
#include <stdexcept>
#include <thread>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Glossdesk/Start.h"
#include "Platform/ClassLib/Testing.h"

int main(int argc, char** argv) {
  Glossdesk::SetCommandLine(1, argv);
  Glossdesk::InstallFailureHooks();
  ClassLib::TApplication Application(argc, argv);
  // As the editor's run holds it.
  const Glossdesk::TFatalExitHook FatalExit;
  Application.SetShowMainForm(false);
  Application.CreateForm(Glossdesk::GlobalsModule);
  Application.CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  Glossdesk::MainForm->OpenAction->OnExecute = [](ClassLib::TObject*) {
    throw std::runtime_error("The handler failed.");
  };
  if (argc > 1 && std::strcmp(argv[1], "thread") == 0) {
    std::thread([] { InvariantTest("false", "Failed on a thread.", "F", "Module", 1); }).detach();
    Application.Run();
    return 0; // not reached
  }
  // Ctrl+O as the user presses it: the exception leaves the handler.
  ClassLib::Testing::PressKey(Glossdesk::MainForm, 'O', {ClassLib::ssCtrl});
  return 0; // not reached: the report ends the process
}
