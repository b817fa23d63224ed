#pragma once

// The languages of a language database (".cldb") read back independently of
// its writer: after the header, a directory of languages (the count in byte
// 96, then ten bytes each from byte 99: the code, the offset and the size of
// its table) and per language a table of key and text strings, each ended by
// a zero byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"

namespace TestSupport {

struct TLanguageTable {
  std::string Code;
  std::vector<std::pair<std::string, std::string>> Strings; // key, text
};

inline std::vector<TLanguageTable> ReadLanguageDatabase(const std::string& Bytes) {
  using FileBytes::Load;
  std::vector<TLanguageTable> Tables;
  const std::size_t Count = Load(Bytes, 96, 1);
  for (std::size_t Index = 0; Index < Count; ++Index) {
    const std::size_t Entry = 99 + 10 * Index;
    const std::size_t Offset = Load(Bytes, Entry + 2, 4);
    const std::size_t Size = Load(Bytes, Entry + 6, 4);
    TLanguageTable Table{Bytes.substr(Entry, 2), {}};
    const std::string Block = Bytes.substr(Offset, Size);
    std::size_t Position = 0;
    while (Position < Block.size()) {
      const std::size_t KeyEnd = Block.find('\0', Position);
      const std::size_t TextStart = KeyEnd == std::string::npos ? Block.size() : KeyEnd + 1;
      std::size_t TextEnd = Block.find('\0', TextStart);
      if (TextEnd == std::string::npos)
        TextEnd = Block.size();
      Table.Strings.emplace_back(
          Block.substr(Position, KeyEnd - Position),
          TextStart < Block.size() ? Block.substr(TextStart, TextEnd - TextStart) : "");
      Position = TextEnd + 1;
    }
    Tables.push_back(std::move(Table));
  }
  return Tables;
}

// The checksum a database must hold at byte 16: the bytes from 24 on as
// 32-bit little-endian words, the last one to three bytes one by one.
inline std::uint64_t LanguageDatabaseCheckSum(const std::string& Bytes) {
  std::uint64_t Sum = 0;
  std::size_t Position = 24;
  for (; Position + 4 <= Bytes.size(); Position += 4)
    Sum += FileBytes::Load(Bytes, Position, 4);
  for (; Position < Bytes.size(); ++Position)
    Sum += static_cast<unsigned char>(Bytes[Position]);
  return Sum;
}

} // namespace TestSupport
