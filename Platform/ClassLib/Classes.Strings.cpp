// Lists of strings: what every kind of item list shares.
#include "Platform/ClassLib/Classes.h"

#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

void TStrings::Put(int Index, const std::string& S) {
  // The index is checked first, so a bad one raises before anything is deleted.
  CheckIndex(Index);
  // The delete and insert share one update bracket, so the control shows a single change.
  BeginUpdate();
  Delete(Index);
  Insert(Index, S);
  EndUpdate();
}

int TStrings::Add(const std::string& S) {
  const int Index = GetCount();
  Insert(Index, S);
  return Index;
}

int TStrings::IndexOf(const std::string& S) const {
  const int Count = GetCount();
  for (int I = 0; I < Count; ++I)
    if (SameText(Get(I), S))
      return I;
  return -1;
}

void TStrings::BeginUpdate() {
  // The brackets nest: only the first BeginUpdate reports the start.
  if (MUpdateCount++ == 0)
    SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (MUpdateCount > 0 && --MUpdateCount == 0)
    SetUpdateState(false);
}

void TStrings::CheckIndex(int Index, bool Insert) const {
  const int Count = GetCount();
  // With 3 items, index 3 passes only for an insert.
  if (Index < 0 || Index > Count || (Index == Count && !Insert))
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace ClassLib
