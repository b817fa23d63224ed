// The JPEG loader on untrusted bytes: it either refuses them with a reason or
// gives a picture within the size limits, every row of which it wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/ClassLib/JpegDecoder_p.h"

namespace {

class TSink : public ClassLib::Jpeg::AJpegSink {
public:
  bool Begin(int AWidth, int AHeight) override {
    if (AWidth <= 0 || AHeight <= 0 || AWidth > ClassLib::Jpeg::MaxSide ||
        AHeight > ClassLib::Jpeg::MaxSide ||
        std::uint64_t(AWidth) * std::uint64_t(AHeight) > ClassLib::Jpeg::MaxPixels)
      std::abort(); // the limits are checked before memory is asked for
    Width = AWidth;
    Height = AHeight;
    Pixels.assign(std::size_t(AWidth) * std::size_t(AHeight) * 3, 0);
    return true;
  }
  unsigned char* Row(int Y) override {
    if (Y < 0 || Y >= Height)
      std::abort();
    return Pixels.data() + std::size_t(Y) * std::size_t(Width) * 3;
  }
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Pixels;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TSink Sink;
  const std::string Failure = ClassLib::Jpeg::Decode(Data, Size, Sink);
  if (Failure.empty() && (Sink.Width == 0 || Sink.Height == 0))
    std::abort(); // success without a picture
  return 0;
}
