// What a screen reader is told of controls made while a reader is on, and
// of their values as they move: the process's windows go to a private
// accessibility bus (AT-SPI) on a private X server (Xvfb), which makes Qt
// build a widget's interface as soon as the widget is made, and tell the
// reader the news of the interfaces. Skipped where Xvfb, xdotool,
// dbus-daemon or the accessibility bus's launcher (at-spi2-core) is missing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTreeView>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;
using TestSupport::TEnvironmentVariable;
using TestSupport::TOwned;

namespace {

class AccessibilityWithAReaderOn : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  // Qt's bridge to the bus starts at the first question whether a reader
  // is on, which comes after the bus is named.
  void SetUp() override {
    TRealDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    Bus = std::make_unique<TestSupport::TAccessibilityBus>(Scratch.Path());
    if (!Bus->IsInstalled())
      GTEST_SKIP() << Bus->GetReason();
    ASSERT_TRUE(Bus->IsRunning()) << Bus->GetReason();
    SessionBus = std::make_unique<TEnvironmentVariable>("DBUS_SESSION_BUS_ADDRESS",
                                                        Bus->GetSessionAddress());
    ASSERT_TRUE(WaitFor([] { return QAccessible::isActive(); }))
        << "Qt's accessibility did not turn on";
  }
  void TearDown() override {
    Dialog.reset();
    if (App)
      TGuiTest::TearDown();
    SessionBus.reset();
    Bus.reset();
  }

  // A drop-down list on the dialog holding Items, the first chosen.
  TComboBox* AddDropDownList(const std::vector<const char*>& Items) {
    auto* List = new TComboBox(Dialog.get());
    List->SetParent(Dialog.get());
    List->SetStyle(csDropDownList);
    for (const char* Item : Items)
      List->GetItems()->Add(Item);
    List->SetItemIndex(0);
    return List;
  }

  // The branches of a project's tree, on the dialog at Top, Height high:
  // Forms (NoteForm, with its Memo), Images (Main.jpg) and Languages.
  struct TProjectTree {
    TTreeView* Tree;
    TTreeNode* Forms;
    TTreeNode* Images;
  };
  TProjectTree AddProjectTree(int Top, int Height) {
    auto* Tree = new TTreeView(Dialog.get());
    Tree->SetParent(Dialog.get());
    Tree->SetBounds(8, Top, 200, Height);
    TTreeNode* Forms = Tree->GetItems()->Add(nullptr, "Forms");
    TTreeNode* NoteForm = Tree->GetItems()->AddChild(Forms, "NoteForm");
    Tree->GetItems()->AddChild(NoteForm, "Memo");
    TTreeNode* Images = Tree->GetItems()->Add(nullptr, "Images");
    Tree->GetItems()->AddChild(Images, "Main.jpg");
    Tree->GetItems()->Add(nullptr, "Languages");
    return {Tree, Forms, Images};
  }

  // A field on the dialog at Top.
  TEdit* AddEdit(int Top) {
    auto* Edit = new TEdit(Dialog.get());
    Edit->SetParent(Dialog.get());
    Edit->SetBounds(8, Top, 100, 21);
    return Edit;
  }

