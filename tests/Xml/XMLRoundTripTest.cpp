#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Include/Cpp/Xml/XMLParser.h"
#include "Include/Cpp/Xml/XMLUtils.h"
#include "XmlTestSupport.h"

using namespace XML;
using XmlTest::OneLine;

namespace {

// Awkward texts; each must come back unchanged from every written form.
const std::string AwkwardTexts[] = {
    "",
    "plain",
    " leading blank",
    "trailing blank ",
    "  blanks at both ends  ",
    " ",
    "\t",
    "tab\tinside",
    "\ttabs at both ends\t",
    "two  blanks",
    "line one\r\nline two",
    "\r\n",
    "\r\nCRLF at both ends\r\n",
    "ends in CRLF and blanks\r\n  ",
    "x]]>y",
    "]]>",
    "]]>]]>",
    " ]]> ",
    "a]]>\r\n]]>b",
    "<tag attr=\"v\"> & 'apostrophe'",
    "non-ASCII: \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x98\x80",
    "\xC2\xA0no-break spaces\xC2\xA0",
};

// The three forms of the writer: the element alone in both compact forms and
// the whole document in the indented form.
enum class TForm { Indented, CompactLineBreaks, OneLine };

std::string WriteIn(TForm Form, const TElement& Element) {
  std::ostringstream Stream;
  switch (Form) {
  case TForm::Indented: {
    TDocument Document(CloneElement(Element));
    Stream << Document;
    break;
  }
  case TForm::CompactLineBreaks:
    Element.Write(Stream, "", true, true);
    break;
  case TForm::OneLine:
    Element.Write(Stream, "", true, false);
    break;
  }
  return Stream.str();
}

// Root element of the text, which must parse.
std::unique_ptr<TElement> ReadBack(const std::string& Text) {
  TParser Parser;
  std::unique_ptr<TDocument> Document(Parser.ParseString(Text));
  EXPECT_TRUE(Document) << Parser.GetErrorString() << " in:\n" << Text;
  if (!Document)
    return std::make_unique<TElement>("failed");
  return std::unique_ptr<TElement>(Document->ReleaseRootElement());
}

// An item element of the shape the project writes, holding Text as a value
// and as element text, between other content.
std::unique_ptr<TElement> ItemWith(const std::string& Text) {
  auto Item = std::make_unique<TElement>("Text");
  Item->AddAttribute("IDRef", "7");
  Item->AddAttribute("Label", Text);
  Item->AddElement("Value", Text)->AddAttribute("Lang", "DE");
  Item->AddElement("Comment", "fixed");
  Item->AddElement("Note", Text);
  return Item;
}

void ExpectSameItem(const TElement& Item, const std::string& Text, const std::string& Where) {
  EXPECT_EQ(Item.GetAttribute("Label")->GetValue(), Text) << Where;
  EXPECT_EQ(Item.GetElement("Value")->GetText(), Text) << Where;
  EXPECT_EQ(Item.GetElement("Value")->GetAttribute("Lang")->GetValue(), "DE") << Where;
  EXPECT_EQ(Item.GetElement("Comment")->GetText(), "fixed") << Where;
  EXPECT_EQ(Item.GetElement("Note")->GetText(), Text) << Where;
  EXPECT_EQ(Item.GetElementCount(), 3) << Where;
}

} // namespace

TEST(XmlRoundTrip, AwkwardTextsInElementsAndAttributesSurviveEveryForm) {
  for (const std::string& Text : AwkwardTexts) {
    const auto Item = ItemWith(Text);
    for (const TForm Form : {TForm::Indented, TForm::CompactLineBreaks, TForm::OneLine}) {
      const std::string Written = WriteIn(Form, *Item);
      const auto Read = ReadBack(Written);
      ExpectSameItem(*Read, Text, "form " + std::to_string(int(Form)) + ":\n" + Written);
      // Written again, the copy gives the same text.
      EXPECT_EQ(WriteIn(Form, *Read), Written);
    }
  }
}

