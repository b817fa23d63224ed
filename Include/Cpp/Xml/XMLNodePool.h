#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace XMLImpl {

// Memory for the small objects of the XML model: nodes, their implementation
// objects and their pointer arrays. A document is mostly such objects of a
// few dozen bytes each, for which the general heap would add a header and
// round up to a larger size; here blocks of one size stand packed in slabs.
//
// Blocks of each size (a multiple of 8 up to MaxBlockSize) come from slabs of
// their own, each aligned to its size so that a block finds its slab from its
// address. A freed block serves the next of its size from the same slab, and
// a slab whose last block is freed goes back to the heap, but for one empty
// slab of each size kept for the next and a few more kept for any size: a
// large document freed gives its memory back while small ones live on, to
// the heap and from there to the system.
//
// In builds with the address sanitizer, freed blocks and the unused rest of a
// slab are poisoned, so that a use after free through the pool is reported
// as the heap's own would be.
class TNodePool {
public:
  static constexpr std::size_t MaxBlockSize = 128;
  static constexpr std::size_t SlabSize = 16 * 1024;
  // Empty slabs kept for any size (4 MiB at most, and never more than the
  // documents of one moment took). A project is read block by block, each
  // block's document freed before the next is made: a slab given back and
  // taken again would leave a hole in the heap that no aligned slab fits,
  // and the holes would add up to more than the documents.
  static constexpr std::size_t SpareSlabs = 256;

  TNodePool() = default;
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;
  ~TNodePool();

  // Size must be from 1 to MaxBlockSize.
  void* Allocate(std::size_t Size);
  // Size is the one the block was allocated with.
  void Free(void* Block, std::size_t Size) noexcept;

  // Slabs held for blocks of all sizes, and the spare ones besides.
  std::size_t GetSlabCount() const;
  std::size_t GetSpareSlabCount() const;
  // The blocks of Size one slab holds.
  static std::size_t BlocksPerSlab(std::size_t Size);

private:
  struct TFreeBlock {
    TFreeBlock* Next;
  };
  // At the start of every slab; the blocks follow it.
  struct TSlab {
    TSlab* Previous;
    TSlab* Next;
    TFreeBlock* FreeBlocks;
    char* Unused;
    std::size_t Blocks;
    bool Listed;
  };
  static constexpr std::size_t HeaderSize = (sizeof(TSlab) + 15) / 16 * 16;
  // The slabs of a size with room, the one allocated from first.
  struct TSizeClass {
    TSlab* WithRoom = nullptr;
    std::size_t Slabs = 0;
    std::size_t EmptySlabs = 0;
  };

  static std::size_t ClassOf(std::size_t Size) { return (Size + 7) / 8 - 1; }
  static std::size_t BlockSizeOf(std::size_t Class) { return (Class + 1) * 8; }
  static TSlab* SlabOf(void* Block) {
    return reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(Block) & ~(SlabSize - 1));
  }
  static char* SlabEnd(TSlab* Slab, std::size_t BlockSize);
  TSlab* NewSlab(TSizeClass& Class, std::size_t BlockSize);
  void ReleaseSlab(TSizeClass& Class, TSlab* Slab);
  static void Link(TSizeClass& Class, TSlab* Slab);
  static void Unlink(TSizeClass& Class, TSlab* Slab);

  mutable std::mutex MMutex;
  TSizeClass MClasses[MaxBlockSize / 8];
  // The spare slabs, linked through their Next.
  TSlab* MSpare = nullptr;
  std::size_t MSpareCount = 0;
  std::size_t MReleasedBytes = 0;
};

// Blocks for the model's objects, from one pool for the program. Sizes above
// TNodePool::MaxBlockSize come from the general heap.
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
