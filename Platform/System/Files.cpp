#include "Platform/System/Files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// ---- Injected failures (tests only) ---------------------------------------

struct TInjection {
  bool Active = false;
  int Error = 0;
  int Skip = 0;
};

constexpr int SERVICE_COUNT = 10;
TInjection Injections[SERVICE_COUNT];
// The failure of one numbered call of any service (tests only).
long CallCount = 0;
long FailingCall = -1;
int FailingCallError = 0;
bool FailingCallOnce = true;
bool ReservationUnsupported = false;
bool KernelCopyUnsupported = false;
bool LockingRefused = false;
bool NoReplaceRefused = false;
bool NoReplaceRenameRefused = false;
void (*BeforeSharingCheck)(const std::string& Path) = nullptr;
void (*BeforeUnlink)(const std::string& Path) = nullptr;
void (*BeforeCreate)(const std::string& Path) = nullptr;
void (*BeforeClaimedRename)(const std::string& From, const std::string& To) = nullptr;
void (*FileCallObserver)(Testing::TFileService Service, int Fd, std::int64_t Position) = nullptr;
std::chrono::microseconds SyncDelay{0};
long Syncs = 0;

void Observe(Testing::TFileService Service, int Fd, std::int64_t Position) {
  if (FileCallObserver)
    FileCallObserver(Service, Fd, Position);
}

