#include "Include/Cpp/Compression/Huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Utils/LittleEndian.h"
#include "Include/Cpp/Utils/Progress.h"

namespace Compression {

namespace {

[[noreturn]] void CorruptData() {
  THROW_EXCEPTION(ECorruptDataError, "The compressed data was corrupt.", "CorruptData");
}

// Counts are kept in 64 bits: a hostile stream may declare counts whose sum
// does not fit the 32 bits the format's lengths use.
using TCounts = std::array<std::int64_t, 256>;

struct THuffmanNode {
  std::unique_ptr<THuffmanNode> Left;  // branch on bit 0
  std::unique_ptr<THuffmanNode> Right; // branch on bit 1
  std::int64_t Count = 0;
  unsigned char Value = 0;

  bool IsLeaf() const { return !Left; }
};

void CheckNode(const THuffmanNode* Node) {
  if (Node == nullptr)
    _assert("Node!=NULL", SOURCE_MODULE_NAME, __LINE__);
}

// The tree the stream format fixes: leaves queued in ascending byte value, and
// every node queued behind all nodes whose count is smaller or equal, so ties
// go to the node queued first. Null when no count is positive.
std::unique_ptr<THuffmanNode> BuildTree(const TCounts& Counts) {
  std::vector<std::unique_ptr<THuffmanNode>> Queue;
  Queue.reserve(512);
  std::size_t Head = 0;
  const auto Insert = [&](std::unique_ptr<THuffmanNode> Node) {
    const auto Behind = std::upper_bound(
        Queue.begin() + static_cast<std::ptrdiff_t>(Head), Queue.end(), Node->Count,
        [](std::int64_t Key, const std::unique_ptr<THuffmanNode>& Other) {
          return Key < Other->Count;
        });
    Queue.insert(Behind, std::move(Node));
  };
  for (int Value = 0; Value < 256; ++Value) {
    if (Counts[Value] > 0) {
      auto Leaf = std::make_unique<THuffmanNode>();
      Leaf->Count = Counts[Value];
      Leaf->Value = static_cast<unsigned char>(Value);
      Insert(std::move(Leaf));
    }
  }
  if (Queue.empty())
    return nullptr;
  while (Queue.size() - Head > 1) {
    auto Inner = std::make_unique<THuffmanNode>();
    Inner->Left = std::move(Queue[Head++]);
    Inner->Right = std::move(Queue[Head++]);
    Inner->Count = Inner->Left->Count + Inner->Right->Count;
    Insert(std::move(Inner));
  }
  return std::move(Queue[Head]);
}

// Code bits of one byte value; bit k is the branch taken at depth k.
struct TTranslator {
  std::int32_t BitCount = 0;
  std::uint32_t Bits = 0;

