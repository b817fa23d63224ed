#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"

using namespace Unicode;

namespace {

struct TDecodeCase {
  std::string Text;
  std::u16string Expected;
};

// The bytes of a UTF-16 text for readable failure messages.
std::string Units(const std::u16string& Text) {
  std::string Result;
  char Buffer[8];
  for (const char16_t Unit : Text) {
    std::snprintf(Buffer, sizeof(Buffer), "%04X ", unsigned(Unit));
    Result += Buffer;
  }
  return Result;
}

} // namespace

TEST(UTF8ToUTF16, DecodesCharactersOfOneToThreeBytes) {
  const TDecodeCase Cases[] = {
      {"", u""},
      {"abc<>&", u"abc<>&"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\xC3\xA9", u"\u00E9"},
      {"\xC2\x80", u"\u0080"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBF\xBD", u"\uFFFD"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},
      // Surrogates encoded one by one, as UTF16ToUTF8 writes them.
      {"\xED\xA0\xBD\xED\xB8\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
      {"\xED\xA0\x80\xED\xAF\xBF", std::u16string{char16_t(0xD800), char16_t(0xDBFF)}},
      {"\xED\xB0\x80\xED\xBF\xBF", std::u16string{char16_t(0xDC00), char16_t(0xDFFF)}},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(UTF8ToUTF16(Case.Text), Case.Expected) << Units(Case.Expected);
}

TEST(UTF8ToUTF16, GivesQuestionMarksForMalformedSequencesAndNeverSwallowsTheNextCharacter) {
  const TDecodeCase Cases[] = {
      // Truncated at the end of the text.
      {"ab\xC3", u"ab?"},
      {"\xE2\x82", u"?"},
      {"\xE2", u"?"},
      // A lead byte followed by something that is not a continuation byte.
      {"\xC3<", u"?<"},
      {"\xC3\xC3\xA9", u"?\u00E9"},
      {"\xE2<>", u"?<>"},
      {"\xE2\x82<", u"?<"},
      {"\xE2\x82\xE2\x82\xAC", u"?\u20AC"},
      // Leads of characters beyond the Basic Multilingual Plane and invalid leads.
      {"\xF0"
       "A",
       u"?A"},
      {"\xFF\xFE", u"??"},
      {"\xF0\x9F\x98\x80!", u"\?\?\?\?!"},
      // Stray continuation bytes.
      {"\x80", u"?"},
      {"a\xBF"
       "b",
       u"a?b"},
      {"\xA0", u"?"},
      // Overlong forms spell no character.
      {"\xC0\xBC", u"??"},
      {"\xC1\x81", u"??"},
      {"\xE0\x80\xBC", u"???"},
      {"\xE0\x9F\xBF", u"???"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(UTF8ToUTF16(Case.Text), Case.Expected)
        << "expected " << Units(Case.Expected) << " got " << Units(UTF8ToUTF16(Case.Text));
}

TEST(UTF8ToUTF16, KeepsEveryAsciiByteAndNeverGrows) {
  // Random byte soup weighted towards lead and continuation bytes: every byte
  // below 0x80 comes out as itself and in order, malformed parts give only
  // "?" (or decoded units of 0x80 and above), and the result is never longer.
  std::mt19937 Random(20240611);
  const unsigned char Pool[] = {'a',  '<',  '?',  0x00, 0x80, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xC3, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xFF};
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Text;
    const int Length = int(Random() % 12);
    for (int Index = 0; Index < Length; ++Index)
      Text += static_cast<char>(Pool[Random() % sizeof(Pool)]);
    const std::u16string Result = UTF8ToUTF16(Text);
    ASSERT_LE(Result.size(), Text.size());
    std::u16string AsciiIn, AsciiOut;
    for (const char Byte : Text)
      if (static_cast<unsigned char>(Byte) < 0x80 && Byte != '?')
        AsciiIn += static_cast<char16_t>(Byte);
    for (const char16_t Unit : Result)
      if (Unit < 0x80 && Unit != u'?')
        AsciiOut += Unit;
    ASSERT_EQ(AsciiOut, AsciiIn) << Units(Result);
  }
}

TEST(UTF16ToUTF8, EncodesEachUnitOnItsOwn) {
  const struct {
    std::u16string Text;
    std::string Expected;
  } Cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {std::u16string(1, u'\0'), std::string(1, '\0')},
      {u"\u007F", "\x7F"},
      {u"\u0080", "\xC2\x80"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      // A surrogate pair: two three-byte sequences, not one four-byte one.
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
      {std::u16string(1, char16_t(0xDC00)), "\xED\xB0\x80"},
      {std::u16string{char16_t(0xD800), char16_t(0xDFFF)}, "\xED\xA0\x80\xED\xBF\xBF"},
      {std::u16string{char16_t(0xDBFF), char16_t(0xDC00)}, "\xED\xAF\xBF\xED\xB0\x80"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(UTF16ToUTF8(Case.Text), Case.Expected) << Units(Case.Text);
}

TEST(UTF16ToUTF8, RoundTripsEveryUnitThroughUTF8ToUTF16) {
  std::u16string All;
  for (char32_t Unit = 0; Unit <= 0xFFFF; ++Unit)
    All += static_cast<char16_t>(Unit);
  const std::string Encoded = UTF16ToUTF8(All);
  EXPECT_EQ(UTF8ToUTF16(Encoded), All);
}

TEST(UTF16ToAnsi, WritesTheSystemCodePage) {
  const struct {
    std::u16string Text;
    std::string Expected;
  } Cases[] = {
      {u"", ""},
      {u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
      // A pair is one character of the code page.
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      // Lone surrogates are no characters: the code page's default character.
      {std::u16string{char16_t(0xD83D), u'a'}, "\xEF\xBF\xBD"
                                               "a"},
      {std::u16string{u'a', char16_t(0xDE00)}, "a\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Both ends of both surrogate ranges, paired: the first and last
      // characters of each block of the planes above.
      {std::u16string{char16_t(0xD800), char16_t(0xDC00)}, "\xF0\x90\x80\x80"},
      {std::u16string{char16_t(0xD800), char16_t(0xDFFF)}, "\xF0\x90\x8F\xBF"},
      {std::u16string{char16_t(0xDBFF), char16_t(0xDC00)}, "\xF4\x8F\xB0\x80"},
      {std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}, "\xF4\x8F\xBF\xBF"},
      // ... and lone, next to their neighbours outside the ranges.
      {std::u16string{char16_t(0xD7FF), char16_t(0xD800), u'a'}, "\xED\x9F\xBF\xEF\xBF\xBD"
                                                                 "a"},
      {std::u16string{u'a', char16_t(0xDBFF)}, "a\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xDC00), u'a'}, "\xEF\xBF\xBD"
                                               "a"},
      {std::u16string{char16_t(0xDFFF), char16_t(0xE000)}, "\xEF\xBF\xBD\xEE\x80\x80"},
      {std::u16string{char16_t(0xDBFF), char16_t(0xDBFF), char16_t(0xDFFF)},
       "\xEF\xBF\xBD\xF4\x8F\xBF\xBF"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(UTF16ToAnsi(Case.Text), Case.Expected) << Units(Case.Text);
}

TEST(UTF8ToAnsi, ShowsModelTexts) {
  EXPECT_EQ(UTF8ToAnsi(""), "");
  EXPECT_EQ(UTF8ToAnsi("Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC"),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");
  // A character the code page cannot hold (a lone surrogate) shows as its
  // default character.
  EXPECT_EQ(UTF8ToAnsi("a\xED\xA0\x80z"), "a\xEF\xBF\xBDz");
  // Malformed model bytes show as "?".
  EXPECT_EQ(UTF8ToAnsi("\xC3<b"), "?<b");
}

TEST(AnsiToUTF16, DecodesTheCodePageAndKeepsXmlCharactersOnly) {
  const TDecodeCase Cases[] = {
      {"", u""},
      {"Hello, world", u"Hello, world"},
      {"a\tb\nc\rd", u"a\tb\nc\rd"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      // Control characters other than tab, line feed and carriage return.
      {std::string("a\0\x01\x08\x0B\x0C\x1F\x7F"
                   "b",
                   10),
       u"a\u007Fb"},
      // Non-characters are dropped, their neighbours kept.
      {"\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF", u""},
      {"\xEF\xBF\xBD\xEF\xBC\xA1\xEF\xBD\xA1", u"\uFFFD\uFF21\uFF61"},
      {"\xEF\xB7\x8F\xEF\xB7\xB0", u"\uFDCF\uFDF0"},
      // Characters beyond the Basic Multilingual Plane never survive.
      {"x\xF0\x9F\x98\x80y", u"xy"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u""},
      // The neighbours of the surrogate range are characters.
      {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(AnsiToUTF16(Case.Text), Case.Expected)
        << "expected " << Units(Case.Expected) << " got " << Units(AnsiToUTF16(Case.Text));
}

TEST(AnsiToUTF16, GivesAQuestionMarkForATextThatIsNotWellFormed) {
  const std::string Cases[] = {
      "abc\xC3",                  // truncated
      "\xC3<",                    // lead without continuation
      "a\x80",                    // stray continuation
      "\xC0\xAF",                 // overlong
      "\xE0\x80\xAF",             // overlong
      "\xED\xA0\x80",             // the first encoded surrogate
      "\xED\xBF\xBF",             // the last encoded surrogate
      "\xED\xAF\xBF\xED\xB0\x80", // an encoded pair
      "\xF4\x90\x80\x80",         // beyond U+10FFFF
      "\xF5\x80\x80\x80",         // invalid lead
      "\xFF",                     // invalid byte
      "ok\xF0\x9F\x98",           // truncated four-byte character
      "Latin-1 caf\xE9 here",     // another code page's text
  };
  for (const auto& Text : Cases)
    EXPECT_EQ(AnsiToUTF16(Text), u"?") << Text;
}

TEST(AnsiToUTF8, CleansAControlTextForTheModel) {
  EXPECT_EQ(AnsiToUTF8("Gr\xC3\xBC\xC3\x9F"
                       "e\x01!\r\n"),
            "Gr\xC3\xBC\xC3\x9F"
            "e!\r\n");
  EXPECT_EQ(AnsiToUTF8("\xEF\xBF\xBF\xEF\xBF\xBD"), "\xEF\xBF\xBD");
  EXPECT_EQ(AnsiToUTF8("caf\xE9"), "?");
  EXPECT_EQ(AnsiToUTF8(""), "");
}

TEST(ReplaceMalformedUTF8, ReplacesOnlyTheBytesThatStartNoCharacter) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string Text;
    std::string Result;
  } Cases[] = {
      {"", ""},
      {"Men\xC3\xBC \xF0\x9F\x98\x80", "Men\xC3\xBC \xF0\x9F\x98\x80"},
      {"Men\xFC Texte", "Men" + R + " Texte"},
      {"\xC0\xAF", R + R},                 // overlong
      {"\xED\xA0\x80", R + R + R},         // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R}, // above U+10FFFF
      {"a\xE2\x82", "a" + R + R},          // cut off at the end
      {"\xE2\x82z\xE2\x82\xAC", R + R + "z\xE2\x82\xAC"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Unicode::ReplaceMalformedUTF8(Case.Text), Case.Result) << Case.Text;
    EXPECT_EQ(Unicode::IsWellFormedUTF8(Case.Text), Case.Text == Case.Result) << Case.Text;
  }
}

TEST(IsXMLChar, AcceptsTheXmlCharacterRangesOfOneUnit) {
  const struct {
    char16_t Unit;
    bool XML;
    bool NonCharacter;
  } Cases[] = {
      {0x0000, false, false}, {0x0008, false, false}, {0x0009, true, false},
      {0x000A, true, false},  {0x000B, false, false}, {0x000C, false, false},
      {0x000D, true, false},  {0x001F, false, false}, {0x0020, true, false},
      {0x007F, true, false},  {0xD7FF, true, false},  {0xD800, false, false},
      {0xDBFF, false, false}, {0xDC00, false, false}, {0xDFFF, false, false},
      {0xE000, true, false},  {0xFDCF, true, false},  {0xFDD0, false, true},
      {0xFDEF, false, true},  {0xFDF0, true, false},  {0xFF21, true, false},
      {0xFF61, true, false},  {0xFFFD, true, false},  {0xFFFE, false, true},
      {0xFFFF, false, true},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(IsXMLChar(Case.Unit), Case.XML) << std::hex << unsigned(Case.Unit);
    EXPECT_EQ(IsNonCharacter(Case.Unit), Case.NonCharacter) << std::hex << unsigned(Case.Unit);
  }
}

TEST(TUTF8Validator, RefusesNoTextAndNamesItsMessage) {
  EXPECT_EQ(TUTF8Validator::FindInvalidPosition(""), -1);
  EXPECT_EQ(TUTF8Validator::FindInvalidPosition("\xFF\xC3<\x80"), -1);
  const Exceptions::TExceptionInfo Info = TUTF8Validator::GetErrorInfo("anything");
  EXPECT_EQ(Info.GetMessage(), "The UTF-8 encoded string contains illegal characters");
  EXPECT_EQ(Info.GetFunction(), "TUTF8Validator::GetErrorInfo");
  EXPECT_EQ(Info.GetFile(), "Include/Cpp/StringUtils/Unicode");
  EXPECT_GT(Info.GetLine(), 0);
  EXPECT_FALSE(Info.GetCompileDate().empty());
  EXPECT_FALSE(Info.GetCompileTime().empty());
}

TEST(TUnicode, KeepsAnyBytesUnchanged) {
  const std::string Texts[] = {"", "plain", "\xFF\xFE\xC3<\x80", std::string("a\0b", 3),
                               "caf\xC3\xA9"};
  for (const auto& Text : Texts) {
    const TUnicode Value(Text);
    EXPECT_EQ(Value.Get(), Text);
    const std::string& Narrow = Value;
    EXPECT_EQ(Narrow, Text);
  }
  TUnicode Literal = "abc";
  EXPECT_EQ(Literal.Get(), "abc");
  Literal = std::string("\xC3");
  EXPECT_EQ(Literal.Get(), "\xC3");
  EXPECT_TRUE(TUnicode().IsEmpty());
}

TEST(TUnicode, ConvertsToAndFromUTF16) {
  const TUnicode Value(u"caf\u00E9");
  EXPECT_EQ(Value.Get(), "caf\xC3\xA9");
  EXPECT_EQ(Value.GetWide(), u"caf\u00E9");
  TUnicode Other;
  Other.SetWide(u"\u20AC");
  EXPECT_EQ(Other.Get(), "\xE2\x82\xAC");
  Other.Set("x");
  EXPECT_EQ(Other.Get(), "x");
}

TEST(TUnicode, OrdersByTheBytesOfTheNarrowText) {
  EXPECT_TRUE(TUnicode("a") < TUnicode("b"));
  EXPECT_TRUE(TUnicode("B") < TUnicode("a"));
  EXPECT_TRUE(TUnicode("") < TUnicode("a"));
  EXPECT_TRUE(TUnicode("z") < TUnicode("\xC3\xA9")); // bytes compare unsigned
  EXPECT_TRUE(TUnicode("ab") == TUnicode("ab"));
  EXPECT_TRUE(TUnicode("ab") != TUnicode("aB"));
  EXPECT_TRUE(TUnicode("ab") == "ab");
  EXPECT_TRUE(TUnicode("ab") == std::string("ab"));

  std::map<TUnicode, int> Map;
  Map["\xC3\xA9"] = 3;
  Map["b"] = 2;
  Map["a"] = 1;
  std::string Keys;
  for (const auto& [Key, Number] : Map)
    Keys += Key.Get() + ",";
  EXPECT_EQ(Keys, "a,b,\xC3\xA9,");
  std::map<std::string, TUnicode> Texts;
  Texts["DE"] = "Hallo";
  EXPECT_EQ(Texts["DE"].Get(), "Hallo");
  EXPECT_TRUE(Texts["FR"].IsEmpty());
}
