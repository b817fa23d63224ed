#include "Platform/System/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

namespace {

std::size_t WholePages(std::size_t Size) {
  static const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (Size + Page - 1) / Page * Page;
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

void GiveBackFreedMemory() {
  malloc_trim(0);
}

} // namespace Platform
