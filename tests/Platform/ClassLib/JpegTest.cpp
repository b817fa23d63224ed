#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <jpeglib.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/JpegDecoder_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/Residency.h"

using namespace ClassLib;
using TestSupport::EncodeJpeg;
using TestSupport::TJpegOptions;
using TestSupport::TOwned;

namespace {

using JpegImages = TestSupport::TGuiTest;

// A sample file of a table of cases: what it is, its size and how it is
// stored.
struct TSample {
  const char* Name;
  int Width, Height;
  TJpegOptions Options;
};

void Load(TJPEGImage& Image, const std::string& Bytes) {
  Image.LoadFromBytes(Bytes.data(), Bytes.size());
}

// Lossy: a colour is right when each channel is within a few steps.
bool Near(const QColor& Actual, int R, int G, int B) {
  return std::abs(Actual.red() - R) <= 12 && std::abs(Actual.green() - G) <= 12 &&
         std::abs(Actual.blue() - B) <= 12;
}

TEST_F(JpegImages, DecodeEveryKindOfFileThroughLibjpeg) {
  const TSample Cases[] = {
      {"baseline", 64, 48, {}},
      {"progressive", 64, 48, {true, false, 95, 0}},
      {"grey", 40, 30, {false, true, 95, 0}},
      {"restart markers", 33, 17, {false, false, 95, 1}},
      {"one pixel", 1, 1, {}},
      {"CMYK, inverted as Adobe stores it", 64, 48, {false, false, 95, 0, true, false}},
      {"YCCK", 40, 32, {false, false, 95, 0, false, true}},
  };
  for (const TSample& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TJPEGImage Image;
    Load(Image, EncodeJpeg(Case.Width, Case.Height, Case.Options));
    EXPECT_EQ(Image.GetWidth(), Case.Width);
    EXPECT_EQ(Image.GetHeight(), Case.Height);
    if (Case.Width < 8)
      continue;
    const QColor Left = Image.GetImage().pixelColor(2, Case.Height / 2);
    const QColor Right = Image.GetImage().pixelColor(Case.Width - 3, Case.Height / 2);
    if (Case.Options.Grey) {
      EXPECT_TRUE(Near(Left, 220, 220, 220)) << Left.name().toStdString();
      EXPECT_TRUE(Near(Right, 20, 20, 20)) << Right.name().toStdString();
    } else {
      EXPECT_TRUE(Near(Left, 220, 30, 20)) << Left.name().toStdString();
      EXPECT_TRUE(Near(Right, 20, 30, 220)) << Right.name().toStdString();
    }
  }
}

TEST_F(JpegImages, RefuseDataThatIsNoPictureAndKeepWhatTheyHeld) {
  const std::string Good = EncodeJpeg(16, 16);
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Reason; // part of the message
  };
  const TCase Cases[] = {
      {"empty", std::string(), "empty"},
      {"text", "this is no picture", "Not a JPEG file"},
      {"PNG signature", std::string("\x89PNG\r\n\x1a\n\0\0\0\0", 12), "Not a JPEG file"},
      {"header cut off", Good.substr(0, 20), ""},
      {"start marker only", std::string("\xFF\xD8", 2), ""},
      {"declared empty", TestSupport::WithDeclaredSize(Good, 0, 16), ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TJPEGImage Image;
    Load(Image, EncodeJpeg(5, 7));
    try {
      Load(Image, Case.Bytes);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.GetMessage().rfind("JPEG image is not valid: ", 0), 0u) << E.GetMessage();
      EXPECT_NE(E.GetMessage().find(Case.Reason), std::string::npos) << E.GetMessage();
    }
    EXPECT_EQ(Image.GetWidth(), 5);
    EXPECT_EQ(Image.GetHeight(), 7);
  }
}

TEST_F(JpegImages, APictureTooLargeIsRefusedWithItsSize) {
  const std::string Good = EncodeJpeg(16, 16);
  struct TCase {
    int Width;
    int Height;
  };
  const TCase Cases[] = {
      {16385, 16},    // one pixel too wide
      {16, 16385},    // one too high
      {8193, 4096},   // sides within the limit, one row of pixels too many
      {65535, 16},    // beyond the decoder's own limit on a side
      {16000, 16000}, // far too many
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
    TJPEGImage Image;
    Load(Image, EncodeJpeg(5, 7));
    try {
      Load(Image, TestSupport::WithDeclaredSize(Good, Case.Width, Case.Height));
      ADD_FAILURE() << "no exception";
    } catch (const EJPEGTooLarge& E) {
      EXPECT_EQ(E.GetWidth(), static_cast<std::uint64_t>(Case.Width));
      EXPECT_EQ(E.GetHeight(), static_cast<std::uint64_t>(Case.Height));
    }
    EXPECT_EQ(Image.GetWidth(), 5);
    EXPECT_EQ(Image.GetHeight(), 7);
  }
  EXPECT_EQ(TJPEGImage::MaxSide(), 16384);
  EXPECT_EQ(TJPEGImage::MaxPixels(), 32u * 1024 * 1024);
  // The widest that is taken: the scan, cut off for it, leaves the rest grey.
  TJPEGImage Widest;
  Load(Widest, TestSupport::WithDeclaredSize(Good, 16384, 16));
  EXPECT_EQ(Widest.GetWidth(), 16384);
}

