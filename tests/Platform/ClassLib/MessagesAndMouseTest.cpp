/*
 * Tests message-style input: registered message numbers, signed coordinates packed into an lParam,
 * mouse messages and widget mouse events turned into a panel's mouse handlers, the test hooks for
 * mouse state, and finding the windowed control under a screen point. The fixture logs each mouse
 * event the panel receives as a text line so that whole sequences can be compared.
 */
#include <gtest/gtest.h>

#include <QCursor>

#include <string>
#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "tests/Platform/ClassLib/MouseInput.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

// Registered numbers are 0xC000 or higher. The same name matches regardless of its case, a
// different name gets a different number, and an empty name gets 0.
TEST(Messages, ANameGivesOneNumberWhateverItsCase) {
  const unsigned First = RegisterWindowMessage("RM_CAN_SELECTALL");
  EXPECT_GE(First, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("RM_CAN_SELECTALL"), First);
  EXPECT_EQ(RegisterWindowMessage("rm_can_selectall"), First);
  EXPECT_NE(RegisterWindowMessage("PM_DO_SELECTALL"), First);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

// Each coordinate must survive as a signed 16-bit value. The pairs include -1 and both ends of the
// range, -32768 and 32767.
TEST(Messages, MousePositionsPackSigned) {
  for (const auto& [X, Y] :
       std::vector<std::pair<int, int>>{{0, 0}, {5, 7}, {-1, -3}, {32767, -32768}}) {
    EXPECT_EQ(LParamX(MakeLParam(X, Y)), X);
    EXPECT_EQ(LParamY(MakeLParam(X, Y)), Y);
  }
}

namespace {

// A panel at (10, 20) on the form holds a label, which has auto size turned off so that its bounds
// stay as set. All three of the panel's mouse handlers append to Log.
class MessagesAndMouse : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Panel = new TPanel(Form.get());
    Panel->SetBounds(10, 20, 200, 100);
    Panel->SetParent(Form.get());
    Label = new TLabel(Form.get());
    Label->SetAutoSize(false);
    Label->SetBounds(10, 10, 50, 20);
    Label->SetParent(Panel);
    const auto Button = [](TMouseButton B) {
      return B == mbLeft ? "left" : B == mbRight ? "right" : "middle";
    };
    Panel->OnMouseDown = [this, Button](TObject*, TMouseButton B, TShiftState Shift, int X, int Y) {
      Log.push_back(std::string("down ") + Button(B) + Describe(Shift, X, Y));
    };
    Panel->OnMouseUp = [this, Button](TObject*, TMouseButton B, TShiftState Shift, int X, int Y) {
      Log.push_back(std::string("up ") + Button(B) + Describe(Shift, X, Y));
    };
    Panel->OnMouseMove = [this](TObject*, TShiftState Shift, int X, int Y) {
      Log.push_back("move" + Describe(Shift, X, Y));
    };
  }
  // The mouse state is reset so that buttons or a cursor position set by one test do not reach the
  // next.
  void TearDown() override {
    Testing::ResetMouse();
    TFormTest::TearDown();
  }
  // For example, the shift state {ssShift, ssLeft} at (3, 4) gives " 3,4 shift L". Names are
  // appended in the order of the table, not the order of the set.
  static std::string Describe(TShiftState Shift, int X, int Y) {
    std::string Text = ' ' + std::to_string(X) + ',' + std::to_string(Y);
    for (const auto& [Item, Name] :
         std::vector<std::pair<TShiftStateItem, const char*>>{{ssShift, " shift"},
                                                              {ssCtrl, " ctrl"},
                                                              {ssLeft, " L"},
                                                              {ssRight, " R"},
                                                              {ssMiddle, " M"}})
      if (Shift.Contains(Item))
        Text += Name;
    return Text;
  }

  TPanel* Panel = nullptr;
  TLabel* Label = nullptr;
  std::vector<std::string> Log;
};

} // namespace

TEST_F(MessagesAndMouse, MouseMessagesReachTheMouseEvents) {
  // The shift state is taken from the wParam flags, not from the message. So the left-button-up
  // with only MK_CONTROL logs "ctrl" and no "L".
  Panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(3, 4));
  Panel->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-5, 6));
  Panel->Perform(WM_LBUTTONUP, MK_CONTROL, MakeLParam(7, 8));
  Panel->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(1, 1));
  Panel->Perform(WM_MBUTTONUP, 0, MakeLParam(2, 2));
  EXPECT_EQ(Log,
            (std::vector<std::string>{"down left 3,4 shift L", "move -5,6 L", "up left 7,8 ctrl",
                                      "down right 1,1 R", "up middle 2,2"}));
  // A message that no handler takes returns 0 from Perform.
  EXPECT_EQ(Panel->Perform(0x7FFF), 0); // a message nobody takes
}

TEST_F(MessagesAndMouse, TheWidgetsMouseMovesAreTheControls) {
  TestSupport::MoveLeftHeld(Panel, 30, 40);
  TestSupport::SendMouse(Panel, QEvent::MouseMove, 31, 41, Qt::NoButton, Qt::NoButton,
                         Qt::ShiftModifier);
  EXPECT_EQ(Log, (std::vector<std::string>{"move 30,40 L", "move 31,41 shift"}));
}

TEST_F(MessagesAndMouse, TheMouseStateCanBeSetForATest) {
  // These arguments leave the buttons swapped with only the right one physically down, as the
  // checks read back.
  Testing::SetMouseButtons(false, true, false, true);
  EXPECT_TRUE(GetMouseButtonsSwapped());
  EXPECT_FALSE(IsPhysicalMouseButtonDown(mbLeft));
  EXPECT_TRUE(IsPhysicalMouseButtonDown(mbRight));
  EXPECT_FALSE(IsPhysicalMouseButtonDown(mbMiddle));
  Testing::SetCursorPosition({12, 34});
  EXPECT_EQ(GetCursorPos(), (TPoint{12, 34}));
  Testing::ResetMouse();
  // The window system swaps buttons before they reach the program.
  EXPECT_FALSE(GetMouseButtonsSwapped());
  EXPECT_FALSE(IsPhysicalMouseButtonDown(mbLeft));
}

// A label has no window of its own, so the point over it resolves to the panel beneath. A point
// far off the screen finds no control and gives nullptr.
TEST_F(MessagesAndMouse, TheWindowedControlUnderAScreenPosition) {
  Form->SetBounds(100, 100, 400, 300);
  Form->Show();
  const TPoint InLabel = Label->ClientToScreen({5, 5});
  const TPoint InPanel = Panel->ClientToScreen({150, 50});
  const TPoint InForm = Form->ClientToScreen({300, 250});
  // A label has no window: the panel under it is found.
  EXPECT_EQ(FindVCLWindow(InLabel), Panel);
  EXPECT_EQ(FindVCLWindow(InPanel), Panel);
  EXPECT_EQ(FindVCLWindow(InForm), Form.get());
  EXPECT_EQ(FindVCLWindow({-5000, -5000}), nullptr);
}
