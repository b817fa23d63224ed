// The parts every form of the editor is built from: controls made with
// Create, actions from one table that ActionTableFaults checks, menus and
// tool bars from lists of action fields, one update handler per enabling
// rule.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/StdActns.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "tests/support/ActionTableCheck.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// A main window in small: file commands that need an open project share one
// update handler, a standard copy action runs itself; a File menu and a tool
// bar carry them.
class TPatternForm : public TForm {
public:
  // Everything is built inside ReadResource. CreateActions runs first because the menu and tool
  // bar lists name action fields, and those fields stay null until the rows of ActionTable have
  // filled them.
  explicit TPatternForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("PatternForm");
      CreateActions(this, ActionTable());
      MainMenu = Create<TMainMenu>(this, "MainMenu");
      FileMItem = Create<TMenuItem>(this, "FileMItem");
      FileMItem->SetCaption("&File");
      // The File item joins the main menu before AddActionItems gives it its children, one per
      // entry of FileItems in list order.
      MainMenu->GetItems()->Add(FileMItem);
      AddActionItems(this, FileMItem, FileItems());
      SetMenu(MainMenu);
      // The third argument to Create is the parent. It puts the tool bar and the memo on the form.
      // Menu items take none. With the tool bar aligned to the top, the memo at alClient fills
      // what is left below it.
      ToolBar = Create<TToolBar>(this, "ToolBar", this);
      ToolBar->SetAlign(alTop);
      AddActionButtons(this, ToolBar, ToolButtons());
      Memo = Create<TRichEdit>(this, "Memo", this);
      Memo->SetAlign(alClient);
    });
  }

  // Filled by CreateActions through the Field member pointers of PatternRows. Each row's Name must
  // be the name of the field it fills, which ActionTableFaults checks.
  TAction* NewAction = nullptr;
  TAction* SaveAction = nullptr;
  TAction* SaveAsAction = nullptr;
  TAction* CloseAction = nullptr;
  TAction* EditCopyAction = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileMItem = nullptr;
  TToolBar* ToolBar = nullptr;
  TRichEdit* Memo = nullptr;

  // Read only by NeedsProjectUpdate. A test changes it and then runs the idle loop so that the
  // update handlers enable or disable the actions again.
  bool ProjectOpen = false;
  // The execute handlers append here in the order they run, so a test can compare both which
  // commands ran and their order.
  std::vector<std::string> Calls;

  void NewActionExecute(TObject*) { Calls.push_back("new"); }
  void SaveActionExecute(TObject*) { Calls.push_back("save"); }
  void SaveAsActionExecute(TObject*) { Calls.push_back("save as"); }
  void CloseActionExecute(TObject*) { Calls.push_back("close"); }
  // The rule of every command that works on the open project.
  void NeedsProjectUpdate(TObject* Sender) {
    // The cast holds because this handler is attached only as the Update of TAction rows. All
    // three project commands share it, so one flag enables or disables them together.
    static_cast<TAction*>(Sender)->SetEnabled(ProjectOpen);
  }

  // Each accessor returns a span over a namespace-scope array defined below, so the rows outlive
  // every form built from them.
  static std::span<const TActionRow<TPatternForm>> ActionTable();
  static std::span<const TActionEntry<TPatternForm>> FileItems();
  static std::span<const TActionEntry<TPatternForm>> ToolButtons();
};

// One row per action. Omitted designated fields keep their defaults. NewAction has no Update, so
// it stays enabled. EditCopyAction has a Make instead of an Execute: the standard action carries
// its own behaviour.
const TActionRow<TPatternForm> PatternRows[] = {
    {.Field = &TPatternForm::NewAction,
     .Name = "NewAction",
     .Caption = "&New",
     .Hint = "New|Makes a new project",
     .ShortCut = ShortCut('N', {ssCtrl}),
     .ImageIndex = 0,
     .Execute = &TPatternForm::NewActionExecute},
    {.Field = &TPatternForm::SaveAction,
     .Name = "SaveAction",
     .Caption = "&Save",
     .Hint = "Save|Saves the project",
     .ShortCut = ShortCut('S', {ssCtrl}),
     .ImageIndex = 1,
     .Execute = &TPatternForm::SaveActionExecute,
     .Update = &TPatternForm::NeedsProjectUpdate},
    {.Field = &TPatternForm::SaveAsAction,
     .Name = "SaveAsAction",
     .Caption = "Save &As...",
     .Hint = "Save As",
     .Execute = &TPatternForm::SaveAsActionExecute,
     .Update = &TPatternForm::NeedsProjectUpdate},
    {.Field = &TPatternForm::CloseAction,
     .Name = "CloseAction",
     .Caption = "&Close",
     .Hint = "Close",
     .ShortCut = ShortCut('W', {ssCtrl}),
     .Execute = &TPatternForm::CloseActionExecute,
     .Update = &TPatternForm::NeedsProjectUpdate},
    {.Field = &TPatternForm::EditCopyAction,
     .Name = "EditCopyAction",
     .Category = "Edit",
     .Caption = "&Copy",
     .Hint = "Copy",
     .ShortCut = ShortCut('C', {ssCtrl}),
     .ImageIndex = 2,
     .Make = &MakeAction<TEditCopy>},
};