  TestSupport::TScratchFolder Scratch;
  TEnvironmentVariable Accessible{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"};
  TEnvironmentVariable NoBusAddress{"AT_SPI_BUS_ADDRESS", nullptr};
  std::unique_ptr<TestSupport::TAccessibilityBus> Bus;
  std::unique_ptr<TEnvironmentVariable> SessionBus;
  TOwned<TForm> Dialog;
};

// Every kind of control that the layer tells more of than Qt does, made
// with the reader on, as a dialog made while a reader is on makes them (Qt
// makes some of their interfaces inside the widgets' constructors): each is
// heard as its kind, each list and tree named by its label and labelled by
// it, from both ends.
TEST_F(AccessibilityWithAReaderOn, EveryControlMadeWithTheReaderOnIsHeardAsItsKind) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBorderStyle(bsDialog);
  Dialog->SetBounds(40, 40, 700, 700);
  struct TKind {
    const char* Name;
    std::function<TWinControl*()> Make;
    QAccessible::Role Role;
    bool Labelled; // named by a label of its own, and labelled by it
  };
  const TKind Kinds[] = {
      {"list",
       [&] {
         auto* List = new TListBox(Dialog.get());
         List->GetItems()->Add("German");
         return List;
       },
       QAccessible::List, true},
      {"check list",
       [&] {
         auto* List = new TCheckListBox(Dialog.get());
         List->GetItems()->Add("French");
         return List;
       },
       QAccessible::List, true},
      {"tree",
       [&] {
         auto* Tree = new TTreeView(Dialog.get());
         Tree->SetSelected(Tree->GetItems()->Add(nullptr, "Project"));
         return Tree;
       },
       QAccessible::Tree, true},
      {"drop-down list",
       [&] {
         auto* Box = new TComboBox(Dialog.get());
         Box->SetStyle(csDropDownList);
         Box->GetItems()->Add("English");
         Box->SetItemIndex(0);
         return Box;
       },
       QAccessible::ComboBox, true},
      {"scroll box of pictures",
       [&] {
         auto* Box = new TScrollBox(Dialog.get());
         Box->SetParent(Dialog.get());
         (new TImage(Dialog.get()))->SetParent(Box);
         return Box;
       },
       QAccessible::Graphic, false},
      {"named panel",
       [&] {
         auto* Panel = new TPanel(Dialog.get());
         Panel->SetAccessibleName("Search in");
         return Panel;
       },
       QAccessible::Grouping, false},
      {"tool bar", [&] { return new TToolBar(Dialog.get()); }, QAccessible::ToolBar, false},
  };
  std::vector<std::pair<TLabel*, TWinControl*>> Made;
  int Top = 8;
  for (const TKind& Kind : Kinds) {
    TWinControl* Control = Kind.Make();
    Control->SetParent(Dialog.get());
    Control->SetBounds(8, Top + 20, 300, 60);
    TLabel* Label = nullptr;
    if (Kind.Labelled) {
      Label = new TLabel(Dialog.get());
      Label->SetParent(Dialog.get());
      Label->SetBounds(8, Top, 300, 16);
      Label->SetCaption(std::string("&Select ") + Kind.Name + ":");
      Label->SetFocusControl(Control);
    }
    Made.emplace_back(Label, Control);
    Top += 90;
  }
  Dialog->Show();
  App->ProcessMessages();
  EXPECT_EQ(TestSupport::Told(Dialog.get())->role(), QAccessible::Dialog);
  for (std::size_t Index = 0; Index < Made.size(); ++Index) {
    SCOPED_TRACE(Kinds[Index].Name);
    const auto [Label, Control] = Made[Index];
    EXPECT_EQ(TestSupport::Told(Control)->role(), Kinds[Index].Role);
    if (Label == nullptr)
      continue;
    EXPECT_EQ(TestSupport::ToldName(Control), std::string("Select ") + Kinds[Index].Name + ":");
    EXPECT_TRUE(TestSupport::ToldRelated(Control, QAccessible::Label, Label));
    EXPECT_TRUE(TestSupport::ToldRelated(Label, QAccessible::Labelled, Control));
  }
}

// The news that a reader gets of the text that it hears as a value: the
// new text put in at the start, then the old one taken from behind it; and
// of the focus, which a reader follows.
class TTextNews {
public:
  TTextNews() : MOld(QAccessible::installUpdateHandler(&Take)) { Heard().clear(); }
  ~TTextNews() { QAccessible::installUpdateHandler(MOld); }
  TTextNews(const TTextNews&) = delete;
  TTextNews& operator=(const TTextNews&) = delete;

  // The news of Object's text, focus and expanded state since the last
  // call, "+0 German" for a text put in at 0, "-6 English" for one taken
  // away at 6, "focus Forms collapsed" for the focus of a part of it (a
  // row, with its state), "state Forms expanded" for a change of the
  // part's expanded state; a focus told of another object comes as
  // "elsewhere: focus ...". The news is forgotten.
  static std::vector<std::string> Of(const QObject* Object) {
    std::vector<std::string> Found;
    for (const auto& [Source, Line] : Heard())
      if (Source == Object)
        Found.push_back(Line);
      else if (Line.rfind("focus", 0) == 0)
        Found.push_back("elsewhere: " + Line);
    Heard().clear();
    return Found;
  }

