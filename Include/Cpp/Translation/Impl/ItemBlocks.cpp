/*
 * Turns an item element into its block text, an XML declaration followed by the element, and
 * compresses that text with a fresh Huffman coder on each call. GetStoredText strips the line
 * feeds placed around stored character data.
 */
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"

#include <memory>
#include <sstream>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

std::string ItemText(const XML::TElement& Element) {
  std::ostringstream Stream;
  Stream << "<?xml version='1.0'?>";
  Element.Write(Stream, "", true, true);
  return Stream.str();
}

std::string CompressItemText(const std::string& Text) {
  Compression::THuffman Huffman;
  return Huffman.CompressToString(Text);
}

std::string CompressElementToString(const XML::TElement& Element) {
  return CompressItemText(ItemText(Element));
}

std::string_view GetStoredText(std::string_view Text) {
  // For example, "\nabc\n" gives "abc", while "\nab\r\n" gives "ab\r\n", since its last line feed
  // follows a CR.
  if (!Text.empty() && Text.front() == '\n')
    Text.remove_prefix(1);
  // A line end of the text itself is CR LF as the parser holds it.
  if (!Text.empty() && Text.back() == '\n' && (Text.size() < 2 || Text[Text.size() - 2] != '\r'))
    Text.remove_suffix(1);
  return Text;
}

} // namespace TranslationImpl
