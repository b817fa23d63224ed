/*
 * Builds the editor's single globals module, naming it and giving it a registry key component,
 * owned by the module, that points at the editor's settings path.
 */
#include "Glossdesk/Forms/GlobalsGUI.h"

namespace Glossdesk {

// Null until assigned elsewhere; the constructor below does not set it.
TGlobalsModule* GlobalsModule = nullptr;

TGlobalsModule::TGlobalsModule(ClassLib::TComponent* AOwner) : ClassLib::TDataModule(AOwner) {
  ReadResource([this] {
    SetName("GlobalsModule");
    RegistryKey = new TRegistryKey(this);
    RegistryKey->SetName("RegistryKey");
    RegistryKey->SetKey("Software\\Calmora\\Glossdesk\\");
  });
}

TGlobalsModule::~TGlobalsModule() = default;

} // namespace Glossdesk
