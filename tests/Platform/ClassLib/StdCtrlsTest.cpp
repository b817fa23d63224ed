// The input controls and their events as the class library raises them:
// edits, check boxes, radio buttons, list, check-list and combo boxes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
namespace Testing = ClassLib::Testing;

namespace {

// Runs Call and expects the list's index error for Index.
template <class F> void ExpectIndexError(F Call, int Index) {
  try {
    Call();
    ADD_FAILURE() << "no exception for index " << Index;
  } catch (const EListError& E) {
    EXPECT_EQ(E.GetMessage(), "List index out of bounds (" + std::to_string(Index) + ")");
  }
}

class StdControls : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Form->SetName("TestForm");
  }
  template <class T> T* Add(const std::string& Name) {
    return Create<T>(Form.get(), Name, Form.get());
  }
  // Counts the events of Control by name, in order.
  void Record(TObject* Control, TNotifyEvent& Event, const std::string& Name) {
    Event = [this, Control, Name](TObject* Sender) {
      EXPECT_EQ(Sender, Control);
      Events.push_back(Name);
    };
  }
  void Press(WORD Key, TShiftState Shift = {}) { Testing::PressKey(Form.get(), Key, Shift); }
  void Type(const std::string& Letters) {
    for (char C : Letters)
      Press(static_cast<WORD>(C >= 'a' && C <= 'z' ? C - 'a' + 'A' : C));
  }

  std::vector<std::string> Events;
};

// --- Edits --------------------------------------------------------------------------

TEST_F(StdControls, AnEditRaisesOnChangeForEveryChangeTypedOrSetInCode) {
  auto* Edit = Add<TEdit>("Edit");
  Record(Edit, Edit->OnChange, "change");
  Edit->SetText("alpha");
  EXPECT_EQ(Edit->GetText(), "alpha");
  EXPECT_EQ(static_cast<QLineEdit*>(WidgetOf(Edit))->text(), "alpha");
  Edit->SetText("alpha"); // the same text: no change
  EXPECT_EQ(Events.size(), 1u);
  Form->Show();
  Edit->SetFocus(); // entered from code: the whole text is selected
  EXPECT_EQ(Edit->GetSelLength(), 5);
  Type("be");
  EXPECT_EQ(Edit->GetText(), "be");
  EXPECT_EQ(Events.size(), 3u);
  Edit->Clear();
  EXPECT_EQ(Events.size(), 4u);
}

TEST_F(StdControls, AReadOnlyEditTakesNoTypingButItsTextFromCode) {
  auto* Edit = Add<TEdit>("Edit");
  Edit->SetReadOnly(true);
  Edit->SetText("count");
  Form->Show();
  Edit->SetFocus();
  Type("x");
  Edit->SetSelStart(0);
  Edit->SetSelLength(2);
  Edit->CutToClipboard();
  Edit->ClearSelection();
  EXPECT_EQ(Edit->GetText(), "count");
  EXPECT_TRUE(static_cast<QLineEdit*>(WidgetOf(Edit))->isReadOnly());
}

TEST_F(StdControls, MaxLengthLimitsTypingButKeepsALongerTextFromCode) {
  auto* Edit = Add<TEdit>("Edit");
  Edit->SetMaxLength(4);
  Form->Show();
  Edit->SetFocus();
  Type("abcdef");
  EXPECT_EQ(Edit->GetText(), "abcd");
  const std::string Long(40000, 'x'); // longer than the widget's own default limit too
  Edit->SetText(Long);
  EXPECT_EQ(Edit->GetText(), Long);
  Edit->SetSelStart(40000);
  Press(VK_BACK); // shortening is allowed
  EXPECT_EQ(Edit->GetText().size(), 39999u);
  Type("y");
  EXPECT_EQ(Edit->GetText().size(), 39999u);
}

TEST_F(StdControls, EditSelectionAndClipboard) {
  auto* Edit = Add<TEdit>("Edit");
  Edit->SetText("one two three");
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  EXPECT_EQ(Edit->GetSelText(), "two");
  Edit->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), "two");
  Edit->CutToClipboard();
  EXPECT_EQ(Edit->GetText(), "one  three");
  Edit->SetSelStart(0);
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->GetText(), "twoone  three");
  Edit->SelectAll();
  Edit->SetSelText("new");
  EXPECT_EQ(Edit->GetText(), "new");
  Edit->SetSelStart(99); // beyond the end: at the end
  EXPECT_EQ(Edit->GetSelStart(), 3);
}

