/*
 * Decodes a Huffman-coded byte stream without tables, to check another decoder against. It reads a
 * table of byte counts, then builds the code tree by repeatedly joining the two lowest-count nodes
 * of an ordered queue. It then reads the symbol count and walks the tree one bit per step. Any
 * truncated or inconsistent input gives nullopt.
 */
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

// A plain decoder of the Huffman stream, written for checking the library's
// table-driven one: it builds the tree with a linear queue and walks it bit by
// bit. Empty when the stream does not decode.
namespace HuffmanReference {

inline std::optional<std::string> Decode(const unsigned char* Data, std::size_t Size) {
  if (Size < 2)
    return std::nullopt;
  // The table size is 16-bit little-endian. Each entry is 5 bytes: the byte value, then its 32-bit
  // little-endian count.
  std::size_t Entries = Data[0] + 256u * Data[1];
  std::size_t At = 2;
  long long Counts[256] = {};
  for (std::size_t Entry = 0; Entry < Entries; ++Entry) {
    if (At + 5 > Size)
      return std::nullopt;
    std::uint32_t Count = 0;
    for (int Byte = 3; Byte >= 0; --Byte)
      Count = Count << 8 | Data[At + 1 + static_cast<std::size_t>(Byte)];
    // Counts with the top bit set turn negative and are skipped below. A repeated value keeps its
    // last count.
    Counts[Data[At]] = static_cast<std::int32_t>(Count);
    At += 5;
  }

  struct TNode {
    long long Count;
    int Left, Right; // -1 in a leaf
    unsigned char Value;
  };
  std::vector<TNode> Nodes;
  std::list<int> Queue; // node indices, ascending count, stable among equals
  // Each node goes behind all nodes of equal or smaller count, so ties keep insertion order, which
  // fixes the tree's shape.
  const auto Insert = [&](int Node) {
    auto Behind = Queue.begin();
    while (Behind != Queue.end() && Nodes[static_cast<std::size_t>(*Behind)].Count <=
                                        Nodes[static_cast<std::size_t>(Node)].Count)
      ++Behind;
    Queue.insert(Behind, Node);
  };
  long long Sum = 0;
  for (int Value = 0; Value < 256; ++Value) {
    if (Counts[Value] > 0) {
      Sum += Counts[Value];
      Nodes.push_back({Counts[Value], -1, -1, static_cast<unsigned char>(Value)});
      Insert(static_cast<int>(Nodes.size()) - 1);
    }
  }
  // Capping the sum at INT_MAX bounds every combined count. A table with no positive count is
  // refused.
  if (Sum == 0 || Sum > INT_MAX)
    return std::nullopt;
  while (Queue.size() > 1) {
    const int A = Queue.front();
    Queue.pop_front();
    const int B = Queue.front();
    Queue.pop_front();
    // The lower-count node becomes the left child, reached by a 0 bit.
    Nodes.push_back(
        {Nodes[static_cast<std::size_t>(A)].Count + Nodes[static_cast<std::size_t>(B)].Count, A, B,
         0});
    Insert(static_cast<int>(Nodes.size()) - 1);
  }
  const int Root = Queue.front();

  if (At + 4 > Size)
    return std::nullopt;
  std::uint32_t Length = 0;
  for (int Byte = 3; Byte >= 0; --Byte)
    Length = Length << 8 | Data[At + static_cast<std::size_t>(Byte)];
  At += 4;
  // With a single symbol, the root is a leaf and decoding reads no bits.
  if (Length > INT_MAX || Length > 8 * (Size - At))
    return std::nullopt;

  std::string Out;
  std::size_t Bit = 8 * At;
  for (std::uint32_t Index = 0; Index < Length; ++Index) {
    int Node = Root;
    while (Nodes[static_cast<std::size_t>(Node)].Left >= 0) {
      if (Bit / 8 >= Size)
        return std::nullopt;
      // Bits are read from the least significant end of each byte, so bit 9 is bit 1 of byte 1.
      const bool Set = (Data[Bit / 8] >> (Bit % 8)) & 1;
      Node = Set ? Nodes[static_cast<std::size_t>(Node)].Right
                 : Nodes[static_cast<std::size_t>(Node)].Left;
      ++Bit;
    }
    Out.push_back(static_cast<char>(Nodes[static_cast<std::size_t>(Node)].Value));
  }
  return Out;
}

} // namespace HuffmanReference
