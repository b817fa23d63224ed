// The eight-bytes-at-a-time scans for printable ASCII give what a byte by
// byte reading gives, wherever the byte that ends a run stands: within the
// first word, in the bytes after the last whole word, or in the last eight
// that overlap the word before them.
#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/StringUtils/PrintableAscii.h"

using StringUtils::IsCollapsedPrintableAscii;
using StringUtils::IsPrintableAscii;
using StringUtils::PrintableAsciiLength;

namespace {

// Lengths around a word: shorter, one, one and a byte, two.
constexpr std::size_t Lengths[] = {7, 8, 9, 16};

// A text of Length bytes of printable ASCII, words with single blanks.
std::string Plain(std::size_t Length) {
  std::string Text;
  for (std::size_t Index = 0; Index < Length; ++Index)
    Text += Index % 4 == 3 ? ' ' : static_cast<char>('a' + Index % 26);
  return Text;
}

} // namespace

TEST(PrintableAscii, ARunEndsAtTheFirstByteOutsideItWhereverItStands) {
  struct TByte {
    unsigned char Value;
    bool Printable;
  };
  // DEL (0x7F) is a control character.
  const TByte Bytes[] = {{0x00, false}, {0x09, false}, {0x0A, false}, {0x1F, false}, {0x20, true},
                         {0x7E, true},  {0x7F, false}, {0x80, false}, {0xC3, false}, {0xFF, false}};
  for (const std::size_t Length : Lengths) {
    const std::string Base = Plain(Length);
    EXPECT_EQ(PrintableAsciiLength(Base), Length);
    EXPECT_TRUE(IsPrintableAscii(Base));
    for (const TByte& Byte : Bytes)
      for (std::size_t At = 0; At < Length; ++At) {
        std::string Text = Base;
        Text[At] = static_cast<char>(Byte.Value);
        SCOPED_TRACE("length " + std::to_string(Length) + ", byte " + std::to_string(Byte.Value) +
                     " at " + std::to_string(At));
        EXPECT_EQ(PrintableAsciiLength(Text), Byte.Printable ? Length : At);
        EXPECT_EQ(IsPrintableAscii(Text), Byte.Printable);
        // Blanks in a row have a case of their own.
        if (Byte.Value != ' ') {
          EXPECT_EQ(IsCollapsedPrintableAscii(Text), Byte.Printable);
        }
      }
  }
  EXPECT_EQ(PrintableAsciiLength(""), 0u);
  EXPECT_TRUE(IsCollapsedPrintableAscii(""));
}

// Two blanks in a row are refused wherever they stand, also with one as the
// last byte of a word and the other as the first of the next.
TEST(PrintableAscii, TwoBlanksInARowAreNotCollapsed) {
  for (const std::size_t Length : Lengths)
    for (std::size_t At = 0; At + 1 < Length; ++At) {
      std::string Text(Length, 'x');
      Text[At] = ' ';
      EXPECT_TRUE(IsCollapsedPrintableAscii(Text)) << Length << ": one blank at " << At;
      Text[At + 1] = ' ';
      EXPECT_FALSE(IsCollapsedPrintableAscii(Text)) << Length << ": blanks at " << At;
      EXPECT_TRUE(IsPrintableAscii(Text));
    }
  // Across words, where the word boundary and the overlap of the last eight
  // bytes fall.
  EXPECT_FALSE(IsCollapsedPrintableAscii("abcdefg  bcdefgh"));
  EXPECT_FALSE(IsCollapsedPrintableAscii("abcdefgh bcdefg  "));
  EXPECT_TRUE(IsCollapsedPrintableAscii("abcdefg bcdefgh i"));
}
