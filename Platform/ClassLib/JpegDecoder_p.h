#pragma once

// Private to the layer (and its tests and fuzz targets): decoding of JPEG
// file images through libjpeg, without Qt, so that the decoder can be built
// and fuzzed on its own. The JPEG image class puts the pixels into its
// pictures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The size of a picture in pixels.
struct TPictureSize {
  std::uint64_t Width = 0;
  std::uint64_t Height = 0;
};

// What the header tells of a picture that can be shown.
struct THeader {
  int Width = 0;
  int Height = 0;
  // The data comes in several scans (a progressive file): libjpeg reads
  // them all before the first row comes out, whatever part is asked for.
  bool MultiScan = false;
};

// A part of the picture at a scale: Eighths / 8 of its size (1 to 8, the
// scales at which libjpeg decodes), and a rectangle of the picture at that
// scale. A Width or Height of 0 stands for the whole picture.
struct TRegion {
  int Eighths = 8;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// A side of the picture at Eighths / 8, as libjpeg makes it: rounded up.
constexpr int ScaledSide(int Side, int Eighths) {
  return static_cast<int>((static_cast<std::int64_t>(Side) * Eighths + 7) / 8);
}

// Receives the decoded pixels in the form that the screen's pictures hold
// them: a 32-bit value 0xFFRRGGBB per pixel, in the machine's byte order.
class AJpegSink {
public:
  virtual ~AJpegSink() = default;
  // Makes room for the part asked for, Width x Height pixels, once the
  // header has been read and checked; false refuses it.
  virtual bool Begin(int Width, int Height) = 0;
  // Where row Y of that part goes: Width pixels.
  virtual std::uint32_t* Row(int Y) = 0;
};

// Reads the header of Data into Header. Returns an empty text when it is the
// header of a picture that can be shown, else why not. A picture refused for
// being larger than the limits gives its size in TooLarge, when given (which
// is left alone otherwise).
std::string ReadHeader(const void* Data, std::size_t Size, THeader& Header,
                       TPictureSize* TooLarge = nullptr);

// The most bytes that a picture of several scans may take rewritten as one
// scan: a file is at most a few times larger so.
constexpr std::size_t MaxSingleScanBytes = std::size_t(64) * 1024 * 1024;

// Writes the picture of Data, whose data comes in several scans, into
// SingleScan as a file of one scan: libjpeg's lossless rewriting of the same
// coefficients, which decodes to the same pixels and which libjpeg decodes
// in parts (of several scans it reads every one for any part). Returns an
// empty text when done, else why not (SingleScan is then empty). Data cut
// off or damaged in a scan gives what libjpeg read of it.
std::string ToSingleScan(const void* Data, std::size_t Size,
                         std::vector<unsigned char>& SingleScan);

// Decodes Region of Data (clipped to the picture at its scale; a region
// outside it is refused). Returns an empty text when the pixels have gone to
// Sink, else why the data is no JPEG picture that can be shown (the sink may
// then hold a part of them, which the caller drops or shows). TooLarge as
// for ReadHeader. Pixels of a region are those of the whole picture decoded
// at the same scale.
std::string Decode(const void* Data, std::size_t Size, AJpegSink& Sink,
                   TPictureSize* TooLarge = nullptr, const TRegion& Region = TRegion());

namespace Testing {

// libjpeg's large blocks (from a MiB up: a progressive picture's
// coefficients) are mapped on their own and given back to the system when
// libjpeg frees them: the bytes mapped now, how many blocks have been, and
// the place of the last one mapped (still mapped or not), of which the
// system can be asked whether it holds it.
std::uint64_t MappedLargeBytes();
std::uint64_t MappedLargeBlocks();
struct TMappedBlock {
  const void* Address = nullptr;
  std::size_t Length = 0;
};
TMappedBlock LastMappedLargeBlock();

} // namespace Testing

} // namespace ClassLib::Jpeg
