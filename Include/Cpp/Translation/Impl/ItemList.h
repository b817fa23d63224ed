#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Utils/SafePointer.h"

namespace TranslationImpl {

// The text of a broken precondition: a position outside an item list.
inline std::string OutOfBounds(int Index) {
  return "Index (" + IntToString(Index) + ") out of bounds.";
}

// Bookkeeping an owner keeps beside each item: none.
struct TNoItemInfo {};

// The one owning list of the model's items (a project's forms, text lists
// and message lists; a form's components, text lists and message lists; a
// text list's texts; a message list's messages). Each entry holds the owning
// handle of its item, made with the item, beside the owner's bookkeeping
// (TInfo); handles given out are copies, which never own. Erasing an entry,
// clearing the list or ending it deletes the items, so every copy sees them
// go. An item is deleted after its entry has left the list, so whatever its
// destructor reaches finds the list whole and without it.
//
// As with a pointer, a const list does not make its items const.
template <class TItem, class TInfo = TNoItemInfo> class TItemList {
public:
  typedef Memory::TSafePointer<TItem> TPointer;

  struct TEntry : TInfo {
    // The owning handle; only the list frees it.
    std::unique_ptr<TPointer> Item;
  };
  typedef typename std::vector<TEntry>::iterator iterator;
  typedef typename std::vector<TEntry>::const_iterator const_iterator;

  TItemList() = default;
  TItemList(const TItemList&) = delete;
  TItemList& operator=(const TItemList&) = delete;
  ~TItemList() { Clear(); }

  int Count() const { return static_cast<int>(MEntries.size()); }
  bool IsEmpty() const { return MEntries.empty(); }
  void Reserve(int Count) { MEntries.reserve(static_cast<std::size_t>(Count)); }

  // The entry at Index, 0 to Count() - 1; the caller has checked it.
  TEntry& operator[](int Index) { return MEntries[static_cast<std::size_t>(Index)]; }
  const TEntry& operator[](int Index) const { return MEntries[static_cast<std::size_t>(Index)]; }
  // The owning handle of the item at Index; copies of it never own.
  TPointer& Get(int Index) const { return *MEntries[static_cast<std::size_t>(Index)].Item; }
  TPointer& Back() const { return *MEntries.back().Item; }

  // Takes Item over and puts it at the end or at Index (0 to Count()); the
  // new entry's bookkeeping is TInfo's default. The item is freed if it
  // cannot be entered.
  TEntry& Append(TItem* Item) { return Insert(Count(), Item); }
  TEntry& Insert(int Index, TItem* Item) {
    std::unique_ptr<TItem> Taken(Item);
    TEntry Entry;
    Entry.Item = std::make_unique<TPointer>(Taken.get());
    Taken.release();
    return *MEntries.insert(MEntries.begin() + Index, std::move(Entry));
  }

  // Takes the entry at Index out of the list, then deletes its item.
  void Erase(int Index) {
    std::unique_ptr<TPointer> Item = std::move(MEntries[static_cast<std::size_t>(Index)].Item);
    MEntries.erase(MEntries.begin() + Index);
  }
  void Swap(int Index1, int Index2) {
    std::swap(MEntries[static_cast<std::size_t>(Index1)],
              MEntries[static_cast<std::size_t>(Index2)]);
  }
  // Empties the list, then deletes the items from the first to the last.
  void Clear() {
    std::vector<TEntry> Entries;
    Entries.swap(MEntries);
    for (TEntry& Entry : Entries)
      Entry.Item.reset();
  }

  iterator begin() { return MEntries.begin(); }
  iterator end() { return MEntries.end(); }
  const_iterator begin() const { return MEntries.begin(); }
  const_iterator end() const { return MEntries.end(); }

private:
  std::vector<TEntry> MEntries;
};

// A list's items by upper-cased ID, made from the list when first asked for:
// a list that is only read, shown and saved never needs it. While Made is
// set, the owner enters every item it adds.
template <class TItem, class TInfo>
const std::map<std::string, Memory::TSafePointer<TItem>>&
ItemsByID(const TItemList<TItem, TInfo>& Items,
          std::map<std::string, Memory::TSafePointer<TItem>>& Map, bool& Made) {
  if (!Made) {
    for (const auto& Entry : Items)
      Map.emplace(StringUtils::UpperCase((*Entry.Item)->GetID()), *Entry.Item);
    Made = true;
  }
  return Map;
}

} // namespace TranslationImpl
