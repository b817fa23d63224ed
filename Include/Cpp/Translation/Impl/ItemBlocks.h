#pragma once

#include <string>
#include <string_view>

namespace XML {
class TElement;
}

namespace TranslationImpl {

// The bytes of an item block: the Huffman stream of "<?xml version='1.0'?>"
// followed by the element in the compact form with line breaks.
std::string CompressElementToString(const XML::TElement& Element);
// The text CompressElementToString compresses: the declaration and the element.
std::string ItemText(const XML::TElement& Element);
// The bytes of a block of that text.
std::string CompressItemText(const std::string& Text);

// An element's character data (Text) as it was stored: the block writer puts
// a line feed after the start tag and before the end tag of an element with
// content, and this takes exactly those two away again, so a text reads back
// as it was written however often it is saved. Texts without them (files
// written otherwise) come back unchanged. Line ends inside a text come back
// as CR LF, as the parser holds them.
std::string_view GetStoredText(std::string_view Text);

} // namespace TranslationImpl
