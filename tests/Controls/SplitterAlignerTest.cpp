#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/SplitterAligner.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

// The main window's layout: a tree panel of 280 pixels, a splitter of 5 with
// a minimum of 250 and no snapping, and the edit panel filling the rest.
class SplitterAligner : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Form->SetClientWidth(800);
    Form->SetClientHeight(500);
    Aligner = new TSplitterAligner(Form.get());
    Aligner->SetParent(Form.get());
    Tree = AddPanel(Aligner, "", alLeft, Bounds(0, 0, 280, 10));
    Split = new TSplitter(Form.get());
    Split->SetBounds(280, 0, 5, 10);
    Split->SetMinSize(250);
    Split->SetAutoSnap(false);
    Split->SetParent(Aligner);
    Edit = AddPanel(Aligner, "", alClient, Bounds(0, 0, 10, 10));
  }

  TSplitterAligner* Aligner = nullptr;
  TPanel* Tree = nullptr;
  TSplitter* Split = nullptr;
  TPanel* Edit = nullptr;
};

} // namespace

TEST_F(SplitterAligner, FillsItsParentWithoutBevelOrCaption) {
  Aligner->SetName("SplitterAligner");
  EXPECT_EQ(Aligner->GetAlign(), alClient);
  EXPECT_EQ(Aligner->GetBevelOuter(), bvNone);
  EXPECT_EQ(Aligner->GetCaption(), "");
  EXPECT_EQ(Aligner->GetBoundsRect(), Bounds(0, 0, 800, 500));
  EXPECT_EQ(Tree->GetBoundsRect(), Bounds(0, 0, 280, 500));
  EXPECT_EQ(Edit->GetBoundsRect(), Bounds(285, 0, 515, 500));
}

TEST_F(SplitterAligner, AWindowMadeNarrowerKeepsTheMinimumForTheEditPanel) {
  const struct {
    int ClientWidth;
    int Tree;
  } Steps[] = {
      {600, 280}, // room enough
      {520, 265}, // 520 - 250 - 5
      {500, 245},
      // Narrower than the minimum on both sides: the tree, narrower than its
      // minimum now, comes back to it and the edit panel takes what is left.
      {400, 250},
      {800, 250}, // made wider again, the tree keeps its width
  };
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.ClientWidth);
    Form->SetClientWidth(Step.ClientWidth);
    EXPECT_EQ(Tree->GetBoundsRect(), Bounds(0, 0, Step.Tree, 500));
    EXPECT_EQ(Split->GetBoundsRect(), Bounds(Step.Tree, 0, 5, 500));
    EXPECT_EQ(Edit->GetBoundsRect(),
              Bounds(Step.Tree + 5, 0, Step.ClientWidth - Step.Tree - 5, 500));
  }
}

TEST_F(SplitterAligner, OnResizeComesAfterTheSplittersAndNestedSplittersAreWalked) {
  // A second pair inside the edit panel: a list above a splitter.
  Edit->SetBevelOuter(bvNone);
  auto* List = AddPanel(Edit, "", alTop, Bounds(0, 0, 10, 300));
  auto* InnerSplit = new TSplitter(Form.get());
  InnerSplit->SetAlign(alTop);
  InnerSplit->SetBounds(0, 300, 10, 4);
  InnerSplit->SetMinSize(100);
  InnerSplit->SetAutoSnap(false);
  InnerSplit->SetParent(Edit);
  auto* Below = AddPanel(Edit, "", alClient, Bounds(0, 0, 10, 10));
  std::vector<std::string> Seen;
  Aligner->OnResize = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Aligner);
    Seen.push_back(std::to_string(Tree->GetWidth()) + " " + std::to_string(List->GetHeight()));
  };
  Form->SetClientHeight(350);
  Form->SetClientWidth(450);
  // 350 - 100 - 4 = 246; 450 - 250 - 5 = 195.
  EXPECT_EQ(List->GetHeight(), 246);
  EXPECT_EQ(Below->GetBoundsRect(), Bounds(0, 250, 250, 100));
  EXPECT_EQ(Seen, (std::vector<std::string>{"280 246", "195 246"}));
}

// A stored tree width wider than the window (a damaged or hand-edited value)
// comes within the splitter's limits as soon as the form shows, though the
// window's size never changes.
TEST_F(SplitterAligner, AWidthBeyondTheFormIsLimitedWhenTheFormIsFirstShown) {
  // A screen the framed form fits on, so that showing keeps its client width.
  Testing::SetScreenSize(1280, 1024);
  Tree->SetWidth(2000);
  Form->Show();
  EXPECT_EQ(Tree->GetBoundsRect(), Bounds(0, 0, 545, 500));
  EXPECT_EQ(Split->GetBoundsRect(), Bounds(545, 0, 5, 500));
  EXPECT_EQ(Edit->GetBoundsRect(), Bounds(550, 0, 250, 500));
}
