/*
 * Appends the XML text of items to a caller's string, keeping a stack of open elements. Start
 * pushes a name, and Attribute writes straight into the start tag, so attributes must come right
 * after Start. The first content or child closes that tag through BeforeContent, and End then
 * writes "/>" or a closing tag depending on whether content came. Content filters out non-XML
 * characters and chooses between escaping and CDATA sections, while ParseWrittenElement parses
 * such text back into an element.
 */
#include "Include/Cpp/Translation/Impl/ItemWriter.h"

#include <algorithm>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

void TItemWriter::Start(std::string_view Name) {
  // A child is content of its parent, so the parent's start tag is ended first.
  if (!MOpen.empty())
    BeforeContent();
  MOut += '<';
  MOut += Name;
  // Only a view of Name is kept, so its characters must outlive the matching End.
  MOpen.push_back({Name, false});
}

void TItemWriter::Attribute(std::string_view Name, std::string_view Value) {
  MOut += ' ';
  MOut += Name;
  MOut += "=\"";
  Escaped(Value, true);
  MOut += '"';
}

void TItemWriter::End() {
  // Every End must pair with an earlier Start, since the stack is popped unchecked.
  const TOpen Open = MOpen.back();
  MOpen.pop_back();
  if (!Open.HasContent) {
    MOut += "/>";
    return;
  }
  if (MLineBreaks)
    MOut += '\n';
  MOut += "</";
  MOut += Open.Name;
  MOut += '>';
}

void TItemWriter::BeforeContent() {
  TOpen& Open = MOpen.back();
  // Only the first content closes the start tag; later content finds HasContent already set.
  if (!Open.HasContent)
    MOut += '>';
  Open.HasContent = true;
  if (MLineBreaks)
    MOut += '\n';
}

void TItemWriter::TextAttribute(std::string_view Name, std::string_view Text) {
  if (!Text.empty())
    Attribute(Name, Text);
}

void TItemWriter::ReferenceAttribute(std::string_view Name, int Reference) {
  // A reference of 0 or below means none is written; 7 writes "7".
  if (Reference > 0)
    Attribute(Name, IntToString(Reference));
}

void TItemWriter::FlagAttribute(std::string_view Name, bool Value, bool Default) {
  if (Value != Default)
    Attribute(Name, Value ? "TRUE" : "FALSE");
}

void TItemWriter::TextChild(std::string_view Name, std::string_view Text) {
  LanguageChild(Name, std::string_view(), Text);
}

void TItemWriter::LanguageChild(std::string_view Name, std::string_view Lang,
                                std::string_view Text) {
  if (Text.empty())
    return;
  Start(Name);
  if (!Lang.empty())
    Attribute("Lang", Lang);
  Content(Text);
  End();
}

void TItemWriter::VersionChild(std::string_view Lang, int Version) {
  if (Version <= 0)
    return;
  Start("Version");
  Attribute("Value", IntToString(Version));
  if (!Lang.empty())
    Attribute("Lang", Lang);
  End();
}

void TItemWriter::ImageRectChild(const TImageRect& Rect) {
  if (!Rect.IsSet())
    return;
  Start("ImageRect");
  Attribute("Left", IntToString(Rect.Left));
  // Left is written as it is, but Top, Right and Bottom below 0 are written as 0, so a Top of -5
  // gives "0".
  Attribute("Top", IntToString(std::max(Rect.Top, 0)));
  Attribute("Right", IntToString(std::max(Rect.Right, 0)));
  Attribute("Bottom", IntToString(std::max(Rect.Bottom, 0)));
  End();
}

void TItemWriter::Content(std::string_view Text) {
  // The model's texts pass the filter unchanged; only others are copied.
  std::string Copy;
  std::string_view Filtered = Text;
  // The scan avoids copying a text that needs no filtering.
  if (XML::FindNonXMLChar(Text) != -1) {
    Copy = XML::FilterXMLChars(std::string(Text));
    Filtered = Copy;
  }
  // When the filter leaves nothing, the start tag stays open, so End can still write "/>".
  if (Filtered.empty())
    return;
  BeforeContent();
  // White space that the parser would collapse keeps its form in a section.
  if (XML::IsCollapsedWhiteSpace(Filtered))
    Escaped(Filtered, false);
  else
    CdataSection(Filtered);
}

void TItemWriter::Escaped(std::string_view Text, bool InAttribute) {
  XML::Escape(Text, InAttribute, [this](std::string_view Piece) { MOut.append(Piece); });
}

void TItemWriter::CdataSection(std::string_view Given) {
  // Line ends as the parser reads them (CR LF and a lone CR become LF);
  // "]]>" cannot stand inside a section: the text is cut there and the
  // terminator written escaped between two sections.
  std::string Text;
  Text.reserve(Given.size());
  // Line ends are normalised, so "a\r\nb\rc" becomes "a\nb\nc".
  for (std::size_t Index = 0; Index < Given.size(); ++Index) {
    if (Given[Index] != '\r')
      Text += Given[Index];
    else if (Index + 1 >= Given.size() || Given[Index + 1] != '\n')
      Text += '\n';
  }
  std::string Pending;
  std::size_t Written = 0;
  // For "x]]>y", the first match at 1 writes a section for "x" and sets Written to 4; then
  // "]]&gt;" and a section for "y" follow.
  for (std::size_t End = Text.find("]]>"); End != std::string::npos;
       End = Text.find("]]>", Written)) {
    // Adjacent terminators, as in "]]>]]>", write no empty section, because their escapes gather
    // in Pending.
    if (End > Written) {
      if (!Pending.empty()) {
        MOut += Pending;
        if (MLineBreaks)
          MOut += '\n';
        Pending.clear();
      }
      MOut += "<![CDATA[";
      MOut.append(Text, Written, End - Written);
      MOut += "]]>";
      if (MLineBreaks)
        MOut += '\n';
    }
    Pending += "]]&gt;";
    Written = End + 3;
  }
  if (!Pending.empty()) {
    MOut += Pending;
    if (Written < Text.size() && MLineBreaks)
      MOut += '\n';
  }
  if (Written < Text.size()) {
    MOut += "<![CDATA[";
    MOut.append(Text, Written);
    MOut += "]]>";
  }
}

std::unique_ptr<XML::TElement> ParseWrittenElement(const std::string& Text) {
  XML::TParser Parser;
  std::unique_ptr<XML::TDocument> Document(Parser.ParseString(Text));
  // On failure this throws with the parser's line, column and message; otherwise the root is
  // released from the document so that it outlives it.
  if (!Document) {
    const XML::TParseError Error = Parser.GetErrorPosition();
    THROW_EXCEPTION(XML::EDocumentError,
                    "Parsing failed at line " + IntToString(Error.Line) + " column " +
                        IntToString(Error.Column) + " : " + Parser.GetErrorString(),
                    "ParseWrittenElement");
  }
  return std::unique_ptr<XML::TElement>(Document->ReleaseRootElement());
}

} // namespace TranslationImpl
