// The element index: for every document it holds what the object model holds
// after the same parse, and it refuses what the parser refuses, with the same
// error; reused for one document after another, it keeps nothing of the last.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "XmlTestSupport.h"
#include "tests/support/IndexedParse.h"

using namespace XML;

#define EXPECT_INDEX_ERROR(Statement, MessageText)                                                 \
  EXPECT_XML_ERROR(Statement, XML::EElementError, MessageText, "TIndexedElement::InvalidOp",       \
                   "Include/Cpp/Xml/XMLIndex")

using TestSupport::IndexedParse::Compare;

TEST(XmlIndex, HoldsWhatTheTreeHolds) {
  const std::string Documents[] = {
      "<a/>",
      "<a k='1' j=\"2\">x<![CDATA[ y ]]>z<!--c--><?p d?><b/>w</a>",
      "<r><a i='1'><b/><c>t</c></a><a i='2'/><d><e><f>deep</f></e></d>tail</r>",
      // Character data is collapsed piece by piece, the pieces cut at
      // comments, instructions and CDATA sections.
      "<a>\n  one\t two \n<![CDATA[l1\nl2\r\nl3]]><![CDATA[]]></a>",
      "<a> x <!--c--> y <?p?> z </a>",
      "<a>\n  <b/>\n  <c/>\n</a>",
      "<a>&lt;&#65;&#x42;&amp; &#13;&#10; q</a>",
      "<Text IDRef='3'>\n<Txt Lang='DE'>\n<![CDATA[  kept \r\n]]>\n</Txt>\n</Text>",
      "<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xE9'>\xE9</a>",
      "<\xC3\xA4 \xC3\xB6:x='\xE2\x82\xAC'/>",
      "<a v='a&#9;b&#10;c  d'/>",
      // Text in pieces (references, line breaks), plain or not, with and
      // without white space between them.
      "<a>x &amp; y</a>",
      "<a>x&amp;y&lt;z</a>",
      "<a>plain \xC3\xA9 text</a>",
      "<a>plain &#233; text &amp; more</a>",
      "<a>plain&#233;text</a>",
      "<a>one\n&#233;\ntwo\n</a>",
      "<a>a  b &lt;  d</a>",
      "<a>a b &lt;  d</a>",
      "<a>&#32;&#32;x&#32;&#32;</a>",
      "<a>x&#32;&#32;y&#9;&#10;z</a>",
      "<a>x&#13;&#10;y&#1;</a>",
      "<a>x <!--c-->&#233; y <b>in</b>z &amp; w\n</a>",
      "<a>\n  first line\n  second line\n</a>",
      // Refused as the parser refuses it.
      "<a><b></a>",
      "",
      "<a/><b/>",
      "<?xml version='1.0' encoding='ISO-8859-1'?><a\xBA/>",
      "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
      "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>",
      "<a>\xFF</a>",
  };
  for (const std::string& Text : Documents)
    EXPECT_EQ(Compare(Text), "") << Text;
  std::string Deep;
  for (int Depth = 0; Depth < TParser::MaxDepth + 1; ++Depth)
    Deep += "<d>";
  EXPECT_EQ(Compare(Deep), "");
  // Many more elements in all than may nest, each closed before the next.
  std::string Wide = "<r>";
  for (int Index = 0; Index < 2000; ++Index)
    Wide += "<e n='" + std::to_string(Index) + "'>t</e>";
  Wide += "</r>";
  EXPECT_EQ(Compare(Wide), "");
  TParser WideParser;
  TElementIndex WideIndex;
  ASSERT_TRUE(WideParser.ParseIndex(Wide, WideIndex)) << WideParser.GetErrorString();
  EXPECT_EQ(WideIndex.GetRootElement().GetElementCount(), 2000);
  EXPECT_EQ(Compare("<!DOCTYPE a><a/>", TDoctypePolicy::RefuseAny), "");
  EXPECT_EQ(Compare("<!DOCTYPE a><a/>", TDoctypePolicy::RefuseInternalSubset), "");
}

TEST(XmlIndex, KeepsWhiteSpaceAsThePolicySays) {
  const std::string Documents[] = {
      "<a>\n  one\t two \n</a>",       "<a>x\r\ny\rz</a>",  "<a> &lt;&#65;&#13;&#10;&#13;B </a>",
      "<a> x <![CDATA[ y\n]]> z </a>", "<a> <!--c--> </a>", "<r>\n  <a> x </a>\n</r>",
  };
  for (const std::string& Text : Documents)
    EXPECT_EQ(Compare(Text, TDoctypePolicy::RefuseAny, TWhiteSpacePolicy::Keep), "") << Text;
}

