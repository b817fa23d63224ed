#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/SysUtils.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

// Draws on a white 40 x 30 picture and reads back which pixels changed.
class Canvases : public TestSupport::TGuiTest {
protected:
  template <class F> void Draw(F&& Paint) {
    Picture = QImage(40, 30, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    QPainter Painter(&Picture);
    Canvas.SetPainter(&Painter);
    Paint(Canvas);
    Canvas.SetPainter(nullptr);
  }
  // The rows of the picture as text: '.' white, 'R' red, 'B' blue, '?' else.
  std::string Row(int Y, int From, int To) const {
    std::string Text;
    for (int X = From; X < To; ++X) {
      const QRgb P = Picture.pixel(X, Y) & 0xFFFFFF;
      Text += P == 0xFFFFFF ? '.' : P == 0xFF0000 ? 'R' : P == 0x0000FF ? 'B' : '?';
    }
    return Text;
  }
  TCanvas Canvas;
  QImage Picture;
};

TEST_F(Canvases, RectangleLeavesTheRightAndBottomEdgesOutside) {
  Draw([](TCanvas& C) {
    C.GetBrush()->Color = clBlue;
    C.GetPen()->Color = clRed;
    C.Rectangle(2, 2, 6, 5);
  });
  EXPECT_EQ(Row(1, 0, 8), "........");
  EXPECT_EQ(Row(2, 0, 8), "..RRRR..");
  EXPECT_EQ(Row(3, 0, 8), "..RBBR..");
  EXPECT_EQ(Row(4, 0, 8), "..RRRR..");
  EXPECT_EQ(Row(5, 0, 8), "........");
}

// A line leaves its end point out, whatever its direction, and the pen
// stays at the end point, so that lines drawn on from it meet without a
// pixel drawn twice.
TEST_F(Canvases, LineToStopsOnePixelBeforeItsEndPoint) {
  struct TCase {
    int X1, Y1, X2, Y2;
    std::vector<std::string> Rows; // rows 0 to 5, columns 0 to 7
  };
  const TCase Cases[] = {
      {1, 1, 6, 1, {"........", ".RRRRR..", "........", "........", "........", "........"}},
      {6, 1, 1, 1, {"........", "..RRRRR.", "........", "........", "........", "........"}},
      {2, 0, 2, 4, {"..R.....", "..R.....", "..R.....", "..R.....", "........", "........"}},
      {1, 1, 5, 5, {"........", ".R......", "..R.....", "...R....", "....R...", "........"}},
      {5, 5, 1, 1, {"........", "........", "..R.....", "...R....", "....R...", ".....R.."}},
      {1, 1, 2, 1, {"........", ".R......", "........", "........", "........", "........"}},
      {3, 3, 3, 3, {"........", "........", "........", "........", "........", "........"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.X1) + "," + std::to_string(Case.Y1) + " to " +
                 std::to_string(Case.X2) + "," + std::to_string(Case.Y2));
    Draw([&](TCanvas& C) {
      C.GetPen()->Color = clRed;
      C.MoveTo(Case.X1, Case.Y1);
      C.LineTo(Case.X2, Case.Y2);
    });
    for (int Y = 0; Y < 6; ++Y)
      EXPECT_EQ(Row(Y, 0, 8), Case.Rows[static_cast<std::size_t>(Y)]) << "row " << Y;
  }
  // Two lines drawn on from each other: a corner drawn once, the last
  // point left out.
  Draw([](TCanvas& C) {
    C.GetPen()->Color = clRed;
    C.MoveTo(1, 1);
    C.LineTo(4, 1);
    C.LineTo(4, 4);
  });
  EXPECT_EQ(Row(1, 0, 6), ".RRRR.");
  EXPECT_EQ(Row(3, 0, 6), "....R.");
  EXPECT_EQ(Row(4, 0, 6), "......");
}

TEST_F(Canvases, RectangleTakesItsCornersInAnyOrder) {
  QImage Straight;
  Draw([](TCanvas& C) { C.Rectangle(3, 4, 20, 15); });
  Straight = Picture;
  Draw([](TCanvas& C) { C.Rectangle(20, 15, 3, 4); });
  EXPECT_EQ(Picture, Straight);
  Draw([](TCanvas& C) { C.Rectangle(20, 4, 3, 15); });
  EXPECT_EQ(Picture, Straight);
}

TEST_F(Canvases, AClearBrushAndAWidePenDrawOnlyTheFrame) {
  // The highlight frame of a screen shot: two pixels of red, the picture
  // inside left as it was.
  Draw([](TCanvas& C) {
    C.GetBrush()->Style = bsClear;
    C.GetPen()->Width = 2;
    C.GetPen()->Color = clRed;
    C.Rectangle(10, 10, 20, 16);
  });
  EXPECT_EQ(Row(8, 8, 22), "..............");
  EXPECT_EQ(Row(9, 8, 22), ".RRRRRRRRRRR..");
  EXPECT_EQ(Row(10, 8, 22), ".RRRRRRRRRRR..");
  EXPECT_EQ(Row(11, 8, 22), ".RR.......RR..");
  EXPECT_EQ(Row(13, 8, 22), ".RR.......RR..");
  EXPECT_EQ(Row(14, 8, 22), ".RRRRRRRRRRR..");
  EXPECT_EQ(Row(15, 8, 22), ".RRRRRRRRRRR..");
  EXPECT_EQ(Row(16, 8, 22), "..............");
}

TEST_F(Canvases, FillAndFrameDrawNothingForAnEmptyOrTurnedRectangle) {
  struct TCase {
    const char* Name;
    TRect R;
    const char* Row3;
  };
  const TCase Cases[] = {
      {"normal", Rect(1, 1, 5, 5), ".BBBB..."},
      {"empty", Rect(1, 1, 1, 5), "........"},
      {"turned over", Rect(5, 5, 1, 1), "........"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Draw([&](TCanvas& C) {
      C.GetBrush()->Color = clBlue;
      C.FillRect(Case.R);
    });
    EXPECT_EQ(Row(3, 0, 8), Case.Row3);
  }
  Draw([](TCanvas& C) {
    C.GetBrush()->Color = clRed;
    C.FrameRect(Rect(1, 1, 5, 5));
  });
  EXPECT_EQ(Row(1, 0, 8), ".RRRR...");
  EXPECT_EQ(Row(3, 0, 8), ".R..R...");
  EXPECT_EQ(Row(4, 0, 8), ".RRRR...");
  EXPECT_EQ(Row(5, 0, 8), "........");
}

TEST_F(Canvases, DrawingOutsideAPaintIsRefused) {
  TCanvas Idle;
  EXPECT_THROW(Idle.Rectangle(0, 0, 5, 5), EInvalidOperation);
  EXPECT_THROW(Idle.FillRect(Rect(0, 0, 5, 5)), EInvalidOperation);
}

} // namespace
