#include "Controls/FormStateSaver.h"

#include <vector>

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

// Where Component stands among Owner's components, -1 where it does not
// (it may be freed: it is compared, never read).
int IndexOf(const TComponent* Owner, const TComponent* Component) {
  for (int I = 0; I < Owner->GetComponentCount(); ++I)
    if (Owner->GetComponent(I) == Component)
      return I;
  return -1;
}

} // namespace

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

TFormStateSaver::TFormStateSaver(TComponent* AOwner) : TComponent(AOwner) {}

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
  // OnCanSave may free the component it is asked about; then there is
  // nothing left to save. One that its owner's teardown frees already (the
  // save is part of that teardown) stays until the teardown is done.
  const bool Freeing = Component->IsBeingFreed();
  const TFreeGuard<TComponent> Held(Component);
  RaiseEvent(this, OnCanSave, this, Component, Result);
  return Result && (Freeing || Held);
}

void TFormStateSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  if (Component->GetName().empty() || MKey == nullptr)
    return;
  TComponentSaver* Saver = FindComponentSaver(Component);
  if (Saver == nullptr)
    return;
  // A form key that is missing or cannot be opened holds nothing to apply.
  if (!Registry->OpenKeyReadOnly('\\' + GetFormKey()))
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
  Registry->OpenKeyForWriting('\\' + GetFormKey());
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
  if (OnLoad && MKey != nullptr && Registry.OpenKeyReadOnly('\\' + GetFormKey()))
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
    for (int I = 0; I < Owner->GetComponentCount();) {
      TComponent* Component = Owner->GetComponent(I);
      SaveComponent(&Registry, Component);
      // OnCanSave may have freed it, or others before it: the walk goes on
      // after it where it stands now, or, gone, with the one in its place.
      const int Now = IndexOf(Owner, Component);
      I = Now >= 0 ? Now + 1 : I;
    }
    Batch.Commit();
  } catch (const ERegistryException& E) {
    // The registry takes no more (a full disk, no permission): the rest
    // would fail the same way, one wait for the lock after another.
    RaiseEvent(this, OnSaveError, this, E);
    return;
  }
  // The state just written stands at the form key.
  if (OnSave && MKey != nullptr && Registry.OpenKeyReadOnly('\\' + GetFormKey()))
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
      // application, as from any event handler. Not an event itself: outside
      // one, the state is a batch of its own, whose failure OnSaveError
      // hears; within one (a dialog freed by a command), it is part of the
      // event's work.
      try {
        SaveState();
      } catch (...) {
        HandleEventException(this);
      }
    }
  }
  TComponent::Notification(AComponent, Operation);
}
