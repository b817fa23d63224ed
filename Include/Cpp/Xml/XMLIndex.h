#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Include/Cpp/Utils/CopyProtected.h"

// A parsed document's elements in flat tables, for a reader that walks a
// document once and keeps none of it: each element's name, its attributes in
// document order, its child elements and its text, exactly as the object
// model holds them after the same parse (XML::TParser::ParseIndex), but
// without a node, a name record and a heap block per piece. Comments and
// processing instructions are checked as the parser checks them and not kept.
//
// An index is filled again by every parse; its memory stays for the next, so
// that reading many documents in a row allocates almost nothing after the
// first ones.

namespace XMLImpl {
class TIndexBuilder;
}

namespace XML {

class TElementIndex;

// One element of an index: a small value that stands while its index is
// neither parsed into again nor destroyed. A position or a name that the
// element does not have raises EElementError, as TElement's look-ups do.
class TIndexedElement {
public:
  const std::string& GetName() const;

  int GetAttributeCount() const;
  const std::string& GetAttributeName(int Index) const;
  // The value of the attribute Name, or null when the element has none.
  const std::string* FindAttribute(std::string_view Name) const;
  bool HasAttribute(std::string_view Name) const { return FindAttribute(Name) != nullptr; }
  const std::string& GetAttribute(std::string_view Name) const;

  int GetElementCount() const;
  TIndexedElement GetElement(int Index) const;
  // The first child element named Name.
  bool HasElement(std::string_view Name) const;
  TIndexedElement GetElement(std::string_view Name) const;

  // The texts of the character data and CDATA sections, joined in order, as
  // TElement::GetText gives them.
  const std::string& GetText() const;

private:
  friend class TElementIndex;
  TIndexedElement(const TElementIndex& Index, std::uint32_t Number)
      : MIndex(&Index), MNumber(Number) {}
  // The position of the first child named Name; -1 when there is none.
  int FindElement(std::string_view Name) const;

  const TElementIndex* MIndex;
  std::uint32_t MNumber;
};

class TElementIndex : public TCopyProtected {
public:
  TElementIndex();
  ~TElementIndex() override;

  // Whether the last parse gave a root element (a failed one gives none).
  bool HasRootElement() const { return !MElements.empty(); }
  TIndexedElement GetRootElement() const;

private:
  friend class TIndexedElement;
  friend class XMLImpl::TIndexBuilder;

  struct TElementEntry {
    const std::string* Name = nullptr;
    std::uint32_t FirstAttribute = 0;
    std::uint32_t AttributeCount = 0;
    // While the element is open: where its children start on the stack of
    // pending children; then where they stand in MChildren.
    std::uint32_t FirstChild = 0;
    std::uint32_t ChildCount = 0;
  };

  // Strings kept from parse to parse: a slot's memory serves the next value
  // put there.
  class TStrings {
  public:
    std::string& Add() {
      if (MSize == MSlots.size())
        MSlots.emplace_back();
      std::string& Slot = MSlots[MSize++];
      Slot.clear();
      return Slot;
    }
    std::string& operator[](std::size_t Index) { return MSlots[Index]; }
    const std::string& operator[](std::size_t Index) const { return MSlots[Index]; }
    std::size_t Size() const { return MSize; }
    void Clear() { MSize = 0; }

  private:
    std::vector<std::string> MSlots;
    std::size_t MSize = 0;
  };

  // Element and attribute names, each once; a name enters once it has passed
  // the name check, and stays where it is for every later parse.
  std::deque<std::string> MNames;
  std::unordered_map<std::string_view, const std::string*> MNamesByText;

  // Elements in the order of their start tags, the root first.
  std::vector<TElementEntry> MElements;
  TStrings MTexts; // one per element
  // Each a name of MNames.
  std::vector<const std::string*> MAttributeNames;
  TStrings MAttributeValues;
  std::vector<std::uint32_t> MChildren;
};

} // namespace XML

namespace XMLImpl {

// Fills an index from the parser's events (XMLParser.cpp). Every name and
// value is checked here as the object model checks it when the parser
// builds a tree, so that a parse of either kind refuses the same text with
// the same message.
class TIndexBuilder {
public:
  explicit TIndexBuilder(XML::TElementIndex& Index) : MIndex(Index) {}

  // Empties the index for a new document.
  void Start();
  void StartElement(const char* Name, const char** Attributes);
  void EndElement();
  // The text of the open element, to which the parser appends what the
  // object model would keep as its character data nodes.
  std::string& Text();
  bool IsInElement() const { return !MOpen.empty(); }

private:
  // The name of MNames that Name spells, entered once it passes the name
  // check. Interned: a name that stays at its address, with its text, for
  // the whole document (an attribute's).
  const std::string* NameOf(const char* Name, bool Interned);
  const std::string* LookUpName(const char* Name, bool Interned);

  // The names last looked up, by where expat keeps them: an attribute's name
  // stays at one address for the whole document, an element's in the buffer
  // of its depth. An element's slot stands for its name only while the text
  // there is still that name, so a stale slot costs a look-up and nothing
  // else. The builder, and so every slot, lasts one document. The expat
  // versions this holds for are named in XMLIndex.cpp.
  struct TNameSlot {
    const char* At = nullptr;
    const std::string* Name = nullptr;
    bool Interned = false;
  };
  std::array<TNameSlot, 64> MNameSlots{};

  XML::TElementIndex& MIndex;
  // The open elements, innermost last, and their children so far.
  std::vector<std::uint32_t> MOpen;
  std::vector<std::uint32_t> MPending;
};

} // namespace XMLImpl
