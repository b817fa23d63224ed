#include "Glossdesk/Include/Cpp/Settings.h"

#include <string>

#include "Controls/RegistryKey.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Platform/ClassLib/Registry.h"

namespace Glossdesk {

namespace {

const char UppercaseIDsValue[] = "UppercaseIDs";
const char ViewIDsValue[] = "ViewIDs";

} // namespace

class TSettingsImpl : public TCopyProtected {
public:
  explicit TSettingsImpl(TRegistryKey* RegistryKey) : MRegistryKey(RegistryKey) {}

  // Each call opens the registry on its own, so no handle stays open and the
  // value another instance wrote meanwhile is read.
  void Write(const char* Name, bool Value) const {
    ClassLib::TRegistry Registry;
    Registry.OpenKeyForWriting(SettingsKey());
    Registry.WriteBool(Name, Value);
  }

  bool Read(const char* Name) const {
    ClassLib::TRegistry Registry;
    // A key never stored holds no value: the default.
    Registry.OpenKeyReadOnly(SettingsKey());
    // A value of another type is the user's or another program's doing; it
    // counts as missing rather than ending the program.
    if (Registry.GetDataType(Name) != ClassLib::rdInteger)
      return true;
    return Registry.ReadBool(Name);
  }

private:
  std::string SettingsKey() const { return MRegistryKey->GetKey() + "Settings\\"; }

  TRegistryKey* MRegistryKey;
};

namespace {

// The key checked before the implementation is made: the assertion's text is
// the one of the report.
TRegistryKey* CheckedKey(TRegistryKey* RegistryKey) {
  // The assertion's text is reported as written.
  // clang-format off
  ASSERT(RegistryKey!=NULL);
  // clang-format on
  return RegistryKey;
}

} // namespace

TSettings::TSettings(TRegistryKey* RegistryKey)
    : MImpl(new TSettingsImpl(CheckedKey(RegistryKey))) {}

TSettings::~TSettings() = default;

void TSettings::SetUppercaseIDs(bool Value) {
  MImpl->Write(UppercaseIDsValue, Value);
}

bool TSettings::GetUppercaseIDs() const {
  return MImpl->Read(UppercaseIDsValue);
}

void TSettings::SetViewIDs(bool Value) {
  MImpl->Write(ViewIDsValue, Value);
}

bool TSettings::GetViewIDs() const {
  return MImpl->Read(ViewIDsValue);
}

} // namespace Glossdesk
