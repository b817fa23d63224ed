// Colours and fonts.
#include "Platform/ClassLib/Graphics.h"

#include <QGuiApplication>
#include <QPalette>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

namespace {

// One entry of the system colour table: the palette group and role that give the colour, and a
// fixed 0x00BBGGRR value for when no palette can be read.
struct TSystemColor {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
  TColor Classic; // used while there is no application palette
};

// The system colours by index, as the palette's roles give them.
TSystemColor SystemColorFor(unsigned Index) {
  using P = QPalette;
  // Index 25 has no case and gets the default, as does any index above 30. Several indexes share a
  // role, for example 4, 10, 11 and 30 all read the Window colour, so they always resolve to the
  // same value.
  switch (Index) {
  case 0:
    return {P::Active, P::Button, 0xC8D0D4};
  case 1:
    return {P::Active, P::Dark, 0xA56E3A};
  case 2:
    return {P::Active, P::Highlight, 0x6A240A};
  case 3:
    return {P::Active, P::Mid, 0x808080};
  case 4:
    return {P::Active, P::Window, 0xC8D0D4};
  case 5:
    return {P::Active, P::Base, 0xFFFFFF};
  case 6:
    return {P::Active, P::Shadow, 0x000000};
  case 7:
    return {P::Active, P::WindowText, 0x000000};
  case 8:
    return {P::Active, P::Text, 0x000000};
  case 9:
    return {P::Active, P::HighlightedText, 0xFFFFFF};
  case 10:
    return {P::Active, P::Window, 0xC8D0D4};
  case 11:
    return {P::Active, P::Window, 0xC8D0D4};
  case 12:
    return {P::Active, P::Dark, 0x808080};
  case 13:
    return {P::Active, P::Highlight, 0x6A240A};
  case 14:
    return {P::Active, P::HighlightedText, 0xFFFFFF};
  case 15:
    return {P::Active, P::Button, 0xC8D0D4};
  case 16:
    return {P::Active, P::Dark, 0x808080};
  case 17:
    return {P::Disabled, P::Text, 0x808080};
  case 18:
    return {P::Active, P::ButtonText, 0x000000};
  case 19:
    return {P::Inactive, P::WindowText, 0xC8D0D4};
  case 20:
    return {P::Active, P::Light, 0xFFFFFF};
  case 21:
    return {P::Active, P::Shadow, 0x404040};
  case 22:
    return {P::Active, P::Midlight, 0xC8D0D4};
  case 23:
    return {P::Active, P::ToolTipText, 0x000000};
  case 24:
    return {P::Active, P::ToolTipBase, 0xE1FFFF};
  case 26:
    return {P::Active, P::Link, 0x800000};
  case 27:
    return {P::Active, P::Highlight, 0xF0CAA6};
  case 28:
    return {P::Active, P::Mid, 0xC0C0C0};
  case 29:
    return {P::Active, P::Highlight, 0x6A240A};
  case 30:
    return {P::Active, P::Window, 0xC8D0D4};
  default:
    return {P::Active, P::Window, 0xC8D0D4};
  }
}

} // namespace

// A system colour has its high byte set, which makes it negative as a signed 32-bit value, so any
// value from 0 up (fixed colours, clNone, clDefault) is returned unchanged. For example, clWindow
// is 0xFF000005: its low byte 5 selects the Base role.
TColor ColorToRGB(TColor Color) {
  if (Color >= 0)
    return Color;
  // Only the low byte selects the entry, so bits 8 to 23 of a system colour are ignored.
  const TSystemColor System = SystemColorFor(static_cast<unsigned>(Color) & 0xFF);
  // QGuiApplication::palette needs a GUI application. With no application, or only a non-GUI
  // QCoreApplication, the cast yields null and the classic value is used.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return System.Classic;
  return FromQColor(QGuiApplication::palette().color(System.Group, System.Role));
}

