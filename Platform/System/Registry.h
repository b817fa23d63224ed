#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/System/RegistryData.h"

// The current user's registry: keys of named string and 32-bit integer
// values, kept in one file that every running instance shares
// (<XDG configuration folder>/Calmora/Registry.txt, the XDG configuration
// folder being $XDG_CONFIG_HOME when it is absolute, else ~/.config).
//
// Every open reads the file again. Every change is made under a lock on the
// file's folder, to the file as it is at that moment, and the file is then
// replaced as a whole (written beside, synced, renamed), so instances never
// lose each other's values and a reader never sees half a file.
//
// The file is untrusted. Lines that do not parse read as missing values and
// everything else in the file still reads. Before the first change rewrites a
// damaged file, its bytes are kept beside it as Registry.damaged-<n>.txt, so
// nothing is dropped without a trace. A file that cannot be read at all (not
// a regular file, no permission) is never written over: changes fail.
//
// Operations report failure by their result and leave the reason in errno.
namespace Platform {

// The full path of the registry file (the folder of the test hook below when
// one is set). Empty when there is no home folder to put it in.
std::string GetUserRegistryPath();

// One view of the registry, positioned at a current key: the root until a key
// is opened. Key arguments follow the registry's rule: a path that starts with
// a backslash starts at the root, any other is below the current key; names
// are separated by backslashes and empty names are ignored.
class TUserRegistry {
public:
  TUserRegistry() = default;

  // Reads the registry and makes Key current. With CanCreate a missing key is
  // created with its missing parents. False, with the current key unchanged,
  // when the key is missing (and not to be created) or the registry cannot be
  // read or written.
  bool OpenKey(const std::string& Key, bool CanCreate);
  // Makes the root current again.
  void CloseKey();
  // The current key's path from the root ("" for the root).
  const std::string& CurrentPath() const { return MPath; }

  // Reads the registry again; whether the key exists. False also when the
  // registry cannot be read.
  bool KeyExists(const std::string& Key);
  // Removes the key with every key and value below it. False when the key is
  // missing, is the root, or the registry cannot be written.
  bool DeleteKey(const std::string& Key);

  // The current key's values as the registry was last read here (by an open,
  // a key test or a change). A value of the other type reads as missing.
  bool ValueExists(const std::string& Name) const;
  std::optional<std::string> ReadString(const std::string& Name) const;
  std::optional<std::int32_t> ReadInteger(const std::string& Name) const;

  // Store a value under the current key, replacing one of either type with
  // the same name; a current key that another instance has removed meanwhile
  // is made again. False when the registry cannot be written; then nothing
  // changed.
  bool WriteString(const std::string& Name, const std::string& Value);
  bool WriteInteger(const std::string& Name, std::int32_t Value);
  // False when there is no such value or the registry cannot be written.
  bool DeleteValue(const std::string& Name);

private:
  std::string MPath;
  TRegistryData MData;
};

// Test hooks. Not for use outside tests.
namespace Testing {
// The registry file lives in Folder instead of <XDG configuration>/Calmora/;
// an empty Folder restores the normal place.
void SetRegistryFolder(const std::string& Folder);
// How long a change waits for another instance's change to end before it
// fails with EWOULDBLOCK (normally ten seconds).
void SetRegistryLockWait(int Milliseconds);
// The number of times this process has replaced the registry's file so far.
long RegistryReplacementCount();
} // namespace Testing

} // namespace Platform
