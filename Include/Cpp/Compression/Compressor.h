#pragma once

#include <string>

namespace Progress {
class TProgress;
}

namespace Compression {

// What the project code holds of a compressor. Implementations keep no state,
// so one object may serve any number of calls. Arrays returned by the raw
// operations are allocated with new[] and freed by the caller with delete[].
class ACompressor {
public:
  // The stream for Size bytes at Data, its length in CompressedSize; null with
  // CompressedSize 0 when Size < 1.
  virtual unsigned char* Compress(const unsigned char* Data, int Size, int& CompressedSize,
                                  Progress::TProgress& Progress) = 0;
  // The length Compress would give for the same data; 0 when Size < 1.
  virtual int GetCompressedSize(const unsigned char* Data, int Size,
                                Progress::TProgress& Progress) = 0;
  // The bytes a stream of Size bytes holds, their count in DecompressedSize.
  virtual unsigned char* Decompress(const unsigned char* Data, int Size, int& DecompressedSize,
                                    Progress::TProgress& Progress) = 0;
  // Owners delete implementations through this interface.
  virtual ~ACompressor() = default;

  // Byte-string conveniences: the whole string is used, zero bytes included.
  unsigned char* Compress(const std::string& Data, int& CompressedSize);
  unsigned char* Compress(const std::string& Data, int& CompressedSize,
                          Progress::TProgress& Progress);
  std::string Decompress(const std::string& Data);
  std::string Decompress(const std::string& Data, Progress::TProgress& Progress);
  // The stream of the whole string as a string, empty for empty Data.
  std::string CompressToString(const std::string& Data);
  // Implementations may code and decode straight into the string.
  virtual std::string CompressToString(const unsigned char* Data, int Size,
                                       Progress::TProgress& Progress);
  virtual std::string Decompress(const unsigned char* Data, int Size,
                                 Progress::TProgress& Progress);
};

} // namespace Compression
