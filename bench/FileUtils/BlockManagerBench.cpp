#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/BlockManager.h"
#include "Include/Cpp/FileUtils/File.h"
#include "tests/support/ScratchFile.h"

using FileUtils::TBlockManager;
using FileUtils::TFile;

namespace {

constexpr int BLOCKS = 10000;
// 10,000 blocks of this size fill 50 MiB.
constexpr std::int64_t BLOCK_SIZE = (50 << 20) / BLOCKS;
constexpr std::int64_t HEADER_SIZE = 256;

// A project-like file: a 256-byte header, the data blocks, and block 0 last,
// as the project file keeps its address table.
class TBlockBench {
public:
  explicit TBlockBench(int Blocks) : MScratch("glossdesk-blockbench-") {
    std::remove(MScratch.Path().c_str());
    MFile = std::make_unique<TFile>(MScratch.Path(), TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
    MFile->SetSize(HEADER_SIZE).Ignore();
    MManager = std::make_unique<TBlockManager>(MFile.get(), true, false);
    MManager->AddBlock(4 + 15 * Blocks).Ignore();
    MManager->BeginUpdate();
    for (int Block = 0; Block < Blocks; ++Block)
      MManager->AddBlock(BLOCK_SIZE).Ignore();
    MManager->EndUpdate();
    const std::string Bytes(static_cast<std::size_t>(BLOCK_SIZE), 'b');
    for (int ID = 1; ID <= Blocks; ++ID)
      MFile->Write(MManager->GetBlockPosition(ID), Bytes).Ignore();
    MFile->Flush();
  }
  ~TBlockBench() {
    MManager.reset();
    MFile.reset();
  }

  TBlockManager& Manager() { return *MManager; }

private:
  TestSupport::TScratchFile MScratch;
  std::unique_ptr<TFile> MFile;
  std::unique_ptr<TBlockManager> MManager;
};

// 10,000 blocks added to a file holding only its header and block 0, then
// committed: the file grows to 50 MiB.
void BM_AddBlocks(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TBlockBench Bench(0);
      State.ResumeTiming();
      Bench.Manager().BeginUpdate();
      for (int Block = 0; Block < BLOCKS; ++Block)
        Bench.Manager().AddBlock(BLOCK_SIZE).Ignore();
      Bench.Manager().ResizeBlock(0, 4 + 15 * BLOCKS).Ignore();
      Bench.Manager().EndUpdate();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_AddBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every one of the 10,000 blocks of a 50 MiB file resized (odd ones grow,
// even ones shrink), then committed: nearly all content moves.
void BM_ResizeBlocks(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TBlockBench Bench(BLOCKS);
      State.ResumeTiming();
      Bench.Manager().BeginUpdate();
      for (int ID = 1; ID <= BLOCKS; ++ID)
        Bench.Manager().ResizeBlock(ID, BLOCK_SIZE + (ID % 2 != 0 ? 100 : -100)).Ignore();
      Bench.Manager().EndUpdate();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ResizeBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every other block of the 10,000 erased one call at a time, then
// committed: the rest moves toward the start.
void BM_EraseBlocks(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TBlockBench Bench(BLOCKS);
      State.ResumeTiming();
      Bench.Manager().BeginUpdate();
      for (int ID = 1; ID <= BLOCKS; ID += 2)
        Bench.Manager().DeleteBlock(ID);
      Bench.Manager().EndUpdate();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_EraseBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same erasure as one list, the way a save drops its deleted blocks.
void BM_EraseBlockList(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TBlockBench Bench(BLOCKS);
      std::vector<std::int32_t> IDs;
      for (int ID = 1; ID <= BLOCKS; ID += 2)
        IDs.push_back(ID);
      State.ResumeTiming();
      Bench.Manager().BeginUpdate();
      Bench.Manager().DeleteBlocks(IDs);
      Bench.Manager().EndUpdate();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_EraseBlockList)->Unit(benchmark::kMillisecond)->Iterations(5);

// A save-like update over the 10,000 blocks: every block resized, every
// third erased, 1,000 new ones added, block 0 resized, then committed.
void BM_MixedUpdate(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TBlockBench Bench(BLOCKS);
      State.ResumeTiming();
      TBlockManager& Manager = Bench.Manager();
      Manager.BeginUpdate();
      for (int ID = 1; ID <= BLOCKS; ++ID)
        Manager.ResizeBlock(ID, BLOCK_SIZE + (ID % 7) * 10 - 30).Ignore();
      for (int ID = 3; ID <= BLOCKS; ID += 3)
        Manager.DeleteBlock(ID);
      for (int Block = 0; Block < 1000; ++Block)
        Manager.AddBlock(BLOCK_SIZE).Ignore();
      Manager.ResizeBlock(0, 4 + 15 * Manager.GetBlockCount()).Ignore();
      Manager.EndUpdate();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_MixedUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
