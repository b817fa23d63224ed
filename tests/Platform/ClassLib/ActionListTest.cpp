/*
 * Tests an action list layer over Qt widgets, in which a small form builds its actions from a
 * table of rows with shortcuts, radio groups, update handlers and standard clipboard actions that
 * act on the focused edit field. Each fixture test gets a fresh TListForm from SetUp, shown and
 * with the memo focused, and destroys it in TearDown. The tests drive the form through
 * Testing::RunIdle, which runs the actions' update handlers, and Testing::PressKey, which lets an
 * enabled action holding the key run before the focused control sees it. The application clipboard
 * outlives each test, so tests that depend on it clear or set it first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdActns.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/IdleStretch.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// A main window in small: an action list with file, view and edit actions
// from one table, a memo and a tree that may hold the focus.
class TListForm : public TForm {
public:
  // Children are made inside ReadResource's callback. CreateActions writes each created action
  // into the member named by its row's Field, so the action pointers below are null until this
  // constructor has run.
  explicit TListForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("ListForm");
      Actions = Create<TActionList>(this, "Actions");
      CreateActions(this, ActionTable(), Actions);
      Memo = Create<TRichEdit>(this, "Memo", this);
      Tree = Create<TTreeView>(this, "Tree", this);
    });
  }
  TActionList* Actions = nullptr;
  TAction* MoveUpAction = nullptr;
  TAction* OtherMoveUpAction = nullptr;
  TAction* ViewIdentifiersAction = nullptr;
  TAction* ViewLabelsAction = nullptr;
  TAction* EditCopyAction = nullptr;
  TAction* EditCutAction = nullptr;
  TAction* EditPasteAction = nullptr;
  TAction* EditSelectAllAction = nullptr;
  TRichEdit* Memo = nullptr;
  TTreeView* Tree = nullptr;
  // Records, in order, which Execute handler a key press ran, so the shortcut test can tell the
  // two Ctrl+Up actions apart.
  std::vector<std::string> Calls;
  // Read by MoveUpActionUpdate on every update pass; setting it false disables MoveUpAction from
  // the next pass on.
  bool FirstEnabled = true;

  void MoveUpActionExecute(TObject*) { Calls.push_back("first"); }
  // The action is enabled only while the update handler runs and says so; before the first idle
  // pass the tests see it disabled.
  void MoveUpActionUpdate(TObject* Sender) {
    static_cast<TAction*>(Sender)->SetEnabled(FirstEnabled);
  }
  void OtherMoveUpActionExecute(TObject*) { Calls.push_back("second"); }

  static std::span<const TActionRow<TListForm>> ActionTable();
};

// Row order gives each action's index in the list, so ViewIdentifiersAction is at 2. Both Move Up
// rows hold Ctrl+Up so that one key has two candidate actions, and the second starts disabled with
// no Update handler. The View rows share GroupIndex 1, a radio group. The Edit rows use Make to
// build standard clipboard action classes instead of a plain TAction.
const TActionRow<TListForm> Rows[] = {
    {.Field = &TListForm::MoveUpAction,
     .Name = "MoveUpAction",
     .Category = "Form",
     .Caption = "Move Up",
     .ShortCut = ShortCut(VK_UP, {ssCtrl}),
     .Execute = &TListForm::MoveUpActionExecute,
     .Update = &TListForm::MoveUpActionUpdate},
    {.Field = &TListForm::OtherMoveUpAction,
     .Name = "OtherMoveUpAction",
     .Category = "Text",
     .Caption = "Move Up",
     .ShortCut = ShortCut(VK_UP, {ssCtrl}),
     .Execute = &TListForm::OtherMoveUpActionExecute,
     .Enabled = false},
    {.Field = &TListForm::ViewIdentifiersAction,
     .Name = "ViewIdentifiersAction",
     .Category = "View",
     .Caption = "View Identifiers",
     .GroupIndex = 1,
     .Checked = true},
    {.Field = &TListForm::ViewLabelsAction,
     .Name = "ViewLabelsAction",
     .Category = "View",
     .Caption = "View Labels",
     .GroupIndex = 1},
    {.Field = &TListForm::EditCutAction,
     .Name = "EditCutAction",
     .Category = "Edit",
     .Caption = "Cu&t",
     .Hint = "Cut|Cuts the selection and puts it on the Clipboard",
     .ShortCut = ShortCut('X', {ssCtrl}),
     .ImageIndex = 4,
     .Make = &MakeAction<TEditCut>},
    {.Field = &TListForm::EditCopyAction,
     .Name = "EditCopyAction",
     .Category = "Edit",
     .Caption = "&Copy",
     .Hint = "Copy|Copies the selection and puts it on the Clipboard",
     .ShortCut = ShortCut('C', {ssCtrl}),
     .ImageIndex = 5,
     .Make = &MakeAction<TEditCopy>},
    {.Field = &TListForm::EditPasteAction,
     .Name = "EditPasteAction",
     .Category = "Edit",
     .Caption = "&Paste",
     .Hint = "Paste|Inserts Clipboard contents",
     .ShortCut = ShortCut('V', {ssCtrl}),
     .ImageIndex = 6,
     .Make = &MakeAction<TEditPaste>},
    {.Field = &TListForm::EditSelectAllAction,
     .Name = "EditSelectAllAction",
     .Category = "Edit",
     .Caption = "Select &All",
     .Hint = "Select All|Selects the entire document",
     .ShortCut = ShortCut('A', {ssCtrl}),
     .Make = &MakeAction<TEditSelectAll>},
};

// The array converts to a span over all eight rows; the span points at static storage, so it stays
// valid after the call.
std::span<const TActionRow<TListForm>> TListForm::ActionTable() {
  return Rows;
}

class ActionLists : public TestSupport::TGuiTest {
protected:
  // Focusing the memo gives the clipboard actions an edit field to work on unless a test moves the
  // focus.
  void SetUp() override {
    TGuiTest::SetUp();
    Form.reset(new TListForm(nullptr));
    Form->Show();
    Form->Memo->SetFocus();
  }
  void TearDown() override {
    // The form goes before the base TearDown, so it is destroyed while the GUI support is still
    // set up.
    Form.reset();
    TGuiTest::TearDown();
  }
  TOwned<TListForm> Form;
};

TEST_F(ActionLists, RowsGiveCategoryListGroupAndDesignedStates) {
  // Eight, one per table row.
  EXPECT_EQ(Form->Actions->GetActionCount(), 8);
  EXPECT_EQ(Form->Actions->GetAction(2), Form->ViewIdentifiersAction);
  EXPECT_EQ(Form->ViewIdentifiersAction->GetIndex(), 2);
  EXPECT_EQ(Form->ViewIdentifiersAction->GetActionList(), Form->Actions);
  EXPECT_EQ(Form->MoveUpAction->GetCategory(), "Form");
  EXPECT_EQ(Form->EditCopyAction->GetCategory(), "Edit");
  EXPECT_NE(dynamic_cast<TEditCopy*>(Form->EditCopyAction), nullptr);
  EXPECT_TRUE(Form->ViewIdentifiersAction->GetChecked());
  EXPECT_FALSE(Form->ViewLabelsAction->GetChecked());
  EXPECT_FALSE(Form->OtherMoveUpAction->GetEnabled()) << "designed disabled";
  EXPECT_TRUE(Form->ViewLabelsAction->GetEnabled()) << "no update handler: as designed";
  // MoveUpAction starts disabled and waits for its Update handler, unlike ViewLabelsAction, which
  // has none and keeps its designed state.
  EXPECT_FALSE(Form->MoveUpAction->GetEnabled()) << "its update handler has not run yet";
  Testing::RunIdle();
  EXPECT_TRUE(Form->MoveUpAction->GetEnabled()) << "its update handler enables it";
  EXPECT_EQ(Form->ViewLabelsAction->GetHint(), "View Labels") << "no hint: the caption";
  EXPECT_EQ(Form->EditCutAction->GetHint(), "Cut|Cuts the selection and puts it on the Clipboard");
  // Index 8 is one past the last action and throws instead of returning null.
  EXPECT_THROW(Form->Actions->GetAction(8), EListError);
}

TEST(Hints, SplitAtTheBar) {
  struct TCase {
    const char *Hint, *Short, *Long;
  };
  // Only the first bar splits: "a|b|c" gives "a" and "b|c". A hint with no bar serves as both
  // halves, and a leading or trailing bar leaves that half empty.
  const TCase Cases[] = {{"Cut|Cuts the selection", "Cut", "Cuts the selection"},
                         {"Save", "Save", "Save"},
                         {"Open|", "Open", ""},
                         {"|Only long", "", "Only long"},
                         {"", "", ""},
                         {"a|b|c", "a", "b|c"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Hint);
    EXPECT_EQ(GetShortHint(Case.Hint), Case.Short);
    EXPECT_EQ(GetLongHint(Case.Hint), Case.Long);
  }
}

TEST_F(ActionLists, CheckingOneActionOfAGroupUnchecksTheOthers) {
  Form->ViewLabelsAction->SetChecked(true);
  EXPECT_FALSE(Form->ViewIdentifiersAction->GetChecked());
  Form->ViewIdentifiersAction->SetChecked(true);
  EXPECT_FALSE(Form->ViewLabelsAction->GetChecked());
  // MoveUpAction is in group 0, so checking it leaves the group 1 actions alone.
  Form->MoveUpAction->SetChecked(true); // group 0: no radio group
  EXPECT_TRUE(Form->ViewIdentifiersAction->GetChecked());
  // An action that checks itself when run stays checked in its group.
  Form->ViewIdentifiersAction->SetAutoCheck(true);
  Form->ViewLabelsAction->SetAutoCheck(true);
  // Each action gets an OnExecute handler, which Execute needs to return true here.
  Form->ViewLabelsAction->OnExecute = [](TObject*) {};
  Form->ViewIdentifiersAction->OnExecute = [](TObject*) {};
  EXPECT_TRUE(Form->ViewLabelsAction->Execute());
  EXPECT_TRUE(Form->ViewLabelsAction->GetChecked());
  EXPECT_FALSE(Form->ViewIdentifiersAction->GetChecked());
  // Running an action that is already checked in its group leaves it checked, so the group never
  // ends up with nothing checked.
  EXPECT_TRUE(Form->ViewLabelsAction->Execute());
  EXPECT_TRUE(Form->ViewLabelsAction->GetChecked());
  Form->MoveUpAction->SetAutoCheck(true);
  // MoveUpAction was checked at the start of the test, so with AutoCheck this run unchecks it.
  Form->MoveUpAction->Execute();
  EXPECT_FALSE(Form->MoveUpAction->GetChecked()) << "outside a group it toggles";
}

TEST_F(ActionLists, ClientsHearOfChangesAndLetGoOfActionsThatGo) {
  int Told = 0;
  TActionLink Link([&] { ++Told; });
  Link.SetAction(Form->MoveUpAction);
  // Taken after SetAction, so only the notices from the changes below are counted.
  const int AfterLinking = Told;
  Form->MoveUpAction->SetCaption("Up");
  Form->MoveUpAction->SetEnabled(true);
  Form->MoveUpAction->SetShortCut(0);
  Form->MoveUpAction->SetEnabled(true); // no change: no word
  // Caption, Enabled (false before any idle pass) and ShortCut each changed once. The second
  // SetEnabled(true) changed nothing, so three.
  EXPECT_EQ(Told - AfterLinking, 3);
  Form->MoveUpAction->Free();
  // Freeing the action clears the link's pointer, so the link is left holding no action.
  EXPECT_EQ(Link.GetAction(), nullptr);
}

TEST_F(ActionLists, ShortcutsChangeAtRunTimeAndADisabledActionPassesTheKeyOn) {
  std::vector<WORD> TreeKeys;
  Form->Tree->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { TreeKeys.push_back(Key); };
  // With the tree focused, a key that no enabled action takes lands in TreeKeys.
  Form->Tree->SetFocus();
  Testing::PressKey(Form.get(), VK_UP, {ssCtrl});
  // MoveUpAction, the first row holding Ctrl+Up, takes the press, and the tree never sees it.
  EXPECT_EQ(Form->Calls, std::vector<std::string>{"first"});
  // The first action with the key is disabled: the next one that runs takes it.
  Form->FirstEnabled = false;
  // FirstEnabled now disables MoveUpAction, and this handler enables the designed-disabled
  // OtherMoveUpAction, so the second press goes to OtherMoveUpAction.
  Form->OtherMoveUpAction->OnUpdate = [](TObject* Sender) {
    static_cast<TAction*>(Sender)->SetEnabled(true);
  };
  Testing::PressKey(Form.get(), VK_UP, {ssCtrl});
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"first", "second"}));
  // Shortcuts handed to other actions at run time.
  Form->MoveUpAction->SetShortCut(0);
  Form->OtherMoveUpAction->SetShortCut(0);
  Form->ViewLabelsAction->SetShortCut(ShortCut('I', {ssCtrl}));
  Form->ViewLabelsAction->OnExecute = [&](TObject*) { Form->Calls.push_back("labels"); };
  Testing::PressKey(Form.get(), VK_UP, {ssCtrl});
  Testing::PressKey(Form.get(), 'I', {ssCtrl});
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"first", "second", "labels"}));
  EXPECT_EQ(TreeKeys, std::vector<WORD>{VK_UP}) << "a key no action holds reaches the control";
}

TEST_F(ActionLists, TheClipboardActionsWorkOnTheFocusedEditField) {
  QApplication::clipboard()->clear();
  int Changes = 0;
  Form->Memo->OnChange = [&](TObject*) { ++Changes; };
  Form->Memo->SetText("hello world");
  // Reset after SetText, so only the changes made through the actions are counted.
  Changes = 0;
  Testing::RunIdle();
  EXPECT_FALSE(Form->EditCopyAction->GetEnabled()) << "nothing selected";
  EXPECT_FALSE(Form->EditCutAction->GetEnabled());
  EXPECT_FALSE(Form->EditPasteAction->GetEnabled()) << "nothing on the clipboard";
  EXPECT_TRUE(Form->EditSelectAllAction->GetEnabled());

  // Selects "world", characters 6 to 10 of "hello world".
  Form->Memo->SetSelStart(6);
  Form->Memo->SetSelLength(5);
  Testing::RunIdle();
  EXPECT_TRUE(Form->EditCopyAction->GetEnabled());
  Testing::PressKey(Form.get(), 'X', {ssCtrl});
  EXPECT_EQ(Form->Memo->GetText(), "hello ");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "world");
  // The cut fired exactly one change event.
  EXPECT_EQ(Changes, 1);
  Testing::PressKey(Form.get(), 'V', {ssCtrl});
  Testing::PressKey(Form.get(), 'V', {ssCtrl});
  // Each paste inserts "world" at the caret, giving 16 characters, which select-all then covers.
  EXPECT_EQ(Form->Memo->GetText(), "hello worldworld");
  Testing::PressKey(Form.get(), 'A', {ssCtrl});
  EXPECT_EQ(Form->Memo->GetSelLength(), 16);
  Testing::PressKey(Form.get(), 'C', {ssCtrl});
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "hello worldworld");

  // A read-only field disables cut and paste but still allows copy.
  Form->Memo->SetReadOnly(true);
  Testing::RunIdle();
  EXPECT_FALSE(Form->EditCutAction->GetEnabled());
  EXPECT_FALSE(Form->EditPasteAction->GetEnabled());
  EXPECT_TRUE(Form->EditCopyAction->GetEnabled());
}

TEST_F(ActionLists, TheClipboardActionsWorkOnASingleLineEditToo) {
  auto* Edit = new TEdit(Form.get());
  Edit->SetParent(Form.get());
  Edit->SetText("abc");
  std::vector<std::string> Texts;
  Edit->OnChange = [&](TObject*) { Texts.push_back(Edit->GetText()); };
  Edit->SetFocus();
  Testing::PressKey(Form.get(), 'A', {ssCtrl});
  Testing::PressKey(Form.get(), 'X', {ssCtrl});
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "abc");
  Testing::PressKey(Form.get(), 'V', {ssCtrl});
  // Select-all then cut leaves "", and the paste restores "abc", each as a single OnChange call.
  EXPECT_EQ(Texts, (std::vector<std::string>{"", "abc"})) << "one change event each";
  Edit->SetReadOnly(true);
  Testing::RunIdle();
  EXPECT_FALSE(Form->EditPasteAction->GetEnabled());
  EXPECT_TRUE(Form->EditSelectAllAction->GetEnabled());
}

// What another program offers on the clipboard while it holds it: a text,
// until that program refuses to hand it or lets the clipboard go; from then
// on it offers nothing, before any notice of the change has come.
class TOtherProgramsText : public QMimeData {
public:
  // Set by the test between opening a way and pasting, so the offer vanishes without any clipboard
  // change notice.
  bool Gone = false;
  QStringList formats() const override {
    return Gone ? QStringList() : QStringList{QStringLiteral("text/plain")};
  }

protected:
  // Returns an empty variant once Gone is set, or for any type other than plain text.
  QVariant retrieveData(const QString& Type, QMetaType) const override {
    if (Gone || Type != QStringLiteral("text/plain"))
      return QVariant();
    return QStringLiteral("pasted");
  }
};

// Every way to paste into either kind of field inserts the clipboard's text,
// taken at once, over the selection, as one change; and nothing, without
// harm, when the program that held the clipboard has refused or gone by the
// time of the paste (Qt's own paste of a multi-line field then read a list of
// offered formats that was empty).
TEST_F(ActionLists, EveryPasteInsertsTheClipboardsTextTakenAtOnce) {
  TEdit* Edit = Create<TEdit>(Form.get(), "Edit", Form.get());
  // The field's own context menu, opened while the text is offered.
  QPointer<QAction> MenuPaste;
  // Sends a keyboard context-menu event at (2, 2) and looks for the popup's "edit-paste" entry.
  // The QPointer becomes null if the menu is destroyed first.
  const auto OpenContextMenu = [&](TCustomEdit* Field) {
    QWidget* Widget = WidgetOf(Field);
    QContextMenuEvent Event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            Widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(Widget, &Event);
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    MenuPaste = Menu != nullptr ? Menu->findChild<QAction*>(QStringLiteral("edit-paste")) : nullptr;
    ASSERT_TRUE(MenuPaste && MenuPaste->isEnabled()) << "the menu offers Paste";
  };
  // Triggers the saved entry if it still exists, then closes any open popup so the next round
  // starts without a menu.
  const auto ContextMenuPaste = [&](TCustomEdit*) {
    if (MenuPaste)
      MenuPaste->trigger();
    if (QWidget* Menu = QApplication::activePopupWidget())
      Menu->close();
  };
  struct TWay {
    const char* Name;
    std::function<void(TCustomEdit* Field)> Open;
    std::function<void(TCustomEdit* Field)> Paste;
    bool MultiLineOnly = false;
  };
  const auto Nothing = [](TCustomEdit*) {};
  const TWay Ways[] = {
      {"the paste action", Nothing, [&](TCustomEdit*) { Form->EditPasteAction->Execute(); }},
      {"its key, the paste action's", Nothing,
       [&](TCustomEdit*) { Testing::PressKey(Form.get(), 'V', {ssCtrl}); }},
      {"the field's own Ctrl+V", Nothing,
       [&](TCustomEdit*) {
         // Clearing the action's shortcut lets Ctrl+V reach the field's own handling. It is
         // restored afterwards because later ways still rely on it.
         Form->EditPasteAction->SetShortCut(0);
         Testing::PressKey(Form.get(), 'V', {ssCtrl});
         Form->EditPasteAction->SetShortCut(ShortCut('V', {ssCtrl}));
       }},
      {"the field's own Shift+Insert", Nothing,
       [&](TCustomEdit*) { Testing::PressKey(Form.get(), VK_INSERT, {ssShift}); }},
      // A multi-line field's only: a line edit's own menu pastes as Qt's line
      // edit does, which takes the text at once itself.
      {"the field's own context menu", OpenContextMenu, ContextMenuPaste, true},
  };
  // Runs every way for each field, with and without the offer gone: ten rounds on the memo and
  // eight on the line edit, which skips the context menu.
  for (TCustomEdit* Field :
       {static_cast<TCustomEdit*>(Form->Memo), static_cast<TCustomEdit*>(Edit)})
    for (const TWay& Way : Ways) {
      if (Way.MultiLineOnly && Field != Form->Memo)
        continue;
      for (const bool Gone : {false, true}) {
        SCOPED_TRACE(std::string(Field->GetName()) + ", " + Way.Name + (Gone ? ", gone" : ""));
        Field->SetFocus();
        Field->SetText("hello world");
        Field->SetSelStart(6);
        Field->SetSelLength(5);
        // QClipboard::setMimeData takes ownership and deletes the previous offer when the next
        // round replaces it, so Offered is used only within its own round.
        auto* Offered = new TOtherProgramsText;
        QApplication::clipboard()->setMimeData(Offered);
        // The idle pass lets the paste action see the new offer before the paste is tried.
        Testing::RunIdle();
        ASSERT_TRUE(Form->EditPasteAction->GetEnabled()) << "a text is on the clipboard";
        Way.Open(Field);
        // Set only after Open, so the context menu has already been built while the text was still
        // offered.
        Offered->Gone = Gone;
        std::vector<std::string> Texts;
        // Installed after the setup so SetText is not recorded. It is cleared after the paste, so
        // the handler never outlives the local Texts it captures.
        Field->OnChange = [&](TObject*) { Texts.push_back(Field->GetText()); };
        Way.Paste(Field);
        Field->OnChange = nullptr;
        // A vanished offer must leave the text and selection unchanged and fire no change event.
        if (Gone) {
          EXPECT_EQ(Field->GetText(), "hello world");
          EXPECT_EQ(Texts, std::vector<std::string>{});
        } else {
          EXPECT_EQ(Field->GetText(), "hello pasted");
          EXPECT_EQ(Texts, std::vector<std::string>{"hello pasted"}) << "one change";
        }
      }
    }
}

TEST_F(ActionLists, WithoutAFocusedEditFieldTheClipboardKeysReachTheControl) {
  std::vector<WORD> TreeKeys;
  Form->Tree->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { TreeKeys.push_back(Key); };
  Form->Tree->SetFocus();
  QApplication::clipboard()->setText("x");
  Testing::RunIdle();
  // The clipboard holds text, yet all four edit actions stay disabled because no edit field has
  // the focus.
  for (TAction* Action : {Form->EditCutAction, Form->EditCopyAction, Form->EditPasteAction,
                          Form->EditSelectAllAction})
    EXPECT_FALSE(Action->GetEnabled()) << Action->GetName();
  Testing::PressKey(Form.get(), 'C', {ssCtrl});
  // Ctrl+C therefore reaches the focused tree.
  EXPECT_EQ(TreeKeys, std::vector<WORD>{'C'});
}

} // namespace

// The paste action follows the clipboard though nothing else happens: a
// change of the clipboard, as another program's copy makes it, asks for the
// idle pass that updates the actions.
TEST_F(ActionLists, ThePasteActionFollowsTheClipboardByItsChangeAlone) {
  // Clearing and settling first leaves no idle pass pending, so each case below counts only the
  // passes its own change requests.
  QApplication::clipboard()->clear();
  TestSupport::SettleIdle(*App);
  ASSERT_FALSE(Form->EditPasteAction->GetEnabled());
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Enabled;
  };
  const TCase Cases[] = {
      {"a text", [] { QApplication::clipboard()->setText("x"); }, true},
      {"cleared", [] { QApplication::clipboard()->clear(); }, false},
      {"a picture alone",
       [] { QApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32)); }, false},
      {"a text again", [] { QApplication::clipboard()->setText("y"); }, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Change();
    // Exactly one idle pass within the stretch shows that the clipboard change alone requested it.
    EXPECT_EQ(TestSupport::RunIdleStretch(*App, 50).IdlePasses, 1);
    EXPECT_EQ(Form->EditPasteAction->GetEnabled(), Case.Enabled);
  }
}
