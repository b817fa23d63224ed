// The JPEG image: the file image kept, its pixels decoded by libjpeg where
// and when they are drawn, and shared by the images of the same file image.
#include "Platform/ClassLib/Jpeg.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/JpegDecoder_p.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Memory.h"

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
// libjpeg's passes over images' data to draw them.
std::uint64_t DecodingPasses = 0;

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

// The pixels decoded so far: the tiles of the picture at its size (row by
// row; null until decoded), the whole picture at a smaller scale, and the
// whole picture at its size.
struct TDecoded {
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

// Reading every scan of a picture of this many pixels or more takes long
// enough to show the hourglass for.
constexpr std::uint64_t LongReadPixels = 1024 * 1024;

// Decoded pixels from this many bytes up are given back to the system when
// they go.
constexpr std::uint64_t GiveBackBytes = 4 * 1024 * 1024;

// A read of every scan of a file of several scans, which libjpeg makes
// before the first pixel, of Pixels pixels: the hourglass while it runs
// where it takes long. The memory that libjpeg takes for it is mapped apart
// and goes back to the system as libjpeg frees it; trimming the heap here
// as well would only have the next showing fault its pages in again.
class TWholeRead {
public:
  explicit TWholeRead(std::uint64_t Pixels)
      : MLong(Pixels >= LongReadPixels && Screen != nullptr),
        MFound(MLong ? Screen->GetCursor() : crDefault) {
    if (!MLong)
      return;
    Screen->SetCursor(crHourGlass);
    Screen->ShowCursorNow();
  }
  ~TWholeRead() {
    if (!MLong)
      return;
    if (Screen != nullptr)
      Screen->SetCursor(MFound);
  }
  TWholeRead(const TWholeRead&) = delete;
  TWholeRead& operator=(const TWholeRead&) = delete;

private:
  bool MLong;
  TCursor MFound;
};

} // namespace

// The file image and what its header tells, shared by an image's copies and
// by the images of the same file image, with what is decoded of it and how
// many images hold that. A file of several scans keeps the same picture as
// one scan once it is made, as it keeps the file image: about as large, and
// what makes the picture's parts quick to decode again.
struct TJPEGImage::TSource {
  std::vector<unsigned char> Bytes;
  Jpeg::THeader Header;
  std::vector<unsigned char> SingleScan;
  // libjpeg could not make it: the file is decoded whole.
  bool SingleScanFailed = false;
  TDecoded Decoded;
  int Holders = 0;

  // What the picture's parts are decoded from: the file image, or the same
  // picture as one scan.
  const std::vector<unsigned char>& Data() const { return SingleScan.empty() ? Bytes : SingleScan; }
  // Whether the picture's parts are decoded apart: a file of one scan, or
  // of several once made one.
  bool DecodesInParts() const { return !Header.MultiScan || !SingleScan.empty(); }
  // Whether a file of several scans is still to be made one.
  bool LacksSingleScan() const {
    return Header.MultiScan && SingleScan.empty() && !SingleScanFailed;
  }
  void MakeSingleScan() {
    ++DecodingPasses;
    SingleScanFailed = !Jpeg::ToSingleScan(Bytes.data(), Bytes.size(), SingleScan).empty();
  }
  // Whether decoding from Data reads every scan before the first pixel.
  bool ReadsWhole() const { return Header.MultiScan && SingleScan.empty(); }
  std::uint64_t Pixels() const {
    return static_cast<std::uint64_t>(Header.Width) * static_cast<std::uint64_t>(Header.Height);
  }
  // Lets go of every decoded pixel.
  void Drop() {
    const std::uint64_t Held = Decoded.Held();
    DecodedBytes -= Held;
    Decoded = TDecoded();
    if (Held >= GiveBackBytes)
      Platform::GiveBackFreedMemory();
  }

