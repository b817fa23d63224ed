#include "Include/Cpp/Menues/ReopenList.h"

#include <algorithm>
#include <cerrno>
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
  SaveAndSignal();
}

void TReopenList::Remove(int Index) {
  // A copy: the entry goes while the name is still compared.
  const std::string FileName = Item(Index);
  Remove(FileName);
}

void TReopenList::Remove(const std::string& FileName) {
  MItems.erase(std::remove(MItems.begin(), MItems.end(), FileName), MItems.end());
  SaveAndSignal();
}

const std::string& TReopenList::Item(int Index) const {
  // The assertions' texts are reported as written.
  // clang-format off
  ASSERT(Index>=0);
  ASSERT(Index<Count());
  // clang-format on
  return MItems[static_cast<std::size_t>(Index)];
}

void TReopenList::Save() {
  // The whole list or none of it: a list half written names one file twice
  // and loses another.
  ClassLib::TRegistryBatch Batch;
  ClassLib::TRegistry Registry;
  Registry.OpenKey(MKey, true);
  for (int I = 0; I < Count(); ++I)
    Registry.WriteString(ValueName(I), MItems[static_cast<std::size_t>(I)]);
  // The values a longer list wrote go, so that a removed entry does not come
  // back at the next load.
  for (int I = Count(); I < MLoadCount; ++I)
    // One that another instance took out meanwhile is gone as well.
    if (Registry.ValueExists(ValueName(I)) && !Registry.DeleteValue(ValueName(I)) &&
        Registry.GetLastError() != ENOENT)
      CLASSLIB_RAISE_WITH(ClassLib::ERegistryException,
                          "Failed to delete data for '" + ValueName(I) + "'",
                          Registry.GetLastError());
  Batch.Commit();
}

void TReopenList::SaveAndSignal() {
  std::exception_ptr Failure;
  try {
    Save();
  } catch (const ClassLib::ERegistryException&) {
    Failure = std::current_exception();
  }
  Changed();
  if (Failure)
    std::rethrow_exception(Failure);
}

void TReopenList::Load() {
  MItems.clear();
  ClassLib::TRegistry Registry;
  Registry.OpenKey(MKey, true);
  for (int I = 0; I < MLoadCount; ++I) {
    const std::string Name = ValueName(I);
    if (!Registry.ValueExists(Name))
      break;
    if (Registry.GetDataType(Name) != ClassLib::rdString)
      continue;
    const std::string FileName = Registry.ReadString(Name);
    RemoveFirst(FileName);
    MItems.insert(MItems.begin(), FileName);
    Trim();
  }
  std::reverse(MItems.begin(), MItems.end());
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
