#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Include/Cpp/Utils/LittleEndian.h"

// Whole numbers in the bytes of a file read into a string, least significant
// byte first, as the program's files keep them. Nothing here needs
// GoogleTest, so the fuzz targets use it too.
namespace TestSupport::FileBytes {

// Throws std::out_of_range unless Width bytes stand at Position.
inline void CheckRange(const std::string& Bytes, std::size_t Position, int Width) {
  if (Position > Bytes.size() || Bytes.size() - Position < static_cast<std::size_t>(Width))
    throw std::out_of_range("bytes " + std::to_string(Position) + "+" + std::to_string(Width) +
                            " beyond " + std::to_string(Bytes.size()));
}

// The Width bytes (1 to 8) at Position as an unsigned number.
inline std::uint64_t Load(const std::string& Bytes, std::size_t Position, int Width) {
  CheckRange(Bytes, Position, Width);
  return Utils::LoadLittleEndian(reinterpret_cast<const unsigned char*>(Bytes.data()) + Position,
                                 Width);
}

// The low Width bytes (1 to 8) of Value into Bytes at Position.
inline void Store(std::string& Bytes, std::size_t Position, std::uint64_t Value, int Width) {
  CheckRange(Bytes, Position, Width);
  Utils::StoreLittleEndian(reinterpret_cast<unsigned char*>(Bytes.data()) + Position, Value, Width);
}

} // namespace TestSupport::FileBytes
