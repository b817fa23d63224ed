#include "Include/Cpp/Translation/Impl/CheckSum.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Utils/LittleEndian.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace TranslationImpl {

namespace {
// Any multiple of four gives the same sum; a large chunk keeps the number of
// reads low on big files.
constexpr std::int64_t CHUNK_SIZE = 262144;
} // namespace

std::uint64_t CalculateCheckSum(FileUtils::TFile& File, std::int64_t Offset) {
  TRACK("CalculateCheckSum");
  REQUIRE(Offset >= 0, "Offset>=0", "Offset must be a positive number.", "CalculateCheckSum");
  const std::int64_t Length = File.GetSize() - Offset;
  if (Length < 1)
    return 0;
  std::uint64_t Sum = 0;
  std::vector<unsigned char> Buffer(static_cast<std::size_t>(std::min(Length, CHUNK_SIZE)));
  std::int64_t Position = Offset;
  std::int64_t Left = Length;
  while (Left > 0) {
    const std::int64_t Count = std::min(Left, CHUNK_SIZE);
    File.Read(Position, Buffer.data(), Count);
    Sum = AddToCheckSum(Sum, Buffer.data(), Count);
    Position += Count;
    Left -= Count;
  }
  return Sum;
}

std::uint64_t AddToCheckSum(std::uint64_t Sum, const unsigned char* Bytes, std::int64_t Count) {
  const std::int64_t Words = Count / 4;
  std::int64_t Word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The machine's own words are the file's: whole words, which the
    // compiler sums many at a time.
    for (; Word < Words; ++Word) {
      std::uint32_t Value;
      std::memcpy(&Value, Bytes + 4 * Word, 4);
      Sum += Value;
    }
  }
  for (; Word < Words; ++Word)
    Sum += Utils::LoadLittleEndian(Bytes + 4 * Word, 4);
  for (std::int64_t Byte = 4 * Words; Byte < Count; ++Byte)
    Sum += Bytes[Byte];
  return Sum;
}

} // namespace TranslationImpl
