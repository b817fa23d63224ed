// A run of the main window whose command handler throws, with the editor's
// real failure hooks, beside a stand-in reporter: MainWindowFatalTest checks
// that it reports and ends with code 3.
#include <stdexcept>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Platform/ClassLib/Testing.h"

int main(int argc, char** argv) {
  Glossdesk::SetCommandLine(1, argv);
  Glossdesk::InstallFailureHooks();
  ClassLib::TApplication Application(argc, argv);
  Application.SetShowMainForm(false);
  Application.CreateForm(Glossdesk::GlobalsModule);
  Application.CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  Glossdesk::MainForm->OpenAction->OnExecute = [](ClassLib::TObject*) {
    throw std::runtime_error("The handler failed.");
  };
  // Ctrl+O as the user presses it: the exception leaves the handler.
  ClassLib::Testing::PressKey(Glossdesk::MainForm, 'O', {ClassLib::ssCtrl});
  return 0; // not reached: the report ends the process
}
