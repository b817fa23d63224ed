#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "Platform/System/Memory.h"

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