  void AddDirection(bool Right) {
    if (BitCount == 32)
      THROW_EXCEPTION(Exceptions::EException, "To many bits.", "TTranslator::AddDirection");
    if (Right)
      Bits |= std::uint32_t(1) << BitCount;
    ++BitCount;
  }
};

using TCodeTable = std::array<TTranslator, 256>;

void AssignCodes(const THuffmanNode* Node, TTranslator Code, TCodeTable& Codes) {
  CheckNode(Node);
  if (Node->IsLeaf()) {
    Codes[Node->Value] = Code;
    return;
  }
  TTranslator LeftCode = Code;
  LeftCode.AddDirection(false);
  AssignCodes(Node->Left.get(), LeftCode, Codes);
  TTranslator RightCode = Code;
  RightCode.AddDirection(true);
  AssignCodes(Node->Right.get(), RightCode, Codes);
}

void AssignCodes(const THuffmanNode* Tree, TCodeTable& Codes) {
  if (Tree == nullptr)
    _assert("Tree!=NULL", SOURCE_MODULE_NAME, __LINE__);
  if (Tree->IsLeaf()) {
    Codes[Tree->Value] = TTranslator{1, 0};
    return;
  }
  AssignCodes(Tree, TTranslator{}, Codes);
}

// Sum of depth x count over the leaves.
std::int64_t CodeBits(const THuffmanNode* Node, std::int64_t Depth) {
  CheckNode(Node);
  if (Node->IsLeaf())
    return Depth * Node->Count;
  return CodeBits(Node->Left.get(), Depth + 1) + CodeBits(Node->Right.get(), Depth + 1);
}

// The counting pass, a progress level of its own.
void CountBytes(const unsigned char* Data, int Size, TCounts& Counts,
                Progress::TProgress& Progress) {
  Counts.fill(0);
  Progress.Begin(static_cast<std::uint32_t>(Size));
  for (int Index = 0; Index < Size; ++Index) {
    ++Counts[Data[Index]];
    Progress.Advance(1);
  }
  Progress.End();
}

int DistinctValues(const TCounts& Counts) {
  return static_cast<int>(
      std::count_if(Counts.begin(), Counts.end(), [](std::int64_t Count) { return Count > 0; }));
}

// 5 x N + ceil(B / 8) + 6; the length must fit the int the interface returns.
int StreamSize(const TCounts& Counts, const THuffmanNode* Tree, const char* Function) {
  const std::int64_t Bits = Tree->IsLeaf() ? Tree->Count : CodeBits(Tree, 0);
  const std::int64_t Size =
      5 * std::int64_t(DistinctValues(Counts)) + Bits / 8 + 6 + (Bits % 8 != 0 ? 1 : 0);
  if (Size > INT_MAX)
    THROW_EXCEPTION(Exceptions::EException, "The data is too large to compress.", Function);
  return static_cast<int>(Size);
}

// Table-driven decoding. The next TableBits bits of the stream, least
// significant first, are an index whose low bits are the next code itself:
// - MSingle names that code's byte and length, or, for a code longer than the
//   table, the inner node reached after TableBits branches (Length 0);
// - MPairs names the next two bytes at once when both codes fit the index,
//   which halves the table look-ups on text.
constexpr int TableBits = 12;
constexpr std::uint64_t TableMask = (std::uint64_t(1) << TableBits) - 1;

struct TDecodeNode {
  std::int32_t Child[2]; // -1 in a leaf
  unsigned char Value;
};

struct TSingleEntry {
  std::uint16_t Node;
  unsigned char Value;
  unsigned char Length;
};

struct TPairEntry {
  unsigned char Values[2];
  unsigned char Count; // bytes decoded, 0 when the first code is longer than the table
  unsigned char Length;
};

std::uint64_t Load64(const unsigned char* At) {
  std::uint64_t Word;
  std::memcpy(&Word, At, 8);
  if constexpr (std::endian::native == std::endian::big)
    Word = __builtin_bswap64(Word);
  return Word;
}

class TDecoder {
public:
  TDecoder(const THuffmanNode* Tree, const unsigned char* Area, std::int64_t AreaBytes)
      : MArea(Area), MAreaBytes(AreaBytes), MAreaBits(8 * static_cast<std::uint64_t>(AreaBytes)) {
    Flatten(Tree);
    Fill(0, 0, 0);
    for (std::uint32_t Index = 0; Index <= TableMask; ++Index) {
      const TSingleEntry& First = MSingle[Index];
      TPairEntry& Pair = MPairs[Index];
      Pair = TPairEntry{
          {First.Value, 0}, static_cast<unsigned char>(First.Length != 0 ? 1 : 0), First.Length};
      if (First.Length == 0)
        continue;
      // The index holds TableBits - Length bits of the second code; its entry
      // is only valid when the code needs no more than those.
      const TSingleEntry& Second = MSingle[Index >> First.Length];
      if (Second.Length != 0 && First.Length + Second.Length <= TableBits) {
        Pair.Values[1] = Second.Value;
        Pair.Count = 2;
        Pair.Length = static_cast<unsigned char>(First.Length + Second.Length);
      }
    }
  }

