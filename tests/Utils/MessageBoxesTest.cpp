#include <gtest/gtest.h>

#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"

namespace {

class TRecorder : public Utils::AMessageBoxHandler {
public:
  std::vector<Utils::TMessageBoxRequest> Calls;
  int Answer = Utils::IDOK;
  bool PressEnter = false;
  int MessageBox(const Utils::TMessageBoxRequest& Request) override {
    Calls.push_back(Request);
    if (PressEnter)
      return Request.Buttons == Utils::TMessageBoxButtons::YesNo
                 ? (Request.DefaultButton == 0 ? Utils::IDYES : Utils::IDNO)
                 : Utils::IDOK;
    return Answer;
  }
};

class MessageBoxes : public ::testing::Test {
protected:
  TRecorder Recorder;
  void SetUp() override { Utils::SetMessageBoxHandler(&Recorder); }
  void TearDown() override { Utils::SetMessageBoxHandler(nullptr); }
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
    Recorder.Calls.clear();
    Case.Show("text", "caption");
    ASSERT_EQ(Recorder.Calls.size(), 1u);
    const auto& Call = Recorder.Calls[0];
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
  EXPECT_EQ(Recorder.Calls.back().Flags, 36u);
  EXPECT_EQ(Recorder.Calls.back().Icon, Utils::TMessageBoxIcon::Question);
  EXPECT_EQ(Recorder.Calls.back().Buttons, Utils::TMessageBoxButtons::YesNo);
  EXPECT_EQ(Recorder.Calls.back().DefaultButton, 0);

  EXPECT_TRUE(AskYesNoQuestion("q", "c", false));
  EXPECT_EQ(Recorder.Calls.back().Flags, 292u);
  EXPECT_EQ(Recorder.Calls.back().DefaultButton, 1);
}

TEST_F(MessageBoxes, EnterOnNoDefaultAnswersNoAndOnlyYesIsTrue) {
  Recorder.PressEnter = true;
  EXPECT_FALSE(AskYesNoQuestion("q", "c", false));
  EXPECT_TRUE(AskYesNoQuestion("q", "c", true));
  Recorder.PressEnter = false;
  for (int Answer : {0, int(Utils::IDOK), int(Utils::IDNO), 2, 3})
    EXPECT_FALSE((Recorder.Answer = Answer, AskYesNoQuestion("q", "c", true))) << Answer;
}