// A single-line edit takes one line of what the user pastes: the pasted text
// up to its first line break, wherever the caret stands; by every way of
// pasting, with one change event. Texts from code keep their line breaks.
TEST_F(StdControls, AnEditTakesTheFirstLineOfAPastedText) {
  struct TCase {
    std::string Before;
    int Caret;
    std::string Clipboard, After;
  };
  const TCase Cases[] = {
      {"", 0, "first\nsecond", "first"},   {"xy", 1, "a\r\nb", "xay"},   {"xy", 2, "\nlater", "xy"},
      {"xy", 0, "one line", "one linexy"}, {"a\nb", 3, "c\rd", "a\nbc"},
  };
  auto* Edit = Add<TEdit>("Edit");
  int Changes = 0;
  Edit->OnChange = [&](TObject*) { ++Changes; };
  Form->Show();
  Edit->SetFocus();
  const std::vector<std::pair<std::string, std::function<void()>>> Ways = {
      {"Ctrl+V", [&] { Press('V', {ssCtrl}); }},
      {"Shift+Insert", [&] { Press(VK_INSERT, {ssShift}); }},
      {"PasteFromClipboard", [&] { Edit->PasteFromClipboard(); }},
  };
  for (const auto& [Way, Paste] : Ways)
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(Way + " of '" + Case.Clipboard + "' into '" + Case.Before + "'");
      Edit->SetText(Case.Before);
      Edit->SetSelStart(Case.Caret);
      QApplication::clipboard()->setText(QString::fromStdString(Case.Clipboard));
      Changes = 0;
      Paste();
      EXPECT_EQ(Edit->GetText(), Case.After);
      EXPECT_EQ(Changes, Case.After == Case.Before ? 0 : 1);
    }
  Edit->SetText("code\r\nsets");
  EXPECT_EQ(Edit->GetText(), "code\r\nsets");
  Edit->SetSelText("\nand inserts");
  EXPECT_EQ(Edit->GetText(), "code\r\nsets\nand inserts");
  // A limit still holds for what is left of the paste.
  Edit->SetText("");
  Edit->SetMaxLength(4);
  QApplication::clipboard()->setText("abc\ndefgh");
  Press('V', {ssCtrl});
  EXPECT_EQ(Edit->GetText(), "abc");
}

TEST_F(StdControls, AnEditEnteredByAClickKeepsTheCaretWhereItFalls) {
  auto* First = Add<TEdit>("First");
  auto* Edit = Add<TEdit>("Edit");
  Edit->SetLeft(200);
  Edit->SetText("some text");
  Form->Show();
  App->ProcessMessages(); // the window is active: a click moves the focus
  First->SetFocus();
  Testing::ClickWithMouse(Edit);
  EXPECT_EQ(Form->GetActiveControl(), Edit);
  EXPECT_EQ(Edit->GetSelLength(), 0);
  First->SetFocus();
  Press(VK_TAB);
  EXPECT_EQ(Form->GetActiveControl(), Edit);
  EXPECT_EQ(Edit->GetSelLength(), 9);
}

// --- Check boxes and radio buttons ------------------------------------------------

TEST_F(StdControls, ACheckBoxRaisesOnClickWheneverItsStateChanges) {
  auto* Box = Add<TCheckBox>("Box");
  Box->SetCaption("&Enabled");
  Record(Box, Box->OnClick, "click");
  auto* Widget = static_cast<QCheckBox*>(WidgetOf(Box));
  Box->SetChecked(true); // in code, as by the user
  EXPECT_TRUE(Widget->isChecked());
  Box->SetChecked(true); // no change: no click
  EXPECT_EQ(Events.size(), 1u);
  Form->Show();
  Testing::ClickWithMouse(Box);
  EXPECT_FALSE(Box->GetChecked());
  EXPECT_FALSE(Widget->isChecked());
  Box->SetFocus();
  Press(VK_SPACE);
  EXPECT_TRUE(Box->GetChecked());
  EXPECT_TRUE(Widget->isChecked());
  EXPECT_EQ(Events.size(), 3u);
  EXPECT_EQ(Widget->text(), "&Enabled");
}

