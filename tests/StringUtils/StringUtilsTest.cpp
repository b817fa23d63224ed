/*
 * Exercises the byte-level string helpers: ASCII case mapping, trimming of white space including
 * the UTF-8 no-break space, turning line breaks into blanks, whole-byte comparison, and the number
 * conversions reached through the same header. Each test compares results byte for byte, so
 * embedded zero bytes and multi-byte UTF-8 sequences are part of the inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/StringUtils/StringUtils.h"

namespace {

struct TCase {
  std::string Text;
  std::string Expected;
};

} // namespace

TEST(StringUtilsCase, MapsAsciiLettersOnlyAndKeepsTheLength) {
  // The last case is built with the length constructor so the zero byte stays inside the text; the
  // letters after it must still map, so neither function stops at a zero byte.
  const struct {
    std::string Text, Upper, Lower;
  } Cases[] = {
      {"de", "DE", "de"},
      {"De", "DE", "de"},
      {"Id_07-x", "ID_07-X", "id_07-x"},
      {"", "", ""},
      {"@[`{", "@[`{", "@[`{"},
      // U+00E9, U+00C9, U+00E0 and U+4E2D: no byte of a multi-byte character changes.
      {"\xC3\xA9\xC3\x89\xC3\xA0\xE4\xB8\xAD", "\xC3\xA9\xC3\x89\xC3\xA0\xE4\xB8\xAD",
       "\xC3\xA9\xC3\x89\xC3\xA0\xE4\xB8\xAD"},
      {"caf\xC3\xA9", "CAF\xC3\xA9", "caf\xC3\xA9"},
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(StringUtils::UpperCase(Case.Text), Case.Upper) << Case.Text;
    EXPECT_EQ(StringUtils::LowerCase(Case.Text), Case.Lower) << Case.Text;
    EXPECT_EQ(StringUtils::UpperCase(Case.Text).size(), Case.Text.size());
  }
}

TEST(StringUtilsCase, EveryByteAboveAsciiIsUnchanged) {
  std::string All;
  // Byte is an int so the loop can reach 0xFF and end; an unsigned char counter would wrap from
  // 0xFF to 0 and never stop.
  for (int Byte = 0x80; Byte <= 0xFF; ++Byte)
    All += static_cast<char>(Byte);
  EXPECT_EQ(StringUtils::UpperCase(All), All);
  EXPECT_EQ(StringUtils::LowerCase(All), All);
}

TEST(StringUtilsTrim, RemovesWhiteSpaceAtBothEndsOnly) {
  const TCase Cases[] = {
      {"", ""},
      {" \t\r\n \n", ""},
      {"abc", "abc"},
      {"  a b  ", "a b"},
      {"\r\n\tline one\nline two \r\n", "line one\nline two"},
      {"x", "x"},
      {" x ", "x"},
      // Vertical tab and form feed are not white space here.
      {"\v x \f", "\v x \f"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(StringUtils::Trim(Case.Text), Case.Expected) << '"' << Case.Text << '"';
}

TEST(StringUtilsTrim, RemovesANoBreakSpaceOnlyAsTheWholeUtf8Sequence) {
  // U+00A0 is the pair C2 A0, and only that whole pair is trimmed. In the last case the leading
  // pair goes, and the final A0 is preceded by A0, not C2, so "\xA0" remains.
  const TCase Cases[] = {
      {"\xC2\xA0"
       "a\xC2\xA0",
       "a"},
      {" \xC2\xA0\xC2\xA0 a \xC2\xA0\t", "a"},
      {"\xC2\xA0", ""},
      {"\xC2\xA0 \xC2\xA0", ""},
      // U+00E0 ends in A0 and stays whole at either end.
      {"voil\xC3\xA0", "voil\xC3\xA0"},
      {" voil\xC3\xA0 ", "voil\xC3\xA0"},
      {"\xC3\xA0 ", "\xC3\xA0"},
      // A lone A0 byte is no white space.
      {"\xA0"
       "a\xA0",
       "\xA0"
       "a\xA0"},
      // A lone C2 before white space stays.
      {"a\xC2 ", "a\xC2"},
      {"a \xC2\xA0\xC2", "a \xC2\xA0\xC2"},
      // The tail of one no-break space never pairs with a lead inside the text.
      {"\xC2\xA0\xA0", "\xA0"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(StringUtils::Trim(Case.Text), Case.Expected) << '"' << Case.Text << '"';
}

TEST(StringUtilsTrim, StopsAtALeadingZeroByte) {
  // A zero byte reached while skipping leading white space ends the text for Trim, so the result
  // is empty though "abc" follows.
  EXPECT_EQ(StringUtils::Trim(std::string("\0abc", 4)), "");
  EXPECT_EQ(StringUtils::Trim(std::string("  \0abc", 6)), "");
  // A zero byte after the first non-white byte is ordinary content.
  EXPECT_EQ(StringUtils::Trim(std::string(" a\0b ", 5)), std::string("a\0b", 3));
  EXPECT_EQ(StringUtils::Trim(std::string(" a\0", 3)), std::string("a\0", 2));
}

TEST(StringUtilsRemoveLineBreaks, TurnsLineFeedsIntoBlanksAndDropsCarriageReturns) {
  // Each line feed becomes exactly one blank and each carriage return is dropped, so "\r\n" gives
  // one blank and "a\n\nb" gives two.
  const TCase Cases[] = {
      {"", ""},
      {"\r\n", " "},
      {"a\r\nb", "a b"},
      {"a\rb", "ab"},
      {"a\n\nb", "a  b"},
      {"\n", " "},
      {"no breaks", "no breaks"},
      {"caf\xC3\xA9\n", "caf\xC3\xA9 "},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(StringUtils::RemoveLineBreaks(Case.Text), Case.Expected);
}

TEST(IsSameString, ComparesEveryByte) {
  EXPECT_TRUE(IsSameString("", ""));
  EXPECT_TRUE(IsSameString("abc", "abc"));
  EXPECT_FALSE(IsSameString("a", "A"));
  EXPECT_FALSE(IsSameString("abc", "ab"));
  EXPECT_FALSE(IsSameString("", "a"));
  EXPECT_TRUE(IsSameString(std::string("a\0b", 3), std::string("a\0b", 3)));
  EXPECT_FALSE(IsSameString(std::string("a\0b", 3), std::string("a\0c", 3)));
  EXPECT_FALSE(IsSameString(std::string("a\0", 2), "a"));
}

TEST(StringUtilsHeader, BringsTheNumberConversions) {
  // Only StringUtils.h is included, so this compiles only if that header brings IntToString and
  // StringToInt; StringToInt reports success by its result and writes the number into Value.
  std::int32_t Value = 0;
  EXPECT_TRUE(StringToInt(IntToString(-17), Value));
  EXPECT_EQ(Value, -17);
}
