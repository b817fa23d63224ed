/*
 * Times THuffman on one generated 4 MiB text shaped like a project file: compression, decoding
 * into a fresh array, and decoding through the string overload. The input is built once on first
 * use and shared by all three benchmarks. Each decoding benchmark compresses the input once before
 * its loop, so only the decoding is timed.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Utils/Progress.h"

namespace {

// Text shaped like the item blocks of a project file: forms with components,
// each value per language, with IDs, versions and some longer comments.
std::string ProjectLikeXml(std::size_t Size) {
  // A fixed seed keeps the input, and so the measured ratio, the same on every run.
  std::mt19937 Random(42);
  static const char* const Words[] = {
      "Datei",   "öffnen", "Speichern", "unter",    "Projekt", "Übersetzung", "Sprache",
      "Fenster", "Hilfe",  "Abbrechen", "OK",       "Fehler",  "Warnung",     "File",
      "Open",    "Save",   "as",        "Project",  "Cancel",  "the",         "is",
      "not",     "a",      "valid",     "language", "Select",  "Edit",        "View"};
  // Joins Words_ randomly chosen words with single spaces and no trailing blank.
  const auto Text = [&](unsigned Words_) {
    std::string Result;
    for (unsigned Word = 0; Word < Words_; ++Word)
      Result += std::string(Words[Random() % (sizeof Words / sizeof *Words)]) +
                (Word + 1 < Words_ ? " " : "");
    return Result;
  };
  std::string Xml = "<?xml version='1.0'?>\n<Form ID=\"MainForm\" IDRef=\"1\" Label=\"Main\">\n";
  unsigned IDRef = 2;
  while (Xml.size() < Size) {
    Xml += "<Component ID=\"Button" + std::to_string(IDRef) + "\" IDRef=\"" +
           std::to_string(IDRef) + "\" Type=\"TButton\" Image=\"" + std::to_string(Random() % 40) +
           "\" Rect=\"" + std::to_string(Random() % 600) + "," + std::to_string(Random() % 400) +
           ",75,25\">\n";
    for (const char* Lang : {"", "DE", "FR"})
      Xml += "  <Value Lang=\"" + std::string(Lang) + "\" Version=\"" +
             std::to_string(1 + Random() % 5) + "\">" + Text(1 + Random() % 5) + "</Value>\n";
    if (Random() % 4 == 0)
      Xml += "  <Comment>" + Text(8 + Random() % 20) + "</Comment>\n";
    Xml += "</Component>\n";
    ++IDRef;
  }
  // Components are appended whole until the text reaches Size, and then the last one is cut. The
  // result is exactly Size bytes and may end in the middle of an element.
  Xml.resize(Size);
  return Xml;
}

const std::string& Input() {
  // 4 << 20 is 4,194,304 bytes. Because the variable is static, the text is built on the first
  // call only.
  static const std::string Xml = ProjectLikeXml(4 << 20);
  return Xml;
}

void BM_HuffmanCompress4MiBXml(benchmark::State& State) {
  Compression::THuffman Huffman;
  const std::string& Data = Input();
  int Size = 0;
  for (auto _ : State) {
    Progress::TProgress Progress;
    std::unique_ptr<unsigned char[]> Stream(Huffman.Compress(Data, Size, Progress));
    benchmark::DoNotOptimize(Stream.get());
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Data.size()));
  // Size comes from the last Compress call; a 4,194,304-byte input compressed to 2,097,152 bytes
  // shows 0.5.
  State.counters["ratio"] = static_cast<double>(Size) / static_cast<double>(Data.size());
}
BENCHMARK(BM_HuffmanCompress4MiBXml)->Unit(benchmark::kMillisecond);

// The virtual operation alone: the stream decoded into a new array.
void BM_HuffmanDecompressArray4MiBXml(benchmark::State& State) {
  Compression::THuffman Huffman;
  int Size = 0;
  // Compressed once, outside the timed loop, without a progress object.
  std::unique_ptr<unsigned char[]> Stream(Huffman.Compress(Input(), Size));
  for (auto _ : State) {
    Progress::TProgress Progress;
    int DecompressedSize = 0;
    std::unique_ptr<unsigned char[]> Data(
        Huffman.Decompress(Stream.get(), Size, DecompressedSize, Progress));
    benchmark::DoNotOptimize(Data.get());
  }
  // Throughput is measured against the original 4 MiB, not the compressed size.
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Input().size()));
}
BENCHMARK(BM_HuffmanDecompressArray4MiBXml)->Unit(benchmark::kMillisecond);

// The byte-string road the project reader takes: decoded array, then a copy
// into the string.
void BM_HuffmanDecompress4MiBXml(benchmark::State& State) {
  Compression::THuffman Huffman;
  int Size = 0;
  std::unique_ptr<unsigned char[]> Stream(Huffman.Compress(Input(), Size));
  // The copy into a string is made here so that it is not timed.
  const std::string Compressed(reinterpret_cast<const char*>(Stream.get()),
                               static_cast<std::size_t>(Size));
  for (auto _ : State) {
    std::string Data = Huffman.Decompress(Compressed);
    benchmark::DoNotOptimize(Data.data());
  }
  // Throughput counts the uncompressed bytes produced.
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Input().size()));
}
BENCHMARK(BM_HuffmanDecompress4MiBXml)->Unit(benchmark::kMillisecond);

} // namespace