  // Whether every row whose expanded state was told since the last call is
  // still there to be read, as a reader reads it after the news: its
  // interface kept, and its row shown in the tree.
  static bool ToldRowsStay() {
    bool Stay = true;
    for (const QAccessible::Id Row : Rows()) {
      QAccessibleInterface* Told = QAccessible::accessibleInterface(Row);
      QAccessibleTableCellInterface* Cell = Told != nullptr ? Told->tableCellInterface() : nullptr;
      Stay = Stay && Cell != nullptr && Cell->rowIndex() >= 0;
    }
    Rows().clear();
    return Stay;
  }

private:
  static std::vector<QAccessible::Id>& Rows() {
    static std::vector<QAccessible::Id> Told;
    return Told;
  }
  static std::vector<std::pair<const QObject*, std::string>>& Heard() {
    static std::vector<std::pair<const QObject*, std::string>> News;
    return News;
  }
  static void Take(QAccessibleEvent* Event) {
    if (Event->type() == QAccessible::TextInserted) {
      const auto* Put = static_cast<QAccessibleTextInsertEvent*>(Event);
      Heard().emplace_back(Event->object(), "+" + std::to_string(Put->changePosition()) + " " +
                                                Put->textInserted().toStdString());
    } else if (Event->type() == QAccessible::TextRemoved) {
      const auto* Taken = static_cast<QAccessibleTextRemoveEvent*>(Event);
      Heard().emplace_back(Event->object(), "-" + std::to_string(Taken->changePosition()) + " " +
                                                Taken->textRemoved().toStdString());
    } else if (Event->type() == QAccessible::Focus ||
               (Event->type() == QAccessible::StateChanged &&
                static_cast<QAccessibleStateChangeEvent*>(Event)->changedStates().expanded)) {
      // A part without an object of its own (a row) is its owner's news.
      QAccessibleInterface* Told = Event->accessibleInterface();
      if (Told == nullptr)
        return;
      const QObject* Source = Told->object();
      if (Source == nullptr && Told->parent() != nullptr)
        Source = Told->parent()->object();
      if (Event->type() == QAccessible::StateChanged)
        Rows().push_back(QAccessible::uniqueId(Told));
      const QAccessible::State State = Told->state();
      const std::string Now = !State.expandable ? "" : State.expanded ? " expanded" : " collapsed";
      Heard().emplace_back(Source, (Event->type() == QAccessible::Focus ? "focus " : "state ") +
                                       Told->text(QAccessible::Name).toStdString() + Now);
    }
  }

  QAccessible::UpdateHandler MOld;
};

// A list to choose from tells its choice anew as it moves, an empty item
// by its name for the reader; a picture tells no news of its text, whose
// move is its new description (ScreenReaderRealDisplayTest reads it on the
// bus). A box to type in leaves the news of its text to its field, and a
// field's description given is no text of it.
TEST_F(AccessibilityWithAReaderOn, AMovedChoiceOrCrossIsToldAsItsNewText) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBounds(40, 40, 400, 300);
  TComboBox* List = AddDropDownList({"English", "", "German"});
  auto* Typed = new TComboBox(Dialog.get());
  Typed->SetParent(Dialog.get());
  Typed->GetItems()->Add("earlier");
  auto* Picture = new TScrollBox(Dialog.get());
  Picture->SetParent(Dialog.get());
  (new TImage(Dialog.get()))->SetParent(Picture);
  Picture->SetAccessibleDescription("Cross at 0, 0; no rectangle");
  auto* Edit = new TEdit(Dialog.get());
  Edit->SetParent(Dialog.get());
  Dialog->Show();
  App->ProcessMessages();
  for (TControl* Control : std::initializer_list<TControl*>{List, Typed, Picture, Edit})
    ASSERT_NE(TestSupport::Told(Control), nullptr);
  TTextNews News;
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    TControl* Control;
    std::vector<std::string> Heard;
  };
  const TStep Steps[] = {
      {"moved on", [&] { List->SetItemIndex(2); }, List, {"+0 German", "-6 English"}},
      {"the empty item chosen", [&] { List->SetItemIndex(1); }, List, {"+0 (none)", "-6 German"}},
      {"none chosen", [&] { List->SetItemIndex(-1); }, List, {"-0 (none)"}},
      {"chosen again", [&] { List->SetItemIndex(0); }, List, {"+0 English"}},
      {"the same again", [&] { List->SetItemIndex(0); }, List, {}},
      {"its item's text put",
       [&] { List->GetItems()->Put(0, "British"); },
       List,
       {"+0 British", "-7 English"}},
      {"the cross moved",
       [&] { Picture->SetAccessibleDescription("Cross at 1, 0; no rectangle"); },
       Picture,
       {}},
      {"a box to type in chose", [&] { Typed->SetItemIndex(0); }, Typed, {}},
      {"a field described", [&] { Edit->SetAccessibleDescription("Cross at 2, 0"); }, Edit, {}},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Do();
    EXPECT_EQ(TTextNews::Of(WidgetOf(Step.Control)), Step.Heard);
  }
}

