#include "Controls/FormStateSaver.h"

#include <vector>

#include "Controls/Componentsavers.h"
#include "Controls/RegistryKey.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Forms.h"

using namespace ClassLib;

namespace {

using TSaverList = std::vector<std::unique_ptr<TComponentSaver>>;

// Made on first use, so that savers registered while the program starts find
// it whatever the order of the units' initialisation.
TSaverList& Savers() {
  static TSaverList List;
  return List;
}

} // namespace

void OpenKeyForWriting(TRegistry* Registry, const std::string& Key) {
  if (!Registry->OpenKey(Key, true))
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to open key '" + Key + "'",
                        Registry->GetLastError());
}

void TFormStateSaver::RegisterComponentSaver(TComponentSaverClass SaverClass) {
  if (SaverClass != nullptr)
    Savers().push_back(SaverClass());
}

void TFormStateSaver::RegisterComponentSavers(
    std::initializer_list<TComponentSaverClass> SaverClasses) {
  for (TComponentSaverClass SaverClass : SaverClasses)
    RegisterComponentSaver(SaverClass);
}

void TFormStateSaver::UnRegisterComponentSavers() {
  Savers().clear();
}

TComponentSaver* TFormStateSaver::FindComponentSaver(const TComponent* Component) {
  for (const auto& Saver : Savers())
    if (Saver->GetClassType()(Component))
      return Saver.get();
  return nullptr;
}

TFormStateSaver::TFormStateSaver(TComponent* AOwner) : TComponent(AOwner) {
  // The savers' unit registers them as the program starts; calling into it
  // keeps it in every program that has form-state savers.
  ComponentsaversUnit();
}

TFormStateSaver::~TFormStateSaver() = default;

void TFormStateSaver::SetKey(TRegistryKey* Value) {
  if (Value == MKey)
    return;
  if (MKey != nullptr)
    RemoveFreeNotification(MKey);
  MKey = Value;
  if (MKey != nullptr)
    FreeNotification(MKey);
}

std::string TFormStateSaver::GetFormKey() const {
  const std::string Owner = GetOwner() != nullptr ? GetOwner()->GetName() : std::string();
  return (MKey != nullptr ? MKey->GetKey() : std::string()) + Owner + "\\";
}

bool TFormStateSaver::CanSave(TComponent* Component) {
  if (Component->GetName().empty())
    return false;
  bool Result = true;
  RaiseEvent(this, OnCanSave, this, Component, Result);
  return Result;
}

void TFormStateSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  if (Component->GetName().empty() || MKey == nullptr)
    return;
  TComponentSaver* Saver = FindComponentSaver(Component);
  if (Saver == nullptr)
    return;
  // A form key that cannot be opened holds nothing to apply.
  if (!Registry->OpenKey('\\' + GetFormKey(), true))
    return;
  Saver->LoadComponent(Registry, Component);
  Registry->CloseKey();
}

void TFormStateSaver::SaveComponent(TRegistry* Registry, TComponent* Component) {
  if (!CanSave(Component) || MKey == nullptr)
    return;
  TComponentSaver* Saver = FindComponentSaver(Component);
  if (Saver == nullptr)
    return;
  OpenKeyForWriting(Registry, '\\' + GetFormKey());
  Saver->SaveComponent(Registry, Component);
  Registry->CloseKey();
}

void TFormStateSaver::LoadState() {
  if (!MEnabled || GetComponentState().Contains(csDesigning) || GetOwner() == nullptr)
    return;
  TRegistry Registry;
  if (MMaximized)
    if (auto* Form = dynamic_cast<TCustomForm*>(GetOwner()))
      Form->SetWindowState(wsMaximized);
  TComponent* Owner = GetOwner();
  LoadComponent(&Registry, Owner);
  for (int I = 0; I < Owner->GetComponentCount(); ++I)
    LoadComponent(&Registry, Owner->GetComponent(I));
  if (OnLoad && MKey != nullptr && Registry.OpenKey('\\' + GetFormKey(), true))
    RaiseEvent(this, OnLoad, this, &Registry);
}

void TFormStateSaver::SaveState() {
  if (!MEnabled || GetComponentState().Contains(csDesigning) || GetOwner() == nullptr)
    return;
  TRegistry Registry;
  TComponent* Owner = GetOwner();
  try {
    // The state goes to the registry whole, in one change of it.
    TRegistryBatch Batch;
    SaveComponent(&Registry, Owner);
    for (int I = 0; I < Owner->GetComponentCount(); ++I)
      SaveComponent(&Registry, Owner->GetComponent(I));
    Batch.Commit();
  } catch (const ERegistryException& E) {
    // The registry takes no more (a full disk, no permission): the rest
    // would fail the same way, one wait for the lock after another.
    RaiseEvent(this, OnSaveError, this, E);
    return;
  }
  if (OnSave && MKey != nullptr && Registry.OpenKey('\\' + GetFormKey(), true))
    RaiseEvent(this, OnSave, this, &Registry);
}

void TFormStateSaver::Loaded() {
  TComponent::Loaded();
  LoadState();
}

void TFormStateSaver::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    if (AComponent == MKey)
      MKey = nullptr;
    // The first removal notice of the owner's teardown comes while every
    // control still holds its value.
    if (GetComponentState().Contains(csDestroying) && !MSaved) {
      MSaved = true;
      // The teardown goes on whatever a handler raises; that goes to the
      // application, as from any event handler.
      RunAsEvent(this, [this] { SaveState(); });
    }
  }
  TComponent::Notification(AComponent, Operation);
}