TEST_F(JpegImages, AFileCutOffInItsScanShowsWhatDecoded) {
  const std::string Whole = EncodeJpeg(64, 64);
  const std::size_t Scan = Whole.find("\xFF\xDA");
  ASSERT_NE(Scan, std::string::npos);
  TJPEGImage Image;
  Load(Image, Whole.substr(0, Scan + (Whole.size() - Scan) / 2));
  EXPECT_EQ(Image.GetWidth(), 64);
  EXPECT_EQ(Image.GetHeight(), 64);
  EXPECT_TRUE(Near(Image.GetImage().pixelColor(2, 2), 220, 30, 20));
}

TEST_F(JpegImages, TheWholeDataIsCheckedOnlyWhenACallerAsks) {
  const std::string Good = EncodeJpeg(64, 48, {true, false, 95, 0});
  const std::string Broken = TestSupport::WithBrokenSecondScan(Good);
  ASSERT_FALSE(Broken.empty());
  const std::string Baseline = EncodeJpeg(64, 48);
  const std::size_t Scan = Baseline.find("\xFF\xDA");
  ASSERT_NE(Scan, std::string::npos);
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool Sound;
  };
  const TCase Cases[] = {
      {"sound", Good, true},
      {"cut off in its scan: a warning, shown as far as it goes",
       Baseline.substr(0, Scan + (Baseline.size() - Scan) / 2), true},
      {"a later scan that cannot be read", Broken, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TJPEGImage Image;
    Load(Image, Case.Bytes);
    EXPECT_EQ(Image.GetWidth(), 64);
    if (Case.Sound) {
      EXPECT_NO_THROW(Image.CheckWholeData());
      continue;
    }
    try {
      Image.CheckWholeData();
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.GetMessage().rfind("JPEG image is not valid: ", 0), 0u) << E.GetMessage();
    }
    // Checking kept no pixel.
    EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
  }
  EXPECT_THROW(TJPEGImage().CheckWholeData(), EInvalidGraphic);
}

TEST_F(JpegImages, LoadFromAMemoryStreamAtItsPosition) {
  const std::string Bytes = EncodeJpeg(24, 12);
  TMemoryStream Stream;
  Stream.WriteBuffer("junk", 4);
  Stream.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  Stream.SetPosition(4);
  TJPEGImage Image;
  Image.LoadFromStream(&Stream);
  EXPECT_EQ(Image.GetWidth(), 24);
  EXPECT_EQ(Stream.GetPosition(), Stream.GetSize());
  Stream.SetPosition(0);
  EXPECT_THROW(Image.LoadFromStream(&Stream), EInvalidGraphic);
  EXPECT_EQ(Image.GetWidth(), 24);
}

TEST_F(JpegImages, APictureReadsJpegAndCopiesKeepTheClass) {
  const std::string Bytes = EncodeJpeg(30, 20);
  TPicture Picture;
  Picture.LoadFromBytes(Bytes.data(), Bytes.size());
  ASSERT_NE(dynamic_cast<TJPEGImage*>(Picture.GetGraphic()), nullptr);
  EXPECT_EQ(Picture.GetWidth(), 30);
  TPicture Copy;
  Copy.Assign(Picture);
  ASSERT_NE(dynamic_cast<TJPEGImage*>(Copy.GetGraphic()), nullptr);
  EXPECT_EQ(Copy.GetGraphic()->GetImage(), Picture.GetGraphic()->GetImage());
}

