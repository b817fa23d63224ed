#pragma once

#include <cstddef>

namespace Platform {

// Memory taken straight from the system in whole pages, zeroed, for owners
// that hand it out themselves and give it back in one piece; it never stays
// with the heap once released. Size is rounded up to whole pages. Null when
// the system has no more.
void* ReservePages(std::size_t Size);
// Gives back what ReservePages(Size) returned, with the same Size.
void ReleasePages(void* Pages, std::size_t Size);

// Gives the heap's freed memory back to the system, where the allocator
// would keep it for later: worth its cost after much was freed at once (a
// closed project), not after every small free.
void GiveBackFreedMemory();

} // namespace Platform
