#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace TranslationImpl {

// The IDRef numbers in use. The project hands numbers out from 1 up, so those
// of a project lie close together: each number below a bound is one bit, and
// a number outside it (a file may carry any) is kept apart in a tree.
class TIDRefSet {
public:
  bool Contains(int IDRef) const {
    if (!IsDense(IDRef))
      return MOthers.count(IDRef) != 0;
    const std::size_t Word = static_cast<std::size_t>(IDRef) / 64;
    return Word < MBits.size() && (MBits[Word] & BitOf(IDRef)) != 0;
  }
  // False when the number was in use already.
  bool Insert(int IDRef) {
    if (!IsDense(IDRef))
      return MOthers.insert(IDRef).second;
    const std::size_t Word = static_cast<std::size_t>(IDRef) / 64;
    if (Word >= MBits.size())
      MBits.resize(Word + 1);
    const bool Added = (MBits[Word] & BitOf(IDRef)) == 0;
    MBits[Word] |= BitOf(IDRef);
    return Added;
  }
  void Erase(int IDRef) {
    if (!IsDense(IDRef)) {
      MOthers.erase(IDRef);
      return;
    }
    const std::size_t Word = static_cast<std::size_t>(IDRef) / 64;
    if (Word < MBits.size())
      MBits[Word] &= ~BitOf(IDRef);
  }

private:
  // At most 128 KiB of bits, whatever numbers a file holds.
  static constexpr int DenseLimit = 1 << 20;
  static bool IsDense(int IDRef) { return IDRef >= 0 && IDRef < DenseLimit; }
  static std::uint64_t BitOf(int IDRef) { return std::uint64_t{1} << (IDRef % 64); }

  std::vector<std::uint64_t> MBits;
  std::set<int> MOthers;
};

// Where each registered item stands in the registry of its kind, by IDRef:
// one table for every kind, as each number names one item of the project.
// Dense below a bound, as TIDRefSet.
class TIDRefPlaces {
public:
  // -1 for a number without a place.
  int Get(int IDRef) const {
    if (!IsDense(IDRef)) {
      const auto Found = MOthers.find(IDRef);
      return Found == MOthers.end() ? -1 : Found->second;
    }
    const std::size_t Index = static_cast<std::size_t>(IDRef);
    return Index < MDense.size() ? MDense[Index] - 1 : -1;
  }
  void Set(int IDRef, int Place) {
    if (!IsDense(IDRef)) {
      MOthers[IDRef] = Place;
      return;
    }
    const std::size_t Index = static_cast<std::size_t>(IDRef);
    if (Index >= MDense.size())
      MDense.resize(std::max(Index + 1, MDense.size() * 2));
    MDense[Index] = Place + 1;
  }
  void Erase(int IDRef) {
    if (!IsDense(IDRef)) {
      MOthers.erase(IDRef);
      return;
    }
    const std::size_t Index = static_cast<std::size_t>(IDRef);
    if (Index < MDense.size())
      MDense[Index] = 0;
  }

private:
  static constexpr int DenseLimit = 1 << 20;
  static bool IsDense(int IDRef) { return IDRef >= 0 && IDRef < DenseLimit; }

  // The place + 1; 0 for none.
  std::vector<std::int32_t> MDense;
  std::map<int, int> MOthers;
};

// The items of one kind by IDRef, handles side by side in one array, whose
// places all kinds keep in one TIDRefPlaces.
template <class THandle> class TIDRefRegistry {
public:
  // The item's handle, or nullptr when no item of this kind has the number.
  const THandle* Find(int IDRef, const TIDRefPlaces& Places) const {
    const int Place = Places.Get(IDRef);
    if (Place < 0 || static_cast<std::size_t>(Place) >= MItems.size() ||
        MItems[static_cast<std::size_t>(Place)].first != IDRef)
      return nullptr;
    return &MItems[static_cast<std::size_t>(Place)].second;
  }
  // Precondition: no item of any kind has the number.
  void Add(int IDRef, const THandle& Item, TIDRefPlaces& Places) {
    Places.Set(IDRef, static_cast<int>(MItems.size()));
    MItems.emplace_back(IDRef, Item);
  }
  // Precondition: Find finds the number. The last item takes its place.
  void Erase(int IDRef, TIDRefPlaces& Places) {
    const std::size_t Place = static_cast<std::size_t>(Places.Get(IDRef));
    if (Place + 1 != MItems.size()) {
      MItems[Place] = MItems.back();
      Places.Set(MItems[Place].first, static_cast<int>(Place));
    }
    MItems.pop_back();
    Places.Erase(IDRef);
  }

private:
  std::vector<std::pair<int, THandle>> MItems;
};

} // namespace TranslationImpl
