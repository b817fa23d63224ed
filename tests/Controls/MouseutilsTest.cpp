/*
 * Tests the mouse helpers against button states and cursor positions set through the Testing
 * hooks. One test checks that the logical left and right buttons follow the swap setting, and
 * another checks that `MouseOver` hit-tests nested controls in screen coordinates. `TearDown`
 * resets the simulated mouse before the form goes, so no button or cursor state carries into the
 * next test.
 */
#include <gtest/gtest.h>

#include "Controls/Mouseutils.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/Testing.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

class Mouseutils : public TestSupport::TFormTest {
protected:
  void TearDown() override {
    Testing::ResetMouse();
    TFormTest::TearDown();
  }
};

} // namespace

// When Swapped is set, a physical right button reads as logical left and a physical left button as
// logical right. The middle button ignores the swap, and Any is true whenever some button is down.
TEST_F(Mouseutils, TheLogicalButtonsFollowTheSwap) {
  const struct {
    bool PhysicalLeft, PhysicalRight, Middle, Swapped;
    bool Left, Right, MiddleDown, Any;
  } Cases[] = {
      {false, false, false, false, false, false, false, false},
      {true, false, false, false, true, false, false, true},
      {false, true, false, false, false, true, false, true},
      {false, true, false, true, true, false, false, true},
      {true, false, false, true, false, true, false, true},
      {false, false, true, true, false, false, true, true},
  };
  for (const auto& Case : Cases) {
    Testing::SetMouseButtons(Case.PhysicalLeft, Case.PhysicalRight, Case.Middle, Case.Swapped);
    // The trace prints the four input flags as digits, such as 0101, so a failure names its row.
    SCOPED_TRACE(testing::Message()
                 << Case.PhysicalLeft << Case.PhysicalRight << Case.Middle << Case.Swapped);
    EXPECT_EQ(IsMouseButtonsSwaped(), Case.Swapped);
    EXPECT_EQ(IsLeftMouseButtonDown(), Case.Left);
    EXPECT_EQ(IsRightMouseButtonDown(), Case.Right);
    EXPECT_EQ(IsMiddleMouseButtonDown(), Case.MiddleDown);
    EXPECT_EQ(IsAnyMouseButtonDown(), Case.Any);
  }
}

TEST_F(Mouseutils, MouseOverALabelInsideAPanel) {
  // The form sits at 200,100 on the screen. The panel is at 20,20 in the form, and the label is at
  // 10,10 in the panel, so every case point is turned into screen coordinates from its control.
  Form->SetBounds(200, 100, 400, 300);
  auto* Panel = new TPanel(Form.get());
  Panel->SetBounds(20, 20, 200, 100);
  Panel->SetParent(Form.get());
  auto* Label = new TLabel(Form.get());
  // With AutoSize off the label keeps exactly 60 by 20, which the edge cases below rely on.
  Label->SetAutoSize(false);
  Label->SetBounds(10, 10, 60, 20);
  Label->SetParent(Panel);
  Form->Show();
  const struct {
    const char* Where;
    TPoint Point;
    bool OverLabel, OverPanel, OverForm;
  } Cases[] = {
      {"label", Label->ClientToScreen({5, 5}), true, true, true},
      {"label's last pixel", Label->ClientToScreen({59, 19}), true, true, true},
      {"panel beside the label", Label->ClientToScreen({60, 5}), false, true, true},
      {"form beside the panel", Panel->ClientToScreen({200, 5}), false, false, true},
      {"outside", {5, 5}, false, false, false},
  };
  // (59,19) is the label's last pixel and still counts. (60,5) lies one pixel past its right edge
  // and falls on the panel. (200,5) lies just past the panel's width and falls on the form, while
  // screen (5,5) lies left of and above the form.
  for (const auto& Case : Cases) {
    Testing::SetCursorPosition(Case.Point);
    EXPECT_EQ(MouseOver(Label), Case.OverLabel) << Case.Where;
    // A control also counts as under the cursor when the cursor is over one of its children, so
    // the panel answers true over the label.
    EXPECT_EQ(MouseOver(Panel), Case.OverPanel) << Case.Where;
    EXPECT_EQ(MouseOver(Form.get()), Case.OverForm) << Case.Where;
  }
  EXPECT_FALSE(MouseOver(nullptr));
}
