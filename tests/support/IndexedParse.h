#pragma once

// The element index beside the object model: where a text parsed both ways
// gives different results. Nothing here needs GoogleTest.

#include <memory>
#include <string>

#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"

namespace TestSupport::IndexedParse {

// Where Indexed differs from Tree in name, attributes, child elements or
// text, all the way down; empty when they agree.
inline std::string Difference(const XML::TElement& Tree, const XML::TIndexedElement& Indexed,
                              const std::string& Path = "") {
  const std::string Here = Path + "/" + Tree.GetName();
  if (Indexed.GetName() != Tree.GetName())
    return Here + ": name " + Indexed.GetName();
  if (Indexed.GetAttributeCount() != Tree.GetAttributeCount())
    return Here + ": attribute count";
  for (int Index = 0; Index < Tree.GetAttributeCount(); ++Index) {
    const std::string& Name = Tree.GetAttribute(Index)->GetName();
    if (Indexed.GetAttributeName(Index) != Name)
      return Here + ": attribute " + Name;
    const std::string* Value = Indexed.FindAttribute(Name);
    if (Value == nullptr || *Value != Tree.GetAttribute(Index)->GetValue())
      return Here + ": value of " + Name;
  }
  if (Indexed.GetText() != Tree.GetText())
    return Here + ": text [" + Indexed.GetText() + "] for [" + Tree.GetText() + "]";
  if (Indexed.GetElementCount() != Tree.GetElementCount())
    return Here + ": child count";
  for (int Index = 0; Index < Tree.GetElementCount(); ++Index) {
    const std::string Found = Difference(*Tree.GetElement(Index), Indexed.GetElement(Index), Here);
    if (!Found.empty())
      return Found;
  }
  return "";
}

// Text parsed into a tree and into an index with the same policies: where the
// two results differ (what each holds, or the error of a refused text), or
// the empty text when they agree.
inline std::string Compare(const std::string& Text,
                           XML::TDoctypePolicy Doctype = XML::TDoctypePolicy::RefuseInternalSubset,
                           XML::TWhiteSpacePolicy WhiteSpace = XML::TWhiteSpacePolicy::Collapse) {
  XML::TParser TreeParser(Doctype, WhiteSpace);
  const std::unique_ptr<XML::TDocument> Document(TreeParser.ParseString(Text));
  XML::TParser IndexParser(Doctype, WhiteSpace);
  XML::TElementIndex Index;
  const bool Indexed = IndexParser.ParseIndex(Text, Index);
  if (Indexed != (Document != nullptr))
    return Indexed ? "indexed what the tree refused" : "refused: " + IndexParser.GetErrorString();
  if (!Indexed) {
    const XML::TParseError Tree = TreeParser.GetErrorPosition();
    const XML::TParseError Own = IndexParser.GetErrorPosition();
    if (Own.Code != Tree.Code || Own.Line != Tree.Line || Own.Column != Tree.Column ||
        IndexParser.GetErrorString() != TreeParser.GetErrorString())
      return "another error: " + IndexParser.GetErrorString();
    return Index.HasRootElement() ? "a refused text left a root" : "";
  }
  return Difference(*Document->GetRootElement(), Index.GetRootElement());
}

} // namespace TestSupport::IndexedParse
