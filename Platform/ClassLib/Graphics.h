#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/ClassLib/Classes.h"

class QPainter;
class QImage;

namespace ClassLib {

// A colour as the class library holds it: 0x00BBGGRR for a fixed colour; a
// system colour has the high byte set and the system colour's index below.
using TColor = std::int32_t;

constexpr TColor SystemColor(unsigned Index) {
  return static_cast<TColor>(0xFF000000u | Index);
}

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The plain 0x00BBGGRR value: system colours are taken from the
// application's palette (fixed classic values while there is no application).
TColor ColorToRGB(TColor Color);
constexpr TColor RGB(int R, int G, int B) {
  return (B << 16) | (G << 8) | R;
}
constexpr int GetRValue(TColor Color) {
  return Color & 0xFF;
}
constexpr int GetGValue(TColor Color) {
  return (Color >> 8) & 0xFF;
}
constexpr int GetBValue(TColor Color) {
  return (Color >> 16) & 0xFF;
}

// Every size of the layer is in pixels at this resolution.
constexpr int PixelsPerInch = 96;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
constexpr int DEFAULT_CHARSET = 1;

// A font description with the class library's default: "MS Sans Serif",
// height -11 (8 points), clWindowText. A negative height is the character
// height in pixels, a positive one the cell height.
class TFont : public TObject {
public:
  TFont();
  const std::string& GetName() const { return MName; }
  void SetName(const std::string& Name);
  int GetHeight() const { return MHeight; }
  void SetHeight(int Height);
  int GetSize() const;
  void SetSize(int Size);
  TColor GetColor() const { return MColor; }
  void SetColor(TColor Color);
  TFontStyles GetStyle() const { return MStyle; }
  void SetStyle(TFontStyles Style);
  int GetCharset() const { return MCharset; }
  void SetCharset(int Charset);
  TFontPitch GetPitch() const { return MPitch; }
  void SetPitch(TFontPitch Pitch);

  // Takes every value of Source; one change event.
  void Assign(const TFont& Source);
  bool SameAs(const TFont& Other) const;

  // Raised after every change, with the font as Sender.
  TNotifyEvent OnChange;

private:
  void Changed();
  std::string MName;
  int MHeight;
  TColor MColor;
  TFontStyles MStyle;
  int MCharset;
  TFontPitch MPitch;
};

class TBitmap;

enum TBrushStyle { bsSolid, bsClear };
class TBrush : public TObject {
public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  // A pattern that fills in place of the colour, repeated from the drawing
  // surface's origin; not owned, null for none.
  const TBitmap* Bitmap = nullptr;
};

// How TCanvas::TextRect places a text in its rectangle. Without tfNoPrefix
// "&" marks an accelerator and "&&" shows one "&".
enum TTextFormats {
  tfLeft,
  tfCenter,
  tfRight,
  tfTop,
  tfVerticalCenter,
  tfBottom,
  tfSingleLine,
  tfWordBreak,
  tfNoClip,
  tfNoPrefix,
};
using TTextFormat = TSet<TTextFormats>;

enum TPenStyle { psSolid, psDash, psDot, psClear };
class TPen : public TObject {
public:
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

class TGraphic;

// Drawing surface, valid while its owner paints.
class TCanvas : public TObject {
public:
  TCanvas();
  ~TCanvas() override;
  TFont* GetFont() { return &MFont; }
  TBrush* GetBrush() { return &MBrush; }
  TPen* GetPen() { return &MPen; }

  // Right and bottom edges lie just outside every rectangle. FillRect fills
  // with the brush; FrameRect draws a one-pixel frame in the brush's colour;
  // Rectangle fills with the brush and outlines with the pen, taking its
  // corners in any order.
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void TextOut(int X, int Y, const std::string& Text);
  // Draws Text in R as Format says, clipped to R; the brush fills behind the
  // text unless its style is bsClear.
  void TextRect(const TRect& R, const std::string& Text, TTextFormat Format);
  int TextWidth(const std::string& Text) const;
  int TextHeight(const std::string& Text) const;
  void Draw(int X, int Y, const TGraphic* Graphic);
  void StretchDraw(const TRect& R, const TGraphic* Graphic);

