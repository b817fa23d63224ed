// The editor's dialogs on a real X server (Xvfb), driven by keys alone that
// the server delivers (xdotool): the tab order as designed, a focus mark that
// shows on every control that takes the focus (the window looks different
// after each Tab), Enter, Esc and the accelerators. Skipped where Xvfb or
// xdotool is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Glossdesk/Forms/AboutGUI.h"
#include "Glossdesk/Forms/AddLangGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Glossdesk/Forms/SplashGUI.h"
#include "Glossdesk/Forms/StartUpFlag.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/DialogTest.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/XWindows.h"

using namespace ClassLib;
using namespace Glossdesk;
using TestSupport::TOwned;

namespace {

class DialogsOnARealDisplay : public TestSupport::TRealDisplayTest<DialogTest::TDialogTest> {
protected:
  void TearDown() override {
    if (App)
      TDialogTest::TearDown();
  }

  // Waits for the shown form to hold the keyboard, then walks the tab order
  // by Tab: each stop must be the next control of Order, back to the first,
  // and each must show that it has the keyboard.
  void WalkTabOrder(TCustomForm& Form, const std::vector<TWinControl*>& Order) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Form))) << "the dialog did not become the active window";
    ASSERT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Order.front(); }));
    std::vector<TWinControl*> Stops(Order.begin() + 1, Order.end());
    Stops.push_back(Order.front());
    ExpectTabWalks(Stops);
  }

  // Runs Keys once the form is up, inside its modal loop, and waits for the
  // modal result.
  void Drive(const std::string& FormName, const std::function<void(TCustomForm&)>& Keys) {
    Modals->Expect(FormName, [this, Keys](TCustomForm& Form) {
      Keys(Form);
      EXPECT_TRUE(WaitFor([&] { return Form.GetModalResult() != mrNone; }))
          << "the keys did not end the dialog";
    });
  }
};

