#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Menus_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/WatchedComponent.h"

using namespace ClassLib;
namespace Testing = ClassLib::Testing;

namespace {

TEST(ShortCutTexts, GoBothWaysAsMenusShowThem) {
  struct TCase {
    TShortCut ShortCut;
    const char* Text;
  };
  const TCase Cases[] = {
      {ShortCut('O', {ssCtrl}), "Ctrl+O"},
      {ShortCut('E', {ssCtrl, ssAlt}), "Ctrl+Alt+E"},
      {ShortCut('I', {ssCtrl, ssShift}), "Shift+Ctrl+I"},
      {ShortCut(VK_NEXT, {}), "PgDn"},
      {ShortCut(VK_PRIOR, {ssCtrl}), "Ctrl+PgUp"},
      {ShortCut(VK_INSERT, {ssCtrl}), "Ctrl+Ins"},
      {ShortCut(VK_DELETE, {ssCtrl}), "Ctrl+Del"},
      {ShortCut(VK_UP, {ssCtrl}), "Ctrl+Up"},
      {ShortCut(VK_F1 + 4, {}), "F5"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(ShortCutToText(Case.ShortCut), Case.Text);
    EXPECT_EQ(TextToShortCut(Case.Text), Case.ShortCut);
  }
  EXPECT_EQ(TextToShortCut("ctrl+del"), ShortCut(VK_DELETE, {ssCtrl})) << "without regard to case";
  EXPECT_EQ(TextToShortCut(""), 0);
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
}

// A form with a menu bar File (Open bound to an action, Reopen with one
// entry that has a shortcut of its own) and View (two radio items), and an
// edit field.
class Menus : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Open = new TAction(Form.get());
    Open->SetCaption("Open...");
    Open->SetShortCut(ShortCut('O', {ssCtrl}));
    Open->OnExecute = [this](TObject*) { Calls.push_back("open"); };
    Open->OnUpdate = [this](TObject* Sender) {
      static_cast<TAction*>(Sender)->SetEnabled(CanOpen);
    };
    MainMenu = new TMainMenu(Form.get());
    File = Item("&File");
    MainMenu->GetItems()->Add(File);
    OpenItem = Item("");
    OpenItem->SetAction(Open);
    File->Add(OpenItem);
    File->Add(Item("-"));
    Reopen = Item("Reopen");
    File->Add(Reopen);
    auto* Entry = Item("1 a.ctrprj");
    Entry->SetShortCut(TextToShortCut("Ctrl+L"));
    Entry->SetTag(0);
    Entry->OnClick = [this](TObject* Sender) {
      EXPECT_NE(dynamic_cast<TMenuItem*>(Sender), nullptr);
      Calls.push_back("reopen");
    };
    Reopen->Add(Entry);
    View = Item("&View");
    MainMenu->GetItems()->Add(View);
    for (const char* Caption : {"Identifiers", "Labels"}) {
      auto* Radio = Item(Caption);
      Radio->SetRadioItem(true);
      Radio->SetGroupIndex(1);
      View->Add(Radio);
    }
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(0, 0, 100, 21);
    Form->SetMenu(MainMenu);
    Form->Show();
    Edit->SetFocus();
  }
  TMenuItem* Item(const std::string& Caption) {
    auto* Made = new TMenuItem(Form.get());
    Made->SetCaption(Caption);
    return Made;
  }
  TAction* Open = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem *File = nullptr, *OpenItem = nullptr, *Reopen = nullptr, *View = nullptr;
  TEdit* Edit = nullptr;
  std::vector<std::string> Calls;
  bool CanOpen = true;
};

