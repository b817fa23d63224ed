#pragma once

// Private to the JPEG decoder's sources: a session with libjpeg as the
// decoder (Jpeg.Decoder.cpp) and the rewrite as one scan
// (Jpeg.SingleScan.cpp) hold it. libjpeg reports a fatal error by calling
// its error handler, which must not return: ours jumps back to the function
// that set the jump's target, which then cleans up. Between the jump's
// target and the jump only plain C data lives on that function's stack.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "Platform/ClassLib/JpegDecoder_p.h"

namespace ClassLib::Jpeg::Libjpeg {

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

// Makes Info and Progress plain, with Errors as Info's error handler. The
// jump's target is set by each caller itself, as setjmp's frame must live
// while libjpeg runs.
void Clear(jpeg_decompress_struct& Info, TProgress& Progress, TErrorManager* Errors);

// Starts decoding Data into Info: the header read and checked against the
// limits, the output set to the screen's pixels (or CMYK, made into colours
// by the caller) at Eighths / 8. 0 when done, 1 when the picture is refused
// (Errors->Message tells why).
int Prepare(jpeg_decompress_struct& Info, TProgress& Progress, const unsigned char* Data,
            unsigned long Size, int Eighths, TErrorManager* Errors, bool& Cmyk);

// The reason of a refusal recorded in Errors, with the size of a picture
// too large given in TooLarge.
std::string Refusal(const TErrorManager& Errors, TPictureSize* TooLarge);

// Why Data cannot be given to libjpeg at all, or null.
const char* UnusableData(const void* Data, std::size_t Size);

} // namespace ClassLib::Jpeg::Libjpeg
