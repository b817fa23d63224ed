/*
 * Tests reading and writing bitmap pixels, pattern-brush fills and TextRect drawing, all on a
 * canvas that paints into a Qt image. The fixture gives the canvas a QPainter on a white 200 x 40
 * image. Inked ends that painter and returns the bounding box of the pixels that are not white, so
 * tests measure what was drawn. TearDown detaches the painter from the canvas before destroying
 * it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

#include "Platform/ClassLib/Graphics.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

// A canvas on a white image of 200 x 40.
class CanvasPatternText : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Image = QImage(200, 40, QImage::Format_RGB32);
    Image.fill(Qt::white);
    Painter = std::make_unique<QPainter>(&Image);
    Canvas.SetPainter(Painter.get());
  }
  void TearDown() override {
    Canvas.SetPainter(nullptr);
    Painter.reset();
    TGuiTest::TearDown();
  }
  // The box of the pixels that are not white.
  QRect Inked() {
    // Ending the painter first flushes its drawing to the image; the check lets a test end it
    // itself, or call Inked more than once.
    if (Painter->isActive())
      Painter->end();
    QRect Box;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        if (Image.pixel(X, Y) != qRgb(255, 255, 255))
          Box |= QRect(X, Y, 1, 1);
    return Box;
  }

  QImage Image;
  std::unique_ptr<QPainter> Painter;
  TCanvas Canvas;
};

} // namespace

TEST(BitmapPixels, PixelsAreReadAndWrittenInsideTheBitmapOnly) {
  TBitmap Bitmap;
  Bitmap.SetSize(3, 2);
  Bitmap.SetPixel(1, 1, clRed);
  Bitmap.SetPixel(3, 0, clRed); // outside: nothing
  EXPECT_EQ(Bitmap.GetPixel(1, 1), clRed);
  EXPECT_EQ(Bitmap.GetPixel(0, 0), clWhite);
  EXPECT_EQ(Bitmap.GetPixel(2, 1), clWhite);
  // Reads outside the bitmap, on either side, give clNone rather than white.
  EXPECT_EQ(Bitmap.GetPixel(3, 0), clNone);
  EXPECT_EQ(Bitmap.GetPixel(-1, 0), clNone);
  // A copy keeps its own pixels.
  auto Copy = Bitmap.Clone();
  Bitmap.SetPixel(1, 1, clBlue);
  // Clone's result is cast back to TBitmap to read its pixels; red shows that the copy did not
  // share the original's pixels.
  EXPECT_EQ(static_cast<TBitmap*>(Copy.get())->GetPixel(1, 1), clRed);
}

TEST_F(CanvasPatternText, APatternBrushRepeatsFromTheOrigin) {
  TBitmap Pattern;
  Pattern.SetSize(2, 2);
  Pattern.SetPixel(0, 0, clBlack);
  Pattern.SetPixel(1, 1, clBlack);
  Canvas.GetBrush()->Bitmap = &Pattern;
  Canvas.FillRect(Rect(3, 3, 7, 5));
  Painter->end();
  for (int Y = 2; Y <= 5; ++Y)
    for (int X = 2; X <= 7; ++X) {
      const bool Inside = X >= 3 && X < 7 && Y >= 3 && Y < 5;
      // The pattern's black pixels at (0,0) and (1,1) tile from the image origin, so a pixel is
      // black when X+Y is even: (3,3) is black, (4,3) is white. Columns 2 and 7 and rows 2 and 5
      // check that nothing is drawn outside the rectangle, whose right and bottom edges are left
      // out.
      const bool Black = Inside && (X + Y) % 2 == 0;
      EXPECT_EQ(Image.pixel(X, Y), Black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << X << "," << Y;
    }
}

TEST_F(CanvasPatternText, TextRectCentresOnOneLineAndClips) {
  Canvas.GetBrush()->Style = bsClear;
  Canvas.GetFont()->SetColor(clBlack);
  Canvas.TextRect(Rect(20, 0, 120, 40), "Caption", {tfCenter, tfVerticalCenter, tfSingleLine});
  const QRect Box = Inked();
  ASSERT_FALSE(Box.isEmpty());
  // Left plus right plus one is twice the ink's centre. The rectangle 20 to 120 centres at 70,
  // giving 140 within 2 pixels; vertically, 0 to 40 gives 40 within 4.
  EXPECT_LE(std::abs((Box.left() + Box.right() + 1) - 140), 2);
  EXPECT_LE(std::abs((Box.top() + Box.bottom() + 1) - 40), 4);
  EXPECT_GE(Box.left(), 20);
  // 119 is the last column inside a rectangle whose right edge is 120.
  EXPECT_LE(Box.right(), 119);
}

TEST_F(CanvasPatternText, TextRectKeepsTheDrawingInsideTheRectangle) {
  Canvas.GetBrush()->Style = bsClear;
  Canvas.TextRect(Rect(10, 10, 30, 30), "A text far wider than its rectangle", {tfSingleLine});
  const QRect Box = Inked();
  EXPECT_GE(Box.left(), 10);
  EXPECT_LE(Box.right(), 29);
  EXPECT_GE(Box.top(), 10);
  EXPECT_LE(Box.bottom(), 29);
}

TEST_F(CanvasPatternText, AnAmpersandMarksAnAcceleratorUnlessNoPrefix) {
  const auto Width = [this](const std::string& Text, TTextFormat Format) {
    Image.fill(Qt::white);
    // Inked ended the painter, so each measurement begins it again on the freshly whitened image.
    Painter->begin(&Image);
    Canvas.GetBrush()->Style = bsClear;
    Canvas.TextRect(Rect(0, 0, 200, 40), Text, Format);
    return Inked().width();
  };
  // Ends the painter opened in SetUp, so the lambda's begin never runs on an active painter.
  Inked();
  const int Plain = Width("File", {tfSingleLine});
  EXPECT_EQ(Width("&File", {tfSingleLine}), Plain);
  // With tfNoPrefix the ampersand is drawn as a character and widens the text; without it, the
  // ampersand must take no width.
  EXPECT_GT(Width("&File", {tfSingleLine, tfNoPrefix}), Plain);
}
