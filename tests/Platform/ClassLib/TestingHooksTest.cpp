/*
 * Checks the hooks that the class library offers tests: message boxes and modal forms that come
 * without a script are answered by a fixed rule and reported, scripts list the boxes and forms a
 * test expects, components are found by name, keys can be sent for later, and the message loop's
 * work can be counted. The fixture sets CollectFailures and builds a THookForm, so each test reads
 * the hooks' reports from Failures as text. Scripts report on their own when they go out of scope,
 * and keys sent for later arrive only once the loop runs.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "tests/support/GuiTest.h"
#include "tests/support/IdleStretch.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// A form whose nested panel is owned by the first panel and not by the form, so finding it means
// searching below the form's own components.
class THookForm : public TForm {
public:
  explicit THookForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("HookForm");
      auto* Panel = new TPanel(this);
      Panel->SetName("Panel");
      Panel->SetParent(this);
      auto* Owned = new TPanel(Panel); // owned by the panel, not the form
      Owned->SetName("Nested");
      Owned->SetParent(Panel);
    });
  }
};

class Hooks : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    // The hooks' reports go into Failures, where the tests compare their wording.
    CollectFailures = true;
    Form.reset(new THookForm(nullptr));
  }
  void TearDown() override {
    Form.reset();
    TGuiTest::TearDown();
  }
  TOwned<THookForm> Form;
};

TEST_F(Hooks, AnUnexpectedMessageBoxFailsAndIsAnsweredAsEnterWould) {
  // Unscripted, the box is answered as Enter would answer it, and the last argument picks that
  // answer: false gives No and true gives Yes. Both calls are reported, which makes two failures.
  EXPECT_FALSE(AskYesNoQuestion("Overwrite?", "Save", false));
  EXPECT_TRUE(AskYesNoQuestion("Overwrite?", "Save", true));
  ASSERT_EQ(Failures.size(), 2u);
  EXPECT_EQ(Failures[0], "Unexpected message box: caption \"Save\", text \"Overwrite?\"");
}

TEST_F(Hooks, ABoxOtherThanTheExpectedOneFails) {
  // The first expectation is used up by a box whose text differs: that is the one failure, and the
  // box is answered as Enter would (Yes). The second expectation names only a caption, so any text
  // matches it and its scripted IDYES is returned.
  Boxes->Expect("Save", "Overwrite?", Utils::IDNO).Expect("Save", Utils::IDYES);
  EXPECT_TRUE(AskYesNoQuestion("Something else?", "Save", true)); // Enter: Yes
  EXPECT_TRUE(AskYesNoQuestion("Any text", "Save", false));       // scripted: Yes
  ASSERT_EQ(Failures.size(), 1u);
  EXPECT_NE(Failures[0].find("differs from the expected one"), std::string::npos);
}

TEST_F(Hooks, ExpectedBoxesAndFormsThatNeverCameFail) {
  {
    Testing::TMessageBoxScript Script;
    Script.Expect("Never shown");
    Testing::TModalFormScript Modal;
    Modal.Expect("NeverShownForm", [](TCustomForm&) {});
  }
  EXPECT_EQ(Failures, (std::vector<std::string>{"Expected modal form was not shown: NeverShownForm",
                                                "Expected message box was not shown: caption "
                                                "\"Never shown\""}));
}

TEST_F(Hooks, AnUnexpectedModalFormFailsAndIsCancelled) {
  // Without a script the form is cancelled and reported by its name.
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_EQ(Failures, (std::vector<std::string>{"Unexpected modal form: HookForm"}));
}

TEST_F(Hooks, AModalFormLeftOpenOrADriverThatThrowsFails) {
  // The first driver returns without closing the form. The throwing driver is reported twice: once
  // for its exception and once for the form it left open.
  Modals->Expect("HookForm", [](TCustomForm&) {}).Expect("HookForm", [](TCustomForm&) {
    throw std::runtime_error("driver broke");
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_EQ(Failures,
            (std::vector<std::string>{"Modal form left open by its test driver: HookForm",
                                      "Test driver of HookForm failed: driver broke",
                                      "Modal form left open by its test driver: HookForm"}));
}

TEST_F(Hooks, ComponentsAreFoundByNameAtAnyDepthOfOwnership) {
  // The name is matched without regard to case.
  EXPECT_EQ(Testing::FindComponentByName(Form.get(), "panel")->GetName(), "Panel");
  TPanel* Nested = Testing::Find<TPanel>(Form.get(), "Nested");
  ASSERT_NE(Nested, nullptr);
  EXPECT_EQ(Nested->GetParent()->GetName(), "Panel");
  // A matching name of another class gives nullptr.
  EXPECT_EQ(Testing::Find<TButton>(Form.get(), "Nested"), nullptr); // another class
  EXPECT_EQ(Testing::FindComponentByName(Form.get(), "Missing"), nullptr);
  EXPECT_TRUE(Failures.empty());
}

} // namespace

TEST_F(Hooks, KeysPressedWhenRunningArriveOnceTheLoopRuns) {
  std::vector<WORD> Pressed;
  Form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Pressed.push_back(Key); };
  Form->Show();
  // The keys are queued and reach OnKeyDown in order on the next ProcessMessages, and only on that
  // one.
  Testing::PressKeysWhenRunning(Form.get(), {VK_RETURN, 'A', VK_ESCAPE});
  EXPECT_TRUE(Pressed.empty()) << "not before the loop runs";
  App->ProcessMessages();
  EXPECT_EQ(Pressed, (std::vector<WORD>{VK_RETURN, 'A', VK_ESCAPE}));
  App->ProcessMessages();
  EXPECT_EQ(Pressed.size(), 3u) << "once";
}

TEST_F(Hooks, KeysForAFormThatHasGoneAreDropped) {
  int Pressed = 0;
  Form->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++Pressed; };
  Testing::PressKeysWhenRunning(Form.get(), {VK_RETURN});
  // The form is gone before the loop runs, so its queued key is dropped.
  Form.reset();
  App->ProcessMessages();
  EXPECT_EQ(Pressed, 0);
}

TEST_F(Hooks, TheLoopActivityCountsWhatTheLoopDoesWhileItLives) {
  Form->Show();
  // The loop settles after the form is shown, before anything is counted.
  TestSupport::SettleIdle(*App);
  TOwned<TTimer> Timer(new TTimer(nullptr));
  // The timer stays off until Activity exists, so every tick falls within its count.
  Timer->SetEnabled(false);
  Timer->SetInterval(10);
  int Ticks = 0;
  Timer->OnTimer = [&](TObject*) {
    // Turning the timer off at the fifth tick leaves exactly five timer events for the loop below.
    if (++Ticks == 5)
      Timer->SetEnabled(false);
  };
  Testing::TLoopActivity Activity;
  Timer->SetEnabled(true);
  while (Ticks < 5)
    App->HandleMessage();
  EXPECT_EQ(Activity.GetTimerEvents(), 5);
  // Each tick woke the loop from its wait.
  EXPECT_GE(Activity.GetWakeUps(), 5);
  // The program's own timer asks for an idle pass after each tick; the
  // last one's comes when the loop next waits.
  EXPECT_EQ(Activity.GetIdlePasses(), 4);
  // A counter made afterwards starts from nothing.
  const Testing::TLoopActivity Later;
  App->ProcessMessages();
  EXPECT_EQ(Later.GetTimerEvents(), 0);
  EXPECT_EQ(Later.GetIdlePasses(), 0);
}
