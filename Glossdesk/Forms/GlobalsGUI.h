#pragma once

#include "Controls/RegistryKey.h"
#include "Platform/ClassLib/Classes.h"

namespace Glossdesk {

// The objects the editor keeps for its whole run outside its windows: the
// registry key below which every part of the editor stores its settings.
class TGlobalsModule : public ClassLib::TDataModule {
public:
  explicit TGlobalsModule(ClassLib::TComponent* AOwner);

  // "Software\Calmora\Glossdesk\" below HKEY_CURRENT_USER.
  TRegistryKey* RegistryKey = nullptr;

protected:
  ~TGlobalsModule() override;
};

// The one globals module of the program: made before every form that names
// its key, freed after the main window.
extern TGlobalsModule* GlobalsModule;

} // namespace Glossdesk