TEST(XmlRoundTrip, CloneIsACopy) {
  for (const std::string& Text : AwkwardTexts) {
    const auto Item = ItemWith(Text);
    std::unique_ptr<TElement> Clone(CloneElement(*Item));
    EXPECT_EQ(Clone->GetParent(), nullptr);
    ExpectSameItem(*Clone, Text, "clone of: " + Text);
    EXPECT_EQ(OneLine(*Clone), OneLine(*Item));
  }
}

TEST(XmlRoundTrip, AttributeLineEndsAndTabsAreExact) {
  for (const std::string Value : {"a\nb", "a\rb", "\r", "\n\n", "\t \t", "a\r\n"}) {
    TElement Element("e");
    Element.AddAttribute("v", Value);
    std::unique_ptr<TElement> Clone(CloneElement(Element));
    EXPECT_EQ(Clone->GetAttribute("v")->GetValue(), Value);
  }
}

TEST(XmlRoundTrip, ElementLineEndsReadBackAsCrLf) {
  // Element texts hold line ends as CR LF, as the editor's controls give
  // them; a lone line feed or carriage return comes back as CR LF too, so a
  // line break is never lost.
  const struct {
    std::string Text;
    std::string Expected;
  } Cases[] = {
      {"a\nb", "a\r\nb"}, {"a\rb", "a\r\nb"}, {"a\r\rb", "a\r\n\r\nb"}, {"\n", "\r\n"},
      {"a\r", "a\r\n"},   {"\r", "\r\n"},     {"a\r\r", "a\r\n\r\n"},
  };
  for (const auto& Case : Cases) {
    TElement Element("e", Case.Text);
    std::unique_ptr<TElement> Clone(CloneElement(Element));
    EXPECT_EQ(Clone->GetText(), Case.Expected);
  }
}

TEST(XmlRoundTrip, ForbiddenCharactersNeverReachTheText) {
  TElement Element("e", "bell\x07 nul");
  Element.AddElement("bad", std::string("\x01\xFF\xEF\xBF\xBE ok", 8));
  Element.AddContent(new TComment("c\x02"));
  Element.AddContent(new TCdataSection("\x1B[0m"));
  std::ostringstream Stream;
  Stream << TDocument(CloneElement(Element));
  const auto Read = ReadBack(Stream.str());
  EXPECT_EQ(Read->GetElement("bad")->GetText(), "\xEF\xBF\xBD ok");
  EXPECT_EQ(Read->GetText(), "bell nul[0m");
}

TEST(XmlRoundTrip, CloneKeepsCommentsInstructionsAndOrder) {
  TElement Element("Form");
  Element.AddAttribute("b", "2");
  Element.AddAttribute("a", "1");
  Element.AddContent(new TComment(" first "));
  Element.AddElement("Component", "c1");
  Element.AddContent(new TProcessingInstruction("keep", "this"));
  Element.AddContent(new TCdataSection("raw\r\n"));
  Element.AddElement("Empty");
  std::unique_ptr<TElement> Clone(CloneElement(Element));
  EXPECT_EQ(OneLine(*Clone), "<Form b=\"2\" a=\"1\"><!-- first --><Component>c1</Component>"
                             "<?keep this?><![CDATA[raw\n]]><Empty/></Form>");
  EXPECT_EQ(Clone->GetText(), "raw\r\n");
  std::unique_ptr<TElement> EmptyClone(CloneElement(TElement("Nothing")));
  EXPECT_EQ(OneLine(*EmptyClone), "<Nothing/>");
  EXPECT_EQ(EmptyClone->GetElementCount(), 0);
}

