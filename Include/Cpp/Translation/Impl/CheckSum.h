#pragma once

#include <cstdint>

namespace FileUtils {
class TFile;
}

namespace TranslationImpl {

// The sum, modulo 2^64, of the file's bytes from Offset to its end taken as
// unsigned 32-bit little-endian words; the last one to three bytes are added
// one by one. 0 when nothing lies behind Offset. Offset >= 0.
std::uint64_t CalculateCheckSum(FileUtils::TFile& File, std::int64_t Offset);

// Sum plus the words of Count bytes, as CalculateCheckSum adds them: a piece
// of the summed stretch that starts at a multiple of four bytes from its
// start, and is a multiple of four long unless it is the stretch's last.
std::uint64_t AddToCheckSum(std::uint64_t Sum, const unsigned char* Bytes, std::int64_t Count);

} // namespace TranslationImpl
