#pragma once

#include <cstddef>
#include <limits>

// Whether the address sanitizer watches this build (GCC says so with a macro,
// clang with a feature).
#if defined(__SANITIZE_ADDRESS__)
#define GLOSSDESK_POISONS_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOSSDESK_POISONS_MEMORY 1
#endif
#endif
#ifdef GLOSSDESK_POISONS_MEMORY
#include <sanitizer/asan_interface.h>
// clang ships the allocator's interface as a header; GCC's runtime has the
// same function without one.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* Pointer);
extern "C" void __sanitizer_purge_allocator();
#endif
#endif

namespace Platform {

// Memory taken straight from the system in whole pages, zeroed, for owners
// that hand it out themselves and give it back in one piece; it never stays
// with the heap once released. Size is rounded up to whole pages. Null when
// the system has no more.
void* ReservePages(std::size_t Size);
// Gives back what ReservePages(Size) returned, with the same Size.
void ReleasePages(void* Pages, std::size_t Size);

// The same in huge pages, which the pages are asked to be, for a block of
// tens of MiB filled at once: fresh memory touched page by page costs more
// than the work done on it. The block starts on a boundary of huge pages and
// is rounded up to a whole one at its end: the kernel gives a huge page only
// to a range that the mapping holds whole, and the small pages of a tail of
// a MiB or two cost as much as all the huge ones before it. A tail of at most
// an eighth of a huge page stays in small pages. A kernel without huge pages
// gives small ones. Given back with ReleaseHugePages and the same Size.
// Null, too, for a Size over MaxHugePagesSize.
void* ReserveHugePages(std::size_t Size);
// No address space holds half of it: a larger size is refused before its
// rounding, or a caller's own header added to it, can wrap around.
constexpr std::size_t MaxHugePagesSize = std::numeric_limits<std::size_t>::max() / 2;
void ReleaseHugePages(void* Pages, std::size_t Size);

// Gives the heap's freed memory back to the system, where the allocator
// would keep it for later: worth its cost after much was freed at once (a
// closed project), not after every small free. In the address sanitizer's
// builds the heap is the sanitizer's, which keeps freed blocks aside to catch
// late touches of them: those freed until now go back too.
void GiveBackFreedMemory();

// Memory that its owner hands out itself (pools, arenas) is marked unusable
// while nobody holds it, so that the address sanitizer reports a touch of it
// as it reports one of the heap's freed blocks. Outside the sanitizer's
// builds marking costs nothing.
#ifdef GLOSSDESK_POISONS_MEMORY
inline constexpr bool PoisonsMemory = true;
inline void PoisonMemory(const volatile void* Address, std::size_t Size) {
  __asan_poison_memory_region(Address, Size);
}
inline void UnpoisonMemory(const volatile void* Address, std::size_t Size) {
  __asan_unpoison_memory_region(Address, Size);
}
// The size the allocator gave a block of the heap: what its user may touch.
inline std::size_t AllocatedSize(const void* Block) {
  return __sanitizer_get_allocated_size(Block);
}
#else
inline constexpr bool PoisonsMemory = false;
inline void PoisonMemory(const volatile void*, std::size_t) {}
inline void UnpoisonMemory(const volatile void*, std::size_t) {}
#endif

} // namespace Platform