std::span<const TActionRow<TPatternForm>> TPatternForm::ActionTable() {
  return PatternRows;
}

// An empty entry and an entry with a null field both become separators. The empty one gets an
// empty name, and the one named N1 keeps that name, as the menu test expects at indexes 1 and 4.
const TActionEntry<TPatternForm> FileEntries[] = {
    {&TPatternForm::NewAction, "NewMItem"},
    {},
    {&TPatternForm::SaveAction, "SaveMItem"},
    {&TPatternForm::SaveAsAction, "SaveAsMItem"},
    {nullptr, "N1"},
    {&TPatternForm::CloseAction, "CloseMItem"},
};

// Buttons appear left to right in this order. The empty entry becomes the separator between Save
// and Copy.
const TActionEntry<TPatternForm> ToolBarEntries[] = {
    {&TPatternForm::NewAction, "NewBtn"},
    {&TPatternForm::SaveAction, "SaveBtn"},
    {},
    {&TPatternForm::EditCopyAction, "CopyBtn"},
};

std::span<const TActionEntry<TPatternForm>> TPatternForm::FileItems() {
  return FileEntries;
}

std::span<const TActionEntry<TPatternForm>> TPatternForm::ToolButtons() {
  return ToolBarEntries;
}

// The form is shown in SetUp so that key presses, menu clicks and idle updates reach it.
class FormPattern : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Form.reset(new TPatternForm(nullptr));
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    TGuiTest::TearDown();
  }
  TOwned<TPatternForm> Form;
};

} // namespace

TEST_F(FormPattern, CreateMakesANamedComponentOfTheOwnerAndPutsAControlOnItsParent) {
  auto* Panel = Create<TPanel>(Form.get(), "ButtonPanel", Form.get());
  auto* Button = Create<TButton>(Form.get(), "OKButton", Panel);
  auto* Events = Create<TApplicationEvents>(Form.get(), "ApplicationEvents");
  EXPECT_EQ(Button->GetOwner(), Form.get());
  EXPECT_EQ(Button->GetParent(), Panel) << "the parent need not be the owner";
  EXPECT_EQ(Panel->GetParent(), Form.get());
  EXPECT_EQ(Form->FindComponent("OKButton"), Button);
  EXPECT_EQ(Events->GetOwner(), Form.get());
  EXPECT_EQ(Form->FindComponent("ApplicationEvents"), Events);
  // The first OKButton already belongs to the form, so a second component of that name under the
  // same owner throws EComponentError.
  EXPECT_THROW(Create<TButton>(Form.get(), "OKButton", Panel), EComponentError)
      << "names stay unique among the owner's components";
}

TEST_F(FormPattern, TheFormsOwnTableIsSound) {
  EXPECT_EQ(TestSupport::ActionTableFaults(TPatternForm::ActionTable()),
            std::vector<std::string>{});
}

// Each case puts a sound row at index 0 and one planted slip after it. Every expected fault
// therefore names row 1 and the row's Name as written, and a case passes only if that single
// message is the whole result.
TEST(ActionTableCheck, FindsWhatASlipInTheTableLeavesBehind) {
  using TRow = TActionRow<TPatternForm>;
  const auto Execute = &TPatternForm::NewActionExecute;
  const TRow Sound = {.Field = &TPatternForm::NewAction,
                      .Name = "NewAction",
                      .Caption = "&New",
                      .ShortCut = ShortCut('N', {ssCtrl}),
                      .Execute = Execute};
  struct TCase {
    const char* Slip;
    TRow Planted;
    std::string Fault;
  };
  const TCase Cases[] = {
      {"duplicate shortcut",
       {.Field = &TPatternForm::SaveAction,
        .Name = "SaveAction",
        .Caption = "&Save",
        .ShortCut = ShortCut('N', {ssCtrl}),
        .Execute = Execute},
       "row 1 (SaveAction): the shortcut Ctrl+N is the one of NewAction"},
      {"copied name",
       {.Field = &TPatternForm::SaveAction,
        .Name = "NewAction",
        .Caption = "&Save",
        .Execute = Execute},
       "row 1 (NewAction): the name is taken by an earlier row"},
      {"caption in the name field",
       {.Field = &TPatternForm::SaveAction,
        .Name = "&Save",
        .Caption = "SaveAction",
        .Execute = Execute},
       "row 1 (&Save): the name is not a field's name"},
      {"copied field",
       {.Field = &TPatternForm::NewAction,
        .Name = "SaveAction",
        .Caption = "&Save",
        .Execute = Execute},
       "row 1 (SaveAction): the field is the one of NewAction"},
      {"no execute handler",
       {.Field = &TPatternForm::SaveAction,
        .Name = "SaveAction",
        .Caption = "&Save",
        .Update = &TPatternForm::NeedsProjectUpdate},
       "row 1 (SaveAction): no execute handler"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Slip);
    // Only two rows, so a fault in the sound row would show up as a second message and fail the
    // comparison.
    const TRow Table[] = {Sound, Case.Planted};
    EXPECT_EQ(TestSupport::ActionTableFaults<TPatternForm>(Table),
              std::vector<std::string>{Case.Fault});
  }
  // Has a Make but no Execute. The table must report nothing, which shows that the execute check
  // skips rows that make a standard action.
  const TRow Standard = {.Field = &TPatternForm::EditCopyAction,
                         .Name = "EditCopyAction",
                         .Category = "Edit",
                         .Caption = "&Copy",
                         .Make = &MakeAction<TEditCopy>};
  const TRow WithStandard[] = {Sound, Standard};
  EXPECT_EQ(TestSupport::ActionTableFaults<TPatternForm>(WithStandard), std::vector<std::string>{})
      << "a standard action runs itself";
}

