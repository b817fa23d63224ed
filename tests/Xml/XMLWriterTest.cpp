/*
 * Checks the text that XML nodes write in each form: through the stream operator, and through
 * Write with the Compact and LineBreaks flags and a leading indent, reached via the Written and
 * OneLine helpers. The cases cover elements with text, empty and commented elements, nesting,
 * escaping in attribute values and character data, CDATA sections, processing instructions,
 * comments, non-ASCII names, and whole documents. The expected strings pin down three layouts. The
 * indented form adds two blanks per level. The compact form with line breaks puts each tag and
 * text on its own line without blanks. The compact form without line breaks joins everything.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Include/Cpp/Xml/XMLDocument.h"
#include "XmlTestSupport.h"

using namespace XML;
using XmlTest::OneLine;
using XmlTest::Written;

namespace {

// Every written document starts with this declaration, in single quotes.
const std::string Declaration = "<?xml version='1.0' encoding='UTF-8'?>";

// The stream operator gives the same text as Write in the non-compact form with line breaks and no
// leading indent.
std::string Indented(const TStreamableNode& Node) {
  std::ostringstream Stream;
  Stream << Node;
  return Stream.str();
}

} // namespace

TEST(XmlWriter, TheThreeFormsOfAnElementWithText) {
  TElement Note("Note", "Hello");
  EXPECT_EQ(Indented(Note), "<Note>\n  Hello\n</Note>");
  EXPECT_EQ(Written(Note, true, true), "<Note>\nHello\n</Note>");
  EXPECT_EQ(OneLine(Note), "<Note>Hello</Note>");
  // The given indent leads every line, and the content gets two more blanks: 4 + 2 = 6.
  EXPECT_EQ(Written(Note, false, true, "    "), "    <Note>\n      Hello\n    </Note>");
  // Without line breaks the leading indent is not written at all.
  EXPECT_EQ(Written(Note, true, false, "    "), "<Note>Hello</Note>");
}

TEST(XmlWriter, EmptyElementsAndElementsWithACommentOnly) {
  TElement Empty("Images");
  // An element without content closes itself, even when it has attributes.
  EXPECT_EQ(Indented(Empty), "<Images/>");
  Empty.AddAttribute("A", "1");
  EXPECT_EQ(Indented(Empty), "<Images A=\"1\"/>");
  TElement Commented("c");
  Commented.AddContent(new TComment(" note "));
  EXPECT_EQ(Indented(Commented), "<c>\n  <!-- note -->\n</c>");
}

TEST(XmlWriter, ThreeLevelsIndentTheInnermostContentBySixBlanks) {
  TElement Root("a");
  Root.AddAttribute("x", "1");
  Root.AddElement("b")->AddElement("c", "x");
  Root.AddElement("d");
  EXPECT_EQ(Indented(Root), "<a x=\"1\">\n"
                            "  <b>\n"
                            "    <c>\n"
                            "      x\n"
                            "    </c>\n"
                            "  </b>\n"
                            "  <d/>\n"
                            "</a>");
  // Compact with line breaks keeps the line structure but drops all leading blanks.
  EXPECT_EQ(Written(Root, true, true), "<a x=\"1\">\n<b>\n<c>\nx\n</c>\n</b>\n<d/>\n</a>");
  EXPECT_EQ(OneLine(Root), "<a x=\"1\"><b><c>x</c></b><d/></a>");
}

TEST(XmlWriter, AttributeValueEscapes) {
  TElement Element("e");
  Element.AddAttribute("v", "\"&<>'");
  // Tab, line feed and carriage return as references, so they read back as
  // themselves and not as blanks.
  Element.AddAttribute("w", "a\tb\nc\rd");
  // Values sit in double quotes, so the double quote is escaped and the apostrophe is left as it
  // is.
  EXPECT_EQ(OneLine(Element), "<e v=\"&quot;&amp;&lt;&gt;'\" w=\"a&#9;b&#10;c&#13;d\"/>");
}

TEST(XmlWriter, CharacterDataEscapesOnlyAmpersandAndAngleBrackets) {
  TElement Element("e", "'quoted' \"too\" & <tag>");
  EXPECT_EQ(OneLine(Element), "<e>'quoted' \"too\" &amp; &lt;tag&gt;</e>");
}

TEST(XmlWriter, CdataSections) {
  struct TCase {
    std::string Text;
    std::string Indented;
    std::string OneLine;
  };
  // Each case lists the text, the indented form and the one-line form. Since "]]>" cannot stand
  // inside a section, it is written outside as "]]&gt;", and the rest opens a new section. In the
  // indented form these parts go on separate lines. CR LF and a lone CR become LF, and empty text
  // writes nothing.
  const TCase Cases[] = {
      {"a\r\nb\r\n", "<![CDATA[a\nb\n]]>", "<![CDATA[a\nb\n]]>"},
      {"]]>", "]]&gt;", "]]&gt;"},
      {"a]]>", "<![CDATA[a]]>\n]]&gt;", "<![CDATA[a]]>]]&gt;"},
      {"a]]>]]>b", "<![CDATA[a]]>\n]]&gt;]]&gt;\n<![CDATA[b]]>",
       "<![CDATA[a]]>]]&gt;]]&gt;<![CDATA[b]]>"},
      {"]]>b", "]]&gt;\n<![CDATA[b]]>", "]]&gt;<![CDATA[b]]>"},
      {"", "", ""},
      // A lone carriage return is a line end, as XML itself reads one.
      {"a\rb", "<![CDATA[a\nb]]>", "<![CDATA[a\nb]]>"},
      {"a\r", "<![CDATA[a\n]]>", "<![CDATA[a\n]]>"},
      {"\r", "<![CDATA[\n]]>", "<![CDATA[\n]]>"},
  };
  for (const TCase& Case : Cases) {
    TCdataSection Section(Case.Text);
    EXPECT_EQ(Written(Section, false, true), Case.Indented) << Case.Text;
    EXPECT_EQ(Written(Section, true, false), Case.OneLine) << Case.Text;
  }
  TCdataSection Section("x]]>y");
  // Each part of a split section gets the indent on its own line.
  EXPECT_EQ(Written(Section, false, true, "  "), "  <![CDATA[x]]>\n  ]]&gt;\n  <![CDATA[y]]>");
  EXPECT_EQ(Written(Section, true, true, "  "), "<![CDATA[x]]>\n]]&gt;\n<![CDATA[y]]>");
}

TEST(XmlWriter, ProcessingInstructionsAndComments) {
  // With empty data no blank follows the target.
  EXPECT_EQ(OneLine(TProcessingInstruction("target", "")), "<?target?>");
  EXPECT_EQ(Written(TProcessingInstruction("t", "a b"), false, true, "  "), "  <?t a b?>");
  EXPECT_EQ(Written(TComment("c"), false, true, "  "), "  <!--c-->");
  EXPECT_EQ(Written(TComment("c"), true, true, "  "), "<!--c-->");
}

TEST(XmlWriter, NonAsciiNamesAndTextsAreWrittenAsTheyAre) {
  TElement Element("\xC3\xA4");
  Element.AddAttribute("\xC3\xB6", "\xE2\x82\xAC");
  Element.AddElement("x", "\xE5\x90\x8D");
  EXPECT_EQ(OneLine(Element), "<\xC3\xA4 \xC3\xB6=\"\xE2\x82\xAC\"><x>\xE5\x90\x8D</x></\xC3\xA4>");
}

TEST(XmlWriter, Documents) {
  TDocument Empty;
  // An empty document writes the declaration and one line break, plus a second one in the indented
  // form.
  EXPECT_EQ(Indented(Empty), Declaration + "\n\n");
  EXPECT_EQ(OneLine(Empty), Declaration + "\n");
  TDocument RootLess;
  // Misc sequence 0 is written before the root's place and sequence 2 after it; here there is no
  // root between them.
  RootLess.GetMiscSequence(0)->AddMisc(new TComment("c"));
  RootLess.GetMiscSequence(2)->AddMisc(new TProcessingInstruction("p", "d"));
  EXPECT_EQ(Indented(RootLess), Declaration + "\n<!--c-->\n<?p d?>\n\n");

  TDocument Document(new TElement("Root", "t"));
  EXPECT_EQ(Indented(Document), Declaration + "\n<Root>\n  t\n</Root>\n");

  Document.GetMiscSequence(0)->AddMisc(new TComment("before"));
  Document.GetMiscSequence(1)->AddMisc(new TProcessingInstruction("pi", "one"));
  Document.GetMiscSequence(2)->AddMisc(new TComment("after"));
  // A misc item after the root follows its end tag without a line break.
  EXPECT_EQ(Indented(Document),
            Declaration + "\n<!--before-->\n<?pi one?>\n<Root>\n  t\n</Root><!--after-->\n\n");
  EXPECT_EQ(Written(Document, true, true),
            Declaration + "\n<!--before-->\n<?pi one?>\n<Root>\nt\n</Root><!--after-->\n\n");
  const std::string Compact = OneLine(Document);
  EXPECT_EQ(Compact, Declaration + "<!--before--><?pi one?><Root>t</Root><!--after-->\n");
  // The one-line document holds a single line break, at its very end.
  EXPECT_EQ(Compact.find('\n'), Compact.size() - 1);
}