QFont ToQFont(const TFont& Font) {
  QFont Result(ToQString(Font.GetName()));
  Result.setStyleHint(Font.GetPitch() == fpFixed ? QFont::TypeWriter : QFont::SansSerif);
  const int Height = Font.GetHeight();
  // A negative height gives its magnitude in pixels, a positive one is used as it is, and 0 falls
  // back to 11. The default -11 therefore becomes 11 pixels.
  Result.setPixelSize(Height < 0 ? -Height : (Height > 0 ? Height : 11));
  const TFontStyles Style = Font.GetStyle();
  Result.setBold(Style.Contains(fsBold));
  Result.setItalic(Style.Contains(fsItalic));
  Result.setUnderline(Style.Contains(fsUnderline));
  Result.setStrikeOut(Style.Contains(fsStrikeOut));
  return Result;
}

// Converting to ARGB32 first makes each pixel one QRgb in its scan line. The input image is left
// as it was.
QImage WithTransparentColor(const QImage& Image, QRgb Color) {
  QImage Result = Image.convertToFormat(QImage::Format_ARGB32);
  // Pixels are matched on their RGB bits only, whatever their alpha. A matching pixel becomes 0,
  // which is fully transparent.
  const QRgb Key = Color & 0xFFFFFF;
  for (int Y = 0; Y < Result.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Result.scanLine(Y));
    for (int X = 0; X < Result.width(); ++X)
      if ((Line[X] & 0xFFFFFF) == Key)
        Line[X] = 0;
  }
  return Result;
}

// A lone "&" is dropped, including one at the very end, and "&&" becomes one "&". For example,
// "&File && Edit" becomes "File & Edit".
QString StripAccelerators(const std::string& Caption) {
  std::string Plain;
  Plain.reserve(Caption.size());
  for (std::size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&') {
      if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
        Plain += '&';
        ++I;
      }
      continue;
    }
    Plain += Caption[I];
  }
  return ToQString(Plain);
}

// --- TFont --------------------------------------------------------------------

TFont::TFont()
    : MName("MS Sans Serif"), MHeight(-11), MColor(clWindowText), MCharset(DEFAULT_CHARSET),
      MPitch(fpDefault) {}

// The setters call this only when a value actually changes, so setting a value equal to the
// current one raises no event.
void TFont::Changed() {
  RaiseEvent(this, OnChange, this);
}

void TFont::SetName(const std::string& Name) {
  // An empty name is ignored, so a font always keeps a name.
  if (Name.empty() || Name == MName)
    return;
  MName = Name;
  Changed();
}

void TFont::SetHeight(int Height) {
  if (Height == MHeight)
    return;
  MHeight = Height;
  Changed();
}

// Converts the stored pixel height to points at 96 pixels per inch. A height of -16 gives 12.
int TFont::GetSize() const {
  return -MulDiv(MHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int Size) {
  // Stores the size as a negative (character) height: 12 points gives -MulDiv(12, 96, 72) = -16.
  SetHeight(-MulDiv(Size, PixelsPerInch, 72));
}

void TFont::SetColor(TColor Color) {
  if (Color == MColor)
    return;
  MColor = Color;
  Changed();
}

void TFont::SetStyle(TFontStyles Style) {
  if (Style == MStyle)
    return;
  MStyle = Style;
  Changed();
}

void TFont::SetCharset(int Charset) {
  if (Charset == MCharset)
    return;
  MCharset = Charset;
  Changed();
}

void TFont::SetPitch(TFontPitch Pitch) {
  if (Pitch == MPitch)
    return;
  MPitch = Pitch;
  Changed();
}

// Compares the six font values; the OnChange handler takes no part.
bool TFont::SameAs(const TFont& Other) const {
  return MName == Other.MName && MHeight == Other.MHeight && MColor == Other.MColor &&
         MStyle == Other.MStyle && MCharset == Other.MCharset && MPitch == Other.MPitch;
}

// All six values are copied before the single Changed call, so a handler sees the complete new
// state. OnChange itself is not copied.
void TFont::Assign(const TFont& Source) {
  if (&Source == this || SameAs(Source))
    return;
  MName = Source.MName;
  MHeight = Source.MHeight;
  MColor = Source.MColor;
  MStyle = Source.MStyle;
  MCharset = Source.MCharset;
  MPitch = Source.MPitch;
  Changed();
}

} // namespace ClassLib
