#include "Platform/System/Files.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// ---- Injected failures (tests only) ---------------------------------------

struct TInjection {
  bool Active = false;
  int Error = 0;
  int Skip = 0;
};

constexpr int SERVICE_COUNT = 5;
TInjection Injections[SERVICE_COUNT];
bool ReservationUnsupported = false;
constexpr int DEFAULT_GATE_WAIT = 5000; // milliseconds
int GateWait = DEFAULT_GATE_WAIT;
void (*BeforeSharingCheck)(const std::string& Path) = nullptr;

// True when the call of Service is to fail; errno is then set.
bool Injected(Testing::TFileService Service) {
  TInjection& Injection = Injections[static_cast<int>(Service)];
  if (!Injection.Active)
    return false;
  if (Injection.Skip > 0) {
    --Injection.Skip;
    return false;
  }
  errno = Injection.Error;
  return true;
}

// ---- Sharing emulation ----------------------------------------------------
//
// Every holder keeps shared locks on marker bytes far beyond any real data:
// one for each access it has and one for each sharing it refuses. An opener
// looks for markers that conflict with its wishes, then sets its own. The
// look and the setting happen under an exclusive flock of the file (a lock
// kind that never interacts with the markers), so two openers cannot both
// pass. OFD locks belong to the open file description: they conflict between
// two descriptors of one process too, and they vanish with the descriptor.

enum TMarker : off_t {
  MARKER_READ = 0,
  MARKER_WRITE = 1,
  MARKER_DENY_READ = 2,
  MARKER_DENY_WRITE = 3,
  MARKER_DENY_DELETE = 4,
};
constexpr off_t MARKER_BASE = LLONG_MAX - 64;

bool LockingUnsupported(int Error) {
  return Error == EINVAL || Error == ENOLCK || Error == EOPNOTSUPP || Error == ENOSYS;
}

// The gate serialises the check-and-set of the markers between openers. Its
// holders keep it for a few system calls only, so a gate that stays taken
// (someone else's flock on the file) ends the wait as a sharing conflict
// instead of a hang.
class TGate {
public:
  explicit TGate(int Fd) : MFd(Fd) {
    for (int Attempt = 0; Attempt < GateWait;) {
      if (flock(MFd, LOCK_EX | LOCK_NB) == 0) {
        MHeld = true;
        return;
      }
      if (errno == EINTR)
        continue;
      if (errno != EWOULDBLOCK)
        return; // no flock on this file system: check without the gate
      ++Attempt;
      usleep(1000);
    }
    MBusy = true;
  }
  ~TGate() {
    if (MHeld)
      flock(MFd, LOCK_UN);
  }
  TGate(const TGate&) = delete;
  TGate& operator=(const TGate&) = delete;

  // The gate stayed taken for the whole wait.
  bool Busy() const { return MBusy; }

private:
  int MFd;
  bool MHeld = false;
  bool MBusy = false;
};

// Whether another open file description holds the marker. Unsupported: false.
bool MarkerHeld(int Fd, TMarker Marker, bool& Supported) {
  struct flock Lock {};
  Lock.l_type = F_WRLCK;
  Lock.l_whence = SEEK_SET;
  Lock.l_start = MARKER_BASE + Marker;
  Lock.l_len = 1;
  if (fcntl(Fd, F_OFD_GETLK, &Lock) == -1) {
    Supported = false;
    return false;
  }
  return Lock.l_type != F_UNLCK;
}

// Sets a marker; false only on a conflict.
bool SetMarker(int Fd, TMarker Marker, bool Readable) {
  struct flock Lock {};
  // A shared lock needs read access to the descriptor; a write-only holder
  // (a file its owner may not read) marks exclusively instead.
  Lock.l_type = Readable ? F_RDLCK : F_WRLCK;
  Lock.l_whence = SEEK_SET;
  Lock.l_start = MARKER_BASE + Marker;
  Lock.l_len = 1;
  if (fcntl(Fd, F_OFD_SETLK, &Lock) == 0)
    return true;
  return LockingUnsupported(errno);
}