  // Decodes Length bytes; no bit outside the code area is ever used.
  void Decode(unsigned char* Out, std::int64_t Length) const {
    std::uint64_t Cursor = 0;
    std::int64_t Done = 0;
    // While eight whole bytes lie at the cursor, the word holds at least 57
    // bits: four pair look-ups of at most TableBits bits each.
    while (Done + 8 <= Length && static_cast<std::int64_t>(Cursor >> 3) + 8 <= MAreaBytes) {
      std::uint64_t Word = Load64(MArea + (Cursor >> 3)) >> (Cursor & 7);
      unsigned Used = 0;
      for (int Lookup = 0; Lookup < 4; ++Lookup) {
        const TPairEntry Pair = MPairs[Word & TableMask];
        if (Pair.Count == 0)
          break;
        std::memcpy(Out + Done, Pair.Values, 2);
        Done += Pair.Count;
        Word >>= Pair.Length;
        Used += Pair.Length;
      }
      Cursor += Used;
      if (Used == 0)
        Out[Done++] = DecodeOne(Cursor);
    }
    while (Done < Length)
      Out[Done++] = DecodeOne(Cursor);
  }

private:
  const unsigned char* MArea;
  std::int64_t MAreaBytes;
  std::uint64_t MAreaBits;
  std::vector<TDecodeNode> MNodes;
  std::array<TSingleEntry, std::size_t(1) << TableBits> MSingle{};
  std::array<TPairEntry, std::size_t(1) << TableBits> MPairs{};

  std::int32_t Flatten(const THuffmanNode* Node) {
    CheckNode(Node);
    const auto Index = static_cast<std::int32_t>(MNodes.size());
    MNodes.push_back(TDecodeNode{{-1, -1}, Node->Value});
    if (!Node->IsLeaf()) {
      const std::int32_t Left = Flatten(Node->Left.get());
      const std::int32_t Right = Flatten(Node->Right.get());
      MNodes[Index].Child[0] = Left;
      MNodes[Index].Child[1] = Right;
    }
    return Index;
  }

  void Fill(std::int32_t Node, int Depth, std::uint32_t Code) {
    const TDecodeNode& Current = MNodes[Node];
    if (Current.Child[0] < 0) {
      for (std::uint32_t High = 0; High < (std::uint32_t(1) << (TableBits - Depth)); ++High)
        MSingle[Code | High << Depth] =
            TSingleEntry{0, Current.Value, static_cast<unsigned char>(Depth)};
    } else if (Depth == TableBits) {
      MSingle[Code] = TSingleEntry{static_cast<std::uint16_t>(Node), 0, 0};
    } else {
      Fill(Current.Child[0], Depth + 1, Code);
      Fill(Current.Child[1], Depth + 1, Code | std::uint32_t(1) << Depth);
    }
  }

  // One code at the cursor, every bit checked: what lies past the area reads
  // as 0 bits in the look-up, and a code that needed them is corrupt.
  unsigned char DecodeOne(std::uint64_t& Cursor) const {
    std::uint64_t Word = 0;
    for (std::int64_t Byte = static_cast<std::int64_t>(Cursor >> 3), Shift = 0;
         Byte < MAreaBytes && Shift < 64; ++Byte, Shift += 8)
      Word |= std::uint64_t(MArea[Byte]) << Shift;
    const TSingleEntry Entry = MSingle[(Word >> (Cursor & 7)) & TableMask];
    const std::uint64_t Needed = Entry.Length != 0 ? Entry.Length : TableBits;
    if (Cursor + Needed > MAreaBits)
      CorruptData();
    Cursor += Needed;
    return Entry.Length != 0 ? Entry.Value : Walk(Entry.Node, Cursor);
  }

