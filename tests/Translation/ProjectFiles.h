#pragma once

// Reading project files byte by byte in tests, independently of the library's
// own readers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"

namespace ProjectFiles {

using TestSupport::FileBytes::Load;
using TestSupport::FileBytes::Store;

inline void Patch(const std::string& Path, std::size_t Position, std::uint64_t Value, int Width) {
  std::string Bytes = TestSupport::ReadWholeFile(Path);
  Store(Bytes, Position, Value, Width);
  TestSupport::WriteWholeFile(Path, Bytes);
}

struct TEntry {
  std::int64_t Position;
  std::int64_t Size;
  bool Deleted;
};

// The address table of the file: block ID to entry.
inline std::map<int, TEntry> Table(const std::string& Bytes) {
  const std::size_t Position = Load(Bytes, 103, 6);
  const std::uint64_t Count = Load(Bytes, Position, 4);
  std::map<int, TEntry> Entries;
  for (std::uint64_t Index = 0; Index < Count; ++Index) {
    const std::size_t At = Position + 4 + 15 * Index;
    Entries[static_cast<int>(Load(Bytes, At, 4))] = {
        static_cast<std::int64_t>(Load(Bytes, At + 4, 6)),
        static_cast<std::int64_t>(Load(Bytes, At + 10, 4)), Bytes.at(At + 14) != 0};
  }
  return Entries;
}

inline std::string BlockBytes(const std::string& Bytes, int ID) {
  const TEntry Entry = Table(Bytes).at(ID);
  return Bytes.substr(static_cast<std::size_t>(Entry.Position),
                      static_cast<std::size_t>(Entry.Size));
}

// The text of an item block.
inline std::string BlockText(const std::string& Bytes, int ID) {
  Compression::THuffman Huffman;
  return Huffman.Decompress(BlockBytes(Bytes, ID));
}

inline std::string Compress(const std::string& Text) {
  Compression::THuffman Huffman;
  int Length = 0;
  std::unique_ptr<unsigned char[]> Data(Huffman.Compress(Text, Length));
  return std::string(reinterpret_cast<const char*>(Data.get()), static_cast<std::size_t>(Length));
}

// The file with block ID holding Block instead: the block moves to where the
// table was, the table behind it, and the header follows.
inline std::string ReplaceBlock(const std::string& Bytes, int ID, const std::string& Block) {
  std::string Result = Bytes;
  const std::size_t TablePosition = Load(Bytes, 103, 6);
  std::string TableBlock = Bytes.substr(TablePosition);
  const std::uint64_t Count = Load(TableBlock, 0, 4);
  for (std::uint64_t Index = 0; Index < Count; ++Index)
    if (static_cast<int>(Load(TableBlock, 4 + 15 * Index, 4)) == ID) {
      Store(TableBlock, 4 + 15 * Index + 4, TablePosition, 6);
      Store(TableBlock, 4 + 15 * Index + 10, Block.size(), 4);
    }
  Result.resize(TablePosition);
  Result += Block;
  Store(Result, 103, Result.size(), 6);
  Result += TableBlock;
  Store(Result, 14, Result.size(), 6);
  return Result;
}

// The checksum as the file format defines it, computed here on its own.
inline std::uint64_t Sum(const std::string& Bytes, std::size_t Offset) {
  std::uint64_t Total = 0;
  std::size_t Position = Offset;
  for (; Position + 4 <= Bytes.size(); Position += 4)
    Total += Load(Bytes, Position, 4);
  for (; Position < Bytes.size(); ++Position)
    Total += static_cast<unsigned char>(Bytes[Position]);
  return Total;
}

// A new project file written and closed, for tests that read or damage it.
inline std::string NewProjectFile(const TestSupport::TScratchFolder& Folder,
                                  const std::string& Name = "new.ctrprj") {
  const std::string Path = Folder / Name;
  Translation::TTranslationProject Project(Path, "en");
  Project.Close();
  return Path;
}

} // namespace ProjectFiles
