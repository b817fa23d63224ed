#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace TranslationImpl {

// Where each registered item stands in the registry of its kind, by IDRef:
// one table for every kind, as each number names one item of the project,
// so the numbers with a place are the numbers in use. The project hands
// numbers out from 1 up, so those of a project lie close together: they are
// kept in a table below a bound, and a number outside it (a file may carry
// any) is kept apart in a tree.
class TIDRefPlaces {
public:
  bool Contains(int IDRef) const { return Get(IDRef) >= 0; }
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
      MDense.resize(std::min(std::max(Index + 1, MDense.size() * 2), std::size_t{DenseLimit}));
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
  // At most 4 MiB of table, whatever numbers a file holds.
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
