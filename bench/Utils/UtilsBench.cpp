#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Include/Cpp/Utils/ConstSafePointer.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/SafePointer.h"
#include "Include/Cpp/Utils/Shared.h"

// The per-byte progress path of the compressor and the file copier: a level
// of N ticks advanced one tick at a time.
static void BM_ProgressAdvancePerByte(benchmark::State& State) {
  const auto Ticks = static_cast<std::uint32_t>(State.range(0));
  for (auto _ : State) {
    Progress::TProgress P;
    P.Begin(Ticks);
    for (std::uint32_t i = 0; i < Ticks; ++i)
      P.Advance(1);
    P.End();
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ProgressAdvancePerByte)->Arg(1 << 20)->Arg(1 << 24);

// The same loop with no progress at all, as the baseline.
static void BM_PlainLoopPerByte(benchmark::State& State) {
  const auto Ticks = static_cast<std::uint32_t>(State.range(0));
  for (auto _ : State) {
    std::uint32_t Countdown = Ticks;
    for (std::uint32_t i = 0; i < Ticks; ++i) {
      benchmark::DoNotOptimize(Countdown);
      --Countdown;
    }
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_PlainLoopPerByte)->Arg(1 << 20);

struct TItem {
  int Value = 1;
};

// Handles are passed by value throughout the model: a copy is one increment.
static void BM_SafePointerCopyAndAccess(benchmark::State& State) {
  Memory::TSafePointer<TItem> Owner(new TItem);
  for (auto _ : State) {
    Memory::TSafePointer<TItem> Copy(Owner);
    Memory::TConstSafePointer<TItem> View(Copy);
    benchmark::DoNotOptimize(Copy->Value + View->Value);
  }
}
BENCHMARK(BM_SafePointerCopyAndAccess);

// The containers' pattern: entries share one owning handle each; callers
// take non-owning copies of all of them and read through them.
static void BM_SafePointerVectorOfHandles(benchmark::State& State) {
  std::vector<Memory::TShared<Memory::TSafePointer<TItem>>> Entries;
  for (int i = 0; i < 10000; ++i)
    Entries.emplace_back(new Memory::TSafePointer<TItem>(new TItem));
  for (auto _ : State) {
    std::vector<Memory::TSafePointer<TItem>> Copies;
    Copies.reserve(Entries.size());
    for (const auto& Entry : Entries)
      Copies.push_back(*Entry);
    long Sum = 0;
    for (auto& Handle : Copies)
      Sum += Handle->Value;
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(BM_SafePointerVectorOfHandles);