// A drop-down list filled anew with the same choice, as the pages' image
// boxes are for every item shown, has its chosen item selected in its list
// as the reader reads it: with a reader on, Qt drops the items' interfaces
// of the list as its items go.
TEST_F(AccessibilityWithAReaderOn, AChoiceFilledAnewIsTheSelectedItemOfItsList) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBounds(40, 40, 300, 200);
  auto* List = new TComboBox(Dialog.get());
  List->SetParent(Dialog.get());
  List->SetStyle(csDropDownList);
  Dialog->Show();
  App->ProcessMessages();
  for (const char* Round : {"filled", "filled anew", "and again"}) {
    SCOPED_TRACE(Round);
    TStrings* Items = List->GetItems();
    Items->BeginUpdate();
    Items->Clear();
    for (const char* Item : {"", "Main.jpg"})
      Items->Add(Item);
    Items->EndUpdate();
    List->SetItemIndex(0);
    App->ProcessMessages();
    QAccessibleInterface* Rows = TestSupport::Told(List)->child(0);
    ASSERT_NE(Rows, nullptr);
    std::vector<std::string> Selected;
    for (int Index = 0; Index < Rows->childCount(); ++Index)
      if (Rows->child(Index)->state().selected)
        Selected.push_back(Rows->child(Index)->text(QAccessible::Name).toStdString());
    EXPECT_EQ(Selected, std::vector<std::string>{"(none)"});
  }
}

// Letters typed at a closed list to choose from choose the next item that
// starts with them, told as the choice anew, as the keys that move it are,
// with no focus of its closed list: a reader that took that focus would
// drop the box's news after it. Letters typed within the keyboard's input
// interval go on one search; later ones start anew, the same letter again
// stepping on to the next item that starts with it.
TEST_F(AccessibilityWithAReaderOn, ALetterTypedAtAClosedListMovesItsChoiceAsTheKeysDo) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBounds(40, 40, 300, 200);
  TComboBox* List = AddDropDownList({"English", "French", "Gaelic", "Galician", "German", "Greek"});
  int Changes = 0;
  List->OnChange = [&](TObject*) { ++Changes; };
  Dialog->Show();
  List->SetFocus();
  App->ProcessMessages();
  ASSERT_TRUE(WaitFor([&] { return WidgetOf(List)->hasFocus(); }));
  const int Interval = QApplication::keyboardInputInterval();
  TTextNews News;
  // Interval: the keyboard's input interval for the step, long (letters go
  // on one search) or none (each letter starts one).
  constexpr int Long = 600000;
  constexpr int None = 0;
  struct TStep {
    std::vector<WORD> Keys;
    int Interval;
    int Chosen;
    std::vector<std::string> Heard;
  };
  const TStep Steps[] = {
      {{'G', 'R'}, Long, 5, {"+0 Gaelic", "-6 English", "+0 Greek", "-5 Gaelic"}},
      {{'G'}, None, 2, {"+0 Gaelic", "-6 Greek"}},
      {{'G'}, None, 3, {"+0 Galician", "-8 Gaelic"}},
      {{VK_DOWN}, None, 4, {"+0 German", "-6 Galician"}},
      {{'G'}, None, 5, {"+0 Greek", "-5 German"}},
      {{VK_HOME}, None, 0, {"+0 English", "-7 Greek"}},
      // "g" then quickly "a": the search goes on at Gaelic, which matches.
      {{'G'}, None, 2, {"+0 Gaelic", "-6 English"}},
      {{'A'}, Long, 2, {}},
      {{VK_END}, None, 5, {"+0 Greek", "-5 Gaelic"}},
      {{'F'}, None, 1, {"+0 French", "-6 Greek"}},
      {{'X'}, None, 1, {}},
      {{VK_UP}, None, 0, {"+0 English", "-7 French"}},
  };
  int Expected = 0;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(std::to_string(Step.Keys.front()) + " to " + std::to_string(Step.Chosen));
    QApplication::setKeyboardInputInterval(Step.Interval);
    for (const WORD Key : Step.Keys)
      Testing::PressKey(Dialog.get(), Key);
    App->ProcessMessages();
    EXPECT_EQ(List->GetItemIndex(), Step.Chosen);
    EXPECT_EQ(TTextNews::Of(WidgetOf(List)), Step.Heard);
    Expected += static_cast<int>(Step.Heard.size()) / 2;
    EXPECT_EQ(Changes, Expected) << "a change for each choice";
  }
  QApplication::setKeyboardInputInterval(Interval);
}

