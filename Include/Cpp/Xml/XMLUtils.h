#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Include/Cpp/Errors/Exceptions.h"

namespace XML {

class TElement;

// Failures at the level of a whole document: a misc-sequence index out of
// range, an element copy that does not parse again.
DECLARE_EXCEPTION_CLASS(EDocumentError, "XML::EDocumentError");

// Tab, line feed, carriage return and blank: XML's white space. The byte 0xA0
// is not among them.
inline bool IsWhiteSpace(char C) {
  return C == '\t' || C == '\n' || C == '\r' || C == ' ';
}

// The text without white space at either end and with every run of white
// space inside it turned into one blank.
std::string CollapseWhiteSpace(const std::string& Text);
// Whether CollapseWhiteSpace would leave Text as it is; no copy.
bool IsCollapsedWhiteSpace(std::string_view Text);

// Byte position of the first character that cannot stand in an XML 1.0
// document: a malformed UTF-8 sequence, a control character other than tab,
// line feed and carriage return, an encoded surrogate, U+FFFE or U+FFFF.
// -1 when there is none.
std::int32_t FindNonXMLChar(std::string_view Text);

// The text with every character that XML 1.0 forbids dropped and every byte
// that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, so
// that any text can be written into a document that parses again.
std::string FilterXMLChars(const std::string& Text);

// Text as the writer puts it between quotation marks (Attribute true) or as
// character data (Attribute false), handed to Append(std::string_view) piece by
// piece. Both escape "&", "<" and ">"; an attribute value also escapes the
// quotation mark and keeps tab, line feed and carriage return as character
// references, which the parser does not normalise there; character data drops
// carriage returns, which the parser would turn into line feeds.
template <class TAppend> void Escape(std::string_view Text, bool Attribute, TAppend&& Append);

// A deep copy of Element, without parent, made by writing it and parsing the
// text again; owned by the caller. Throws EDocumentError when the text does
// not parse.
TElement* CloneElement(const TElement& Element);

} // namespace XML

namespace XMLImpl {
// Per byte: 1 where character data escapes it, 2 where an attribute value does.
inline constexpr std::array<unsigned char, 256> EscapedIn = [] {
  std::array<unsigned char, 256> Classes{};
  for (const unsigned char C : {'&', '<', '>', '\r'})
    Classes[C] = 3;
  for (const unsigned char C : {'"', '\t', '\n'})
    Classes[C] = 2;
  return Classes;
}();

// What stands for C, one of the bytes EscapedIn marks for its place.
std::string_view EscapeOf(char C, bool Attribute);

// Length of the well-formed UTF-8 sequence of an XML 1.0 character that starts
// at Text[Index]; 0 when none starts there.
std::size_t XMLCharLength(std::string_view Text, std::size_t Index);
// What FilterXMLChars does at Index, where XMLCharLength finds no character:
// the count of bytes it drops there (a well-formed sequence of a character
// that XML forbids), or 0 where it puts U+FFFD for the one byte that is not
// UTF-8.
std::size_t DroppedLength(std::string_view Text, std::size_t Index);

// The UTF-8 check of a TUnicode value, without copying a text that passes it;
// a refused text raises the value's exception.
void CheckUTF8(const std::string& Text);

// The text that a character data node keeps of Text: its white space
// collapsed, after the characters that XML forbids are dropped.
std::string CharDataText(const std::string& Text);
// Appends CharDataText(Text) to Out, without a copy of its own where Text
// holds only characters that XML allows.
void AppendCharDataText(std::string& Out, const std::string& Text);
} // namespace XMLImpl

template <class TAppend> void XML::Escape(std::string_view Text, bool Attribute, TAppend&& Append) {
  const unsigned char Place = Attribute ? 2 : 1;
  std::size_t Start = 0;
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    if ((XMLImpl::EscapedIn[static_cast<unsigned char>(Text[Index])] & Place) == 0)
      continue;
    if (Index > Start)
      Append(Text.substr(Start, Index - Start));
    const std::string_view Replacement = XMLImpl::EscapeOf(Text[Index], Attribute);
    if (!Replacement.empty())
      Append(Replacement);
    Start = Index + 1;
  }
  if (Start < Text.size())
    Append(Text.substr(Start));
}