TEST(XmlIndex, LooksUpAttributesAndChildrenByName) {
  TElementIndex Index;
  TParser Parser;
  ASSERT_TRUE(Parser.ParseIndex("<r a='1' b=''><c n='1'/><d/><c n='2'/></r>", Index));
  const TIndexedElement Root = Index.GetRootElement();
  ASSERT_NE(Root.FindAttribute("b"), nullptr);
  EXPECT_EQ(*Root.FindAttribute("b"), "");
  EXPECT_EQ(Root.FindAttribute("B"), nullptr);
  EXPECT_TRUE(Root.HasAttribute("a"));
  EXPECT_EQ(Root.GetAttribute("a"), "1");
  EXPECT_TRUE(Root.HasElement("c"));
  EXPECT_FALSE(Root.HasElement("C"));
  EXPECT_EQ(Root.GetElement("c").GetAttribute("n"), "1") << "the first of the name";
  EXPECT_EQ(Root.GetElement(2).GetAttribute("n"), "2");
  EXPECT_INDEX_ERROR(Root.GetAttribute("z"), "'z' doesn't exist");
  EXPECT_INDEX_ERROR(Root.GetElement("z"), "'z' doesn't exist");
  EXPECT_INDEX_ERROR(Root.GetElement(3), "'Index' out of bounds");
  EXPECT_INDEX_ERROR(Root.GetElement(-1), "'Index' out of bounds");
  EXPECT_INDEX_ERROR(Root.GetAttributeName(2), "'Index' out of bounds");
}

// DEL is a control character, not printable, but XML takes it: the readers
// keep it where it stands, short words and long, as the tree does.
TEST(XmlIndex, KeepsDelInValuesTextAndSections) {
  const std::string Long = "abcdefgh\x7Fijklmnopqrstuvw";
  const std::string Document = "<r v='x\x7F' w='" + Long + "'>t\x7F u<![CDATA[" + Long + "]]><c>" +
                               Long + "  " + Long + "</c></r>";
  EXPECT_EQ(Compare(Document), "");
  TElementIndex Index;
  TParser Parser;
  ASSERT_TRUE(Parser.ParseIndex(Document, Index)) << Parser.GetErrorString();
  const TIndexedElement Root = Index.GetRootElement();
  EXPECT_EQ(Root.GetAttribute("v"), "x\x7F");
  EXPECT_EQ(Root.GetAttribute("w"), Long);
  EXPECT_EQ(Root.GetText(), "t\x7F u" + Long);
  EXPECT_EQ(Root.GetElement("c").GetText(), Long + " " + Long);
}

TEST(XmlIndex, EachParseReplacesTheLastOne) {
  TElementIndex Index;
  {
    TParser Parser;
    ASSERT_TRUE(Parser.ParseIndex("<first a='1'><x>long text of the first</x><y/></first>", Index));
  }
  {
    TParser Parser;
    ASSERT_TRUE(Parser.ParseIndex("<second><x/></second>", Index));
  }
  const TIndexedElement Root = Index.GetRootElement();
  EXPECT_EQ(Root.GetName(), "second");
  EXPECT_EQ(Root.GetAttributeCount(), 0);
  ASSERT_EQ(Root.GetElementCount(), 1);
  EXPECT_EQ(Root.GetElement(0).GetText(), "");
  {
    TParser Parser;
    EXPECT_FALSE(Parser.ParseIndex("<third><x>", Index));
  }
  EXPECT_FALSE(Index.HasRootElement());
  EXPECT_INDEX_ERROR(Index.GetRootElement(), "The index holds no element");
}

