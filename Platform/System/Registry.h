#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/System/RegistryData.h"

// The current user's registry: keys of named string and 32-bit integer
// values, kept in one file that every running instance shares
// (<XDG configuration folder>/Calmora/Registry.txt, the XDG configuration
// folder being $XDG_CONFIG_HOME when it is absolute, else ~/.config).
//
// Every open reads the file again. Every change is made under a lock on the
// file's folder, to the file as it is at that moment, and the file is then
// replaced as a whole (written beside, synced, renamed), so instances never
// lose each other's values and a reader never sees half a file. Changes made
// while a batch is open (TUserRegistryBatch) are kept as data (a value stored
// or removed, a key made or removed, a list's change) and made so together,
// once, as the batch ends: each one again, on the file as it is then.
//
// The file is untrusted. Lines that do not parse read as missing values and
// everything else in the file still reads. Before the first change rewrites a
// damaged file, its bytes are kept beside it as Registry.damaged-<n>.txt, so
// nothing is dropped without a trace, once: a change that fails takes its
// copy back, a copy that holds the same file already is taken again, and the
// number is the next above every copy there, so kept copies never stop a
// change. A file that cannot be read at all (not a regular file, no
// permission) is never written over: changes fail.
//
// Operations report failure by their result and leave the reason in errno.
namespace Platform {

// The full path of the registry file (the folder of the test hook below when
// one is set). Empty when there is no home folder to put it in.
std::string GetUserRegistryPath();

// Whether that path holds something other than a regular file (a folder, a
// pipe, a device), which the registry never reads nor writes over.
bool IsUserRegistryPathNotAFile();
// Whether that path holds a file that this process may not read (its
// permissions, or those of a folder above it): the registry never writes
// over it, so no change can be made until it can be read.
bool IsUserRegistryFileUnreadable();

// The copies of damaged registry files (Registry.damaged-<n>.txt, full
// paths) that this process kept since it last asked, in the order kept: each
// one once the file it keeps was written anew in its place.
std::vector<std::string> TakeKeptDamagedRegistryFiles();

// One view of the registry, positioned at a current key: the root until a key
// is opened. Key arguments follow the registry's rule: a path that starts with
// a backslash starts at the root, any other is below the current key; names
// are separated by backslashes and empty names are ignored.
//
// A change that "cannot be written" fails at once outside a batch; within
// one it is kept, and what stops it is told by the batch's end.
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

  // The list that the current key keeps in its values <Prefix>0, <Prefix>1,
  // ... (TRegistryData::ReadList), as the registry was last read here.
  std::vector<std::string> ReadList(const std::string& Prefix, int Limit) const;
  // Changes of that list, made to it as the file holds it when the change is
  // written, so that what another instance changed in it meanwhile stays:
  // Item put first, out of its old place, with Limit names kept at most; or
  // every copy of Item taken out. The values numbered after the list, up to
  // Limit, go. False when the registry cannot be written.
  bool PutFirstInList(const std::string& Prefix, int Limit, const std::string& Item);
  bool TakeOutOfList(const std::string& Prefix, int Limit, const std::string& Item);

private:
  std::string MPath;
  TRegistryData MData;
};

// A batch of changes, open for the object's life: the changes of this
// process's registries (every TUserRegistry) go to the file together when
// the batch ends, in one replacement of the file, each made again on the
// registry as it is then, so that another instance's values that the batch
// did not change stay. Until then they are this process's alone: its reads
// see them, other instances do not. A batch opened while another is open is
// part of it, and the outermost one's end writes them all. A value stored
// is kept whether or not it differs from the one read, so that values
// stored together (a window's place) land together, as this process stored
// them.
//
// A batch belongs to its process: a child made by fork starts with none.
// Main thread only, as the registry is.
class TUserRegistryBatch {
public:
  TUserRegistryBatch();
  // A batch left without End drops the changes made within it, so that its
  // changes are made whole or not at all; then it ends as End does.
  ~TUserRegistryBatch();
  TUserRegistryBatch(const TUserRegistryBatch&) = delete;
  TUserRegistryBatch& operator=(const TUserRegistryBatch&) = delete;

  // Ends the batch. The outermost writes its changes, then runs what waits
  // for it (AfterRegistryBatch); false, with errno, when the registry cannot
  // be read, locked or written: none of the changes is made then, and they
  // are dropped. Within another batch: true, and the changes wait for the
  // outermost one's end.
  bool End();

private:
  // Where this batch's changes begin (OpenRegistryBatch).
  std::size_t MMark = 0;
  bool MEnded = false;
};

// The same batch, opened and ended by a caller that keeps it by other means
// than an object's life (the class library's dispatch of events). Open
// gives the mark from which the changes made since can be dropped; Close
// ends the batch opened last as TUserRegistryBatch::End does.
std::size_t OpenRegistryBatch();
void DropRegistryChanges(std::size_t Mark);
bool CloseRegistryBatch();
// Around a nested message loop, which waits on the user: Suspend writes the
// open batch's changes at once (false, with errno, where it cannot: they are
// dropped then) and runs what waited for them; until Resume, each batch
// opened is an outermost one. The changes made after Resume are a batch of
// their own, ended where the suspended one ends.
bool SuspendRegistryBatch();
void ResumeRegistryBatch();

// Runs Call once the batch open now has ended, or has been written before a
// nested message loop, whether its changes were written or not (at once when
// none is open): for what another instance is to read only once the changes
// made before it are in the file.
void AfterRegistryBatch(std::function<void()> Call);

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
// The number of times this process has read the registry's file so far.
long RegistryFileReadCount();
} // namespace Testing

} // namespace Platform