TEST_F(StdControls, RadioButtonsOfOneParentFormAGroup) {
  std::vector<TRadioButton*> Group;
  for (const char* Name : {"First", "Second", "Third"}) {
    auto* Radio = Add<TRadioButton>(Name);
    Radio->SetCaption(std::string("Search in the ") + Name + " field");
    Radio->SetTop(static_cast<int>(Group.size()) * 20);
    Record(Radio, Radio->OnClick, Name);
    Group.push_back(Radio);
  }
  auto* Other = new TPanel(Form.get());
  Other->SetParent(Form.get());
  Other->SetLeft(200);
  auto* Apart = new TRadioButton(Form.get());
  Apart->SetParent(Other);
  Apart->SetChecked(true);
  Events.clear();
  const auto Checked = [&] {
    std::string States;
    for (TRadioButton* Radio : Group) {
      States += Radio->GetChecked() ? 'x' : '-';
      EXPECT_EQ(static_cast<QRadioButton*>(WidgetOf(Radio))->isChecked(), Radio->GetChecked());
      EXPECT_EQ(Radio->GetTabStop(), Radio->GetChecked());
      // What a screen reader is told: a radio button, checked or not.
      QAccessibleInterface* Told = QAccessible::queryAccessibleInterface(WidgetOf(Radio));
      EXPECT_EQ(Told->role(), QAccessible::RadioButton);
      EXPECT_EQ(Told->state().checked, Radio->GetChecked());
    }
    return States;
  };
  EXPECT_EQ(Checked(), "---");
  Group[1]->SetChecked(true);
  EXPECT_EQ(Checked(), "-x-");
  Form->Show();
  Testing::ClickWithMouse(Group[2]);
  EXPECT_EQ(Checked(), "--x");
  Testing::ClickWithMouse(Group[2]); // a checked button stays checked, silently
  EXPECT_EQ(Checked(), "--x");
  Group[2]->SetChecked(false); // unchecking raises nothing
  EXPECT_EQ(Checked(), "---");
  EXPECT_EQ(Events, (std::vector<std::string>{"Second", "Third"}));
  EXPECT_TRUE(Apart->GetChecked()); // another parent, another group
}

// --- List boxes ---------------------------------------------------------------------

TEST_F(StdControls, ListBoxItemsAreAListOfStrings) {
  auto* List = Add<TListBox>("List");
  TStrings* Items = List->GetItems();
  Items->BeginUpdate();
  EXPECT_EQ(Items->Add("German"), 0);
  EXPECT_EQ(Items->Add("French"), 1);
  Items->Insert(0, "English");
  Items->EndUpdate();
  EXPECT_EQ(Items->GetCount(), 3);
  EXPECT_EQ(Items->Get(0), "English");
  EXPECT_EQ(Items->IndexOf("FRENCH"), 2);
  EXPECT_EQ(Items->IndexOf("Dutch"), -1);
  Items->Put(1, "Deutsch");
  Items->Delete(0);
  EXPECT_EQ(static_cast<QListWidget*>(WidgetOf(List))->item(0)->text(), "Deutsch");
  for (int Index : {-1, 2})
    ExpectIndexError([&] { Items->Get(Index); }, Index);
  ExpectIndexError([&] { Items->Insert(3, "far"); }, 3);
  ExpectIndexError([&] { Items->Delete(2); }, 2);
  Items->Clear();
  EXPECT_EQ(Items->GetCount(), 0);
  EXPECT_EQ(List->GetItemIndex(), -1);
}

TEST_F(StdControls, AListBoxRaisesOnClickForTheUsersChoiceOnly) {
  auto* First = Add<TEdit>("First");
  auto* List = Add<TListBox>("List");
  List->SetLeft(150);
  for (const char* Item : {"alpha", "beta", "gamma", "delta"})
    List->GetItems()->Add(Item);
  Record(List, List->OnClick, "click");
  List->SetItemIndex(1); // in code: silent
  EXPECT_EQ(List->GetItemIndex(), 1);
  List->SetItemIndex(-1);
  EXPECT_EQ(List->GetItemIndex(), -1);
  Form->Show();
  First->SetFocus();
  Press(VK_TAB); // entering it chooses nothing
  EXPECT_EQ(Form->GetActiveControl(), List);
  EXPECT_EQ(List->GetItemIndex(), -1);
  EXPECT_TRUE(Events.empty());
  List->SetItemIndex(1);
  Press(VK_DOWN);
  EXPECT_EQ(List->GetItemIndex(), 2);
  Press('D'); // typing picks the item that starts so
  EXPECT_EQ(List->GetItemIndex(), 3);
  EXPECT_EQ(Events.size(), 2u);
}

TEST_F(StdControls, ACheckListBoxRaisesOnClickCheckForTheUsersTicksOnly) {
  auto* List = Add<TCheckListBox>("Languages");
  for (const char* Item : {"German", "French"})
    List->GetItems()->Add(Item);
  Record(List, List->OnClickCheck, "check");
  List->SetChecked(1, true); // in code: silent
  EXPECT_FALSE(List->GetChecked(0));
  EXPECT_TRUE(List->GetChecked(1));
  EXPECT_EQ(static_cast<QListWidget*>(WidgetOf(List))->item(1)->checkState(), Qt::Checked);
  ExpectIndexError([&] { List->GetChecked(2); }, 2);
  Form->Show();
  List->SetFocus();
  List->SetItemIndex(0);
  Press(VK_SPACE);
  EXPECT_TRUE(List->GetChecked(0));
  EXPECT_EQ(Events, std::vector<std::string>{"check"});
}

