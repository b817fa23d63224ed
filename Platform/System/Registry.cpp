#include "Platform/System/Registry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/System/FileIdentity.h"
#include "Platform/System/Files.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Replacement.h"

namespace Platform {

namespace {

const char FileName[] = "Registry.txt";
const char LockName[] = "Registry.lock";
const char DamagedPrefix[] = "Registry.damaged-";
const char DamagedSuffix[] = ".txt";
constexpr unsigned long long MaxCopyNumber = 1000000000;

// Far above anything the programs store; a larger file is not ours and is
// not read into memory.
constexpr std::size_t MaxFileSize = REGISTRY_TEXT_LIMIT;

// Nothing of the registry is destroyed at exit, where another thread may
// still use it (a fatal road reads nothing of it, the rest of the program
// may).
// Tests set these before any registry is used and reset them after.
std::string& FolderOverride = *new std::string;
int LockWaitMilliseconds = 10000;
long Replacements = 0;
long FileReads = 0;

// The copies of damaged files kept since the class library last asked.
std::vector<std::string>& KeptDamaged = *new std::vector<std::string>;

std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

// The folder of the registry file with a trailing "/", empty when there is none.
std::string RegistryFolder() {
  if (!FolderOverride.empty())
    return WithSlash(FolderOverride);
  const char* Config = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative path.
  if (Config != nullptr && Config[0] == '/')
    return WithSlash(Config) + "Calmora/";
  std::string Home;
  if (!GetHomeFolder(Home))
    return std::string();
  return WithSlash(Home) + ".config/Calmora/";
}

// Creates Folder and any missing folder above it, private to the user.
bool CreateFolders(const std::string& Folder) {
  for (std::size_t Slash = Folder.find('/', 1); Slash != std::string::npos;
       Slash = Folder.find('/', Slash + 1)) {
    const std::string Part = Folder.substr(0, Slash);
    if (mkdir(Part.c_str(), 0700) == -1 && errno != EEXIST)
      return false;
  }
  struct stat Status {};
  if (stat(Folder.c_str(), &Status) == -1)
    return false;
  if (!S_ISDIR(Status.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// The file's bytes; a missing file reads as empty. TooLarge is set, and Text
// left empty, for a file above MaxFileSize. False when the file exists but
// cannot be read as a regular file.
bool ReadRegistryFile(const std::string& Path, std::string& Text, bool& TooLarge) {
  Text.clear();
  TooLarge = false;
  // Not blocking: something other than a file (a pipe) must not stop the program.
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd == -1)
    return errno == ENOENT;
  auto Fail = [Fd](int Error) {
    close(Fd);
    errno = Error;
    return false;
  };
  struct stat Status {};
  if (fstat(Fd, &Status) == -1)
    return Fail(errno);
  if (!S_ISREG(Status.st_mode))
    return Fail(S_ISDIR(Status.st_mode) ? EISDIR : EINVAL);
  char Buffer[65536];
  for (;;) {
    const ssize_t Count = read(Fd, Buffer, sizeof Buffer);
    if (Count == -1 && errno == EINTR)
      continue;
    if (Count == -1)
      return Fail(errno);
    if (Count == 0)
      break;
    if (Text.size() + static_cast<std::size_t>(Count) > MaxFileSize) {
      Text.clear();
      TooLarge = true;
      break;
    }
    Text.append(Buffer, static_cast<std::size_t>(Count));
  }
  close(Fd);
  return true;
}

// What tells one settings file from another at its path (none where no
// file is): every write replaces the file, so a new one has another inode; a
// file changed in place by hand shows another size or time, the change time
// at least.
std::optional<TFileIdentity> IdentityOf(const std::string& Path) {
  TFileIdentity Identity;
  if (Path.empty() || !GetFileIdentity(Path, Identity))
    return std::nullopt;
  return Identity;
}

struct TSnapshot {
  TRegistryData Data;
  std::string Text; // the bytes it was read from, unless TooLarge
  bool Damaged = false;
  bool TooLarge = false;
};

bool ReadSnapshot(const std::string& Path, TSnapshot& Snapshot) {
  if (Path.empty()) {
    errno = ENOENT;
    return false;
  }
  ++FileReads;
  if (!ReadRegistryFile(Path, Snapshot.Text, Snapshot.TooLarge))
    return false;
  Snapshot.Data = TRegistryData::Parse(Snapshot.Text, Snapshot.Damaged);
  Snapshot.Damaged = Snapshot.Damaged || Snapshot.TooLarge;
  return true;
}

// Holds the registry's lock for its life; changes of other instances wait.
class TRegistryLock {
public:
  explicit TRegistryLock(const std::string& Folder) {
    MFd = open((Folder + LockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (MFd == -1)
      return;
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMilliseconds);
    auto Pause = std::chrono::microseconds(200);
    while (flock(MFd, LOCK_EX | LOCK_NB) == -1) {
      const int Error = errno;
      if (Error == EINTR)
        continue;
      if (Error != EWOULDBLOCK || std::chrono::steady_clock::now() >= Deadline) {
        close(MFd);
        MFd = -1;
        errno = Error;
        return;
      }
      std::this_thread::sleep_for(Pause);
      Pause = std::min(Pause * 2, std::chrono::microseconds(20000));
    }
    MHeld = true;
  }
  ~TRegistryLock() {
    if (MFd != -1)
      close(MFd);
  }
  TRegistryLock(const TRegistryLock&) = delete;
  TRegistryLock& operator=(const TRegistryLock&) = delete;

  bool Held() const { return MHeld; }

private:
  int MFd = -1;
  bool MHeld = false;
};

// The number n of a kept copy's name, Registry.damaged-<n>.txt; 0 for any
// other name.
unsigned long long DamagedCopyNumber(std::string_view Name) {
  const std::string_view Prefix = DamagedPrefix, Suffix = DamagedSuffix;
  if (Name.size() <= Prefix.size() + Suffix.size() || !Name.starts_with(Prefix) ||
      !Name.ends_with(Suffix))
    return 0;
  const std::string_view Digits =
      Name.substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
  unsigned long long Number = 0;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Number);
  // A number far beyond what copies ever take is not one of ours.
  return Error == std::errc() && End == Digits.data() + Digits.size() && Number <= MaxCopyNumber
             ? Number
             : 0;
}

// What the folder holds of kept copies: the name of one that is a second
// name of the file Damaged (empty for none), and the highest number taken.
struct TKeptCopies {
  std::string SameFile;
  unsigned long long Highest = 0;
};

TKeptCopies FindKeptCopies(const std::string& Folder, const struct stat& Damaged) {
  TKeptCopies Found;
  DIR* Directory = opendir(Folder.c_str());
  if (Directory == nullptr)
    return Found;
  while (const dirent* Entry = readdir(Directory)) {
    const unsigned long long Number = DamagedCopyNumber(Entry->d_name);
    if (Number == 0)
      continue;
    Found.Highest = std::max(Found.Highest, Number);
    struct stat Status {};
    if (Found.SameFile.empty() &&
        fstatat(dirfd(Directory), Entry->d_name, &Status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(Status.st_mode) && Status.st_dev == Damaged.st_dev &&
        Status.st_ino == Damaged.st_ino)
      Found.SameFile = Folder + Entry->d_name;
  }
  closedir(Directory);
  return Found;
}

// Writes the bytes that were read into the new file Copy; false, with
// nothing left there, where they cannot be written.
bool WriteDamagedCopy(int Fd, const std::string& Copy, const std::string& Text) {
  std::int64_t Done = 0;
  const bool Written =
      WriteFileAt(Fd, 0, Text.data(), static_cast<std::int64_t>(Text.size()), Done) && SyncFile(Fd);
  const int Error = errno;
  close(Fd);
  if (!Written)
    unlink(Copy.c_str());
  errno = Error;
  return Written;
}

// Keeps the damaged file beside it as Registry.damaged-<n>.txt (Copy), so
// that nothing is dropped without a trace, and once: a name that holds this
// very file already (a change that could not write the file anew kept it
// before) is taken again. Else the next number above every copy there is:
// copies kept by hand or over the years never run out of names. A second
// name for the same file where the file system allows it, else a copy of
// the bytes that were read. Made tells whether the name is new, so that a
// change that then fails takes it back.
bool KeepDamagedFile(const std::string& Folder, const TSnapshot& Snapshot, std::string& Copy,
                     bool& Made) {
  Made = false;
  const std::string Path = Folder + FileName;
  // A settings file behind a link: the file it names is the damaged one.
  struct stat Damaged {};
  if (stat(Path.c_str(), &Damaged) == -1)
    return false;
  const TKeptCopies Kept = FindKeptCopies(Folder, Damaged);
  if (!Kept.SameFile.empty()) {
    Copy = Kept.SameFile;
    return true;
  }
  // A name taken between the look and the making (by hand: instances keep
  // copies under the lock) is passed over; a few tries do.
  for (unsigned long long Number = Kept.Highest + 1; Number <= Kept.Highest + 100; ++Number) {
    Copy = Folder + DamagedPrefix + std::to_string(Number) + DamagedSuffix;
    if (linkat(AT_FDCWD, Path.c_str(), AT_FDCWD, Copy.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      Made = true;
      return true;
    }
    if (errno == EEXIST)
      continue;
    if (Snapshot.TooLarge)
      return false;
    const int Fd = open(Copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd == -1) {
      if (errno == EEXIST)
        continue;
      return false;
    }
    Made = WriteDamagedCopy(Fd, Copy, Snapshot.Text);
    return Made;
  }
  errno = EEXIST;
  return false;
}

// Replaces the registry's file as a whole, as every file is replaced
// (Replacement.h): a symbolic link in its place is followed, so settings
// kept elsewhere stay there. A file replaced that the system did not confirm
// on the disk counts as written.
bool ReplaceRegistryFile(const std::string& Path, const std::string& Text) {
  TReplacement Replacement(Path);
  std::int64_t Done = 0;
  if (!Replacement.Make() ||
      !WriteFileAt(Replacement.Descriptor(), 0, Text.data(), static_cast<std::int64_t>(Text.size()),
                   Done) ||
      !Replacement.Place(TPlacement::REPLACE, TFolderSync::QUIET))
    return false;
  ++Replacements;
  return true;
}

// Applies Change to the registry as it is now, under the lock, and writes the
// result when Change reports that it changed something (Changed). Data is the
// registry as it stands afterwards. False, with nothing written, when the
// registry cannot be read, locked or written.
bool UpdateRegistry(const std::function<bool(TRegistryData&)>& Change, TRegistryData& Data,
                    bool& Changed) {
  Changed = false;
  const std::string Folder = RegistryFolder();
  if (Folder.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!CreateFolders(Folder))
    return false;
  const TRegistryLock Lock(Folder);
  if (!Lock.Held())
    return false;
  TSnapshot Snapshot;
  if (!ReadSnapshot(Folder + FileName, Snapshot))
    return false;
  TRegistryData Updated = Snapshot.Data;
  if (!Change(Updated)) {
    Data = std::move(Updated);
    return true;
  }
  const std::string Text = Updated.Format();
  // A file the reader would refuse as too large would lose every value at
  // the next read.
  if (Text.size() > MaxFileSize) {
    errno = EFBIG;
    return false;
  }
  std::string Copy;
  bool CopyMade = false;
  if (Snapshot.Damaged && !KeepDamagedFile(Folder, Snapshot, Copy, CopyMade))
    return false;
  if (!ReplaceRegistryFile(Folder + FileName, Text)) {
    // The damaged file still stands in its place: the change that writes it
    // anew keeps it then. A copy per failed change would pile up on a full
    // disk, start after start.
    if (CopyMade) {
      const int Error = errno;
      unlink(Copy.c_str());
      errno = Error;
    }
    return false;
  }
  // Told only once the file was written anew: until then the damaged one
  // still stands in its place.
  if (Snapshot.Damaged)
    KeptDamaged.push_back(Copy);
  Data = std::move(Updated);
  Changed = true;
  return true;
}

// One change of the registry, kept as data until it is written: a key made
// or removed, a value stored or removed, or a list's change.
struct TChange {
  enum class TKind { CreateKey, DeleteKey, SetValue, DeleteValue, PutFirstInList, TakeOutOfList };
  TKind Kind = TKind::SetValue;
  std::string Path = {};
  // The value stored; of a value removed, its name.
  TRegistryValue Value = {};
  // A list's change: its values' prefix, how many it keeps, the name moved.
  std::string Prefix = {};
  int Limit = 0;
  std::string Item = {};
};

// A change of the list that the key Path keeps in its values <Prefix>0, ...
TChange ListChange(TChange::TKind Kind, const std::string& Path, const std::string& Prefix,
                   int Limit, const std::string& Item) {
  return {.Kind = Kind, .Path = Path, .Prefix = Prefix, .Limit = Limit, .Item = Item};
}

// Makes Change on Registry; whether it changed anything.
bool Apply(const TChange& Change, TRegistryData& Registry) {
  switch (Change.Kind) {
  case TChange::TKind::CreateKey:
    if (Registry.HasKey(Change.Path))
      return false;
    Registry.CreateKey(Change.Path);
    return true;
  case TChange::TKind::DeleteKey:
    return Registry.DeleteKey(Change.Path);
  case TChange::TKind::SetValue: {
    const TRegistryValue* Old = Registry.FindValue(Change.Path, Change.Value.Name);
    if (Old != nullptr && Old->Type == Change.Value.Type && Old->Text == Change.Value.Text &&
        Old->Number == Change.Value.Number)
      return false;
    Registry.SetValue(Change.Path, Change.Value);
    return true;
  }
  case TChange::TKind::DeleteValue:
    return Registry.DeleteValue(Change.Path, Change.Value.Name);
  case TChange::TKind::PutFirstInList:
  case TChange::TKind::TakeOutOfList: {
    std::vector<std::string> Items = Registry.ReadList(Change.Path, Change.Prefix, Change.Limit);
    Items.erase(std::remove(Items.begin(), Items.end(), Change.Item), Items.end());
    if (Change.Kind == TChange::TKind::PutFirstInList) {
      Items.insert(Items.begin(), Change.Item);
      if (Items.size() > static_cast<std::size_t>(Change.Limit))
        Items.resize(static_cast<std::size_t>(Change.Limit));
    }
    return Registry.WriteList(Change.Path, Change.Prefix, Change.Limit, Items);
  }
  }
  return false;
}

// The batch open in this process: the changes made in it, in their order,
// and what waits for its end.
struct TBatch {
  // How many batches are open in the unit of work that runs now.
  int Depth = 0;
  // The depths of the units of work that wait for a nested message loop.
  std::vector<int> Suspended;
  // How many changes were written or dropped before the first one held now:
  // a mark below it names a change that is gone.
  std::size_t Base = 0;
  std::vector<TChange> Changes;
  std::vector<std::function<void()>> Waiting;
  // The registry as the batch sees it, once read: the file as it was read,
  // with the changes since; it serves while the file is the one read
  // (ViewOf), and another instance's replacement of it makes it read again.
  std::optional<TRegistryData> View;
  std::optional<TFileIdentity> ViewOf;
};
TBatch& Batch = *new TBatch;

// A batch belongs to its process: a child made by fork starts with none.
void ForgetBatchInChild() {
  Batch = TBatch();
}
[[maybe_unused]] const int ForkHandler = pthread_atfork(nullptr, nullptr, &ForgetBatchInChild);

// The registry as this process sees it: the file, and the changes of the
// batch that are not in it yet.
bool ReadRegistry(TRegistryData& Data) {
  const std::string Path = GetUserRegistryPath();
  // Taken before the reading: a file replaced in between is read again.
  const std::optional<TFileIdentity> Identity = IdentityOf(Path);
  if (Batch.Depth > 0 && Batch.View && Identity == Batch.ViewOf) {
    Data = *Batch.View;
    return true;
  }
  TSnapshot Snapshot;
  if (!ReadSnapshot(Path, Snapshot))
    return false;
  Data = std::move(Snapshot.Data);
  for (const TChange& Change : Batch.Changes)
    Apply(Change, Data);
  if (Batch.Depth > 0) {
    Batch.View = Data;
    Batch.ViewOf = Identity;
  }
  return true;
}

// Makes Change, and tells whether it changed anything (Changed): within a
// batch on Data, the registry as the caller sees it, and kept to be written
// when the batch ends; else at once, as UpdateRegistry does. Data is the
// registry as it stands afterwards. False when the registry cannot be read,
// locked or written outside a batch; then nothing changed.
bool MakeChange(TChange Change, TRegistryData& Data, bool& Changed) {
  Changed = false;
  if (Batch.Depth == 0)
    return UpdateRegistry([&Change](TRegistryData& Registry) { return Apply(Change, Registry); },
                          Data, Changed);
  Changed = Apply(Change, Data);
  if (Batch.View)
    Apply(Change, *Batch.View);
  Batch.Changes.push_back(std::move(Change));
  return true;
}

// Writes the batch's changes to the registry as it is now, in one
// replacement of its file, then runs what waited for them.
bool WriteBatch() {
  Batch.View.reset();
  // Most events change nothing.
  if (Batch.Changes.empty() && Batch.Waiting.empty())
    return true;
  const std::vector<TChange> Changes = std::move(Batch.Changes);
  const std::vector<std::function<void()>> Waiting = std::move(Batch.Waiting);
  Batch.Changes.clear();
  Batch.Waiting.clear();
  Batch.Base += Changes.size();
  bool Done = true;
  if (!Changes.empty()) {
    // Each change made once more, on what other instances wrote meanwhile:
    // they keep every value that this one did not change.
    const auto Merge = [&Changes](TRegistryData& Registry) {
      bool Any = false;
      for (const TChange& Change : Changes)
        Any = Apply(Change, Registry) || Any;
      return Any;
    };
    TRegistryData Data;
    bool Changed = false;
    Done = UpdateRegistry(Merge, Data, Changed);
  }
  const int Error = errno;
  for (const auto& Call : Waiting)
    Call();
  errno = Error;
  return Done;
}

} // namespace

std::size_t OpenRegistryBatch() {
  ++Batch.Depth;
  return Batch.Base + Batch.Changes.size();
}

void DropRegistryChanges(std::size_t Mark) {
  const std::size_t Kept = Mark > Batch.Base ? Mark - Batch.Base : 0;
  if (Kept < Batch.Changes.size()) {
    Batch.Changes.resize(Kept);
    Batch.View.reset();
  }
}

bool CloseRegistryBatch() {
  // None open: the batch was a parent process's.
  if (Batch.Depth == 0)
    return true;
  if (--Batch.Depth > 0)
    return true;
  return WriteBatch();
}

bool SuspendRegistryBatch() {
  Batch.Suspended.push_back(Batch.Depth);
  Batch.Depth = 0;
  return WriteBatch();
}

void ResumeRegistryBatch() {
  if (Batch.Suspended.empty())
    return;
  Batch.Depth = Batch.Suspended.back();
  Batch.Suspended.pop_back();
}

TUserRegistryBatch::TUserRegistryBatch() : MMark(OpenRegistryBatch()) {}

TUserRegistryBatch::~TUserRegistryBatch() {
  if (MEnded)
    return;
  // Left without End: the changes made within it go.
  const int Error = errno;
  DropRegistryChanges(MMark);
  End();
  errno = Error;
}

bool TUserRegistryBatch::End() {
  if (MEnded)
    return true;
  MEnded = true;
  return CloseRegistryBatch();
}

void AfterRegistryBatch(std::function<void()> Call) {
  if (Batch.Depth > 0)
    Batch.Waiting.push_back(std::move(Call));
  else
    Call();
}

std::string GetUserRegistryPath() {
  const std::string Folder = RegistryFolder();
  return Folder.empty() ? std::string() : Folder + FileName;
}

bool IsUserRegistryPathNotAFile() {
  const std::string Path = GetUserRegistryPath();
  struct stat Status {};
  return !Path.empty() && stat(Path.c_str(), &Status) == 0 && !S_ISREG(Status.st_mode);
}

bool IsUserRegistryFileUnreadable() {
  const std::string Path = GetUserRegistryPath();
  if (Path.empty())
    return false;
  const int Error = errno;
  // As the registry opens it: something other than a file must not block.
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  const bool Refused = Fd == -1 && (errno == EACCES || errno == EPERM);
  if (Fd != -1)
    close(Fd);
  errno = Error;
  return Refused;
}

std::vector<std::string> TakeKeptDamagedRegistryFiles() {
  std::vector<std::string> Kept;
  Kept.swap(KeptDamaged);
  return Kept;
}

bool TUserRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const std::string Path = JoinRegistryPath(MPath, Key);
  TRegistryData Data;
  if (!ReadRegistry(Data))
    return false;
  if (!Data.HasKey(Path)) {
    if (!CanCreate) {
      MData = std::move(Data);
      errno = ENOENT;
      return false;
    }
    bool Changed = false;
    if (!MakeChange({.Kind = TChange::TKind::CreateKey, .Path = Path}, Data, Changed))
      return false;
  }
  MData = std::move(Data);
  MPath = Path;
  return true;
}

void TUserRegistry::CloseKey() {
  MPath.clear();
}

bool TUserRegistry::KeyExists(const std::string& Key) {
  TRegistryData Data;
  if (!ReadRegistry(Data))
    return false;
  MData = std::move(Data);
  return MData.HasKey(JoinRegistryPath(MPath, Key));
}

bool TUserRegistry::DeleteKey(const std::string& Key) {
  bool Changed = false;
  if (!MakeChange({.Kind = TChange::TKind::DeleteKey, .Path = JoinRegistryPath(MPath, Key)}, MData,
                  Changed))
    return false;
  if (!Changed)
    errno = ENOENT;
  return Changed;
}

bool TUserRegistry::ValueExists(const std::string& Name) const {
  return MData.FindValue(MPath, Name) != nullptr;
}

std::optional<std::string> TUserRegistry::ReadString(const std::string& Name) const {
  const TRegistryValue* Value = MData.FindValue(MPath, Name);
  if (Value == nullptr || Value->Type != TRegistryValueType::String)
    return std::nullopt;
  return Value->Text;
}

std::optional<std::int32_t> TUserRegistry::ReadInteger(const std::string& Name) const {
  const TRegistryValue* Value = MData.FindValue(MPath, Name);
  if (Value == nullptr || Value->Type != TRegistryValueType::Integer)
    return std::nullopt;
  return Value->Number;
}

std::vector<std::string> TUserRegistry::ReadList(const std::string& Prefix, int Limit) const {
  return MData.ReadList(MPath, Prefix, Limit);
}

bool TUserRegistry::WriteString(const std::string& Name, const std::string& Value) {
  bool Changed = false;
  return MakeChange({.Kind = TChange::TKind::SetValue,
                     .Path = MPath,
                     .Value = {Name, TRegistryValueType::String, Value, 0}},
                    MData, Changed);
}

bool TUserRegistry::WriteInteger(const std::string& Name, std::int32_t Value) {
  bool Changed = false;
  return MakeChange({.Kind = TChange::TKind::SetValue,
                     .Path = MPath,
                     .Value = {Name, TRegistryValueType::Integer, "", Value}},
                    MData, Changed);
}

bool TUserRegistry::DeleteValue(const std::string& Name) {
  bool Changed = false;
  if (!MakeChange({.Kind = TChange::TKind::DeleteValue,
                   .Path = MPath,
                   .Value = {Name, TRegistryValueType::String, "", 0}},
                  MData, Changed))
    return false;
  if (!Changed)
    errno = ENOENT;
  return Changed;
}

bool TUserRegistry::PutFirstInList(const std::string& Prefix, int Limit, const std::string& Item) {
  bool Changed = false;
  return MakeChange(ListChange(TChange::TKind::PutFirstInList, MPath, Prefix, Limit, Item), MData,
                    Changed);
}

bool TUserRegistry::TakeOutOfList(const std::string& Prefix, int Limit, const std::string& Item) {
  bool Changed = false;
  return MakeChange(ListChange(TChange::TKind::TakeOutOfList, MPath, Prefix, Limit, Item), MData,
                    Changed);
}

namespace Testing {

void SetRegistryFolder(const std::string& Folder) {
  FolderOverride = Folder;
}

void SetRegistryLockWait(int Milliseconds) {
  LockWaitMilliseconds = Milliseconds;
}

long RegistryReplacementCount() {
  return Replacements;
}

long RegistryFileReadCount() {
  return FileReads;
}

} // namespace Testing

} // namespace Platform
