// The paint box draws through its handler; the scroll box makes room for the
// children that reach past its edges, scrolls an area into view, takes the
// keys it is told to want and shows its focus.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

namespace {

using namespace ClassLib;

using PaintBox = TestSupport::TFormTest;

// Each grab paints the box once, so the handler runs once per grab. The red pixel shows that the
// canvas draws onto the widget.
TEST_F(PaintBox, DrawsWhatItsHandlerPaintsEachTimeItIsPainted) {
  auto* Box = Create<TPaintBox>(Form.get(), "Box", Form.get());
  Box->SetBounds(0, 0, 20, 10);
  int Painted = 0;
  Box->OnPaint = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Box);
    ++Painted;
    Box->GetCanvas()->GetBrush()->Color = clRed;
    Box->GetCanvas()->FillRect(Rect(0, 0, 20, 10));
  };
  const QImage Image = WidgetOf(Box)->grab().toImage();
  EXPECT_EQ(Painted, 1);
  EXPECT_EQ(Image.pixelColor(5, 5), QColor(255, 0, 0));
  WidgetOf(Box)->grab();
  EXPECT_EQ(Painted, 2);
}

// With no OnPaint the grab still succeeds, and the box keeps its default width of 105.
TEST_F(PaintBox, WithoutHandlerPaintsNothingAndDoesNotFail) {
  auto* Box = Create<TPaintBox>(Form.get(), "Box", Form.get());
  WidgetOf(Box)->grab();
  EXPECT_EQ(Box->GetWidth(), 105);
}

using ScrollBox = TestSupport::TFormTest;

// The empty box has no range. The large panel reaches 5+300 = 305 across and 5+200 = 205 down, and
// this sets both the range and the size of the surface.
TEST_F(ScrollBox, ItsRangeFollowsTheChildrenThatReachFarthest) {
  auto* Box = Create<TScrollBox>(Form.get(), "Box", Form.get());
  Box->SetBounds(0, 0, 100, 80);
  EXPECT_EQ(Box->GetScrollRange().X, 0);
  auto* Small = Create<TPanel>(Form.get(), "Small", Box);
  Small->SetBounds(5, 5, 20, 20);
  auto* Large = Create<TPanel>(Form.get(), "Large", Box);
  Large->SetBounds(5, 5, 300, 200);
  EXPECT_EQ(Box->GetScrollRange().X, 305);
  EXPECT_EQ(Box->GetScrollRange().Y, 205);
  // The box is a QScrollArea, and its children are parented on the scrolled widget, not on the
  // area.
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Box));
  EXPECT_EQ(WidgetOf(Large)->parentWidget(), Area->widget())
      << "children stand on the scrolled surface";
  EXPECT_EQ(Area->widget()->size(), QSize(305, 205));
  // Smaller again: the room shrinks with it.
  Large->SetBounds(5, 5, 20, 20);
  EXPECT_EQ(Area->widget()->size(), QSize(25, 25));
  // The small panel and the shrunken large one both end at 25, so the range stays 25 once the
  // large panel is hidden.
  Large->SetVisible(false);
  EXPECT_EQ(Box->GetScrollRange().X, 25);
}

TEST_F(ScrollBox, HasAFrameUnlessItsBorderIsNone) {
  auto* Box = Create<TScrollBox>(Form.get(), "Box", Form.get());
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Box));
  EXPECT_NE(Area->frameShape(), QFrame::NoFrame);
  Box->SetBorderStyle(bsNone);
  EXPECT_EQ(Area->frameShape(), QFrame::NoFrame);
  // A scroll box is a tab stop by default.
  EXPECT_TRUE(Box->GetTabStop());
}

