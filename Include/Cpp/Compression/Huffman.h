#pragma once

#include <functional>

#include "Include/Cpp/Compression/Compressor.h"
#include "Include/Cpp/Errors/Exceptions.h"

namespace Compression {

// A stream that cannot be decoded: cut short, inconsistent or malformed.
DECLARE_EXCEPTION_CLASS(ECorruptDataError, "Compression::ECorruptDataError");

// Static two-pass Huffman coder over bytes. Every stream carries its own
// frequency table, so compressing the same bytes always gives the same stream:
//   N (u16) | N x (byte value u8, count u32) in ascending value | length (u32) | code bits
// Code bits follow the input's order, least significant bit of a byte first,
// each code from its root branch on; the last byte is padded with 0 bits.
class THuffman : public ACompressor {
public:
  using ACompressor::Compress;
  using ACompressor::CompressToString;
  using ACompressor::Decompress;

  unsigned char* Compress(const unsigned char* Data, int Size, int& CompressedSize,
                          Progress::TProgress& Progress) override;
  std::string CompressToString(const unsigned char* Data, int Size,
                               Progress::TProgress& Progress) override;
  int GetCompressedSize(const unsigned char* Data, int Size,
                        Progress::TProgress& Progress) override;
  // The stream is untrusted: anything that does not decode raises
  // ECorruptDataError, and no allocation exceeds what the stream can produce.
  unsigned char* Decompress(const unsigned char* Data, int Size, int& DecompressedSize,
                            Progress::TProgress& Progress) override;
  std::string Decompress(const unsigned char* Data, int Size,
                         Progress::TProgress& Progress) override;

  // Decompress for a caller that decodes into memory of its own: Room is
  // asked once for memory for the count of bytes the stream holds, the bytes
  // are written there, and the count is returned. The stream's head is read
  // once. Refuses what Decompress refuses, before Room is asked when the
  // head already tells.
  static int DecompressInto(const unsigned char* Data, int Size,
                            const std::function<unsigned char*(int Length)>& Room);
};

} // namespace Compression
