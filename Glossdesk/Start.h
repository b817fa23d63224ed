#pragma once

#include <memory>

#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Graphics.h"

// The editor's start, as its main function runs it.
namespace Glossdesk {

// The exit codes of the editor.
enum : int {
  ExitNormal = 0,       // the window was shown and closed
  ExitDesktopSmall = 1, // the desktop's work area is too small: nothing was shown
  ExitNoDisplay = 2,    // no display to show the window on
  ExitFatalError = 3,   // after a fatal error, reported through the reporter
};

// The least work area the main window needs.
constexpr int MinimumDesktopWidth = 550;
constexpr int MinimumDesktopHeight = 333;

// Whether a work area is large enough; otherwise the error box that says so
// is shown and false returned.
bool CheckDesktopArea(const ClassLib::TRect& WorkArea);

// While it lives, Set (a setter of FatalReport.h) has Handler installed;
// the handler it replaced comes back when it goes.
template <auto Set, auto Handler> class THandlerHook {
public:
  THandlerHook() : MReplaced(Set(Handler)) {}
  ~THandlerHook() { Set(MReplaced); }
  THandlerHook(const THandlerHook&) = delete;
  THandlerHook& operator=(const THandlerHook&) = delete;

private:
  decltype(Handler) MReplaced;
};

// Lets the application object process its pending events.
void ProcessApplicationMessages();

// A wait of ExecuteProcess that processes messages lets the application
// object process its pending events. The editor holds one for its run.
using TApplicationMessagesHook =
    THandlerHook<&SetProcessMessagesHandler, &ProcessApplicationMessages>;

// A fatal road taken on a thread other than the GUI's ends the process on
// the GUI's (ClassLib::ExitOnTheApplicationThread), where Qt's objects must
// go, while that thread can take the exit. The editor holds one for its run.
using TFatalExitHook = THandlerHook<&SetFatalExitHandler, &ClassLib::ExitOnTheApplicationThread>;

// The two running flags of the editor, per-user files that nothing looks at.
void CreateRunningFlagMutexes();
void RegisterComponentSavers();

// The editor's windows made as every start makes them, and the main window
// initialised; the splash, when one is shown, is left in Splash for the run.
// What the start stores, every default at the very first start, replaces the
// settings file once.
void CreateEditorForms(ClassLib::TApplication& Application,
                       std::unique_ptr<ClassLib::TForm, ClassLib::TComponentFree>& Splash);

// The editor from its application object to the end of its message loop and
// the teardown of its windows: returns the exit code. Exceptions leave it for
// the program's main function, which reports them.
int RunEditor(int& argc, char** argv);

} // namespace Glossdesk