// A branch of the current row opened or closed by the keys is told as the
// row's change of its expanded state; a row without children, a branch not
// current and a tree without the keyboard tell nothing. Every branch opened
// or closed at once tells the current row's new state once, after the rows
// are laid out anew, and no row's on the way: a current row that the
// collapse hides tells nothing, its shown ancestor is told as having the
// keyboard.
TEST_F(AccessibilityWithAReaderOn, ABranchOpenedOrClosedIsToldAsItsRowsNewState) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBounds(40, 40, 300, 300);
  const TProjectTree Project = AddProjectTree(8, 200);
  TTreeView* Tree = Project.Tree;
  TTreeNode* Forms = Project.Forms;
  TTreeNode* Images = Project.Images;
  TEdit* Edit = AddEdit(220);
  Dialog->Show();
  Tree->SetSelected(Forms);
  Tree->SetFocus();
  App->ProcessMessages();
  ASSERT_TRUE(WaitFor([&] { return WidgetOf(Tree)->hasFocus(); }));
  // The row told as having the keyboard after the tree, before the steps.
  App->ProcessMessages();
  TTextNews News;
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    std::vector<std::string> Heard;
  };
  const TStep Steps[] = {
      {"Right opens", [&] { Testing::PressKey(Dialog.get(), VK_RIGHT); }, {"state Forms expanded"}},
      {"Left closes", [&] { Testing::PressKey(Dialog.get(), VK_LEFT); }, {"state Forms collapsed"}},
      {"Right again", [&] { Testing::PressKey(Dialog.get(), VK_RIGHT); }, {"state Forms expanded"}},
      {"a row below",
       [&] { Testing::PressKey(Dialog.get(), VK_DOWN); },
       {"focus NoteForm collapsed"}},
      {"its branch opened",
       [&] { Testing::PressKey(Dialog.get(), VK_RIGHT); },
       {"state NoteForm expanded"}},
      {"every branch closed, its row hidden",
       [&] { Tree->FullCollapse(); },
       {"focus Forms collapsed"}},
      {"every branch opened", [&] { Tree->FullExpand(); }, {"state Forms expanded"}},
      {"every branch closed", [&] { Tree->FullCollapse(); }, {"state Forms collapsed"}},
      {"every branch opened again", [&] { Tree->FullExpand(); }, {"state Forms expanded"}},
      {"back to the row below",
       [&] { Testing::PressKey(Dialog.get(), VK_DOWN); },
       {"focus NoteForm expanded"}},
      {"a leaf", [&] { Testing::PressKey(Dialog.get(), VK_DOWN); }, {"focus Memo"}},
      {"Right at a leaf", [&] { Testing::PressKey(Dialog.get(), VK_RIGHT); }, {}},
      {"another branch opened by code", [&] { Images->Expand(false); }, {}},
      {"the keyboard elsewhere", [&] { Edit->SetFocus(); }, {"elsewhere: focus "}},
      {"a branch closed without it", [&] { Forms->Collapse(false); }, {}},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Do();
    App->ProcessMessages();
    EXPECT_EQ(TTextNews::Of(WidgetOf(Tree)), Step.Heard);
    EXPECT_TRUE(TTextNews::ToldRowsStay()) << "the news named a row gone since";
  }
}