// A shown form with a scroll box of 100 x 80 (tab order 0) whose surface
// holds a panel of 300 x 200, an edit after it, and a default button.
class ShownScrollBox : public TestSupport::TFormTest {
protected:
  // Tab orders 0, 1, 2 make Tab move from the box to Next, which the focus test relies on.
  void SetUp() override {
    TFormTest::SetUp();
    Box = Create<TScrollBox>(Form.get(), "Box", Form.get());
    Box->SetBounds(10, 10, 100, 80);
    AddPanel(Box, "Surface", alNone, Rect(0, 0, 300, 200));
    Next = Create<TEdit>(Form.get(), "Next", Form.get());
    Next->SetBounds(10, 100, 100, 21);
    Default = Create<TButton>(Form.get(), "Default", Form.get());
    Default->SetBounds(10, 130, 75, 25);
    Default->SetDefault(true);
    Default->OnClick = [this](TObject*) { ++Pressed; };
    Box->SetTabOrder(0);
    Next->SetTabOrder(1);
    Default->SetTabOrder(2);
    Form->Show();
    App->ProcessMessages();
    Box->SetFocus();
  }
  // The size of the part of the surface that the box shows.
  QSize Room() const { return static_cast<QScrollArea*>(WidgetOf(Box))->viewport()->size(); }
  // Whether the box shows the highlight colour just inside its border.
  bool ShowsFocusBand() {
    // Two pixels just inside the left frame at height 40, and one inside the top frame at x 50,
    // must all be the highlight colour, so the band is at least two pixels wide on the left.
    auto* Area = static_cast<QScrollArea*>(WidgetOf(Box));
    const QImage Picture = Area->grab().toImage();
    const QColor Band = Area->palette().color(QPalette::Highlight);
    const int Inside = Area->frameWidth();
    return Picture.pixelColor(Inside, 40) == Band && Picture.pixelColor(Inside + 1, 40) == Band &&
           Picture.pixelColor(50, Inside) == Band;
  }

  TScrollBox* Box = nullptr;
  TEdit* Next = nullptr;
  TButton* Default = nullptr;
  int Pressed = 0;
};

