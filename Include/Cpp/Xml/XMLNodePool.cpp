#include "Include/Cpp/Xml/XMLNodePool.h"

#include <new>

#include "Platform/System/Memory.h"

namespace XMLImpl {

namespace {

// Slabs whose last block is freed are kept up to this many per size, so that
// a size in steady use does not go to the heap for every slab it fills.
constexpr std::size_t KeptEmptySlabs = 1;

// Slabs go back to the heap, which keeps what it cannot hand back from its
// top; once this much has gone back since the last time, the heap is asked to
// return its free pages to the system, so that the memory of a large document
// freed while small ones live leaves the process.
constexpr std::size_t TrimAfterBytes = 16 * 1024 * 1024;

} // namespace

TNodePool::~TNodePool() {
  // Only slabs without a live block are listed here or counted as held; the
  // pool of the program is never destroyed, and a test's pool frees every
  // block before it ends.
  for (TSizeClass& Class : MClasses)
    while (Class.WithRoom) {
      TSlab* Slab = Class.WithRoom;
      Unlink(Class, Slab);
      Platform::UnpoisonMemory(Slab, SlabSize);
      ::operator delete(Slab, std::align_val_t(SlabSize));
    }
  while (MSpare) {
    TSlab* Slab = MSpare;
    MSpare = Slab->Next;
    Platform::UnpoisonMemory(Slab, SlabSize);
    ::operator delete(Slab, std::align_val_t(SlabSize));
  }
}

std::size_t TNodePool::BlocksPerSlab(std::size_t Size) {
  return (SlabSize - HeaderSize) / BlockSizeOf(ClassOf(Size));
}

char* TNodePool::SlabEnd(TSlab* Slab, std::size_t BlockSize) {
  return reinterpret_cast<char*>(Slab) + HeaderSize +
         (SlabSize - HeaderSize) / BlockSize * BlockSize;
}

void TNodePool::Link(TSizeClass& Class, TSlab* Slab) {
  Slab->Previous = nullptr;
  Slab->Next = Class.WithRoom;
  if (Class.WithRoom)
    Class.WithRoom->Previous = Slab;
  Class.WithRoom = Slab;
  Slab->Listed = true;
}

void TNodePool::Unlink(TSizeClass& Class, TSlab* Slab) {
  if (Slab->Previous)
    Slab->Previous->Next = Slab->Next;
  else
    Class.WithRoom = Slab->Next;
  if (Slab->Next)
    Slab->Next->Previous = Slab->Previous;
  Slab->Listed = false;
}

TNodePool::TSlab* TNodePool::NewSlab(TSizeClass& Class, std::size_t BlockSize) {
  TSlab* Slab = MSpare;
  if (Slab) {
    MSpare = Slab->Next;
    --MSpareCount;
  } else {
    Slab = static_cast<TSlab*>(::operator new(SlabSize, std::align_val_t(SlabSize)));
  }
  Slab->FreeBlocks = nullptr;
  Slab->Unused = reinterpret_cast<char*>(Slab) + HeaderSize;
  Slab->Blocks = 0;
  Platform::PoisonMemory(Slab->Unused, SlabSize - HeaderSize);
  ++Class.Slabs;
  ++Class.EmptySlabs;
  Link(Class, Slab);
  (void)BlockSize;
  return Slab;
}

void TNodePool::ReleaseSlab(TSizeClass& Class, TSlab* Slab) {
  Unlink(Class, Slab);
  --Class.Slabs;
  --Class.EmptySlabs;
  if (MSpareCount < SpareSlabs) {
    Platform::PoisonMemory(reinterpret_cast<char*>(Slab) + HeaderSize, SlabSize - HeaderSize);
    Slab->Next = MSpare;
    MSpare = Slab;
    ++MSpareCount;
    return;
  }
  Platform::UnpoisonMemory(Slab, SlabSize);
  ::operator delete(Slab, std::align_val_t(SlabSize));
  MReleasedBytes += SlabSize;
  if (MReleasedBytes >= TrimAfterBytes) {
    MReleasedBytes = 0;
    Platform::GiveBackFreedMemory();
  }
}

void* TNodePool::Allocate(std::size_t Size) {
  const std::size_t BlockSize = BlockSizeOf(ClassOf(Size));
  std::lock_guard<std::mutex> Lock(MMutex);
  TSizeClass& Class = MClasses[ClassOf(Size)];
  TSlab* Slab = Class.WithRoom ? Class.WithRoom : NewSlab(Class, BlockSize);
  void* Block;
  if (Slab->FreeBlocks) {
    Block = Slab->FreeBlocks;
    Platform::UnpoisonMemory(Block, BlockSize);
    Slab->FreeBlocks = Slab->FreeBlocks->Next;
  } else {
    Block = Slab->Unused;
    Slab->Unused += BlockSize;
    Platform::UnpoisonMemory(Block, BlockSize);
  }
  if (Slab->Blocks++ == 0)
    --Class.EmptySlabs;
  // A full slab leaves the list until a block of it is freed.
  if (!Slab->FreeBlocks && Slab->Unused == SlabEnd(Slab, BlockSize))
    Unlink(Class, Slab);
  return Block;
}

void TNodePool::Free(void* Block, std::size_t Size) noexcept {
  const std::size_t BlockSize = BlockSizeOf(ClassOf(Size));
  std::lock_guard<std::mutex> Lock(MMutex);
  TSizeClass& Class = MClasses[ClassOf(Size)];
  TSlab* Slab = SlabOf(Block);
  Slab->FreeBlocks = new (Block) TFreeBlock{Slab->FreeBlocks};
  Platform::PoisonMemory(Block, BlockSize);
  if (!Slab->Listed)
    Link(Class, Slab);
  if (--Slab->Blocks > 0)
    return;
  ++Class.EmptySlabs;
  if (Class.EmptySlabs > KeptEmptySlabs) {
    ReleaseSlab(Class, Slab);
    return;
  }
  // The kept slab serves again from its start, its blocks in address order.
  Platform::UnpoisonMemory(reinterpret_cast<char*>(Slab) + HeaderSize, SlabSize - HeaderSize);
  Slab->FreeBlocks = nullptr;
  Slab->Unused = reinterpret_cast<char*>(Slab) + HeaderSize;
  Platform::PoisonMemory(Slab->Unused, SlabSize - HeaderSize);
}

std::size_t TNodePool::GetSlabCount() const {
  std::lock_guard<std::mutex> Lock(MMutex);
  std::size_t Count = 0;
  for (const TSizeClass& Class : MClasses)
    Count += Class.Slabs;
  return Count;
}

std::size_t TNodePool::GetSpareSlabCount() const {
  std::lock_guard<std::mutex> Lock(MMutex);
  return MSpareCount;
}

namespace {

// Never destroyed: nodes may be freed as the program ends.
TNodePool& Pool() {
  static TNodePool* const Instance = new TNodePool;
  return *Instance;
}

} // namespace

void* AllocateNodeMemory(std::size_t Size) {
  if (Size > 0 && Size <= TNodePool::MaxBlockSize)
    return Pool().Allocate(Size);
  return ::operator new(Size);
}

void FreeNodeMemory(void* Block, std::size_t Size) noexcept {
  if (!Block)
    return;
  if (Size > 0 && Size <= TNodePool::MaxBlockSize) {
    Pool().Free(Block, Size);
    return;
  }
  ::operator delete(Block);
}

} // namespace XMLImpl
