#pragma once

// The implementation objects of the XML object model, shared by the files of
// the XMLDocument module (nodes, validators, writer). Not for other modules.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Include/Cpp/Xml/XMLDocument.h"

namespace XMLImpl {

// The name of a node. Documents repeat a few names many times, so nodes of
// the same name share one record, counted, which keeps the model small.
class TNamedNodeImpl {
public:
  static TNamedNodeImpl* Acquire(const std::string& Name) {
    std::lock_guard<std::mutex> Lock(Names().Mutex);
    auto& Map = Names().Map;
    const auto Found = Map.find(Name);
    if (Found != Map.end()) {
      ++Found->second->MUses;
      return Found->second;
    }
    auto Impl = std::unique_ptr<TNamedNodeImpl>(new TNamedNodeImpl(Name));
    Map.emplace(Impl->MName, Impl.get());
    return Impl.release();
  }

  static TNamedNodeImpl* Share(const TNamedNodeImpl& Impl) {
    std::lock_guard<std::mutex> Lock(Names().Mutex);
    ++const_cast<TNamedNodeImpl&>(Impl).MUses;
    return const_cast<TNamedNodeImpl*>(&Impl);
  }

  static void Release(TNamedNodeImpl* Impl) noexcept {
    std::lock_guard<std::mutex> Lock(Names().Mutex);
    if (--Impl->MUses > 0)
      return;
    Names().Map.erase(Impl->MName);
    delete Impl;
  }

  const std::string MName;

private:
  explicit TNamedNodeImpl(const std::string& Name) : MName(Name) {}

  struct TNames {
    std::mutex Mutex;
    std::unordered_map<std::string_view, TNamedNodeImpl*> Map;
  };
  // Never destroyed, so that nodes destroyed at program end still find it.
  static TNames& Names() {
    static TNames* const Table = new TNames;
    return *Table;
  }

  std::size_t MUses = 1;
};

} // namespace XMLImpl

template <> struct Memory::TImplOwnership<XMLImpl::TNamedNodeImpl> {
  static XMLImpl::TNamedNodeImpl* Copy(const XMLImpl::TNamedNodeImpl& Impl) {
    return XMLImpl::TNamedNodeImpl::Share(Impl);
  }
  static void Release(XMLImpl::TNamedNodeImpl* Impl) noexcept {
    XMLImpl::TNamedNodeImpl::Release(Impl);
  }
};

namespace XMLImpl {

// A growable array of pointers: it moves to one twice as large when full.
// Smaller than a vector, which matters with an array or three per element.
template <class T> class TPointerArray {
public:
  TPointerArray() = default;
  TPointerArray(const TPointerArray&) = delete;
  TPointerArray& operator=(const TPointerArray&) = delete;
  ~TPointerArray() { delete[] MItems; }

  std::size_t size() const { return MCount; }
  T* operator[](std::size_t Index) const { return MItems[Index]; }
  T* const* begin() const { return MItems; }
  T* const* end() const { return MItems + MCount; }

  // Makes room for one more entry.
  void Reserve() {
    if (MCount < MCapacity)
      return;
    if (MCapacity >= 0x40000000u)
      throw std::length_error("TPointerArray");
    const std::uint32_t Capacity = MCapacity == 0 ? 1 : 2 * MCapacity;
    T** Items = new T*[Capacity];
    std::copy(MItems, MItems + MCount, Items);
    delete[] MItems;
    MItems = Items;
    MCapacity = Capacity;
  }
  // Gives back the room beyond the entries.
  void Fit() {
    if (MCapacity == MCount)
      return;
    T** Items = MCount == 0 ? nullptr : new T*[MCount];
    std::copy(MItems, MItems + MCount, Items);
    delete[] MItems;
    MItems = Items;
    MCapacity = MCount;
  }
  void Append(T* Item) {
    Reserve();
    MItems[MCount++] = Item;
  }
  void Erase(std::size_t Index) {
    std::copy(MItems + Index + 1, MItems + MCount, MItems + Index);
    --MCount;
  }
  // Forgets the entries (their objects are someone else's to destroy) and
  // gives back the room.
  void Clear() noexcept {
    delete[] MItems;
    MItems = nullptr;
    MCount = MCapacity = 0;
  }
  // Index of Item, or size() when absent.
  std::size_t Find(const T* Item) const {
    return static_cast<std::size_t>(std::find(begin(), end(), Item) - begin());
  }

private:
  T** MItems = nullptr;
  std::uint32_t MCount = 0;
  std::uint32_t MCapacity = 0;
};

class TMiscSequenceImpl {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::EMiscSequenceError, Message, "TMiscSequenceImpl::InvalidOp");
  }
  TMiscSequenceImpl() = default;
  TMiscSequenceImpl(const TMiscSequenceImpl&) = delete;
  TMiscSequenceImpl& operator=(const TMiscSequenceImpl&) = delete;
  ~TMiscSequenceImpl() {
    for (XML::TMisc* Misc : MMiscs)
      delete Misc;
  }
  std::vector<XML::TMisc*> MMiscs;
};