  // The sources of the images there are, to share among those of one file
  // image.
  static std::vector<std::weak_ptr<TSource>>& Live() {
    static std::vector<std::weak_ptr<TSource>> Sources;
    return Sources;
  }
  // The source of these bytes that an image has now, or null.
  static std::shared_ptr<TSource> Find(const std::vector<unsigned char>& Bytes) {
    std::vector<std::weak_ptr<TSource>>& Sources = Live();
    std::erase_if(Sources, [](const std::weak_ptr<TSource>& Source) { return Source.expired(); });
    for (const std::weak_ptr<TSource>& Each : Sources)
      if (std::shared_ptr<TSource> Source = Each.lock(); Source->Bytes == Bytes)
        return Source;
    return nullptr;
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
  if (MHolding)
    Copy->Hold();
  return Copy;
}

void TJPEGImage::Hold() const {
  if (MHolding || !MSource)
    return;
  ++MSource->Holders;
  MHolding = true;
}

void TJPEGImage::Dormant() {
  if (!MHolding)
    return;
  MHolding = false;
  if (--MSource->Holders == 0)
    MSource->Drop();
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
  // The same file image as another image's: it is shared with what is
  // decoded of it, whose pixels this image holds from now on where the other
  // holds them, before it lets go of what it held (which may be the same).
  std::shared_ptr<TSource> Source = TSource::Find(Bytes);
  const bool Held = Source && Source->Holders > 0;
  if (Held)
    ++Source->Holders;
  if (!Source) {
    Source = std::make_shared<TSource>();
    Source->Bytes = std::move(Bytes);
    Source->Header = Header;
    TSource::Live().push_back(Source);
  }
  Dormant();
  MSource = std::move(Source);
  MHolding = Held;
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

void TJPEGImage::PrepareDrawing() const {
  if (!MSource || !MSource->LacksSingleScan())
    return;
  TWholeRead Reading(MSource->Pixels());
  MSource->MakeSingleScan();
}

const QImage& TJPEGImage::GetImage() const {
  static const QImage Empty;
  if (!MSource)
    return Empty;
  Hold();
  TDecoded& Decoded = MSource->Decoded;
  if (Decoded.Whole.isNull()) {
    const std::vector<unsigned char>& Data = MSource->Data();
    TPictureSink Sink;
    bool Whole = false;
    {
      TWholeRead Reading(MSource->ReadsWhole() ? MSource->Pixels() : 0);
      ++DecodingPasses;
      Whole = Jpeg::Decode(Data.data(), Data.size(), Sink).empty();
    }
    if (!Sink.Image.isNull())
      Sink.Finish(Whole);
    Decoded.Whole = Sink.Image;
    DecodedBytes += BytesOf(Decoded.Whole);
  }
  return Decoded.Whole;
}

void TJPEGImage::Draw(TCanvas* Canvas, const TRect& Rect) const {
  QPainter* Painter = Canvas->GetPainter();
  if (!MSource || Painter == nullptr)
    return;
  // A place without pixels shows nothing, and nothing is decoded for it.
  if (Rect.Width() == 0 || Rect.Height() == 0)
    return;
  Hold();
  TDecoded& Decoded = MSource->Decoded;
  const int Width = GetWidth();
  const int Height = GetHeight();
  // At its size: the parts that show, unless the whole picture is decoded
  // already, or must be (no single scan could be made of a file of several).
  if (Rect.Width() == Width && Rect.Height() == Height && Decoded.Whole.isNull()) {
    // The first drawing of a file of several scans reads every one and then
    // decodes the part that shows: the hourglass stands until it is drawn.
    std::optional<TWholeRead> Reading;
    if (MSource->LacksSingleScan()) {
      Reading.emplace(MSource->Pixels());
      MSource->MakeSingleScan();
    }
    if (MSource->DecodesInParts()) {
      DrawTiles(*Painter, Rect, Canvas->GetClipRect());
      return;
    }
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
  if (Decoded.ScaledEighths != Eighths) {
    DecodedBytes -= BytesOf(Decoded.Scaled);
    const std::vector<unsigned char>& Data = MSource->Data();
    TPictureSink Sink;
    Jpeg::TRegion Region;
    Region.Eighths = Eighths;
    bool Whole = false;
    {
      TWholeRead Reading(MSource->ReadsWhole() ? MSource->Pixels() : 0);
      ++DecodingPasses;
      Whole = Jpeg::Decode(Data.data(), Data.size(), Sink, nullptr, Region).empty();
    }
    if (!Sink.Image.isNull())
      Sink.Finish(Whole);
    Decoded.Scaled = Sink.Image;
    Decoded.ScaledEighths = Eighths;
    DecodedBytes += BytesOf(Decoded.Scaled);
  }
  Painter->drawImage(ToQRect(Rect), Decoded.Scaled);
}

void TJPEGImage::DrawTiles(QPainter& Painter, const TRect& Rect, const TRect& Clip) const {
  TDecoded& Decoded = MSource->Decoded;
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
    const std::vector<unsigned char>& Data = MSource->Data();
    ++DecodingPasses;
    Jpeg::Decode(Data.data(), Data.size(), Sink, nullptr, Region);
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

std::uint64_t JpegDecodingPasses() {
  return DecodingPasses;
}

} // namespace Testing

} // namespace ClassLib