TEST(XmlRoundTrip, CloneJoinsNeighbouringCharacterDataAndDropsEmptyOnes) {
  TElement Element("e");
  Element.AddContent(new TCharData("one"));
  Element.AddContent(new TCharData(" "));
  Element.AddContent(new TCharData("two"));
  Element.AddElement("c");
  Element.AddContent(new TCdataSection(""));
  std::unique_ptr<TElement> Clone(CloneElement(Element));
  std::ostringstream Original, Copy;
  Original << Element;
  Copy << *Clone;
  // Neighbouring texts stand on one line: a line end between them would be
  // read back as a blank of the text.
  EXPECT_EQ(Original.str(), "<e>\n  onetwo\n  <c/>\n</e>");
  EXPECT_EQ(Copy.str(), Original.str());
  EXPECT_EQ(Clone->GetText(), "onetwo");
}

TEST(XmlRoundTrip, NeighbouringTextsReadBackWithoutAddedBlanks) {
  // Contents whose written texts meet: character data, and CDATA sections
  // that begin or end with the escaped terminator.
  const auto Text = [](const std::string& Value) { return new TCharData(Value); };
  const auto Cdata = [](const std::string& Value) { return new TCdataSection(Value); };
  const std::vector<std::vector<TCharData*>> Cases = {
      {Text("a"), Text("b")},
      {Text("a"), Cdata("]]>b")},
      {Cdata("a]]>"), Text("b")},
      {Cdata("a]]>"), Cdata("]]>b")},
      {Cdata("]]>"), Cdata("]]>"), Text("x")},
      {Text("a"), Cdata(" b "), Text("c")},
  };
  for (const auto& Contents : Cases) {
    TElement Element("e");
    for (TCharData* Content : Contents)
      Element.AddContent(Content);
    Element.AddElement("after");
    const std::string Expected = Element.GetText();
    for (const TForm Form : {TForm::Indented, TForm::CompactLineBreaks, TForm::OneLine}) {
      const std::string Written = WriteIn(Form, Element);
      const auto Read = ReadBack(Written);
      EXPECT_EQ(Read->GetText(), Expected) << Written;
      EXPECT_EQ(WriteIn(Form, *Read), Written);
    }
  }
}

TEST(XmlRoundTrip, TextsAroundAnEmptyCdataSectionReadBackUnchanged) {
  // The empty section leaves no node, so the parser gives neighbouring texts.
  const auto Read = ReadBack("<e>x&amp;<![CDATA[]]>y<![CDATA[]]> z<c/></e>");
  ASSERT_EQ(Read->GetText(), "x&yz");
  for (const TForm Form : {TForm::Indented, TForm::CompactLineBreaks, TForm::OneLine}) {
    const std::string Written = WriteIn(Form, *Read);
    EXPECT_EQ(ReadBack(Written)->GetText(), "x&yz") << Written;
  }
}

TEST(XmlRoundTrip, CloneThatDoesNotParseAgainRaisesEDocumentError) {
  // Nesting deeper than the parser takes is the one thing the model can hold
  // and the parser refuses.
  TElement Root("e");
  TElement* Innermost = &Root;
  for (int Level = 0; Level < TParser::MaxDepth; ++Level)
    Innermost = Innermost->AddElement("e");
  const std::string Before = OneLine(Root);
  EXPECT_XML_ERROR(CloneElement(Root), EDocumentError,
                   "Parsing failed at line 1 column " + std::to_string(3 * TParser::MaxDepth + 4) +
                       " : elements nested too deeply",
                   "CloneElement", "Include/Cpp/Xml/XMLUtils");
  EXPECT_EQ(OneLine(Root), Before);
  EXPECT_EQ(Innermost->GetParent()->GetElementCount(), 1);
}

TEST(XmlRoundTrip, CloneOfAChildLeavesTheOriginalInPlace) {
  TElement Parent("p");
  TElement* Child = Parent.AddElement("c", "text");
  std::unique_ptr<TElement> Clone(CloneElement(*Child));
  EXPECT_EQ(Clone->GetParent(), nullptr);
  EXPECT_EQ(Child->GetParent(), &Parent);
  EXPECT_EQ(Parent.GetElementCount(), 1);
  EXPECT_EQ(Clone->GetText(), "text");
}
