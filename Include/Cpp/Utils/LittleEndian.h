#pragma once

#include <cstdint>

// Whole numbers as the program's files and streams keep them: least
// significant byte first, whatever the machine's own order.
namespace Utils {

// The Width bytes (1 to 8) at Source as an unsigned number.
inline std::uint64_t LoadLittleEndian(const unsigned char* Source, int Width) {
  std::uint64_t Value = 0;
  for (int Index = 0; Index < Width; ++Index)
    Value |= static_cast<std::uint64_t>(Source[Index]) << (8 * Index);
  return Value;
}

// The low Width bytes (1 to 8) of Value into Target.
inline void StoreLittleEndian(unsigned char* Target, std::uint64_t Value, int Width) {
  for (int Index = 0; Index < Width; ++Index)
    Target[Index] = static_cast<unsigned char>(Value >> (8 * Index));
}

} // namespace Utils