// However the keyboard comes into the tree (Tab, Shift+Tab, a click on the
// row already current), its current row is told as having it after the
// tree itself: a reader that follows the tree alone drops the row's news.
// The row's branch opened and closed then, by the arrows or every branch
// at once, is told once, of the row as it stands after the rows are laid
// out anew.
TEST_F(AccessibilityWithAReaderOn, ABranchIsToldHoweverTheKeyboardCameIntoTheTree) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBounds(40, 40, 300, 300);
  TEdit* Before = AddEdit(8);
  const TProjectTree Project = AddProjectTree(40, 180);
  TTreeView* Tree = Project.Tree;
  TTreeNode* Images = Project.Images;
  TEdit* After = AddEdit(230);
  Dialog->Show();
  // A row below a closed branch, whose rows every branch opened makes.
  Tree->SetSelected(Images);
  ASSERT_TRUE(WaitFor([&] { return WidgetOf(Dialog.get())->isActiveWindow(); }));
  auto* View = static_cast<QTreeView*>(WidgetOf(Tree));
  TTextNews News;
  struct TEntry {
    const char* Name;
    TEdit* From;
    std::function<void()> In;
  };
  const TEntry Entries[] = {
      {"Tab", Before, [&] { Testing::PressKey(Dialog.get(), VK_TAB); }},
      {"Shift+Tab", After, [&] { Testing::PressKey(Dialog.get(), VK_TAB, {ssShift}); }},
      {"a click on the row", After,
       [&] {
         // Not a double click with the last one, which opens or closes the
         // branch.
         std::this_thread::sleep_for(
             std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
         const QPoint Row =
             View->viewport()->mapTo(View, View->visualRect(View->currentIndex()).center());
         Mouse(Tree, Row.x(), Row.y(), {"click", "1"});
       }},
  };
  struct TBranch {
    const char* Name;
    std::function<void()> Do;
    const char* Heard;
  };
  const TBranch Branches[] = {
      {"Right", [&] { Testing::PressKey(Dialog.get(), VK_RIGHT); }, "state Images expanded"},
      {"Left", [&] { Testing::PressKey(Dialog.get(), VK_LEFT); }, "state Images collapsed"},
      {"every branch opened", [&] { Tree->FullExpand(); }, "state Images expanded"},
      {"every branch closed", [&] { Tree->FullCollapse(); }, "state Images collapsed"},
  };
  for (const TEntry& Entry : Entries)
    for (const TBranch& Branch : Branches) {
      SCOPED_TRACE(std::string(Branch.Name) + " after " + Entry.Name);
      Entry.From->SetFocus();
      ASSERT_TRUE(WaitFor([&] { return WidgetOf(Entry.From)->hasFocus(); }));
      TTextNews::Of(View);
      Entry.In();
      ASSERT_TRUE(WaitFor([&] { return View->hasFocus(); }));
      App->ProcessMessages();
      const std::string Row =
          Images->GetExpanded() ? "focus Images expanded" : "focus Images collapsed";
      std::vector<std::string> Entered = TTextNews::Of(View);
      ASSERT_FALSE(Entered.empty()) << "nothing told as the tree got the keyboard";
      EXPECT_EQ(Entered.back(), Row) << "the row last told as having the keyboard";
      TTextNews::ToldRowsStay();
      Branch.Do();
      App->ProcessMessages();
      EXPECT_EQ(TTextNews::Of(View), std::vector<std::string>{Branch.Heard});
      EXPECT_TRUE(TTextNews::ToldRowsStay()) << "the news named a row gone since";
    }
}

} // namespace
