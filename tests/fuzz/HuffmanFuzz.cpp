// Decompress on untrusted streams: it either raises ECorruptDataError or gives
// exactly what a plain bit-by-bit walk of the tree gives, and what it gives
// compresses and decompresses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Utils/Progress.h"
#include "tests/Compression/HuffmanReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  Compression::THuffman Huffman;
  const auto Expected = HuffmanReference::Decode(Data, Size);
  std::string Decoded;
  try {
    Decoded = Huffman.Decompress(std::string(reinterpret_cast<const char*>(Data), Size));
  } catch (const Compression::ECorruptDataError&) {
    if (Expected)
      std::abort(); // refused a stream that decodes
    return 0;
  }
  if (!Expected || *Expected != Decoded)
    std::abort(); // accepted a corrupt stream, or decoded it differently

  if (!Decoded.empty()) {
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