// libjpeg's own decode of Bytes at Eighths / 8, plain: whole, into rows of
// red, green and blue, made into 0xFFRRGGBB pixels.
QImage PlainDecode(const std::string& Bytes, int Eighths) {
  jpeg_decompress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
  jpeg_read_header(&Info, TRUE);
  Info.out_color_space = JCS_RGB;
  Info.scale_num = static_cast<unsigned>(Eighths);
  Info.scale_denom = 8;
  jpeg_start_decompress(&Info);
  QImage Image(static_cast<int>(Info.output_width), static_cast<int>(Info.output_height),
               QImage::Format_RGB32);
  std::vector<unsigned char> Row(Info.output_width * 3);
  while (Info.output_scanline < Info.output_height) {
    const int Y = static_cast<int>(Info.output_scanline);
    JSAMPROW Pointer = Row.data();
    jpeg_read_scanlines(&Info, &Pointer, 1);
    for (int X = 0; X < Image.width(); ++X) {
      const unsigned char* Rgb = &Row[static_cast<std::size_t>(X) * 3];
      Image.setPixel(X, Y, qRgb(Rgb[0], Rgb[1], Rgb[2]));
    }
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return Image;
}

class TRegionSink : public Jpeg::AJpegSink {
public:
  bool Begin(int Width, int Height) override {
    Image = QImage(Width, Height, QImage::Format_RGB32);
    Image.fill(0);
    return true;
  }
  std::uint32_t* Row(int Y) override { return reinterpret_cast<std::uint32_t*>(Image.scanLine(Y)); }
  QImage Image;
};

TEST(JpegDecoding, PartsAndScalesAreLibjpegsOwnPlainDecodeInThePaintedForm) {
  const TSample Files[] = {
      {"colour, chroma halved both ways", 600, 300, {.Detailed = true}},
      {"grey", 300, 200, {.Grey = true, .Detailed = true}},
      {"progressive", 400, 200, {.Progressive = true, .Detailed = true}},
      {"restart markers", 333, 170, {.RestartRows = 1, .Detailed = true}},
  };
  for (const TSample& File : Files) {
    const std::string Bytes = EncodeJpeg(File.Width, File.Height, File.Options);
    for (const int Eighths : {8, 5, 4, 2, 1}) {
      const QImage Plain = PlainDecode(Bytes, Eighths);
      const int W = Plain.width(), H = Plain.height();
      ASSERT_EQ(W, Jpeg::ScaledSide(File.Width, Eighths));
      ASSERT_EQ(H, Jpeg::ScaledSide(File.Height, Eighths));
      // The whole; a part whose edges fall between blocks, where a crop of
      // libjpeg's lacks the colour samples beyond; an odd one; one reaching
      // past the corner, which is clipped.
      const QRect Regions[] = {QRect(0, 0, 0, 0), QRect(16, 16, 32, 48), QRect(37, 21, 53, 41),
                               QRect(W - 5, H - 3, 50, 50)};
      for (const QRect& Asked : Regions) {
        SCOPED_TRACE(std::string(File.Name) + ", " + std::to_string(Eighths) + "/8, at " +
                     std::to_string(Asked.x()) + ", " + std::to_string(Asked.y()));
        const QRect Part = Asked.isEmpty() ? Plain.rect() : Asked & Plain.rect();
        TRegionSink Sink;
        const Jpeg::TRegion Region{Eighths, Asked.x(), Asked.y(), Asked.width(), Asked.height()};
        ASSERT_EQ(Jpeg::Decode(Bytes.data(), Bytes.size(), Sink, nullptr, Region), "");
        ASSERT_EQ(Sink.Image.size(), Part.size());
        EXPECT_TRUE(Sink.Image == Plain.copy(Part)) << "pixels differ from libjpeg's own";
      }
    }
  }
}

TEST(JpegDecoding, APartOutsideThePictureOrAScaleLibjpegLacksIsRefused) {
  const std::string Bytes = EncodeJpeg(64, 48);
  struct TCase {
    Jpeg::TRegion Region;
    const char* Reason;
  };
  const TCase Cases[] = {
      {{8, 64, 0, 10, 10}, "outside"}, {{8, -20, 0, 10, 10}, "outside"},
      {{1, 8, 0, 4, 4}, "outside"}, // the picture is 8 x 6 at 1/8
      {{0, 0, 0, 0, 0}, "scale"},      {{9, 0, 0, 0, 0}, "scale"},
  };
  for (const TCase& Case : Cases) {
    TRegionSink Sink;
    const std::string Failure =
        Jpeg::Decode(Bytes.data(), Bytes.size(), Sink, nullptr, Case.Region);
    EXPECT_NE(Failure.find(Case.Reason), std::string::npos) << Failure;
  }
}

// Region of Bytes decoded by Decode into a picture; a null picture where it
// failed.
QImage Decoded(const std::string& Bytes, const Jpeg::TRegion& Region = Jpeg::TRegion()) {
  TRegionSink Sink;
  if (!Jpeg::Decode(Bytes.data(), Bytes.size(), Sink, nullptr, Region).empty())
    return QImage();
  return Sink.Image;
}

TEST(JpegDecoding, AFileOfSeveralScansRewrittenAsOneScanDecodesToTheSamePixels) {
  const TSample Files[] = {
      {"colour, chroma halved both ways", 600, 300, {.Progressive = true, .Detailed = true}},
      {"grey", 300, 200, {.Progressive = true, .Grey = true, .Detailed = true}},
      {"restart markers", 333, 170, {.Progressive = true, .RestartRows = 1, .Detailed = true}},
      {"CMYK, inverted as Adobe stores it",
       200,
       120,
       {.Progressive = true, .Cmyk = true, .Detailed = true}},
      {"CMYK without Adobe's marker",
       200,
       120,
       {.Progressive = true, .Cmyk = true, .Detailed = true, .WithoutAdobeMarker = true}},
      {"YCCK", 200, 120, {.Progressive = true, .Ycck = true, .Detailed = true}},
  };
  for (const TSample& File : Files) {
    SCOPED_TRACE(File.Name);
    const std::string Bytes = EncodeJpeg(File.Width, File.Height, File.Options);
    std::vector<unsigned char> Rewritten;
    ASSERT_EQ(Jpeg::ToSingleScan(Bytes.data(), Bytes.size(), Rewritten), "");
    const std::string SingleScan(Rewritten.begin(), Rewritten.end());
    Jpeg::THeader Header;
    ASSERT_EQ(Jpeg::ReadHeader(SingleScan.data(), SingleScan.size(), Header), "");
    EXPECT_FALSE(Header.MultiScan);
    EXPECT_EQ(Header.Width, File.Width);
    EXPECT_EQ(Header.Height, File.Height);
    for (const Jpeg::TRegion& Region :
         {Jpeg::TRegion(), Jpeg::TRegion{8, 37, 21, 90, 41}, Jpeg::TRegion{3, 0, 0, 0, 0}}) {
      const QImage Original = Decoded(Bytes, Region);
      ASSERT_FALSE(Original.isNull());
      EXPECT_TRUE(Decoded(SingleScan, Region) == Original)
          << "pixels differ at " << Region.Eighths << "/8, " << Region.Left << ", " << Region.Top;
    }
  }
}

TEST(JpegDecoding, ARewriteAsOneScanIsRefusedWhereAScanCannotBeRead) {
  const std::string Broken =
      TestSupport::WithBrokenSecondScan(EncodeJpeg(64, 48, {.Progressive = true}));
  ASSERT_FALSE(Broken.empty());
  std::vector<unsigned char> Rewritten(10, 0);
  EXPECT_NE(Jpeg::ToSingleScan(Broken.data(), Broken.size(), Rewritten), "");
  EXPECT_TRUE(Rewritten.empty());
}

bool SystemHolds(const Jpeg::Testing::TMappedBlock& Block) {
  return TestSupport::SystemMaps(Block.Address, Block.Length);
}

// Records, when libjpeg asks for the pixels' room (every scan of a
// progressive file read by then), the bytes of its blocks mapped on their
// own, and the last of them with whether the system holds it.
class TMappedAtBegin : public Jpeg::AJpegSink {
public:
  bool Begin(int Width, int /*Height*/) override {
    Mapped = Jpeg::Testing::MappedLargeBytes();
    Last = Jpeg::Testing::LastMappedLargeBlock();
    LastHeld = SystemHolds(Last);
    MRow.resize(static_cast<std::size_t>(Width));
    return true;
  }
  std::uint32_t* Row(int /*Y*/) override { return MRow.data(); }
  std::uint64_t Mapped = 0;
  Jpeg::Testing::TMappedBlock Last;
  bool LastHeld = false;

private:
  std::vector<std::uint32_t> MRow;
};

// A progressive picture's coefficients, which libjpeg holds whole, take
// memory that the program's own system layer maps apart from the heap (proof
// that libjpeg calls it) and that the system no longer holds once libjpeg
// lets go of it, whether the picture is decoded, rewritten as one scan, or
// refused part-way.
TEST(JpegDecoding, ALargeProgressivePicturesCoefficientsAreMappedApartAndGivenBackAtOnce) {
  // 2 bytes a coefficient, 64 to a block of 8 x 8 pixels: those of the
  // brightness alone.
  constexpr int Width = 2048, Height = 1024;
  constexpr std::uint64_t Brightness = std::uint64_t(Width) * Height * 2;
  const std::string Bytes = EncodeJpeg(Width, Height, {.Progressive = true, .Detailed = true});
  ASSERT_EQ(Jpeg::Testing::MappedLargeBytes(), 0u);
  const std::uint64_t Blocks = Jpeg::Testing::MappedLargeBlocks();
  TMappedAtBegin Sink;
  ASSERT_EQ(Jpeg::Decode(Bytes.data(), Bytes.size(), Sink), "");
  EXPECT_GE(Sink.Mapped, Brightness);
  EXPECT_LT(Sink.Mapped, Brightness * 2) << "the colour samples are halved both ways";
  EXPECT_GT(Jpeg::Testing::MappedLargeBlocks(), Blocks);
  ASSERT_GE(Sink.Last.Length, std::size_t(1) << 20);
  EXPECT_TRUE(Sink.LastHeld) << "not mapped while libjpeg held it";
  EXPECT_FALSE(SystemHolds(Sink.Last)) << "decoded, and still mapped";
  EXPECT_EQ(Jpeg::Testing::MappedLargeBytes(), 0u);

  // Each read maps its own: the last block of a read that has just ended.
  const auto GivenBack = [](const char* Read, std::uint64_t Before) {
    SCOPED_TRACE(Read);
    EXPECT_GT(Jpeg::Testing::MappedLargeBlocks(), Before);
    EXPECT_FALSE(SystemHolds(Jpeg::Testing::LastMappedLargeBlock())) << "still mapped";
    EXPECT_EQ(Jpeg::Testing::MappedLargeBytes(), 0u);
  };
  std::vector<unsigned char> Rewritten;
  std::uint64_t Before = Jpeg::Testing::MappedLargeBlocks();
  ASSERT_EQ(Jpeg::ToSingleScan(Bytes.data(), Bytes.size(), Rewritten), "");
  GivenBack("rewritten", Before);

  const std::string Broken = TestSupport::WithBrokenSecondScan(Bytes);
  ASSERT_FALSE(Broken.empty());
  Before = Jpeg::Testing::MappedLargeBlocks();
  EXPECT_NE(Jpeg::ToSingleScan(Broken.data(), Broken.size(), Rewritten), "");
  GivenBack("refused", Before);

  // A baseline file of the same size holds no coefficients.
  const std::string Baseline = EncodeJpeg(Width, Height, {.Detailed = true});
  const std::uint64_t BeforeBaseline = Jpeg::Testing::MappedLargeBlocks();
  ASSERT_EQ(Jpeg::Decode(Baseline.data(), Baseline.size(), Sink), "");
  EXPECT_EQ(Sink.Mapped, 0u);
  EXPECT_EQ(Jpeg::Testing::MappedLargeBlocks(), BeforeBaseline);
}

// Draws Image on a canvas over Target, stretched to Rect, where Clip says.
void DrawOn(QImage& Target, const TJPEGImage& Image, const TRect& Rect, const QRect& Clip) {
  QPainter Painter(&Target);
  Painter.setClipRect(Clip);
  TCanvas Canvas;
  Canvas.SetPainter(&Painter);
  Canvas.StretchDraw(Rect, &Image);
  Canvas.SetPainter(nullptr);
}

TEST_F(JpegImages, AtItsSizeOnlyTheTilesThatShowAreDecodedOnceAndTheyMakeThePicture) {
  TJPEGImage Image;
  Load(Image, EncodeJpeg(700, 600, {.Detailed = true}));
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u) << "decoded before it was drawn";
  QImage Target(720, 620, QImage::Format_RGB32);
  Target.fill(Qt::black);
  // Inside the tile at column 1, row 1 (256 pixels a side), drawn at (10, 20).
  const QRect Clip(10 + 300, 20 + 260, 100, 100);
  DrawOn(Target, Image, Bounds(10, 20, 700, 600), Clip);
  EXPECT_EQ(Testing::DecodedJpegBytes(), 256u * 256 * 4);
  DrawOn(Target, Image, Bounds(10, 20, 700, 600), Clip);
  EXPECT_EQ(Testing::DecodedJpegBytes(), 256u * 256 * 4) << "decoded again";
  DrawOn(Target, Image, Bounds(10, 20, 700, 600), Target.rect());
  EXPECT_EQ(Testing::DecodedJpegBytes(), 700u * 600 * 4);
  const QImage Whole = PlainDecode(EncodeJpeg(700, 600, {.Detailed = true}), 8);
  EXPECT_TRUE(Target.copy(10, 20, 700, 600) == Whole) << "the tiles differ from the picture";
  Image.Dormant();
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
  // A copy shares the file image and what is decoded of it, which stays
  // while either holds it.
  DrawOn(Target, Image, Bounds(0, 0, 700, 600), QRect(0, 0, 10, 10));
  {
    const std::unique_ptr<TGraphic> Copy = Image.Clone();
    EXPECT_EQ(Copy->GetWidth(), 700);
    EXPECT_TRUE(Copy->GetImage() == Whole);
    EXPECT_EQ(Testing::DecodedJpegBytes(), 256u * 256 * 4 + 700u * 600 * 4);
  }
  EXPECT_EQ(Testing::DecodedJpegBytes(), 256u * 256 * 4 + 700u * 600 * 4);
  Load(Image, EncodeJpeg(8, 8));
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u) << "a new picture kept the old one's pixels";
}

