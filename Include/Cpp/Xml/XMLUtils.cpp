/*
 * Checks, filters and collapses text so that it can stand in an XML document and parse again, and
 * copies elements by a write and parse round trip. XMLCharLength decides what counts as one XML
 * 1.0 character: FindNonXMLChar walks text with it, and FilterXMLChars keeps what it accepts and
 * asks DroppedLength what to do with the rest. The character data helpers try an ASCII fast path
 * first, then fall back to filtering, CollapseWhiteSpace and a UTF-8 check before anything reaches
 * the output.
 */
#include "Include/Cpp/Xml/XMLUtils.h"

#include <memory>
#include <sstream>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/StringUtils/PrintableAscii.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"

namespace XMLImpl {

// A carriage return in character data gives an empty view, which Escape appends nothing for, so
// the byte vanishes; bytes that EscapedIn does not mark give an empty view too.
std::string_view EscapeOf(char C, bool Attribute) {
  switch (C) {
  case '&':
    return "&amp;";
  case '<':
    return "&lt;";
  case '>':
    return "&gt;";
  case '"':
    return "&quot;";
  case '\t':
    return "&#9;";
  case '\n':
    return "&#10;";
  case '\r':
    return Attribute ? "&#13;" : "";
  default:
    return std::string_view();
  }
}

// A position past the end reads as 0x100, which fails every range test, so a sequence cut off at
// the end gives 0 instead of reading beyond the view. Example: "é" is C3 A9, a lead in C2..DF with
// a follower in 80..BF, so 2.
std::size_t XMLCharLength(std::string_view Text, std::size_t Index) {
  const auto Byte = [&](std::size_t At) -> unsigned {
    return At < Text.size() ? static_cast<unsigned char>(Text[At]) : 0x100u;
  };
  const auto InRange = [](unsigned B, unsigned Low, unsigned High) {
    return B >= Low && B <= High;
  };
  const unsigned Lead = Byte(Index);
  // Bytes below 0x20 other than tab, line feed and carriage return are refused; 0x7F passes.
  if (Lead < 0x80)
    return Lead >= 0x20 || Lead == 0x09 || Lead == 0x0A || Lead == 0x0D ? 1 : 0;
  // Leads C0 and C1 could only encode ASCII in two bytes (overlong), so the range starts at C2.
  if (InRange(Lead, 0xC2, 0xDF))
    return InRange(Byte(Index + 1), 0x80, 0xBF) ? 2 : 0;
  if (InRange(Lead, 0xE0, 0xEF)) {
    const unsigned Second = Byte(Index + 1);
    const unsigned Third = Byte(Index + 2);
    // After E0 only A0..BF may follow, which refuses overlong three-byte forms of code points
    // below U+0800.
    const bool SecondOk = Lead == 0xE0   ? InRange(Second, 0xA0, 0xBF)
                          : Lead == 0xED ? InRange(Second, 0x80, 0x9F) // no surrogates
                                         : InRange(Second, 0x80, 0xBF);
    if (!SecondOk || !InRange(Third, 0x80, 0xBF))
      return 0;
    // U+FFFE and U+FFFF are not characters of XML.
    if (Lead == 0xEF && Second == 0xBF && (Third == 0xBE || Third == 0xBF))
      return 0;
    return 3;
  }
  if (InRange(Lead, 0xF0, 0xF4)) {
    const unsigned Second = Byte(Index + 1);
    // F0 needs 90..BF to refuse overlong forms, and F4 needs 80..8F so nothing above U+10FFFF
    // passes; leads F5 and up reach the final 0.
    const bool SecondOk = Lead == 0xF0   ? InRange(Second, 0x90, 0xBF)
                          : Lead == 0xF4 ? InRange(Second, 0x80, 0x8F)
                                         : InRange(Second, 0x80, 0xBF);
    return SecondOk && InRange(Byte(Index + 2), 0x80, 0xBF) && InRange(Byte(Index + 3), 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

// Index must lie inside Text. An ASCII byte here is a forbidden control, dropped alone. The mask
// matches EF BF BE and EF BF BF alike, so either gives 3; any other lead gives 0.
std::size_t DroppedLength(std::string_view Text, std::size_t Index) {
  const unsigned Lead = static_cast<unsigned char>(Text[Index]);
  if (Lead < 0x80)
    return 1;
  // The only well-formed sequences that XMLCharLength refuses are the
  // characters U+FFFE and U+FFFF.
  const bool NonCharacter = Lead == 0xEF && Index + 2 < Text.size() &&
                            static_cast<unsigned char>(Text[Index + 1]) == 0xBF &&
                            (static_cast<unsigned char>(Text[Index + 2]) & 0xFE) == 0xBE;
  return NonCharacter ? 3 : 0;
}

void CheckUTF8(const std::string& Text) {
  if (Unicode::TUTF8Validator::FindInvalidPosition(Text) != -1)
    TUnicode Refused(Text);
}

namespace {

// Printable ASCII and DEL: no white space, control or non-ASCII byte.
bool IsAsciiWordByte(char C) {
  const auto Byte = static_cast<unsigned char>(C);
  return Byte > 0x20 && Byte < 0x80;
}

// Appends Text with its white space collapsed as XML::CollapseWhiteSpace does,
// when Text is ASCII without control characters other than white space; else
// appends nothing and gives false. Stretches that collapsing leaves alone
// (words with single blanks between them) go over whole.
bool AppendCollapsedAscii(std::string& Out, std::string_view Text) {
  std::size_t First = 0;
  std::size_t End = Text.size();
  while (First < End && XML::IsWhiteSpace(Text[First]))
    ++First;
  while (End > First && XML::IsWhiteSpace(Text[End - 1]))
    --End;
  // The common text: one line that needs nothing but its ends trimmed.
  if (StringUtils::IsCollapsedPrintableAscii(Text.substr(First, End - First))) {
    Out.append(Text.data() + First, End - First);
    return true;
  }
  // Out is cut back to Start when the text turns out not to qualify, so a refusal appends nothing.
  const std::size_t Start = Out.size();
  const std::size_t Size = Text.size();
  std::size_t Index = 0;
  while (Index < Size && XML::IsWhiteSpace(Text[Index]))
    ++Index;
  // A stretch runs over word bytes and over single blanks that a word byte follows. Example "a
  // b\tc": "a" stops before the double blank, "b" before the tab, "c" at the end, giving "a b c".
  while (Index < Size) {
    std::size_t End = Index;
    while (End < Size) {
      if (IsAsciiWordByte(Text[End]))
        ++End;
      else if (Text[End] == ' ' && End + 1 < Size && IsAsciiWordByte(Text[End + 1]))
        End += 2;
      else
        break;
    }
    // An empty stretch means the byte at Index is neither a word byte nor white space (a control
    // or non-ASCII byte); a stretch ending on something other than white space means the same.
    if (End == Index || (End < Size && !XML::IsWhiteSpace(Text[End]))) {
      Out.resize(Start);
      return false;
    }
    // Leading white space was skipped, so a blank goes only between stretches.
    if (Out.size() > Start)
      Out += ' ';
    Out.append(Text, Index, End - Index);
    Index = End;
    while (Index < Size && XML::IsWhiteSpace(Text[Index]))
      ++Index;
  }
  return true;
}

} // namespace

// CheckUTF8 may throw before Out is touched, so a refused text leaves Out as it was.
void AppendCharDataText(std::string& Out, const std::string& Text) {
  if (AppendCollapsedAscii(Out, Text))
    return;
  const std::string Result = XML::FindNonXMLChar(Text) == -1
                                 ? XML::CollapseWhiteSpace(Text)
                                 : XML::CollapseWhiteSpace(XML::FilterXMLChars(Text));
  CheckUTF8(Result);
  Out += Result;
}

// A text already valid and collapsed is returned as is, without the append path.
std::string CharDataText(const std::string& Text) {
  if (XML::FindNonXMLChar(Text) == -1 && XML::IsCollapsedWhiteSpace(Text))
    return Text;
  std::string Result;
  Result.reserve(Text.size());
  AppendCharDataText(Result, Text);
  return Result;
}

} // namespace XMLImpl

namespace XML {

namespace {

using XMLImpl::XMLCharLength;

} // namespace

// Leading white space is skipped, each run inside becomes one blank, and a trailing run leaves one
// blank that is removed at the end: "  a\t\n b  " gives "a b".
std::string CollapseWhiteSpace(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  std::size_t Index = 0;
  while (Index < Text.size() && IsWhiteSpace(Text[Index]))
    ++Index;
  bool AfterWhiteSpace = false;
  for (; Index < Text.size(); ++Index) {
    const char C = Text[Index];
    if (IsWhiteSpace(C)) {
      if (!AfterWhiteSpace)
        Result += ' ';
      AfterWhiteSpace = true;
    } else {
      Result += C;
      AfterWhiteSpace = false;
    }
  }
  if (!Result.empty() && Result.back() == ' ')
    Result.pop_back();
  return Result;
}

bool IsCollapsedWhiteSpace(std::string_view Text) {
  if (Text.empty())
    return true;
  if (Text.front() == ' ' || Text.back() == ' ')
    return false;
  bool AfterBlank = false;
  for (const char C : Text) {
    // A lone tab or line break also fails, since collapsing would turn it into a blank.
    if (C == '\t' || C == '\n' || C == '\r' || (C == ' ' && AfterBlank))
      return false;
    AfterBlank = C == ' ';
  }
  return true;
}

std::int32_t FindNonXMLChar(std::string_view Text) {
  std::size_t Index = 0;
  while (Index < Text.size()) {
    const unsigned char C = static_cast<unsigned char>(Text[Index]);
    if (C >= 0x20 && C < 0x80) {
      ++Index;
      continue;
    }
    const std::size_t Length = XMLCharLength(Text, Index);
    // The position is capped at the largest int32 value, which the return type can hold.
    if (Length == 0)
      return Index > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(Index);
    Index += Length;
  }
  return -1;
}

std::string FilterXMLChars(const std::string& Text) {
  const std::int32_t First = FindNonXMLChar(Text);
  if (First == -1)
    return Text;
  // Everything before the first bad position is known to pass and is copied whole.
  std::string Result(Text, 0, static_cast<std::size_t>(First));
  std::size_t Index = static_cast<std::size_t>(First);
  while (Index < Text.size()) {
    const std::size_t Length = XMLCharLength(Text, Index);
    if (Length > 0) {
      Result.append(Text, Index, Length);
      Index += Length;
    } else if (const std::size_t Dropped = XMLImpl::DroppedLength(Text, Index); Dropped > 0) {
      // A character that XML forbids: dropped, as the Unicode module's filter does.
      Index += Dropped;
    } else {
      // A byte that is not UTF-8: marked, so that the loss shows.
      Result += "\xEF\xBF\xBD";
      ++Index;
    }
  }
  return Result;
}

TElement* CloneElement(const TElement& Element) {
  // The stream is opened for both directions so that the parser reads back what Write put in.
  std::stringstream Stream(std::ios::in | std::ios::out);
  Element.Write(Stream, "", true, false);
  // A default parser: an internal subset in a DOCTYPE is refused and white space is collapsed.
  TParser Parser;
  std::unique_ptr<TDocument> Document(Parser.Parse(Stream));
  if (!Document) {
    const TParseError Error = Parser.GetErrorPosition();
    THROW_EXCEPTION(EDocumentError,
                    "Parsing failed at line " + IntToString(Error.Line) + " column " +
                        IntToString(Error.Column) + " : " + Parser.GetErrorString(),
                    "CloneElement");
  }
  // The root is detached from the document, which the unique_ptr then deletes; the caller owns the
  // element.
  return Document->ReleaseRootElement();
}

} // namespace XML