TEST_F(FormPattern, TheMenuIsItsListOfActionsWithSeparatorsWhereTheListHasNone) {
  struct TCase {
    const char* Name;
    TAction* Action; // null: a separator
  };
  const TCase Cases[] = {
      {"NewMItem", Form->NewAction},       {"", nullptr},   {"SaveMItem", Form->SaveAction},
      {"SaveAsMItem", Form->SaveAsAction}, {"N1", nullptr}, {"CloseMItem", Form->CloseAction}};
  // Asserted rather than expected, so the loop below never indexes Cases out of range.
  ASSERT_EQ(Form->FileMItem->GetCount(), static_cast<int>(std::size(Cases)));
  for (int Index = 0; Index < Form->FileMItem->GetCount(); ++Index) {
    const TCase& Case = Cases[Index];
    SCOPED_TRACE(Index);
    TMenuItem* Item = Form->FileMItem->GetItem(Index);
    EXPECT_EQ(Item->GetOwner(), Form.get());
    EXPECT_EQ(Item->GetName(), Case.Name);
    EXPECT_EQ(Item->GetAction(), Case.Action);
    // A separator has a null action and an item with an action is never a line. The caption and
    // shortcut of an action item are checked to come from its action.
    EXPECT_EQ(Item->IsLine(), Case.Action == nullptr);
    if (Case.Action != nullptr) {
      EXPECT_EQ(Item->GetCaption(), Case.Action->GetCaption());
      EXPECT_EQ(Item->GetShortCut(), Case.Action->GetShortCut());
    }
  }
}

TEST_F(FormPattern, TheToolBarIsItsListOfActionsLeftToRight) {
  struct TCase {
    const char* Name;
    TAction* Action;
  };
  const TCase Cases[] = {{"NewBtn", Form->NewAction},
                         {"SaveBtn", Form->SaveAction},
                         {"", nullptr},
                         {"CopyBtn", Form->EditCopyAction}};
  ASSERT_EQ(Form->ToolBar->GetControlCount(), static_cast<int>(std::size(Cases)));
  // Starts below any real position, so the first button passes at left 0, and each later one must
  // lie strictly to the right of the one before.
  int Left = -1;
  for (int Index = 0; Index < Form->ToolBar->GetControlCount(); ++Index) {
    const TCase& Case = Cases[Index];
    SCOPED_TRACE(Index);
    auto* Button = dynamic_cast<TToolButton*>(Form->ToolBar->GetControl(Index));
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->GetName(), Case.Name);
    EXPECT_EQ(Button->GetAction(), Case.Action);
    EXPECT_EQ(Button->GetStyle(), Case.Action == nullptr ? tbsSeparator : tbsButton);
    EXPECT_GT(Button->GetLeft(), Left);
    Left = Button->GetLeft();
  }
}

// RunIdle calls the update handlers. With ProjectOpen false, Save, Save As and Close are disabled,
// so neither Ctrl+S nor the Close item runs anything. After ProjectOpen becomes true and the idle
// loop runs again, the same two inputs run "save" and then "close".
TEST_F(FormPattern, OneUpdateHandlerEnablesEveryCommandOfItsRule) {
  Testing::RunIdle();
  for (TAction* Action : {Form->SaveAction, Form->SaveAsAction, Form->CloseAction})
    EXPECT_FALSE(Action->GetEnabled()) << Action->GetName();
  EXPECT_TRUE(Form->NewAction->GetEnabled()) << "no rule: always enabled";
  Testing::PressKey(Form.get(), 'S', {ssCtrl});
  // Index 5 is CloseMItem, counting the separators at 1 and 4.
  Form->FileMItem->GetItem(5)->Click();
  EXPECT_EQ(Form->Calls, std::vector<std::string>{}) << "neither the key nor the menu runs them";

  Form->ProjectOpen = true;
  Testing::RunIdle();
  for (TAction* Action : {Form->SaveAction, Form->SaveAsAction, Form->CloseAction})
    EXPECT_TRUE(Action->GetEnabled()) << Action->GetName();
  Testing::PressKey(Form.get(), 'S', {ssCtrl});
  Form->FileMItem->GetItem(5)->Click();
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"save", "close"}));
}
