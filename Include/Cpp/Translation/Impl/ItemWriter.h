#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Include/Cpp/Translation/Impl/ItemValues.h"

namespace XML {
class TElement;
}

// Writes the items' elements as text straight from the model, byte for byte
// as the XML library writes the same elements in its compact form, with or
// without line breaks: the same escapes, a CDATA section for a text whose
// white space the parser would collapse, "<Name/>" for an element without
// content. A save writes its blocks so without building an element tree.
namespace TranslationImpl {

class TItemWriter {
public:
  TItemWriter(std::string& Out, bool LineBreaks) : MOut(Out), MLineBreaks(LineBreaks) {}

  // Opens an element, the root or a child of the open one.
  void Start(std::string_view Name);
  // An attribute of the element just opened, before any content.
  void Attribute(std::string_view Name, std::string_view Value);
  // Closes the innermost open element.
  void End();

  // The counterparts of the ItemElements builders:
  // the attribute Name with Text, or nothing for an empty Text;
  void TextAttribute(std::string_view Name, std::string_view Text);
  // a number of an item or image, or nothing below 1;
  void ReferenceAttribute(std::string_view Name, int Reference);
  // a flag in the form ReadFlag takes, or nothing while it has its default;
  void FlagAttribute(std::string_view Name, bool Value, bool Default);
  // a child Name holding Text, or nothing for an empty Text;
  void TextChild(std::string_view Name, std::string_view Text);
  // a per-language child, with Lang unless it is the source language;
  void LanguageChild(std::string_view Name, std::string_view Lang, std::string_view Text);
  // a Version child for a version above 0;
  void VersionChild(std::string_view Lang, int Version);
  // the ImageRect child of a set rectangle.
  void ImageRectChild(const TImageRect& Rect);

private:
  struct TOpen {
    std::string_view Name;
    bool HasContent;
  };
  // Ends the start tag or the previous content before new content.
  void BeforeContent();
  // Text as the element's character data (a text the filter empties is
  // none).
  void Content(std::string_view Text);
  void Escaped(std::string_view Text, bool InAttribute);
  void CdataSection(std::string_view Text);

  std::string& MOut;
  const bool MLineBreaks;
  std::vector<TOpen> MOpen;
};

// The element Item writes, built by parsing its compact text: the same tree
// a copy of the element by writing and parsing gave.
template <class TItem> std::unique_ptr<XML::TElement> WrittenElement(const TItem& Item);

// The element of Text, a single element written without line breaks.
std::unique_ptr<XML::TElement> ParseWrittenElement(const std::string& Text);

template <class TItem> std::unique_ptr<XML::TElement> WrittenElement(const TItem& Item) {
  std::string Text;
  TItemWriter Writer(Text, false);
  Item.Write(Writer);
  return ParseWrittenElement(Text);
}

} // namespace TranslationImpl