// --- Combo boxes --------------------------------------------------------------------

TEST_F(StdControls, ADropDownListRaisesClickThenChangeForTheUsersPickOnly) {
  auto* Combo = Add<TComboBox>("ImageCB");
  Combo->SetStyle(csDropDownList);
  EXPECT_FALSE(static_cast<QComboBox*>(WidgetOf(Combo))->isEditable());
  for (const char* Item : {"", "first", "second", "third"})
    Combo->GetItems()->Add(Item);
  Record(Combo, Combo->OnClick, "click");
  Record(Combo, Combo->OnChange, "change");
  Combo->SetItemIndex(1); // in code: silent
  EXPECT_EQ(Combo->GetText(), "first");
  Combo->SetText("THIRD"); // a list's text chooses its item
  EXPECT_EQ(Combo->GetItemIndex(), 3);
  EXPECT_TRUE(Events.empty());
  Form->Show();
  Combo->SetFocus();
  Press(VK_UP);
  EXPECT_EQ(Combo->GetItemIndex(), 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"click", "change"}));
  Press('F'); // typing picks the item that starts so
  EXPECT_EQ(Combo->GetItemIndex(), 1);
  EXPECT_EQ(Events.size(), 4u);
  // Enter and Esc are the form's.
  EXPECT_EQ(Combo->GetDialogCode() & (DLGC_WANTALLKEYS | DLGC_WANTRETURN), 0u);
}

// Only the user's changes raise the change event: typing and picking, not
// text set in code, even one that is no item or that empties the field.
TEST_F(StdControls, AnEditableComboBoxRaisesChangeForTheUsersChangesOnly) {
  auto* Combo = Add<TComboBox>("SearchCB");
  EXPECT_EQ(Combo->GetStyle(), csDropDown);
  Record(Combo, Combo->OnClick, "click");
  Record(Combo, Combo->OnChange, "change");
  Combo->GetItems()->Add("TLabel");
  Combo->GetItems()->Add("TPanel");
  Combo->SetText("TButton"); // a text that is no item
  EXPECT_EQ(Combo->GetText(), "TButton");
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  Combo->SetText("TLabel"); // one that is an item
  Combo->SetText("TButton");
  EXPECT_TRUE(Events.empty()) << "text set in code raised the change event";
  Form->Show();
  Combo->SetFocus(); // entered from code: the text is selected
  EXPECT_EQ(static_cast<QComboBox*>(WidgetOf(Combo))->lineEdit()->selectedText(), "TButton");
  Press(VK_END);
  Type("x");
  EXPECT_EQ(Combo->GetText(), "TButtonx");
  EXPECT_EQ(Events, std::vector<std::string>{"change"});
  // Typing is not completed from the items, and Enter adds nothing.
  Events.clear();
  Combo->SetText("");
  EXPECT_TRUE(Events.empty());
  Type("t");
  EXPECT_EQ(Combo->GetText(), "t");
  Combo->GetItems()->Insert(0, "history");
  EXPECT_EQ(Combo->GetItems()->GetCount(), 3);
  EXPECT_EQ(Combo->GetText(), "t");
  // Picking an item shows it, as a click and a change.
  Events.clear();
  Press(VK_DOWN);
  EXPECT_EQ(Combo->GetText(), Combo->GetItems()->Get(Combo->GetItemIndex()));
  EXPECT_EQ(Events, (std::vector<std::string>{"click", "change"}));
}

// Leaving the field of an editable combo box whose text, set in code, is one
// of its items: Qt then chooses that item, which is no change of the user's.
TEST_F(StdControls, LeavingAnEditableComboBoxThatShowsAnItemRaisesNothing) {
  auto* Combo = Add<TComboBox>("TypeCB");
  auto* Next = Add<TEdit>("NextEdit");
  for (const char* Item : {"TLabel", "TButton"})
    Combo->GetItems()->Add(Item);
  Combo->SetText("TButton");
  Record(Combo, Combo->OnClick, "click");
  Record(Combo, Combo->OnChange, "change");
  Form->Show();
  Combo->SetFocus();
  ASSERT_TRUE(Combo->Focused());
  Next->SetFocus();
  ASSERT_TRUE(Next->Focused());
  // What the field says as it loses the focus on a real display.
  emit static_cast<QComboBox*>(WidgetOf(Combo))->lineEdit()->editingFinished();
  EXPECT_EQ(Combo->GetText(), "TButton");
  EXPECT_TRUE(Events.empty()) << "leaving the field raised " << Events.front();
}

} // namespace