TEST_F(ShownScrollBox, TakesTheKeysItWantsAndLeavesTheOthersToTheForm) {
  struct TPressed {
    WORD Key;
    TShiftState Shift;
  };
  std::vector<TPressed> Seen;
  // Zeroing Key stops a wanted key at the box, so it neither scrolls nor reaches the form.
  Box->OnKeyDown = [&](TObject* Sender, WORD& Key, TShiftState Shift) {
    EXPECT_EQ(Sender, Box);
    Seen.push_back({Key, Shift});
    Key = 0;
  };
  struct TCase {
    const char* Name;
    unsigned Wanted;
    WORD Key;
    TShiftState Shift;
    bool ReachesBox; // else the form takes it
    bool FocusStays;
    int Pressed; // clicks of the default button
  };
  // Keys that are not wanted go to the form: arrows move the focus on and Enter clicks the default
  // button. Tab is never taken, even when the arrows and Enter are wanted.
  const TCase Cases[] = {
      {"an arrow moves the focus", 0, VK_RIGHT, {}, false, false, 0},
      {"Enter presses the default button", 0, VK_RETURN, {}, false, true, 1},
      {"a wanted arrow", DLGC_WANTARROWS | DLGC_WANTRETURN, VK_RIGHT, {}, true, true, 0},
      {"a wanted arrow with Shift",
       DLGC_WANTARROWS | DLGC_WANTRETURN,
       VK_UP,
       {ssShift},
       true,
       true,
       0},
      {"a wanted Enter", DLGC_WANTARROWS | DLGC_WANTRETURN, VK_RETURN, {}, true, true, 0},
      {"a wanted Ctrl+Enter",
       DLGC_WANTARROWS | DLGC_WANTRETURN,
       VK_RETURN,
       {ssCtrl},
       true,
       true,
       0},
      {"Shift+Enter without the arrows", DLGC_WANTRETURN, VK_RETURN, {ssShift}, true, true, 0},
      {"an arrow without being wanted", DLGC_WANTRETURN, VK_DOWN, {}, false, false, 0},
      {"Tab is not wanted", DLGC_WANTARROWS | DLGC_WANTRETURN, VK_TAB, {}, false, false, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Box->SetWantedKeys(Case.Wanted);
    Box->SetFocus();
    ASSERT_TRUE(Box->Focused());
    Seen.clear();
    Pressed = 0;
    Testing::PressKey(Form.get(), Case.Key, Case.Shift);
    // ASSERT, not EXPECT, so that Seen[0] is never read when Seen is empty.
    ASSERT_EQ(Seen.size(), Case.ReachesBox ? 1u : 0u);
    if (Case.ReachesBox) {
      EXPECT_EQ(Seen[0].Key, Case.Key);
      EXPECT_TRUE(Seen[0].Shift == Case.Shift);
    }
    EXPECT_EQ(Box->Focused(), Case.FocusStays);
    EXPECT_EQ(Pressed, Case.Pressed);
  }
}

// With no handler to zero it, a wanted Down arrow scrolls vertically only.
TEST_F(ShownScrollBox, AWantedArrowThatNoHandlerTakesScrolls) {
  Box->SetWantedKeys(DLGC_WANTARROWS);
  Testing::PressKey(Form.get(), VK_DOWN);
  EXPECT_TRUE(Box->Focused());
  EXPECT_GT(Box->GetScrollPosition().Y, 0);
  EXPECT_EQ(Box->GetScrollPosition().X, 0);
}

// Each case starts from where the previous one left off. An area below or right of the view brings
// its far edge to the view's edge, for example X = 260 - Width. An area already in sight leaves
// the position alone. One above or left brings its near edge to the start. An area larger than the
// view aligns its top-left corner. An area past the surface stops at 300 - Width and 200 - Height.
TEST_F(ShownScrollBox, ScrollsAnAreaIntoViewAsLittleAsNeeded) {
  const int Width = Room().width();
  const int Height = Room().height();
  // A view this small makes each expected position need a real scroll and stay positive.
  ASSERT_LT(Width, 150);
  ASSERT_LT(Height, 100);
  struct TCase {
    const char* Name;
    TRect Area;
    TPoint Position; // afterwards
  };
  const TCase Cases[] = {
      {"down to the bottom right", Rect(250, 150, 260, 160), {260 - Width, 160 - Height}},
      {"already in sight",
       Rect(270 - Width, 170 - Height, 280 - Width, 180 - Height),
       {260 - Width, 160 - Height}},
      {"a little to the left and up",
       Rect(240 - Width, 150 - Height, 250 - Width, 160 - Height),
       {240 - Width, 150 - Height}},
      {"back to the start", Rect(0, 0, 5, 5), {0, 0}},
      {"larger than the box", Rect(50, 40, 290, 190), {50, 40}},
      {"past the surface", Rect(400, 300, 410, 310), {300 - Width, 200 - Height}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Box->ScrollInView(Case.Area);
    EXPECT_EQ(Box->GetScrollPosition().X, Case.Position.X);
    EXPECT_EQ(Box->GetScrollPosition().Y, Case.Position.Y);
  }
}

TEST_F(ShownScrollBox, ShowsItsFocusWhileItHasItAndTheKeyboardIsInUse) {
  ASSERT_TRUE(Box->Focused());
  // SetFocus in SetUp gave the focus without a key, so no band shows yet.
  EXPECT_FALSE(ShowsFocusBand()) << "the focus came by no key";
  Testing::PressKey(Form.get(), VK_TAB, {ssShift});
  ASSERT_FALSE(Box->Focused());
  EXPECT_FALSE(ShowsFocusBand());
  // Tab from the last control comes back round to the box, this time by key, and the band appears.
  Testing::PressKey(Form.get(), VK_TAB);
  ASSERT_TRUE(Box->Focused());
  EXPECT_TRUE(ShowsFocusBand());
  Next->SetFocus();
  EXPECT_FALSE(ShowsFocusBand());
}

} // namespace
