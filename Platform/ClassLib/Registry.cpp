// The class library's registry object over the user's registry store.
#include "Platform/ClassLib/Registry.h"

#include <cerrno>
#include <utility>

namespace ClassLib {

namespace {

TRegistryFailureHandler& FailureHandler() {
  static TRegistryFailureHandler Handler;
  return Handler;
}

} // namespace

void SetRegistryFailureHandler(TRegistryFailureHandler Handler) {
  FailureHandler() = std::move(Handler);
}

void TRegistryBatch::Commit() {
  if (!MBatch.End())
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to store the changes", errno);
}

void TEventBatch::End() {
  if (MBatch.End())
    return;
  const ERegistryException Failure("Failed to store the changes", errno);
  if (FailureHandler())
    FailureHandler()(Failure);
}

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

std::string TRegistry::Absolute(const std::string& Key) const {
  if (!Key.empty() && Key.front() == '\\')
    return Key;
  if (!MOpen || MRegistry.CurrentPath().empty())
    return "\\" + Key;
  return "\\" + MRegistry.CurrentPath() + "\\" + Key;
}

bool TRegistry::Note(bool Done) {
  MLastError = Done ? 0 : errno;
  return Done;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  if (!Note(MRegistry.OpenKey(Absolute(Key), CanCreate)))
    return false;
  MOpen = true;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  return OpenKey(Key, false);
}

void TRegistry::CloseKey() {
  MRegistry.CloseKey();
  MOpen = false;
}

std::string TRegistry::GetCurrentPath() const {
  return MOpen ? MRegistry.CurrentPath() : std::string();
}

bool TRegistry::KeyExists(const std::string& Key) {
  return MRegistry.KeyExists(Absolute(Key));
}

bool TRegistry::DeleteKey(const std::string& Key) {
  return Note(MRegistry.DeleteKey(Absolute(Key)));
}

bool TRegistry::ValueExists(const std::string& Name) const {
  return MOpen && MRegistry.ValueExists(Name);
}

TRegDataType TRegistry::GetDataType(const std::string& Name) const {
  if (!MOpen)
    return rdUnknown;
  if (MRegistry.ReadString(Name))
    return rdString;
  if (MRegistry.ReadInteger(Name))
    return rdInteger;
  return rdUnknown;
}

void TRegistry::RequireKey(const std::string& Name) const {
  if (!MOpen)
    CLASSLIB_RAISE_WITH(ERegistryException, "No key is open for '" + Name + "'", MLastError);
}

std::string TRegistry::ReadString(const std::string& Name) const {
  if (!ValueExists(Name))
    return std::string();
  const std::optional<std::string> Value = MRegistry.ReadString(Name);
  if (!Value)
    CLASSLIB_RAISE(ERegistryException, "Invalid data type for '" + Name + "'");
  return *Value;
}

int TRegistry::ReadInteger(const std::string& Name) const {
  RequireKey(Name);
  if (!MRegistry.ValueExists(Name))
    CLASSLIB_RAISE(ERegistryException, "Failed to get data for '" + Name + "'");
  const std::optional<std::int32_t> Value = MRegistry.ReadInteger(Name);
  if (!Value)
    CLASSLIB_RAISE(ERegistryException, "Invalid data type for '" + Name + "'");
  return *Value;
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  RequireKey(Name);
  if (!Note(MRegistry.WriteString(Name, Value)))
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to set data for '" + Name + "'", MLastError);
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
  RequireKey(Name);
  if (!Note(MRegistry.WriteInteger(Name, Value)))
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to set data for '" + Name + "'", MLastError);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  return MOpen && Note(MRegistry.DeleteValue(Name));
}

} // namespace ClassLib
