// Every node writes itself as XML text.
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Xml/XMLDocument.Impl.h"
#include "Include/Cpp/Xml/XMLUtils.h"

using XML::TAttribute;
using XML::TCharData;
using XML::TElement;
using XML::TElementContent;

namespace {

constexpr char NewLine = '\n';

// Puts text straight into the stream's buffer: the writer makes many small
// insertions, and formatted insertion costs more than the text itself.
class TOut {
public:
  explicit TOut(std::ostream& Stream) : MStream(Stream), MBuffer(Stream.rdbuf()) {}
  TOut& operator<<(std::string_view Text) {
    const auto Size = static_cast<std::streamsize>(Text.size());
    if (Size > 0 && (!MBuffer || MBuffer->sputn(Text.data(), Size) != Size))
      MStream.setstate(std::ios::badbit);
    return *this;
  }
  TOut& operator<<(char C) {
    if (!MBuffer || MBuffer->sputc(C) == std::char_traits<char>::eof())
      MStream.setstate(std::ios::badbit);
    return *this;
  }

private:
  std::ostream& MStream;
  std::streambuf* MBuffer;
};

// Writes Text with the escapes of character data or of an attribute value.
void WriteEscaped(std::ostream& Stream, std::string_view Text, bool Attribute) {
  TOut Out(Stream);
  XML::Escape(Text, Attribute, [&Out](std::string_view Piece) { Out << Piece; });
}

// Line ends as XML would read them: CR LF and a lone CR become LF, so a line
// break of a CDATA text is never lost.
std::string NormalizeLineEnds(const std::string& Text) {
  if (Text.find('\r') == std::string::npos)
    return Text;
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    if (Text[Index] != '\r')
      Result += Text[Index];
    else if (Index + 1 >= Text.size() || Text[Index + 1] != '\n')
      Result += '\n';
  }
  return Result;
}

// Whether a content node is written at all, and whether its text begins or
// ends with character data (which reads white space around it as its own):
// character data does; a CDATA section does where its text begins or ends
// with "]]>", which is written escaped outside the section.
struct TTextEdges {
  bool Empty = false;
  bool StartsWithText = false;
  bool EndsInText = false;

  static TTextEdges Of(const TElementContent* Content) {
    TTextEdges Edges;
    const auto* CharData = dynamic_cast<const TCharData*>(Content);
    if (!CharData)
      return Edges;
    const std::string& Text = CharData->GetText();
    Edges.Empty = Text.empty();
    if (dynamic_cast<const XML::TCdataSection*>(CharData)) {
      Edges.StartsWithText = Text.starts_with("]]>");
      Edges.EndsInText = Text.ends_with("]]>");
    } else {
      Edges.StartsWithText = Edges.EndsInText = true;
    }
    return Edges;
  }
};

bool HasWrittenContent(const XMLImpl::TElementImpl& Impl) {
  for (const TElementContent* Content : Impl.Contents()) {
    const auto* CharData = dynamic_cast<const TCharData*>(Content);
    if (!CharData || !CharData->GetText().empty())
      return true;
  }
  return false;
}

// Writes a tree of elements without recursing on its depth: the elements
// whose end tags are still to come stand on a list of their own.
class TElementWriter {
public:
  TElementWriter(std::ostream& Stream, const std::string& Indent, bool Compact, bool LineBreaks)
      : MStream(Stream), MOut(Stream), MIndents(Indent), MCompact(Compact),
        MEndLines(!Compact || LineBreaks), MLineBreaks(LineBreaks) {}

  void Write(const TElement& Root) {
    if (WriteStartTag(Root, MIndents.size()))
      MOpen.push_back({&Root, MIndents.size()});
    while (!MOpen.empty()) {
      TOpenElement& Open = MOpen.back();
      const XMLImpl::TElementImpl& Impl = *XMLImpl::TElementImpl::Of(Open.Element);
      const XMLImpl::TItems<TElementContent> Contents = Impl.Contents();
      const XMLImpl::TItems<TElement> Elements = Impl.Elements();
      if (Open.Next == Contents.size()) {
        WriteEndTag(Open);
        MOpen.pop_back();
        continue;
      }
      const TElementContent* Content = Contents[Open.Next++];
      // Child elements stand in the element list in content order.
      const TElement* Child = nullptr;
      if (Open.NextElement < Elements.size() && Content == Elements[Open.NextElement])
        Child = Elements[Open.NextElement++];
      const TTextEdges Edges = Child ? TTextEdges() : TTextEdges::Of(Content);
      if (Edges.Empty)
        continue;
      // Between two texts a line end and indentation would be read as a blank
      // of the text: the second follows the first directly.
      const bool Joined = !Open.First && Open.Previous.EndsInText && Edges.StartsWithText;
      if (!Open.First && !Joined && MEndLines)
        MOut << NewLine;
      Open.Previous = Edges;
      Open.First = false;
      const std::size_t InnerSize = MCompact ? Open.IndentSize : Open.IndentSize + 2;
      if (MIndents.size() < InnerSize)
        MIndents.append(InnerSize - MIndents.size(), ' ');
      // An element of a derived class may write itself its own way.
      if (Child && typeid(*Child) == typeid(TElement)) {
        if (WriteStartTag(*Child, InnerSize))
          MOpen.push_back({Child, InnerSize}); // Open is not used after this
        continue;
      }
      const std::string Inner = MIndents.substr(0, InnerSize);
      if (Joined && !MCompact) {
        // Its own layout, without the indentation of its first line.
        std::ostringstream Text;
        Content->Write(Text, Inner, MCompact, MLineBreaks);
        MOut << Text.view().substr(std::min(Inner.size(), Text.view().size()));
      } else {
        Content->Write(MStream, Inner, MCompact, MLineBreaks);
      }
    }
  }

private:
  struct TOpenElement {
    TOpenElement(const TElement* Element, std::size_t IndentSize)
        : Element(Element), IndentSize(IndentSize) {}
    const TElement* Element;
    std::size_t IndentSize;
    std::size_t Next = 0;
    std::size_t NextElement = 0;
    TTextEdges Previous;
    bool First = true;
  };

