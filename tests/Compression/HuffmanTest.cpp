/*
 * Tests THuffman's compression: exact output bytes for worked examples, round trips through its
 * several overloads, the 32-bit code-length limit, progress reporting, and refusal of cut, hostile
 * and randomly damaged streams. All compression in the tests goes through CompressToString, which
 * also checks that Compress, GetCompressedSize and CompressToString agree. All decompression goes
 * through Decompress, which checks that DecompressInto and Decompress accept and refuse the same
 * streams. The damaged-stream test also compares every verdict with a bit-by-bit reference decoder
 * from the test support code.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Utils/Progress.h"
#include "tests/support/HuffmanReference.h"

using Compression::ACompressor;
using Compression::ECorruptDataError;
using Compression::THuffman;

namespace {

// Each int is narrowed to one char, keeping its low eight bits, so entries such as 0xFF come out
// as the single byte 0xFF.
std::string Bytes(std::initializer_list<int> Values) {
  std::string Result;
  for (const int Value : Values)
    Result.push_back(static_cast<char>(Value));
  return Result;
}

// Compresses through the raw operation and checks that the predicted size
// matches what was produced, and that the stream coded straight into a
// string is the same.
std::string CompressToString(const std::string& Data) {
  THuffman Huffman;
  Progress::TProgress Progress;
  // Starts at -1, so a Compress that never writes the size fails the comparison with
  // GetCompressedSize below.
  int Size = -1;
  std::unique_ptr<unsigned char[]> Stream(Huffman.Compress(Data, Size, Progress));
  // A separate progress object, so the size pass starts from an unused progress rather than the
  // one Compress has just ended.
  Progress::TProgress SizeProgress;
  EXPECT_EQ(Huffman.GetCompressedSize(reinterpret_cast<const unsigned char*>(Data.data()),
                                      static_cast<int>(Data.size()), SizeProgress),
            Size);
  const std::string Direct = Huffman.CompressToString(Data);
  // A null stream means there was nothing to compress; the string path must then give an empty
  // string, and so does this helper.
  if (!Stream) {
    EXPECT_EQ(Direct, "");
    return std::string();
  }
  const std::string Result(reinterpret_cast<const char*>(Stream.get()),
                           static_cast<std::size_t>(Size));
  EXPECT_EQ(Direct, Result);
  return Result;
}

// The bytes of Stream, decoded whole and in the caller's own memory alike:
// what one refuses, the other refuses.
std::string Decompress(const std::string& Stream) {
  const auto* Data = reinterpret_cast<const unsigned char*>(Stream.data());
  const int Size = static_cast<int>(Stream.size());
  std::string Own;
  bool OwnRefused = false;
  try {
    // The callback receives the decoded length, sizes Own to it and hands back Own's storage, so
    // the decoder writes straight into the string; the returned length must match that size.
    const int Length = THuffman::DecompressInto(Data, Size, [&Own](int Count) {
      Own.assign(static_cast<std::size_t>(Count), '\0');
      return reinterpret_cast<unsigned char*>(Own.data());
    });
    EXPECT_EQ(static_cast<std::size_t>(Length), Own.size());
  } catch (const ECorruptDataError&) {
    OwnRefused = true;
  }
  THuffman Huffman;
  std::string Whole;
  try {
    Whole = Huffman.Decompress(Stream);
  } catch (const ECorruptDataError&) {
    EXPECT_TRUE(OwnRefused) << "decoded in own memory what Decompress refuses";
    // Rethrown so that callers such as EXPECT_THROW still see the corrupt-data error.
    throw;
  }
  EXPECT_FALSE(OwnRefused) << "refused in own memory what Decompress decodes";
  EXPECT_EQ(Own, Whole);
  return Whole;
}

// Byte values 0, 1, 2, ... with Fibonacci counts 1, 1, 2, 3, 5, ...: every
// join takes the next value and the tree so far, so the two rarest values get
// codes of Values - 1 bits.
std::string FibonacciData(int Values) {
  std::string Data;
  // 64-bit counts because the totals grow quickly: Values = 4 gives 1 + 1 + 2 + 3 = 7 bytes, and
  // Values = 34 gives 14930351 bytes.
  std::uint64_t Previous = 0, Current = 1;
  for (int Value = 0; Value < Values; ++Value) {
    Data.append(Current, static_cast<char>(Value));
    const std::uint64_t Next = Previous + Current;
    Previous = Current;
    Current = Next;
  }
  return Data;
}

// Builds Size bytes of XML-like text from a fixed Seed, so each call with the same arguments gives
// the same data; the word list mixes ASCII words with words holding non-ASCII letters.
std::string ProjectLikeXml(std::size_t Size, unsigned Seed) {
  std::mt19937 Random(Seed);
  static const char* const Words[] = {"Text", "Label",  "Comment", "Form",   "Component", "Caption",
                                      "OK",   "Cancel", "Datei",   "öffnen", "Speichern", "Über"};
  std::string Xml = "<?xml version='1.0'?><Project ID=\"P\">";
  int Id = 1;
  while (Xml.size() < Size) {
    Xml += "<Text ID=\"TXT_" + std::to_string(Id) + "\" IDRef=\"" + std::to_string(Id) +
           "\"><Value Lang=\"DE\" Version=\"" + std::to_string(Random() % 9) + "\">";
    for (unsigned Word = 0, Count = 1 + Random() % 6; Word < Count; ++Word)
      Xml += std::string(Words[Random() % 12]) + " ";
    Xml += "</Value></Text>\n";
    ++Id;
  }
  // The loop can overshoot by up to one element; resizing cuts the text to exactly Size bytes,
  // often in the middle of a tag, which is harmless because only the bytes matter.
  Xml.resize(Size);
  return Xml;
}

} // namespace

// Name becomes the test-name suffix through the instantiation's lambda, so it must be a valid
// identifier.
struct TGoldenStream {
  const char* Name;
  std::string Data;
  std::string Stream;
};

class HuffmanGolden : public testing::TestWithParam<TGoldenStream> {};

// Checks both directions: the data must compress to exactly Stream, and Stream must decode back to
// the data.
TEST_P(HuffmanGolden, CompressesToTheDocumentedBytesAndBack) {
  const TGoldenStream& Golden = GetParam();
  EXPECT_EQ(CompressToString(Golden.Data), Golden.Stream);
  EXPECT_EQ(Decompress(Golden.Stream), Golden.Data);
}

// Each case pairs input data with its expected stream, and the stream comments give the tree and
// codes that produce those bytes.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, HuffmanGolden,
    testing::Values(
        // a and b join first (a left), then c and that node (c left):
        // c = 0, a = 10, b = 11; the bits 1 0 1 1 0 pack into 0x0D.
        TGoldenStream{"abc", "abc", Bytes({0x03, 0x00, 0x61, 1, 0, 0, 0,    0x62, 1, 0, 0,
                                           0,    0x63, 1,    0, 0, 0, 0x03, 0,    0, 0, 0x0D})},
        // A single leaf: one 0 bit per byte.
        TGoldenStream{"aaaa", "aaaa", Bytes({0x01, 0x00, 0x61, 4, 0, 0, 0, 0x04, 0, 0, 0, 0x00})},
        // Ties: a = 0, c = 100, d = 101, b = 110, r = 111; 23 code bits.
        TGoldenStream{"abracadabra", "abracadabra",
                      Bytes({0x05, 0x00, 0x61, 5,    0, 0,    0, 0x62, 2,    0,   0,    0,
                             0x63, 1,    0,    0,    0, 0x64, 1, 0,    0,    0,   0x72, 2,
                             0,    0,    0,    0x0B, 0, 0,    0, 0x76, 0x51, 0x3B})}),
    [](const testing::TestParamInfo<TGoldenStream>& Info) { return Info.param.Name; });

// Every byte value occurs, with counts cycling from 1 to 7. The first two stream bytes must be
// 0x00 0x01, the entry count 256 stored low byte first.
TEST(Huffman, AllByteValuesGiveTheCount256) {
  std::string Data;
  for (int Value = 0; Value < 256; ++Value)
    Data.append(static_cast<std::size_t>(Value % 7 + 1), static_cast<char>(Value));
  const std::string Stream = CompressToString(Data);
  ASSERT_GE(Stream.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(Stream[0]), 0x00);
  EXPECT_EQ(static_cast<unsigned char>(Stream[1]), 0x01);
  EXPECT_EQ(Decompress(Stream), Data);
}

// Goes through the ACompressor interface and its progress-less overloads. The inputs are a single
// byte, embedded zeros, one repeated value, two values, near-incompressible uniform noise, a
// skewed distribution, text and deep Fibonacci codes.
TEST(Huffman, RoundTripsThroughTheByteStringOverloads) {
  std::mt19937 Random(7);
  std::string Uniform(100000, '\0');
  for (char& Byte : Uniform)
    Byte = static_cast<char>(Random());
  std::string Skewed;
  // With p = 0.3 most values are small; the rare large ones wrap through % 256.
  std::geometric_distribution<int> Geometric(0.3);
  for (int Index = 0; Index < 50000; ++Index)
    Skewed.push_back(static_cast<char>(Geometric(Random) % 256));
  const std::vector<std::string> Inputs = {std::string(1, 'x'),
                                           std::string("\0\0a\0", 4),
                                           std::string(1000, '\0'),
                                           "ab",
                                           Uniform,
                                           Skewed,
                                           ProjectLikeXml(200000, 3),
                                           FibonacciData(21)};
  const std::unique_ptr<ACompressor> Compressor(new THuffman);
  for (const std::string& Input : Inputs) {
    int Size = 0;
    std::unique_ptr<unsigned char[]> Stream(Compressor->Compress(Input, Size));
    // Every input is non-empty, so a null stream here is a failure, not the empty case.
    ASSERT_NE(Stream, nullptr);
    const std::string Text(reinterpret_cast<const char*>(Stream.get()),
                           static_cast<std::size_t>(Size));
    EXPECT_EQ(Compressor->Decompress(Text), Input) << "input of " << Input.size() << " bytes";
  }
}

TEST(Huffman, CodesOf32BitsRoundTripAndLongerOnesAreRefused) {
  // 33 values: the longest codes have 32 bits, the most the format allows.
  const std::string Longest = FibonacciData(33);
  const std::string Stream = CompressToString(Longest);
  EXPECT_EQ(Decompress(Stream), Longest);

  // 34 values need a 33-bit code: compressing fails with the plain base
  // exception, while the size alone can still be computed.
  const std::string TooDeep = FibonacciData(34);
  THuffman Huffman;
  Progress::TProgress Progress;
  Progress.Begin(10);
  // A sentinel that the failed compression must leave unchanged.
  int Size = 12345;
  try {
    // Frees the result if compression unexpectedly succeeds.
    delete[] Huffman.Compress(TooDeep, Size, Progress);
    ADD_FAILURE() << "no exception";
  } catch (const ECorruptDataError&) {
    // The corrupt-data handler comes first, so a corrupt-data error is reported as the wrong class
    // instead of reaching the base-class check.
    ADD_FAILURE() << "wrong exception class";
  } catch (const Exceptions::EException& Error) {
    EXPECT_STREQ(Error.what(), "To many bits.");
    EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFunction(), "TTranslator::AddDirection");
    EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFile(), "Include/Cpp/Compression/Huffman");
  }
  EXPECT_EQ(Progress.GetLevelCount(), 1u) << "the caller's level must stay";
  EXPECT_EQ(Size, 12345);
  Progress::TProgress SizeProgress;
  EXPECT_GT(Huffman.GetCompressedSize(reinterpret_cast<const unsigned char*>(TooDeep.data()),
                                      static_cast<int>(TooDeep.size()), SizeProgress),
            0);
}

// Empty input: no stream, a size of 0, and no progress level started, for both the pointer and the
// string overloads.
TEST(Huffman, EmptyInputGivesNoStreamAndLeavesTheProgressAlone) {
  THuffman Huffman;
  Progress::TProgress Progress;
  int Size = 99;
  // A real byte gives a non-null pointer, so only the zero length tests the empty case.
  const unsigned char Byte = 'a';
  EXPECT_EQ(Huffman.Compress(&Byte, 0, Size, Progress), nullptr);
  EXPECT_EQ(Size, 0);
  EXPECT_FALSE(Progress.InProgress());
  EXPECT_EQ(Huffman.GetCompressedSize(&Byte, 0, Progress), 0);
  EXPECT_EQ(Huffman.Compress(std::string(), Size), nullptr);
}

// Two outer levels are open before Compress; both must still be open afterwards. With a fresh
// progress, nothing may stay in progress.
TEST(Huffman, CompressEndsOnlyItsOwnProgressLevel) {
  THuffman Huffman;
  const std::string Data = ProjectLikeXml(5000, 1);
  Progress::TProgress Progress;
  Progress.Begin(100);
  Progress.Begin(100);
  int Size = 0;
  delete[] Huffman.Compress(Data, Size, Progress);
  EXPECT_EQ(Progress.GetLevelCount(), 2u);

  Progress::TProgress Fresh;
  delete[] Huffman.Compress(Data, Size, Fresh);
  EXPECT_FALSE(Fresh.InProgress());
}

// Records each level as it begins: its ticks and the shares it was given.
class TLevelRecorder : public Progress::ALevelChangedEvent {
public:
  // One record per begun level: its index, its tick count, and the PartOfTotal and Share values
  // read when it began.
  struct TBegun {
    std::uint32_t Level, Ticks;
    std::uint8_t PartOfTotal, Share;
  };
  std::vector<TBegun> Begun;
  // Called when a level begins, so the level information is read before any ticks move it.
  void OnLevelChanged(Progress::TProgress& Progress, std::uint32_t Level) override {
    const Progress::TProgress::TLevelInfo& Info = Progress.GetLevel(Level);
    Begun.push_back({Level, Info.TotalTicks, Info.PartOfTotal, Info.Share});
  }
};

// Compress must begin the encoding level first, with one tick per input byte and 86 percent of the
// total. The counting level, with the same tick count and a share of 14, must begin after it as
// level 2.
TEST(Huffman, ProgressCoversTheCountingAndTheEncodingPass) {
  THuffman Huffman;
  const std::string Data = ProjectLikeXml(3000, 2);
  Progress::TProgress Progress;
  TLevelRecorder Recorder;
  Progress.LevelBegunHandler().Add(Recorder);
  int Size = 0;
  delete[] Huffman.Compress(Data, Size, Progress);
  // The encoding pass reaches 86 percent with its own ticks; the counting
  // pass is a sub-level worth the other 14.
  ASSERT_EQ(Recorder.Begun.size(), 2u);
  EXPECT_EQ(Recorder.Begun[0].Level, 1u);
  EXPECT_EQ(Recorder.Begun[0].Ticks, Data.size());
  EXPECT_EQ(Recorder.Begun[0].PartOfTotal, 86);
  EXPECT_EQ(Recorder.Begun[1].Level, 2u);
  EXPECT_EQ(Recorder.Begun[1].Ticks, Data.size());
  EXPECT_EQ(Recorder.Begun[1].PartOfTotal, 100);
  EXPECT_EQ(Recorder.Begun[1].Share, 14);
  EXPECT_FALSE(Progress.InProgress());

  // The size alone: the counting pass only, as a level of its own.
  Recorder.Begun.clear();
  // The same progress, already finished, is reused; the size must equal the bytes Compress
  // produced.
  EXPECT_EQ(Huffman.GetCompressedSize(reinterpret_cast<const unsigned char*>(Data.data()),
                                      static_cast<int>(Data.size()), Progress),
            Size);
  ASSERT_EQ(Recorder.Begun.size(), 1u);
  EXPECT_EQ(Recorder.Begun[0].Ticks, Data.size());
  EXPECT_EQ(Recorder.Begun[0].PartOfTotal, 100);
  EXPECT_FALSE(Progress.InProgress());
}

// A one-byte stream cannot hold a header; besides the message, the last exception record must name
// the error class, the function and the module file.
TEST(Huffman, CorruptDataIsReportedWithTheModulesRecord) {
  try {
    Decompress(std::string(1, '\x01'));
    FAIL() << "no exception";
  } catch (const ECorruptDataError& Error) {
    EXPECT_STREQ(Error.what(), "The compressed data was corrupt.");
    const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
    EXPECT_EQ(Info.GetExceptionName(), "Compression::ECorruptDataError");
    EXPECT_EQ(Info.GetFunction(), "CorruptData");
    EXPECT_EQ(Info.GetFile(), "Include/Cpp/Compression/Huffman");
  }
}

// Every proper prefix of a valid stream, the empty one included, must be refused. The second input
// has a single leaf, so its code area is 35 bits, or five bytes.
TEST(Huffman, EveryCutOfAStreamIsCorrupt) {
  // Each const char* in the list is copied into a std::string.
  for (const std::string Data : {"abracadabra", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    const std::string Stream = CompressToString(Data);
    for (std::size_t Length = 0; Length < Stream.size(); ++Length)
      EXPECT_THROW(Decompress(Stream.substr(0, Length)), ECorruptDataError)
          << Data << " cut to " << Length << " bytes";
  }
}

struct TCorruptStream {
  const char* Name;
  std::string Stream;
};

// Each case is named after the defect in its stream; Decompress runs both decode paths, so both
// must refuse it.
class HuffmanCorrupt : public testing::TestWithParam<TCorruptStream> {};

TEST_P(HuffmanCorrupt, RaisesCorruptDataError) {
  EXPECT_THROW(Decompress(GetParam().Stream), ECorruptDataError);
}

INSTANTIATE_TEST_SUITE_P(
    HostileStreams, HuffmanCorrupt,
    testing::Values(
        TCorruptStream{"NoEntries", Bytes({0x00, 0x00, 1, 0, 0, 0, 0x00})},
        TCorruptStream{"OnlyZeroCount", Bytes({0x01, 0x00, 0x61, 0, 0, 0, 0, 1, 0, 0, 0, 0})},
        TCorruptStream{"OnlyNegativeCount",
                       Bytes({0x01, 0x00, 0x61, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0})},
        TCorruptStream{"CountSumAbove31Bits", Bytes({0x02, 0x00, 0x61, 0xFF, 0xFF, 0xFF, 0x7F, 0x62,
                                                     0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0x00})},
        TCorruptStream{"EntryCountBeyondTheStream", Bytes({0xFF, 0xFF, 0x61, 1, 0, 0, 0})},
        TCorruptStream{"HugeLength",
                       Bytes({0x01, 0x00, 0x61, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})},
        TCorruptStream{"LengthOneBitTooMany",
                       Bytes({0x01, 0x00, 0x61, 4, 0, 0, 0, 0x09, 0, 0, 0, 0x00})},
        TCorruptStream{"CodeNeedsBitsBeyondTheEnd",
                       Bytes({0x03, 0x00, 0x61, 1, 0, 0, 0,    0x62, 1, 0, 0,
                              0,    0x63, 1,    0, 0, 0, 0x08, 0,    0, 0, 0xFF})}),
    [](const testing::TestParamInfo<TCorruptStream>& Info) { return Info.param.Name; });

TEST(Huffman, DecodesEdgeStreamsOfTheFormat) {
  // A length of 8 per code byte is the most a single-leaf stream can hold.
  EXPECT_EQ(Decompress(Bytes({0x01, 0x00, 0x61, 4, 0, 0, 0, 0x08, 0, 0, 0, 0x00})), "aaaaaaaa");
  // A repeated value takes the last count given for it: a = 3, b = 1 gives
  // b = 0, a = 1; "abaa" is 1 0 1 1.
  EXPECT_EQ(Decompress(Bytes({0x03, 0x00, 0x61, 1, 0, 0, 0,    0x62, 1, 0, 0,
                              0,    0x61, 3,    0, 0, 0, 0x04, 0,    0, 0, 0x0D})),
            "abaa");
  // A count with its top bit set adds no leaf: b = 0, c = 1.
  EXPECT_EQ(Decompress(Bytes({0x03, 0x00, 0x61, 1, 0, 0, 0x80, 0x62, 1, 0, 0,
                              0,    0x63, 1,    0, 0, 0, 0x03, 0,    0, 0, 0x05})),
            "cbc");
  // Bytes after the code area are ignored.
  EXPECT_EQ(Decompress(Bytes(
                {0x02, 0x00, 0x61, 1, 0, 0, 0, 0x62, 1, 0, 0, 0, 0x02, 0, 0, 0, 0x02, 0xEE, 0xEE})),
            "ab");
  // A length of 0 gives an empty result, not a failure.
  THuffman Huffman;
  // The unique_ptr frees the result whether or not it is null.
  Progress::TProgress Progress;
  const std::string Empty = Bytes({0x01, 0x00, 0x61, 1, 0, 0, 0, 0, 0, 0, 0});
  // Starts at -1 so the check shows that Decompress wrote the zero.
  int Size = -1;
  std::unique_ptr<unsigned char[]> Array(
      Huffman.Decompress(reinterpret_cast<const unsigned char*>(Empty.data()),
                         static_cast<int>(Empty.size()), Size, Progress));
  EXPECT_EQ(Size, 0);
}

// The library decodes through a table; the reference walks the tree bit by
// bit. On any stream both must fail together or produce the same bytes.
TEST(Huffman, DecodingAgreesWithTheBitByBitWalkOnDamagedStreams) {
  std::mt19937 Random(11);
  // Valid streams from three kinds of data, which the loop below damages.
  std::vector<std::string> Seeds = {CompressToString(ProjectLikeXml(3000, 5)),
                                    CompressToString(FibonacciData(20)),
                                    CompressToString("abracadabra")};
  // Codes longer than 32 bits cannot be compressed but can be stored: 40
  // Fibonacci counts and random code bits.
  std::string Deep = Bytes({40, 0});
  // Counts F(1) to F(40) fit in 32 bits, and their sum, 267914295, stays below 2^31.
  std::uint32_t Previous = 0, Current = 1;
  for (int Value = 0; Value < 40; ++Value) {
    // Each entry is a value byte followed by its four-byte count, low byte first.
    Deep += Bytes({Value, static_cast<int>(Current & 0xFF), static_cast<int>(Current >> 8 & 0xFF),
                   static_cast<int>(Current >> 16 & 0xFF), static_cast<int>(Current >> 24)});
    const std::uint32_t Next = Previous + Current;
    Previous = Current;
    Current = Next;
  }
  // The decoded length, 200, in the same four-byte form, followed by 400 code bytes.
  Deep += Bytes({200, 0, 0, 0});
  for (int Byte = 0; Byte < 400; ++Byte)
    Deep.push_back(static_cast<char>(Random() % 4 == 0 ? Random() : 0xFF));
  Seeds.push_back(Deep);

  // Counts the streams the reference accepts, which guards the threshold at the end.
  int Decoded = 0;
  for (const std::string& Seed : Seeds) {
    // Each round flips between zero and three random bits and, one time in three, cuts the stream
    // to a random length from 0 up to its full size.
    for (int Round = 0; Round < 400; ++Round) {
      std::string Stream = Seed;
      for (unsigned Flip = 0, Flips = Random() % 4; Flip < Flips; ++Flip)
        Stream[Random() % Stream.size()] ^= static_cast<char>(1 << Random() % 8);
      if (Random() % 3 == 0)
        Stream.resize(Random() % (Stream.size() + 1));
      // An empty result from the reference means it refused the stream, so both library paths must
      // then throw.
      const auto Expected = HuffmanReference::Decode(
          reinterpret_cast<const unsigned char*>(Stream.data()), Stream.size());
      if (Expected) {
        ++Decoded;
        EXPECT_EQ(Decompress(Stream), *Expected);
      } else {
        EXPECT_THROW(Decompress(Stream), ECorruptDataError);
      }
    }
  }
  // Ensures the damage is light enough that the comparison of decoded bytes is actually exercised,
  // not only the refusal path.
  EXPECT_GT(Decoded, 100) << "the damage should leave many streams decodable";
}
