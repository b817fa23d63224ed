/*
 * Tests of the equal sizers, which lay out the children they hold along one axis and stretch each
 * across the other. Children are placed in order of their position along the axis. Free panels
 * share what fixed-size panels leave. Relative-size panels share it by weight. The last resizable
 * child takes the rounding remainder. Each case checks the children's bounds after the sizer is
 * resized, realigned or has its children added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/EqualSizers.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

class EqualSizers : public TestSupport::TFormTest {
protected:
  // A sizer without bevels at the form's top left.
  template <class T> T* AddSizer(int Width, int Height) {
    auto* Sizer = new T(Form.get());
    Sizer->SetBevelOuter(bvNone);
    Sizer->SetBounds(0, 0, Width, Height);
    Sizer->SetParent(Form.get());
    return Sizer;
  }
  // A child placed at Start along the sizer's axis, with Size across it.
  template <class T> T* AddChild(TWinControl* Sizer, int Start, int Size) {
    auto* Child = new T(Form.get());
    // Start is used for both Left and Top, so the same helper serves horizontal and vertical
    // sizers; the sizer's axis decides which of the two counts.
    Child->SetBounds(Start, Start, Size, Size);
    Child->SetParent(Sizer);
    return Child;
  }
  TRelativeSizePanel* AddWeighted(TWinControl* Sizer, int Start, int Weight) {
    // The size of 10 is replaced by the first layout; the weight set afterwards only counts from
    // the next one.
    auto* Child = AddChild<TRelativeSizePanel>(Sizer, Start, 10);
    Child->SetRelativeSize(Weight);
    return Child;
  }
};

} // namespace

TEST_F(EqualSizers, AVerticalSizerSharesItsHeightByWeight) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(300, 100);
  auto* Upper = AddWeighted(Sizer, 0, 3);
  auto* Lower = AddWeighted(Sizer, 50, 5);
  Sizer->SetHeight(728);
  // unit = 728 / 8 = 91
  EXPECT_EQ(Upper->GetBoundsRect(), Bounds(0, 0, 300, 273));
  EXPECT_EQ(Lower->GetBoundsRect(), Bounds(0, 273, 300, 455));
}

TEST_F(EqualSizers, TheLastResizableChildTakesTheRemainder) {
  auto* Horizontal = AddSizer<THorizontalEqualSizer>(449, 30);
  auto* Left = AddChild<TPanel>(Horizontal, 0, 10);
  auto* Right = AddChild<TPanel>(Horizontal, 20, 10);
  // 449 / 2 gives 224 each, with 1 left over, which goes to Right: 225.
  EXPECT_EQ(Left->GetBoundsRect(), Bounds(0, 0, 224, 30));
  EXPECT_EQ(Right->GetBoundsRect(), Bounds(224, 0, 225, 30));

  auto* Vertical = AddSizer<TVerticalEqualSizer>(100, 529);
  std::vector<TPanel*> Three;
  // Layout is held while adding, so the three panels keep their designed tops (40, 0, 20) until
  // EnableAlign lays them out together.
  Vertical->DisableAlign();
  for (int Top : {40, 0, 20}) // stacked by their tops, whatever their order
    Three.push_back(AddChild<TPanel>(Vertical, Top, 10));
  Vertical->EnableAlign();
  // 529 / 3 = 176 rest 1, so the lowest panel, Three[0], gets 177.
  EXPECT_EQ(Three[1]->GetBoundsRect(), Bounds(0, 0, 100, 176));
  EXPECT_EQ(Three[2]->GetBoundsRect(), Bounds(0, 176, 100, 176));
  EXPECT_EQ(Three[0]->GetBoundsRect(), Bounds(0, 352, 100, 177));
}

TEST_F(EqualSizers, FixedPanelsKeepTheirSizeAndTheirPlaceInOrder) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(200, 100);
  auto* Top = AddChild<TPanel>(Sizer, 0, 10);
  auto* Fixed = AddChild<TFixedHeightPanel>(Sizer, 30, 49);
  auto* Bottom = AddChild<TPanel>(Sizer, 60, 10);
  Sizer->SetHeight(349);
  // (349 - 49) / 2 = 150 each.
  EXPECT_EQ(Top->GetBoundsRect(), Bounds(0, 0, 200, 150));
  EXPECT_EQ(Fixed->GetBoundsRect(), Bounds(0, 150, 200, 49));
  EXPECT_EQ(Bottom->GetBoundsRect(), Bounds(0, 199, 200, 150));

  auto* Row = AddSizer<THorizontalEqualSizer>(300, 40);
  auto* Wide = AddChild<TFixedWidthPanel>(Row, 0, 100);
  auto* Rest = AddChild<TPanel>(Row, 50, 10);
  EXPECT_EQ(Wide->GetBoundsRect(), Bounds(0, 0, 100, 40));
  // 300 - 100 leaves 200 for the only free panel.
  EXPECT_EQ(Rest->GetBoundsRect(), Bounds(100, 0, 200, 40));
}

TEST_F(EqualSizers, OnCanChangeSizeMayKeepAChildsSize) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(100, 300);
  auto* First = AddChild<TPanel>(Sizer, 0, 10);
  auto* Kept = AddChild<TPanel>(Sizer, 20, 10);
  std::vector<std::string> Asked;
  // Each child's height change is put to this handler with the sizer as Sender; clearing CanChange
  // keeps that child's current height.
  Sizer->OnCanChangeHeight = [&](TObject* Sender, TControl* Control, bool& CanChange) {
    EXPECT_EQ(Sender, Sizer);
    if (Control == Kept) {
      CanChange = false;
      Asked.push_back("Kept");
    }
  };
  Kept->SetHeight(60);
  Sizer->Realign();
  // Kept holds its 60, so First gets 300 - 60 = 240 and Kept moves below it.
  EXPECT_EQ(First->GetBoundsRect(), Bounds(0, 0, 100, 240));
  EXPECT_EQ(Kept->GetBoundsRect(), Bounds(0, 240, 100, 60));
  EXPECT_FALSE(Asked.empty());
}

TEST_F(EqualSizers, HiddenChildrenTakeNoRoom) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(100, 300);
  auto* A = AddChild<TPanel>(Sizer, 0, 10);
  auto* B = AddChild<TPanel>(Sizer, 10, 10);
  auto* C = AddChild<TPanel>(Sizer, 20, 10);
  B->Hide();
  // Only A and C count, so 300 / 2 = 150 each, with no gap where B was.
  EXPECT_EQ(A->GetBoundsRect(), Bounds(0, 0, 100, 150));
  EXPECT_EQ(C->GetBoundsRect(), Bounds(0, 150, 100, 150));
}

TEST_F(EqualSizers, TheBorderAndBevelsOfTheSizerAreKeptFree) {
  auto* Sizer = new TVerticalEqualSizer(Form.get());
  Sizer->SetBounds(0, 0, 102, 202); // one raised bevel pixel on every side
  Sizer->SetParent(Form.get());
  auto* A = AddChild<TPanel>(Sizer, 0, 10);
  auto* B = AddChild<TPanel>(Sizer, 10, 10);
  // The 1-pixel bevel leaves 100 x 200 inside, split into two heights of 100 starting at (1, 1).
  EXPECT_EQ(A->GetBoundsRect(), Bounds(1, 1, 100, 100));
  EXPECT_EQ(B->GetBoundsRect(), Bounds(1, 101, 100, 100));
}

TEST_F(EqualSizers, ARectangleNoLargerThanTheChildCountIsNotLaidOut) {
  const struct {
    int Width, Height;
    bool LaidOut;
  } Cases[] = {{3, 100, false}, {100, 3, false}, {4, 4, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Width << "x" << Case.Height);
    auto* Sizer = AddSizer<TVerticalEqualSizer>(50, 50);
    std::vector<TPanel*> Children;
    Sizer->DisableAlign();
    for (int I = 0; I < 3; ++I)
      Children.push_back(AddChild<TPanel>(Sizer, I * 5, 10));
    Sizer->EnableAlign();
    // Taken after the 50 x 50 layout, so a skipped layout is seen as unchanged bounds.
    const TRect Before = Children[2]->GetBoundsRect();
    Sizer->SetBounds(0, 0, Case.Width, Case.Height);
    if (Case.LaidOut)
      EXPECT_EQ(Children[2]->GetBoundsRect(), Bounds(0, 2, Case.Width, 2));
    else
      EXPECT_EQ(Children[2]->GetBoundsRect(), Before);
  }
}

TEST_F(EqualSizers, FixedChildrenThatNeedMoreThanThereIsLeaveTheOthersNothing) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(100, 200);
  Sizer->DisableAlign();
  auto* Fixed1 = AddChild<TFixedHeightPanel>(Sizer, 0, 150);
  auto* Free = AddChild<TPanel>(Sizer, 10, 10);
  auto* Fixed2 = AddChild<TFixedHeightPanel>(Sizer, 20, 150);
  Sizer->EnableAlign();
  EXPECT_EQ(Fixed1->GetBoundsRect(), Bounds(0, 0, 100, 150));
  // 150 + 150 exceed the 200 available, so the free panel gets 0, and Fixed2 starts right after it
  // at 150, reaching past the sizer.
  EXPECT_EQ(Free->GetBoundsRect(), Bounds(0, 150, 100, 0));
  EXPECT_EQ(Fixed2->GetBoundsRect(), Bounds(0, 150, 100, 150));
}

TEST_F(EqualSizers, RelativeSizeStaysWithinItsRangeAndCountsFromTheNextLayout) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(100, 400);
  auto* A = AddWeighted(Sizer, 0, 1);
  auto* B = AddWeighted(Sizer, 10, 1);
  const struct {
    int Value, Stored;
  } Cases[] = {{0, 1}, {-7, 1}, {1, 1}, {999, 999}, {1000, 1000}, {5000, 1000}};
  for (const auto& Case : Cases) {
    A->SetRelativeSize(Case.Value);
    EXPECT_EQ(A->GetRelativeSize(), Case.Stored) << Case.Value;
  }
  A->SetRelativeSize(3);
  // Still 400 / 2 from the last layout with weights 1 and 1.
  EXPECT_EQ(A->GetHeight(), 200); // not laid out again by itself
  Sizer->Realign();
  // Weights 3 + 1 make 4 units of 400 / 4 = 100, the same 4 that GetUnitCount reports.
  EXPECT_EQ(A->GetBoundsRect(), Bounds(0, 0, 100, 300));
  EXPECT_EQ(B->GetBoundsRect(), Bounds(0, 300, 100, 100));
  EXPECT_EQ(Sizer->GetUnitCount(), 4);
}

TEST_F(EqualSizers, LayoutPanelsTakeNoCaptionFromTheirName) {
  auto* Sizer = AddSizer<TVerticalEqualSizer>(100, 100);
  Sizer->SetName("MessageES");
  auto* Fixed = AddChild<TFixedHeightPanel>(Sizer, 0, 10);
  Fixed->SetName("EditTitlePanel");
  auto* Weighted = AddWeighted(Sizer, 10, 1);
  Weighted->SetName("MessagePanel");
  EXPECT_EQ(Sizer->GetCaption(), "");
  EXPECT_EQ(Fixed->GetCaption(), "");
  EXPECT_EQ(Weighted->GetCaption(), "");
}
