#pragma once

#include <cstddef>

// The memory that a project's items keep their texts in, read from its file.
namespace TranslationImpl {

// Blocks handed out one after the other from large chunks taken straight
// from the system, all given back in one piece when the arena goes: an open
// stores tens of thousands of small blocks, for which the heap's search per
// block cost more than the copy, and whose memory the heap kept after the
// project had closed. A block is never freed on its own; one that its item no
// longer needs stays until the arena goes. Owned by the project, so that no
// block outlives it.
class TTextArena {
public:
  // Blocks start at multiples of this.
  static constexpr std::size_t Alignment = 8;
  // The size of a chunk; a larger block gets a chunk of its own.
  static constexpr std::size_t ChunkSize = std::size_t(1) << 20;

  TTextArena() = default;
  ~TTextArena();
  TTextArena(const TTextArena&) = delete;
  TTextArena& operator=(const TTextArena&) = delete;

  // Size bytes (at least one) that stand until the arena goes. Throws
  // std::bad_alloc when the system has no more memory.
  char* Allocate(std::size_t Size);
  // The memory taken from the system, in bytes.
  std::size_t GetReservedBytes() const { return MReserved; }

private:
  struct TChunk {
    TChunk* Next;
    std::size_t Size;
  };
  // A chunk of at least Size bytes after its header, entered in the list.
  TChunk* AddChunk(std::size_t Size);

  TChunk* MChunks = nullptr;
  char* MNext = nullptr;
  char* MEnd = nullptr;
  std::size_t MReserved = 0;
};

} // namespace TranslationImpl
