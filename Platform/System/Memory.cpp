#include "Platform/System/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Platform {

namespace {

std::size_t WholePages(std::size_t Size) {
  static const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (Size + Page - 1) / Page * Page;
}

constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

// What is mapped for Size bytes in huge pages: whole huge pages, but for a
// tail of at most an eighth of one, which stays in the few small pages that
// it takes rather than holding a whole huge page.
std::size_t HugePagesLength(std::size_t Size) {
  const std::size_t Tail = WholePages(Size % HugePageBytes);
  return Size - Size % HugePageBytes + (Tail > HugePageBytes / 8 ? HugePageBytes : Tail);
}

} // namespace

void* ReservePages(std::size_t Size) {
  void* Pages =
      mmap(nullptr, WholePages(Size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return Pages == MAP_FAILED ? nullptr : Pages;
}

void ReleasePages(void* Pages, std::size_t Size) {
  if (Pages != nullptr)
    munmap(Pages, WholePages(Size));
}

void* ReserveHugePages(std::size_t Size) {
  if (Size > MaxHugePagesSize)
    return nullptr;
  const std::size_t Length = HugePagesLength(Size);
  // Mapped one huge page longer than asked, so that a boundary lies within
  // the first; what lies before it and after the block goes back at once.
  const std::size_t Reserved = Length + HugePageBytes;
  void* Mapped =
      mmap(nullptr, Reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped == MAP_FAILED)
    return nullptr;
  auto* First = static_cast<unsigned char*>(Mapped);
  const std::uintptr_t Address = reinterpret_cast<std::uintptr_t>(First);
  const std::size_t Skipped = (HugePageBytes - Address % HugePageBytes) % HugePageBytes;
  if (Skipped > 0)
    munmap(First, Skipped);
  munmap(First + Skipped + Length, Reserved - Skipped - Length);
  unsigned char* Pages = First + Skipped;
  madvise(Pages, Length, MADV_HUGEPAGE);
  return Pages;
}

void ReleaseHugePages(void* Pages, std::size_t Size) {
  if (Pages != nullptr)
    munmap(Pages, HugePagesLength(Size));
}

void GiveBackFreedMemory() {
#ifdef GLOSSDESK_POISONS_MEMORY
  __sanitizer_purge_allocator();
#endif
  malloc_trim(0);
}

} // namespace Platform
