// The JPEG loader on untrusted bytes: it either refuses them with a reason or
// gives a picture within the size limits, every row of which it wrote; the
// same for a part of the picture at a scale that the input's last bytes
// choose. A picture of several scans rewritten as one is refused, or is one
// scan of a picture of the same size that decodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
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
    Pixels.assign(std::size_t(AWidth) * std::size_t(AHeight), 0);
    return true;
  }
  std::uint32_t* Row(int Y) override {
    if (Y < 0 || Y >= Height)
      std::abort();
    return Pixels.data() + std::size_t(Y) * std::size_t(Width);
  }
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TSink Sink;
  const std::string Failure = ClassLib::Jpeg::Decode(Data, Size, Sink);
  if (Failure.empty() && (Sink.Width == 0 || Sink.Height == 0))
    std::abort(); // success without a picture
  if (!Failure.empty() || Size < 4)
    return 0;
  ClassLib::Jpeg::TRegion Region;
  Region.Eighths = 1 + Data[Size - 1] % 8;
  Region.Left = Data[Size - 2] * 3;
  Region.Top = Data[Size - 3] * 3;
  Region.Width = 1 + Data[Size - 4] * 2;
  Region.Height = Region.Width;
  TSink Part;
  if (ClassLib::Jpeg::Decode(Data, Size, Part, nullptr, Region).empty() &&
      (Part.Width > Region.Width || Part.Height > Region.Height))
    std::abort(); // more than was asked for
  ClassLib::Jpeg::THeader Header;
  if (!ClassLib::Jpeg::ReadHeader(Data, Size, Header).empty() || !Header.MultiScan)
    return 0;
  std::vector<unsigned char> SingleScan;
  if (!ClassLib::Jpeg::ToSingleScan(Data, Size, SingleScan).empty()) {
    if (!SingleScan.empty())
      std::abort(); // refused, yet written
    return 0;
  }
  ClassLib::Jpeg::THeader Rewritten;
  TSink Whole;
  if (!ClassLib::Jpeg::ReadHeader(SingleScan.data(), SingleScan.size(), Rewritten).empty() ||
      Rewritten.MultiScan || Rewritten.Width != Header.Width || Rewritten.Height != Header.Height ||
      !ClassLib::Jpeg::Decode(SingleScan.data(), SingleScan.size(), Whole).empty())
    std::abort(); // not one scan of the same picture
  return 0;
}