bool TakeSharingLocks(int Fd, unsigned Access, unsigned Share, bool Readable) {
  TGate Gate(Fd);
  if (Gate.Busy()) {
    errno = SHARING_VIOLATION;
    return false;
  }
  bool Supported = true;
  const bool Conflict = ((Access & ACCESS_READ) && MarkerHeld(Fd, MARKER_DENY_READ, Supported)) ||
                        ((Access & ACCESS_WRITE) && MarkerHeld(Fd, MARKER_DENY_WRITE, Supported)) ||
                        (!(Share & SHARE_READ) && MarkerHeld(Fd, MARKER_READ, Supported)) ||
                        (!(Share & SHARE_WRITE) && MarkerHeld(Fd, MARKER_WRITE, Supported));
  if (Conflict) {
    errno = SHARING_VIOLATION;
    return false;
  }
  if (!Supported)
    return true;
  const bool Set = (!(Access & ACCESS_READ) || SetMarker(Fd, MARKER_READ, Readable)) &&
                   (!(Access & ACCESS_WRITE) || SetMarker(Fd, MARKER_WRITE, Readable)) &&
                   ((Share & SHARE_READ) || SetMarker(Fd, MARKER_DENY_READ, Readable)) &&
                   ((Share & SHARE_WRITE) || SetMarker(Fd, MARKER_DENY_WRITE, Readable)) &&
                   ((Share & SHARE_DELETE) || SetMarker(Fd, MARKER_DENY_DELETE, Readable));
  if (!Set) {
    errno = SHARING_VIOLATION;
    return false;
  }
  return true;
}

// Closes without disturbing errno.
void CloseKeepingErrno(int Fd) {
  const int Error = errno;
  close(Fd);
  errno = Error;
}

// The largest piece handed to one system call.
constexpr std::int64_t MAX_TRANSFER = std::int64_t(1) << 30;

bool ZeroFill(int Fd, std::int64_t From, std::int64_t To) {
  static const char Zeros[65536] = {};
  std::int64_t Done = 0;
  for (std::int64_t Position = From; Position < To;) {
    const std::int64_t Piece = std::min<std::int64_t>(To - Position, sizeof(Zeros));
    if (!WriteFileAt(Fd, Position, Zeros, Piece, Done))
      return false;
    Position += Piece;
  }
  return true;
}

bool Grow(int Fd, std::int64_t OldSize, std::int64_t NewSize) {
  if (Injected(Testing::TFileService::Grow))
    return false;
  if (!ReservationUnsupported) {
    const int Result = posix_fallocate(Fd, OldSize, NewSize - OldSize);
    if (Result == 0)
      return true;
    if (Result != EOPNOTSUPP && Result != ENOSYS) {
      // A refused reservation may have taken part of the space: give it back.
      while (ftruncate(Fd, OldSize) == -1 && errno == EINTR) {
      }
      errno = Result;
      return false;
    }
  }
  // Without fallocate, writing zero bytes is what makes the file system
  // allocate the blocks (a bare ftruncate would leave a hole).
  if (ZeroFill(Fd, OldSize, NewSize))
    return true;
  const int Error = errno;
  while (ftruncate(Fd, OldSize) == -1 && errno == EINTR) {
  }
  errno = Error;
  return false;
}

std::string FolderOf(const std::string& Path) {
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string(".") : Path.substr(0, Slash + 1);
}

mode_t CurrentUmask() {
  const mode_t Mask = umask(022);
  umask(Mask);
  return Mask;
}