TEST_F(JpegImages, AtItsSizeEveryKindOfFileDrawsTheWholePicturesPixels) {
  struct TCase {
    const char* Name;
    TJpegOptions Options;
  };
  const TCase Cases[] = {
      {"grey", {.Grey = true, .Detailed = true}},
      {"CMYK", {.Cmyk = true, .Detailed = true}},
      {"progressive", {.Progressive = true, .Detailed = true}},
      {"progressive CMYK", {.Progressive = true, .Cmyk = true, .Detailed = true}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Bytes = EncodeJpeg(600, 300, Case.Options);
    TJPEGImage Drawn;
    Load(Drawn, Bytes);
    QImage Target(600, 300, QImage::Format_RGB32);
    Target.fill(Qt::black);
    DrawOn(Target, Drawn, Bounds(0, 0, 600, 300), QRect(250, 10, 300, 200));
    DrawOn(Target, Drawn, Bounds(0, 0, 600, 300), Target.rect());
    EXPECT_TRUE(Target == Decoded(Bytes));
  }
}

// A progressive file: libjpeg reads every scan before the first pixel of any
// part of it.
TEST_F(JpegImages, AtItsSizeAFileOfSeveralScansIsReadOnceAndItsTilesDecodedApart) {
  const std::string Bytes = EncodeJpeg(700, 600, {.Progressive = true, .Detailed = true});
  TJPEGImage Image;
  Load(Image, Bytes);
  QImage Target(700, 600, QImage::Format_RGB32);
  Target.fill(Qt::black);
  const std::uint64_t Passes = Testing::JpegDecodingPasses();
  // Inside the tile at column 1, row 1, then inside the one right of it.
  DrawOn(Target, Image, Bounds(0, 0, 700, 600), QRect(300, 260, 100, 100));
  EXPECT_EQ(Testing::DecodedJpegBytes(), 256u * 256 * 4) << "more than the tile was decoded";
  EXPECT_EQ(Testing::JpegDecodingPasses(), Passes + 2) << "one read of every scan, one tile";
  DrawOn(Target, Image, Bounds(0, 0, 700, 600), QRect(520, 260, 100, 100));
  EXPECT_EQ(Testing::JpegDecodingPasses(), Passes + 3) << "every scan read again";
  DrawOn(Target, Image, Bounds(0, 0, 700, 600), Target.rect());
  EXPECT_TRUE(Target == Decoded(Bytes));
  // Its pixels let go of, the picture as one scan stays with the file image.
  Image.Dormant();
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
  const std::uint64_t Drawn = Testing::JpegDecodingPasses();
  DrawOn(Target, Image, Bounds(0, 0, 700, 600), QRect(0, 0, 10, 10));
  EXPECT_EQ(Testing::JpegDecodingPasses(), Drawn + 1) << "every scan read again";
  // A new file image is read anew.
  Load(Image, EncodeJpeg(700, 600, {.Progressive = true}));
  DrawOn(Target, Image, Bounds(0, 0, 700, 600), QRect(0, 0, 10, 10));
  EXPECT_EQ(Testing::JpegDecodingPasses(), Drawn + 3);
}

TEST_F(JpegImages, AFileOfSeveralScansCutOffShowsWhatItsScansHold) {
  const std::string Whole = EncodeJpeg(64, 64, {.Progressive = true});
  for (const int Scans : {1, 3, 6}) {
    SCOPED_TRACE(std::to_string(Scans) + " scans");
    const std::string Cut = TestSupport::FirstScans(Whole, Scans);
    ASSERT_LT(Cut.size(), Whole.size());
    TJPEGImage Image;
    Load(Image, Cut);
    QImage Target(64, 64, QImage::Format_RGB32);
    Target.fill(Qt::black);
    DrawOn(Target, Image, Bounds(0, 0, 64, 64), Target.rect());
    EXPECT_TRUE(Near(Target.pixelColor(2, 32), 220, 30, 20))
        << Target.pixelColor(2, 32).name().toStdString();
    EXPECT_TRUE(Near(Target.pixelColor(61, 32), 20, 30, 220))
        << Target.pixelColor(61, 32).name().toStdString();
  }
}

// Images of one file image: a page's picture made again for the next item
// that shows the same screenshot.
TEST_F(JpegImages, ImagesOfOneFileImageShareWhatIsDecodedWhileOneOfThemHoldsIt) {
  const std::string Bytes = EncodeJpeg(700, 600, {.Progressive = true, .Detailed = true});
  QImage Target(700, 600, QImage::Format_RGB32);
  const QRect Clip(0, 0, 100, 100);
  auto Shown = std::make_unique<TJPEGImage>();
  Load(*Shown, Bytes);
  DrawOn(Target, *Shown, Bounds(0, 0, 700, 600), Clip);
  const std::uint64_t Passes = Testing::JpegDecodingPasses();
  TJPEGImage Next;
  Load(Next, Bytes);
  Shown.reset();
  EXPECT_EQ(Testing::DecodedJpegBytes(), 256u * 256 * 4) << "let go of while held";
  Target.fill(Qt::black);
  DrawOn(Target, Next, Bounds(0, 0, 700, 600), Clip);
  EXPECT_EQ(Testing::JpegDecodingPasses(), Passes) << "decoded again";
  EXPECT_TRUE(Target.copy(Clip) == Decoded(Bytes).copy(Clip));
  // Another file image shares nothing.
  TJPEGImage Other;
  Load(Other, EncodeJpeg(700, 600, {.Detailed = true}));
  DrawOn(Target, Other, Bounds(0, 0, 700, 600), Clip);
  EXPECT_EQ(Testing::JpegDecodingPasses(), Passes + 1);
  EXPECT_EQ(Testing::DecodedJpegBytes(), 2u * 256 * 256 * 4);
  Other.Dormant();
  // Once no image holds them, the pixels go; one made then decodes them from
  // the picture as one scan, which stays while an image of the file image
  // is there.
  Next.Dormant();
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
  auto Later = std::make_unique<TJPEGImage>();
  Load(*Later, Bytes);
  DrawOn(Target, *Later, Bounds(0, 0, 700, 600), Clip);
  EXPECT_EQ(Testing::JpegDecodingPasses(), Passes + 2) << "every scan read again";
  // With no image of it left, all goes.
  Later.reset();
  Load(Next, EncodeJpeg(8, 8));
  Load(Next, Bytes);
  DrawOn(Target, Next, Bounds(0, 0, 700, 600), Clip);
  EXPECT_EQ(Testing::JpegDecodingPasses(), Passes + 4) << "the picture as one scan kept";
}

// Records the cursors that the screen is given.
class TCursorLog : public AScreenHook {
public:
  TCursorLog() { AddScreenHook(this); }
  ~TCursorLog() override { RemoveScreenHook(this); }
  TCursorLog(const TCursorLog&) = delete;
  TCursorLog& operator=(const TCursorLog&) = delete;
  void CursorChanged(TCursor Cursor) override { Cursors.push_back(Cursor); }
  std::vector<TCursor> Cursors;
};

TEST_F(JpegImages, TheHourglassShowsWhileEveryScanOfALargePictureIsRead) {
  struct TCase {
    const char* Name;
    int Width, Height;
    TJpegOptions Options;
    bool Hourglass;
  };
  const TCase Cases[] = {
      {"progressive, a megapixel", 1024, 1024, {.Progressive = true}, true},
      {"progressive, less", 1000, 1000, {.Progressive = true}, false},
      {"baseline, four megapixels", 2048, 2048, {}, false},
  };
  for (const TCase& Case : Cases) {
    const std::string Bytes = EncodeJpeg(Case.Width, Case.Height, Case.Options);
    // At its size, then shown smaller.
    for (const int Side : {Case.Width, Case.Width / 5}) {
      SCOPED_TRACE(std::string(Case.Name) + ", drawn " + std::to_string(Side) + " wide");
      Screen->SetCursor(crHandPoint);
      TJPEGImage Image;
      Load(Image, Bytes);
      QImage Target(300, 300, QImage::Format_RGB32);
      TCursorLog Log;
      const TRect Place = Bounds(0, 0, Side, Side * Case.Height / Case.Width);
      DrawOn(Target, Image, Place, QRect(0, 0, 100, 100));
      const std::vector<TCursor> Expected =
          Case.Hourglass ? std::vector<TCursor>{crHourGlass, crHandPoint} : std::vector<TCursor>();
      EXPECT_EQ(Log.Cursors, Expected);
      Log.Cursors.clear();
      DrawOn(Target, Image, Place, QRect(100, 100, 200, 200));
      EXPECT_TRUE(Log.Cursors.empty()) << "drawn again";
    }
  }
  Screen->SetCursor(crDefault);
}

TEST_F(JpegImages, ShownSmallerItIsDecodedAtTheSmallestScaleThatFillsThePlace) {
  const std::string Bytes = EncodeJpeg(800, 600, {.Detailed = true});
  struct TCase {
    int Width, Height; // of the place
    int Eighths;       // 0: at its size
  };
  const TCase Cases[] = {
      {190, 140, 2}, // 200 x 150
      {100, 75, 1},  {100, 76, 2}, {401, 300, 5}, {799, 600, 8}, {1600, 1200, 8},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
    TJPEGImage Image;
    Load(Image, Bytes);
    const QRect Place(3, 4, Case.Width, Case.Height);
    QImage Drawn(1610, 1210, QImage::Format_RGB32);
    Drawn.fill(Qt::black);
    DrawOn(Drawn, Image, Bounds(3, 4, Case.Width, Case.Height), Drawn.rect());
    const QImage Plain = PlainDecode(Bytes, Case.Eighths);
    EXPECT_EQ(Testing::DecodedJpegBytes(), static_cast<std::uint64_t>(Plain.sizeInBytes()));
    QImage Expected(Drawn.size(), QImage::Format_RGB32);
    Expected.fill(Qt::black);
    QPainter(&Expected).drawImage(Place, Plain);
    EXPECT_TRUE(Drawn == Expected);
  }
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
}

// At scale 2 the place of a picture shown smaller has two pixels of the
// screen to one of the window's each way.
TEST_F(JpegImages, ShownSmallerItIsDecodedAtThePixelsThatThePlaceHasOnTheDevice) {
  struct TCase {
    double Density; // device pixels to one of the window's, each way
    int Eighths;    // 0: at its size
  };
  const TCase Cases[] = {{1, 2}, {1.5, 3}, {2, 4}, {4, 8}};
  for (const bool Progressive : {false, true}) {
    const std::string Bytes = EncodeJpeg(800, 600, {.Progressive = Progressive, .Detailed = true});
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Progressive ? "progressive" : "baseline") + ", density " +
                   std::to_string(Case.Density));
      TJPEGImage Image;
      Load(Image, Bytes);
      // 190 x 140 of the window's pixels.
      QImage Drawn(static_cast<int>(200 * Case.Density), static_cast<int>(150 * Case.Density),
                   QImage::Format_RGB32);
      Drawn.setDevicePixelRatio(Case.Density);
      Drawn.fill(Qt::black);
      QImage Expected = Drawn;
      DrawOn(Drawn, Image, Bounds(3, 4, 190, 140), QRect(0, 0, 200, 150));
      const QImage Plain = PlainDecode(Bytes, Case.Eighths);
      EXPECT_EQ(Testing::DecodedJpegBytes(), static_cast<std::uint64_t>(Plain.sizeInBytes()));
      QPainter(&Expected).drawImage(QRect(3, 4, 190, 140), Plain);
      EXPECT_TRUE(Drawn == Expected);
    }
  }
}

