// A menu bar on a real X server (Xvfb), with keys that the server delivers
// (xdotool): Alt and a letter reach the form's controls first and then the
// menu, though Qt's menu bar would take them before anyone else. Skipped
// where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <string>
#include <vector>

#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Menus_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Platform/ClassLib/FormOnARealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

class MenusOnARealDisplay : public TestSupport::TFormOnARealDisplay {
protected:
  void SetUp() override {
    if (!MakeForm(Bounds(50, 50, 300, 200)))
      return;
    Form->SetName("MenuForm");
    Menu = new TMainMenu(Form.get());
    File = new TMenuItem(Form.get());
    File->SetCaption("&File");
    Menu->GetItems()->Add(File);
    auto* Open = new TMenuItem(Form.get());
    Open->SetCaption("&Open");
    Open->OnClick = [this](TObject*) { Calls.push_back("open"); };
    File->Add(Open);
    Form->SetMenu(Menu);
    ShowWithTheKeyboardInTheLine();
  }

  TMainMenu* Menu = nullptr;
  TMenuItem* File = nullptr;
  std::vector<std::string> Calls;
};

TEST_F(MenusOnARealDisplay, AltAndTheLetterOpenTheMenuAndTheNextLetterPicksTheItem) {
  Type({"alt+f"});
  EXPECT_TRUE(WaitFor([&] { return MenuOf(File)->isVisible(); })) << "the File menu did not open";
  Type({"o"});
  EXPECT_TRUE(WaitFor([&] { return !Calls.empty(); }));
  EXPECT_EQ(Calls, std::vector<std::string>{"open"});
  EXPECT_EQ(Line->GetText(), "");
}

// Opened by keys, a menu has its first item that runs highlighted: Enter
// runs it. A disabled first item and a separator are passed over.
TEST_F(MenusOnARealDisplay, AltAndTheLetterHighlightTheFirstEnabledItemForEnter) {
  auto* Disabled = new TMenuItem(Form.get());
  Disabled->SetCaption("&New");
  Disabled->SetEnabled(false);
  Disabled->OnClick = [this](TObject*) { Calls.push_back("new"); };
  File->Insert(0, Disabled);
  auto* Line = new TMenuItem(Form.get());
  Line->SetCaption("-");
  File->Insert(1, Line);
  Type({"alt+f"});
  ASSERT_TRUE(WaitFor([&] { return MenuOf(File)->isVisible(); })) << "the File menu did not open";
  EXPECT_EQ(MenuOf(File)->activeAction(), MenuOf(File)->actions().value(2));
  Type({"Return"});
  EXPECT_TRUE(WaitFor([&] { return !Calls.empty(); })) << "Enter ran nothing";
  EXPECT_EQ(Calls, std::vector<std::string>{"open"});
}

// F10 selects the bar as the class library does: the first title is
// highlighted and no menu opens; the edit keeps the focus but gets no keys;
// Down opens the menu and Enter runs its first item.
TEST_F(MenusOnARealDisplay, F10SelectsTheBarAndDownThenEnterRunTheFirstItem) {
  QMenuBar* Bar = MenuBarOf(Menu);
  Type({"F10"});
  ASSERT_TRUE(WaitFor([&] { return Bar->activeAction() == Bar->actions().value(0); }))
      << "F10 highlighted no title";
  Type({"x"});
  App->ProcessMessages();
  EXPECT_FALSE(MenuOf(File)->isVisible()) << "F10 only selects the bar";
  EXPECT_EQ(Line->GetText(), "") << "the keys go to the bar";
  EXPECT_TRUE(Line->Focused());
  Type({"Down"});
  ASSERT_TRUE(WaitFor([&] { return MenuOf(File)->isVisible(); })) << "Down opened no menu";
  Type({"Return"});
  EXPECT_TRUE(WaitFor([&] { return !Calls.empty(); })) << "Enter ran nothing";
  EXPECT_EQ(Calls, std::vector<std::string>{"open"});
  // Esc leaves the bar again: the next key is the edit's.
  Type({"F10", "Escape", "y"});
  EXPECT_TRUE(WaitFor([&] { return Line->GetText() == "y"; }));
  EXPECT_EQ(Bar->activeAction(), nullptr);
}

// The title that F10 selects is drawn in the selection colours, whatever the
// style: some draw a title selected only while its menu is open.
TEST_F(MenusOnARealDisplay, TheTitleThatF10SelectsIsDrawnSelectedWhateverTheStyle) {
  QMenuBar* Bar = MenuBarOf(Menu);
  const QString Before = QApplication::style()->name();
  for (const char* Style : {"Fusion", "Windows"}) {
    SCOPED_TRACE(Style);
    QStyle* Made = QStyleFactory::create(Style);
    if (Made == nullptr)
      continue;
    QApplication::setStyle(Made);
    App->ProcessMessages();
    const QColor Highlight = Bar->palette().color(QPalette::Highlight);
    // The share of the first title's pixels in the selection colour.
    const auto Selected = [&] {
      return ShareInColour(ScreenOf(Bar).copy(Bar->actionGeometry(Bar->actions().value(0))),
                           Highlight);
    };
    EXPECT_TRUE(WaitFor([&] { return Selected() < 0.1; }));
    Type({"F10"});
    ASSERT_TRUE(WaitFor([&] { return Menu->IsBarSelected(); })) << "F10 did not select the bar";
    EXPECT_TRUE(WaitFor([&] { return Selected() > 0.5; })) << "the selected title looks as before";
    Type({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return !Menu->IsBarSelected() && Selected() < 0.1; }))
        << "Esc left the title drawn selected";
  }
  QApplication::setStyle(Before);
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
