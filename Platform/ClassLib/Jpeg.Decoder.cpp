// JPEG decoding through libjpeg, and the memory that libjpeg is given for its
// large blocks.
#include "Platform/ClassLib/JpegDecoder_p.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "Platform/ClassLib/JpegLibjpeg_p.h"
#include "Platform/System/Memory.h"

namespace {

// Blocks of libjpeg from this size up are mapped on their own.
constexpr std::size_t MappedBlockBytes = std::size_t(1) << 20;
// Before each block: the length of its mapping, 0 for a block of the heap.
// As long as a cache line, which keeps a mapped block aligned to one.
constexpr std::size_t BlockHeader = 64;

std::atomic<std::uint64_t> MappedBytes{0};
std::atomic<std::uint64_t> MappedBlocks{0};
std::atomic<const void*> LastMapped{nullptr};
std::atomic<std::size_t> LastMappedLength{0};

} // namespace

// libjpeg's system layer for its large blocks, in place of the library's own
// (the heap's malloc and free). The binding is the dynamic linker's: libjpeg
// is a shared library that calls these two through its procedure linkage
// table, and the program's definitions, exported with default visibility,
// come before the library's in the linker's search (symbol interposition). A
// libjpeg linked statically, or one that bound its own calls at its link,
// would keep its own. A progressive picture's coefficients, held whole while
// its scans are read, take tens of MiB, and fresh memory touched page by
// page costs several times libjpeg's own work on it: a large block is mapped
// on its own in huge pages, and unmapped when libjpeg frees it, which gives
// it back to the system at once. Smaller blocks come from the heap.
extern "C" {

[[gnu::visibility("default")]] void* jpeg_get_large(j_common_ptr Info, std::size_t Size);
[[gnu::visibility("default")]] void jpeg_free_large(j_common_ptr Info, void* Object,
                                                    std::size_t Size);

void* jpeg_get_large(j_common_ptr /*Info*/, std::size_t Size) {
  // No block is larger than the platform's pages may be, so the header added
  // to it cannot wrap around.
  if (Size > Platform::MaxHugePagesSize)
    return nullptr;
  unsigned char* Block = nullptr;
  std::size_t Length = 0;
  if (Size + BlockHeader >= MappedBlockBytes) {
    Length = Size + BlockHeader;
    Block = static_cast<unsigned char*>(Platform::ReserveHugePages(Length));
    if (Block != nullptr) {
      MappedBytes += Length;
      ++MappedBlocks;
      LastMapped = Block;
      LastMappedLength = Length;
    }
  }
  if (Block == nullptr) {
    Length = 0;
    Block = static_cast<unsigned char*>(std::malloc(Size + BlockHeader));
    if (Block == nullptr)
      return nullptr;
  }
  std::memcpy(Block, &Length, sizeof Length);
  return Block + BlockHeader;
}

void jpeg_free_large(j_common_ptr /*Info*/, void* Object, std::size_t /*Size*/) {
  if (Object == nullptr)
    return;
  unsigned char* Block = static_cast<unsigned char*>(Object) - BlockHeader;
  std::size_t Length = 0;
  std::memcpy(&Length, Block, sizeof Length);
  if (Length == 0) {
    std::free(Block);
    return;
  }
  Platform::ReleaseHugePages(Block, Length);
  MappedBytes -= Length;
}

} // extern "C"

