/*
 * Checks the language-text generator from both ends: BuildFile turns sections of strings into the
 * binary layout, and ParseSource reads the text source into those sections or throws ESourceError
 * with a message, most of them naming the line.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/btxgen/LanguageTextSource.h"

namespace {

// Builds parsed texts at version 3, as the layout test expects in its version field.
BtxGen::TLanguageTexts Texts(std::vector<std::vector<std::string>> Sections) {
  BtxGen::TLanguageTexts Result;
  Result.Version = 3;
  Result.Sections = std::move(Sections);
  return Result;
}

} // namespace

// The generator's bytes, field by field, as the reader expects them.
TEST(LanguageTextGenerator, WritesTheLayoutByteForByte) {
  std::string Expected;
  Expected += std::string("\x00\x00", 2);   // ignored 16-bit value
  Expected += std::string("\x03\x00", 2);   // version
  Expected += std::string(40, '\0');        // not read
  Expected += std::string("\x02\x00", 2);   // section count
  // The header takes 2+2+40+2 bytes and two 4-byte offsets, 54 bytes in all, so section 0 starts
  // right after it.
  Expected += std::string("\x36\0\0\0", 4); // section 0 at 54
  // Section 0 takes a 2-byte count plus "ab" and its zero byte, 5 bytes, so 54+5 puts section 1 at
  // 59.
  Expected += std::string("\x3B\0\0\0", 4); // section 1 at 59
  Expected += std::string("\x01\x00"
                          "ab\0",
                          5);
  Expected += std::string("\x00\x00", 2);
  EXPECT_EQ(BtxGen::BuildFile(Texts({{"ab"}, {}})), Expected);
}

TEST(LanguageTextGenerator, ReadsItsSourceAsWritten) {
  // CRLF and LF endings both parse, the text after "=" is kept with its spaces, "1=" yields an
  // empty string, and a "#" line is skipped even when it reads like a string.
  const BtxGen::TLanguageTexts Parsed = BtxGen::ParseSource(
      "# a comment\r\nversion 3\r\n\r\n[0]\r\n0= a=b %s \r\n1=\r\n# 2=not a string\n[1]\n");
  EXPECT_EQ(Parsed.Version, 3);
  ASSERT_EQ(Parsed.Sections.size(), 2u);
  EXPECT_EQ(Parsed.Sections[0], (std::vector<std::string>{" a=b %s ", ""}));
  EXPECT_TRUE(Parsed.Sections[1].empty());
}

TEST(LanguageTextGenerator, RefusesSourcesThatBreakTheRules) {
  const struct {
    const char* Source;
    const char* Message;
  } Cases[] = {
      {"", "the source gives no version"},
      {"version 3\n", "the source has no section"},
      {"[0]\n0=a\n", "the source gives no version"},
      {"version 3\nversion 3\n[0]\n", "line 2: a second or invalid version"},
      {"version three\n[0]\n", "line 1: a second or invalid version"},
      {"version 40000\n[0]\n", "line 1: a second or invalid version"},
      {"version 3\n[1]\n", "line 2: section 0 expected"},
      {"version 3\n[0]\n[0]\n", "line 3: section 1 expected"},
      {"version 3\n0=a\n", "line 2: a string before the first section"},
      {"version 3\n[0]\n1=a\n", "line 3: string 0 expected"},
      {"version 3\n[0]\n0=a\n0=b\n", "line 4: string 1 expected"},
      {"version 3\n[0]\nhello\n", "line 3: neither a version, a section nor a string"},
  };
  // Each case must throw, and its message must match exactly, line number included.
  for (const auto& Case : Cases) {
    try {
      BtxGen::ParseSource(Case.Source);
      ADD_FAILURE() << "accepted: " << Case.Source;
    } catch (const BtxGen::ESourceError& E) {
      EXPECT_EQ(std::string(E.what()), Case.Message) << Case.Source;
    }
  }
  EXPECT_THROW(BtxGen::BuildFile(Texts({{std::string("a\0b", 3)}})), BtxGen::ESourceError)
      << "a zero byte would end the string early";
}