  std::string_view Indent(std::size_t Size) const {
    return std::string_view(MIndents).substr(0, Size);
  }

  // The start tag; true when content and an end tag follow.
  bool WriteStartTag(const TElement& Element, std::size_t IndentSize) {
    Progress::Heartbeat();
    const XMLImpl::TElementImpl& Impl = *XMLImpl::TElementImpl::Of(&Element);
    if (!MCompact)
      MOut << Indent(IndentSize);
    MOut << '<' << Element.GetName();
    for (const TAttribute* Attribute : Impl.Attributes()) {
      MOut << ' ';
      Attribute->Write(MStream, "", false, true);
    }
    if (!HasWrittenContent(Impl)) {
      MOut << "/>";
      return false;
    }
    MOut << '>';
    if (MEndLines)
      MOut << NewLine;
    return true;
  }

  void WriteEndTag(const TOpenElement& Open) {
    if (MEndLines)
      MOut << NewLine;
    if (!MCompact)
      MOut << Indent(Open.IndentSize);
    MOut << "</" << Open.Element->GetName() << '>';
  }

  std::ostream& MStream;
  TOut MOut;
  // The indentation of the deepest open element, whose starts the others use.
  std::string MIndents;
  const bool MCompact;
  const bool MEndLines;
  const bool MLineBreaks;
  std::vector<TOpenElement> MOpen;
};

} // namespace

namespace XML {

void TMiscSequence::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                          bool LineBreaks) const {
  TOut Out(Stream);
  for (const TMisc* Misc : MImpl->MMiscs) {
    Misc->Write(Stream, Indent, Compact, LineBreaks);
    if (!Compact || LineBreaks)
      Out << NewLine;
  }
}

void TComment::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                     bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << "<!--" << MImpl->MText << "-->";
}

void TProcessingInstruction::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                                   bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << "<?" << MImpl->MTarget;
  if (!MImpl->MData.empty())
    Out << ' ' << MImpl->MData;
  Out << "?>";
}

void TCharData::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                      bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  WriteEscaped(Stream, MImpl->MText, false);
}

void TCdataSection::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                          bool LineBreaks) const {
  TOut Out(Stream);
  // "]]>" can not stand inside a section: the text is cut there and the
  // terminator written escaped between two sections.
  const std::string Text = NormalizeLineEnds(GetText());
  const bool EndLines = !Compact || LineBreaks;
  std::string Pending;
  std::size_t Written = 0;
  for (std::size_t End = Text.find("]]>"); End != std::string::npos;
       End = Text.find("]]>", Written)) {
    if (End > Written) {
      if (!Pending.empty()) {
        if (!Compact)
          Out << Indent;
        Out << Pending;
        if (EndLines)
          Out << NewLine;
        Pending.clear();
      }
      if (!Compact)
        Out << Indent;
      Out << "<![CDATA[";
      Out << std::string_view(Text).substr(Written, End - Written);
      Out << "]]>";
      if (EndLines)
        Out << NewLine;
    }
    Pending += "]]&gt;";
    Written = End + 3;
  }
  if (!Pending.empty()) {
    if (!Compact)
      Out << Indent;
    Out << Pending;
    if (Written < Text.size() && EndLines)
      Out << NewLine;
  }
  if (Written < Text.size()) {
    if (!Compact)
      Out << Indent;
    Out << "<![CDATA[";
    Out << std::string_view(Text).substr(Written);
    Out << "]]>";
  }
}

void TAttribute::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                       bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << GetName() << "=\"";
  WriteEscaped(Stream, MImpl->MValue, true);
  Out << '"';
}

void TElement::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                     bool LineBreaks) const {
  TElementWriter(Stream, Indent, Compact, LineBreaks).Write(*this);
}

void TDocument::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                      bool LineBreaks) const {
  // Composed in memory and written in one piece.
  std::ostringstream Text;
  TOut Out(Text);
  Out << "<?xml version='1.0' encoding='UTF-8'?>";
  if (!Compact || LineBreaks)
    Out << NewLine;
  MImpl->MMiscSequences[0].Write(Text, Indent, Compact, LineBreaks);
  MImpl->MMiscSequences[1].Write(Text, Indent, Compact, LineBreaks);
  if (MImpl->MRoot)
    MImpl->MRoot->Write(Text, Indent, Compact, LineBreaks);
  MImpl->MMiscSequences[2].Write(Text, Indent, Compact, LineBreaks);
  Out << NewLine;
  TOut(Stream) << Text.view();
}

std::ostream& operator<<(std::ostream& Stream, const TStreamableNode& Node) {
  Node.Write(Stream, "", false, true);
  return Stream;
}

} // namespace XML
