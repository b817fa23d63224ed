#include <gtest/gtest.h>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

class FormFrame : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Form.reset(new TestSupport::TResourceForm(nullptr));
  }
  void TearDown() override {
    Form.reset();
    TGuiTest::TearDown();
  }
  TestSupport::TOwned<TestSupport::TResourceForm> Form;
};

} // namespace

TEST_F(FormFrame, AClientSizeGivenBeforeTheFirstShowKeepsTheClientArea) {
  Form->SetClientWidth(300);
  Form->SetClientHeight(200);
  Form->Show();
  EXPECT_EQ(Form->GetClientWidth(), 300);
  EXPECT_EQ(Form->GetClientHeight(), 200);
  EXPECT_GE(Form->GetWidth(), 300);
  EXPECT_GE(Form->GetHeight(), 200);
}

TEST_F(FormFrame, AnOuterSizeGivenBeforeTheFirstShowKeepsTheOuterSize) {
  Form->SetBounds(10, 20, 300, 200);
  Form->Show();
  EXPECT_EQ(Form->GetBoundsRect(), Bounds(10, 20, 300, 200));
  EXPECT_LE(Form->GetClientWidth(), 300);
  EXPECT_LE(Form->GetClientHeight(), 200);
  // Each axis counts as it was given last.
  TestSupport::TOwned<TestSupport::TResourceForm> Mixed(new TestSupport::TResourceForm(nullptr));
  Mixed->SetBounds(0, 0, 300, 200);
  Mixed->SetClientWidth(250);
  Mixed->Show();
  EXPECT_EQ(Mixed->GetClientWidth(), 250);
  EXPECT_EQ(Mixed->GetHeight(), 200);
}

// While openbox takes a window into its frame, Qt reported for a moment a
// frame that shrank the window to 0 x 0; taken as the window's frame, a
// centred dialog was centred as if it had no size, its corner in the middle
// of the main window and its buttons past the screen's edge at scale 2.
TEST(FormFrameMargins, OnlyAFrameThatAManagerCanDrawIsKnown) {
  const struct {
    QMargins Reported;
    QMargins Known;
  } Cases[] = {
      {QMargins(1, 10, 1, 3), QMargins(1, 10, 1, 3)},
      {QMargins(), QMargins()},
      {QMargins(0, 0, -253, -235), QMargins()},
      {QMargins(-1, 20, 1, 1), QMargins()},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Reported.left() << "," << Case.Reported.top() << ","
                                    << Case.Reported.right() << "," << Case.Reported.bottom());
    EXPECT_EQ(KnownFrameMargins(Case.Reported), Case.Known);
  }
}
