// The edit actions on a real X server (Xvfb): the message loop makes its idle
// pass only after what can change an action's state, and each action still
// follows a key typed at the server (xdotool), the clipboard taken or given
// up by another program, and the keyboard moved to another field. Skipped
// where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <functional>
#include <span>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/StdActns.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/ClipboardOwner.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

// A field, a read-only field and the four edit actions.
class TEditForm : public TForm {
public:
  explicit TEditForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("EditForm");
      SetBounds(40, 40, 300, 120);
      CreateActions(this, ActionTable());
      Field = Create<TEdit>(this, "Field", this);
      Field->SetBounds(8, 8, 200, 21);
      Locked = Create<TEdit>(this, "Locked", this);
      Locked->SetBounds(8, 40, 200, 21);
      Locked->SetText("fixed");
      Locked->SetReadOnly(true);
    });
  }
  TAction* CutAction = nullptr;
  TAction* CopyAction = nullptr;
  TAction* PasteAction = nullptr;
  TAction* SelectAllAction = nullptr;
  TEdit* Field = nullptr;
  TEdit* Locked = nullptr;

  static std::span<const TActionRow<TEditForm>> ActionTable();
};

const TActionRow<TEditForm> Rows[] = {
    {.Field = &TEditForm::CutAction, .Name = "CutAction", .Make = &MakeAction<TEditCut>},
    {.Field = &TEditForm::CopyAction, .Name = "CopyAction", .Make = &MakeAction<TEditCopy>},
    {.Field = &TEditForm::PasteAction, .Name = "PasteAction", .Make = &MakeAction<TEditPaste>},
    {.Field = &TEditForm::SelectAllAction,
     .Name = "SelectAllAction",
     .Make = &MakeAction<TEditSelectAll>},
};

std::span<const TActionRow<TEditForm>> TEditForm::ActionTable() {
  return Rows;
}

class ActionsOnARealDisplay : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  void SetUp() override {
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return;
    Form.reset(new TEditForm(nullptr));
    Form->Show();
    Form->Field->SetFocus();
    ASSERT_TRUE(BecomesActive(WidgetOf(Form.get()))) << "the window did not become the active one";
  }
  void TearDown() override {
    Form.reset();
    if (App)
      TGuiTest::TearDown();
  }

  // Runs the application's own loop, which waits for events and makes its
  // idle pass before it waits, until State holds or ten seconds have passed.
  // The loop is woken to look meanwhile by a timer, which is no news to the
  // actions.
  bool Settles(const std::function<bool()>& State) {
    QTimer Look;
    Look.start(20);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!State()) {
      if (std::chrono::steady_clock::now() > Deadline)
        return false;
      App->HandleMessage();
    }
    return true;
  }
  bool Enabled(TAction* Action) const { return Action->GetEnabled(); }

  TOwned<TEditForm> Form;
};

TEST_F(ActionsOnARealDisplay, TheEditActionsFollowKeysTheClipboardAndTheFocus) {
  TestSupport::TClipboardOwner Other(MServer.GetDisplay());
  ASSERT_TRUE(Other.IsConnected());
  TEditForm& F = *Form;
  EXPECT_TRUE(Settles([&] { return !Enabled(F.SelectAllAction) && !Enabled(F.PasteAction); }))
      << "an empty field and an empty clipboard";

  // Keys typed at the server.
  Type({"a", "b"});
  EXPECT_TRUE(Settles([&] { return Enabled(F.SelectAllAction); })) << "a typed key";
  EXPECT_FALSE(Enabled(F.CopyAction));
  Type({"shift+Home"});
  EXPECT_TRUE(Settles([&] { return Enabled(F.CopyAction) && Enabled(F.CutAction); }))
      << "a selection made by keys";

  // Another program takes the clipboard with a text, and gives it up.
  Other.Take("from another program");
  EXPECT_TRUE(Settles([&] { return Enabled(F.PasteAction); })) << "a text to paste came";
  Other.GiveUp();
  EXPECT_TRUE(Settles([&] { return !Enabled(F.PasteAction); })) << "the text to paste went";
  Other.Take("again");
  EXPECT_TRUE(Settles([&] { return Enabled(F.PasteAction); }));

  // The keyboard moves to the read-only field by the program, not by a key.
  F.Locked->SetFocus();
  EXPECT_TRUE(Settles([&] {
    return F.Locked->Focused() && !Enabled(F.PasteAction) && !Enabled(F.CutAction) &&
           Enabled(F.SelectAllAction);
  })) << "the keyboard moved to a read-only field";
}

} // namespace
