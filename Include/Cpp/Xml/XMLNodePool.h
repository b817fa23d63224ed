#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace XMLImpl {

// Memory for the small objects of the XML model: nodes, their implementation
// objects and their pointer arrays. A document is mostly such objects of a
// few dozen bytes each, for which the general heap would add a header and
// round up to a larger size; here blocks of one size stand packed in slabs.
//
// Blocks of each size (a multiple of 8 up to MaxBlockSize) come from slabs of
// their own, and a freed block is kept for the next of its size. When the
// last block of a size is freed, the slabs of that size go back to the heap
// but one.
class TNodePool {
public:
  static constexpr std::size_t MaxBlockSize = 128;
  static constexpr std::size_t SlabSize = 16 * 1024;

  TNodePool() = default;
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;
  ~TNodePool();

  // Size must be from 1 to MaxBlockSize.
  void* Allocate(std::size_t Size);
  // Size is the one the block was allocated with.
  void Free(void* Block, std::size_t Size) noexcept;

  // Slabs held, of all sizes.
  std::size_t GetSlabCount() const;

private:
  struct TFreeBlock {
    TFreeBlock* Next;
  };
  struct TSizeClass {
    TFreeBlock* FreeBlocks = nullptr;
    char* Unused = nullptr;
    char* UnusedEnd = nullptr;
    std::vector<char*> Slabs;
    std::size_t Blocks = 0;
  };

  static std::size_t ClassOf(std::size_t Size) { return (Size + 7) / 8 - 1; }

  mutable std::mutex MMutex;
  TSizeClass MClasses[MaxBlockSize / 8];
};

// Blocks for the model's objects, from one pool for the program. Sizes above
// TNodePool::MaxBlockSize come from the general heap. In builds with the
// address sanitizer every block comes from the general heap, so that the
// sanitizer sees each one.
void* AllocateNodeMemory(std::size_t Size);
void FreeNodeMemory(void* Block, std::size_t Size) noexcept;

// Base of the implementation classes: their objects come from the pool.
struct TPooled {
  static void* operator new(std::size_t Size) { return AllocateNodeMemory(Size); }
  static void operator delete(void* Object, std::size_t Size) noexcept {
    FreeNodeMemory(Object, Size);
  }
};

} // namespace XMLImpl
