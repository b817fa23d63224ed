#pragma once

// Private to the layer (and its tests and fuzz targets): decoding of JPEG
// file images through libjpeg, without Qt, so that the decoder can be built
// and fuzzed on its own. The JPEG image class puts the pixels into its
// picture.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ClassLib::Jpeg {

// Limits checked before any memory is taken for the picture. A screen shot
// of an eight-thousand-pixel display still fits.
constexpr int MaxSide = 16384;
constexpr std::uint64_t MaxPixels = std::uint64_t(32) * 1024 * 1024;
// Progressive files go over the whole picture once per scan: the scans of a
// picture may touch at most this many pixels in all.
constexpr std::uint64_t MaxScanPixels = std::uint64_t(512) * 1024 * 1024;
// Memory that libjpeg may take for its own work (coefficients of
// progressive files), beside the picture.
constexpr long MaxDecoderMemory = 384L * 1024 * 1024;

// Receives the decoded picture: its size once the header has been read and
// checked, then the rows, each Width * 3 bytes of red, green and blue.
class AJpegSink {
public:
  virtual ~AJpegSink() = default;
  // Makes room for the picture; false refuses it.
  virtual bool Begin(int Width, int Height) = 0;
  // Where row Y goes.
  virtual unsigned char* Row(int Y) = 0;
};

// The size of a picture in pixels.
struct TPictureSize {
  std::uint64_t Width = 0;
  std::uint64_t Height = 0;
};

// Decodes Data. Returns an empty text when the picture has gone to Sink,
// else why the data is no JPEG picture that can be shown (the sink may then
// hold a part of it, which the caller drops). A picture refused for being
// larger than the limits gives its size in TooLarge, when given (which is
// left alone otherwise).
std::string Decode(const void* Data, std::size_t Size, AJpegSink& Sink,
                   TPictureSize* TooLarge = nullptr);

} // namespace ClassLib::Jpeg
