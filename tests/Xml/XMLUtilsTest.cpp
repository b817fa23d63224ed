#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/Xml/XMLUtils.h"

using XML::CollapseWhiteSpace;
using XML::FilterXMLChars;
using XML::FindNonXMLChar;

TEST(XmlWhiteSpace, OnlyTabLineFeedCarriageReturnAndBlank) {
  for (int C = 0; C < 256; ++C) {
    const bool Expected = C == '\t' || C == '\n' || C == '\r' || C == ' ';
    EXPECT_EQ(XML::IsWhiteSpace(static_cast<char>(C)), Expected) << C;
  }
}

TEST(XmlCollapseWhiteSpace, Cases) {
  struct TCase {
    std::string Text;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"\ta\r\n  b ", "a b"},
      {"", ""},
      {" \t\r\n ", ""},
      {"\xA0x\xA0 \xA0", "\xA0x\xA0 \xA0"},
      {"one two", "one two"},
      {" lead", "lead"},
      {"tab\tinside", "tab inside"},
      {"trail ", "trail"},
      {"two  blanks", "two blanks"},
      {"a b c", "a b c"},
      {"x\ny", "x y"},
      {" ", ""},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(CollapseWhiteSpace(Case.Text), Case.Expected) << Case.Text;
    // The check without a copy agrees with the copy.
    EXPECT_EQ(XML::IsCollapsedWhiteSpace(Case.Text), Case.Text == Case.Expected) << Case.Text;
    EXPECT_TRUE(XML::IsCollapsedWhiteSpace(Case.Expected)) << Case.Expected;
  }
}

TEST(XmlCharacters, FindNonXMLCharGivesTheFirstForbiddenByte) {
  struct TCase {
    std::string Text;
    int Expected;
  };
  const TCase Cases[] = {
      {"", -1},
      {"plain \t\r\n text", -1},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xC2\x85", -1}, // é € 😀 U+FFFD NEL
      {"\xEF\xB7\x90", -1}, // U+FDD0 is an XML character
      {"ab\x01", 2},
      {"a\x7F", -1},               // DEL is allowed in XML 1.0
      {std::string("x\0y", 3), 1}, // NUL
      {"a\xEF\xBF\xBE", 1},        // U+FFFE
      {"a\xEF\xBF\xBF", 1},        // U+FFFF
      {"ab\xED\xA0\x80", 2},       // an encoded surrogate
      {"\xC0\xAF", 0},             // overlong
      {"\xE0\x80\xAF", 0},         // overlong
      {"a\xC3", 1},                // truncated
      {"\xE9t\xE9", 0},            // Latin-1, not UTF-8
      {"\xF4\x90\x80\x80", 0},     // above U+10FFFF
      {"\x80", 0},                 // stray continuation byte
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(FindNonXMLChar(Case.Text), Case.Expected) << Case.Text;
}

TEST(XmlCharacters, FilterDropsForbiddenCharactersAndMarksMalformedBytes) {
  EXPECT_EQ(FilterXMLChars("keep \t\r\n all"), "keep \t\r\n all");
  EXPECT_EQ(FilterXMLChars("a\x01"
                           "b\x1F"
                           "c"),
            "abc");
  EXPECT_EQ(FilterXMLChars(std::string("a\0b", 3)), "ab");
  EXPECT_EQ(FilterXMLChars("a\xEF\xBF\xBE"
                           "b\xEF\xBF\xBF"),
            "ab");
  EXPECT_EQ(FilterXMLChars("caf\xE9!"), "caf\xEF\xBF\xBD!");
  EXPECT_EQ(FilterXMLChars("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(FilterXMLChars("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  const std::string Filtered = FilterXMLChars("\x02\xFF\xC3\xA9\xC3");
  EXPECT_EQ(Filtered, "\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD");
  EXPECT_EQ(FindNonXMLChar(Filtered), -1);
}

// What a character data node keeps is its text filtered and collapsed,
// however the text is made up: the shortcuts for common texts change nothing.
TEST(XmlCharDataText, IsTheFilteredTextCollapsed) {
  const std::string Texts[] = {
      "",
      " \t\r\n ",
      "de value 12 of the sample project",
      "\nde value 12 of the sample project\n",
      " lead and trail ",
      "two  blanks",
      "tab\tand\nline",
      "a b c d",
      "x",
      " x",
      "x ",
      "\x7F del",
      "caf\xC3\xA9 au lait",
      "word \xC3\xA9",
      "ctrl\x01char",
      "bad \xFF byte",
      "\xEF\xBF\xBE non-character",
      " a \x01 b ",
      // Texts of eight bytes and more are read a word at a time: what stops
      // the common text at either side of a word's edge, or in its last byte.
      "abcdefg  hijklmno",
      "abcdefgh  ijklmno",
      "abcdefghijklmno  p",
      "abcdefg\thijklmno",
      "abcdefghijklmn\xC3\xA9",
      "abcdefghijklmno\x1F",
      "\x80"
      "bcdefghijklmno",
      " a b c d e f g h i j ",
      "~~~~~~~~ \x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F!",
  };
  for (const std::string& Text : Texts) {
    const std::string Expected = CollapseWhiteSpace(FilterXMLChars(Text));
    EXPECT_EQ(XMLImpl::CharDataText(Text), Expected) << Text;
    std::string Appended = "kept";
    XMLImpl::AppendCharDataText(Appended, Text);
    EXPECT_EQ(Appended, "kept" + Expected) << Text;
  }
}

// The one escape of the XML writer and the items' writer.
TEST(XmlEscape, CharacterDataAndAttributeValues) {
  struct TCase {
    std::string Text;
    std::string AsCharacterData;
    std::string AsAttribute;
  };
  const TCase Cases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"a & b < c > d", "a &amp; b &lt; c &gt; d", "a &amp; b &lt; c &gt; d"},
      {"\"q\" 's'", "\"q\" 's'", "&quot;q&quot; 's'"},
      {"tab\there", "tab\there", "tab&#9;here"},
      {"two\r\nlines", "two\nlines", "two&#13;&#10;lines"},
      {"\r", "", "&#13;"},
      {"&&", "&amp;&amp;", "&amp;&amp;"},
      {"]]>", "]]&gt;", "]]&gt;"},
      {"\xE6\x97\xA5 \xC3\xA9", "\xE6\x97\xA5 \xC3\xA9", "\xE6\x97\xA5 \xC3\xA9"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const TCase& Case : Cases) {
    for (const bool Attribute : {false, true}) {
      std::string Written;
      XML::Escape(Case.Text, Attribute, [&](std::string_view Piece) {
        EXPECT_FALSE(Piece.empty()) << "no empty piece";
        Written.append(Piece);
      });
      EXPECT_EQ(Written, Attribute ? Case.AsAttribute : Case.AsCharacterData)
          << "'" << Case.Text << "' " << (Attribute ? "attribute" : "character data");
    }
  }
}
