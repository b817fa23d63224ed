#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/System/Registry.h"

namespace ClassLib {

// A registry operation that failed. Where the system refused it (a full disk,
// no permission, a file that cannot be read), GetSystemError is the system's
// error number; 0 where the fault is the caller's (a missing value, a value of
// another type).
class ERegistryException : public Exception {
public:
  explicit ERegistryException(std::string Message, int SystemError = 0)
      : Exception(std::move(Message)), MSystemError(SystemError) {}
  const char* ClassName() const override { return "ERegistryException"; }
  int GetSystemError() const { return MSystemError; }

private:
  int MSystemError;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The registry's changes of one piece of work, written together: a batch of
// the user's registry (Platform::TUserRegistryBatch) that tells a failure as
// the registry object does. Opened within another batch (that of the event
// being raised, Classes.h), it is part of it, and its changes are written,
// or their failure told, when that one ends.
class TRegistryBatch {
public:
  TRegistryBatch() = default;
  // Left without Commit (an exception), it drops the changes made within it.
  ~TRegistryBatch() = default;
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;

  // Ends the batch; the outermost writes the changes, and raises
  // ERegistryException with the system's reason when they cannot be stored
  // (none of them is then).
  void Commit();

private:
  Platform::TUserRegistryBatch MBatch;
};

// Hears a failure that no caller hears: that of the changes of an event,
// written as the event ends (TEventBatch). The program that tells its user
// of such failures sets it; without one they are dropped.
using TRegistryFailureHandler = std::function<void(const ERegistryException& E)>;
void SetRegistryFailureHandler(TRegistryFailureHandler Handler);

// The registry object of the class library over the current user's registry
// (HKEY_CURRENT_USER, the only root there is). It stands at a current key:
// none until a key is opened. Key paths follow the registry's rule: one that
// starts with a backslash starts at the root, any other lies below the
// current key (below the root while none is open).
//
// Reading a missing integer, or a value of another type than the read asks
// for, raises ERegistryException; a missing string reads as empty. A write
// that fails raises ERegistryException with the system's reason and changes
// nothing; so does a write while no key is open, with the reason the last
// open failed. Every open reads the registry again, so values that another
// running instance wrote are seen.
class TRegistry : public TObject {
public:
  TRegistry();
  ~TRegistry() override;

  // Makes Key current; with CanCreate a missing key is made with its missing
  // parents. False, with the current key unchanged, when the key is missing
  // (and not to be made) or the registry cannot be read or written.
  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  // Leaves the current key: none is current afterwards.
  void CloseKey();
  // The current key's path below the root, without backslashes at its ends;
  // empty while no key is open.
  std::string GetCurrentPath() const;
  bool HasCurrentKey() const { return MOpen; }

  // The system's error number of this object's last open, write or deletion:
  // 0 when it succeeded.
  int GetLastError() const { return MLastError; }

  bool KeyExists(const std::string& Key);
  bool DeleteKey(const std::string& Key);

  // About the current key's values as the registry was read when the key was
  // opened or last changed here.
  bool ValueExists(const std::string& Name) const;
  TRegDataType GetDataType(const std::string& Name) const;
  std::string ReadString(const std::string& Name) const;
  int ReadInteger(const std::string& Name) const;
  bool ReadBool(const std::string& Name) const { return ReadInteger(Name) != 0; }

  void WriteString(const std::string& Name, const std::string& Value);
  void WriteInteger(const std::string& Name, int Value);
  void WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }
  bool DeleteValue(const std::string& Name);

private:
  void RequireKey(const std::string& Name) const;
  // Key made absolute against the current key.
  std::string Absolute(const std::string& Key) const;

  // Keeps errno as the last error when Done is false; Done.
  bool Note(bool Done);

  Platform::TUserRegistry MRegistry;
  bool MOpen = false;
  int MLastError = 0;
};

} // namespace ClassLib