namespace ClassLib::Jpeg {

namespace Testing {

std::uint64_t MappedLargeBytes() {
  return MappedBytes;
}

std::uint64_t MappedLargeBlocks() {
  return MappedBlocks;
}

TMappedBlock LastMappedLargeBlock() {
  return {LastMapped, LastMappedLength};
}

} // namespace Testing

namespace Libjpeg {

namespace {

extern "C" void ErrorExit(j_common_ptr Info) {
  auto* Errors = reinterpret_cast<TErrorManager*>(Info->err);
  Errors->Base.format_message(Info, Errors->Message);
  // libjpeg's own limit on a side, below ours on the pixels: too large too.
  if (Errors->Base.msg_code == JERR_IMAGE_TOO_BIG && Info->is_decompressor) {
    const auto* Decompress = reinterpret_cast<j_decompress_ptr>(Info);
    Errors->TooLarge = {Decompress->image_width, Decompress->image_height};
  }
  std::longjmp(Errors->Return, 1);
}

// Warnings (corrupt data, a file cut short) leave the picture as far as it
// decoded, as viewers show it; nothing is printed.
extern "C" void OutputMessage(j_common_ptr) {}

// Stops progressive files whose scans would go over the picture too often.
extern "C" void ProgressMonitor(j_common_ptr Info) {
  auto* Decompress = reinterpret_cast<j_decompress_ptr>(Info);
  auto* Progress = reinterpret_cast<TProgress*>(Info->progress);
  if (static_cast<std::uint64_t>(Decompress->input_scan_number) * Progress->Pixels >
      MaxScanPixels) {
    auto* Errors = reinterpret_cast<TErrorManager*>(Info->err);
    std::snprintf(Errors->Message, sizeof Errors->Message,
                  "Too many scans (%d) in a picture of %llu pixels", Decompress->input_scan_number,
                  static_cast<unsigned long long>(Progress->Pixels));
    std::longjmp(Errors->Return, 1);
  }
}

// The pixel layout that libjpeg writes for the screen's pictures: 0xFFRRGGBB
// as a 32-bit value, so blue first in memory on a little-endian machine.
constexpr J_COLOR_SPACE ScreenPixels =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    JCS_EXT_XRGB;
#else
    JCS_EXT_BGRX;
#endif

} // namespace

int Prepare(jpeg_decompress_struct& Info, TProgress& Progress, const unsigned char* Data,
            unsigned long Size, int Eighths, TErrorManager* Errors, bool& Cmyk) {
  jpeg_create_decompress(&Info);
  Info.mem->max_memory_to_use = MaxDecoderMemory;
  Progress.Base.progress_monitor = ProgressMonitor;
  Info.progress = &Progress.Base;
  jpeg_mem_src(&Info, Data, Size);
  jpeg_read_header(&Info, TRUE);
  const std::uint64_t Width = Info.image_width;
  const std::uint64_t Height = Info.image_height;
  if (Width == 0 || Height == 0 || Width > MaxSide || Height > MaxSide ||
      Width * Height > MaxPixels) {
    std::snprintf(Errors->Message, sizeof Errors->Message,
                  "Picture size %llu x %llu is beyond the limit",
                  static_cast<unsigned long long>(Width), static_cast<unsigned long long>(Height));
    if (Width != 0 && Height != 0)
      Errors->TooLarge = {Width, Height};
    return 1;
  }
  Progress.Pixels = Width * Height;
  // libjpeg turns CMYK (and YCCK) into nothing but CMYK: the colours are
  // made by the caller.
  Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
  Info.out_color_space = Cmyk ? JCS_CMYK : ScreenPixels;
  Info.scale_num = static_cast<unsigned>(Eighths);
  Info.scale_denom = 8;
  jpeg_calc_output_dimensions(&Info);
  if (Info.output_components != 4 ||
      Info.output_width != static_cast<JDIMENSION>(ScaledSide(static_cast<int>(Width), Eighths)) ||
      Info.output_height !=
          static_cast<JDIMENSION>(ScaledSide(static_cast<int>(Height), Eighths))) {
    std::snprintf(Errors->Message, sizeof Errors->Message, "Unsupported JPEG colour layout");
    return 1;
  }
  return 0;
}

void Clear(jpeg_decompress_struct& Info, TProgress& Progress, TErrorManager* Errors) {
  std::memset(&Info, 0, sizeof Info);
  std::memset(&Progress, 0, sizeof Progress);
  Info.err = jpeg_std_error(&Errors->Base);
  Errors->Base.error_exit = ErrorExit;
  Errors->Base.output_message = OutputMessage;
}

std::string Refusal(const TErrorManager& Errors, TPictureSize* TooLarge) {
  if (TooLarge != nullptr && Errors.TooLarge.Width != 0)
    *TooLarge = Errors.TooLarge;
  return Errors.Message[0] != '\0' ? std::string(Errors.Message) : std::string("JPEG error");
}

const char* UnusableData(const void* Data, std::size_t Size) {
  if (Data == nullptr || Size == 0)
    return "The data is empty";
  if (Size > std::numeric_limits<unsigned long>::max())
    return "The data is too large";
  return nullptr;
}

} // namespace Libjpeg

namespace {

using namespace Libjpeg;

// Columns decoded beside a region on either side and then dropped: libjpeg
// crops whole blocks, and the blocks at a crop's edge lack their neighbours'
// colour samples, so its outer columns differ from the whole picture's.
// More than the widest block (32 pixels) at any scale.
constexpr int RegionMargin = 32;

// Screen pixels of a row of inks. Adobe's files store the inks inverted (0
// is full ink).
void InksToPixels(const unsigned char* Inks, std::uint32_t* Pixels, int Count, bool Inverted) {
  // What is left of white under each ink and the black.
  const auto Light = [Inverted](unsigned char Value) {
    return static_cast<unsigned>(Inverted ? Value : 255 - Value);
  };
  for (int X = 0; X < Count; ++X) {
    const unsigned char* Ink = Inks + static_cast<std::size_t>(X) * 4;
    const unsigned Black = Light(Ink[3]);
    const auto Colour = [&](int C) { return (Light(Ink[C]) * Black + 127) / 255; };
    Pixels[X] = 0xFF000000u | (Colour(0) << 16) | (Colour(1) << 8) | Colour(2);
  }
}

// Reads the header of Data into Header: 0 when it is a picture's that can be
// shown, 1 otherwise (Errors->Message tells why).
int ReadHeaderInto(const unsigned char* Data, unsigned long Size, THeader* Header,
                   TErrorManager* Errors) {
  jpeg_decompress_struct Info;
  TProgress Progress;
  Clear(Info, Progress, Errors);
  if (setjmp(Errors->Return) != 0) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  bool Cmyk = false;
  const int Refused = Prepare(Info, Progress, Data, Size, 8, Errors, Cmyk);
  if (Refused == 0) {
    Header->Width = static_cast<int>(Info.image_width);
    Header->Height = static_cast<int>(Info.image_height);
    Header->MultiScan = jpeg_has_multiple_scans(&Info) != 0;
  }
  jpeg_destroy_decompress(&Info);
  return Refused;
}

// 0 when decoded, 1 on a libjpeg error or a refused size; Errors->Message
// tells why.
// Scratch holds a row where it cannot go to the sink as it comes (inks, a
// cropped row); it lives outside, as a libjpeg error leaves this function by
// a long jump, past any destructor.
int DecodeInto(const unsigned char* Data, unsigned long Size, AJpegSink& Sink,
               const TRegion& Region, TErrorManager* Errors, std::vector<unsigned char>& Scratch) {
  jpeg_decompress_struct Info;
  TProgress Progress;
  Clear(Info, Progress, Errors);
  if (setjmp(Errors->Return) != 0) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  bool Cmyk = false;
  if (Prepare(Info, Progress, Data, Size, Region.Eighths, Errors, Cmyk) != 0) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  const bool Inverted = Info.saw_Adobe_marker != 0;
  // The region, clipped to the picture at its scale.
  const int FullWidth = static_cast<int>(Info.output_width);
  const int FullHeight = static_cast<int>(Info.output_height);
  const bool Whole = Region.Width <= 0 || Region.Height <= 0;
  const int Left = Whole ? 0 : std::clamp(Region.Left, 0, FullWidth);
  const int Top = Whole ? 0 : std::clamp(Region.Top, 0, FullHeight);
  const int Right = Whole ? FullWidth : std::clamp(Region.Left + Region.Width, Left, FullWidth);
  const int Bottom = Whole ? FullHeight : std::clamp(Region.Top + Region.Height, Top, FullHeight);
  if (Right <= Left || Bottom <= Top) {
    std::snprintf(Errors->Message, sizeof Errors->Message, "The region is outside the picture");
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  jpeg_start_decompress(&Info);
  // Where the rows that libjpeg writes start in the picture.
  int RowLeft = 0;
  if (Left > 0 || Right < FullWidth) {
    JDIMENSION CropLeft = static_cast<JDIMENSION>(std::max(Left - RegionMargin, 0));
    JDIMENSION CropWidth =
        static_cast<JDIMENSION>(std::min(Right + RegionMargin, FullWidth)) - CropLeft;
    jpeg_crop_scanline(&Info, &CropLeft, &CropWidth);
    RowLeft = static_cast<int>(CropLeft);
  }
  if (!Sink.Begin(Right - Left, Bottom - Top)) {
    std::snprintf(Errors->Message, sizeof Errors->Message, "Not enough memory for the picture");
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  const bool Direct =
      !Cmyk && RowLeft == Left && static_cast<int>(Info.output_width) == Right - Left;
  if (!Direct)
    Scratch.resize(static_cast<std::size_t>(Info.output_width) * 4);
  if (Top > 0)
    jpeg_skip_scanlines(&Info, static_cast<JDIMENSION>(Top));
  while (Info.output_scanline < static_cast<JDIMENSION>(Bottom)) {
    const int Y = static_cast<int>(Info.output_scanline);
    std::uint32_t* Target = Sink.Row(Y - Top);
    JSAMPROW Row = Direct ? reinterpret_cast<JSAMPROW>(Target) : Scratch.data();
    if (jpeg_read_scanlines(&Info, &Row, 1) != 1)
      break;
    if (Direct)
      continue;
    const unsigned char* First = Scratch.data() + static_cast<std::size_t>(Left - RowLeft) * 4;
    if (Cmyk)
      InksToPixels(First, Target, Right - Left, Inverted);
    else
      std::memcpy(Target, First, static_cast<std::size_t>(Right - Left) * 4);
  }
  // The rest of the file (below the region, a cut-off end) is not read.
  jpeg_abort_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return 0;
}

} // namespace

std::string ReadHeader(const void* Data, std::size_t Size, THeader& Header,
                       TPictureSize* TooLarge) {
  if (const char* Unusable = UnusableData(Data, Size))
    return Unusable;
  TErrorManager Errors{};
  THeader Read;
  if (ReadHeaderInto(static_cast<const unsigned char*>(Data), static_cast<unsigned long>(Size),
                     &Read, &Errors) != 0)
    return Refusal(Errors, TooLarge);
  Header = Read;
  return std::string();
}

std::string Decode(const void* Data, std::size_t Size, AJpegSink& Sink, TPictureSize* TooLarge,
                   const TRegion& Region) {
  if (const char* Unusable = UnusableData(Data, Size))
    return Unusable;
  if (Region.Eighths < 1 || Region.Eighths > 8)
    return "The scale is not one that libjpeg decodes at";
  TErrorManager Errors{};
  std::vector<unsigned char> Scratch;
  if (DecodeInto(static_cast<const unsigned char*>(Data), static_cast<unsigned long>(Size), Sink,
                 Region, &Errors, Scratch) == 0)
    return std::string();
  return Refusal(Errors, TooLarge);
}

} // namespace ClassLib::Jpeg
