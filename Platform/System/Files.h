#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// File services of the platform: opening with sharing rules that hold between
// holders in this process and in other processes, positioned transfers,
// growth with space reservation, attributes, deletion, exclusive creation of
// work files, and the removal of what killed programs left. The replacement
// of a file by a new one beside it is composed of these in Replacement.h.
//
// Every function reports failure by its result and leaves the reason in
// errno; the callers turn errno into text right after the failed call.
namespace Platform {

// What a holder does with an open file.
enum : unsigned {
  ACCESS_READ = 1,
  ACCESS_WRITE = 2,
};

// What a holder lets other holders do while it keeps the file open.
enum : unsigned {
  SHARE_NONE = 0,
  SHARE_READ = 1,
  SHARE_WRITE = 2,
  SHARE_DELETE = 4,
};

// What an open does where no file is.
enum class TIfMissing { FAIL, CREATE };

// Who may use a new file or folder: its owner alone, or whom the umask lets.
enum class TPrivacy { PRIVATE, BY_UMASK };

// The errno of a refused open or delete: another holder's sharing forbids it,
// or this open would forbid what a present holder does.
constexpr int SHARING_VIOLATION = EBUSY;

// A symbolic link at a path that is looked at.
enum class TAtLink {
  // Is followed: the path names the file that the link leads to.
  FOLLOW,
  // Is what the path names.
  ITSELF,
};

// Opens the regular file at Path for Access, allowing others what Share names.
// Sharing is checked against every other holder, in this process or another,
// through locks that belong to the open file description, so they live exactly
// as long as the returned descriptor. Another program's exclusive flock counts
// as a holder that shares nothing. No open waits for a lock: a conflict is
// reported at once. With TIfMissing::CREATE a missing file is created empty
// (mode 0666 less the umask). A symbolic link at Path is followed, or with
// TAtLink::ITSELF refused (ELOOP). Anything but a regular file is refused:
// a folder with EISDIR, a pipe, a device or a socket with EINVAL. Returns the
// descriptor, or -1.
int OpenSharedFile(const std::string& Path, unsigned Access, unsigned Share, TIfMissing IfMissing,
                   TAtLink Link = TAtLink::FOLLOW);

// Opens the file that Held, a descriptor of OpenSharedFile, holds anew for
// reading, by its name Path (a symbolic link there taken as Link says): a
// new open of the file, which a file system that checks its cache only at
// an open (FUSE, network clients) reads afresh, where a read through Held
// may still give the bytes that Held's own open found. It is Held's
// holder's own open: Held's sharing lets it in, whatever it refuses others
// (another holder's is asked as by any reader), and it takes no sharing of
// its own, so that others stay kept out by Held's for as long as Held is
// open. Refused with ESTALE where Path names another file than Held's, and
// as OpenSharedFile refuses a conflict or anything but a regular file.
// Returns the descriptor, or -1.
int OpenHeldFileAnew(int Held, const std::string& Path, TAtLink Link);

// Whether the sharing of the descriptor Fd of OpenSharedFile holds against
// other holders: false where the file system takes no locks (a network or a
// FUSE mount may refuse them), so that others open the file whatever Fd
// shares.
bool SharingEnforced(int Fd);

// Holds the regular file at Path without reading or writing it: while held,
// DeleteSharedFile refuses to remove it, yet every open is let in, however
// it shares. For a file in the making that is then opened under its name by
// a holder that shares nothing. Returns the descriptor, or -1.
int HoldAgainstDeletion(const std::string& Path);

// Closes a descriptor of OpenSharedFile; its sharing locks go with it.
bool CloseFile(int Fd);

// Reads Count bytes at Position; Done tells how many arrived. True only when
// all Count bytes were read (the end of the file gives false with errno 0).
// Transfers of any size are split into pieces the system takes.
bool ReadFileAt(int Fd, std::int64_t Position, void* Buffer, std::int64_t Count,
                std::int64_t& Done);

// Writes Count bytes at Position; true only when all were written. A system
// call that writes nothing without an error is reported as ENOSPC.
bool WriteFileAt(int Fd, std::int64_t Position, const void* Buffer, std::int64_t Count,
                 std::int64_t& Done);

// Copies Count bytes of the file From at FromPosition into the file To at
// ToPosition. The kernel copies them where it can (copy_file_range: nothing
// passes through this process, and a file system that shares blocks between
// files makes a reflink); where it refuses (another file system, no support),
// they go through a buffer. Done tells how many arrived. True only when all
// Count bytes were copied; the end of From gives false with errno 0. A kernel
// copy counts as one read and one write for the injected failures.
bool CopyFileRange(int From, std::int64_t FromPosition, int To, std::int64_t ToPosition,
                   std::int64_t Count, std::int64_t& Done);

// The size of the open file.
bool GetFileEnd(int Fd, std::int64_t& Size);

// Cuts the file to Size or grows it to Size. Growth reserves the space first
// (posix_fallocate, else zero bytes written), so a full disk fails here and
// leaves the file as it was. The new bytes read as zero.
bool SetFileEnd(int Fd, std::int64_t Size);

// Has the system start writing the Count bytes at Position to the device,
// without waiting for them, so that a later SyncFile waits for less. Only a
// hint: what fails is left to SyncFile.
void StartWritingRange(int Fd, std::int64_t Position, std::int64_t Count);

// Writes the file's data through to the device, with what of its metadata
// reading the data back needs (its size, where its blocks are), not its
// times.
bool SyncFile(int Fd);

// Writes the folder's entries through to the device, so that a file created
// or renamed into it is found there after a power cut. An empty Folder is the
// current one.
bool SyncFolder(const std::string& Folder);
// The same for a caller that goes on whatever comes of it: no call that the
// test hooks below count, fail or follow, but for the syncs' own count and
// delay.
void SyncFolderQuietly(const std::string& Folder);

// Whether anything exists at Path (a file or a folder). A Path ending in "/"
// must be a folder.
bool Exists(const std::string& Path);

// Whether anything is at Path itself: a symbolic link counts as itself,
// whether its target exists or not.
bool NameExists(const std::string& Path);

// Whether Path names the open file Fd, a link at Path taken as Link says.
bool NamesOpenFile(const std::string& Path, int Fd, TAtLink Link);

// Whether the open file still has a name in a folder. False with ENOENT once
// its last name was removed or another file was renamed over it: what is
// written to it then reaches no file anyone can open.
bool FileHasName(int Fd);

// Whether this process may change the file: it is not read-only and the
// system would let it open the file for writing. Holders' sharing is not
// asked.
bool MayWriteFile(const std::string& Path);

// Read-only means that the file carries no write permission bit.
bool IsReadOnly(const std::string& Path, bool& ReadOnly);
// Clearing gives the owner write permission; setting removes every write bit.
bool SetReadOnly(const std::string& Path, bool ReadOnly);

// Whether Path itself is a symbolic link (false when it cannot be examined).
bool IsSymbolicLink(const std::string& Path);

// What stands at a path itself, a symbolic link not followed.
enum class TNameKind { NOTHING, REGULAR_FILE, FOLDER, SYMBOLIC_LINK, PIPE, DEVICE, SOCKET };
// Kind is what stands at Path; NOTHING where no entry has that name. False,
// with errno, when the name cannot be examined (a folder on the way that
// may not be searched, or is no folder).
bool GetNameKind(const std::string& Path, TNameKind& Kind);

// Whether Path (a symbolic link followed) is a regular file: not a folder, a
// device or a pipe. False when it cannot be examined.
bool IsRegularFile(const std::string& Path);

// There is no hidden attribute: succeeds when the file exists, fails with
// ENOENT otherwise.
bool SetHidden(const std::string& Path);

// Removes the file unless a holder keeps it open without delete sharing, or
// another program holds an exclusive flock on it (then SHARING_VIOLATION).
// While it removes the file, an open that would refuse deletion is refused. A
// symbolic link is removed itself. A file whose holders cannot be asked
// (one that may be neither read nor written) is not removed.
bool DeleteSharedFile(const std::string& Path);

// DeleteSharedFile for a file that may be another program's in use: where
// the file system takes no locks, so its holders cannot be asked, the file
// stays (errno ENOLCK).
bool DeleteUnheldFile(const std::string& Path);

// Whether Path itself (a symbolic link is not followed) is a regular file
// that belongs to this process's user.
bool IsOwnRegularFile(const std::string& Path);

// Creates one folder. Private folders get mode 0700, others 0777 less the umask.
bool CreateFolder(const std::string& Path, TPrivacy Privacy);

// Creates an empty file that must not exist yet (EEXIST otherwise). A private
// file (a work file) is created with mode 0600 and never through a symbolic
// link; any other with 0666 less the umask.
bool CreateNewFile(const std::string& Path, TPrivacy Privacy);

// Creates an empty file, as CreateNewFile does (private unless told
// otherwise), and holds it against deletion from its making, as
// HoldAgainstDeletion does: no moment passes in which DeleteUnheldFile would
// take it for a killed program's. Returns the descriptor, open for reading
// and writing, or -1 (EEXIST where the name is taken, or was taken from
// under it before the hold stood).
int CreateHeldFile(const std::string& Path, TPrivacy Privacy = TPrivacy::PRIVATE);

// Gives the file Path the permissions of the file From (a new file's, 0666
// less the umask, where From is empty or there is no file there) and, where
// the owner may give it, From's group: a file shared through its group stays
// with the group. Symbolic links at From are followed.
bool TakeOverPermissions(const std::string& Path, const std::string& From);

// The name that Path stands for once every symbolic link is followed: Path
// itself when it is no link, else the name the last link names, whether a
// file is there or not, a relative link read from the link's own folder.
// Path where the links do not end (a loop).
std::string ResolveLinks(const std::string& Path);

// Renames From to To, replacing a file at To at once.
bool RenameFile(const std::string& From, const std::string& To);
// Renames From to To only where nothing is at To: otherwise EEXIST, and
// nothing changes. Where the file system cannot rename so, To becomes a
// second name of From, whose own name then goes; where it takes no second
// names either, To is first claimed by an empty file made exclusively, as
// CreateHeldFile makes a file, with a new file's permissions, marked as a
// claim by an extended attribute where the file system takes one, and From
// is renamed over the claim, if the name still names it, empty as it was
// left (else EEXIST, and the file there stays). A claim that a killed
// program left behind is known by IsLeftoverClaim.
bool RenameFileNoReplace(const std::string& From, const std::string& To);
// Whether Path itself is an empty file that carries the mark of a claim of
// RenameFileNoReplace: where its maker no longer holds it, a program killed
// between the claim and the rename left it. No file of the user's carries
// the mark, whatever its date or permissions; a claim on a file system that
// takes no extended attributes carries none either, and is not known.
bool IsLeftoverClaim(const std::string& Path);

// Removes from Folder (empty: the current folder) the files that killed
// programs left behind: this user's regular files (a symbolic link is none)
// that IsLeftover, given each one's path, takes for such, and that no running
// program holds without delete sharing. Where holders cannot be asked (a file
// system without locks) nothing goes.
void RemoveLeftoverFiles(const std::string& Folder,
                         const std::function<bool(const std::string& Path)>& IsLeftover);

// Test hooks: make the next calls of a service fail as a full disk or a broken
// device would. Not for use outside tests.
namespace Testing {
// Grow fails before anything is reserved; Reserve fails after the
// reservation has taken half of the space, as a file system that runs out of
// space part way does.
// Cut is a file made shorter, Create the exclusive creation of a file. Open
// and Close (of OpenSharedFile, OpenHeldFileAnew and CloseFile) are only
// observed, never failed.
enum class TFileService { Read, Write, Grow, Sync, Rename, Reserve, Cut, Create, Open, Close };
// The call after Skip successful calls of Service fails with Error, and so
// does every later one until ClearFileFailures, which also restores the
// settings below.
void InjectFileFailure(TFileService Service, int Error, int Skip = 0);
// Every call of a service above counts, from 0: the call numbered Index
// fails with Error; with Once only that call, else every later one too, as a
// disk that fills up and stays full (ENOSPC spares reads and cuts, as a full
// disk does). ClearFileFailures ends it.
void InjectFailureAtCall(long Index, int Error, bool Once);
// The number of service calls counted so far.
long FileCallCount();
// Growth takes the fallback path, as on a file system without fallocate.
void SetReservationUnsupported(bool Unsupported);
// Copies go through the buffer, as where the kernel refuses to copy.
void SetKernelCopyUnsupported(bool Unsupported);
// Every lock is refused as unsupported, as on a file system without them:
// sharing is not enforced and holders cannot be asked.
void SetLockingRefused(bool Refused);
// Renames that refuse to replace and second names of files are refused, as
// on a file system without either (some FUSE mounts).
void SetNoReplaceRefused(bool Refused);
// Only renames that refuse to replace are refused (EINVAL), as on a file
// system that takes second names of files.
void SetNoReplaceRenameRefused(bool Refused);
// Called by RenameFileNoReplace between its claim of the name To and the
// rename of From over it, so that a test can act there as another program
// would.
void SetBeforeClaimedRename(void (*Hook)(const std::string& From, const std::string& To));
// Called by every open between opening the file and checking the sharing
// rules, so a test can act there as another holder would.
void SetBeforeSharingCheck(void (*Hook)(const std::string& Path));
// Called by a deletion between finding no holder that refuses it and
// removing the name, so a test can open the file there as another holder.
void SetBeforeUnlink(void (*Hook)(const std::string& Path));
// Called by every exclusive creation of a file (CreateNewFile,
// CreateHeldFile) with its path just before it is made, so that a test can
// take the name there as another program would.
void SetBeforeCreate(void (*Hook)(const std::string& Path));
// Every sync of a file or a folder (those of SyncFolderQuietly too) waits
// Delay first, as on a slow disk or a network home; 0 restores the normal
// pace (and so does ClearFileFailures).
void SetSyncDelay(std::chrono::microseconds Delay);
// The number of syncs of files and folders made so far, quiet ones too.
long SyncCount();
// Called by every read, write, sync, rename, open and close before it is
// made, with the file (-1 for a rename and an open) and the position of a
// read or a write (else 0), so that a test can follow the order in which a
// save reaches the disk, or act between two steps of it.
void SetFileCallObserver(void (*Observer)(TFileService Service, int Fd, std::int64_t Position));
void ClearFileFailures();
} // namespace Testing

} // namespace Platform
