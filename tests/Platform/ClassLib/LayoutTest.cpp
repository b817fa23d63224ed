/*
 * Tests how controls on a form are laid out: alignment order, anchors, size constraints, a panel's
 * border and bevels, deferred alignment while a resource loads, and when OnResize fires. Each test
 * builds panels with AddPanel on the fixture's form, changes the form or a panel, and reads
 * positions back with GetBoundsRect. The expected numbers imply a client area of 400 x 300 unless
 * a test sets another size. Bounds takes left, top, width and height.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

class Layout : public TestSupport::TFormTest {
protected:
  // The five alignments, in creation order that differs from their order of
  // placement.
  void BuildAligned() {
    // The client panel is created first but still gets only the room left over. Top2 is created
    // after Top1 and has the larger designed top, so it stacks below Top1.
    Client = AddPanel(Form.get(), "ClientPanel", alClient, Bounds(0, 0, 10, 10));
    Top1 = AddPanel(Form.get(), "Top1", alTop, Bounds(0, 0, 10, 30));
    Bottom1 = AddPanel(Form.get(), "Bottom1", alBottom, Bounds(0, 0, 10, 20));
    Left1 = AddPanel(Form.get(), "Left1", alLeft, Bounds(0, 0, 50, 10));
    Right1 = AddPanel(Form.get(), "Right1", alRight, Bounds(0, 0, 60, 10));
    Top2 = AddPanel(Form.get(), "Top2", alTop, Bounds(0, 100, 10, 10));
  }

  TPanel* Client = nullptr;
  TPanel* Top1 = nullptr;
  TPanel* Top2 = nullptr;
  TPanel* Bottom1 = nullptr;
  TPanel* Left1 = nullptr;
  TPanel* Right1 = nullptr;
};

// Top panels stack down from 0: Top1 takes 0..30 and Top2 takes 30..40. Bottom1 sits at 300 - 20 =
// 280. Left1 and Right1 fill the band from 40 to 280, which is 240 high, and Right1 starts at 400
// - 60 = 340. The client panel gets what remains: left 50 and width 340 - 50 = 290.
TEST_F(Layout, AlignmentPlacesTopBottomLeftRightThenClient) {
  BuildAligned();
  EXPECT_EQ(Top1->GetBoundsRect(), Bounds(0, 0, 400, 30));
  EXPECT_EQ(Top2->GetBoundsRect(), Bounds(0, 30, 400, 10));
  EXPECT_EQ(Bottom1->GetBoundsRect(), Bounds(0, 280, 400, 20));
  EXPECT_EQ(Left1->GetBoundsRect(), Bounds(0, 40, 50, 240));
  EXPECT_EQ(Right1->GetBoundsRect(), Bounds(340, 40, 60, 240));
  EXPECT_EQ(Client->GetBoundsRect(), Bounds(50, 40, 290, 240));
  // The widgets stand where the controls say.
  EXPECT_EQ(WidgetOf(Client)->geometry(), QRect(50, 40, 290, 240));
}

// With a 500 x 400 client area, Bottom1 moves to 380, the side band becomes 400 - 40 - 20 = 340
// high, Right1 starts at 440, and the client panel is 500 - 50 - 60 = 390 wide.
TEST_F(Layout, AlignmentFollowsTheFormsClientSize) {
  BuildAligned();
  Form->SetClientWidth(500);
  Form->SetClientHeight(400);
  EXPECT_EQ(Top1->GetBoundsRect(), Bounds(0, 0, 500, 30));
  EXPECT_EQ(Top2->GetBoundsRect(), Bounds(0, 30, 500, 10));
  EXPECT_EQ(Bottom1->GetBoundsRect(), Bounds(0, 380, 500, 20));
  EXPECT_EQ(Left1->GetBoundsRect(), Bounds(0, 40, 50, 340));
  EXPECT_EQ(Right1->GetBoundsRect(), Bounds(440, 40, 60, 340));
  EXPECT_EQ(Client->GetBoundsRect(), Bounds(50, 40, 390, 340));
}

// With Top1 hidden, Top2 moves up to 0 and the client panel starts at 10 with a height of 300 - 10
// - 20 = 270. Showing Top1 again restores the first layout.
TEST_F(Layout, AHiddenControlTakesNoRoom) {
  BuildAligned();
  Top1->Hide();
  EXPECT_EQ(Top2->GetBoundsRect(), Bounds(0, 0, 400, 10));
  EXPECT_EQ(Client->GetBoundsRect(), Bounds(50, 10, 290, 270));
  Top1->Show();
  EXPECT_EQ(Client->GetBoundsRect(), Bounds(50, 40, 290, 240));
}

// Alignment is held back until ReadResource returns. Side then fills the full 300 height. Header
// is placed inside Side's one-pixel bevel, so its width is 100 - 2 = 98.
TEST_F(Layout, AResourceIsAlignedOnceItIsLoaded) {
  TPanel* Side = nullptr;
  TPanel* Header = nullptr;
  Form->ReadResource([&] {
    Side = AddPanel(Form.get(), "Side", alLeft, Bounds(0, 0, 100, 50));
    Header = AddPanel(Side, "Header", alTop, Bounds(0, 0, 30, 20));
    // Nothing is aligned while the resource is being built.
    EXPECT_EQ(Side->GetBoundsRect(), Bounds(0, 0, 100, 50));
  });
  EXPECT_EQ(Side->GetBoundsRect(), Bounds(0, 0, 100, 300));
  // Inside the panel's bevel (one pixel).
  EXPECT_EQ(Header->GetBoundsRect(), Bounds(1, 1, 98, 20));
}

// The inset adds up the outer bevel (2), the inner bevel (2) and the border (3), which gives 7.
// That makes Inner 400 - 14 = 386 wide and 300 - 14 = 286 high. Without the inner bevel the inset
// is 5.
TEST_F(Layout, APanelsBorderAndBevelsInsetItsAlignedControls) {
  TPanel* Outer = AddPanel(Form.get(), "Outer", alClient, Bounds(0, 0, 10, 10));
  Outer->SetBevelOuter(bvRaised);
  Outer->SetBevelInner(bvLowered);
  Outer->SetBevelWidth(2);
  Outer->SetBorderWidth(3);
  TPanel* Inner = AddPanel(Outer, "Inner", alClient, Bounds(0, 0, 10, 10));
  EXPECT_EQ(Inner->GetBoundsRect(), Bounds(7, 7, 386, 286));
  Outer->SetBevelInner(bvNone);
  EXPECT_EQ(Inner->GetBoundsRect(), Bounds(5, 5, 390, 290));
}

TEST_F(Layout, AnchorsKeepDistancesToTheAnchoredEdges) {
  // The reporter's window, in its designed client area of 447 x 284.
  Form->SetClientWidth(447);
  Form->SetClientHeight(284);
  struct TCase {
    const char* Name;
    TRect Designed;
    TAnchors Anchors;
    TRect Grown; // after the client area grew by 100 x 100
  };
  // For Floating the centre is scaled and rounded. The x centre of 120 in 447 becomes 120 * 547 /
  // 447 ≈ 146.8, and subtracting half the width of 20 gives 127. The y centre of 110 in 284 gives
  // ≈ 148.7 - 10 ≈ 139.
  const TCase Cases[] = {
      {"AllSides",
       Bounds(44, 92, 398, 157),
       {akLeft, akTop, akRight, akBottom},
       Bounds(44, 92, 498, 257)},
      {"RightBottom", Bounds(287, 256, 75, 25), {akRight, akBottom}, Bounds(387, 356, 75, 25)},
      {"LeftTopRight", Bounds(44, 4, 398, 73), {akLeft, akTop, akRight}, Bounds(44, 4, 498, 73)},
      {"LeftTop", Bounds(44, 77, 79, 13), {akLeft, akTop}, Bounds(44, 77, 79, 13)},
      // Anchored to no edge: the centre keeps its proportion.
      {"Floating", Bounds(100, 100, 40, 20), {}, Bounds(127, 139, 40, 20)},
  };
  std::vector<TPanel*> Panels;
  for (const TCase& Case : Cases) {
    TPanel* Panel = AddPanel(Form.get(), Case.Name, alNone, Case.Designed);
    Panel->SetAnchors(Case.Anchors);
    Panels.push_back(Panel);
  }
  Form->SetClientWidth(547);
  Form->SetClientHeight(384);
  for (std::size_t I = 0; I < Panels.size(); ++I)
    EXPECT_EQ(Panels[I]->GetBoundsRect(), Cases[I].Grown) << Cases[I].Name;
  // Back to the designed size, back to the designed places.
  Form->SetClientWidth(447);
  Form->SetClientHeight(284);
  for (std::size_t I = 0; I < Panels.size(); ++I)
    EXPECT_EQ(Panels[I]->GetBoundsRect(), Cases[I].Designed) << Cases[I].Name;
}

// Going from top to left alignment, the width of 100 and height of 20 swap to 20 and 100. The
// height is then stretched to the client's 300.
TEST_F(Layout, SettingAlignSetsTheImpliedAnchors) {
  TPanel* Panel = AddPanel(Form.get(), "Panel", alNone, Bounds(0, 0, 100, 20));
  EXPECT_EQ(Panel->GetAnchors(), (TAnchors{akLeft, akTop}));
  Panel->SetAlign(alTop);
  EXPECT_EQ(Panel->GetAnchors(), (TAnchors{akLeft, akTop, akRight}));
  // From top to left alignment, width and height change places first.
  Panel->SetAlign(alLeft);
  EXPECT_EQ(Panel->GetAnchors(), (TAnchors{akLeft, akTop, akBottom}));
  EXPECT_EQ(Panel->GetBoundsRect(), Bounds(0, 0, 20, 300));
}

// The requested 10 x 100 is clamped to the minimum width of 50 and the maximum height of 40.
// Client alignment then grows the panel only up to the maximum width of 120.
TEST_F(Layout, ConstraintsLimitTheSizeAndTheAlignment) {
  TPanel* Panel = AddPanel(Form.get(), "Panel", alNone, Bounds(0, 0, 100, 20));
  Panel->GetConstraints()->SetMinWidth(50);
  Panel->GetConstraints()->SetMaxHeight(40);
  Panel->SetBounds(0, 0, 10, 100);
  EXPECT_EQ(Panel->GetBoundsRect(), Bounds(0, 0, 50, 40));
  // A client-aligned control that cannot grow leaves the rest unused.
  Panel->GetConstraints()->SetMaxWidth(120);
  Panel->SetAlign(alClient);
  EXPECT_EQ(Panel->GetBoundsRect(), Bounds(0, 0, 120, 40));
}

// Only a change of size fires OnResize. Widening the form resizes the client-aligned panel once.
// Setting the same left, or moving the form, leaves the panel's size as it was.
TEST_F(Layout, OnResizeFiresWhenTheSizeChanges) {
  TPanel* Panel = AddPanel(Form.get(), "Panel", alClient, Bounds(0, 0, 10, 10));
  int Resized = 0;
  Panel->OnResize = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Panel);
    ++Resized;
  };
  Form->SetClientWidth(200);
  EXPECT_EQ(Resized, 1);
  Panel->SetLeft(0); // same bounds: nothing
  Form->SetLeft(30); // the form moves, the panel keeps its size
  EXPECT_EQ(Resized, 1);
}

} // namespace
