#include "Platform/ClassLib/Graphics.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include <cstring>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

namespace {

struct TSystemColor {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
  TColor Classic; // used while there is no application palette
};

// The system colours by index, as the palette's roles give them.
TSystemColor SystemColorFor(unsigned Index) {
  using P = QPalette;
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

TColor ColorToRGB(TColor Color) {
  if (Color >= 0)
    return Color;
  const TSystemColor System = SystemColorFor(static_cast<unsigned>(Color) & 0xFF);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return System.Classic;
  return FromQColor(QGuiApplication::palette().color(System.Group, System.Role));
}

QFont ToQFont(const TFont& Font) {
  QFont Result(ToQString(Font.GetName()));
  Result.setStyleHint(Font.GetPitch() == fpFixed ? QFont::TypeWriter : QFont::SansSerif);
  const int Height = Font.GetHeight();
  Result.setPixelSize(Height < 0 ? -Height : (Height > 0 ? Height : 11));
  const TFontStyles Style = Font.GetStyle();
  Result.setBold(Style.Contains(fsBold));
  Result.setItalic(Style.Contains(fsItalic));
  Result.setUnderline(Style.Contains(fsUnderline));
  Result.setStrikeOut(Style.Contains(fsStrikeOut));
  return Result;
}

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

void TFont::Changed() {
  if (OnChange)
    OnChange(this);
}

void TFont::SetName(const std::string& Name) {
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

int TFont::GetSize() const {
  return -MulDiv(MHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int Size) {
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

bool TFont::SameAs(const TFont& Other) const {
  return MName == Other.MName && MHeight == Other.MHeight && MColor == Other.MColor &&
         MStyle == Other.MStyle && MCharset == Other.MCharset && MPitch == Other.MPitch;
}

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

// --- TCanvas ------------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::RequirePainter() const {
  if (MPainter == nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Canvas does not allow drawing");
}

namespace {

void PreparePen(QPainter& Painter, const TPen& Pen) {
  if (Pen.Style == psClear) {
    Painter.setPen(Qt::NoPen);
    return;
  }
  QPen QtPen(ToQColor(Pen.Color));
  QtPen.setWidth(Pen.Width);
  QtPen.setStyle(Pen.Style == psDash  ? Qt::DashLine
                 : Pen.Style == psDot ? Qt::DotLine
                                      : Qt::SolidLine);
  Painter.setPen(QtPen);
}

void PrepareBrush(QPainter& Painter, const TBrush& Brush) {
  if (Brush.Style == bsClear)
    Painter.setBrush(Qt::NoBrush);
  else
    Painter.setBrush(ToQColor(Brush.Color));
}

} // namespace

void TCanvas::FillRect(const TRect& R) {
  RequirePainter();
  if (MBrush.Style != bsClear)
    MPainter->fillRect(ToQRect(R), ToQColor(MBrush.Color));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RequirePainter();
  PreparePen(*MPainter, MPen);
  PrepareBrush(*MPainter, MBrush);
  MPainter->drawRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  RequirePainter();
  PreparePen(*MPainter, MPen);
  PrepareBrush(*MPainter, MBrush);
  MPainter->drawEllipse(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::MoveTo(int X, int Y) {
  MPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  RequirePainter();
  PreparePen(*MPainter, MPen);
  MPainter->drawLine(MPenPos.X, MPenPos.Y, X, Y);
  MPenPos = {X, Y};
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  RequirePainter();
  const QFontMetrics Metrics(ToQFont(MFont));
  if (MBrush.Style != bsClear)
    MPainter->fillRect(QRect(X, Y, Metrics.horizontalAdvance(ToQString(Text)), Metrics.height()),
                       ToQColor(MBrush.Color));
  MPainter->setFont(ToQFont(MFont));
  MPainter->setPen(ToQColor(MFont.GetColor()));
  MPainter->drawText(X, Y + Metrics.ascent(), ToQString(Text));
}

int TCanvas::TextWidth(const std::string& Text) const {
  return QFontMetrics(ToQFont(MFont)).horizontalAdvance(ToQString(Text));
}

int TCanvas::TextHeight(const std::string& Text) const {
  return QFontMetrics(ToQFont(MFont)).height();
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic) {
  RequirePainter();
  if (Graphic != nullptr && !Graphic->GetEmpty())
    MPainter->drawImage(X, Y, Graphic->GetImage());
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* Graphic) {
  RequirePainter();
  if (Graphic != nullptr && !Graphic->GetEmpty())
    MPainter->drawImage(ToQRect(R), Graphic->GetImage());
}

// --- Graphics -----------------------------------------------------------------

namespace {

enum class TImageKind { Unknown, Bitmap, Icon, Png, Xpm, Jpeg };

TImageKind DetectKind(const unsigned char* Data, std::size_t Size) {
  if (Size >= 2 && Data[0] == 'B' && Data[1] == 'M')
    return TImageKind::Bitmap;
  if (Size >= 4 && Data[0] == 0 && Data[1] == 0 && Data[2] == 1 && Data[3] == 0)
    return TImageKind::Icon;
  if (Size >= 8 && std::memcmp(Data, "\x89PNG\r\n\x1a\n", 8) == 0)
    return TImageKind::Png;
  if (Size >= 9 && std::memcmp(Data, "/* XPM */", 9) == 0)
    return TImageKind::Xpm;
  if (Size >= 2 && Data[0] == 0xFF && Data[1] == 0xD8)
    return TImageKind::Jpeg;
  return TImageKind::Unknown;
}

const char* FormatOf(TImageKind Kind) {
  switch (Kind) {
  case TImageKind::Bitmap:
    return "BMP";
  case TImageKind::Icon:
    return "ICO";
  case TImageKind::Png:
    return "PNG";
  case TImageKind::Xpm:
    return "XPM";
  default:
    return nullptr;
  }
}

// Decodes with the reader of exactly that format; a null image when it fails.
QImage Decode(const void* Data, std::size_t Size, TImageKind Kind) {
  const char* Format = FormatOf(Kind);
  if (Format == nullptr || Size > static_cast<std::size_t>(INT32_MAX))
    return QImage();
  QByteArray Bytes(static_cast<const char*>(Data), static_cast<qsizetype>(Size));
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, Format);
  Reader.setDecideFormatFromContent(false);
  QImage Best;
  // Icon files hold several pictures: keep the largest.
  do {
    QImage Image = Reader.read();
    if (Image.isNull())
      break;
    if (Best.isNull() || Image.width() * Image.height() > Best.width() * Best.height())
      Best = Image;
  } while (Kind == TImageKind::Icon && Reader.jumpToNextImage());
  return Best;
}

const unsigned char* Bytes(const void* Data) {
  return static_cast<const unsigned char*>(Data);
}

// The picture of a file image of Kind; EInvalidGraphic with Refusal for an
// image of another kind or one that does not decode.
QImage DecodeAs(const void* Data, std::size_t Size, TImageKind Kind, const char* Refusal) {
  QImage Image;
  if (DetectKind(Bytes(Data), Size) == Kind)
    Image = Decode(Data, Size, Kind);
  if (Image.isNull())
    CLASSLIB_RAISE(EInvalidGraphic, Refusal);
  return Image;
}

} // namespace

TBitmap::TBitmap() : MImage(std::make_unique<QImage>()) {}
TBitmap::~TBitmap() = default;
int TBitmap::GetWidth() const {
  return MImage->width();
}
int TBitmap::GetHeight() const {
  return MImage->height();
}
const QImage& TBitmap::GetImage() const {
  return *MImage;
}
void TBitmap::SetImage(const QImage& Image) {
  *MImage = Image;
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto Copy = std::make_unique<TBitmap>();
  Copy->SetImage(*MImage);
  return Copy;
}

void TBitmap::LoadFromBytes(const void* Data, std::size_t Size) {
  *MImage = DecodeAs(Data, Size, TImageKind::Bitmap, "Bitmap image is not valid");
}

void TBitmap::SetSize(int Width, int Height) {
  QImage Image(Width > 0 ? Width : 0, Height > 0 ? Height : 0, QImage::Format_RGB32);
  Image.fill(Qt::white);
  *MImage = Image;
}

TIcon::TIcon() : MImage(std::make_unique<QImage>()) {}
TIcon::~TIcon() = default;
int TIcon::GetWidth() const {
  return MImage->width();
}
int TIcon::GetHeight() const {
  return MImage->height();
}
const QImage& TIcon::GetImage() const {
  return *MImage;
}
void TIcon::SetImage(const QImage& Image) {
  *MImage = Image;
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
  auto Copy = std::make_unique<TIcon>();
  Copy->SetImage(*MImage);
  return Copy;
}

void TIcon::LoadFromBytes(const void* Data, std::size_t Size) {
  *MImage = DecodeAs(Data, Size, TImageKind::Icon, "Icon image is not valid");
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange)
    OnChange(this);
}

void TPicture::SetGraphic(const TGraphic* Graphic) {
  MGraphic = Graphic != nullptr ? Graphic->Clone() : nullptr;
  Changed();
}

void TPicture::Assign(const TPicture& Source) {
  if (&Source != this)
    SetGraphic(Source.MGraphic.get());
}

int TPicture::GetWidth() const {
  return MGraphic ? MGraphic->GetWidth() : 0;
}
int TPicture::GetHeight() const {
  return MGraphic ? MGraphic->GetHeight() : 0;
}

void TPicture::LoadFromBytes(const void* Data, std::size_t Size) {
  const TImageKind Kind = DetectKind(Bytes(Data), Size);
  switch (Kind) {
  case TImageKind::Bitmap: {
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->LoadFromBytes(Data, Size);
    MGraphic = std::move(Bitmap);
    break;
  }
  case TImageKind::Icon: {
    auto Icon = std::make_unique<TIcon>();
    Icon->LoadFromBytes(Data, Size);
    MGraphic = std::move(Icon);
    break;
  }
  case TImageKind::Png:
  case TImageKind::Xpm: {
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetImage(DecodeAs(Data, Size, Kind, "Bitmap image is not valid"));
    MGraphic = std::move(Bitmap);
    break;
  }
  default:
    CLASSLIB_RAISE(EInvalidGraphic, "Unsupported picture format");
  }
  Changed();
}

} // namespace ClassLib
