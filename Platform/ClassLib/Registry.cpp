// The class library's registry object over the user's registry store.
#include "Platform/ClassLib/Registry.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "Platform/System/Registry.h"

namespace ClassLib {

namespace {

TRegistryFailureHandler& FailureHandler() {
  static TRegistryFailureHandler Handler;
  return Handler;
}

TRegistryDamageHandler& DamageHandler() {
  static TRegistryDamageHandler Handler;
  return Handler;
}

// The settings file's path where it is not a file at all, for a failure of
// the system's Error: the user is told of that, not of the system's reason
// (an invalid argument for a pipe).
std::string NotAFile(int Error) {
  return Error != 0 && Platform::IsUserRegistryPathNotAFile() ? Platform::GetUserRegistryPath()
                                                              : std::string();
}

// The settings file's path where a failure of the system's Error was a
// refusal to read it: told as settings that could not be read, not as ones
// that could not be saved.
std::string Unreadable(int Error) {
  return (Error == EACCES || Error == EPERM) && Platform::IsUserRegistryFileUnreadable()
             ? Platform::GetUserRegistryPath()
             : std::string();
}

// Tells the failure handler that the changes could not be stored, for the
// system's reason Error (read from errno by the caller right after the
// call that failed: telling may change it).
void TellFailure(int Error) {
  if (FailureHandler())
    FailureHandler()(ERegistryException("Failed to store the changes", Error, NotAFile(Error),
                                        Unreadable(Error)));
}

// Tells of the damaged files that the changes written so far have kept
// aside. Asked after every write, so each is told as its change ends.
void TellKeptCopies() {
  for (const std::string& Copy : Platform::TakeKeptDamagedRegistryFiles())
    if (DamageHandler())
      DamageHandler()(Copy);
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
            TellFailure(errno);
          TellKeptCopies();
        },
    .LoopStarts =
        [] {
          if (!Platform::SuspendRegistryBatch())
            TellFailure(errno);
          TellKeptCopies();
        },
    .LoopEnds = [] { Platform::ResumeRegistryBatch(); },
};
[[maybe_unused]] const bool Registered = (SetDispatchWork(&RegistryWork), true);

} // namespace

void SetRegistryFailureHandler(TRegistryFailureHandler Handler) {
  FailureHandler() = std::move(Handler);
}

void SetRegistryDamageHandler(TRegistryDamageHandler Handler) {
  DamageHandler() = std::move(Handler);
}

class TRegistryBatch::TImpl {
public:
  Platform::TUserRegistryBatch Batch;
};

TRegistryBatch::TRegistryBatch() : MImpl(std::make_unique<TImpl>()) {}

TRegistryBatch::~TRegistryBatch() = default;

void TRegistryBatch::Commit() {
  const bool Done = MImpl->Batch.End();
  const int Error = errno;
  TellKeptCopies();
  if (!Done)
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to store the changes", Error, NotAFile(Error),
                        Unreadable(Error));
}

class TRegistry::TImpl {
public:
  Platform::TUserRegistry Registry;
  bool Open = false;
};

TRegistry::TRegistry() : MImpl(std::make_unique<TImpl>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::HasCurrentKey() const {
  return MImpl->Open;
}

std::string TRegistry::Absolute(const std::string& Key) const {
  if (!Key.empty() && Key.front() == '\\')
    return Key;
  if (!MImpl->Open || MImpl->Registry.CurrentPath().empty())
    return "\\" + Key;
  return "\\" + MImpl->Registry.CurrentPath() + "\\" + Key;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const bool Done = MImpl->Registry.OpenKey(Absolute(Key), CanCreate);
  if (CanCreate) {
    // The reason of a failure stays for OpenKeyForWriting.
    const int Error = errno;
    TellKeptCopies();
    errno = Error;
  }
  if (!Done)
    return false;
  MImpl->Open = true;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  return OpenKey(Key, false);
}

void TRegistry::OpenKeyForWriting(const std::string& Key) {
  if (OpenKey(Key, true))
    return;
  const int Error = errno;
  CLASSLIB_RAISE_WITH(ERegistryException, "Failed to open key '" + Key + "'", Error,
                      NotAFile(Error), Unreadable(Error));
}

void TRegistry::CloseKey() {
  MImpl->Registry.CloseKey();
  MImpl->Open = false;
}

std::string TRegistry::GetCurrentPath() const {
  return MImpl->Open ? MImpl->Registry.CurrentPath() : std::string();
}

bool TRegistry::KeyExists(const std::string& Key) {
  return MImpl->Registry.KeyExists(Absolute(Key));
}

bool TRegistry::DeleteKey(const std::string& Key) {
  const bool Done = MImpl->Registry.DeleteKey(Absolute(Key));
  TellKeptCopies();
  return Done;
}

bool TRegistry::ValueExists(const std::string& Name) const {
  return MImpl->Open && MImpl->Registry.ValueExists(Name);
}

TRegDataType TRegistry::GetDataType(const std::string& Name) const {
  if (!MImpl->Open)
    return rdUnknown;
  if (MImpl->Registry.ReadString(Name))
    return rdString;
  if (MImpl->Registry.ReadInteger(Name))
    return rdInteger;
  return rdUnknown;
}

void TRegistry::RequireKey(const std::string& Name) const {
  if (!MImpl->Open)
    CLASSLIB_RAISE(ERegistryException, "No key is open for '" + Name + "'");
}

std::string TRegistry::ReadString(const std::string& Name) const {
  if (!ValueExists(Name))
    return std::string();
  const std::optional<std::string> Value = MImpl->Registry.ReadString(Name);
  if (!Value)
    CLASSLIB_RAISE(ERegistryException, "Invalid data type for '" + Name + "'");
  return *Value;
}

int TRegistry::ReadInteger(const std::string& Name) const {
  RequireKey(Name);
  if (!MImpl->Registry.ValueExists(Name))
    CLASSLIB_RAISE(ERegistryException, "Failed to get data for '" + Name + "'");
  const std::optional<std::int32_t> Value = MImpl->Registry.ReadInteger(Name);
  if (!Value)
    CLASSLIB_RAISE(ERegistryException, "Invalid data type for '" + Name + "'");
  return *Value;
}

void TRegistry::RequireChanged(bool Done, const std::string& Name) {
  const int Error = errno;
  TellKeptCopies();
  if (!Done)
    CLASSLIB_RAISE_WITH(ERegistryException, "Failed to set data for '" + Name + "'", Error,
                        NotAFile(Error), Unreadable(Error));
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  RequireKey(Name);
  RequireChanged(MImpl->Registry.WriteString(Name, Value), Name);
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
  RequireKey(Name);
  RequireChanged(MImpl->Registry.WriteInteger(Name, Value), Name);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  if (!MImpl->Open)
    return false;
  const bool Done = MImpl->Registry.DeleteValue(Name);
  TellKeptCopies();
  return Done;
}

std::vector<std::string> TRegistry::ReadList(const std::string& Prefix, int Limit) const {
  return MImpl->Open ? MImpl->Registry.ReadList(Prefix, Limit) : std::vector<std::string>();
}

void TRegistry::PutFirstInList(const std::string& Prefix, int Limit, const std::string& Item) {
  RequireKey(Prefix);
  RequireChanged(MImpl->Registry.PutFirstInList(Prefix, Limit, Item), Prefix);
}

void TRegistry::TakeOutOfList(const std::string& Prefix, int Limit, const std::string& Item) {
  RequireKey(Prefix);
  RequireChanged(MImpl->Registry.TakeOutOfList(Prefix, Limit, Item), Prefix);
}

} // namespace ClassLib
