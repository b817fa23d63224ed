// The main window on a real X server (Xvfb), driven by keys that the server
// delivers (xdotool): a new project, saved under a name, the window closed,
// and the project opened again from the reopen list. Skipped where Xvfb or
// xdotool is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/Process.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/Glossdesk/Forms/MainWindowOnScreen.h"
#include "tests/support/RealDisplay.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

class MainWindowOnARealDisplay : public TMainWindowOnScreen<TMainWindowTest> {
protected:
  // Ctrl+N, and Enter in the default-language dialog that it opens (English
  // is offered first).
  void NewByKeys() {
    Modals->Expect("SelectDefaultLangForm", [this](TCustomForm& Dialog) {
      ASSERT_TRUE(BecomesActive(WidgetOf(&Dialog)))
          << "the language dialog did not get the keyboard";
      Type({"Return"});
      EXPECT_TRUE(WaitFor([&] { return Dialog.GetModalResult() != mrNone; }))
          << "Enter did not end the dialog";
    });
    Type({"ctrl+n"});
  }
};

TEST_F(MainWindowOnARealDisplay, NewSaveAsCloseAndReopenByKeys) {
  NewByKeys();
  ASSERT_TRUE(WaitFor([&] { return Project() != nullptr; })) << "Ctrl+N made no project";
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [New Project]");
  // The tree has the focus: the user can go on by keys at once.
  EXPECT_TRUE(Window->ProjectView->Focused());
  Modify();
  const std::string Target = Files + "/ByKeys.ctrprj";
  Dialogs().Expect("Save Translation Project", {Target});
  // Save of a project without a file of its own asks for one.
  Type({"ctrl+s"});
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Target) && !Project()->IsModified(); }));
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [ByKeys]");

  // File menu by Alt+F; Exit is its last item, one up from the first.
  Type({"alt+f"});
  Type({"Up", "Return"});
  ASSERT_TRUE(WaitFor([&] { return App->GetTerminated(); })) << "Exit did not end the program";
  Window->Free();
  Window = nullptr;

  // The next start: Ctrl+L opens the newest file of the reopen list.
  MakeWindow();
  ASSERT_TRUE(BecomesActive(WidgetOf(Window)));
  ASSERT_EQ(Window->GetReopenList()->Count(), 1);
  Type({"ctrl+l"});
  ASSERT_TRUE(WaitFor([&] { return Project() != nullptr; })) << "Ctrl+L opened nothing";
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Target);
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [ByKeys]");
}

// A dialog that a command of the main window opens is drawn on the screen,
// not only in Qt's own picture of it.
TEST_F(MainWindowOnARealDisplay, ADialogOpenedByAShortcutIsDrawnOnTheScreen) {
  double Differing = 1.0;
  Modals->Expect("SelectDefaultLangForm", [&](TCustomForm& Dialog) {
    QWidget* Widget = WidgetOf(&Dialog);
    ASSERT_TRUE(BecomesActive(Widget));
    WaitFor([&] { return DifferingShare(Widget) < 0.01; });
    Differing = DifferingShare(Widget);
    Type({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return Dialog.GetModalResult() != mrNone; }));
  });
  Type({"ctrl+n"});
  ASSERT_TRUE(WaitFor([&] { return Modals->GetPendingCount() == 0; })) << "Ctrl+N opened no dialog";
  EXPECT_LT(Differing, 0.01) << "the screen does not show what the dialog draws";
}

TEST_F(MainWindowOnARealDisplay, F10AndTabReachTheMenuTheTreeAndThePages) {
  NewByKeys();
  ASSERT_TRUE(WaitFor([&] { return Project() != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  // Tab goes from the tree straight to the first field of the page: the
  // page controls, which show no focus, are no stop on the way.
  Type({"Tab"});
  EXPECT_TRUE(WaitFor([&] { return Window->ProjectIDEdit->Focused(); }))
      << "Tab did not reach the identifier";
  Type({"shift+Tab"});
  EXPECT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  // Backwards from the tree to the last field of the page: the tool bar,
  // whose buttons take no keys, is no stop.
  Type({"shift+Tab"});
  EXPECT_TRUE(WaitFor([&] { return Window->LanguagesLB->Focused(); }))
      << "Shift+Tab did not reach the languages";
  Type({"Tab"});
  EXPECT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  // F10 selects the menu bar; Down opens the selected menu.
  Type({"F10"});
  EXPECT_TRUE(WaitFor([&] { return Window->MainMenu->IsBarSelected(); }))
      << "F10 did not select the menu bar";
  Type({"Down"});
  EXPECT_TRUE(WaitFor([&] {
    QWidget* Popup = QApplication::activePopupWidget();
    return Popup != nullptr && Popup->isVisible();
  })) << "Down opened no menu";
  Type({"Escape", "Escape"});
}

// Under a window manager, which gives a new window the keyboard unless the
// window declines it.
class ProgressUnderAWindowManager : public TestSupport::TRealDisplayTest<TMainWindowTest> {
protected:
  void SetUp() override {
    SetUpUnderAWindowManager("openbox");
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(BecomesActive(WidgetOf(Window)));
  }
};

// The progress form shows while a long command works but never takes the
// keyboard: keys typed meanwhile belong to the window, and it keeps them
// once the work is done.
TEST_F(ProgressUnderAWindowManager, TheProgressFormNeverTakesTheKeyboard) {
  const std::string Path = Files + "/Long.ctrprj";
  {
    Translation::TTranslationProject Project(Path, "en");
    Project.AddForm("Main");
    for (int Index = 0; Index < 200; ++Index)
      Project.GetForm(0)->AddComponent(
          Translation::TComponent("Label" + std::to_string(Index), "TLabel"));
    Project.Close();
  }
  const auto MainWindow = static_cast<unsigned long>(WidgetOf(Window)->winId());
  const auto Interval = Progress::GetHeartbeatInterval();
  Progress::SetHeartbeatInterval(std::chrono::microseconds(0));
  // Where the keyboard is while the progress form shows: read once, after
  // long enough for the window manager to have given the form the keyboard,
  // as it does to an ordinary window.
  std::vector<unsigned long> Focus;
  const Progress::THeartbeatHandler Before = Progress::SetHeartbeatHandler([&] {
    TCustomForm* Progress = nullptr;
    for (int Index = 0; Index < Screen->GetFormCount(); ++Index)
      if (Screen->GetForm(Index)->GetName() == "ProgressForm")
        Progress = Screen->GetForm(Index);
    if (!Focus.empty() || Progress == nullptr || !Progress->GetVisible())
      return;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Focus.push_back(ServerFocus());
  });
  const bool Opened = Window->OpenProject(Path);
  Progress::SetHeartbeatHandler(Before);
  Progress::SetHeartbeatInterval(Interval);
  ASSERT_TRUE(Opened);
  EXPECT_EQ(Focus, std::vector<unsigned long>{MainWindow});
  EXPECT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  EXPECT_EQ(Screen->GetActiveForm(), Window);
  EXPECT_EQ(ServerFocus(), MainWindow);
}

} // namespace
} // namespace MainWindowTests
