#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"

namespace XML {

class TElement;

// Failures at the level of a whole document: a misc-sequence index out of
// range, an element copy that does not parse again.
DECLARE_EXCEPTION_CLASS(EDocumentError, "XML::EDocumentError");

// Tab, line feed, carriage return and blank: XML's white space. The byte 0xA0
// is not among them.
bool IsWhiteSpace(char C);

// The text without white space at either end and with every run of white
// space inside it turned into one blank.
std::string CollapseWhiteSpace(const std::string& Text);
// Whether CollapseWhiteSpace would leave Text as it is; no copy.
bool IsCollapsedWhiteSpace(const std::string& Text);

// Byte position of the first character that cannot stand in an XML 1.0
// document: a malformed UTF-8 sequence, a control character other than tab,
// line feed and carriage return, an encoded surrogate, U+FFFE or U+FFFF.
// -1 when there is none.
std::int32_t FindNonXMLChar(const std::string& Text);

// The text with every character that XML 1.0 forbids dropped and every byte
// that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, so
// that any text can be written into a document that parses again.
std::string FilterXMLChars(const std::string& Text);

// A deep copy of Element, without parent, made by writing it and parsing the
// text again; owned by the caller. Throws EDocumentError when the text does
// not parse.
TElement* CloneElement(const TElement& Element);

} // namespace XML

namespace XMLImpl {
// Length of the well-formed UTF-8 sequence of an XML 1.0 character that starts
// at Text[Index]; 0 when none starts there.
std::size_t XMLCharLength(const std::string& Text, std::size_t Index);

// The UTF-8 check of a TUnicode value, without copying a text that passes it;
// a refused text raises the value's exception.
void CheckUTF8(const std::string& Text);
} // namespace XMLImpl
