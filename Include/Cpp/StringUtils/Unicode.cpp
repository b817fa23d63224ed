/*
 * Converts between UTF-8 and UTF-16 and tests UTF-8 and XML characters. WellFormedUTF8Length is
 * the strict one-character decoder that AnsiToUTF16, IsWellFormedUTF8 and ReplaceMalformedUTF8
 * reach through DecodeAt. UTF8ToUTF16 decodes on its own, more loosely and never failing, and
 * AppendUTF8 is the shared encoder. UTF8ToAnsi and AnsiToUTF8 chain two conversions through an
 * intermediate UTF-16 string.
 */
#include "Include/Cpp/StringUtils/Unicode.h"

namespace {

// Question marks what UTF8ToUTF16 cannot decode; Replacement stands for lone surrogates and for
// the bytes ReplaceMalformedUTF8 rejects.
constexpr char16_t Question = u'?';
constexpr char16_t Replacement = 0xFFFD;

unsigned char ByteAt(const std::string& Text, std::size_t Position) {
  return static_cast<unsigned char>(Text[Position]);
}

bool IsContinuation(unsigned char Byte) {
  return Byte >= 0x80 && Byte <= 0xBF;
}

bool IsHighSurrogate(char16_t Unit) {
  return Unit >= 0xD800 && Unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t Unit) {
  return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// One to four bytes, chosen by range: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC, and 0x1F600 gives
// F0 9F 98 80.
void AppendUTF8(std::string& Result, char32_t Code) {
  if (Code < 0x80) {
    Result += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Result += static_cast<char>(0xC0 | (Code >> 6));
    Result += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Result += static_cast<char>(0xE0 | (Code >> 12));
    Result += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Result += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Result += static_cast<char>(0xF0 | (Code >> 18));
    Result += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Result += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Result += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

std::size_t DecodeAt(const std::string& Text, std::size_t Position, char32_t& Code) {
  return Unicode::WellFormedUTF8Length(Text.data() + Position, Text.size() - Position, Code);
}

} // namespace

namespace Unicode {

// The lead fixes the length and the second byte's range. E0 needs A0 or more and F0 needs 90 or
// more, which refuses overlong forms. ED stops at 9F, which refuses surrogates, and F4 stops at
// 8F, which refuses anything past U+10FFFF.
std::size_t WellFormedUTF8Length(const char* Text, std::size_t Left, char32_t& Code) {
  const auto At = [Text](std::size_t Position) {
    return static_cast<unsigned char>(Text[Position]);
  };
  const unsigned char Lead = At(0);
  if (Lead < 0x80) {
    Code = Lead;
    return 1;
  }
  std::size_t Length;
  unsigned char SecondLow = 0x80, SecondHigh = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
    Code = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    Code = Lead & 0x0F;
    if (Lead == 0xE0)
      SecondLow = 0xA0;
    else if (Lead == 0xED)
      SecondHigh = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    Code = Lead & 0x07;
    if (Lead == 0xF0)
      SecondLow = 0x90;
    else if (Lead == 0xF4)
      SecondHigh = 0x8F;
  } else {
    return 0;
  }
  // Refused before reading past the lead, so a truncated character is never read beyond Left; Code
  // may hold partial bits on a 0 return.
  if (Left < Length)
    return 0;
  const unsigned char Second = At(1);
  if (Second < SecondLow || Second > SecondHigh)
    return 0;
  // For E2 82 AC, Code goes 2, then 130, then 8364 (U+20AC).
  Code = (Code << 6) | (Second & 0x3F);
  for (std::size_t Index = 2; Index < Length; ++Index) {
    const unsigned char Byte = At(Index);
    if (!IsContinuation(Byte))
      return 0;
    Code = (Code << 6) | (Byte & 0x3F);
  }
  return Length;
}

std::u16string UTF8ToUTF16(const std::string& Text) {
  std::u16string Result;
  Result.reserve(Text.size());
  const std::size_t Size = Text.size();
  std::size_t Position = 0;
  while (Position < Size) {
    const unsigned char Lead = ByteAt(Text, Position);
    if (Lead < 0x80) {
      Result += static_cast<char16_t>(Lead);
      ++Position;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
      if (Position + 1 < Size && IsContinuation(ByteAt(Text, Position + 1))) {
        // For example C3 A9 gives (3 << 6) + 0x29 = 0xE9.
        Result += static_cast<char16_t>(((Lead - 0xC0) << 6) + (ByteAt(Text, Position + 1) - 0x80));
        Position += 2;
      } else {
        Result += Question;
        ++Position;
      }
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
      // E0 80-9F would spell a character that has a shorter form.
      const unsigned char SecondLow = Lead == 0xE0 ? 0xA0 : 0x80;
      // Unlike WellFormedUTF8Length, ED accepts any continuation byte here, which is how
      // surrogates encoded one by one get decoded.
      if (Position + 1 < Size && ByteAt(Text, Position + 1) >= SecondLow &&
          ByteAt(Text, Position + 1) <= 0xBF) {
        if (Position + 2 < Size && IsContinuation(ByteAt(Text, Position + 2))) {
          Result += static_cast<char16_t>(((Lead - 0xE0) << 12) +
                                          ((ByteAt(Text, Position + 1) - 0x80) << 6) +
                                          (ByteAt(Text, Position + 2) - 0x80));
          Position += 3;
        } else {
          // One "?" for the lead and the continuation byte it did take.
          Result += Question;
          Position += 2;
        }
      } else {
        Result += Question;
        ++Position;
      }
    } else {
      // Stray continuation bytes, the overlong leads C0 and C1, and the leads
      // of characters beyond the Basic Multilingual Plane.
      Result += Question;
      // Each byte of a four-byte character lands here, so F0 9F 98 80 yields four question marks.
      ++Position;
    }
  }
  return Result;
}

std::string UTF16ToUTF8(const std::u16string& Text) {
  std::string Result;
  Result.reserve(3 * Text.size());
  for (const char16_t Unit : Text)
    AppendUTF8(Result, Unit);
  return Result;
}

std::string UTF16ToAnsi(const std::u16string& Text) {
  std::string Result;
  Result.reserve(3 * Text.size());
  const std::size_t Size = Text.size();
  for (std::size_t Position = 0; Position < Size; ++Position) {
    const char16_t Unit = Text[Position];
    // A pair gives 0x10000 + (high - 0xD800) * 1024 + (low - 0xDC00): D83D DE00 gives 0x1F600,
    // four bytes, within the reserve for two units.
    if (IsHighSurrogate(Unit) && Position + 1 < Size && IsLowSurrogate(Text[Position + 1])) {
      AppendUTF8(Result, 0x10000 + ((char32_t(Unit) - 0xD800) << 10) +
                             (char32_t(Text[Position + 1]) - 0xDC00));
      ++Position;
    } else if (IsHighSurrogate(Unit) || IsLowSurrogate(Unit)) {
      AppendUTF8(Result, Replacement);
    } else {
      AppendUTF8(Result, Unit);
    }
  }
  return Result;
}

std::u16string AnsiToUTF16(const std::string& Text) {
  std::u16string Result;
  Result.reserve(Text.size());
  const std::size_t Size = Text.size();
  std::size_t Position = 0;
  while (Position < Size) {
    char32_t Code = 0;
    const std::size_t Length = DecodeAt(Text, Position, Code);
    // One malformed sequence discards everything converted so far, and the result is a single
    // question mark.
    if (Length == 0)
      return std::u16string(1, Question);
    Position += Length;
    // Characters beyond the Basic Multilingual Plane would need surrogates,
    // which are no XML characters: they are dropped like them.
    if (Code < 0x10000 && IsXMLChar(static_cast<char16_t>(Code)))
      Result += static_cast<char16_t>(Code);
  }
  return Result;
}

std::string UTF8ToAnsi(const std::string& Text) {
  return UTF16ToAnsi(UTF8ToUTF16(Text));
}

std::string AnsiToUTF8(const std::string& Text) {
  // A malformed text becomes "?"; characters beyond U+FFFF and non-XML ones such as a zero byte
  // are dropped.
  return UTF16ToUTF8(AnsiToUTF16(Text));
}

bool IsWellFormedUTF8(const std::string& Text) {
  char32_t Code = 0;
  for (std::size_t Position = 0; Position < Text.size();) {
    const std::size_t Length = DecodeAt(Text, Position, Code);
    if (Length == 0)
      return false;
    Position += Length;
  }
  return true;
}

std::string ReplaceMalformedUTF8(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  char32_t Code = 0;
  for (std::size_t Position = 0; Position < Text.size();) {
    const std::size_t Length = DecodeAt(Text, Position, Code);
    if (Length == 0) {
      // Advancing one byte lets the next byte be tried as a lead: a truncated E2 82 at the end
      // gives two U+FFFD.
      AppendUTF8(Result, Replacement);
      ++Position;
    } else {
      Result.append(Text, Position, Length);
      Position += Length;
    }
  }
  return Result;
}

bool IsXMLChar(char16_t Unit) {
  if (Unit == 0x09 || Unit == 0x0A || Unit == 0x0D)
    return true;
  if (Unit >= 0x20 && Unit <= 0xD7FF)
    return true;
  // Surrogates fall between the two ranges and are refused, as are bytes below 0x20 other than
  // tab, line feed and carriage return.
  return Unit >= 0xE000 && !IsNonCharacter(Unit);
}

bool IsXMLCodePoint(char32_t Code) {
  return Code < 0x10000 ? IsXMLChar(static_cast<char16_t>(Code)) : Code <= 0x10FFFF;
}

bool IsNonCharacter(char16_t Unit) {
  return (Unit >= 0xFDD0 && Unit <= 0xFDEF) || Unit == 0xFFFE || Unit == 0xFFFF;
}

// Returns -1 for every text, so Checked in the wrapper never throws for TUnicode.
std::int32_t TUTF8Validator::FindInvalidPosition(const std::string&) {
  return -1;
}

Exceptions::TExceptionInfo TUTF8Validator::GetErrorInfo(const std::string&) {
  return EXCEPTION_INFO("The UTF-8 encoded string contains illegal characters",
                        "TUTF8Validator::GetErrorInfo");
}

} // namespace Unicode