  // Branch by branch from Node, for the rare codes longer than the table.
  unsigned char Walk(std::int32_t Node, std::uint64_t& Cursor) const {
    while (MNodes[Node].Child[0] >= 0) {
      if (static_cast<std::int64_t>(Cursor >> 3) >= MAreaBytes)
        CorruptData();
      const int Bit = (MArea[Cursor >> 3] >> (Cursor & 7)) & 1;
      Node = MNodes[Node].Child[Bit];
      ++Cursor;
    }
    return MNodes[Node].Value;
  }
};

} // namespace

namespace {

// Codes Size bytes at Data into the stream that Allocate(length) gives room
// for, zero-filled, and returns the stream's length.
template <class TAllocate>
int Encode(const unsigned char* Data, int Size, Progress::TProgress& Progress,
           TAllocate&& Allocate) {
  // Only this level is ended, on every exit: the caller's levels stay.
  Progress::TProgressLevel Level(Progress, static_cast<std::uint32_t>(Size),
                                 static_cast<std::uint8_t>(86));
  Progress.SetSubProgress(14);
  TCounts Counts;
  CountBytes(Data, Size, Counts, Progress);
  const std::unique_ptr<THuffmanNode> Tree = BuildTree(Counts);
  const int StreamLength = StreamSize(Counts, Tree.get(), "THuffman::Compress");

  unsigned char* const Stream = Allocate(StreamLength);
  Utils::StoreLittleEndian(Stream, static_cast<unsigned>(DistinctValues(Counts)), 2);
  unsigned char* Out = Stream + 2;
  for (int Value = 0; Value < 256; ++Value) {
    if (Counts[Value] > 0) {
      Out[0] = static_cast<unsigned char>(Value);
      Utils::StoreLittleEndian(Out + 1, static_cast<std::uint32_t>(Counts[Value]), 4);
      Out += 5;
    }
  }
  Utils::StoreLittleEndian(Out, static_cast<std::uint32_t>(Size), 4);
  Out += 4;

  TCodeTable Codes{};
  AssignCodes(Tree.get(), Codes);
  // Whole 32-bit words leave the accumulator as soon as they are complete;
  // the array is exactly as long as the code bits need.
  std::uint64_t Pending = 0;
  int PendingBits = 0;
  for (int Index = 0; Index < Size; ++Index) {
    const TTranslator& Code = Codes[Data[Index]];
    Pending |= std::uint64_t(Code.Bits) << PendingBits;
    PendingBits += Code.BitCount;
    if (PendingBits >= 32) {
      Utils::StoreLittleEndian(Out, static_cast<std::uint32_t>(Pending), 4);
      Out += 4;
      Pending >>= 32;
      PendingBits -= 32;
    }
    Progress.Advance(1);
  }
  for (; PendingBits > 0; PendingBits -= 8, Pending >>= 8)
    *Out++ = static_cast<unsigned char>(Pending);

  Level.End();
  return StreamLength;
}

} // namespace

unsigned char* THuffman::Compress(const unsigned char* Data, int Size, int& CompressedSize,
                                  Progress::TProgress& Progress) {
  if (Size < 1) {
    CompressedSize = 0;
    return nullptr;
  }
  std::unique_ptr<unsigned char[]> Stream;
  CompressedSize = Encode(Data, Size, Progress, [&](int Length) {
    Stream.reset(new unsigned char[Length]);
    std::memset(Stream.get(), 0, static_cast<std::size_t>(Length));
    return Stream.get();
  });
  return Stream.release();
}

std::string THuffman::CompressToString(const unsigned char* Data, int Size,
                                       Progress::TProgress& Progress) {
  // Straight into the string: no second buffer and no copy.
  std::string Stream;
  if (Size < 1)
    return Stream;
  Encode(Data, Size, Progress, [&](int Length) {
    Stream.resize(static_cast<std::size_t>(Length));
    return reinterpret_cast<unsigned char*>(Stream.data());
  });
  return Stream;
}

int THuffman::GetCompressedSize(const unsigned char* Data, int Size,
                                Progress::TProgress& Progress) {
  if (Size < 1)
    return 0;
  TCounts Counts;
  CountBytes(Data, Size, Counts, Progress);
  const std::unique_ptr<THuffmanNode> Tree = BuildTree(Counts);
  return StreamSize(Counts, Tree.get(), "THuffman::GetCompressedSize");
}

namespace {

// What the front of a stream says, checked before anything is allocated.
struct TStreamHeader {
  std::unique_ptr<THuffmanNode> Tree;
  std::uint32_t Length = 0;
  const unsigned char* Area = nullptr;
  std::int64_t AreaBytes = 0;
};

TStreamHeader ReadHeader(const unsigned char* Data, int Size) {
  if (Data == nullptr || Size < 2)
    CorruptData();
  const int Entries = static_cast<int>(Utils::LoadLittleEndian(Data, 2));
  std::int64_t Index = 2;
  TCounts Counts{};
  for (int Entry = 0; Entry < Entries; ++Entry) {
    if (Index + 5 > Size)
      CorruptData();
    // A later entry for a value replaces an earlier one; a count that is 0
    // or has its top bit set is no count at all.
    Counts[Data[Index]] = static_cast<std::int32_t>(Utils::LoadLittleEndian(Data + Index + 1, 4));
    Index += 5;
  }
  std::int64_t Sum = 0;
  for (const std::int64_t Count : Counts)
    Sum += Count > 0 ? Count : 0;
  if (Sum == 0 || Sum > INT_MAX)
    CorruptData();
  TStreamHeader Header;
  Header.Tree = BuildTree(Counts);

  if (Index + 4 > Size)
    CorruptData();
  Header.Length = static_cast<std::uint32_t>(Utils::LoadLittleEndian(Data + Index, 4));
  Index += 4;
  // Every byte takes at least one code bit, also when the tree is a single
  // leaf (one 0 bit each): a length the code area cannot hold means a cut or
  // forged stream, and is refused before anything is allocated.
  Header.Area = Data + Index;
  Header.AreaBytes = Size - Index;
  if (Header.Length > INT_MAX || static_cast<std::int64_t>(Header.Length) > 8 * Header.AreaBytes)
    CorruptData();
  return Header;
}

void DecodeInto(const TStreamHeader& Header, unsigned char* Output) {
  if (Header.Tree->IsLeaf())
    std::memset(Output, Header.Tree->Value, Header.Length);
  else
    TDecoder(Header.Tree.get(), Header.Area, Header.AreaBytes).Decode(Output, Header.Length);
}

} // namespace

unsigned char* THuffman::Decompress(const unsigned char* Data, int Size, int& DecompressedSize,
                                    Progress::TProgress& /*Progress*/) {
  const TStreamHeader Header = ReadHeader(Data, Size);
  std::unique_ptr<unsigned char[]> Output(new unsigned char[Header.Length]);
  DecodeInto(Header, Output.get());
  DecompressedSize = static_cast<int>(Header.Length);
  return Output.release();
}

std::string THuffman::Decompress(const unsigned char* Data, int Size,
                                 Progress::TProgress& /*Progress*/) {
  // Straight into the string: no second buffer and no copy.
  const TStreamHeader Header = ReadHeader(Data, Size);
  std::string Output(Header.Length, '\0');
  DecodeInto(Header, reinterpret_cast<unsigned char*>(Output.data()));
  return Output;
}

int THuffman::DecompressInto(const unsigned char* Data, int Size,
                             const std::function<unsigned char*(int Length)>& Room) {
  const TStreamHeader Header = ReadHeader(Data, Size);
  const int Length = static_cast<int>(Header.Length);
  DecodeInto(Header, Room(Length));
  return Length;
}

} // namespace Compression
