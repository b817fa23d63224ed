#pragma once

// What the system holds of a range of this process's memory, asked of it
// (mincore) rather than of the code that took or gave back the memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

// Whether every page that the Size bytes from First touch is mapped in this
// process: mincore refuses a range with a page that is not.
inline bool SystemMaps(const void* First, std::size_t Size) {
  const auto Page = static_cast<std::uintptr_t>(getpagesize());
  const std::uintptr_t Begin = reinterpret_cast<std::uintptr_t>(First) / Page * Page;
  const std::uintptr_t End = reinterpret_cast<std::uintptr_t>(First) + Size;
  std::vector<unsigned char> Resident((End - Begin) / Page + 1);
  return mincore(reinterpret_cast<void*>(Begin), End - Begin, Resident.data()) == 0;
}

// How many of the whole pages within the Size bytes from First are in memory
// (a page no longer mapped is not).
inline std::size_t ResidentPages(const void* First, std::size_t Size) {
  const auto Page = static_cast<std::uintptr_t>(getpagesize());
  const std::uintptr_t Begin = (reinterpret_cast<std::uintptr_t>(First) + Page - 1) / Page * Page;
  const std::uintptr_t End = (reinterpret_cast<std::uintptr_t>(First) + Size) / Page * Page;
  std::size_t Resident = 0;
  for (std::uintptr_t Address = Begin; Address < End; Address += Page) {
    unsigned char In = 0;
    if (mincore(reinterpret_cast<void*>(Address), Page, &In) == 0 && (In & 1) != 0)
      ++Resident;
  }
  return Resident;
}

} // namespace TestSupport
