#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLNodePool.h"
#include "Platform/System/Memory.h"

using XMLImpl::TNodePool;

namespace {

// Fills a block with a pattern of its owner and checks it later.
void Fill(void* Block, std::size_t Size, unsigned char Owner) {
  std::memset(Block, Owner, Size);
}

bool Holds(const void* Block, std::size_t Size, unsigned char Owner) {
  const auto* Bytes = static_cast<const unsigned char*>(Block);
  return std::all_of(Bytes, Bytes + Size, [&](unsigned char Byte) { return Byte == Owner; });
}

} // namespace

TEST(XmlNodePool, BlocksOfEverySizeAreAlignedAndApart) {
  TNodePool Pool;
  struct TBlock {
    void* Address;
    std::size_t Size;
  };
  std::vector<TBlock> Blocks;
  for (int Round = 0; Round < 300; ++Round)
    for (std::size_t Size = 1; Size <= TNodePool::MaxBlockSize; Size += 5)
      Blocks.push_back({Pool.Allocate(Size), Size});
  for (std::size_t Index = 0; Index < Blocks.size(); ++Index) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Blocks[Index].Address) % alignof(void*), 0u);
    Fill(Blocks[Index].Address, Blocks[Index].Size, static_cast<unsigned char>(Index));
  }
  for (std::size_t Index = 0; Index < Blocks.size(); ++Index)
    ASSERT_TRUE(Holds(Blocks[Index].Address, Blocks[Index].Size, static_cast<unsigned char>(Index)))
        << "block " << Index << " was written by another";
  for (const TBlock& Block : Blocks)
    Pool.Free(Block.Address, Block.Size);
}

TEST(XmlNodePool, AFreedBlockServesTheNextOfItsSize) {
  TNodePool Pool;
  void* First = Pool.Allocate(40);
  void* Second = Pool.Allocate(40);
  Pool.Free(First, 40);
  // Sizes that round to the same multiple of 8 share their blocks.
  EXPECT_EQ(Pool.Allocate(33), First);
  void* Other = Pool.Allocate(48);
  EXPECT_NE(Other, First);
  EXPECT_NE(Other, Second);
  Pool.Free(First, 33);
  Pool.Free(Second, 40);
  Pool.Free(Other, 48);
}

TEST(XmlNodePool, EmptySlabsGoBackWhileOtherBlocksOfTheirSizeLive) {
  TNodePool Pool;
  const std::size_t PerSlab = TNodePool::BlocksPerSlab(64);
  std::vector<void*> Blocks;
  for (std::size_t Index = 0; Index < 3 * PerSlab + 1; ++Index)
    Blocks.push_back(Pool.Allocate(64));
  void* Small = Pool.Allocate(8);
  EXPECT_EQ(Pool.GetSlabCount(), 5u);

  // The first block keeps its slab; of the three emptied, one is kept.
  for (std::size_t Index = 1; Index < Blocks.size(); ++Index)
    Pool.Free(Blocks[Index], 64);
  EXPECT_EQ(Pool.GetSlabCount(), 3u);
  Pool.Free(Blocks[0], 64);
  EXPECT_EQ(Pool.GetSlabCount(), 2u) << "one empty slab of the size is kept for the next";

  // The kept slab serves again, from its start.
  std::set<void*> Again;
  for (std::size_t Index = 0; Index < PerSlab; ++Index)
    Again.insert(Pool.Allocate(64));
  EXPECT_EQ(Again.size(), PerSlab);
  EXPECT_EQ(Pool.GetSlabCount(), 2u);
  for (void* Block : Again)
    Pool.Free(Block, 64);
  Pool.Free(Small, 8);
}

// A large document freed while a small one lives: the memory of the large
// one goes back, whatever the order in which its blocks are freed, but for
// the bounded spare slabs.
TEST(XmlNodePool, ALargeDocumentFreedGivesItsMemoryBack) {
  TNodePool Pool;
  std::vector<std::pair<void*, std::size_t>> Small;
  for (std::size_t Size = 8; Size <= TNodePool::MaxBlockSize; Size += 8)
    Small.push_back({Pool.Allocate(Size), Size});
  const std::size_t Classes = Small.size();
  std::vector<std::pair<void*, std::size_t>> Large;
  for (int Round = 0; Round < 20000; ++Round)
    for (std::size_t Size = 8; Size <= TNodePool::MaxBlockSize; Size += 8)
      Large.push_back({Pool.Allocate(Size), Size});
  const std::size_t Held = Pool.GetSlabCount();
  EXPECT_GT(Held, 4 * (2 * Classes + TNodePool::SpareSlabs));
  EXPECT_EQ(Pool.GetSpareSlabCount(), 0u);
  // Every other block first, then the rest: slabs empty only at the end.
  for (std::size_t Index = 0; Index < Large.size(); Index += 2)
    Pool.Free(Large[Index].first, Large[Index].second);
  for (std::size_t Index = 1; Index < Large.size(); Index += 2)
    Pool.Free(Large[Index].first, Large[Index].second);
  EXPECT_LE(Pool.GetSlabCount(), 2 * Classes)
      << "at most the small document's slab and one kept empty slab of each size";
  EXPECT_EQ(Pool.GetSpareSlabCount(), TNodePool::SpareSlabs);
  for (const auto& [Block, Size] : Small)
    Pool.Free(Block, Size);
  EXPECT_EQ(Pool.GetSlabCount(), Classes);
}