TEST_F(DialogsOnARealDisplay, DefaultLanguageByKeys) {
  TOwned<TSelectDefaultLangForm> Form(new TSelectDefaultLangForm());
  Drive("SelectDefaultLangForm", [&](TCustomForm& Shown) {
    WalkTabOrder(Shown, {Form->LangCB, Form->OKBtn, Form->CancelBtn});
    Type({"Down"});
    EXPECT_TRUE(WaitFor([&] { return Form->LangCB->GetText() != "English"; }));
    Type({"Return"});
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_NE(Form->GetLanguage(), "EN");
  Drive("SelectDefaultLangForm", [&](TCustomForm& Shown) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
    Type({"alt+c"});
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(DialogsOnARealDisplay, AddLanguageByKeys) {
  Translation::TTranslationProject& Project = MakeProject("EN", {});
  TOwned<TAddLangForm> Form(new TAddLangForm(Project));
  Boxes->Expect("Invalid Selection", "The language 'English' already exists in the project.",
                Utils::IDOK);
  Drive("AddLangForm", [&](TCustomForm& Shown) {
    WalkTabOrder(Shown, {Form->LangCB, Form->OKBtn, Form->CancelBtn});
    // OK pressed by its key: after the warning the language box has the
    // keyboard again, for another language.
    Type({"Tab", "space"});
    EXPECT_TRUE(WaitFor([&] { return Boxes->GetShown().size() == 1; }));
    EXPECT_EQ(Shown.GetModalResult(), mrNone);
    EXPECT_TRUE(WaitFor([&] { return Form->LangCB->Focused(); }))
        << "the keyboard is not back in the language box";
    Type({"Down", "alt+o"});
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_NE(Form->GetLanguage(), "EN");
}

// Opened by the mouse (no key used yet), the language box that has the
// keyboard shows it at once: it looks otherwise than once the keyboard has
// left it.
TEST_F(DialogsOnARealDisplay, TheLanguageBoxShowsTheKeyboardAtOnce) {
  Translation::TTranslationProject& Project = MakeProject("EN", {});
  TOwned<TSelectDefaultLangForm> DefaultForm(new TSelectDefaultLangForm());
  TOwned<TAddLangForm> AddForm(new TAddLangForm(Project));
  const struct {
    TCustomForm* Form;
    TComboBox* Box;
  } Cases[] = {{DefaultForm.get(), DefaultForm->LangCB}, {AddForm.get(), AddForm->LangCB}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Form->GetName());
    Drive(Case.Form->GetName(), [&](TCustomForm& Shown) {
      ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
      ASSERT_TRUE(WaitFor([&] { return Case.Box->Focused(); }));
      const QImage WithTheKeyboard = SettledScreenOf(WidgetOf(Case.Box));
      Type({"Tab"});
      ASSERT_TRUE(WaitFor([&] { return !Case.Box->Focused(); }));
      EXPECT_NE(SettledScreenOf(WidgetOf(Case.Box)), WithTheKeyboard)
          << "the box showed nothing of the keyboard when the dialog opened";
      Type({"Escape"});
    });
    EXPECT_EQ(Case.Form->ShowModal(), mrCancel);
  }
}

TEST_F(DialogsOnARealDisplay, ExportLanguageByKeys) {
  Translation::TTranslationProject& Project = MakeProject("EN", {"DE", "FR"});
  TOwned<TSelectExportLangForm> Form(new TSelectExportLangForm(Project));
  Drive("SelectExportLangForm", [&](TCustomForm& Shown) {
    WalkTabOrder(Shown, {Form->OKBtn, Form->CancelBtn, Form->LanguagesLB});
    Type({"Tab", "Tab", "Down"});
    EXPECT_TRUE(WaitFor([&] { return Form->LanguagesLB->GetItemIndex() == 1; }));
    Type({"Return"});
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(Form->GetLanguage(), "FR");
}

TEST_F(DialogsOnARealDisplay, SearchByKeys) {
  TSearchForm* Form = nullptr;
  App->CreateForm(Form);
  Drive("SearchForm", [&](TCustomForm& Shown) {
    WalkTabOrder(Shown, {Form->SearchCB, Form->SearchIDRB, Form->OKBtn, Form->CancelBtn});
    Type({"a", "b", "c", "Tab", "Down"});
    EXPECT_TRUE(WaitFor([&] { return Form->SearchTextRB->GetChecked(); }));
    Type({"Return"});
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(Form->GetSearchText(), "abc");
  EXPECT_EQ(Form->GetSearchMode(), 1);
  Drive("SearchForm", [&](TCustomForm& Shown) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
    Type({"Escape"});
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(DialogsOnARealDisplay, AboutClosesByEsc) {
  TOwned<TAboutForm> Form(new TAboutForm());
  Drive("AboutForm", [&](TCustomForm& Shown) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
    Type({"Escape"});
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(DialogsOnARealDisplay, ASplashClosesAtAKeyOnceStarted) {
  TForm* MainForm = nullptr;
  App->CreateForm(MainForm);
  MainForm->SetEnabled(false);
  TOwned<TSplashForm> Splash(new TSplashForm());
  Splash->Show();
  int Keys = 0;
  const TKeyPressEvent KeyPress = Splash->OnKeyPress;
  Splash->OnKeyPress = [&](TObject* Sender, char16_t& Key) {
    ++Keys;
    RaiseEvent(Sender, KeyPress, Sender, Key);
  };
  ASSERT_TRUE(BecomesActive(WidgetOf(Splash.get())));
  Type({"space"});
  ASSERT_TRUE(WaitFor([&] { return Keys == 1; }));
  EXPECT_TRUE(Splash->GetVisible()) << "closed while the editor was starting";
  ClearStartingUp();
  Type({"space"});
  EXPECT_TRUE(WaitFor([&] { return !Splash->GetVisible(); }));
  EXPECT_TRUE(MainForm->GetEnabled());
  Glossdesk::Testing::SetStartingUp(true);
}

// Under a window manager, which frames the dialog: however the search
// dialog is closed, by Esc, Enter or a button's accelerator, it comes back
// at its designed size with its controls in place.
class DialogsUnderAWindowManager : public DialogsOnARealDisplay,
                                   public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    SetUpUnderAWindowManager(GetParam());
    if (IsSkipped() || HasFatalFailure())
      return;
    App->CreateForm(Main);
    Main->SetBounds(20, 20, 500, 400);
    Main->Show();
    ASSERT_TRUE(BecomesActive(WidgetOf(Main)));
    // Framed where it was put, as a user finds it before opening a dialog:
    // until the manager has moved the framed window there, what the window
    // knows of its place is the manager's passing one.
    ASSERT_TRUE(WaitFor([&] {
      const QWidget* Window = WidgetOf(Main);
      return Window->windowHandle()->frameMargins().top() > 0 &&
             Window->frameGeometry().topLeft() == QPoint(20, 20) && Main->GetTop() == 20;
    })) << "the main window's frame stands at "
        << WidgetOf(Main)->frameGeometry().x() << ", " << WidgetOf(Main)->frameGeometry().y();
  }

  TForm* Main = nullptr;
};

TEST_P(DialogsUnderAWindowManager, TheSearchDialogKeepsItsSizeHoweverItIsClosed) {
  TSearchForm* Form = nullptr;
  App->CreateForm(Form);
  for (const char* Key : {"alt+c", "alt+o", "Escape", "Return", "alt+c"}) {
    SCOPED_TRACE(Key);
    Drive("SearchForm", [&](TCustomForm& Shown) {
      ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
      EXPECT_EQ(Shown.GetClientWidth(), 228);
      EXPECT_EQ(Shown.GetClientHeight(), 158);
      QWidget* Window = WidgetOf(&Shown);
      EXPECT_EQ(Window->size(), QSize(228, 158)) << "the window's client area";
      // The buttons stand inside it, where they were designed.
      EXPECT_EQ(Form->CancelBtn->GetBoundsRect(), Bounds(145, 128, 75, 25));
      Type({Key});
    });
    Form->ShowModal();
    App->ProcessMessages();
  }
}

// The search dialog stands centred on the main window, frame and all, the
// first time as every time after.
TEST_P(DialogsUnderAWindowManager, TheSearchDialogIsCentredOnTheWindowEveryTime) {
  TSearchForm* Form = nullptr;
  App->CreateForm(Form);
  const QPoint Middle = WidgetOf(Main)->frameGeometry().center();
  for (int Showing = 1; Showing <= 2; ++Showing) {
    SCOPED_TRACE(Showing);
    Drive("SearchForm", [&](TCustomForm& Shown) {
      ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
      QWidget* Window = WidgetOf(&Shown);
      ASSERT_TRUE(WaitFor([&] { return Window->windowHandle()->frameMargins().top() > 0; }));
      // Placed once its frame is known: the first time the manager tells it.
      WaitFor([&] {
        const QPoint Off = Window->frameGeometry().center() - Middle;
        return std::abs(Off.x()) <= 1 && std::abs(Off.y()) <= 1;
      });
      const QRect Frame = Window->frameGeometry();
      EXPECT_LE(std::abs(Frame.center().x() - Middle.x()), 1) << "at " << Frame.x();
      EXPECT_LE(std::abs(Frame.center().y() - Middle.y()), 1)
          << "at " << Frame.y() << ", " << Frame.height() << " high; the window's middle "
          << Middle.y();
      Type({"Escape"});
    });
    Form->ShowModal();
    App->ProcessMessages();
  }
}

// The window manager may offer to minimise a dialog that has no such
// button (openbox does). Minimised all the same, the search dialog comes
// back at once with the keyboard, and so does the main window that the
// manager took along: Esc still ends the dialog.
TEST_P(DialogsUnderAWindowManager, AMinimisedDialogComesBackWithTheKeyboard) {
  if (!TestSupport::HasXWindowTools())
    GTEST_SKIP() << "no programs that read window properties (xprop, xwininfo) are installed";
  TSearchForm* Form = nullptr;
  App->CreateForm(Form);
  Drive("SearchForm", [&](TCustomForm& Shown) {
    QWidget* Window = WidgetOf(&Shown);
    ASSERT_TRUE(BecomesActive(Window));
    ASSERT_TRUE(MinimiseByTheWindowManager(Window)) << "the window manager did not minimise it";
    EXPECT_TRUE(ComesBackWithTheKeyboard(Window)) << "the dialog stayed minimised";
    EXPECT_EQ(TestSupport::WindowManagerState(static_cast<unsigned long>(WidgetOf(Main)->winId())),
              "Normal");
    Type({"Escape"});
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

INSTANTIATE_TEST_SUITE_P(Managers, DialogsUnderAWindowManager, ::testing::Values("openbox", "twm"));

} // namespace
