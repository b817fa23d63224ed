// A menu bar on a real X server (Xvfb), with keys that the server delivers
// (xdotool): Alt and a letter reach the form's controls first and then the
// menu, though Qt's menu bar would take them before anyone else. Skipped
// where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Menus_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

class MenusOnARealDisplay : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  void SetUp() override {
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return;
    Form.reset(new TForm(nullptr));
    Form->SetName("MenuForm");
    Form->SetBounds(50, 50, 300, 200);
    Menu = new TMainMenu(Form.get());
    File = new TMenuItem(Form.get());
    File->SetCaption("&File");
    Menu->GetItems()->Add(File);
    auto* Open = new TMenuItem(Form.get());
    Open->SetCaption("&Open");
    Open->OnClick = [this](TObject*) { Calls.push_back("open"); };
    File->Add(Open);
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(8, 8, 120, 21);
    Form->SetMenu(Menu);
    Form->Show();
    Edit->SetFocus();
    ASSERT_TRUE(BecomesActive(WidgetOf(Form.get()))) << "the window did not become the active one";
  }
  void TearDown() override {
    Form.reset();
    if (App)
      TGuiTest::TearDown();
  }

  TOwned<TForm> Form;
  TMainMenu* Menu = nullptr;
  TMenuItem* File = nullptr;
  TEdit* Edit = nullptr;
  std::vector<std::string> Calls;
};

TEST_F(MenusOnARealDisplay, AltAndTheLetterOpenTheMenuAndTheNextLetterPicksTheItem) {
  Type({"alt+f"});
  EXPECT_TRUE(WaitFor([&] { return MenuOf(File)->isVisible(); })) << "the File menu did not open";
  Type({"o"});
  EXPECT_TRUE(WaitFor([&] { return !Calls.empty(); }));
  EXPECT_EQ(Calls, std::vector<std::string>{"open"});
  EXPECT_EQ(Edit->GetText(), "");
}

TEST_F(MenusOnARealDisplay, AControlsAcceleratorComesBeforeTheMenus) {
  auto* Find = new TButton(Form.get());
  Find->SetParent(Form.get());
  Find->SetBounds(8, 40, 75, 25);
  Find->SetCaption("&Find");
  int Clicks = 0;
  Find->OnClick = [&](TObject*) { ++Clicks; };
  Type({"alt+f"});
  EXPECT_TRUE(WaitFor([&] { return Clicks == 1; }));
  App->ProcessMessages();
  EXPECT_FALSE(MenuOf(File)->isVisible());
}

} // namespace
