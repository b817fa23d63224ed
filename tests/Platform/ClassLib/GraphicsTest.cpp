/*
 * Checks the graphics layer against fixed expectations: fixed colours against RGB triples, system
 * colours against the running application's palette, and font size against height at 96 pixels per
 * inch. The picture tests build a 32 x 32 or smaller green QImage with Sample and encode it in a
 * chosen format with Encoded. TPicture then loads those bytes, and the tests check which graphic
 * class it picks, which bytes it refuses with which message, and where a TImage places the result
 * under each combination of stretch, proportional and centre.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <string>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Graphics.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

TEST(Colours, FixedColoursHaveTheClassLibrarysValues) {
  struct TCase {
    TColor Color;
    int R, G, B;
  };
  const TCase Cases[] = {
      {clBlack, 0, 0, 0},       {clMaroon, 128, 0, 0},         {clGreen, 0, 128, 0},
      {clOlive, 128, 128, 0},   {clNavy, 0, 0, 128},           {clPurple, 128, 0, 128},
      {clTeal, 0, 128, 128},    {clGray, 128, 128, 128},       {clSilver, 192, 192, 192},
      {clRed, 255, 0, 0},       {clLime, 0, 255, 0},           {clYellow, 255, 255, 0},
      {clBlue, 0, 0, 255},      {clFuchsia, 255, 0, 255},      {clAqua, 0, 255, 255},
      {clWhite, 255, 255, 255}, {clMoneyGreen, 192, 220, 192}, {clSkyBlue, 166, 202, 240},
      {clCream, 255, 251, 240}, {clMedGray, 160, 160, 164}};
  for (const TCase& Case : Cases) {
    EXPECT_EQ(Case.Color, RGB(Case.R, Case.G, Case.B));
    EXPECT_EQ(ColorToRGB(Case.Color), Case.Color);
  }
  // System colours are checked as raw bit patterns with the top byte set, so they cannot equal any
  // RGB value from the table above.
  EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0xFF00000Fu);
  EXPECT_EQ(static_cast<std::uint32_t>(clWindowText), 0xFF000008u);
  EXPECT_EQ(clNone, 0x1FFFFFFF);
}

using SystemColours = TestSupport::TGuiTest;

TEST_F(SystemColours, ComeFromTheApplicationsPalette) {
  const QPalette Palette = QGuiApplication::palette();
  // Drops the alpha channel so the palette colour compares with ColorToRGB's plain RGB.
  const auto Plain = [](const QColor& C) { return RGB(C.red(), C.green(), C.blue()); };
  EXPECT_EQ(ColorToRGB(clBtnFace), Plain(Palette.color(QPalette::Active, QPalette::Button)));
  EXPECT_EQ(ColorToRGB(clWindow), Plain(Palette.color(QPalette::Active, QPalette::Base)));
  EXPECT_EQ(ColorToRGB(clWindowText), Plain(Palette.color(QPalette::Active, QPalette::Text)));
  EXPECT_EQ(ColorToRGB(clHighlight), Plain(Palette.color(QPalette::Active, QPalette::Highlight)));
  EXPECT_EQ(ColorToRGB(clBtnShadow), Plain(Palette.color(QPalette::Active, QPalette::Dark)));
  EXPECT_EQ(ColorToRGB(clGrayText), Plain(Palette.color(QPalette::Disabled, QPalette::Text)));
  // The resolved face colour must be non-negative, which a value with the top byte still set would
  // not be.
  EXPECT_GE(ColorToRGB(clBtnFace), 0);
}

TEST(Fonts, DefaultIsEightPointMsSansSerif) {
  TFont Font;
  EXPECT_EQ(Font.GetName(), "MS Sans Serif");
  // A negative height is 8 points at 96 pixels per inch: 8 * 96 / 72 = 10.67, rounded to 11.
  EXPECT_EQ(Font.GetHeight(), -11);
  EXPECT_EQ(Font.GetSize(), 8);
  EXPECT_EQ(Font.GetColor(), clWindowText);
  EXPECT_TRUE(Font.GetStyle().Empty());
  EXPECT_EQ(Font.GetCharset(), DEFAULT_CHARSET);
}

TEST(Fonts, SizeAndHeightConvertAtNinetySixPixelsPerInch) {
  struct TCase {
    int Size, Height;
  };
  // Rounding goes to the nearest pixel both ways, for example 10 points gives 13.33, so -13, and
  // -13 gives 13 * 72 / 96 = 9.75, so 10 points.
  const TCase Cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}};
  TFont Font;
  for (const TCase& Case : Cases) {
    Font.SetSize(Case.Size);
    EXPECT_EQ(Font.GetHeight(), Case.Height);
    Font.SetHeight(Case.Height);
    EXPECT_EQ(Font.GetSize(), Case.Size);
  }
}

TEST(Fonts, ChangesAreAnnouncedOnce) {
  TFont Font;
  int Changes = 0;
  Font.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &Font);
    ++Changes;
  };
  Font.SetStyle({fsBold, fsUnderline});
  Font.SetStyle({fsBold, fsUnderline});
  TFont Other;
  Other.SetName("Arial");
  Other.SetHeight(-13);
  Font.Assign(Other);
  Font.Assign(Other);
  // Repeating an equal style or assigning an equal font announces nothing, so only the first
  // SetStyle and the first Assign count.
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(Font.SameAs(Other));
}

// Writes Image through Qt's writer for Format into memory. A failed save fails the test but still
// returns whatever bytes were written.
QByteArray Encoded(const QImage& Image, const char* Format) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Image.save(&Buffer, Format));
  return Bytes;
}

// A uniform colour lets the pixel checks use any point, since every pixel is the same.
QImage Sample(int Width, int Height) {
  QImage Image(Width, Height, QImage::Format_ARGB32);
  Image.fill(QColor(0, 128, 0));
  return Image;
}

using Pictures = TestSupport::TGuiTest;

TEST_F(Pictures, LoadBitmapsIconsAndPngsByTheirContent) {
  struct TCase {
    const char* Format;
    const char* Kind;
  };
  // Only icon data yields a TIcon; PNG and XPM load as the bitmap class just as BMP does.
  const TCase Cases[] = {{"BMP", "bitmap"}, {"ICO", "icon"}, {"PNG", "bitmap"}, {"XPM", "bitmap"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Format);
    const QByteArray Bytes = Encoded(Sample(32, 32), Case.Format);
    TPicture Picture;
    Picture.LoadFromBytes(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
    EXPECT_EQ(Picture.GetWidth(), 32);
    EXPECT_EQ(Picture.GetHeight(), 32);
    const bool IsIcon = dynamic_cast<TIcon*>(Picture.GetGraphic()) != nullptr;
    EXPECT_EQ(IsIcon, std::string(Case.Kind) == "icon");
    // These formats are lossless, so the green comes back exactly.
    EXPECT_EQ(Picture.GetGraphic()->GetImage().pixelColor(5, 5).rgb(), QColor(0, 128, 0).rgb());
  }
}

TEST_F(Pictures, RefuseWhatTheyCannotRead) {
  const QByteArray Jpeg = Encoded(Sample(8, 8), "JPG");
  const QByteArray Bmp = Encoded(Sample(8, 8), "BMP");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
  };
  // Bytes that match no known header give the generic message, while a recognised but damaged
  // header names its kind. The six bytes form only an icon header.
  const TCase Cases[] = {
      {"garbage", QByteArray("not a picture at all"), "Unsupported picture format"},
      {"empty", QByteArray(), "Unsupported picture format"},
      {"truncated bitmap", Bmp.left(20), "Bitmap image is not valid"},
      {"icon header only", QByteArray("\0\0\1\0\1\0", 6), "Icon image is not valid"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPicture Picture;
    try {
      Picture.LoadFromBytes(Case.Bytes.constData(), static_cast<std::size_t>(Case.Bytes.size()));
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.GetMessage(), Case.Message);
    }
    // A refused load leaves the picture without a graphic.
    EXPECT_EQ(Picture.GetGraphic(), nullptr);
  }
  TBitmap Bitmap;
  // A TBitmap refuses JPEG bytes itself, whatever TPicture would accept.
  EXPECT_THROW(Bitmap.LoadFromBytes(Jpeg.constData(), static_cast<std::size_t>(Jpeg.size())),
               EInvalidGraphic);
}

TEST_F(Pictures, AnAutoSizedImageTakesThePicturesSize) {
  TOwned<TForm> Form(new TForm(nullptr));
  auto* Image = new TImage(Form.get());
  Image->SetParent(Form.get());
  Image->SetBounds(4, 4, 105, 105);
  Image->SetAutoSize(true);
  const QByteArray Icon = Encoded(Sample(32, 32), "ICO");
  Image->GetPicture()->LoadFromBytes(Icon.constData(), static_cast<std::size_t>(Icon.size()));
  // AutoSize keeps the left and top at 4, 4 and replaces the 105 x 105 size with the icon's 32 x
  // 32.
  EXPECT_EQ(Image->GetBoundsRect(), Bounds(4, 4, 32, 32));
  Form->Show();
  Image->Repaint(); // paints through the canvas
}

TEST_F(Pictures, TheImagePlacesItsPictureAsAsked) {
  TOwned<TForm> Form(new TForm(nullptr));
  auto* Image = new TImage(Form.get());
  Image->SetBounds(0, 0, 100, 50);
  TBitmap Bitmap;
  Bitmap.SetImage(Sample(40, 20));
  Image->GetPicture()->SetGraphic(&Bitmap);
  struct TCase {
    bool Stretch, Proportional, Center;
    TRect Expected;
  };
  // Centred: (100 - 40) / 2 = 30 and (50 - 20) / 2 = 15. Proportional stretching scales both sides
  // by 2.5, which fills 100 x 50 exactly.
  const TCase Cases[] = {
      {false, false, false, Rect(0, 0, 40, 20)}, {false, false, true, Rect(30, 15, 70, 35)},
      {true, false, false, Rect(0, 0, 100, 50)}, {true, true, false, Rect(0, 0, 100, 50)},
      {false, true, false, Rect(0, 0, 40, 20)}, // small enough: not enlarged
  };
  for (const TCase& Case : Cases) {
    Image->SetStretch(Case.Stretch);
    Image->SetProportional(Case.Proportional);
    Image->SetCenter(Case.Center);
    EXPECT_EQ(Image->GetDestRect(), Case.Expected)
        << Case.Stretch << Case.Proportional << Case.Center;
  }
  // A picture larger than the control shrinks, keeping its proportions.
  Bitmap.SetImage(Sample(400, 100));
  Image->GetPicture()->SetGraphic(&Bitmap);
  Image->SetStretch(false);
  Image->SetProportional(true);
  Image->SetCenter(true);
  // 400 x 100 scaled by 0.25 gives 100 x 25, centred at (50 - 25) / 2 = 12 after integer division.
  EXPECT_EQ(Image->GetDestRect(), Rect(0, 12, 100, 37));
  // A strip whose short side shrinks below a pixel keeps one line.
  struct TStrip {
    int Width, Height;
    TRect Expected;
  };
  // 1000 x 4 scaled by 0.1 leaves a 0.4-pixel height, raised to 1 and centred at (50 - 1) / 2 =
  // 24. 4 x 1000 scaled by 0.05 likewise gives width 1 at (100 - 1) / 2 = 49.
  const TStrip Strips[] = {{1000, 4, Rect(0, 24, 100, 25)}, {4, 1000, Rect(49, 0, 50, 50)}};
  for (const TStrip& Strip : Strips) {
    Bitmap.SetImage(Sample(Strip.Width, Strip.Height));
    Image->GetPicture()->SetGraphic(&Bitmap);
    EXPECT_EQ(Image->GetDestRect(), Strip.Expected) << Strip.Width << " x " << Strip.Height;
  }
}

} // namespace
