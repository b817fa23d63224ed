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

void TellFailure() {
  const ERegistryException Failure("Failed to store the changes", errno);
  if (FailureHandler())
    FailureHandler()(Failure);
}

// The registry's changes of an event are the dispatch's unit of work: one
// batch, written as the outermost event ends and before a nested message
// loop starts.
const TDispatchWork RegistryWork{
    .Begin = [] { return Platform::OpenRegistryBatch(); },
    .Drop = [](std::size_t Mark) { Platform::DropRegistryChanges(Mark); },
    .End =
        [] {
          if (!Platform::CloseRegistryBatch())
            TellFailure();
        },
    .LoopStarts =
        [] {
          if (!Platform::SuspendRegistryBatch())
            TellFailure();
        },
    .LoopEnds = [] { Platform::ResumeRegistryBatch(); },
};
[[maybe_unused]] const bool Registered = (SetDispatchWork(&RegistryWork), true);

} // namespace

void SetRegistryFailureHandler(TRegistryFailureHandler Handler) {
  FailureHandler() = std::move(Handler);
}

void TRegistryBatch::Commit() {
  if (!MBatch.End())
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to store the changes", errno);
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

void TRegistry::OpenKeyForWriting(const std::string& Key) {
  if (!OpenKey(Key, true))
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to open key '" + Key + "'", MLastError);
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

void TRegistry::RequireChanged(bool Done, const std::string& Name) {
  if (!Note(Done))
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to set data for '" + Name + "'", MLastError);
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  RequireKey(Name);
  RequireChanged(MRegistry.WriteString(Name, Value), Name);
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
  RequireKey(Name);
  RequireChanged(MRegistry.WriteInteger(Name, Value), Name);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  return MOpen && Note(MRegistry.DeleteValue(Name));
}

std::vector<std::string> TRegistry::ReadList(const std::string& Prefix, int Limit) const {
  return MOpen ? MRegistry.ReadList(Prefix, Limit) : std::vector<std::string>();
}

void TRegistry::PutFirstInList(const std::string& Prefix, int Limit, const std::string& Item) {
  RequireKey(Prefix);
  RequireChanged(MRegistry.PutFirstInList(Prefix, Limit, Item), Prefix);
}

void TRegistry::TakeOutOfList(const std::string& Prefix, int Limit, const std::string& Item) {
  RequireKey(Prefix);
  RequireChanged(MRegistry.TakeOutOfList(Prefix, Limit, Item), Prefix);
}

} // namespace ClassLib
