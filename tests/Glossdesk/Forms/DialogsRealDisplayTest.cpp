// The editor's dialogs on a real X server (Xvfb), driven by keys alone that
// the server delivers (xdotool): the tab order as designed, a focus mark that
// shows on every control that takes the focus (the window looks different
// after each Tab), Enter, Esc and the accelerators. Skipped where Xvfb or
// xdotool is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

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

  // What the X server shows of the form's window.
  static QImage Picture(TCustomForm& Form) {
    QWidget* Window = WidgetOf(&Form);
    return Window->screen()->grabWindow(Window->winId()).toImage();
  }

  // Waits for the shown form to hold the keyboard, then walks the tab order
  // by Tab: each stop must be the next control of Order, and the window must
  // look different at each.
  void WalkTabOrder(TCustomForm& Form, const std::vector<TWinControl*>& Order) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Form))) << "the dialog did not become the active window";
    ASSERT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Order.front(); }));
    for (std::size_t I = 1; I <= Order.size(); ++I) {
      TWinControl* Next = Order[I % Order.size()];
      const QImage Before = Picture(Form);
      Type({"Tab"});
      EXPECT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Next; }))
          << "Tab did not reach " << Next->GetName();
      EXPECT_TRUE(WaitFor([&] { return Picture(Form) != Before; }))
          << "the window looks the same with the focus on " << Next->GetName();
    }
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
    Type({"Return"});
    EXPECT_TRUE(WaitFor([&] { return Boxes->GetShown().size() == 1; }));
    EXPECT_EQ(Shown.GetModalResult(), mrNone);
    Type({"Down", "alt+o"});
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_NE(Form->GetLanguage(), "EN");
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
    KeyPress(Sender, Key);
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

} // namespace