class TCommentImpl {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::ECommentError, Message, "TCommentImpl::InvalidOp");
  }
  explicit TCommentImpl(const std::string& Text);
  std::string MText;
  // Whether an element or a misc sequence holds the comment.
  bool MAdopted = false;
};

class TProcessingInstructionImpl {
public:
  TProcessingInstructionImpl(const std::string& Target, const std::string& Data)
      : MTarget(Target), MData(Data) {}
  std::string MTarget;
  std::string MData;
  bool MAdopted = false;
};

class TCharDataImpl {
public:
  std::string MText;
  bool MAdopted = false;
};

class TAttributeImpl {
public:
  explicit TAttributeImpl(const std::string& Value) : MValue(Value) {}
  std::string MValue;
  bool MAdopted = false;
};

class TElementImpl {
public:
  TElementImpl() = default;
  TElementImpl(const TElementImpl&) = delete;
  TElementImpl& operator=(const TElementImpl&) = delete;
  ~TElementImpl();

  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::EElementError, Message, "TElementImpl::InvalidOp");
  }

  static TElementImpl* Of(XML::TElement* Element) { return Element->MImpl.Get(); }
  static const TElementImpl* Of(const XML::TElement* Element) { return Element->MImpl.Get(); }

  // Refuses an element that Owner could not adopt: one that belongs to
  // another holder, or that would contain itself.
  void TestAdoptable(const XML::TElement* Owner, const XML::TElement* Element) const;
  // Appends Element as a child of Owner, whose implementation this is.
  void AppendElement(XML::TElement* Owner, XML::TElement* Element);
  // Appends a node that is not an element, and adopts it.
  void AppendContent(XML::TElementContent* Content);

  int IndexOfAttribute(const std::string& Name) const;
  int IndexOfElement(const std::string& Name) const;
  XML::TElement* ReleaseElement(std::size_t Index);

  // The element's text: character data when collapsing its white space
  // changes nothing, otherwise a CDATA section, so it reads back unchanged.
  void SetText(const std::string& Text);

  // Destroys the attributes and the contents except child elements that have
  // children of their own, which are put on Pending (linked through their
  // MParent) instead; the lists are left empty.
  void ReleaseContents(XML::TElement*& Pending) noexcept;

  XML::TElement* MParent = nullptr;
  TPointerArray<XML::TAttribute> MAttributes;
  TPointerArray<XML::TElementContent> MContents;
  TPointerArray<XML::TElement> MElements;
  // Whether a document holds the element as its root.
  bool MIsRoot = false;
};

class TDocumentImpl {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::EDocumentError, Message, "TDocumentImpl::InvalidOp");
  }
  TDocumentImpl() = default;
  TDocumentImpl(const TDocumentImpl&) = delete;
  TDocumentImpl& operator=(const TDocumentImpl&) = delete;
  ~TDocumentImpl() { delete MRoot; }
  // Refuses a root that belongs to another holder.
  static void TestAdoptable(const XML::TElement* Root);
  XML::TElement* MRoot = nullptr;
  XML::TMiscSequence MMiscSequences[3];
};

// The mark that a comment, processing instruction, character data or
// attribute belongs to a holder. A node of another class derived by a caller
// has none and is not checked.
class TAdoption {
public:
  static bool* MarkOf(XML::TElementContent* Content);
  static bool* MarkOf(XML::TMisc* Misc);
  static bool& MarkOf(XML::TAttribute* Attribute) { return Attribute->MImpl->MAdopted; }

private:
  template <class TNodeClass> static bool* MarkOfNode(TNodeClass* Node);
};

} // namespace XMLImpl