// One parser reads document after document, as the blocks of a project are
// read, by string and through its own buffer: each comes out as a fresh
// parser gives it, whatever the ones before held and however they failed.
TEST(XmlIndex, OneParserReadsDocumentAfterDocumentAsAFreshOneDoes) {
  const std::string Documents[] = {
      "<r x='1' y='2'><e a='3'/><f/></r>",
      "<r y='1' x='2' z='3'><f a='1' b='2'/><e/></r>",
      "<r x='1'><e>",
      "<s b='1' a='2'><t a='x'/><u b='y'/><t b='z' a='w'/></s>",
      // A name that expat takes in Latin-1 and the model refuses.
      "<?xml version='1.0' encoding='ISO-8859-1'?><a x='1'><b\xBA/></a>",
      "<r><a/><b/><a/><bb/><b>t</b><ba/></r>",
      "<r x='1' y='2'><e a='3'/><f/></r>",
      "<?xml version='1.0' encoding='ISO-8859-1'?><r \xE9='1' x='\xE9'>\xE9</r>",
      "<!DOCTYPE q><q/>",
      "<q xy='1' yx='2'><xy/><yx xy='3'/></q>",
  };
  TParser Reused(TDoctypePolicy::RefuseAny);
  TElementIndex Index;
  for (const bool ThroughBuffer : {false, true}) {
    for (const std::string& Text : Documents) {
      SCOPED_TRACE(Text);
      TParser Fresh(TDoctypePolicy::RefuseAny);
      const std::unique_ptr<TDocument> Document(Fresh.ParseString(Text));
      bool Parsed = false;
      if (ThroughBuffer) {
        char* Buffer = Reused.GetBuffer(Text.size());
        ASSERT_NE(Buffer, nullptr);
        Text.copy(Buffer, Text.size());
        Parsed = Reused.ParseBuffer(Text.size(), Index);
      } else {
        Parsed = Reused.ParseIndex(Text, Index);
      }
      ASSERT_EQ(Parsed, Document != nullptr) << Reused.GetErrorString();
      if (Parsed)
        EXPECT_EQ(TestSupport::IndexedParse::Difference(*Document->GetRootElement(),
                                                        Index.GetRootElement()),
                  "");
      else
        EXPECT_EQ(Reused.GetErrorString(), Fresh.GetErrorString());
    }
  }
}

// A text written into the parser's own buffer parses as the same string does;
// an empty one (a block that decompresses to nothing) is refused as the empty
// string is, first in a fresh parser and again in a used one.
TEST(XmlIndex, ATextWrittenIntoTheParsersBufferParsesAsTheString) {
  struct TCase {
    std::string Text;
    bool Parses;
  };
  const TCase Cases[] = {{"", false}, {"<a><b/></a>", true}, {"", false}, {"<a>", false}};
  TParser Parser;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE("\"" + Case.Text + "\"");
    TElementIndex Index;
    char* Buffer = Parser.GetBuffer(Case.Text.size());
    ASSERT_NE(Buffer, nullptr);
    Case.Text.copy(Buffer, Case.Text.size());
    EXPECT_EQ(Parser.ParseBuffer(Case.Text.size(), Index), Case.Parses);
    EXPECT_EQ(Index.HasRootElement(), Case.Parses);
    TParser ByString;
    TElementIndex ByStringIndex;
    EXPECT_EQ(ByString.ParseIndex(Case.Text, ByStringIndex), Case.Parses);
    EXPECT_EQ(Parser.GetErrorString(), ByString.GetErrorString());
  }
}

// The index finds names by where expat keeps them. A document of 40,000
// elements, nested and side by side, whose element and attribute names take
// every length up to 100 bytes (many of each length, many sharing their
// start), reads through the index as it reads into the tree.
TEST(XmlIndex, TheNameCacheReadsWhatThePlainPathReads) {
  constexpr int Elements = 40000;
  constexpr int LongestName = 100;
  auto Name = [](char First, int Length, int Variant) {
    std::string Text(static_cast<std::size_t>(Length), static_cast<char>('a' + Variant % 26));
    Text[0] = First;
    return Text;
  };
  std::string Text = "<r>";
  std::vector<std::string> Open;
  for (int Index = 0; Index < Elements; ++Index) {
    const int Length = 1 + Index % LongestName;
    const int Variant = Index / LongestName;
    const std::string Element = Name('e', Length, Variant);
    Text += "<" + Element + " " + Name('p', 1 + (Index * 7) % LongestName, Variant) + "='" +
            std::to_string(Index) + "' " + Name('q', 1 + (Index * 13) % LongestName, Variant + 1) +
            "='v'>";
    Open.push_back(Element);
    // Groups nest four deep, then close, so that each depth sees names of
    // every length in turn.
    if (Open.size() == 4 || Index + 1 == Elements)
      while (!Open.empty()) {
        Text += "</" + Open.back() + ">";
        Open.pop_back();
      }
  }
  Text += "</r>";
  EXPECT_EQ(Compare(Text), "");
  TParser Parser;
  TElementIndex Index;
  ASSERT_TRUE(Parser.ParseIndex(Text, Index)) << Parser.GetErrorString();
  EXPECT_EQ(Index.GetRootElement().GetElementCount(), Elements / 4);
}
