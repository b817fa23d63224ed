// The JPEG image: the file image kept, its pixels decoded by libjpeg where
// and when they are drawn.
#include "Platform/ClassLib/Jpeg.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/ClassLib/JpegDecoder_p.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/Testing.h"

namespace ClassLib {

namespace {

// The side of the tiles in which a picture shown at its size is decoded: a
// tile's pixels fill 256 KiB. A multiple of every block width, so that the
// tiles' edges fall between libjpeg's blocks.
constexpr int TileSide = 256;

// What is shown where nothing could be decoded.
constexpr QRgb Undecoded = 0xFF808080u;

// The bytes of decoded pixels that all JPEG images hold.
std::uint64_t DecodedBytes = 0;

std::uint64_t BytesOf(const QImage& Image) {
  return static_cast<std::uint64_t>(Image.sizeInBytes());
}

// Decodes into one picture. Rows that no pixel reached (a failure on the
// way) are grey.
class TPictureSink : public Jpeg::AJpegSink {
public:
  bool Begin(int Width, int Height) override {
    Image = QImage(Width, Height, QImage::Format_RGB32);
    return !Image.isNull();
  }
  std::uint32_t* Row(int Y) override {
    Reached = Y;
    return reinterpret_cast<std::uint32_t*>(Image.scanLine(Y));
  }
  // Greys the rows from the last one asked for (perhaps written in part).
  void Finish(bool Whole) {
    const int From = Whole ? Reached + 1 : Reached;
    for (int Y = std::max(From, 0); Y < Image.height(); ++Y)
      std::fill_n(reinterpret_cast<QRgb*>(Image.scanLine(Y)), Image.width(), Undecoded);
  }
  QImage Image;
  int Reached = -1;
};

// Takes every row and keeps none.
class TDiscardingSink : public Jpeg::AJpegSink {
public:
  bool Begin(int Width, int /*Height*/) override {
    MRow.resize(static_cast<std::size_t>(Width));
    return true;
  }
  std::uint32_t* Row(int /*Y*/) override { return MRow.data(); }

private:
  std::vector<std::uint32_t> MRow;
};

} // namespace

// The file image and what its header tells, shared by an image's copies.
struct TJPEGImage::TSource {
  std::vector<unsigned char> Bytes;
  Jpeg::THeader Header;
};

// The pixels decoded so far: the tiles of the picture at its size (row by
// row; null until decoded), the whole picture at a smaller scale, and the
// whole picture at its size.
struct TJPEGImage::TDecoded {
  int Columns = 0;
  int Rows = 0;
  std::vector<QImage> Tiles;
  QImage Scaled;
  int ScaledEighths = 0;
  QImage Whole;

