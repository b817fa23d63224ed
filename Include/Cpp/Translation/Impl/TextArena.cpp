#include "Include/Cpp/Translation/Impl/TextArena.h"

#include <new>

#include "Platform/System/Memory.h"

// Under the address sanitizer each block is followed by room nobody may
// touch, so that writing past a block's end is caught and not taken for the
// next block.
constexpr std::size_t GuardSize = Platform::PoisonsMemory ? 16 : 0;

namespace TranslationImpl {

namespace {

constexpr std::size_t Aligned(std::size_t Size) {
  return (Size + TTextArena::Alignment - 1) / TTextArena::Alignment * TTextArena::Alignment;
}

constexpr std::size_t HeaderSize = Aligned(sizeof(void*) + sizeof(std::size_t));

} // namespace

TTextArena::~TTextArena() {
  while (MChunks != nullptr) {
    TChunk* const Next = MChunks->Next;
    const std::size_t Size = MChunks->Size;
    Platform::UnpoisonMemory(MChunks, Size);
    Platform::ReleasePages(MChunks, Size);
    MChunks = Next;
  }
}

TTextArena::TChunk* TTextArena::AddChunk(std::size_t Size) {
  const std::size_t Total = HeaderSize + Size;
  void* const Pages = Platform::ReservePages(Total);
  if (Pages == nullptr)
    throw std::bad_alloc();
  MReserved += Total;
  auto* const Chunk = static_cast<TChunk*>(Pages);
  Chunk->Next = MChunks;
  Chunk->Size = Total;
  MChunks = Chunk;
  Platform::PoisonMemory(reinterpret_cast<char*>(Chunk) + HeaderSize, Size);
  return Chunk;
}

char* TTextArena::Allocate(std::size_t Size) {
  const std::size_t Taken = Aligned((Size == 0 ? 1 : Size) + GuardSize);
  if (Taken > ChunkSize / 4) {
    // A large block in a chunk of its own, which leaves the current chunk's
    // room to the small ones after it.
    TChunk* const Own = AddChunk(Taken);
    char* const Block = reinterpret_cast<char*>(Own) + HeaderSize;
    Platform::UnpoisonMemory(Block, Size);
    return Block;
  }
  if (static_cast<std::size_t>(MEnd - MNext) < Taken) {
    MNext = reinterpret_cast<char*>(AddChunk(ChunkSize - HeaderSize)) + HeaderSize;
    MEnd = MNext + (ChunkSize - HeaderSize);
  }
  char* const Block = MNext;
  MNext += Taken;
  Platform::UnpoisonMemory(Block, Size);
  return Block;
}

} // namespace TranslationImpl
