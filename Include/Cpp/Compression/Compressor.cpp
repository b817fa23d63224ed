/*
 * Lets callers pass whole strings to the raw compressor operations, which take a pointer, an int
 * length and a progress. Each string is first checked to fit an int, then passed on as bytes. When
 * the caller gives no progress, a local one is made for the call. The arrays that come back are
 * copied into strings and freed afterwards.
 */
#include "Include/Cpp/Compression/Compressor.h"

#include <climits>
#include <memory>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Utils/Progress.h"

namespace Compression {

namespace {

// The raw operations count in int; a longer string cannot be passed on whole.
int CheckedLength(const std::string& Data, const char* Function) {
  // Above INT_MAX the length would turn negative or wrong when cast to the raw operations' int.
  if (Data.size() > static_cast<std::string::size_type>(INT_MAX))
    THROW_EXCEPTION(Exceptions::EException, "The data is too large.", Function);
  return static_cast<int>(Data.size());
}

const unsigned char* Bytes(const std::string& Data) {
  return reinterpret_cast<const unsigned char*>(Data.data());
}

} // namespace

// A local progress serves callers that track none.
unsigned char* ACompressor::Compress(const std::string& Data, int& CompressedSize) {
  Progress::TProgress Progress;
  return Compress(Data, CompressedSize, Progress);
}

unsigned char* ACompressor::Compress(const std::string& Data, int& CompressedSize,
                                     Progress::TProgress& Progress) {
  const int Size = CheckedLength(Data, "ACompressor::Compress");
  return Compress(Bytes(Data), Size, CompressedSize, Progress);
}

std::string ACompressor::CompressToString(const std::string& Data) {
  Progress::TProgress Progress;
  return CompressToString(Bytes(Data), CheckedLength(Data, "ACompressor::CompressToString"),
                          Progress);
}

std::string ACompressor::CompressToString(const unsigned char* Data, int Size,
                                          Progress::TProgress& Progress) {
  int CompressedSize = 0;
  // The unique_ptr frees the array, allocated with new[], once it has been copied; it is also
  // freed if the copy throws.
  std::unique_ptr<unsigned char[]> Array(Compress(Data, Size, CompressedSize, Progress));
  // A null array comes from empty input, so the result is an empty string.
  if (!Array)
    return std::string();
  return std::string(reinterpret_cast<const char*>(Array.get()),
                     static_cast<std::string::size_type>(CompressedSize));
}

std::string ACompressor::Decompress(const std::string& Data) {
  Progress::TProgress Progress;
  return Decompress(Data, Progress);
}

std::string ACompressor::Decompress(const std::string& Data, Progress::TProgress& Progress) {
  const int Size = CheckedLength(Data, "ACompressor::Decompress");
  return Decompress(Bytes(Data), Size, Progress);
}

std::string ACompressor::Decompress(const unsigned char* Data, int Size,
                                    Progress::TProgress& Progress) {
  int DecompressedSize = 0;
  // The same ownership holds as in CompressToString: the array returned by the raw Decompress is
  // freed here once it has been copied.
  std::unique_ptr<unsigned char[]> Array(Decompress(Data, Size, DecompressedSize, Progress));
  if (!Array)
    return std::string();
  return std::string(reinterpret_cast<const char*>(Array.get()),
                     static_cast<std::string::size_type>(DecompressedSize));
}

} // namespace Compression
