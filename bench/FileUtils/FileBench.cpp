#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/File.h"
#include "tests/support/ScratchFile.h"

using FileUtils::TFile;

namespace {

constexpr std::int64_t MiB = 1 << 20;

// A file of Size bytes in the temporary folder, removed at the end.
class TBenchFile {
public:
  explicit TBenchFile(std::int64_t Size) : MScratch("glossdesk-bench-") {
    TFile File(MScratch.Path(), TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
    std::vector<char> Chunk(MiB, 'x');
    for (std::int64_t Done = 0; Done < Size; Done += MiB)
      File.Write(Done, Chunk.data(), std::min<std::int64_t>(MiB, Size - Done)).Ignore();
  }
  const std::string& Path() const { return MScratch.Path(); }

private:
  TestSupport::TScratchFile MScratch;
};

// Short reads at increasing positions: most come from the 1024-byte cache.
void BM_SequentialShortReads(benchmark::State& State) {
  const std::int64_t n = State.range(0);
  TBenchFile Data(64 * MiB);
  TFile File(Data.Path(), TFile::OPEN_READ, TFile::SHARE_READ);
  char Buffer[512];
  std::int64_t Position = 0;
  for (auto _ : State) {
    if (Position + n > File.GetSize())
      Position = 0;
    File.Read(Position, Buffer, n);
    Position += n;
    benchmark::DoNotOptimize(Buffer);
  }
  State.SetBytesProcessed(State.iterations() * n);
}
BENCHMARK(BM_SequentialShortReads)->Arg(8)->Arg(64)->Arg(256);

// Short reads at random positions: each refills the cache.
void BM_RandomShortReads(benchmark::State& State) {
  const std::int64_t n = State.range(0);
  TBenchFile Data(64 * MiB);
  TFile File(Data.Path(), TFile::OPEN_READ, TFile::SHARE_READ);
  std::mt19937_64 Random(1);
  std::uniform_int_distribution<std::int64_t> Positions(0, File.GetSize() - 2048);
  char Buffer[512];
  for (auto _ : State) {
    File.Read(Positions(Random), Buffer, n);
    benchmark::DoNotOptimize(Buffer);
  }
  State.SetBytesProcessed(State.iterations() * n);
}
BENCHMARK(BM_RandomShortReads)->Arg(8)->Arg(256);

// Short writes one after another: collected in the 16384-byte buffer.
void BM_SequentialShortWrites(benchmark::State& State) {
  const std::int64_t n = State.range(0);
  TBenchFile Data(64 * MiB);
  TFile File(Data.Path(), TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  std::vector<char> Buffer(static_cast<size_t>(n), 'w');
  std::int64_t Position = 0;
  for (auto _ : State) {
    if (Position + n + 16384 > File.GetSize())
      Position = 0;
    File.Write(Position, Buffer.data(), n).Ignore();
    Position += n;
  }
  File.Flush();
  State.SetBytesProcessed(State.iterations() * n);
}
BENCHMARK(BM_SequentialShortWrites)->Arg(8)->Arg(64)->Arg(1024);

// Alternating short reads and writes near one another, as a record editor does.
void BM_MixedReadWrite(benchmark::State& State) {
  TBenchFile Data(64 * MiB);
  TFile File(Data.Path(), TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  std::mt19937_64 Random(2);
  std::uniform_int_distribution<std::int64_t> Positions(0, File.GetSize() - 65536);
  char Buffer[64] = {};
  for (auto _ : State) {
    const std::int64_t Position = Positions(Random);
    File.Read(Position, Buffer, 32);
    File.Write(Position + 4096, Buffer, 32).Ignore();
  }
  File.Flush();
  State.SetBytesProcessed(State.iterations() * 64);
}
BENCHMARK(BM_MixedReadWrite);

// Insert and Erase near the start of a 64 MiB file: each moves the whole tail
// through one 2 MiB transfer array.
void BM_InsertErase64MiB(benchmark::State& State) {
  const std::int64_t Gap = State.range(0);
  TBenchFile Data(64 * MiB);
  TFile File(Data.Path(), TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  const std::int64_t Tail = File.GetSize() - 1000;
  for (auto _ : State) {
    if (!File.Insert(1000, Gap))
      State.SkipWithError("Insert failed");
    File.Erase(1000, Gap);
  }
  // Each round moves the tail twice: read and written once per move.
  State.SetBytesProcessed(State.iterations() * 2 * Tail);
}
BENCHMARK(BM_InsertErase64MiB)->Arg(4096)->Arg(MiB)->Unit(benchmark::kMillisecond);

// Copy of a 32 MiB range by one byte in both directions (overlapping).
void BM_Copy32MiB(benchmark::State& State) {
  const std::int64_t Shift = State.range(0);
  TBenchFile Data(64 * MiB);
  TFile File(Data.Path(), TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  for (auto _ : State)
    File.Copy(16 * MiB, 16 * MiB + Shift, 32 * MiB);
  State.SetBytesProcessed(State.iterations() * 32 * MiB);
}
BENCHMARK(BM_Copy32MiB)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

} // namespace