// True when the call of Service is to fail; errno is then set.
bool Injected(Testing::TFileService Service) {
  const long Call = CallCount++;
  // A full disk fails what needs room, never a read or a cut.
  const bool Spaceless =
      Service == Testing::TFileService::Read || Service == Testing::TFileService::Cut;
  if (FailingCall >= 0 && (Call == FailingCall || (!FailingCallOnce && Call > FailingCall)) &&
      !(FailingCallError == ENOSPC && Spaceless)) {
    errno = FailingCallError;
    return true;
  }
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
// Every holder keeps locks on marker bytes far beyond any real data: one
// marker for each access it has and one for each sharing it refuses. A holder
// that may read the file takes a shared lock on the marker's first byte; one
// that may only write it (a shared lock needs read access to the descriptor)
// takes an exclusive lock on a byte of its own among the marker's following
// bytes. A marker is held while any byte of its range is locked, so neither
// kind of holder keeps the other out of a marker.
//
// An opener sets its markers first and then looks for conflicting markers of
// others; on a conflict it takes its own back. Two openers that meet this way
// see each other, so they cannot both pass; each tries again a moment later,
// so only a conflict that lasts (a holder's, not a passing opener's) refuses
// the open. Nothing here waits on a lock: a refused open is answered within a
// few milliseconds.
//
// A deletion is a holder for the moment it takes: it sets a marker of its
// own before it looks for holders that refuse deletion, and keeps it until
// the name is gone. An opener that refuses deletion treats that marker as a
// conflict, so the two cannot both pass: otherwise an opener could set its
// markers just after a deletion had looked and hold a file whose name the
// deletion then removed.
//
// OFD locks belong to the open file description: they conflict between two
// descriptors of one process too, they vanish with the descriptor, and they
// never interact with flock. Another program's exclusive flock on the file is
// taken as a holder that shares nothing; a shared one (a reader) stops
// nothing.

enum TMarker : int {
  // Below the others, which keep their places.
  MARKER_DELETE = -1,
  MARKER_READ,
  MARKER_WRITE,
  MARKER_DENY_READ,
  MARKER_DENY_WRITE,
  MARKER_DENY_DELETE,
  MARKER_COUNT
};
// Bytes of one marker: the shared byte, then one for each write-only holder.
constexpr off_t MARKER_BYTES = 4096;
constexpr off_t MARKER_BASE = LLONG_MAX - MARKER_COUNT * MARKER_BYTES;

off_t MarkerStart(TMarker Marker) {
  return MARKER_BASE + Marker * MARKER_BYTES;
}

bool LockingUnsupported(int Error) {
  return Error == EINVAL || Error == ENOLCK || Error == EOPNOTSUPP || Error == ENOSYS;
}

// Whether another open file description holds the marker. Unsupported: false.
bool MarkerHeld(int Fd, TMarker Marker, bool& Supported) {
  if (LockingRefused) {
    Supported = false;
    return false;
  }
  struct flock Lock {};
  Lock.l_type = F_WRLCK;
  Lock.l_whence = SEEK_SET;
  Lock.l_start = MarkerStart(Marker);
  Lock.l_len = MARKER_BYTES;
  if (fcntl(Fd, F_OFD_GETLK, &Lock) == -1) {
    Supported = false;
    return false;
  }
  return Lock.l_type != F_UNLCK;
}

// Sets the holder's lock in the marker; false when none could be set.
bool SetMarker(int Fd, TMarker Marker, bool Readable, bool& Supported) {
  if (LockingRefused) {
    Supported = false;
    return true;
  }
  struct flock Lock {};
  Lock.l_type = Readable ? F_RDLCK : F_WRLCK;
  Lock.l_whence = SEEK_SET;
  Lock.l_len = 1;
  const off_t First = Readable ? 0 : 1;
  const off_t End = Readable ? 1 : MARKER_BYTES;
  for (off_t Byte = First; Byte < End; ++Byte) {
    Lock.l_start = MarkerStart(Marker) + Byte;
    if (fcntl(Fd, F_OFD_SETLK, &Lock) == 0)
      return true;
    if (LockingUnsupported(errno)) {
      Supported = false;
      return true;
    }
    if (errno != EAGAIN && errno != EACCES)
      return false;
  }
  return false;
}

void DropMarkers(int Fd) {
  struct flock Lock {};
  Lock.l_type = F_UNLCK;
  Lock.l_whence = SEEK_SET;
  Lock.l_start = MarkerStart(MARKER_DELETE);
  Lock.l_len = 0; // to the end
  fcntl(Fd, F_OFD_SETLK, &Lock);
}

// Whether another program holds an exclusive flock on the file. Ours never
// take one, and only such a lock refuses a shared one.
bool ForeignExclusiveLock(int Fd) {
  int Result;
  do {
    Result = flock(Fd, LOCK_SH | LOCK_NB);
  } while (Result == -1 && errno == EINTR);
  if (Result == 0) {
    flock(Fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK; // otherwise no flock on this file system
}

bool SetMarkers(int Fd, unsigned Access, unsigned Share, bool Readable, bool& Supported) {
  return (!(Access & ACCESS_READ) || SetMarker(Fd, MARKER_READ, Readable, Supported)) &&
         (!(Access & ACCESS_WRITE) || SetMarker(Fd, MARKER_WRITE, Readable, Supported)) &&
         ((Share & SHARE_READ) || SetMarker(Fd, MARKER_DENY_READ, Readable, Supported)) &&
         ((Share & SHARE_WRITE) || SetMarker(Fd, MARKER_DENY_WRITE, Readable, Supported)) &&
         ((Share & SHARE_DELETE) || SetMarker(Fd, MARKER_DENY_DELETE, Readable, Supported));
}

// Whether another holder's markers forbid this holder's wishes.
bool ConflictFound(int Fd, unsigned Access, unsigned Share, bool& Supported) {
  return ((Access & ACCESS_READ) && MarkerHeld(Fd, MARKER_DENY_READ, Supported)) ||
         ((Access & ACCESS_WRITE) && MarkerHeld(Fd, MARKER_DENY_WRITE, Supported)) ||
         (!(Share & SHARE_READ) && MarkerHeld(Fd, MARKER_READ, Supported)) ||
         (!(Share & SHARE_WRITE) && MarkerHeld(Fd, MARKER_WRITE, Supported)) ||
         (!(Share & SHARE_DELETE) && MarkerHeld(Fd, MARKER_DELETE, Supported));
}

// How often a conflict is looked at before it counts as lasting.
constexpr int SHARING_ATTEMPTS = 8;

// A pause of 100 to 600 microseconds that differs between processes, so two
// openers that met do not meet again.
void PauseBeforeRetry(int Attempt) {
  struct timespec Now {};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  const unsigned long Mixed = static_cast<unsigned long>(Now.tv_nsec) ^
                              (static_cast<unsigned long>(getpid()) * 2654435761ul) ^
                              (static_cast<unsigned long>(Attempt) * 40503ul);
  usleep(static_cast<useconds_t>(100 + Mixed % 500));
}

bool TakeSharingLocks(int Fd, unsigned Access, unsigned Share, bool Readable) {
  if (ForeignExclusiveLock(Fd)) {
    errno = SHARING_VIOLATION;
    return false;
  }
  for (int Attempt = 1;; ++Attempt) {
    bool Supported = true;
    const bool Set = SetMarkers(Fd, Access, Share, Readable, Supported);
    if (!Supported) {
      // No locks on this file system: nothing to check against.
      DropMarkers(Fd);
      return true;
    }
    if (Set && !ConflictFound(Fd, Access, Share, Supported))
      return true;
    DropMarkers(Fd);
    if (Attempt == SHARING_ATTEMPTS) {
      errno = SHARING_VIOLATION;
      return false;
    }
    PauseBeforeRetry(Attempt);
  }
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
    int Result;
    if (Injected(Testing::TFileService::Reserve)) {
      Result = errno;
      posix_fallocate(Fd, OldSize, (NewSize - OldSize) / 2);
    } else {
      Result = posix_fallocate(Fd, OldSize, NewSize - OldSize);
    }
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

mode_t CurrentUmask() {
  const mode_t Mask = umask(022);
  umask(Mask);
  return Mask;
}

// The flags of an open of Path: O_NONBLOCK keeps a FIFO from blocking the
// open (only regular files pass, TakeRegularFile).
int OpenFlags(bool CreateIfMissing, TAtLink Link) {
  return O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (CreateIfMissing ? O_CREAT : 0) |
         (Link == TAtLink::ITSELF ? O_NOFOLLOW : 0);
}

int OpenRetrying(const std::string& Path, int Flags) {
  int Fd;
  do {
    Fd = open(Path.c_str(), Flags, 0666);
  } while (Fd == -1 && errno == EINTR);
  return Fd;
}

// Fd, a descriptor of OpenFlags, where it is a regular file (Status
// describes it), made to wait again as a file's reads and writes do; else
// closed, and -1 with errno.
int TakeRegularFile(int Fd, struct stat& Status) {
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
  return Fd;
}

// One open of Path with the sharing locks taken; Status describes the file.
int OpenOnce(const std::string& Path, unsigned Access, unsigned Share, bool CreateIfMissing,
             TAtLink Link, struct stat& Status) {
  const int Flags = OpenFlags(CreateIfMissing, Link);
  bool Readable = true;
  int Fd;
  if (Access & ACCESS_WRITE) {
    // Writers open for reading too where they may, so that they can hold
    // shared markers; the caller decides what it lets its user do.
    Fd = OpenRetrying(Path, Flags | O_RDWR);
    if (Fd == -1 && errno == EACCES && !(Access & ACCESS_READ)) {
      Readable = false;
      Fd = OpenRetrying(Path, Flags | O_WRONLY);
    }
  } else {
    Fd = OpenRetrying(Path, Flags | O_RDONLY);
  }
  if (TakeRegularFile(Fd, Status) == -1)
    return -1;
  if (BeforeSharingCheck != nullptr)
    BeforeSharingCheck(Path);
  if (!TakeSharingLocks(Fd, Access, Share, Readable)) {
    CloseKeepingErrno(Fd);
    return -1;
  }
  return Fd;
}

// Whether Path, a link there taken as Link says, still names the file that
// Status describes.
bool StillNamed(const std::string& Path, TAtLink Link, const struct stat& Status) {
  struct stat Now {};
  return (Link == TAtLink::FOLLOW ? stat(Path.c_str(), &Now) : lstat(Path.c_str(), &Now)) == 0 &&
         Now.st_dev == Status.st_dev && Now.st_ino == Status.st_ino;
}

// Whether a holder besides Held refuses readers: another program's
// exclusive flock, or another holder's marker that lasts (Held's own
// markers are no conflict to a look through it).
bool ReadingRefusedBesides(int Held) {
  if (ForeignExclusiveLock(Held))
    return true;
  for (int Attempt = 1;; ++Attempt) {
    bool Supported = true;
    if (!MarkerHeld(Held, MARKER_DENY_READ, Supported))
      return false;
    if (Attempt == SHARING_ATTEMPTS)
      return true;
    PauseBeforeRetry(Attempt);
  }
}

// Opens Path as a holder of Access (none at all when 0) sharing Share.
int OpenHolder(const std::string& Path, unsigned Access, unsigned Share, bool CreateIfMissing,
               TAtLink Link = TAtLink::FOLLOW) {
  // A holder that deletes or replaces the file between the open and the
  // sharing check leaves a descriptor of a file that the name no longer
  // stands for, and what is written there would be lost: open again.
  constexpr int ATTEMPTS = 100;
  for (int Attempt = 1;; ++Attempt) {
    struct stat Status {};
    const int Fd = OpenOnce(Path, Access, Share, CreateIfMissing, Link, Status);
    if (Fd == -1 || StillNamed(Path, Link, Status))
      return Fd;
    close(Fd);
    if (Attempt == ATTEMPTS) {
      errno = SHARING_VIOLATION;
      return -1;
    }
  }
}

} // namespace

int OpenSharedFile(const std::string& Path, unsigned Access, unsigned Share, TIfMissing IfMissing,
                   TAtLink Link) {
  Observe(Testing::TFileService::Open, -1, 0);
  if ((Access & (ACCESS_READ | ACCESS_WRITE)) == 0)
    Access = ACCESS_READ;
  return OpenHolder(Path, Access, Share, IfMissing == TIfMissing::CREATE, Link);
}

int OpenHeldFileAnew(int Held, const std::string& Path, TAtLink Link) {
  Observe(Testing::TFileService::Open, -1, 0);
  // Only Held's own sharing lets the open in, no other holder's.
  if (ReadingRefusedBesides(Held)) {
    errno = SHARING_VIOLATION;
    return -1;
  }
  // A new open of the name, not of the held descriptor's file as such: a
  // network client looks up the name again at an open, and checks its cache
  // of the file there.
  struct stat Status {};
  const int Fd = TakeRegularFile(OpenRetrying(Path, OpenFlags(false, Link) | O_RDONLY), Status);
  if (Fd == -1)
    return -1;
  struct stat HeldStatus {};
  if (fstat(Held, &HeldStatus) == -1) {
    CloseKeepingErrno(Fd);
    return -1;
  }
  if (HeldStatus.st_dev != Status.st_dev || HeldStatus.st_ino != Status.st_ino) {
    close(Fd);
    errno = ESTALE;
    return -1;
  }
  // No sharing locks: the holder's keep others out, for as long as it
  // holds the file.
  return Fd;
}

bool SharingEnforced(int Fd) {
  bool Supported = true;
  MarkerHeld(Fd, MARKER_READ, Supported);
  return Supported;
}

int HoldAgainstDeletion(const std::string& Path) {
  // Without access, and sharing reading and writing, the holder sets no
  // marker but the one that refuses deletion, and no open looks at that.
  return OpenHolder(Path, 0, SHARE_READ | SHARE_WRITE, false);
}

bool CloseFile(int Fd) {
  Observe(Testing::TFileService::Close, Fd, 0);
  // Linux releases the descriptor even when close reports EINTR: no retry.
  return close(Fd) == 0;
}

bool ReadFileAt(int Fd, std::int64_t Position, void* Buffer, std::int64_t Count,
                std::int64_t& Done) {
  Done = 0;
  Observe(Testing::TFileService::Read, Fd, Position);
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
  Observe(Testing::TFileService::Write, Fd, Position);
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

namespace {

// The kernel's answers when it does not copy between these two files itself.
bool KernelCopyRefused(int Error) {
  return Error == EXDEV || Error == EINVAL || Error == EOPNOTSUPP || Error == ENOSYS;
}

// What a copy moves through this process at a time: small enough to stay in
// the processor's cache.
constexpr std::int64_t COPY_BUFFER_SIZE = 262144;

// One piece of a copy through the buffer: Done grows by what arrived.
bool CopyThroughBuffer(int From, std::int64_t FromPosition, int To, std::int64_t ToPosition,
                       std::int64_t Count, char* Buffer, std::int64_t& Done) {
  const std::int64_t Piece = std::min(Count - Done, COPY_BUFFER_SIZE);
  std::int64_t Got = 0;
  bool Ended = false;
  while (Got < Piece) {
    const ssize_t Read =
        pread(From, Buffer + Got, static_cast<size_t>(Piece - Got), FromPosition + Done + Got);
    if (Read < 0 && errno == EINTR)
      continue;
    if (Read < 0)
      return false;
    if (Read == 0) {
      Ended = true; // what was read still goes
      break;
    }
    Got += Read;
  }
  std::int64_t Put = 0;
  while (Put < Got) {
    const ssize_t Written =
        pwrite(To, Buffer + Put, static_cast<size_t>(Got - Put), ToPosition + Done + Put);
    if (Written < 0 && errno == EINTR)
      continue;
    if (Written <= 0) {
      if (Written == 0)
        errno = ENOSPC;
      Done += Put;
      return false;
    }
    Put += Written;
  }
  Done += Got;
  if (Ended)
    errno = 0; // the end of the file
  return !Ended;
}

} // namespace

bool CopyFileRange(int From, std::int64_t FromPosition, int To, std::int64_t ToPosition,
                   std::int64_t Count, std::int64_t& Done) {
  Done = 0;
  Observe(Testing::TFileService::Write, To, ToPosition);
  if (Injected(Testing::TFileService::Read) || Injected(Testing::TFileService::Write))
    return false;
  if (FromPosition < 0 || ToPosition < 0 || Count < 0) {
    errno = EINVAL;
    return false;
  }
  bool Kernel = !KernelCopyUnsupported;
  std::unique_ptr<char[]> Buffer;
  while (Done < Count) {
    if (Kernel) {
      loff_t In = FromPosition + Done;
      loff_t Out = ToPosition + Done;
      const ssize_t Copied = copy_file_range(
          From, &In, To, &Out, static_cast<size_t>(std::min(Count - Done, MAX_TRANSFER)), 0);
      if (Copied > 0) {
        Done += Copied;
        continue;
      }
      if (Copied == 0) {
        errno = 0; // the end of the file
        return false;
      }
      if (errno == EINTR)
        continue;
      if (!KernelCopyRefused(errno))
        return false;
      // The rest goes through the buffer.
      Kernel = false;
    }
    if (!Buffer)
      Buffer.reset(new char[static_cast<std::size_t>(std::min(Count - Done, COPY_BUFFER_SIZE))]);
    if (!CopyThroughBuffer(From, FromPosition, To, ToPosition, Count, Buffer.get(), Done))
      return false;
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
    if (Injected(Testing::TFileService::Cut))
      return false;
    int Result;
    do {
      Result = ftruncate(Fd, Size);
    } while (Result == -1 && errno == EINTR);
    return Result == 0;
  }
  return true;
}

void StartWritingRange(int Fd, std::int64_t Position, std::int64_t Count) {
  sync_file_range(Fd, Position, Count, SYNC_FILE_RANGE_WRITE);
}

namespace {

// Before every sync: the tests' count and slow disk.
void BeforeSync() {
  ++Syncs;
  if (SyncDelay.count() > 0)
    std::this_thread::sleep_for(SyncDelay);
}

} // namespace

bool SyncFile(int Fd) {
  Observe(Testing::TFileService::Sync, Fd, 0);
  if (Injected(Testing::TFileService::Sync))
    return false;
  BeforeSync();
  return fdatasync(Fd) == 0;
}

namespace {

// Counted: the sync is one of the file calls of the test hooks.
bool SyncFolder(const std::string& Folder, bool Counted) {
  int Fd;
  do {
    Fd = open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (Fd == -1 && errno == EINTR);
  if (Fd == -1)
    return false;
  if (Counted)
    Observe(Testing::TFileService::Sync, Fd, 0);
  bool Synced = false;
  if (!(Counted && Injected(Testing::TFileService::Sync))) {
    BeforeSync();
    Synced = fsync(Fd) == 0;
  }
  CloseKeepingErrno(Fd);
  return Synced;
}

} // namespace

bool SyncFolder(const std::string& Folder) {
  return SyncFolder(Folder, true);
}

void SyncFolderQuietly(const std::string& Folder) {
  SyncFolder(Folder, false);
}

bool Exists(const std::string& Path) {
  return !Path.empty() && access(Path.c_str(), F_OK) == 0;
}

bool NameExists(const std::string& Path) {
  struct stat Status {};
  return !Path.empty() && lstat(Path.c_str(), &Status) == 0;
}

bool NamesOpenFile(const std::string& Path, int Fd, TAtLink Link) {
  struct stat Named {};
  struct stat Open {};
  return (Link == TAtLink::FOLLOW ? stat(Path.c_str(), &Named) : lstat(Path.c_str(), &Named)) ==
             0 &&
         fstat(Fd, &Open) == 0 && Named.st_dev == Open.st_dev && Named.st_ino == Open.st_ino;
}

bool FileHasName(int Fd) {
  struct stat Status {};
  if (fstat(Fd, &Status) == -1)
    return false;
  if (Status.st_nlink == 0) {
    errno = ENOENT;
    return false;
  }
  return true;
}

bool IsReadOnly(const std::string& Path, bool& ReadOnly) {
  struct stat Status {};
  if (stat(Path.c_str(), &Status) == -1)
    return false;
  ReadOnly = (Status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return true;
}

bool MayWriteFile(const std::string& Path) {
  bool ReadOnly = false;
  if (!IsReadOnly(Path, ReadOnly))
    return false;
  if (ReadOnly) {
    errno = EACCES;
    return false;
  }
  return faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) == 0;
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

bool GetNameKind(const std::string& Path, TNameKind& Kind) {
  struct stat Status {};
  if (lstat(Path.c_str(), &Status) == -1) {
    Kind = TNameKind::NOTHING;
    return errno == ENOENT;
  }
  if (S_ISREG(Status.st_mode))
    Kind = TNameKind::REGULAR_FILE;
  else if (S_ISDIR(Status.st_mode))
    Kind = TNameKind::FOLDER;
  else if (S_ISLNK(Status.st_mode))
    Kind = TNameKind::SYMBOLIC_LINK;
  else if (S_ISFIFO(Status.st_mode))
    Kind = TNameKind::PIPE;
  else if (S_ISSOCK(Status.st_mode))
    Kind = TNameKind::SOCKET;
  else
    Kind = TNameKind::DEVICE;
  return true;
}

bool IsRegularFile(const std::string& Path) {
  struct stat Status {};
  return stat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode);
}

bool SetHidden(const std::string& Path) {
  if (Path.empty()) {
    errno = ENOENT;
    return false;
  }
  return access(Path.c_str(), F_OK) == 0;
}

namespace {

// DeleteSharedFile; with HoldersKnown, a file whose holders cannot be asked,
// for the file system takes no locks, stays too.
bool DeleteUnlessHeld(const std::string& Path, bool HoldersKnown) {
  // The holders are asked through a descriptor of the file. Locks can be
  // examined through a write-only one as well, so a file that may not be read
  // (mode 0200) is asked through that.
  const int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int Fd;
  bool Readable = true;
  do {
    Fd = open(Path.c_str(), Flags | O_RDONLY);
  } while (Fd == -1 && errno == EINTR);
  if (Fd == -1 && errno == EACCES) {
    Readable = false;
    do {
      Fd = open(Path.c_str(), Flags | O_WRONLY);
    } while (Fd == -1 && errno == EINTR);
  }
  if (Fd == -1) {
    // A symbolic link (which O_NOFOLLOW refuses), a socket or nothing at all
    // is nobody's open file. Of anything else the holders cannot be asked,
    // and a file is not deleted on the guess that it has none.
    if (errno == ELOOP || errno == ENXIO || errno == ENOENT)
      return unlink(Path.c_str()) == 0;
    return false;
  }
  bool Removed = false;
  bool Refused = ForeignExclusiveLock(Fd);
  // A marker may be an opener's that is about to take it back: only one that
  // lasts refuses.
  for (int Attempt = 1; !Refused; ++Attempt) {
    bool Supported = true;
    const bool Free = SetMarker(Fd, MARKER_DELETE, Readable, Supported) &&
                      !MarkerHeld(Fd, MARKER_DENY_DELETE, Supported);
    if (HoldersKnown && !Supported) {
      DropMarkers(Fd);
      CloseKeepingErrno(Fd);
      errno = ENOLCK;
      return false;
    }
    if (Free) {
      if (BeforeUnlink != nullptr)
        BeforeUnlink(Path);
      Removed = unlink(Path.c_str()) == 0;
      break;
    }
    DropMarkers(Fd);
    Refused = Attempt == SHARING_ATTEMPTS;
    if (!Refused)
      PauseBeforeRetry(Attempt);
  }
  if (Refused)
    errno = SHARING_VIOLATION;
  CloseKeepingErrno(Fd);
  return Removed;
}

} // namespace

bool DeleteSharedFile(const std::string& Path) {
  return DeleteUnlessHeld(Path, false);
}

bool DeleteUnheldFile(const std::string& Path) {
  return DeleteUnlessHeld(Path, true);
}

bool IsOwnRegularFile(const std::string& Path) {
  struct stat Status {};
  return lstat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_uid == geteuid();
}

bool CreateFolder(const std::string& Path, TPrivacy Privacy) {
  return mkdir(Path.c_str(), Privacy == TPrivacy::PRIVATE ? 0700 : 0777) == 0;
}

namespace {

// Opens a new file made exclusively here; -1 with errno.
int OpenNewFile(const std::string& Path, TPrivacy Privacy, int Access) {
  if (Injected(Testing::TFileService::Create))
    return -1;
  if (BeforeCreate)
    BeforeCreate(Path);
  const bool Private = Privacy == TPrivacy::PRIVATE;
  const int Flags = Access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | (Private ? O_NOFOLLOW : 0);
  int Fd;
  do {
    Fd = open(Path.c_str(), Flags, Private ? 0600 : 0666);
  } while (Fd == -1 && errno == EINTR);
  return Fd;
}

} // namespace

bool CreateNewFile(const std::string& Path, TPrivacy Privacy) {
  const int Fd = OpenNewFile(Path, Privacy, O_WRONLY);
  if (Fd == -1)
    return false;
  close(Fd);
  return true;
}

int CreateHeldFile(const std::string& Path, TPrivacy Privacy) {
  const int Fd = OpenNewFile(Path, Privacy, O_RDWR);
  if (Fd == -1)
    return -1;
  struct stat Status {};
  if (fstat(Fd, &Status) == -1) {
    CloseKeepingErrno(Fd);
    return -1;
  }
  // The hold is HoldAgainstDeletion's. A removal of leftovers that met the
  // file before the hold stood may have taken its name: then the name counts
  // as taken, and the caller makes another.
  struct stat Named {};
  if (!TakeSharingLocks(Fd, 0, SHARE_READ | SHARE_WRITE, true) ||
      lstat(Path.c_str(), &Named) == -1 || Named.st_dev != Status.st_dev ||
      Named.st_ino != Status.st_ino) {
    close(Fd);
    errno = EEXIST;
    return -1;
  }
  return Fd;
}

bool TakeOverPermissions(const std::string& Path, const std::string& From) {
  struct stat Status {};
  mode_t Mode = 0666 & ~CurrentUmask();
  if (!From.empty() && stat(From.c_str(), &Status) == 0) {
    Mode = Status.st_mode & 07777;
    // Where the owner is no member of the group, the file takes the owner's
    // group as any new file does.
    if (Status.st_gid != getegid() &&
        chown(Path.c_str(), static_cast<uid_t>(-1), Status.st_gid) != 0)
      Mode &= ~static_cast<mode_t>(S_ISGID);
  } else if (!From.empty() && errno != ENOENT) {
    return false;
  }
  return chmod(Path.c_str(), Mode) == 0;
}

std::string ResolveLinks(const std::string& Path) {
  // As many links as the system itself follows in one name.
  constexpr int MOST_LINKS = 40;
  std::string Name = Path;
  for (int Link = 0; Link < MOST_LINKS; ++Link) {
    struct stat Status {};
    if (lstat(Name.c_str(), &Status) == -1 || !S_ISLNK(Status.st_mode))
      return Name;
    std::vector<char> Buffer(PATH_MAX + 1);
    const ssize_t Length = readlink(Name.c_str(), Buffer.data(), Buffer.size() - 1);
    if (Length <= 0)
      return Name;
    const std::string Named(Buffer.data(), static_cast<std::size_t>(Length));
    const auto Slash = Name.rfind('/');
    Name = Named.front() == '/' || Slash == std::string::npos ? Named
                                                              : Name.substr(0, Slash + 1) + Named;
  }
  return Path;
}

bool RenameFile(const std::string& From, const std::string& To) {
  Observe(Testing::TFileService::Rename, -1, 0);
  if (Injected(Testing::TFileService::Rename))
    return false;
  return rename(From.c_str(), To.c_str()) == 0;
}

namespace {

// The extended attribute that marks a claim. No file of the user's carries
// it, whatever its date or mode: a file system that takes no such attribute
// leaves the claim unmarked, and a killed program's unmarked claim stays.
constexpr char CLAIM_MARK[] = "user.glossdesk.claim";

// Claims the name To for a rename: an empty file made there exclusively, held
// against deletion, with the permissions of a new file (a file that another
// program puts in its place takes them, as it would where no file was) and
// marked as a claim once held. Its descriptor, or -1 with errno; Left
// describes the claim as it was left.
int Claim(const std::string& To, struct stat& Left) {
  const int Fd = CreateHeldFile(To, TPrivacy::BY_UMASK);
  if (Fd == -1)
    return -1;
  fsetxattr(Fd, CLAIM_MARK, "", 0, XATTR_CREATE);
  if (fstat(Fd, &Left) == -1) {
    const int Error = errno;
    if (NamesOpenFile(To, Fd, TAtLink::ITSELF))
      unlink(To.c_str());
    close(Fd);
    errno = Error;
    return -1;
  }
  return Fd;
}

// Where the file system takes neither a rename that refuses to replace nor a
// second name, the name To is claimed first (above), and From is renamed
// over that claim. A file at To before the claim stays (EEXIST). So does one
// that another program put there meanwhile, where the file system takes no
// locks that would keep it from the claim: just before the rename, the name
// must still name the claim, empty as it was left. (What comes between that
// look and the rename, no call can keep out on such a file system.)
bool RenameOverClaim(const std::string& From, const std::string& To) {
  struct stat Left {};
  const int Claimed = Claim(To, Left);
  if (Claimed == -1)
    return false;
  if (BeforeClaimedRename != nullptr)
    BeforeClaimedRename(From, To);
  struct stat Named {};
  if (lstat(To.c_str(), &Named) == -1 || Named.st_dev != Left.st_dev ||
      Named.st_ino != Left.st_ino || Named.st_size != 0 ||
      Named.st_mtim.tv_sec != Left.st_mtim.tv_sec ||
      Named.st_mtim.tv_nsec != Left.st_mtim.tv_nsec) {
    // Nothing of ours is at the name to be removed.
    close(Claimed);
    errno = EEXIST;
    return false;
  }
  const bool Renamed = rename(From.c_str(), To.c_str()) == 0;
  const int Error = errno;
  if (!Renamed && NamesOpenFile(To, Claimed, TAtLink::ITSELF))
    unlink(To.c_str());
  close(Claimed);
  errno = Error;
  return Renamed;
}

} // namespace

bool RenameFileNoReplace(const std::string& From, const std::string& To) {
  Observe(Testing::TFileService::Rename, -1, 0);
  if (Injected(Testing::TFileService::Rename))
    return false;
  const bool RenameRefused = NoReplaceRefused || NoReplaceRenameRefused;
  if (!RenameRefused &&
      renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (RenameRefused)
    errno = EINVAL;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  // A link, too, is made only where no name is.
  if (!NoReplaceRefused && link(From.c_str(), To.c_str()) == 0) {
    unlink(From.c_str());
    return true;
  }
  if (NoReplaceRefused)
    errno = EPERM;
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  return RenameOverClaim(From, To);
}

bool IsLeftoverClaim(const std::string& Path) {
  struct stat Status {};
  return lstat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_size == 0 &&
         lgetxattr(Path.c_str(), CLAIM_MARK, nullptr, 0) >= 0;
}

void RemoveLeftoverFiles(const std::string& Folder,
                         const std::function<bool(const std::string& Path)>& IsLeftover) {
  const std::string Prefix = Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
  std::vector<std::string> Leftovers;
  std::error_code Error;
  for (std::filesystem::directory_iterator Entry(Folder.empty() ? "." : Folder, Error), End;
       !Error && Entry != End; Entry.increment(Error)) {
    const std::string Path = Prefix + Entry->path().filename().string();
    // A file of another user is none of ours.
    if (IsOwnRegularFile(Path) && IsLeftover(Path))
      Leftovers.push_back(Path);
  }
  // A running program holds its files: their removal is refused.
  for (const std::string& Path : Leftovers)
    DeleteUnheldFile(Path);
}

namespace Testing {

void InjectFileFailure(TFileService Service, int Error, int Skip) {
  TInjection& Injection = Injections[static_cast<int>(Service)];
  Injection.Active = true;
  Injection.Error = Error;
  Injection.Skip = Skip;
}

void InjectFailureAtCall(long Index, int Error, bool Once) {
  FailingCall = Index;
  FailingCallError = Error;
  FailingCallOnce = Once;
}

long FileCallCount() {
  return CallCount;
}

void SetReservationUnsupported(bool Unsupported) {
  ReservationUnsupported = Unsupported;
}

void SetKernelCopyUnsupported(bool Unsupported) {
  KernelCopyUnsupported = Unsupported;
}

void SetLockingRefused(bool Refused) {
  LockingRefused = Refused;
}

void SetNoReplaceRefused(bool Refused) {
  NoReplaceRefused = Refused;
}

void SetBeforeSharingCheck(void (*Hook)(const std::string& Path)) {
  BeforeSharingCheck = Hook;
}

void SetBeforeUnlink(void (*Hook)(const std::string& Path)) {
  BeforeUnlink = Hook;
}

void SetBeforeCreate(void (*Hook)(const std::string& Path)) {
  BeforeCreate = Hook;
}

void SetNoReplaceRenameRefused(bool Refused) {
  NoReplaceRenameRefused = Refused;
}

void SetBeforeClaimedRename(void (*Hook)(const std::string& From, const std::string& To)) {
  BeforeClaimedRename = Hook;
}

void SetFileCallObserver(void (*Observer)(TFileService Service, int Fd, std::int64_t Position)) {
  FileCallObserver = Observer;
}

void ClearFileFailures() {
  for (TInjection& Injection : Injections)
    Injection = TInjection();
  ReservationUnsupported = false;
  KernelCopyUnsupported = false;
  NoReplaceRefused = false;
  NoReplaceRenameRefused = false;
  LockingRefused = false;
  FailingCall = -1;
  BeforeSharingCheck = nullptr;
  BeforeUnlink = nullptr;
  BeforeCreate = nullptr;
  BeforeClaimedRename = nullptr;
  FileCallObserver = nullptr;
  SyncDelay = std::chrono::microseconds(0);
}

void SetSyncDelay(std::chrono::microseconds Delay) {
  SyncDelay = Delay;
}

long SyncCount() {
  return Syncs;
}

} // namespace Testing

} // namespace Platform
