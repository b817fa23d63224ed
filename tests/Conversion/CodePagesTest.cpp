// Windows code pages decoded by the system's converter: the character sets
// of fonts, single- and double-byte pages, bytes that are no character.
#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/Conversion/CodePages.h"

using CodePages::CharsetCodePage;
using CodePages::TDecoder;

namespace {

const std::string REPLACEMENT = "\xEF\xBF\xBD";

TEST(CodePages, CharsetsNameTheirCodePages) {
  const struct {
    int Charset;
    unsigned CodePage;
  } Cases[] = {
      {0, 1252},   {1, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
      {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437},  {-1, 1252},  {99, 1252},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(CharsetCodePage(Case.Charset), Case.CodePage) << Case.Charset;
}

TEST(CodePages, DecodesSingleAndDoubleBytePages) {
  const struct {
    unsigned CodePage;
    std::string Bytes;
    std::string Text;
  } Cases[] = {
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2, world",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, world"},
      {1252, "Caf\xE9 \x80 \x93", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C"},
      {1250, "\x8A\xE8", "\xC5\xA0\xC4\x8D"},
      {1253, "\xC1\xE2", "\xCE\x91\xCE\xB2"},
      {936, "\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      // A trail byte in the ASCII range.
      {932, "\x83\x41", "\xE3\x82\xA2"},
      {950, "\xA4\xA4", "\xE4\xB8\xAD"},
      {10000, "\x8A", "\xC3\xA4"},
      {437, "\x82", "\xC3\xA9"},
      // A converter with a state gives out its last character at the end.
      {1258, "a", "a"},
      {1258, "Vi\xEAt", "Vi\xC3\xAAt"},
      {1251, "", ""},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(TDecoder(Case.CodePage).ToUTF8(Case.Bytes), Case.Text)
        << Case.CodePage << " " << Case.Bytes;
}

TEST(CodePages, BytesThatAreNoCharacterBecomeReplacements) {
  // Undefined in the page; a lead byte without its trail byte, inside the
  // text and at its end.
  EXPECT_EQ(TDecoder(1252).ToUTF8("a\x81"
                                  "b"),
            "a" + REPLACEMENT + "b");
  EXPECT_EQ(TDecoder(1251).ToUTF8("\x98\xC0"), REPLACEMENT + "\xD0\x90");
  EXPECT_EQ(TDecoder(936).ToUTF8("\xC4\xE3\xC4"), "\xE4\xBD\xA0" + REPLACEMENT);
  EXPECT_EQ(TDecoder(936).ToUTF8("\xC4\x0A\xC4\xE3"), REPLACEMENT + "\n\xE4\xBD\xA0");
  // The decoder starts afresh with every text.
  const TDecoder Decoder(936);
  EXPECT_EQ(Decoder.ToUTF8("\xC4"), REPLACEMENT);
  EXPECT_EQ(Decoder.ToUTF8("\xE3"), REPLACEMENT);
}

TEST(CodePages, LongTextsAndUnknownPages) {
  const std::string Long(5000, '\xC0');
  std::string Expected;
  for (int Index = 0; Index < 5000; ++Index)
    Expected += "\xD0\x90";
  EXPECT_EQ(TDecoder(1251).ToUTF8(Long), Expected);
  const TDecoder Unknown(12345);
  EXPECT_EQ(Unknown.CodePage(), 1252u);
  EXPECT_EQ(Unknown.ToUTF8("\xE9"), "\xC3\xA9");
}

} // namespace
