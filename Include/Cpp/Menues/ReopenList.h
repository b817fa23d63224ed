#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLib/Classes.h"

namespace ClassLib {
class TMenuItem;
class TRegistry;
} // namespace ClassLib

class TReopenList;

using TReopenListEvent = std::function<void(TReopenList* Sender)>;

// The most recently opened files, newest first, each at most once (names
// compared byte for byte), kept in the registry as the string values
// <prefix>0 (the newest) to <prefix>9 under a key below HKEY_CURRENT_USER,
// and shown as the numbered items of a submenu. Add and the Remove operations
// store their change of the list ("this name first", "this name out"), made
// to the list as the registry holds it when the change is written, whole or
// not at all, so that what another running instance stored meanwhile stays;
// then they signal OnChange. Nothing else writes. Every running instance
// holds its own copy and reloads it when told to.
//
// The list is a convenience: when it cannot be stored, a change still holds
// in memory (the menu goes on showing it) and is signalled, and then the
// store's ClassLib::ERegistryException is raised for the caller to tell.
// Within a command (an event of the class library) the change is stored
// with the command's other changes as the command ends, or before a dialog
// that it shows, which tells a failure (ClassLib::TDispatchScope).
class TReopenList {
public:
  // Loads the list stored under Key.
  TReopenList(const std::string& Key, const std::string& Prefix);

  // Puts the file at the front (taking it out of its old place), drops the
  // oldest beyond the limit, saves and signals.
  void Add(const std::string& FileName);
  // Removes the entry at Index and every other entry equal to it; saves and
  // signals.
  void Remove(int Index);
  // Removes every entry equal to FileName; saves and signals, also when there
  // was none.
  void Remove(const std::string& FileName);
  // The entry at Index, 0 being the newest; an Index outside the list is a
  // broken precondition.
  const std::string& Item(int Index) const;
  int Count() const { return static_cast<int>(MItems.size()); }
  // Replaces the entries by the stored ones, in the order of their numbers;
  // a number that is missing (a damaged line of the settings file) or a
  // value that is not a string is passed over. Reads only: a list never
  // stored is empty. Neither saves nor signals.
  void Load();
  // Replaces the items below Parent by one item per entry, captioned "&",
  // its number, a blank and the file name (an "&" of the name doubled, so it
  // shows as itself), its Tag the entry's index and OnClick its handler; the
  // first item gets the shortcut that ShortCut names. Parent is enabled
  // exactly when the list has an entry.
  void BuildMenu(const ClassLib::TNotifyEvent& OnClick, ClassLib::TMenuItem* Parent,
                 const std::string& ShortCut) const;

  // Called with the list after every change that Add and Remove make.
  TReopenListEvent OnChange;

private:
  void Trim();
  // Stores the change that Change makes on the list's key.
  void Store(const std::function<void(ClassLib::TRegistry& Registry)>& Change);
  void Changed();
  // Store, then Changed whether the store went through or not.
  void StoreAndSignal(const std::function<void(ClassLib::TRegistry& Registry)>& Change);
  // Takes out the first entry equal to FileName; true when there was one.
  bool RemoveFirst(const std::string& FileName);

  std::vector<std::string> MItems;
  int MMaxCount = 10;
  int MLoadCount = 10;
  std::string MKey;
  std::string MPrefix;
};
