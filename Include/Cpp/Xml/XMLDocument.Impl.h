#pragma once

// The implementation objects of the XML object model, shared by the files of
// the XMLDocument module (nodes, validators, writer). Not for other modules.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLNodePool.h"

namespace XMLImpl {

// The name of a node. Documents repeat a few names many times, so nodes of
// the same name share one record, counted, which keeps the model small.
class TNamedNodeImpl : public TPooled {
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

// A view of one list of an element.
template <class T> class TItems {
public:
  TItems(T* const* First, std::size_t Count) : MFirst(First), MCount(Count) {}
  std::size_t size() const { return MCount; }
  T* operator[](std::size_t Index) const { return MFirst[Index]; }
  T* const* begin() const { return MFirst; }
  T* const* end() const { return MFirst + MCount; }

private:
  T* const* MFirst;
  std::size_t MCount;
};

// The three lists of an element (attributes; contents in document order;
// the child elements among the contents) in one block of pointers, each list
// with room of its own. The block moves to a larger one when a list is full,
// that list's room doubling. One block and three counts take less than three
// growable arrays, which matters with one element for every few bytes of a
// document.
class TElementLists {
public:
  enum TList : unsigned { Attributes, Contents, Elements };

  TElementLists() = default;
  TElementLists(const TElementLists&) = delete;
  TElementLists& operator=(const TElementLists&) = delete;
  ~TElementLists() { Clear(); }

  std::size_t Size(TList List) const { return MSizes[List]; }
  template <class T> T** Items(TList List) const {
    return reinterpret_cast<T**>(MBlock + Offset(List));
  }

  // Makes room for one more entry in List.
  void Reserve(TList List) {
    if (MSizes[List] < MRooms[List])
      return;
    if (MRooms[List] >= 0x40000000u)
      throw std::length_error("TElementLists");
    std::uint32_t Rooms[3] = {MRooms[0], MRooms[1], MRooms[2]};
    Rooms[List] = Rooms[List] == 0 ? 1 : 2 * Rooms[List];
    MoveTo(Rooms);
  }
  template <class T> void Append(TList List, T* Item) {
    Reserve(List);
    Items<T>(List)[MSizes[List]++] = Item;
  }
  template <class T> void Erase(TList List, std::size_t Index) {
    T** First = Items<T>(List);
    std::copy(First + Index + 1, First + MSizes[List], First + Index);
    --MSizes[List];
  }
  // Gives back the room beyond the entries.
  void Fit() {
    if (MRooms[0] != MSizes[0] || MRooms[1] != MSizes[1] || MRooms[2] != MSizes[2])
      MoveTo(MSizes);
  }
  // Forgets the entries (their objects are someone else's to destroy).
  void Clear() noexcept {
    FreeNodeMemory(MBlock, BlockSize(MRooms));
    MBlock = nullptr;
    for (unsigned List = 0; List < 3; ++List)
      MSizes[List] = MRooms[List] = 0;
  }

private:
  static std::size_t BlockSize(const std::uint32_t* Rooms) {
    return (std::size_t(Rooms[0]) + Rooms[1] + Rooms[2]) * sizeof(void*);
  }
  std::size_t Offset(TList List) const {
    std::size_t Entries = 0;
    for (unsigned Before = 0; Before < List; ++Before)
      Entries += MRooms[Before];
    return Entries * sizeof(void*);
  }
  // Moves the lists to a block with the given room per list.
  void MoveTo(const std::uint32_t* Rooms) {
    const std::size_t Size = BlockSize(Rooms);
    char* Block = Size == 0 ? nullptr : static_cast<char*>(AllocateNodeMemory(Size));
    std::size_t To = 0;
    for (unsigned List = 0; List < 3; ++List) {
      if (MSizes[List] > 0)
        std::memcpy(Block + To, MBlock + Offset(static_cast<TList>(List)),
                    MSizes[List] * sizeof(void*));
      To += std::size_t(Rooms[List]) * sizeof(void*);
    }
    FreeNodeMemory(MBlock, BlockSize(MRooms));
    MBlock = Block;
    for (unsigned List = 0; List < 3; ++List)
      MRooms[List] = Rooms[List];
  }

  char* MBlock = nullptr;
  std::uint32_t MSizes[3] = {};
  std::uint32_t MRooms[3] = {};
};

class TMiscSequenceImpl : public TPooled {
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

class TCommentImpl : public TPooled {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::ECommentError, Message, "TCommentImpl::InvalidOp");
  }
  explicit TCommentImpl(const std::string& Text);
  std::string MText;
  // Whether an element or a misc sequence holds the comment.
  bool MAdopted = false;
};

class TProcessingInstructionImpl : public TPooled {
public:
  TProcessingInstructionImpl(const std::string& Target, const std::string& Data)
      : MTarget(Target), MData(Data) {}
  std::string MTarget;
  std::string MData;
  bool MAdopted = false;
};

class TCharDataImpl : public TPooled {
public:
  std::string MText;
  bool MAdopted = false;
};

class TAttributeImpl : public TPooled {
public:
  explicit TAttributeImpl(const std::string& Value) : MValue(Value) {}
  std::string MValue;
  bool MAdopted = false;
};

class TElementImpl : public TPooled {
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
  // parent) instead; the lists are left empty.
  void ReleaseContents(XML::TElement*& Pending) noexcept;

  TItems<XML::TAttribute> Attributes() const {
    return {MLists.Items<XML::TAttribute>(TElementLists::Attributes),
            MLists.Size(TElementLists::Attributes)};
  }
  TItems<XML::TElementContent> Contents() const {
    return {MLists.Items<XML::TElementContent>(TElementLists::Contents),
            MLists.Size(TElementLists::Contents)};
  }
  TItems<XML::TElement> Elements() const {
    return {MLists.Items<XML::TElement>(TElementLists::Elements),
            MLists.Size(TElementLists::Elements)};
  }

  XML::TElement* Parent() const {
    return MHolder == RootMark ? nullptr : reinterpret_cast<XML::TElement*>(MHolder);
  }
  void SetParent(XML::TElement* Parent) { MHolder = reinterpret_cast<std::uintptr_t>(Parent); }
  // Whether a document holds the element as its root.
  bool IsRoot() const { return MHolder == RootMark; }
  void SetRoot(bool Root) { MHolder = Root ? RootMark : 0; }

  TElementLists MLists;

private:
  // The parent element, or RootMark, or 0 for an element that belongs to
  // nobody.
  static constexpr std::uintptr_t RootMark = 1;
  std::uintptr_t MHolder = 0;
};

class TDocumentImpl : public TPooled {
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
