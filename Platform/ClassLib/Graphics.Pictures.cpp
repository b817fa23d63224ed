// Pictures: the graphics held in memory (bitmaps, icons) and the picture
// that holds one of any kind, read from file images.
#include "Platform/ClassLib/Graphics.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstring>

#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

namespace {

enum class TImageKind { Unknown, Bitmap, Icon, Png, Xpm, Jpeg };

// The kind is told only by the leading bytes (the BMP, ICO, PNG, XPM and JPEG signatures), never
// by a file name. Data shorter than a signature fails that test.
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
    // JPEG gets no Qt format name here, so Decode refuses it; TPicture reads JPEG through
    // TJPEGImage instead.
    return nullptr;
  }
}

// Decodes with the reader of exactly that format; a null image when it fails.
QImage Decode(const void* Data, std::size_t Size, TImageKind Kind) {
  const char* Format = FormatOf(Kind);
  // QByteArray is built with a signed size, so data beyond INT32_MAX is refused rather than
  // truncated.
  if (Format == nullptr || Size > static_cast<std::size_t>(INT32_MAX))
    return QImage();
  QByteArray Bytes(static_cast<const char*>(Data), static_cast<qsizetype>(Size));
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, Format);
  // The reader is held to the named format, so content that merely sniffs as another format does
  // not decode.
  Reader.setDecideFormatFromContent(false);
  QImage Best;
  // Icon files hold several pictures: keep the largest.
  do {
    QImage Image = Reader.read();
    if (Image.isNull())
      break;
    // Images are compared by area, and on a tie the earlier one stays. Every format other than
    // Icon reads just one image.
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
  // Bytes of another kind raise EInvalidGraphic, even when Qt could decode them. For example, PNG
  // data given to TBitmap::LoadFromBytes is refused.
  if (DetectKind(Bytes(Data), Size) == Kind)
    Image = Decode(Data, Size, Kind);
  if (Image.isNull())
    CLASSLIB_RAISE(EInvalidGraphic, Refusal);
  return Image;
}

} // namespace

void TGraphic::Draw(TCanvas* Canvas, const TRect& Rect) const {
  // A canvas without a painter draws nothing here and raises no error; the image is scaled to
  // Rect.
  if (QPainter* Painter = Canvas->GetPainter())
    Painter->drawImage(ToQRect(Rect), GetImage());
}

TRasterGraphic::TRasterGraphic() : MImage(std::make_unique<QImage>()) {}
TRasterGraphic::~TRasterGraphic() = default;
int TRasterGraphic::GetWidth() const {
  return MImage->width();
}
int TRasterGraphic::GetHeight() const {
  return MImage->height();
}
const QImage& TRasterGraphic::GetImage() const {
  return *MImage;
}
void TRasterGraphic::SetImage(const QImage& Image) {
  *MImage = Image;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  return CloneAs<TBitmap>();
}

void TBitmap::LoadFromBytes(const void* Data, std::size_t Size) {
  SetImage(DecodeAs(Data, Size, TImageKind::Bitmap, "Bitmap image is not valid"));
}

void TBitmap::SetSize(int Width, int Height) {
  // A negative size counts as zero. The new image is filled white and replaces the old one.
  QImage Image(Width > 0 ? Width : 0, Height > 0 ? Height : 0, QImage::Format_RGB32);
  Image.fill(Qt::white);
  SetImage(Image);
}

TColor TBitmap::GetPixel(int X, int Y) const {
  const QImage& Image = GetImage();
  // A point outside the image reads as clNone.
  if (!Image.valid(X, Y))
    return clNone;
  return FromQColor(Image.pixelColor(X, Y));
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
  // A point outside the image is ignored.
  if (!GetImage().valid(X, Y))
    return;
  QImage Image = GetImage();
  SetImage(QImage()); // the only reference left is ours: no copy on write
  Image.setPixelColor(X, Y, ToQColor(Color));
  SetImage(Image);
}

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

std::unique_ptr<TGraphic> TIcon::Clone() const {
  return CloneAs<TIcon>();
}

void TIcon::LoadFromBytes(const void* Data, std::size_t Size) {
  SetImage(DecodeAs(Data, Size, TImageKind::Icon, "Icon image is not valid"));
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  RaiseEvent(this, OnChange, this);
}

void TPicture::SetGraphic(const TGraphic* Graphic) {
  // The graphic is cloned, so the caller keeps ownership of its own. Null clears the picture, and
  // OnChange fires either way.
  MGraphic = Graphic != nullptr ? Graphic->Clone() : nullptr;
  Changed();
}

void TPicture::Assign(const TPicture& Source) {
  // Assigning a picture to itself does nothing and raises no OnChange.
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
  // If loading fails, the exception is raised before MGraphic is replaced, so the old graphic and
  // its listeners stay untouched.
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
  case TImageKind::Jpeg: {
    auto Jpeg = std::make_unique<TJPEGImage>();
    Jpeg->LoadFromBytes(Data, Size);
    MGraphic = std::move(Jpeg);
    break;
  }
  case TImageKind::Png:
  case TImageKind::Xpm: {
    auto Bitmap = std::make_unique<TBitmap>();
    // PNG and XPM have no graphic class of their own, so they are kept as bitmaps.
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