TEST_F(JpegImages, APlaceWithoutPixelsDecodesNothing) {
  TJPEGImage Image;
  Load(Image, EncodeJpeg(800, 600));
  QImage Drawn(200, 200, QImage::Format_RGB32);
  Drawn.fill(Qt::black);
  const QImage Before = Drawn;
  for (const TRect& Place : {Bounds(3, 4, 100, 0), Bounds(3, 4, 0, 100)}) {
    DrawOn(Drawn, Image, Place, Drawn.rect());
    EXPECT_EQ(Testing::DecodedJpegBytes(), 0u) << Place.Width() << " x " << Place.Height();
  }
  EXPECT_TRUE(Drawn == Before);
}

TEST_F(JpegImages, AnImageThatIsHiddenLetsGoOfItsDecodedPixels) {
  TOwned<TForm> Form(new TForm(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  auto* Panel = new TPanel(Form.get());
  Panel->SetParent(Form.get());
  Panel->SetBounds(0, 0, 300, 200);
  auto* Image = new TImage(Form.get());
  Image->SetParent(Panel);
  Image->SetAutoSize(true);
  const std::string Bytes = EncodeJpeg(120, 80);
  Image->GetPicture()->LoadFromBytes(Bytes.data(), Bytes.size());
  Form->Show();
  WidgetOf(Image)->grab();
  EXPECT_EQ(Testing::DecodedJpegBytes(), 120u * 80 * 4);
  struct TCase {
    const char* Name;
    TControl* Hidden;
  };
  const TCase Cases[] = {{"the image", Image}, {"its parent", Panel}, {"its window", Form.get()}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Hidden->Hide();
    EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
    Case.Hidden->Show();
    WidgetOf(Image)->grab();
    EXPECT_EQ(Testing::DecodedJpegBytes(), 120u * 80 * 4) << "not drawn again";
  }
  Image->GetPicture()->SetGraphic(nullptr);
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
}

// The pixels of a large decode, once no image holds them, go back to the
// system at once instead of staying with the heap for later.
TEST_F(JpegImages, TheMemoryOfALargeDecodeGoesBackToTheSystemWhenItIsLetGo) {
  // The heap takes a block this large from its own pages, as it does once
  // the program has freed large blocks before (a mapping of its own would
  // go back at its free whatever the image does), and gives none back at a
  // free by itself. The address sanitizer's heap keeps freed blocks aside.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  TJPEGImage Image;
  Load(Image, EncodeJpeg(2048, 1536));
  const QImage& Whole = Image.GetImage();
  const void* Pixels = Whole.constBits();
  const auto Size = static_cast<std::size_t>(Whole.sizeInBytes());
  // Held after the pixels, so that the heap cannot shrink over them.
  const auto After = std::make_unique<char[]>(64 * 1024);
  After[0] = 1;
  const std::size_t Decoded = TestSupport::ResidentPages(Pixels, Size);
  ASSERT_GT(Decoded, Size / static_cast<std::size_t>(getpagesize()) / 2);
  Image.Dormant();
  EXPECT_EQ(TestSupport::ResidentPages(Pixels, Size), 0u) << "of " << Decoded << " pages";
}

TEST(MemoryStreams, ReadWriteSeekAndSizeStayInBounds) {
  TMemoryStream Stream;
  Stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(Stream.GetSize(), 6);
  EXPECT_EQ(Stream.Seek(-2, soEnd), 4);
  char Buffer[8] = {};
  EXPECT_EQ(Stream.Read(Buffer, 8), 2);
  EXPECT_EQ(std::string(Buffer, 2), "ef");
  EXPECT_EQ(Stream.Seek(10, soCurrent), 6);
  EXPECT_EQ(Stream.Seek(-10, soCurrent), 0);
  EXPECT_THROW(Stream.ReadBuffer(Buffer, 7), EReadError);
  Stream.SetPosition(2);
  Stream.WriteBuffer("XYZW", 4);
  Stream.WriteBuffer("!", 1);
  EXPECT_EQ(Stream.GetSize(), 7);
  EXPECT_EQ(std::string(static_cast<const char*>(Stream.GetMemory()), 7), "abXYZW!");
  Stream.SetSize(3);
  EXPECT_EQ(Stream.GetPosition(), 3);
  Stream.Clear();
  EXPECT_EQ(Stream.GetSize(), 0);
}

} // namespace
