// The paint box draws through its handler; the scroll box makes room for the
// children that reach past its edges.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

namespace {

using namespace ClassLib;

using PaintBox = TestSupport::TFormTest;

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

TEST_F(PaintBox, WithoutHandlerPaintsNothingAndDoesNotFail) {
  auto* Box = Create<TPaintBox>(Form.get(), "Box", Form.get());
  WidgetOf(Box)->grab();
  EXPECT_EQ(Box->GetWidth(), 105);
}

using ScrollBox = TestSupport::TFormTest;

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
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Box));
  EXPECT_EQ(WidgetOf(Large)->parentWidget(), Area->widget()) << "children stand on the scrolled surface";
  EXPECT_EQ(Area->widget()->size(), QSize(305, 205));
  // Smaller again: the room shrinks with it.
  Large->SetBounds(5, 5, 20, 20);
  EXPECT_EQ(Area->widget()->size(), QSize(25, 25));
  Large->SetVisible(false);
  EXPECT_EQ(Box->GetScrollRange().X, 25);
}

// A scroll box is a tab stop; with the focus its frame is in the highlight
// colour, so the keyboard's place shows.
TEST_F(ScrollBox, ShowsTheFocusInItsFrame) {
  auto* Box = Create<TScrollBox>(Form.get(), "Box", Form.get());
  Box->SetBounds(0, 0, 100, 80);
  auto* Other = Create<TEdit>(Form.get(), "Other", Form.get());
  Other->SetBounds(0, 90, 100, 21);
  EXPECT_TRUE(Box->GetTabStop());
  Form->Show();
  App->ProcessMessages();
  const QColor Highlight = WidgetOf(Box)->palette().color(QPalette::Highlight);
  auto FrameColour = [&] { return WidgetOf(Box)->grab().toImage().pixelColor(0, 40); };
  Box->SetFocus();
  ASSERT_TRUE(Box->Focused());
  ASSERT_TRUE(WidgetOf(Box)->hasFocus());
  EXPECT_EQ(FrameColour(), Highlight);
  Other->SetFocus();
  ASSERT_TRUE(Other->Focused());
  EXPECT_NE(FrameColour(), Highlight);
}

TEST_F(ScrollBox, HasAFrameUnlessItsBorderIsNone) {
  auto* Box = Create<TScrollBox>(Form.get(), "Box", Form.get());
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Box));
  EXPECT_NE(Area->frameShape(), QFrame::NoFrame);
  Box->SetBorderStyle(bsNone);
  EXPECT_EQ(Area->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(Box->GetTabStop());
}

} // namespace
