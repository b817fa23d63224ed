#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/System/Memory.h"
#include "tests/support/Residency.h"

// The address sanitizer's own question, present only where its runtime is
// linked in: whether a byte is marked unusable.
extern "C" int __asan_address_is_poisoned(const volatile void* Address) __attribute__((weak));

namespace {

bool SanitizerRuns() {
  return __asan_address_is_poisoned != nullptr;
}

} // namespace

// Both compilers' ways of saying that the sanitizer watches the build turn
// the marking on, and nothing else does.
TEST(MemoryPoisoning, IsOnExactlyWhereTheSanitizerRuns) {
  EXPECT_EQ(Platform::PoisonsMemory, SanitizerRuns());
}

TEST(MemoryPoisoning, MarksExactlyTheRegionGivenUntilItIsTakenBack) {
  if (!Platform::PoisonsMemory)
    GTEST_SKIP() << "only the address sanitizer marks memory";
  const auto Block = std::make_unique<char[]>(64);
  Platform::PoisonMemory(Block.get() + 16, 32);
  EXPECT_FALSE(__asan_address_is_poisoned(Block.get() + 15));
  EXPECT_TRUE(__asan_address_is_poisoned(Block.get() + 16));
  EXPECT_TRUE(__asan_address_is_poisoned(Block.get() + 47));
  EXPECT_FALSE(__asan_address_is_poisoned(Block.get() + 48));
  Platform::UnpoisonMemory(Block.get() + 16, 32);
  for (int Offset : {16, 31, 47})
    EXPECT_FALSE(__asan_address_is_poisoned(Block.get() + Offset)) << Offset;
}

TEST(MemoryPoisoningDeathTest, ATouchOfMarkedMemoryIsReported) {
  if (!Platform::PoisonsMemory)
    GTEST_SKIP() << "only the address sanitizer marks memory";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const auto Block = std::make_unique<char[]>(64);
        Platform::PoisonMemory(Block.get(), 64);
        char* volatile Stale = Block.get();
        std::printf("%d\n", Stale[8]);
      },
      "use-after-poison");
}

// Pages on a huge page's boundary, for blocks of tens of MiB filled at once:
// whole huge pages but for a short tail, zeroed, and unmapped when given
// back.
TEST(HugePages, AreWholeOnesOnTheirBoundaryZeroedAndGoneOnceGivenBack) {
  constexpr std::size_t HugePage = std::size_t(2) << 20;
  const auto Page = static_cast<std::size_t>(getpagesize());
  struct TCase {
    std::size_t Size, Mapped;
  };
  const TCase Cases[] = {
      {1, Page},
      {HugePage / 8, HugePage / 8},
      {HugePage / 8 + 1, HugePage},
      {3 * HugePage / 2, 2 * HugePage},
      {2 * HugePage, 2 * HugePage},
      {5 * HugePage + 5, 5 * HugePage + Page},
      {5 * HugePage + HugePage / 4, 6 * HugePage},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Size);
    auto* Pages = static_cast<unsigned char*>(Platform::ReserveHugePages(Case.Size));
    ASSERT_NE(Pages, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Pages) % HugePage, 0u);
    EXPECT_TRUE(TestSupport::SystemMaps(Pages, Case.Mapped));
    const std::size_t Step = Page / 2;
    for (std::size_t Offset = 0; Offset < Case.Mapped; Offset += Step) {
      ASSERT_EQ(Pages[Offset], 0) << Offset;
      Pages[Offset] = 1;
    }
    Platform::ReleaseHugePages(Pages, Case.Size);
    EXPECT_FALSE(TestSupport::SystemMaps(Pages, Case.Mapped));
    EXPECT_EQ(errno, ENOMEM) << "still mapped once given back";
  }
  EXPECT_EQ(Platform::ReserveHugePages(std::numeric_limits<std::size_t>::max() - 4096), nullptr);
}

// What the heap has freed goes back to the system, in the address
// sanitizer's builds too, whose heap keeps freed blocks aside.
TEST(FreedMemory, GoesBackToTheSystemWhenAsked) {
  // The heap takes a block this large from its own pages, as it does once
  // the program has freed large blocks before, and gives none back at a free
  // by itself.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  constexpr std::size_t Size = std::size_t(12) << 20;
  auto Block = std::make_unique<char[]>(Size);
  std::memset(Block.get(), 1, Size);
  // Held after the block, so that the heap cannot shrink over it.
  const auto After = std::make_unique<char[]>(64 * 1024);
  After[0] = 1;
  const void* Freed = Block.get();
  ASSERT_GT(TestSupport::ResidentPages(Freed, Size), 0u);
  Block.reset();
  Platform::GiveBackFreedMemory();
  EXPECT_EQ(TestSupport::ResidentPages(Freed, Size), 0u);
}