TEST_F(Menus, TheBarStandsAboveTheClientArea) {
  QMenuBar* Bar = MenuBarOf(MainMenu);
  ASSERT_NE(Bar, nullptr);
  EXPECT_TRUE(Bar->isVisible());
  const int BarHeight = Bar->height();
  EXPECT_GT(BarHeight, 0);
  EXPECT_EQ(Form->GetClientHeight(), 300 - BarHeight)
      << "the form grew by nothing; the client shrank";
  EXPECT_EQ(Edit->GetTop(), 0);
  EXPECT_EQ(WidgetOf(Edit)->geometry().top(), BarHeight) << "shown below the bar";
  Form->SetMenu(nullptr);
  EXPECT_EQ(Form->GetClientHeight(), 300);
  EXPECT_EQ(WidgetOf(Edit)->geometry().top(), 0);
}

TEST_F(Menus, ItemsFollowTheirActionAndRunIt) {
  EXPECT_EQ(OpenItem->GetCaption(), "Open...");
  EXPECT_EQ(OpenItem->GetShortCut(), ShortCut('O', {ssCtrl}));
  OpenItem->Click();
  EXPECT_EQ(Calls, std::vector<std::string>{"open"});
  CanOpen = false;
  Testing::RunIdle();
  EXPECT_FALSE(OpenItem->GetEnabled());
  OpenItem->Click();
  EXPECT_EQ(Calls, std::vector<std::string>{"open"}) << "the update handler refuses the run";
  Open->SetCaption("Open Project...");
  EXPECT_EQ(OpenItem->GetCaption(), "Open Project...");
}

// A line is drawn as a line: a styled menu would show a separator's text
// ("-") beside it.
TEST_F(Menus, ALineIsASeparatorWithoutText) {
  QMenu* Popup = MenuBarOf(MainMenu)->actions().at(0)->menu();
  ASSERT_NE(Popup, nullptr);
  ASSERT_GE(Popup->actions().size(), 2);
  QAction* Line = Popup->actions().at(1);
  EXPECT_TRUE(Line->isSeparator());
  EXPECT_TRUE(Line->text().isEmpty()) << Line->text().toStdString();
}

TEST_F(Menus, ItemShortcutsWinOverTheFocusedControl) {
  std::vector<WORD> EditKeys;
  Edit->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { EditKeys.push_back(Key); };
  Testing::PressKey(Form.get(), 'L', {ssCtrl});
  Testing::PressKey(Form.get(), 'O', {ssCtrl});
  EXPECT_EQ(Calls, (std::vector<std::string>{"reopen", "open"}));
  EXPECT_TRUE(EditKeys.empty());
  Reopen->GetItem(0)->SetEnabled(false);
  CanOpen = false;
  Testing::PressKey(Form.get(), 'L', {ssCtrl});
  Testing::PressKey(Form.get(), 'O', {ssCtrl});
  EXPECT_EQ(Calls.size(), 2u);
  EXPECT_EQ(EditKeys, (std::vector<WORD>{'L', 'O'})) << "disabled items leave the key";
}

TEST_F(Menus, AltAndTheAcceleratorOpenAnItemAndItsItemsTakeTheirLetters) {
  QMenu* FileMenu = MenuOf(File);
  ASSERT_NE(FileMenu, nullptr);
  EXPECT_FALSE(FileMenu->isVisible());
  Testing::PressKey(Form.get(), 'F', {ssAlt});
  EXPECT_TRUE(FileMenu->isVisible());
  EXPECT_EQ(Edit->GetText(), "") << "Alt+F types nothing";
  FileMenu->hide();
  Testing::PressKey(Form.get(), 'F');
  EXPECT_FALSE(FileMenu->isVisible()) << "without Alt the letter is typed";
  EXPECT_EQ(Edit->GetText(), "f");
  Testing::PressKey(Form.get(), 'Q', {ssAlt});
  EXPECT_FALSE(FileMenu->isVisible());
  EXPECT_FALSE(MenuOf(View)->isVisible());
  // In the open menu a letter picks the item that it marks.
  OpenItem->SetAction(nullptr);
  OpenItem->SetCaption("&Open");
  OpenItem->OnClick = [this](TObject*) { Calls.push_back("open item"); };
  Testing::PressKey(Form.get(), 'F', {ssAlt});
  QKeyEvent Press(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, "o");
  QApplication::sendEvent(FileMenu, &Press);
  EXPECT_EQ(Calls, std::vector<std::string>{"open item"});
}

