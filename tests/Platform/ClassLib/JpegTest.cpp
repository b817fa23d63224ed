#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/SysUtils.h"
#include "tests/support/GuiTest.h"
#include "tests/support/JpegSamples.h"

using namespace ClassLib;
using TestSupport::EncodeJpeg;
using TestSupport::TJpegOptions;

namespace {

using JpegImages = TestSupport::TGuiTest;

void Load(TJPEGImage& Image, const std::string& Bytes) {
  Image.LoadFromBytes(Bytes.data(), Bytes.size());
}

// Lossy: a colour is right when each channel is within a few steps.
bool Near(const QColor& Actual, int R, int G, int B) {
  return std::abs(Actual.red() - R) <= 12 && std::abs(Actual.green() - G) <= 12 &&
         std::abs(Actual.blue() - B) <= 12;
}

TEST_F(JpegImages, DecodeEveryKindOfFileThroughLibjpeg) {
  struct TCase {
    const char* Name;
    int Width, Height;
    TJpegOptions Options;
  };
  const TCase Cases[] = {
      {"baseline", 64, 48, {}},
      {"progressive", 64, 48, {true, false, 95, 0}},
      {"grey", 40, 30, {false, true, 95, 0}},
      {"restart markers", 33, 17, {false, false, 95, 1}},
      {"one pixel", 1, 1, {}},
      {"CMYK, inverted as Adobe stores it", 64, 48, {false, false, 95, 0, true, false}},
      {"YCCK", 40, 32, {false, false, 95, 0, false, true}},
  };
  for (const TCase& Case : Cases) {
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
