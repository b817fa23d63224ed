// The JPEG image: pixels decoded by libjpeg into a picture of the layer.
#include "Platform/ClassLib/Jpeg.h"

#include <QImage>

#include <vector>

#include "Platform/ClassLib/JpegDecoder_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

namespace {

class TImageSink : public Jpeg::AJpegSink {
public:
  bool Begin(int Width, int Height) override {
    Image = QImage(Width, Height, QImage::Format_RGB888);
    if (Image.isNull())
      return false;
    Image.fill(Qt::gray);
    return true;
  }
  unsigned char* Row(int Y) override { return Image.scanLine(Y); }
  QImage Image;
};

} // namespace

int TJPEGImage::MaxSide() {
  return Jpeg::MaxSide;
}

std::uint64_t TJPEGImage::MaxPixels() {
  return Jpeg::MaxPixels;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  return CloneAs<TJPEGImage>();
}

void TJPEGImage::LoadFromBytes(const void* Data, std::size_t Size) {
  TImageSink Sink;
  Jpeg::TPictureSize TooLarge;
  const std::string Failure = Jpeg::Decode(Data, Size, Sink, &TooLarge);
  if (TooLarge.Width != 0) {
    EJPEGTooLarge Error("JPEG image is too large: " + Failure, TooLarge.Width, TooLarge.Height);
    RecordRaise(Error.ClassName(), SOURCE_MODULE, __LINE__);
    throw Error;
  }
  if (!Failure.empty())
    CLASSLIB_RAISE(EInvalidGraphic, "JPEG image is not valid: " + Failure);
  SetImage(Sink.Image);
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  if (Stream == nullptr)
    CLASSLIB_RAISE(EInvalidGraphic, "JPEG image is not valid: no stream");
  const std::int64_t Left = Stream->GetSize() - Stream->GetPosition();
  std::vector<unsigned char> Bytes(static_cast<std::size_t>(Left > 0 ? Left : 0));
  if (!Bytes.empty())
    Stream->ReadBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  LoadFromBytes(Bytes.data(), Bytes.size());
}

} // namespace ClassLib