// The keyboard's way into the menus: F10 selects the bar (its first title
// highlighted, no menu open) and Shift+F10 opens the focused control's
// pop-up menu, as the menu key does; a shortcut of the form with either key
// comes first.
TEST_F(Menus, F10SelectsTheMenuBarAndShiftF10OpensTheFocusedControlsPopupMenu) {
  const WORD F10 = VK_F10;
  QMenuBar* Bar = MenuBarOf(MainMenu);
  Testing::PressKey(Form.get(), F10);
  EXPECT_TRUE(MainMenu->IsBarSelected());
  EXPECT_EQ(Bar->activeAction(), Bar->actions().value(0));
  EXPECT_FALSE(MenuOf(File)->isVisible());
  EXPECT_FALSE(MenuOf(View)->isVisible());
  // The bar has the keys now: Right moves to the next title and types
  // nothing into the focused edit; Enter opens it.
  Testing::PressKey(Form.get(), VK_RIGHT);
  EXPECT_EQ(Bar->activeAction(), Bar->actions().value(1));
  Testing::PressKey(Form.get(), 'X');
  EXPECT_EQ(Edit->GetText(), "");
  EXPECT_TRUE(Edit->Focused());
  Testing::PressKey(Form.get(), VK_RETURN);
  EXPECT_TRUE(MenuOf(View)->isVisible());
  EXPECT_FALSE(MainMenu->IsBarSelected());
  MenuOf(View)->hide();
  // Esc (or F10 again) leaves the bar; the keys go to the control again.
  Testing::PressKey(Form.get(), F10);
  Testing::PressKey(Form.get(), VK_ESCAPE);
  EXPECT_FALSE(MainMenu->IsBarSelected());
  EXPECT_EQ(Bar->activeAction(), nullptr);
  Testing::PressKey(Form.get(), 'X');
  EXPECT_EQ(Edit->GetText(), "x");
  Edit->SetText("");
  // A first item that cannot be opened leaves it to the next.
  File->SetEnabled(false);
  Testing::PressKey(Form.get(), F10);
  EXPECT_EQ(Bar->activeAction(), Bar->actions().value(1));
  EXPECT_FALSE(MenuOf(View)->isVisible());
  Testing::PressKey(Form.get(), F10);
  EXPECT_FALSE(MainMenu->IsBarSelected());
  File->SetEnabled(true);

  auto* Popup = new TPopupMenu(Form.get());
  auto* Copy = new TMenuItem(Form.get());
  Copy->SetCaption("&Copy");
  Popup->GetItems()->Add(Copy);
  int Popups = 0;
  Popup->OnPopup = [&](TObject*) { ++Popups; };
  Edit->SetPopupMenu(Popup);
  Testing::PressKey(Form.get(), F10, {ssShift});
  EXPECT_EQ(Popups, 1);
  EXPECT_TRUE(MenuOf(Popup->GetItems())->isVisible());
  EXPECT_FALSE(MenuOf(File)->isVisible());
  MenuOf(Popup->GetItems())->hide();
  EXPECT_EQ(Edit->GetText(), "");

  Open->SetShortCut(ShortCut(F10, {}));
  Testing::PressKey(Form.get(), F10);
  EXPECT_EQ(Calls, std::vector<std::string>{"open"});
  EXPECT_FALSE(MainMenu->IsBarSelected());

  // The focused control sees the key before the menus and may take it.
  Open->SetShortCut(0);
  Edit->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
    if (Key == F10)
      Key = 0;
  };
  Testing::PressKey(Form.get(), F10);
  Testing::PressKey(Form.get(), F10, {ssShift});
  EXPECT_FALSE(MainMenu->IsBarSelected());
  EXPECT_EQ(Popups, 1);
}

