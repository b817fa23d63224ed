#include "Platform/System/Registry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/System/Files.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Replacement.h"

namespace Platform {

namespace {

const char FileName[] = "Registry.txt";
const char LockName[] = "Registry.lock";
const char DamagedPrefix[] = "Registry.damaged-";
const char DamagedSuffix[] = ".txt";

// Far above anything the programs store; a larger file is not ours and is
// not read into memory.
constexpr std::size_t MaxFileSize = REGISTRY_TEXT_LIMIT;

// Tests set these before any registry is used and reset them after.
std::string FolderOverride;
int LockWaitMilliseconds = 10000;
long Replacements = 0;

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

// Keeps the damaged file's bytes under the first free Registry.damaged-<n>.txt
// of its folder: a second name for the same file where the file system allows
// it, else a copy of the bytes that were read.
bool KeepDamagedFile(const std::string& Folder, const TSnapshot& Snapshot) {
  const std::string Path = Folder + FileName;
  for (int Number = 1; Number <= 1000; ++Number) {
    const std::string Copy = Folder + DamagedPrefix + std::to_string(Number) + DamagedSuffix;
    // A settings file behind a link: the file it names is the damaged one.
    if (linkat(AT_FDCWD, Path.c_str(), AT_FDCWD, Copy.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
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
    std::int64_t Done = 0;
    const bool Written = WriteFileAt(Fd, 0, Snapshot.Text.data(),
                                     static_cast<std::int64_t>(Snapshot.Text.size()), Done) &&
                         SyncFile(Fd);
    const int Error = errno;
    close(Fd);
    if (!Written)
      unlink(Copy.c_str());
    errno = Error;
    return Written;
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
  if (Snapshot.Damaged && !KeepDamagedFile(Folder, Snapshot))
    return false;
  if (!ReplaceRegistryFile(Folder + FileName, Text))
    return false;
  Data = std::move(Updated);
  Changed = true;
  return true;
}

using TChange = std::function<bool(TRegistryData&)>;

// The batch open in this process: the changes made in it, in their order,
// and what waits for its end.
struct TBatch {
  // The process that opened it: a child made by fork has none open.
  pid_t Owner = 0;
  int Depth = 0;
  std::vector<TChange> Changes;
  std::vector<std::function<void()>> Waiting;
};
TBatch Batch;

// The batch open in this process, or null.
TBatch* OpenBatch() {
  if (Batch.Depth == 0)
    return nullptr;
  if (Batch.Owner != getpid()) {
    Batch = TBatch();
    return nullptr;
  }
  return &Batch;
}

// The registry as this process sees it: the file, and the changes of the
// batch that are not in it yet.
bool ReadRegistry(TRegistryData& Data) {
  TSnapshot Snapshot;
  if (!ReadSnapshot(GetUserRegistryPath(), Snapshot))
    return false;
  Data = std::move(Snapshot.Data);
  if (const TBatch* Open = OpenBatch())
    for (const TChange& Change : Open->Changes)
      Change(Data);
  return true;
}

// Makes Change, which tells whether it changed anything (Changed): at once,
// as UpdateRegistry does, or within a batch to the registry as this process
// sees it, kept to be written when the batch ends. Data is the registry as it
// stands afterwards. False when the registry cannot be read (or, outside a
// batch, locked or written); then nothing changed.
bool MakeChange(const TChange& Change, TRegistryData& Data, bool& Changed) {
  Changed = false;
  TBatch* Open = OpenBatch();
  if (Open == nullptr)
    return UpdateRegistry(Change, Data, Changed);
  TRegistryData View;
  if (!ReadRegistry(View))
    return false;
  Changed = Change(View);
  if (Changed)
    Open->Changes.push_back(Change);
  Data = std::move(View);
  return true;
}

// Writes the changes of the batch that ends to the registry as it is now, in
// one replacement of its file, then runs what waited for the batch.
bool CommitBatch() {
  const std::vector<TChange> Changes = std::move(Batch.Changes);
  const std::vector<std::function<void()>> Waiting = std::move(Batch.Waiting);
  Batch = TBatch();
  bool Done = true;
  if (!Changes.empty()) {
    // Each change again, on what other instances wrote meanwhile: they keep
    // every value that this one did not change.
    const auto Replay = [&Changes](TRegistryData& Registry) {
      bool Any = false;
      for (const TChange& Change : Changes)
        Any = Change(Registry) || Any;
      return Any;
    };
    TRegistryData Data;
    bool Changed = false;
    Done = UpdateRegistry(Replay, Data, Changed);
  }
  const int Error = errno;
  for (const auto& Call : Waiting)
    Call();
  errno = Error;
  return Done;
}

} // namespace

TUserRegistryBatch::TUserRegistryBatch() {
  if (OpenBatch() == nullptr) {
    Batch.Owner = getpid();
    Batch.Depth = 0;
  }
  ++Batch.Depth;
  MMark = Batch.Changes.size();
}

TUserRegistryBatch::~TUserRegistryBatch() {
  if (MEnded)
    return;
  // Left without End: the changes made within it go.
  if (OpenBatch() != nullptr && Batch.Changes.size() > MMark)
    Batch.Changes.resize(MMark);
  const int Error = errno;
  End();
  errno = Error;
}

bool TUserRegistryBatch::End() {
  if (MEnded)
    return true;
  MEnded = true;
  // Gone with a fork: the batch was the parent's.
  if (OpenBatch() == nullptr)
    return true;
  if (--Batch.Depth > 0)
    return true;
  return CommitBatch();
}

void AfterRegistryBatch(std::function<void()> Call) {
  if (TBatch* Open = OpenBatch())
    Open->Waiting.push_back(std::move(Call));
  else
    Call();
}

std::string GetUserRegistryPath() {
  const std::string Folder = RegistryFolder();
  return Folder.empty() ? std::string() : Folder + FileName;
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
    const auto Create = [Path](TRegistryData& Registry) {
      if (Registry.HasKey(Path))
        return false;
      Registry.CreateKey(Path);
      return true;
    };
    if (!MakeChange(Create, Data, Changed))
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
  const std::string Path = JoinRegistryPath(MPath, Key);
  bool Changed = false;
  const auto Delete = [Path](TRegistryData& Registry) { return Registry.DeleteKey(Path); };
  if (!MakeChange(Delete, MData, Changed))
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

namespace {

bool StoreValue(const std::string& Path, const TRegistryValue& Value, TRegistryData& Data) {
  bool Changed = false;
  const auto Store = [Path, Value](TRegistryData& Registry) {
    const TRegistryValue* Old = Registry.FindValue(Path, Value.Name);
    if (Old != nullptr && Old->Type == Value.Type && Old->Text == Value.Text &&
        Old->Number == Value.Number)
      return false;
    Registry.SetValue(Path, Value);
    return true;
  };
  return MakeChange(Store, Data, Changed);
}

} // namespace

bool TUserRegistry::WriteString(const std::string& Name, const std::string& Value) {
  return StoreValue(MPath, TRegistryValue{Name, TRegistryValueType::String, Value, 0}, MData);
}

bool TUserRegistry::WriteInteger(const std::string& Name, std::int32_t Value) {
  return StoreValue(MPath, TRegistryValue{Name, TRegistryValueType::Integer, "", Value}, MData);
}

bool TUserRegistry::DeleteValue(const std::string& Name) {
  bool Changed = false;
  const auto Delete = [Path = MPath, Name](TRegistryData& Registry) {
    return Registry.DeleteValue(Path, Name);
  };
  if (!MakeChange(Delete, MData, Changed))
    return false;
  if (!Changed)
    errno = ENOENT;
  return Changed;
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

} // namespace Testing

} // namespace Platform
