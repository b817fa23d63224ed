/*
 * Checks what the gradient control paints by grabbing its widget as an image and reading single
 * pixels. The fixture puts one control on a shown form, and `Shown` renders it afresh after each
 * change of colour, direction or size. The tests cover the default look, a ramp of one grey level
 * per pixel across the width or down the height, rounding of each channel, and a plain fill when
 * both colours are equal.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "Controls/Gradient.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

class Gradient : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    // The form owns the bar and is shown before any grab, so each test reads a painted control.
    Bar = new TGradient(Form.get());
    Bar->SetParent(Form.get());
    Form->Show();
  }
  QImage Shown() { return WidgetOf(Bar)->grab().toImage(); }

  TGradient* Bar = nullptr;
};

} // namespace

TEST_F(Gradient, ANewGradientRunsFromShadowToFaceOn256By20) {
  EXPECT_EQ(Bar->GetBoundsRect(), Bounds(0, 0, 256, 20));
  EXPECT_EQ(Bar->GetFromColor(), clBtnShadow);
  EXPECT_EQ(Bar->GetToColor(), clBtnFace);
  EXPECT_EQ(Bar->GetDirection(), gdHorizontal);
  const QImage Image = Shown();
  // Row 10 is the middle of the 20-pixel height, and the first and last columns carry the exact
  // end colours.
  EXPECT_EQ(Image.pixel(0, 10), ToQColor(clBtnShadow).rgb());
  EXPECT_EQ(Image.pixel(255, 10), ToQColor(clBtnFace).rgb());
}

TEST_F(Gradient, BlackToWhiteGivesGreyLevelIAtPixelI) {
  Bar->SetFromColor(clBlack);
  Bar->SetToColor(clWhite);
  const QImage Horizontal = Shown();
  for (int I = 0; I < 256; ++I)
    ASSERT_EQ(Horizontal.pixel(I, 7), qRgb(I, I, I)) << I;
  Bar->SetDirection(gdVertical);
  // For a vertical ramp the bar is resized to 256 pixels tall, so the ramp again has exactly one
  // step per pixel.
  Bar->SetBounds(0, 0, 10, 256);
  const QImage Vertical = Shown();
  for (int I = 0; I < 256; ++I)
    ASSERT_EQ(Vertical.pixel(4, I), qRgb(I, I, I)) << I;
}

TEST_F(Gradient, EachChannelRoundsToTheNearestStep) {
  Bar->SetFromColor(RGB(10, 200, 0));
  Bar->SetToColor(RGB(110, 0, 3));
  const QImage Image = Shown();
  // Pixel 128: 10 + 50.196, 200 - 100.392, 0 + 1.506.
  EXPECT_EQ(Image.pixel(128, 0), qRgb(60, 100, 2));
  // Pixel 1 has red 10 + 100/255 = 10.39, which rounds to 10, green 200 - 200/255 = 199.22, which
  // rounds to 199, and blue 3/255 = 0.01, which rounds to 0.
  EXPECT_EQ(Image.pixel(1, 0), qRgb(10, 199, 0));
}

TEST_F(Gradient, EqualColoursGiveOnePlainColourStretchedOverAnySize) {
  Bar->SetFromColor(clTeal);
  Bar->SetToColor(clTeal);
  // The bar is 600 wide, more than 256 steps, yet every sampled column in the middle row must
  // still be the one colour.
  Bar->SetBounds(0, 0, 600, 3);
  const QImage Image = Shown();
  for (int X = 0; X < 600; X += 7)
    ASSERT_EQ(Image.pixel(X, 1), ToQColor(clTeal).rgb()) << X;
}
