#include "Include/Cpp/Xml/XMLNodePool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define GLOSSDESK_XML_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOSSDESK_XML_HEAP_BLOCKS 1
#endif
#endif

namespace XMLImpl {

TNodePool::~TNodePool() {
  for (TSizeClass& Class : MClasses)
    for (char* Slab : Class.Slabs)
      ::operator delete(Slab);
}

void* TNodePool::Allocate(std::size_t Size) {
  const std::size_t BlockSize = (ClassOf(Size) + 1) * 8;
  std::lock_guard<std::mutex> Lock(MMutex);
  TSizeClass& Class = MClasses[ClassOf(Size)];
  void* Block;
  if (Class.FreeBlocks) {
    Block = Class.FreeBlocks;
    Class.FreeBlocks = Class.FreeBlocks->Next;
  } else {
    if (static_cast<std::size_t>(Class.UnusedEnd - Class.Unused) < BlockSize) {
      Class.Slabs.reserve(Class.Slabs.size() + 1);
      char* Slab = static_cast<char*>(::operator new(SlabSize));
      Class.Slabs.push_back(Slab);
      Class.Unused = Slab;
      Class.UnusedEnd = Slab + SlabSize / BlockSize * BlockSize;
    }
    Block = Class.Unused;
    Class.Unused += BlockSize;
  }
  ++Class.Blocks;
  return Block;
}

void TNodePool::Free(void* Block, std::size_t Size) noexcept {
  std::lock_guard<std::mutex> Lock(MMutex);
  TSizeClass& Class = MClasses[ClassOf(Size)];
  if (--Class.Blocks > 0) {
    Class.FreeBlocks = new (Block) TFreeBlock{Class.FreeBlocks};
    return;
  }
  // None of this size is left: one slab stays for the next.
  char* Kept = Class.Slabs.back();
  Class.Slabs.pop_back();
  for (char* Slab : Class.Slabs)
    ::operator delete(Slab);
  Class.Slabs.assign(1, Kept);
  Class.FreeBlocks = nullptr;
  Class.Unused = Kept;
  Class.UnusedEnd = Kept + SlabSize / ((ClassOf(Size) + 1) * 8) * ((ClassOf(Size) + 1) * 8);
}

std::size_t TNodePool::GetSlabCount() const {
  std::lock_guard<std::mutex> Lock(MMutex);
  std::size_t Count = 0;
  for (const TSizeClass& Class : MClasses)
    Count += Class.Slabs.size();
  return Count;
}

namespace {

#ifndef GLOSSDESK_XML_HEAP_BLOCKS
// Never destroyed: nodes may be freed as the program ends.
TNodePool& Pool() {
  static TNodePool* const Instance = new TNodePool;
  return *Instance;
}
#endif

} // namespace

void* AllocateNodeMemory(std::size_t Size) {
#ifndef GLOSSDESK_XML_HEAP_BLOCKS
  if (Size > 0 && Size <= TNodePool::MaxBlockSize)
    return Pool().Allocate(Size);
#endif
  return ::operator new(Size);
}

void FreeNodeMemory(void* Block, std::size_t Size) noexcept {
  if (!Block)
    return;
#ifndef GLOSSDESK_XML_HEAP_BLOCKS
  if (Size > 0 && Size <= TNodePool::MaxBlockSize) {
    Pool().Free(Block, Size);
    return;
  }
#endif
  ::operator delete(Block);
}

} // namespace XMLImpl
