#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

// A registry operation that failed. Where the system refused it (a full disk,
// no permission, a file that cannot be read), GetSystemError is the system's
// error number; 0 where the fault is the caller's (a missing value, a value of
// another type). Where the settings file's path holds something that is not
// a file at all (a pipe, a folder), GetNotAFile is that path: the system's
// reason then says nothing that the user can act on. Where it holds a file
// that may not be read (its permissions), GetUnreadable is that path: the
// settings could not be read, and so nothing is stored over them.
class ERegistryException : public Exception {
public:
  explicit ERegistryException(std::string Message, int SystemError = 0,
                              std::string NotAFile = std::string(),
                              std::string Unreadable = std::string())
      : Exception(std::move(Message)), MSystemError(SystemError), MNotAFile(std::move(NotAFile)),
        MUnreadable(std::move(Unreadable)) {}
  const char* ClassName() const override { return "ERegistryException"; }
  int GetSystemError() const { return MSystemError; }
  const std::string& GetNotAFile() const { return MNotAFile; }
  const std::string& GetUnreadable() const { return MUnreadable; }

private:
  int MSystemError;
  std::string MNotAFile;
  std::string MUnreadable;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The registry's changes of one piece of work, written together, that tells
// a failure as the registry object does. Opened within another batch (that
// of the event being dispatched: the registry's changes of an event are the
// dispatch's unit of work, Classes.h), it is part of it, and its changes are
// written, or their failure told, when that one ends or a nested message
// loop starts.
class TRegistryBatch {
public:
  TRegistryBatch();
  // Left without Commit (an exception), it drops the changes made within it
  // that are still to be written: a nested message loop within it has
  // written those made before the loop already.
  ~TRegistryBatch();
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;

  // Ends the batch; the outermost writes the changes, and raises
  // ERegistryException with the system's reason when they cannot be stored
  // (none of those made since the last nested message loop is then).
  void Commit();

private:
  class TImpl;
  std::unique_ptr<TImpl> MImpl;
};

// Hears a failure that no caller hears: that of the changes of an event,
// written as the outermost event ends or before a nested message loop
// starts. The program that tells its user of such failures sets it; without
// one they are dropped.
using TRegistryFailureHandler = std::function<void(const ERegistryException& E)>;
void SetRegistryFailureHandler(TRegistryFailureHandler Handler);

// Hears that the settings file could not be read (damaged, or not ours) and
// was written anew, its old bytes kept as KeptCopy: told as the change that
// wrote it ends (a batch, an event, or a change outside both), once for each
// such file. The program that tells its user sets it; without one it is not
// told.
using TRegistryDamageHandler = std::function<void(const std::string& KeptCopy)>;
void SetRegistryDamageHandler(TRegistryDamageHandler Handler);

// The registry object of the class library over the current user's registry
// (HKEY_CURRENT_USER, the only root there is). It stands at a current key:
// none until a key is opened. Key paths follow the registry's rule: one that
// starts with a backslash starts at the root, any other lies below the
// current key (below the root while none is open).
//
// Reading a missing integer, or a value of another type than the read asks
// for, raises ERegistryException; a missing string reads as empty. A write
// that fails raises ERegistryException with the system's reason and changes
// nothing; so does a write while no key is open. Every open reads the registry again, so values
// that another running instance wrote are seen. Within a batch, changes are kept until it is
// written, and reads see them.
class TRegistry : public TObject {
public:
  TRegistry();
  ~TRegistry() override;

  // Makes Key current; with CanCreate a missing key is made with its missing
  // parents, which is a change of the registry (written at once outside a
  // batch). False, with the current key unchanged, when the key is missing
  // (and not to be made) or the registry cannot be read or written. A read
  // opens its key with OpenKeyReadOnly (OpenKey without CanCreate), which
  // changes nothing; a key opened for writes is opened with
  // OpenKeyForWriting, which tells why it could not be.
  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  // Makes Key current, made when missing, for the writes that follow;
  // raises ERegistryException with the system's reason when it cannot.
  void OpenKeyForWriting(const std::string& Key);
  // Leaves the current key: none is current afterwards.
  void CloseKey();
  // The current key's path below the root, without backslashes at its ends;
  // empty while no key is open.
  std::string GetCurrentPath() const;
  bool HasCurrentKey() const;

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

  // The list of names that the current key keeps in its string values
  // <Prefix>0, <Prefix>1, ..., the newest first: read in the order of their
  // numbers below Limit, a number missing (a damaged line) or a value of
  // another type passed over, a name stored twice in the place of its
  // higher-numbered copy. Empty while no key is open.
  std::vector<std::string> ReadList(const std::string& Prefix, int Limit) const;
  // Changes of that list, made to it as the settings file holds it when the
  // change is written (within a batch, at its end), so that what another
  // running instance changed in it meanwhile stays: Item put first, out of
  // its old place, with Limit names kept at most; or every copy of Item
  // taken out. The values numbered after the list, up to Limit, go. Raise
  // ERegistryException as the writes do.
  void PutFirstInList(const std::string& Prefix, int Limit, const std::string& Item);
  void TakeOutOfList(const std::string& Prefix, int Limit, const std::string& Item);

private:
  void RequireKey(const std::string& Name) const;
  // Key made absolute against the current key.
  std::string Absolute(const std::string& Key) const;

  // Raises the failure of a change that Done says has failed.
  void RequireChanged(bool Done, const std::string& Name);

  class TImpl;
  std::unique_ptr<TImpl> MImpl;
};

} // namespace ClassLib