// One open of Path with the sharing locks taken; Status describes the file.
int OpenOnce(const std::string& Path, unsigned Access, unsigned Share, bool CreateIfMissing,
             struct stat& Status) {
  // O_NONBLOCK keeps a FIFO from blocking the open; only regular files pass.
  int Flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (CreateIfMissing ? O_CREAT : 0);
  bool Readable = true;
  int Fd;
  if (Access & ACCESS_WRITE) {
    // Writers open for reading too where they may, so that they can hold
    // shared markers; the caller decides what it lets its user do.
    do {
      Fd = open(Path.c_str(), Flags | O_RDWR, 0666);
    } while (Fd == -1 && errno == EINTR);
    if (Fd == -1 && errno == EACCES && !(Access & ACCESS_READ)) {
      Readable = false;
      do {
        Fd = open(Path.c_str(), Flags | O_WRONLY, 0666);
      } while (Fd == -1 && errno == EINTR);
    }
  } else {
    do {
      Fd = open(Path.c_str(), Flags | O_RDONLY, 0666);
    } while (Fd == -1 && errno == EINTR);
  }
  if (Fd == -1)
    return -1;
  if (fstat(Fd, &Status) == -1) {
    CloseKeepingErrno(Fd);
    return -1;
  }
  if (!S_ISREG(Status.st_mode)) {
    close(Fd);
    errno = S_ISDIR(Status.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  const int StatusFlags = fcntl(Fd, F_GETFL);
  if (StatusFlags != -1)
    fcntl(Fd, F_SETFL, StatusFlags & ~O_NONBLOCK);
  if (BeforeSharingCheck != nullptr)
    BeforeSharingCheck(Path);
  if (!TakeSharingLocks(Fd, Access, Share, Readable)) {
    CloseKeepingErrno(Fd);
    return -1;
  }
  return Fd;
}

// Whether Path still names the file that Status describes.
bool StillNamed(const std::string& Path, const struct stat& Status) {
  struct stat Now {};
  return stat(Path.c_str(), &Now) == 0 && Now.st_dev == Status.st_dev &&
         Now.st_ino == Status.st_ino;
}

} // namespace

int OpenSharedFile(const std::string& Path, unsigned Access, unsigned Share, bool CreateIfMissing) {
  if ((Access & (ACCESS_READ | ACCESS_WRITE)) == 0)
    Access = ACCESS_READ;
  // A holder that deletes or replaces the file between the open and the
  // sharing check leaves a descriptor of a file that the name no longer
  // stands for, and what is written there would be lost: open again.
  constexpr int ATTEMPTS = 100;
  for (int Attempt = 1;; ++Attempt) {
    struct stat Status {};
    const int Fd = OpenOnce(Path, Access, Share, CreateIfMissing, Status);
    if (Fd == -1 || StillNamed(Path, Status))
      return Fd;
    close(Fd);
    if (Attempt == ATTEMPTS) {
      errno = SHARING_VIOLATION;
      return -1;
    }
  }
}

bool CloseFile(int Fd) {
  // Linux releases the descriptor even when close reports EINTR: no retry.
  return close(Fd) == 0;
}

bool ReadFileAt(int Fd, std::int64_t Position, void* Buffer, std::int64_t Count,
                std::int64_t& Done) {
  Done = 0;
  if (Injected(Testing::TFileService::Read))
    return false;
  if (Position < 0 || Count < 0) {
    errno = EINVAL;
    return false;
  }
  char* Target = static_cast<char*>(Buffer);
  while (Done < Count) {
    const std::int64_t Piece = std::min(Count - Done, MAX_TRANSFER);
    const ssize_t Got = pread(Fd, Target + Done, static_cast<size_t>(Piece), Position + Done);
    if (Got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (Got == 0) {
      errno = 0; // the end of the file
      return false;
    }
    Done += Got;
  }
  return true;
}

bool WriteFileAt(int Fd, std::int64_t Position, const void* Buffer, std::int64_t Count,
                 std::int64_t& Done) {
  Done = 0;
  if (Injected(Testing::TFileService::Write))
    return false;
  if (Position < 0 || Count < 0) {
    errno = EINVAL;
    return false;
  }
  const char* Source = static_cast<const char*>(Buffer);
  while (Done < Count) {
    const std::int64_t Piece = std::min(Count - Done, MAX_TRANSFER);
    const ssize_t Put = pwrite(Fd, Source + Done, static_cast<size_t>(Piece), Position + Done);
    if (Put < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (Put == 0) {
      errno = ENOSPC;
      return false;
    }
    Done += Put;
  }
  return true;
}

bool GetFileEnd(int Fd, std::int64_t& Size) {
  struct stat Status {};
  if (fstat(Fd, &Status) == -1)
    return false;
  Size = Status.st_size;
  return true;
}

bool SetFileEnd(int Fd, std::int64_t Size) {
  if (Size < 0) {
    errno = EINVAL;
    return false;
  }
  std::int64_t Current = 0;
  if (!GetFileEnd(Fd, Current))
    return false;
  if (Size > Current)
    return Grow(Fd, Current, Size);
  if (Size < Current) {
    int Result;
    do {
      Result = ftruncate(Fd, Size);
    } while (Result == -1 && errno == EINTR);
    return Result == 0;
  }
  return true;
}

bool SyncFile(int Fd) {
  if (Injected(Testing::TFileService::Sync))
    return false;
  return fsync(Fd) == 0;
}

bool Exists(const std::string& Path) {
  return !Path.empty() && access(Path.c_str(), F_OK) == 0;
}

bool IsReadOnly(const std::string& Path, bool& ReadOnly) {
  struct stat Status {};
  if (stat(Path.c_str(), &Status) == -1)
    return false;
  ReadOnly = (Status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return true;
}

bool SetReadOnly(const std::string& Path, bool ReadOnly) {
  struct stat Status {};
  if (stat(Path.c_str(), &Status) == -1)
    return false;
  mode_t Mode = Status.st_mode & 07777;
  Mode = ReadOnly ? Mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : Mode | S_IWUSR;
  if (Mode == (Status.st_mode & 07777))
    return true;
  return chmod(Path.c_str(), Mode) == 0;
}

bool IsSymbolicLink(const std::string& Path) {
  struct stat Status {};
  return lstat(Path.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
}

bool SetHidden(const std::string& Path) {
  if (Path.empty()) {
    errno = ENOENT;
    return false;
  }
  return access(Path.c_str(), F_OK) == 0;
}

bool DeleteSharedFile(const std::string& Path) {
  int Fd;
  do {
    Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } while (Fd == -1 && errno == EINTR);
  if (Fd == -1) {
    // A symbolic link is nobody's open file; a file that cannot be read
    // cannot be asked about its holders either.
    return unlink(Path.c_str()) == 0;
  }
  bool Removed = false;
  {
    TGate Gate(Fd);
    bool Supported = true;
    if (Gate.Busy() || MarkerHeld(Fd, MARKER_DENY_DELETE, Supported))
      errno = SHARING_VIOLATION;
    else
      Removed = unlink(Path.c_str()) == 0;
  }
  CloseKeepingErrno(Fd);
  return Removed;
}

bool CreateFolder(const std::string& Path, bool Private) {
  return mkdir(Path.c_str(), Private ? 0700 : 0777) == 0;
}

bool CreateNewFile(const std::string& Path, bool Private) {
  const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | (Private ? O_NOFOLLOW : 0);
  int Fd;
  do {
    Fd = open(Path.c_str(), Flags, Private ? 0600 : 0666);
  } while (Fd == -1 && errno == EINTR);
  if (Fd == -1)
    return false;
  close(Fd);
  return true;
}

bool ReplaceFileContents(const std::string& Path, const std::string& Contents) {
  const auto Slash = Path.rfind('/');
  const std::string Folder = Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
  const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  std::string Template = Folder + "." + Name + ".XXXXXX";
  // mkostemp creates exclusively, mode 0600, never through a link.
  const int Fd = mkostemp(Template.data(), O_CLOEXEC);
  if (Fd == -1)
    return false;
  auto Fail = [&]() {
    CloseKeepingErrno(Fd);
    const int Error = errno;
    unlink(Template.c_str());
    errno = Error;
    return false;
  };
  std::int64_t Done = 0;
  if (!WriteFileAt(Fd, 0, Contents.data(), static_cast<std::int64_t>(Contents.size()), Done))
    return Fail();
  struct stat Status {};
  const mode_t Mode =
      stat(Path.c_str(), &Status) == 0 ? (Status.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (fchmod(Fd, Mode) == -1)
    return Fail();
  if (!SyncFile(Fd))
    return Fail();
  if (Injected(Testing::TFileService::Rename) || rename(Template.c_str(), Path.c_str()) == -1)
    return Fail();
  close(Fd);
  // The rename itself reaches the device with the folder.
  const int FolderFd = open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd != -1) {
    fsync(FolderFd);
    close(FolderFd);
  }
  return true;
}

namespace Testing {

void InjectFileFailure(TFileService Service, int Error, int Skip) {
  TInjection& Injection = Injections[static_cast<int>(Service)];
  Injection.Active = true;
  Injection.Error = Error;
  Injection.Skip = Skip;
}

void SetReservationUnsupported(bool Unsupported) {
  ReservationUnsupported = Unsupported;
}

void SetSharingWait(int Milliseconds) {
  GateWait = Milliseconds;
}

void SetBeforeSharingCheck(void (*Hook)(const std::string& Path)) {
  BeforeSharingCheck = Hook;
}

void ClearFileFailures() {
  for (TInjection& Injection : Injections)
    Injection = TInjection();
  ReservationUnsupported = false;
  GateWait = DEFAULT_GATE_WAIT;
  BeforeSharingCheck = nullptr;
}

} // namespace Testing

} // namespace Platform