// A slab emptied beyond the one kept for its size is spare: the next slab of
// any size is made of it, without a round trip through the heap.
TEST(XmlNodePool, ASpareSlabServesAnotherSize) {
  TNodePool Pool;
  const std::size_t PerSlab = TNodePool::BlocksPerSlab(64);
  std::vector<void*> Blocks;
  for (std::size_t Index = 0; Index < PerSlab + 1; ++Index)
    Blocks.push_back(Pool.Allocate(64));
  ASSERT_EQ(Pool.GetSlabCount(), 2u);
  for (void* Block : Blocks)
    Pool.Free(Block, 64);
  EXPECT_EQ(Pool.GetSlabCount(), 1u) << "the first slab emptied is kept for its size";
  EXPECT_EQ(Pool.GetSpareSlabCount(), 1u);
  const auto SlabOf = [](const void* Block) {
    return reinterpret_cast<std::uintptr_t>(Block) & ~(TNodePool::SlabSize - 1);
  };
  void* Other = Pool.Allocate(24);
  EXPECT_EQ(SlabOf(Other), SlabOf(Blocks.back()));
  EXPECT_EQ(Pool.GetSpareSlabCount(), 0u);
  Pool.Free(Other, 24);
}

// The program's own pool serves the sanitizer build too, and a node used
// after it is freed is reported there as the heap's own blocks are.
TEST(XmlNodePoolDeathTest, UseOfAFreedNodeIsCaught) {
  if (!Platform::PoisonsMemory)
    GTEST_SKIP() << "only the address sanitizer sees poisoned blocks";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_LE(sizeof(XML::TElement), TNodePool::MaxBlockSize) << "an element comes from the pool";
  EXPECT_DEATH(
      {
        XML::TElement* Element = new XML::TElement("Freed");
        delete Element;
        XML::TElement* volatile Stale = Element;
        std::printf("%zu\n", Stale->GetName().size());
      },
      "use-after-poison");
  // A block freed to a pool and read again, and a slab's unused rest.
  EXPECT_DEATH(
      {
        TNodePool Pool;
        auto* Block = static_cast<char*>(Pool.Allocate(32));
        Pool.Free(Block, 32);
        char* volatile Stale = Block;
        std::printf("%d\n", Stale[8]);
      },
      "use-after-poison");
  // A block of a slab that went spare.
  EXPECT_DEATH(
      {
        TNodePool Pool;
        std::vector<char*> Blocks;
        for (std::size_t Index = 0; Index < TNodePool::BlocksPerSlab(32) + 1; ++Index)
          Blocks.push_back(static_cast<char*>(Pool.Allocate(32)));
        for (char* Block : Blocks)
          Pool.Free(Block, 32);
        char* volatile Stale = Blocks.back();
        std::printf("%zu %d\n", Pool.GetSpareSlabCount(), Stale[8]);
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        TNodePool Pool;
        auto* Block = static_cast<char*>(Pool.Allocate(32));
        char* volatile Beyond = Block + 32;
        std::printf("%d\n", Beyond[0]);
      },
      "use-after-poison");
}

TEST(XmlNodePool, ThreadsAllocateAndFreeAtOnce) {
  TNodePool Pool;
  constexpr int Threads = 4;
  std::vector<std::thread> Workers;
  std::vector<int> Damaged(Threads, 0);
  for (int Thread = 0; Thread < Threads; ++Thread) {
    Workers.emplace_back([&, Thread] {
      const auto Owner = static_cast<unsigned char>(Thread + 1);
      for (int Round = 0; Round < 20; ++Round) {
        std::vector<void*> Blocks;
        for (int Index = 0; Index < 2000; ++Index) {
          Blocks.push_back(Pool.Allocate(24));
          Fill(Blocks.back(), 24, Owner);
        }
        for (void* Block : Blocks) {
          Damaged[Thread] += Holds(Block, 24, Owner) ? 0 : 1;
          Pool.Free(Block, 24);
        }
      }
    });
  }
  for (std::thread& Worker : Workers)
    Worker.join();
  for (int Thread = 0; Thread < Threads; ++Thread)
    EXPECT_EQ(Damaged[Thread], 0) << "thread " << Thread;
  EXPECT_EQ(Pool.GetSlabCount(), 1u);
}
