#include "Include/Cpp/Menues/ReopenList.h"

#include <algorithm>
#include <exception>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Registry.h"

namespace {

// A file name as a menu caption shows it: the menu takes a single "&" as the
// accelerator mark, so each one of the name is doubled.
std::string MenuText(const std::string& FileName) {
  std::string Result;
  for (const char C : FileName) {
    if (C == '&')
      Result += '&';
    Result += C;
  }
  return Result;
}

} // namespace

TReopenList::TReopenList(const std::string& Key, const std::string& Prefix)
    : MKey(Key), MPrefix(Prefix) {
  Load();
}

bool TReopenList::RemoveFirst(const std::string& FileName) {
  const auto Found = std::find(MItems.begin(), MItems.end(), FileName);
  if (Found == MItems.end())
    return false;
  MItems.erase(Found);
  return true;
}

void TReopenList::Trim() {
  while (Count() > MMaxCount)
    MItems.pop_back();
}

void TReopenList::Add(const std::string& FileName) {
  RemoveFirst(FileName);
  MItems.insert(MItems.begin(), FileName);
  Trim();
  StoreAndSignal([&](ClassLib::TRegistry& Registry) {
    Registry.PutFirstInList(MPrefix, MMaxCount, FileName);
  });
}

void TReopenList::Remove(int Index) {
  // A copy: the entry goes while the name is still compared.
  const std::string FileName = Item(Index);
  Remove(FileName);
}

void TReopenList::Remove(const std::string& FileName) {
  MItems.erase(std::remove(MItems.begin(), MItems.end(), FileName), MItems.end());
  StoreAndSignal([&](ClassLib::TRegistry& Registry) {
    Registry.TakeOutOfList(MPrefix, MLoadCount, FileName);
  });
}

const std::string& TReopenList::Item(int Index) const {
  // The assertions' texts are reported as written.
  // clang-format off
  ASSERT(Index>=0);
  ASSERT(Index<Count());
  // clang-format on
  return MItems[static_cast<std::size_t>(Index)];
}

void TReopenList::Store(const std::function<void(ClassLib::TRegistry& Registry)>& Change) {
  // The key made and the list changed, in one change of the registry: the
  // values that a longer list wrote go with it, so that a removed entry does
  // not come back at the next load.
  ClassLib::TRegistryBatch Batch;
  ClassLib::TRegistry Registry;
  Registry.OpenKeyForWriting(MKey);
  Change(Registry);
  Batch.Commit();
}

void TReopenList::StoreAndSignal(const std::function<void(ClassLib::TRegistry& Registry)>& Change) {
  std::exception_ptr Failure;
  try {
    Store(Change);
  } catch (const ClassLib::ERegistryException&) {
    Failure = std::current_exception();
  }
  Changed();
  if (Failure)
    std::rethrow_exception(Failure);
}

void TReopenList::Load() {
  ClassLib::TRegistry Registry;
  // A key that cannot be opened (missing, or the file unreadable) lists
  // nothing.
  Registry.OpenKeyReadOnly(MKey);
  MItems = Registry.ReadList(MPrefix, MLoadCount);
  Trim();
}

void TReopenList::BuildMenu(const ClassLib::TNotifyEvent& OnClick, ClassLib::TMenuItem* Parent,
                            const std::string& ShortCut) const {
  Parent->Clear();
  for (int I = 0; I < Count(); ++I) {
    auto* Item = new ClassLib::TMenuItem(Parent);
    Item->SetCaption('&' + std::to_string(I) + ' ' + MenuText(MItems[static_cast<std::size_t>(I)]));
    Item->SetTag(I);
    if (I == 0)
      Item->SetShortCut(ClassLib::TextToShortCut(ShortCut));
    Item->OnClick = OnClick;
    Parent->Add(Item);
  }
  Parent->SetEnabled(Count() > 0);
}

void TReopenList::Changed() {
  if (OnChange)
    OnChange(this);
}
