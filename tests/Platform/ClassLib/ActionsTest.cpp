/*
 * Tests actions built from a table of rows, each giving an action's field, name, caption, hint,
 * shortcut, image index and the form's execute and update handlers. The fixture shows the form
 * with its rich edit focused, so a key that no enabled action takes lands in the field's
 * OnKeyDown, where the tests can see it. The handlers count their runs and log their order in
 * Calls, which is how the tests tell an update from an execute. The tests cover the table's
 * results, shortcuts taking keys before the field, the update handler deciding before each run,
 * the idle pass and an action that frees itself while it runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "tests/support/GuiTest.h"
#include "tests/support/WatchedComponent.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// A form whose actions come from one table, and a field that may hold the
// focus.
class TActionForm : public TForm {
public:
  // The actions are created before Memo, so they are the form's first components in the table's
  // order; the first test relies on this when it reads them back by index.
  explicit TActionForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("ActionForm");
      CreateActions(this, ActionTable());
      Memo = Create<TRichEdit>(this, "Memo", this);
    });
  }

  TAction* OpenAction = nullptr;
  TAction* SaveAction = nullptr;
  TAction* AboutAction = nullptr;
  TRichEdit* Memo = nullptr;

  // Opened and Saved count the execute handlers' runs; Calls logs update and execute handlers in
  // the order they ran, so a test can check that the update came first.
  int Opened = 0;
  int Saved = 0;
  bool CanSave = false;
  std::vector<std::string> Calls;

  void OpenActionExecute(TObject* Sender) {
    // The sender handed to the execute handler must be the action itself, whether it was run by
    // its shortcut or in code.
    EXPECT_EQ(Sender, OpenAction);
    ++Opened;
    Calls.push_back("open");
  }
  void SaveActionExecute(TObject*) {
    ++Saved;
    Calls.push_back("save");
  }
  // The action's enabled state follows CanSave each time the update handler runs, so a test
  // switches the action by setting CanSave and then running the action or an idle pass.
  void SaveActionUpdate(TObject* Sender) {
    Calls.push_back("update save");
    static_cast<TAction*>(Sender)->SetEnabled(CanSave);
  }

  static std::span<const TActionRow<TActionForm>> ActionTable();
};

// The About row gives no shortcut, image index or handlers; the first test expects shortcut 0,
// image index -1 and an Execute that returns false for it.
const TActionRow<TActionForm> ActionRows[] = {
    {.Field = &TActionForm::OpenAction,
     .Name = "OpenAction",
     .Caption = "&Open...",
     .Hint = "Open|Opens a file",
     .ShortCut = ShortCut('O', {ssCtrl}),
     .ImageIndex = 1,
     .Execute = &TActionForm::OpenActionExecute},
    {.Field = &TActionForm::SaveAction,
     .Name = "SaveAction",
     .Caption = "&Save",
     .Hint = "Save",
     .ShortCut = ShortCut('S', {ssCtrl}),
     .ImageIndex = 2,
     .Execute = &TActionForm::SaveActionExecute,
     .Update = &TActionForm::SaveActionUpdate},
    {.Field = &TActionForm::AboutAction, .Name = "AboutAction", .Caption = "&About", .Hint = ""},
};

std::span<const TActionRow<TActionForm>> TActionForm::ActionTable() {
  return ActionRows;
}

class Actions : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Form.reset(new TActionForm(nullptr));
    Form->Show();
    // With Memo focused, keys that no action takes reach Memo's OnKeyDown, which the shortcut
    // tests record.
    Form->Memo->SetFocus();
  }
  void TearDown() override {
    Form.reset();
    TGuiTest::TearDown();
  }
  TOwned<TActionForm> Form;
};

} // namespace

TEST_F(Actions, TheTableMakesEachActionOwnedByTheFormWithWhatItsRowSays) {
  struct TCase {
    TAction* Action;
    const char* Name;
    const char* Caption;
    const char* Hint;
    TShortCut ShortCut;
    int ImageIndex;
  };
  // ShortCut('O', {ssCtrl}) in the table must equal scCtrl | 'O' here, so the two ways of writing
  // a shortcut agree.
  const TCase Cases[] = {
      {Form->OpenAction, "OpenAction", "&Open...", "Open|Opens a file", scCtrl | 'O', 1},
      {Form->SaveAction, "SaveAction", "&Save", "Save", scCtrl | 'S', 2},
      {Form->AboutAction, "AboutAction", "&About", "", 0, -1},
  };
  for (std::size_t Index = 0; Index < std::size(Cases); ++Index) {
    const TCase& Case = Cases[Index];
    SCOPED_TRACE(Case.Name);
    ASSERT_NE(Case.Action, nullptr);
    EXPECT_EQ(Case.Action->GetOwner(), Form.get());
    // Index 0 to 2 of the form's components is the table's row 0 to 2, which holds only because
    // the constructor makes the actions before Memo.
    EXPECT_EQ(Form->GetComponent(static_cast<int>(Index)), Case.Action) << "in the table's order";
    EXPECT_EQ(Testing::Find<TAction>(Form.get(), Case.Name), Case.Action);
    EXPECT_EQ(Case.Action->GetCaption(), Case.Caption);
    EXPECT_EQ(Case.Action->GetHint(), Case.Hint);
    EXPECT_EQ(Case.Action->GetShortCut(), Case.ShortCut);
    EXPECT_EQ(Case.Action->GetImageIndex(), Case.ImageIndex);
  }
  EXPECT_FALSE(Form->AboutAction->Execute()) << "no execute handler";
}

TEST_F(Actions, AShortcutRunsItsActionBeforeTheFocusedControlSeesTheKey) {
  std::vector<WORD> MemoKeys;
  Form->Memo->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { MemoKeys.push_back(Key); };
  Testing::PressKey(Form.get(), 'O', {ssCtrl});
  EXPECT_EQ(Form->Opened, 1);
  EXPECT_TRUE(MemoKeys.empty());
  // The plain 'O' matches no shortcut, so the action does not run and Memo records the key.
  Testing::PressKey(Form.get(), 'O');
  EXPECT_EQ(Form->Opened, 1) << "the key without its modifier is the field's";
  EXPECT_EQ(MemoKeys, std::vector<WORD>{'O'});
}

TEST_F(Actions, TheUpdateHandlerDecidesBeforeEachRunAndADisabledActionLeavesItsKey) {
  std::vector<WORD> MemoKeys;
  Form->Memo->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { MemoKeys.push_back(Key); };
  // With CanSave false, the update handler disables SaveAction before the shortcut could run it,
  // so Saved stays 0 and Memo gets the 'S'.
  Testing::PressKey(Form.get(), 'S', {ssCtrl});
  EXPECT_EQ(Form->Saved, 0);
  EXPECT_FALSE(Form->SaveAction->GetEnabled());
  EXPECT_EQ(MemoKeys, std::vector<WORD>{'S'}) << "the disabled action's key goes to the field";
  EXPECT_FALSE(Form->SaveAction->Execute());

  Form->CanSave = true;
  Form->Calls.clear();
  // Execute runs the update handler first and the execute handler only if the action is then
  // enabled; the log shows "update save" before "save".
  EXPECT_TRUE(Form->SaveAction->Execute());
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"update save", "save"}));
  Testing::PressKey(Form.get(), 'S', {ssCtrl});
  // Saved is 2: one run from the Execute above and one from the shortcut, now that CanSave is
  // true.
  EXPECT_EQ(Form->Saved, 2);
}

TEST_F(Actions, TheIdlePassRunsTheUpdateHandlersOfTheTable) {
  Form->CanSave = true;
  // The idle pass runs SaveActionUpdate, so the action's enabled state follows CanSave without a
  // key or an Execute.
  Testing::RunIdle();
  EXPECT_TRUE(Form->SaveAction->GetEnabled());
  Form->CanSave = false;
  Testing::RunIdle();
  EXPECT_FALSE(Form->SaveAction->GetEnabled());
}

// An action whose handler frees it (a command that takes itself out of the
// window): it has left its form and its shortcut at once, the rest of the
// handler still finds it whole, and it is deleted after the event, however it
// was run.
TEST_F(Actions, AnActionFreedByItsOwnRunGoesAfterTheRun) {
  struct TCase {
    const char* Way;
    std::function<void(TAction*)> Run;
  };
  const TCase Cases[] = {
      {"by its shortcut", [this](TAction*) { Testing::PressKey(Form.get(), 'P', {ssCtrl}); }},
      {"in code", [](TAction* Action) { Action->Execute(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Way);
    bool Deleted = false;
    // Deleted is expected to stay false until the messages are processed after the run, and to be
    // true after that.
    auto* Print = new TestSupport::TWatched<TAction>(Form.get(), Deleted);
    Print->SetName("PrintAction");
    Print->SetShortCut(ShortCut('P', {ssCtrl}));
    int Runs = 0;
    // Print is captured by value, so after Free the handler still holds the pointer; the test
    // expects the object still usable there, with no owner.
    Print->OnExecute = [&Runs, Print](TObject*) {
      Print->Free();
      // The handler goes on with what it holds.
      ++Runs;
      EXPECT_EQ(Print->GetOwner(), nullptr);
    };
    Case.Run(Print);
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Testing::Find<TAction>(Form.get(), "PrintAction"), nullptr)
        << "out of the form at once";
    // The same shortcut again runs nothing: Runs stays 1, because the freed action left the form's
    // shortcuts when it was freed.
    Testing::PressKey(Form.get(), 'P', {ssCtrl});
    EXPECT_EQ(Runs, 1) << "its shortcut went with it";
    EXPECT_FALSE(Deleted);
    // Only this pass of the message loop is expected to delete the action, after the event that
    // ran it is over.
    App->ProcessMessages();
    EXPECT_TRUE(Deleted) << "deleted once the event was over";
  }
}
