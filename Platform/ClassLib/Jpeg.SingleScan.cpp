// A picture of several scans rewritten through libjpeg as one scan of the
// same coefficients.
#include "Platform/ClassLib/JpegDecoder_p.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "Platform/ClassLib/JpegLibjpeg_p.h"

namespace ClassLib::Jpeg {

namespace {

using namespace Libjpeg;

// The file of one scan being written: a buffer of the C library's, which
// its owner frees, whatever became of the writing.
struct TSingleScanOutput {
  jpeg_destination_mgr Base;
  unsigned char* Buffer;
  std::size_t Capacity;
  std::size_t Used;
};

extern "C" void StartSingleScan(j_compress_ptr) {}

// Doubles the buffer when full.
extern "C" boolean GrowSingleScan(j_compress_ptr Info) {
  auto* Output = reinterpret_cast<TSingleScanOutput*>(Info->dest);
  const std::size_t Capacity = Output->Capacity * 2;
  void* Grown = Capacity <= MaxSingleScanBytes ? std::realloc(Output->Buffer, Capacity) : nullptr;
  if (Grown == nullptr) {
    auto* Errors = reinterpret_cast<TErrorManager*>(Info->err);
    std::snprintf(Errors->Message, sizeof Errors->Message,
                  "The picture takes too much memory as one scan");
    std::longjmp(Errors->Return, 1);
  }
  Output->Buffer = static_cast<unsigned char*>(Grown);
  Output->Base.next_output_byte = Output->Buffer + Output->Capacity;
  Output->Base.free_in_buffer = Capacity - Output->Capacity;
  Output->Capacity = Capacity;
  return TRUE;
}

extern "C" void EndSingleScan(j_compress_ptr Info) {
  auto* Output = reinterpret_cast<TSingleScanOutput*>(Info->dest);
  Output->Used = Output->Capacity - Output->Base.free_in_buffer;
}

// 0 when Data is written into Output as one scan, 1 on a libjpeg error or a
// refused size; Errors->Message tells why. Output's buffer, made by the
// caller, stays the caller's to free.
int SingleScanInto(const unsigned char* Data, unsigned long Size, TSingleScanOutput* Output,
                   TErrorManager* Errors) {
  jpeg_decompress_struct Info;
  TProgress Progress;
  jpeg_compress_struct Writer;
  Clear(Info, Progress, Errors);
  std::memset(&Writer, 0, sizeof Writer);
  if (setjmp(Errors->Return) != 0) {
    jpeg_destroy_compress(&Writer);
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  bool Cmyk = false;
  if (Prepare(Info, Progress, Data, Size, 8, Errors, Cmyk) != 0) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  jvirt_barray_ptr* Coefficients = jpeg_read_coefficients(&Info);
  Writer.err = &Errors->Base;
  jpeg_create_compress(&Writer);
  Output->Base.init_destination = StartSingleScan;
  Output->Base.empty_output_buffer = GrowSingleScan;
  Output->Base.term_destination = EndSingleScan;
  Output->Base.next_output_byte = Output->Buffer;
  Output->Base.free_in_buffer = Output->Capacity;
  Writer.dest = &Output->Base;
  jpeg_copy_critical_parameters(&Info, &Writer);
  // The markers by which libjpeg tells the colours (and the inks' sense),
  // as the file has them.
  Writer.write_JFIF_header = Info.saw_JFIF_marker;
  Writer.write_Adobe_marker = Info.saw_Adobe_marker;
  jpeg_write_coefficients(&Writer, Coefficients);
  jpeg_finish_compress(&Writer);
  jpeg_destroy_compress(&Writer);
  jpeg_destroy_decompress(&Info);
  return 0;
}

} // namespace

std::string ToSingleScan(const void* Data, std::size_t Size,
                         std::vector<unsigned char>& SingleScan) {
  SingleScan.clear();
  if (const char* Unusable = UnusableData(Data, Size))
    return Unusable;
  TErrorManager Errors{};
  // Room for about as much as the file holds: one scan with libjpeg's usual
  // tables takes a little more than several with tables of their own.
  struct TOwnedOutput : TSingleScanOutput {
    TOwnedOutput(const TOwnedOutput&) = delete;
    TOwnedOutput& operator=(const TOwnedOutput&) = delete;
    explicit TOwnedOutput(std::size_t Size) : TSingleScanOutput{} {
      Capacity = Size;
      Buffer = static_cast<unsigned char*>(std::malloc(Size));
    }
    ~TOwnedOutput() { std::free(Buffer); }
  } Output(std::min(Size + Size / 4 + 4096, MaxSingleScanBytes));
  if (Output.Buffer == nullptr)
    return "Not enough memory for the picture";
  if (SingleScanInto(static_cast<const unsigned char*>(Data), static_cast<unsigned long>(Size),
                     &Output, &Errors) != 0)
    return Refusal(Errors, nullptr);
  SingleScan.assign(Output.Buffer, Output.Buffer + Output.Used);
  return std::string();
}

} // namespace ClassLib::Jpeg