  // Binds the canvas to a painter for one paint; null ends it.
  void SetPainter(QPainter* Painter) { MPainter = Painter; }
  QPainter* GetPainter() const { return MPainter; }
  // The part of the surface that the present paint draws: what the painter
  // is clipped to, else the whole surface (empty without a painter).
  TRect GetClipRect() const;

private:
  void RequirePainter() const;
  QPainter* MPainter = nullptr;
  TFont MFont;
  TBrush MBrush;
  TPen MPen;
  TPoint MPenPos;
};

// A picture of some kind: bitmap, icon, JPEG image.
class TGraphic : public TObject {
public:
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  bool GetEmpty() const { return GetWidth() == 0 || GetHeight() == 0; }
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  // The pixels, for drawing.
  virtual const QImage& GetImage() const = 0;
  // Draws the picture on Canvas, stretched to Rect: here the pixels of
  // GetImage. A graphic that decodes its pixels may draw from fewer, those
  // within the canvas's clip rectangle or at the scale that Rect needs.
  virtual void Draw(TCanvas* Canvas, const TRect& Rect) const;
  // Lets go of what the graphic can make again from what it keeps (a JPEG
  // image's decoded pixels); its next drawing makes it again.
  virtual void Dormant() {}
};

// A graphic whose pixels are held in memory: the base of bitmaps, icons and
// JPEG images (Jpeg.h).
class TRasterGraphic : public TGraphic {
public:
  ~TRasterGraphic() override;
  int GetWidth() const override;
  int GetHeight() const override;
  const QImage& GetImage() const override;
  void SetImage(const QImage& Image);

protected:
  TRasterGraphic();
  // A new graphic of class T with these pixels.
  template <class T> std::unique_ptr<TGraphic> CloneAs() const {
    auto Copy = std::make_unique<T>();
    Copy->SetImage(GetImage());
    return Copy;
  }

private:
  std::unique_ptr<QImage> MImage;
};

// A bitmap held in memory; reads Windows bitmap files.
class TBitmap : public TRasterGraphic {
public:
  TBitmap();
  ~TBitmap() override;
  std::unique_ptr<TGraphic> Clone() const override;
  // Reads a Windows bitmap file image; EInvalidGraphic for anything else.
  void LoadFromBytes(const void* Data, std::size_t Size);
  // Width x Height pixels of white.
  void SetSize(int Width, int Height);
  // One pixel (as the bitmap canvas's Pixels); outside the bitmap a read
  // gives clNone and a write does nothing.
  TColor GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);
};

// An icon; reads icon files and keeps the largest picture they hold.
class TIcon : public TRasterGraphic {
public:
  TIcon();
  ~TIcon() override;
  std::unique_ptr<TGraphic> Clone() const override;
  // Reads an icon file image; EInvalidGraphic for anything else.
  void LoadFromBytes(const void* Data, std::size_t Size);
};

// Holds one graphic of any kind.
class TPicture : public TObject {
public:
  TPicture();
  ~TPicture() override;
  TGraphic* GetGraphic() const { return MGraphic.get(); }
  // A copy of Graphic (null empties the picture).
  void SetGraphic(const TGraphic* Graphic);
  void Assign(const TPicture& Source);
  int GetWidth() const;
  int GetHeight() const;
  // Reads a bitmap, icon, JPEG, PNG or XPM file image, telling them by their
  // content; EInvalidGraphic for anything else.
  void LoadFromBytes(const void* Data, std::size_t Size);

  TNotifyEvent OnChange;

private:
  void Changed();
  std::unique_ptr<TGraphic> MGraphic;
};

} // namespace ClassLib
