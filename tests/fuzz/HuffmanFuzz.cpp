// Decompress on untrusted streams: it either raises ECorruptDataError or gives
// exactly what a plain bit-by-bit walk of the tree gives, and what it gives
// compresses and decompresses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Utils/Progress.h"
#include "tests/support/HuffmanReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > 1 << 20)
    return 0;
  Compression::THuffman Huffman;
  const auto Expected = HuffmanReference::Decode(Data, Size);
  // Straight on the fuzzer's buffer, so that a read one byte past the stream
  // is a sanitizer report; both decoding roads.
  Progress::TProgress Unused;
  std::string Decoded;
  try {
    Decoded = Huffman.Decompress(Data, static_cast<int>(Size), Unused);
  } catch (const Compression::ECorruptDataError&) {
    if (Expected)
      std::abort(); // refused a stream that decodes
    int Length = -1;
    try {
      delete[] Huffman.Decompress(Data, static_cast<int>(Size), Length, Unused);
      std::abort(); // the two roads disagree
    } catch (const Compression::ECorruptDataError&) {
    }
    return 0;
  }
  if (!Expected || *Expected != Decoded)
    std::abort(); // accepted a corrupt stream, or decoded it differently
  int Length = -1;
  std::unique_ptr<unsigned char[]> Array(
      Huffman.Decompress(Data, static_cast<int>(Size), Length, Unused));
  if (Length != static_cast<int>(Decoded.size()) ||
      (Length > 0 && std::memcmp(Array.get(), Decoded.data(), Decoded.size()) != 0))
    std::abort();

  if (!Decoded.empty() && Decoded.size() < (1u << 20)) {
    Progress::TProgress Progress;
    int StreamSize = 0;
    std::unique_ptr<unsigned char[]> Stream(Huffman.Compress(Decoded, StreamSize, Progress));
    const std::string Again = Huffman.Decompress(std::string(
        reinterpret_cast<const char*>(Stream.get()), static_cast<std::size_t>(StreamSize)));
    if (Again != Decoded)
      std::abort();
  }
  return 0;
}
