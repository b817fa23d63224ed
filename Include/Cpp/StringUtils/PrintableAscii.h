#pragma once

// Scans for printable ASCII, eight bytes at a time where a text is long
// enough: most texts of a project are nothing else, and the readers check
// every one of them. Printable ASCII is every byte from the blank (0x20) to
// the tilde (0x7E), DEL (0x7F) being a control character: text that XML takes
// as it stands, on one line, and valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace StringUtils {

constexpr bool IsPrintableAsciiByte(char C) {
  return static_cast<unsigned char>(C) - 0x20u < 0x5Fu;
}

namespace AsciiWords {

inline constexpr std::uint64_t Ones = 0x0101010101010101u;
inline constexpr std::uint64_t Highs = 0x8080808080808080u;
inline constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;

inline std::uint64_t Load(const char* At) {
  std::uint64_t Word;
  std::memcpy(&Word, At, sizeof Word);
  return Word;
}

// Whether all eight bytes are printable. A byte below the blank borrows into
// its own high bit; one from 0x80 up has it set; DEL carries into it. The
// borrow and the carry may also make a byte beside such a byte look bad,
// never a bad byte look good: the callers go on byte by byte from there.
inline bool IsPrintable(std::uint64_t Word) {
  return (((Word - Ones * 0x20) | Word | (Word + Ones)) & Highs) == 0;
}

// The high bit set in every byte that is a blank, and in no other.
inline std::uint64_t Blanks(std::uint64_t Word) {
  const std::uint64_t Zeroed = Word ^ (Ones * 0x20);
  return ~(((Zeroed & Low7) + Low7) | Zeroed | Low7);
}

} // namespace AsciiWords

// The number of bytes at the start of Text that are printable ASCII.
inline std::size_t PrintableAsciiLength(std::string_view Text) {
  const std::size_t Size = Text.size();
  std::size_t Index = 0;
  while (Index + 8 <= Size && AsciiWords::IsPrintable(AsciiWords::Load(Text.data() + Index)))
    Index += 8;
  while (Index < Size && IsPrintableAsciiByte(Text[Index]))
    ++Index;
  return Index;
}

inline bool IsPrintableAscii(std::string_view Text) {
  return PrintableAsciiLength(Text) == Text.size();
}

// Whether Text is printable ASCII without two blanks in a row: text that
// collapsing white space leaves as it is once its ends are trimmed. The last
// eight bytes overlap those before them rather than go one by one.
inline bool IsCollapsedPrintableAscii(std::string_view Text) {
  const std::size_t Size = Text.size();
  if (Size < 8) {
    bool AfterBlank = false;
    for (const char C : Text) {
      if (!IsPrintableAsciiByte(C) || (C == ' ' && AfterBlank))
        return false;
      AfterBlank = C == ' ';
    }
    return true;
  }
  // BlankBefore has the high bit of the first byte set where the byte
  // before the eight is a blank.
  const auto IsPlainWord = [&](std::size_t Index) {
    const std::uint64_t Word = AsciiWords::Load(Text.data() + Index);
    if (!AsciiWords::IsPrintable(Word))
      return false;
    const std::uint64_t BlankBefore = Index > 0 && Text[Index - 1] == ' ' ? 0x80 : 0;
    const std::uint64_t Blanks = AsciiWords::Blanks(Word);
    return (Blanks & ((Blanks << 8) | BlankBefore)) == 0;
  };
  for (std::size_t Index = 0; Index + 8 < Size; Index += 8)
    if (!IsPlainWord(Index))
      return false;
  return IsPlainWord(Size - 8);
}

} // namespace StringUtils