TEST_F(Menus, RadioItemsOfAGroupUncheckEachOther) {
  TMenuItem* Identifiers = View->GetItem(0);
  TMenuItem* Labels = View->GetItem(1);
  Identifiers->SetChecked(true);
  Labels->SetChecked(true);
  EXPECT_FALSE(Identifiers->GetChecked());
  Labels->Click(); // no handler: clicking changes nothing
  EXPECT_TRUE(Labels->GetChecked());
}

TEST_F(Menus, ClearFreesTheItemsAndAPopupMenuShowsForItsControl) {
  const int Components = Form->GetComponentCount();
  Reopen->Clear();
  EXPECT_EQ(Reopen->GetCount(), 0);
  EXPECT_EQ(Form->GetComponentCount(), Components - 1) << "the entry was freed";
  auto* Popup = new TPopupMenu(Form.get());
  auto* Copy = new TMenuItem(Form.get());
  Copy->SetCaption("&Copy");
  Popup->GetItems()->Add(Copy);
  int Popups = 0;
  Popup->OnPopup = [&](TObject*) { ++Popups; };
  Edit->SetPopupMenu(Popup);
  QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          WidgetOf(Edit)->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(WidgetOf(Edit), &Event);
  EXPECT_EQ(Popups, 1);
  EXPECT_TRUE(MenuOf(Popup->GetItems())->isVisible());
  MenuOf(Popup->GetItems())->hide();
  Popup->Free();
  EXPECT_EQ(Edit->GetPopupMenu(), nullptr);
}

// A click whose handler builds the menu that holds the item anew (the list
// of files to reopen, when one of them opens): the item is out of the menu
// at once, the rest of the click still finds it whole, and it is deleted
// after the event, however it was clicked.
TEST_F(Menus, AnItemFreedByItsOwnClickGoesAfterTheClick) {
  struct TCase {
    const char* Way;
    std::function<void(TMenuItem*)> Click;
  };
  const TCase Cases[] = {
      {"chosen in its menu",
       [](TMenuItem* Item) {
         MenuOf(Item->GetParent())->actions().at(Item->GetMenuIndex())->trigger();
       }},
      {"by its shortcut", [this](TMenuItem*) { Testing::PressKey(Form.get(), 'L', {ssCtrl}); }},
      {"in code", [](TMenuItem* Item) { Item->Click(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Way);
    bool FirstDeleted = false, SecondDeleted = false;
    int Clicks = 0;
    const auto Build = [&](bool& Deleted) {
      Reopen->Clear();
      auto* Entry = new TestSupport::TWatched<TMenuItem>(Form.get(), Deleted);
      Entry->SetCaption("&0 a.ctrprj");
      Entry->SetShortCut(TextToShortCut("Ctrl+L"));
      Reopen->Add(Entry);
      return Entry;
    };
    TMenuItem* First = Build(FirstDeleted);
    First->OnClick = [&](TObject* Sender) {
      EXPECT_EQ(Sender, First);
      TMenuItem* Second = Build(SecondDeleted);
      // The handler goes on after the rebuild, with what it holds.
      ++Clicks;
      EXPECT_EQ(Reopen->GetCount(), 1);
      EXPECT_EQ(Reopen->GetItem(0), Second);
      EXPECT_EQ(First->GetParent(), nullptr);
      EXPECT_EQ(First->GetOwner(), nullptr) << "out of its owner at once";
    };
    const int Components = Form->GetComponentCount();
    Case.Click(First);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Form->GetComponentCount(), Components) << "one item went, one came";
    EXPECT_EQ(MenuOf(Reopen)->actions().size(), 1);
    App->ProcessMessages();
    EXPECT_TRUE(FirstDeleted) << "deleted once the event was over";
    EXPECT_FALSE(SecondDeleted);
    Reopen->Clear();
    EXPECT_TRUE(SecondDeleted) << "freed outside any click: at once";
  }
}

} // namespace