  std::uint64_t Held() const {
    std::uint64_t Sum = BytesOf(Scaled) + BytesOf(Whole);
    for (const QImage& Tile : Tiles)
      Sum += BytesOf(Tile);
    return Sum;
  }
};

namespace {

// Decodes rows of the picture at its size into the tiles that they cross,
// those of Filling only (the others hold their pixels already).
class TTileSink : public Jpeg::AJpegSink {
public:
  TTileSink(std::vector<QImage>& Tiles, const std::vector<bool>& Filling, int Columns,
            int PictureWidth, int Left, int Top)
      : MTiles(Tiles), MFilling(Filling), MColumns(Columns), MPictureWidth(PictureWidth),
        MLeft(Left), MTop(Top) {}
  bool Begin(int Width, int /*Height*/) override {
    MRow.assign(static_cast<std::size_t>(Width), Undecoded);
    return true;
  }
  std::uint32_t* Row(int Y) override {
    Flush();
    MPending = Y;
    std::fill(MRow.begin(), MRow.end(), Undecoded);
    return MRow.data();
  }
  // Hands the last row asked for to its tiles.
  void Flush() {
    if (MPending < 0)
      return;
    const int Y = MTop + MPending;
    const int TileRow = Y / TileSide;
    const int Width = static_cast<int>(MRow.size());
    for (int X = 0; X < Width;) {
      const int Column = (MLeft + X) / TileSide;
      const int InTile = (MLeft + X) % TileSide;
      const std::size_t Index = static_cast<std::size_t>(TileRow * MColumns + Column);
      const int TileWidth = std::min(TileSide, MPictureWidth - Column * TileSide);
      const int Count = std::min(TileWidth - InTile, Width - X);
      if (MFilling[Index])
        std::memcpy(reinterpret_cast<QRgb*>(MTiles[Index].scanLine(Y % TileSide)) + InTile,
                    &MRow[static_cast<std::size_t>(X)],
                    static_cast<std::size_t>(Count) * sizeof(QRgb));
      X += Count;
    }
    MPending = -1;
  }

private:
  std::vector<QImage>& MTiles;
  const std::vector<bool>& MFilling;
  int MColumns;
  int MPictureWidth;
  int MLeft;
  int MTop;
  std::vector<std::uint32_t> MRow;
  int MPending = -1;
};

} // namespace

int TJPEGImage::MaxSide() {
  return Jpeg::MaxSide;
}

std::uint64_t TJPEGImage::MaxPixels() {
  return Jpeg::MaxPixels;
}

TJPEGImage::TJPEGImage() = default;

TJPEGImage::~TJPEGImage() {
  Dormant();
}

int TJPEGImage::GetWidth() const {
  return MSource ? MSource->Header.Width : 0;
}

int TJPEGImage::GetHeight() const {
  return MSource ? MSource->Header.Height : 0;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto Copy = std::make_unique<TJPEGImage>();
  Copy->MSource = MSource;
  return Copy;
}

void TJPEGImage::Dormant() {
  if (!MDecoded)
    return;
  DecodedBytes -= MDecoded->Held();
  MDecoded.reset();
}

void TJPEGImage::Load(std::vector<unsigned char> Bytes) {
  Jpeg::THeader Header;
  Jpeg::TPictureSize TooLarge;
  const std::string Failure = Jpeg::ReadHeader(Bytes.data(), Bytes.size(), Header, &TooLarge);
  if (TooLarge.Width != 0) {
    EJPEGTooLarge Error("JPEG image is too large: " + Failure, TooLarge.Width, TooLarge.Height);
    RecordRaise(Error.ClassName(), SOURCE_MODULE, __LINE__);
    throw Error;
  }
  if (!Failure.empty())
    CLASSLIB_RAISE(EInvalidGraphic, "JPEG image is not valid: " + Failure);
  auto Source = std::make_shared<TSource>();
  Source->Bytes = std::move(Bytes);
  Source->Header = Header;
  Dormant();
  MSource = std::move(Source);
}

void TJPEGImage::LoadFromBytes(const void* Data, std::size_t Size) {
  const auto* First = static_cast<const unsigned char*>(Data);
  Load(Data != nullptr ? std::vector<unsigned char>(First, First + Size)
                       : std::vector<unsigned char>());
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  if (Stream == nullptr)
    CLASSLIB_RAISE(EInvalidGraphic, "JPEG image is not valid: no stream");
  const std::int64_t Left = Stream->GetSize() - Stream->GetPosition();
  std::vector<unsigned char> Bytes(static_cast<std::size_t>(Left > 0 ? Left : 0));
  if (!Bytes.empty())
    Stream->ReadBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  Load(std::move(Bytes));
}

void TJPEGImage::CheckWholeData() const {
  if (!MSource)
    CLASSLIB_RAISE(EInvalidGraphic, "JPEG image is not valid: no data");
  TDiscardingSink Sink;
  Jpeg::TRegion Smallest;
  Smallest.Eighths = 1;
  const std::string Failure =
      Jpeg::Decode(MSource->Bytes.data(), MSource->Bytes.size(), Sink, nullptr, Smallest);
  if (!Failure.empty())
    CLASSLIB_RAISE(EInvalidGraphic, "JPEG image is not valid: " + Failure);
}

const QImage& TJPEGImage::GetImage() const {
  static const QImage Empty;
  if (!MSource)
    return Empty;
  if (!MDecoded)
    MDecoded = std::make_unique<TDecoded>();
  if (MDecoded->Whole.isNull()) {
    TPictureSink Sink;
    const bool Whole = Jpeg::Decode(MSource->Bytes.data(), MSource->Bytes.size(), Sink).empty();
    if (!Sink.Image.isNull())
      Sink.Finish(Whole);
    MDecoded->Whole = Sink.Image;
    DecodedBytes += BytesOf(MDecoded->Whole);
  }
  return MDecoded->Whole;
}

void TJPEGImage::Draw(TCanvas* Canvas, const TRect& Rect) const {
  QPainter* Painter = Canvas->GetPainter();
  if (!MSource || Painter == nullptr)
    return;
  // A place without pixels shows nothing, and nothing is decoded for it.
  if (Rect.Width() == 0 || Rect.Height() == 0)
    return;
  const int Width = GetWidth();
  const int Height = GetHeight();
  if (!MDecoded)
    MDecoded = std::make_unique<TDecoded>();
  // At its size: the parts that show, unless the whole picture is decoded
  // already, or must be (libjpeg reads every scan of a progressive file for
  // any part of it).
  if (Rect.Width() == Width && Rect.Height() == Height && MDecoded->Whole.isNull() &&
      !MSource->Header.MultiScan) {
    DrawTiles(*Painter, Rect, Canvas->GetClipRect());
    return;
  }
  // Smaller: the smallest scale whose pixels still fill the place on the
  // device, which may have several pixels to one of the rectangle.
  const double Density = Painter->device() != nullptr ? Painter->device()->devicePixelRatioF() : 1;
  const double Needed[2] = {Rect.Width() * Density, Rect.Height() * Density};
  int Eighths = 1;
  while (Eighths < 8 && (Jpeg::ScaledSide(Width, Eighths) < Needed[0] ||
                         Jpeg::ScaledSide(Height, Eighths) < Needed[1]))
    ++Eighths;
  if (Rect.Width() <= 0 || Rect.Height() <= 0 || Eighths == 8) {
    Painter->drawImage(ToQRect(Rect), GetImage());
    return;
  }
  if (MDecoded->ScaledEighths != Eighths) {
    DecodedBytes -= BytesOf(MDecoded->Scaled);
    TPictureSink Sink;
    Jpeg::TRegion Region;
    Region.Eighths = Eighths;
    const bool Whole =
        Jpeg::Decode(MSource->Bytes.data(), MSource->Bytes.size(), Sink, nullptr, Region).empty();
    if (!Sink.Image.isNull())
      Sink.Finish(Whole);
    MDecoded->Scaled = Sink.Image;
    MDecoded->ScaledEighths = Eighths;
    DecodedBytes += BytesOf(MDecoded->Scaled);
  }
  Painter->drawImage(ToQRect(Rect), MDecoded->Scaled);
}

void TJPEGImage::DrawTiles(QPainter& Painter, const TRect& Rect, const TRect& Clip) const {
  TDecoded& Decoded = *MDecoded;
  if (Decoded.Tiles.empty()) {
    Decoded.Columns = (GetWidth() + TileSide - 1) / TileSide;
    Decoded.Rows = (GetHeight() + TileSide - 1) / TileSide;
    Decoded.Tiles.resize(static_cast<std::size_t>(Decoded.Columns) *
                         static_cast<std::size_t>(Decoded.Rows));
  }
  // The part of the picture to draw.
  const int Left = std::max(Clip.Left, Rect.Left) - Rect.Left;
  const int Top = std::max(Clip.Top, Rect.Top) - Rect.Top;
  const int Right = std::min(Clip.Right, Rect.Right) - Rect.Left;
  const int Bottom = std::min(Clip.Bottom, Rect.Bottom) - Rect.Top;
  if (Right <= Left || Bottom <= Top)
    return;
  const int FirstColumn = Left / TileSide, LastColumn = (Right - 1) / TileSide;
  const int FirstRow = Top / TileSide, LastRow = (Bottom - 1) / TileSide;
  const auto IndexOf = [&](int Column, int Row) {
    return static_cast<std::size_t>(Row * Decoded.Columns + Column);
  };
  // The tiles that are missing, decoded together: one pass of libjpeg over
  // the rectangle that holds them all.
  std::vector<bool> Filling(Decoded.Tiles.size(), false);
  int MissingLeft = LastColumn + 1, MissingRight = -1, MissingTop = LastRow + 1, MissingBottom = -1;
  for (int Row = FirstRow; Row <= LastRow; ++Row)
    for (int Column = FirstColumn; Column <= LastColumn; ++Column)
      if (Decoded.Tiles[IndexOf(Column, Row)].isNull()) {
        MissingLeft = std::min(MissingLeft, Column);
        MissingRight = std::max(MissingRight, Column);
        MissingTop = std::min(MissingTop, Row);
        MissingBottom = std::max(MissingBottom, Row);
      }
  if (MissingRight >= 0) {
    const std::uint64_t Before = Decoded.Held();
    for (int Row = MissingTop; Row <= MissingBottom; ++Row)
      for (int Column = MissingLeft; Column <= MissingRight; ++Column) {
        QImage& Tile = Decoded.Tiles[IndexOf(Column, Row)];
        if (!Tile.isNull())
          continue;
        Tile = QImage(std::min(TileSide, GetWidth() - Column * TileSide),
                      std::min(TileSide, GetHeight() - Row * TileSide), QImage::Format_RGB32);
        if (Tile.isNull())
          continue; // no memory for it: it stays out, and is asked for again
        Tile.fill(Undecoded);
        Filling[IndexOf(Column, Row)] = true;
      }
    Jpeg::TRegion Region;
    Region.Left = MissingLeft * TileSide;
    Region.Top = MissingTop * TileSide;
    Region.Width = std::min((MissingRight + 1) * TileSide, GetWidth()) - Region.Left;
    Region.Height = std::min((MissingBottom + 1) * TileSide, GetHeight()) - Region.Top;
    TTileSink Sink(Decoded.Tiles, Filling, Decoded.Columns, GetWidth(), Region.Left, Region.Top);
    Jpeg::Decode(MSource->Bytes.data(), MSource->Bytes.size(), Sink, nullptr, Region);
    Sink.Flush();
    DecodedBytes += Decoded.Held() - Before;
  }
  for (int Row = FirstRow; Row <= LastRow; ++Row)
    for (int Column = FirstColumn; Column <= LastColumn; ++Column)
      if (const QImage& Tile = Decoded.Tiles[IndexOf(Column, Row)]; !Tile.isNull())
        Painter.drawImage(QPoint(Rect.Left + Column * TileSide, Rect.Top + Row * TileSide), Tile);
}

namespace Testing {

std::uint64_t DecodedJpegBytes() {
  return DecodedBytes;
}

} // namespace Testing

} // namespace ClassLib
