/*
 * Checks, through a test recorder, what the message box helpers pass to the box they show: text,
 * caption, flags, icon, buttons and default button. It also checks how AskYesNoQuestion turns the
 * recorder's answer, or a simulated Enter key press, into a bool.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

// gtest builds a new fixture for each test, so Answer and PressEnter set in one test do not carry
// over to the next.
class MessageBoxes : public ::testing::Test {
protected:
  TestSupport::TMessageBoxRecorder Recorder;
};

} // namespace

TEST_F(MessageBoxes, EachFunctionShowsItsIconAndButtons) {
  struct TCase {
    void (*Show)(const std::string&, const std::string&);
    unsigned Flags;
    Utils::TMessageBoxIcon Icon;
  };
  const TCase Cases[] = {
      {ShowErrorMessage, 16, Utils::TMessageBoxIcon::Error},
      {ShowWarningMessage, 48, Utils::TMessageBoxIcon::Warning},
      {ShowInformationMessage, 64, Utils::TMessageBoxIcon::Information},
  };
  for (const TCase& Case : Cases) {
    // The list is cleared for each case so that index 0 is the one box this case showed.
    Recorder.Boxes.clear();
    Case.Show("text", "caption");
    ASSERT_EQ(Recorder.Boxes.size(), 1u);
    const auto& Call = Recorder.Boxes[0];
    EXPECT_EQ(Call.Text, "text");
    EXPECT_EQ(Call.Caption, "caption");
    EXPECT_EQ(Call.Flags, Case.Flags);
    EXPECT_EQ(Call.Icon, Case.Icon);
    EXPECT_EQ(Call.Buttons, Utils::TMessageBoxButtons::OK);
    EXPECT_EQ(Call.DefaultButton, 0);
  }
}

TEST_F(MessageBoxes, QuestionFlagsAndDefaultButton) {
  Recorder.Answer = Utils::IDYES;
  EXPECT_TRUE(AskYesNoQuestion("q", "c", true));
  EXPECT_EQ(Recorder.Boxes.back().Flags, 36u);
  EXPECT_EQ(Recorder.Boxes.back().Icon, Utils::TMessageBoxIcon::Question);
  EXPECT_EQ(Recorder.Boxes.back().Buttons, Utils::TMessageBoxButtons::YesNo);
  EXPECT_EQ(Recorder.Boxes.back().DefaultButton, 0);

  // Passing false moves the default to the second button: DefaultButton becomes 1 and the flags
  // grow from 36 to 292, a difference of 256.
  EXPECT_TRUE(AskYesNoQuestion("q", "c", false));
  EXPECT_EQ(Recorder.Boxes.back().Flags, 292u);
  EXPECT_EQ(Recorder.Boxes.back().DefaultButton, 1);
}

TEST_F(MessageBoxes, EnterOnNoDefaultAnswersNoAndOnlyYesIsTrue) {
  Recorder.PressEnter = true;
  // With Enter pressed the default button answers. With No as the default the result is false, and
  // with Yes as the default it is true.
  EXPECT_FALSE(AskYesNoQuestion("q", "c", false));
  EXPECT_TRUE(AskYesNoQuestion("q", "c", true));
  Recorder.PressEnter = false;
  // Any answer other than IDYES gives false, including zero and the other buttons' values. The
  // comma expression stores Answer before each call.
  for (int Answer : {0, int(Utils::IDOK), int(Utils::IDNO), 2, 3})
    EXPECT_FALSE((Recorder.Answer = Answer, AskYesNoQuestion("q", "c", true))) << Answer;
}
