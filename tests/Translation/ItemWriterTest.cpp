// The items' writer gives the bytes the XML library writes for the same
// element, with and without line breaks, and its text parses to that element.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Xml/XMLDocument.h"

using namespace TranslationImpl;

namespace {

// Writes Element with the library's own writer and the same line-break choice the item writer is
// given, so the two outputs can be compared byte for byte.
std::string LibraryText(const XML::TElement& Element, bool LineBreaks) {
  std::ostringstream Stream;
  Element.Write(Stream, "", true, LineBreaks);
  return Stream.str();
}

// A function-local static, built on first use. It covers markup characters, CR LF and a lone CR,
// runs of blanks and tabs, the CDATA end marker alone, inside text, repeated and overlapping, a
// control character, an invalid byte, and non-ASCII bytes.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> Values = {
      "plain",
      "a & b < c > d \"q\" 's'",
      "two\r\nlines",
      "lone\rreturn",
      "  blanks  ",
      "runs   of\t\tblanks",
      "]]>",
      "a]]>b",
      "]]>  after",
      "  ]]>",
      "x]]>]]>y  z",
      "]]]]>>",
      "\t",
      "\r\n",
      std::string("control\x01 char"),
      std::string("bad \xff byte"),
      "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
  };
  return Values;
}

TEST(ItemWriterTest, ChildrenAndAttributesAsTheLibraryWritesThem) {
  // Each text is tried in both layouts. The same element is built twice, once through the library
  // helpers and once through the writer, with the calls in the same order, because the output is
  // compared byte for byte.
  for (const bool LineBreaks : {true, false}) {
    for (const std::string& Text : Texts()) {
      XML::TElement Element("Item");
      // Only the Label attribute is passed through FilterXMLChars. The children get the raw text,
      // so the comparison also covers how each side treats characters the filter would drop.
      AddTextAttribute(Element, "Label", XML::FilterXMLChars(Text));
      AddReferenceAttribute(Element, "Link", 7);
      AddReferenceAttribute(Element, "Image", 0);
      AddFlagAttribute(Element, "Enabled", false, true);
      AddFlagAttribute(Element, "MultiLine", true, true);
      AddLanguageChild(Element, "Txt", "", Text);
      AddLanguageChild(Element, "Txt", "DE", Text);
      AddLanguageChild(Element, "Note", "FR", "");
      AddVersionChild(Element, "DE", 3);
      AddVersionChild(Element, "", 0);
      AddTextChild(Element, "Comment", Text);
      AddImageRectChild(Element, TImageRect{1, -2, 3, 4});

      std::string Written;
      // The writer appends to Written. Start opens an element, the calls that follow go to the
      // open element, and End closes it.
      TItemWriter Writer(Written, LineBreaks);
      Writer.Start("Item");
      Writer.TextAttribute("Label", XML::FilterXMLChars(Text));
      Writer.ReferenceAttribute("Link", 7);
      Writer.ReferenceAttribute("Image", 0);
      Writer.FlagAttribute("Enabled", false, true);
      Writer.FlagAttribute("MultiLine", true, true);
      Writer.LanguageChild("Txt", "", Text);
      Writer.LanguageChild("Txt", "DE", Text);
      Writer.LanguageChild("Note", "FR", "");
      Writer.VersionChild("DE", 3);
      Writer.VersionChild("", 0);
      Writer.TextChild("Comment", Text);
      Writer.ImageRectChild(TImageRect{1, -2, 3, 4});
      Writer.End();

      // On failure, the text and the layout are printed.
      EXPECT_EQ(Written, LibraryText(Element, LineBreaks)) << Text << " line breaks " << LineBreaks;
      // Only the compact form is parsed back. The parsed element is written again with line breaks
      // and compared with the library's line-break form of the original.
      if (!LineBreaks) {
        EXPECT_EQ(LibraryText(*ParseWrittenElement(Written), true), LibraryText(Element, true))
            << "parsed back: " << Text;
      }
    }
  }
}

// An element without children, and a Comment whose only byte is filtered out, are both written as
// a self-closing tag, as the library writes them.
TEST(ItemWriterTest, ElementsWithoutContentCloseAtOnce) {
  std::string Written;
  TItemWriter Writer(Written, true);
  Writer.Start("List");
  Writer.Start("Empty");
  Writer.End();
  Writer.TextChild("Comment", std::string("\x01", 1)); // filtered to nothing
  Writer.End();
  XML::TElement Element("List");
  Element.AddElement("Empty");
  AddTextChild(Element, "Comment", std::string("\x01", 1));
  EXPECT_EQ(Written, LibraryText(Element, true));
  // In the line-break layout each tag stands on its own line, with no indentation.
  EXPECT_EQ(Written, "<List>\n<Empty/>\n<Comment/>\n</List>");
}

} // namespace
