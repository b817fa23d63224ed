// JPEG decoding through libjpeg. libjpeg reports a fatal error by calling
// its error handler, which must not return: ours jumps back to the decoding
// function, which then cleans up. Between the jump's target and the jump only
// plain C data lives on that function's stack.
#include "Platform/ClassLib/JpegDecoder_p.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace ClassLib::Jpeg {

namespace {

struct TErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Return;
  char Message[JMSG_LENGTH_MAX + 64];
  // The size of a picture refused as too large; zero otherwise.
  TPictureSize TooLarge;
};

struct TProgress {
  jpeg_progress_mgr Base;
  std::uint64_t Pixels;
};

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

// 0 when decoded, 1 on a libjpeg error or a refused size; Errors->Message
// tells why.
// Inks holds a row of CMYK pictures; it lives outside, as a libjpeg error
// leaves this function by a long jump, past any destructor.
int DecodeInto(const unsigned char* Data, unsigned long Size, AJpegSink& Sink,
               TErrorManager* Errors, std::vector<unsigned char>& Inks) {
  jpeg_decompress_struct Info;
  TProgress Progress;
  std::memset(&Info, 0, sizeof Info);
  std::memset(&Progress, 0, sizeof Progress);
  Info.err = jpeg_std_error(&Errors->Base);
  Errors->Base.error_exit = ErrorExit;
  Errors->Base.output_message = OutputMessage;
  if (setjmp(Errors->Return) != 0) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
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
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  Progress.Pixels = Width * Height;
  // libjpeg turns CMYK (and YCCK) into nothing but CMYK: the colours are
  // made here. Adobe's files store the inks inverted (0 is full ink).
  const bool Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
  const bool Inverted = Info.saw_Adobe_marker != 0;
  Info.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&Info);
  if (Info.output_components != (Cmyk ? 4 : 3) || Info.output_width != Width ||
      Info.output_height != Height) {
    std::snprintf(Errors->Message, sizeof Errors->Message, "Unsupported JPEG colour layout");
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  if (!Sink.Begin(static_cast<int>(Width), static_cast<int>(Height))) {
    std::snprintf(Errors->Message, sizeof Errors->Message, "Not enough memory for the picture");
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  if (Cmyk)
    Inks.resize(static_cast<std::size_t>(Width) * 4);
  while (Info.output_scanline < Info.output_height) {
    unsigned char* Target = Sink.Row(static_cast<int>(Info.output_scanline));
    JSAMPROW Row = Cmyk ? Inks.data() : Target;
    if (jpeg_read_scanlines(&Info, &Row, 1) != 1)
      break;
    if (Cmyk)
      for (std::size_t X = 0; X < Width; ++X) {
        const unsigned char* Ink = Inks.data() + X * 4;
        // What is left of white under each ink and the black.
        const auto Light = [Inverted](unsigned char Value) {
          return static_cast<unsigned>(Inverted ? Value : 255 - Value);
        };
        const unsigned Black = Light(Ink[3]);
        for (std::size_t C = 0; C < 3; ++C)
          Target[X * 3 + C] = static_cast<unsigned char>((Light(Ink[C]) * Black + 127) / 255);
      }
  }
  // The rest of the file (a cut-off end) is not read; the picture is whole.
  jpeg_abort_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return 0;
}

} // namespace

std::string Decode(const void* Data, std::size_t Size, AJpegSink& Sink, TPictureSize* TooLarge) {
  if (Data == nullptr || Size == 0)
    return "The data is empty";
  if (Size > std::numeric_limits<unsigned long>::max())
    return "The data is too large";
  TErrorManager Errors{};
  std::vector<unsigned char> Inks;
  if (DecodeInto(static_cast<const unsigned char*>(Data), static_cast<unsigned long>(Size), Sink,
                 &Errors, Inks) == 0)
    return std::string();
  if (TooLarge != nullptr && Errors.TooLarge.Width != 0)
    *TooLarge = Errors.TooLarge;
  return Errors.Message[0] != '\0' ? std::string(Errors.Message) : std::string("JPEG error");
}

} // namespace ClassLib::Jpeg
