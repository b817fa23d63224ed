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

} // namespace TranslationImpl
