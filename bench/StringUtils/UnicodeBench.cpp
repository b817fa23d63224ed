/*
 * Measures the throughput of the Unicode conversions and of upper-casing and trimming on one
 * generated mixed text at two sizes, 64 bytes and 64 KiB (64 << 10 = 65536). Each benchmark builds
 * its input once, before the timed loop. It then calls the function under test in every iteration
 * and passes the result to DoNotOptimize so that the call is kept. The bytes reported per
 * iteration are the size of the input that was converted.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"

namespace {

// A mixed text of ASCII, two- and three-byte characters, about Size bytes.
std::string MixedText(std::size_t Size) {
  const std::string Piece = "Translation caf\xC3\xA9 \xE2\x82\xAC 100 Gr\xC3\xBC\xC3\x9F"
                            "e\r\n";
  std::string Text;
  // The piece is 35 bytes and is appended whole, so the text may pass Size by up to 34 bytes: 64
  // gives 70 bytes, and 65536 gives 1873 pieces, or 65555 bytes.
  while (Text.size() < Size)
    Text += Piece;
  return Text;
}

void BM_UTF8ToUTF16(benchmark::State& State) {
  const std::string Text = MixedText(std::size_t(State.range(0)));
  for (auto _ : State)
    benchmark::DoNotOptimize(Unicode::UTF8ToUTF16(Text));
  State.SetBytesProcessed(State.iterations() * std::int64_t(Text.size()));
}
BENCHMARK(BM_UTF8ToUTF16)->Arg(64)->Arg(64 << 10);

void BM_UTF16ToUTF8(benchmark::State& State) {
  const std::u16string Text = Unicode::UTF8ToUTF16(MixedText(std::size_t(State.range(0))));
  for (auto _ : State)
    benchmark::DoNotOptimize(Unicode::UTF16ToUTF8(Text));
  // Two bytes per UTF-16 unit, so the rate is counted in the input's bytes.
  State.SetBytesProcessed(State.iterations() * std::int64_t(2 * Text.size()));
}
BENCHMARK(BM_UTF16ToUTF8)->Arg(64)->Arg(64 << 10);

void BM_AnsiToUTF8(benchmark::State& State) {
  const std::string Text = MixedText(std::size_t(State.range(0)));
  for (auto _ : State)
    benchmark::DoNotOptimize(Unicode::AnsiToUTF8(Text));
  State.SetBytesProcessed(State.iterations() * std::int64_t(Text.size()));
}
BENCHMARK(BM_AnsiToUTF8)->Arg(64)->Arg(64 << 10);

void BM_UTF8ToAnsi(benchmark::State& State) {
  const std::string Text = MixedText(std::size_t(State.range(0)));
  for (auto _ : State)
    benchmark::DoNotOptimize(Unicode::UTF8ToAnsi(Text));
  State.SetBytesProcessed(State.iterations() * std::int64_t(Text.size()));
}
BENCHMARK(BM_UTF8ToAnsi)->Arg(64)->Arg(64 << 10);

void BM_UpperCaseAndTrim(benchmark::State& State) {
  const std::string Text = "  " + MixedText(std::size_t(State.range(0))) + " \xC2\xA0";
  for (auto _ : State) {
    benchmark::DoNotOptimize(StringUtils::UpperCase(Text));
    benchmark::DoNotOptimize(StringUtils::Trim(Text));
  }
  // Both calls take the whole text, so twice its size is counted.
  State.SetBytesProcessed(State.iterations() * std::int64_t(2 * Text.size()));
}
BENCHMARK(BM_UpperCaseAndTrim)->Arg(64)->Arg(64 << 10);

} // namespace
