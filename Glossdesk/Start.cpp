#include "Glossdesk/Start.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Componentsavers.h"
#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/ProjectFiles.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Glossdesk/Forms/SplashGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Display.h"
#include "Platform/System/Instances.h"

namespace Glossdesk {

namespace {

const char* const NoDisplayText = "Glossdesk: No display is available to show the editor";

} // namespace

void ProcessApplicationMessages() {
  if (ClassLib::Application != nullptr)
    ClassLib::Application->ProcessMessages();
}

void CreateRunningFlagMutexes() {
  // Per-user files in the runtime folder, readable by their user alone; the
  // program never looks at them.
  Platform::CreateRunningFlag("GlossdeskRunningFlagMutex");
  Platform::CreateRunningFlag("Global\\GlossdeskRunningFlagMutex");
}

void RegisterComponentSavers() {
  TRACK("RegisterComponentSavers");
  TFormStateSaver::RegisterComponentSaver(&SaverClass<TFormSaver>);
  TFormStateSaver::RegisterComponentSaver(&SaverClass<TSplitterSaver>);
  TFormStateSaver::RegisterComponentSaver(&SaverClass<TPageControlSaver>);
}

bool CheckDesktopArea(const ClassLib::TRect& WorkArea) {
  if (WorkArea.Width() >= MinimumDesktopWidth && WorkArea.Height() >= MinimumDesktopHeight)
    return true;
  ShowErrorMessage("The minimum desktop area is to small for running " + GetProgramName() +
                       ".\nMinimum size is " + std::to_string(MinimumDesktopWidth) + " by " +
                       std::to_string(MinimumDesktopHeight) +
                       " pixels.\nTry increasing your screen resolution.",
                   "Could not start " + GetProgramName());
  return false;
}

void CreateEditorForms(ClassLib::TApplication& Application,
                       std::unique_ptr<ClassLib::TForm, ClassLib::TComponentFree>& Splash) {
  // What the start stores goes to the settings file in one replacement, as
  // a command's does.
  ClassLib::TRegistryBatch Settings;
  Application.CreateForm(GlobalsModule);
  // Owned by the application as CreateForm would, but not made through it:
  // the first form made that way becomes the application's main form, which
  // must be the editor's window (the splash enables it, dialogs centre on it).
  SearchForm = new TSearchForm(&Application);
  if (ShowSplashScreen()) {
    Splash.reset(new TSplashForm());
    Splash->Show();
    Splash->Update();
  }
  Application.CreateForm(MainForm);
  TRACK("WinMain");
  if (Splash) {
    // The splash enables the main window again when it closes.
    MainForm->SetEnabled(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  MainForm->Initialize();
  // Written before the run, whose commands write theirs on their own; a
  // failure is told, now that the main window is there. The program's key,
  // made at the first start, is opened to write: a settings file that can
  // be neither read nor written is told now, not at the first setting that
  // a command stores.
  try {
    ClassLib::TRegistry Registry;
    Registry.OpenKeyForWriting(GlobalsModule->RegistryKey->GetKey());
    Settings.Commit();
  } catch (const ClassLib::ERegistryException& E) {
    TellSettingsNotSaved(E);
  }
}

int RunEditor(int& argc, char** argv) {
  std::vector<std::string> Arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string Reason;
  if (!Platform::IsDisplayAvailable(Arguments, Reason)) {
    std::fprintf(stderr, "%s (%s).\n", NoDisplayText, Reason.c_str());
    return ExitNoDisplay;
  }
  ClassLib::SetDisplayFailure(NoDisplayText, ExitNoDisplay);
  std::optional<ClassLib::TApplication> Application;
  Application.emplace(argc, argv);
  const TApplicationMessagesHook Messages;
  const TFatalExitHook FatalExit;
  // What the settings file could not take, or held damaged, is told in a
  // box, from the start's first setting on.
  InstallSettingsNotices();
  Application->SetTitle(GetProgramTitle());
  // The primary screen's work area decides.
  const std::vector<ClassLib::TRect> WorkAreas = ClassLib::Screen->GetMonitorWorkAreas();
  if (!CheckDesktopArea(WorkAreas.empty() ? ClassLib::Screen->GetWorkAreaRect()
                                          : WorkAreas.front()))
    return ExitDesktopSmall;
  // The work copies of editors that ended without closing their projects.
  RemoveLeftoverWorkCopies();
  RegisterComponentSavers();
  Application->Initialize();
  Application->SetShowMainForm(false);
  std::unique_ptr<ClassLib::TForm, ClassLib::TComponentFree> Splash;
  CreateEditorForms(*Application, Splash);
  // From the loop's end on, a fatal road of another thread ends the process
  // itself, with its report and code, however far the ending has come, the
  // libraries' own clean-up included: the normal exit waits for it at its
  // very end (Platform::HoldForFatalRoad), all but its last microseconds.
  Application->Run();
  {
    TRACK("WinMain");
    MainForm->Free();
    MainForm = nullptr;
  }
  {
    TRACK("WinMain");
    GlobalsModule->Free();
    GlobalsModule = nullptr;
  }
  Splash.reset();
  return ExitNormal;
}

} // namespace Glossdesk
