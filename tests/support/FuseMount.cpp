// The server of the tests' FUSE file system (FuseMount.h): a child process
// that answers the kernel's requests on the store's files.
#include "tests/support/FuseMount.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <linux/fuse.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TestSupport {

namespace {

// A file or folder that the kernel knows, held by a descriptor of the store
// that follows it through renames and outlives its last name.
struct TNode {
  int Fd = -1;
  std::uint64_t Lookups = 0;
};

// What the server knows between requests.
struct TState {
  int Device = -1;
  TFuseLocks Locks = TFuseLocks::REFUSED;
  std::map<std::uint64_t, TNode> Nodes;
  // The node of each file of the store, by its device and inode.
  std::map<std::pair<dev_t, ino_t>, std::uint64_t> ByInode;
  std::uint64_t NextNode = FUSE_ROOT_ID + 1;
  // The entries of each open folder, read at its opening.
  std::map<std::uint64_t, std::vector<std::pair<std::string, struct stat>>> Folders;
  std::uint64_t NextFolder = 1;
  // The test's messages (HoldNextWrite, Thaw, SlowWrites), and what they
  // left to do: the file to make once the next write is held; how long
  // each write waits before it is served.
  int Control = -1;
  std::string Received;
  std::string HoldStruck;
  unsigned WriteDelayMilliseconds = 0;
};

std::string ProcName(int Fd) {
  return "/proc/self/fd/" + std::to_string(Fd);
}

void Reply(TState& State, std::uint64_t Unique, int Error, const void* Data = nullptr,
           std::size_t Size = 0) {
  fuse_out_header Header{};
  Header.len = static_cast<std::uint32_t>(sizeof Header + (Error == 0 ? Size : 0));
  Header.error = -Error;
  Header.unique = Unique;
  iovec Parts[2] = {{&Header, sizeof Header}, {const_cast<void*>(Data), Size}};
  (void)!writev(State.Device, Parts, Error == 0 && Size > 0 ? 2 : 1);
}

void Fill(fuse_attr& Attr, const struct stat& Status) {
  Attr = fuse_attr{};
  Attr.ino = Status.st_ino;
  Attr.size = static_cast<std::uint64_t>(Status.st_size);
  Attr.blocks = static_cast<std::uint64_t>(Status.st_blocks);
  Attr.atime = static_cast<std::uint64_t>(Status.st_atim.tv_sec);
  Attr.atimensec = static_cast<std::uint32_t>(Status.st_atim.tv_nsec);
  Attr.mtime = static_cast<std::uint64_t>(Status.st_mtim.tv_sec);
  Attr.mtimensec = static_cast<std::uint32_t>(Status.st_mtim.tv_nsec);
  Attr.ctime = static_cast<std::uint64_t>(Status.st_ctim.tv_sec);
  Attr.ctimensec = static_cast<std::uint32_t>(Status.st_ctim.tv_nsec);
  Attr.mode = Status.st_mode;
  Attr.nlink = static_cast<std::uint32_t>(Status.st_nlink);
  Attr.uid = Status.st_uid;
  Attr.gid = Status.st_gid;
  Attr.rdev = static_cast<std::uint32_t>(Status.st_rdev);
  Attr.blksize = static_cast<std::uint32_t>(Status.st_blksize);
}

int NodeFd(TState& State, std::uint64_t Node) {
  const auto Found = State.Nodes.find(Node);
  return Found == State.Nodes.end() ? -1 : Found->second.Fd;
}

// Answers a lookup of Name in the folder Parent with its entry, counting the
// kernel's reference; the error where there is none.
void ReplyEntry(TState& State, std::uint64_t Unique, std::uint64_t Parent, const char* Name) {
  const int Folder = NodeFd(State, Parent);
  const int Fd = openat(Folder, Name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat Status {};
  if (Fd == -1 || fstat(Fd, &Status) == -1) {
    const int Error = errno;
    if (Fd != -1)
      close(Fd);
    return Reply(State, Unique, Error);
  }
  std::uint64_t& Id = State.ByInode[{Status.st_dev, Status.st_ino}];
  if (Id == 0) {
    Id = State.NextNode++;
    State.Nodes[Id].Fd = Fd;
  } else {
    close(Fd);
  }
  ++State.Nodes[Id].Lookups;
  fuse_entry_out Entry{};
  Entry.nodeid = Id;
  Fill(Entry.attr, Status);
  Reply(State, Unique, 0, &Entry, sizeof Entry);
}

// Answers a request that made Name in the folder Parent, by a call that
// gave Result, with the entry of what it made.
void ReplyMade(TState& State, std::uint64_t Unique, std::uint64_t Parent, const char* Name,
               int Result) {
  if (Result == -1)
    return Reply(State, Unique, errno);
  ReplyEntry(State, Unique, Parent, Name);
}

void Forget(TState& State, std::uint64_t Node, std::uint64_t Count) {
  const auto Found = State.Nodes.find(Node);
  if (Node == FUSE_ROOT_ID || Found == State.Nodes.end())
    return;
  Found->second.Lookups -= std::min(Count, Found->second.Lookups);
  if (Found->second.Lookups > 0)
    return;
  struct stat Status {};
  if (fstat(Found->second.Fd, &Status) == 0)
    State.ByInode.erase({Status.st_dev, Status.st_ino});
  close(Found->second.Fd);
  State.Nodes.erase(Found);
}

void ReplyAttributes(TState& State, std::uint64_t Unique, int Fd) {
  struct stat Status {};
  if (fstat(Fd, &Status) == -1)
    return Reply(State, Unique, errno);
  fuse_attr_out Out{};
  Fill(Out.attr, Status);
  Reply(State, Unique, 0, &Out, sizeof Out);
}

void SetAttributes(TState& State, std::uint64_t Unique, int Fd, const fuse_setattr_in& In) {
  const std::string Name = ProcName(Fd);
  const int Handle = (In.valid & FATTR_FH) != 0 ? static_cast<int>(In.fh) : -1;
  if ((In.valid & FATTR_MODE) != 0 && chmod(Name.c_str(), In.mode & 07777) == -1)
    return Reply(State, Unique, errno);
  if ((In.valid & (FATTR_UID | FATTR_GID)) != 0 &&
      chown(Name.c_str(), (In.valid & FATTR_UID) != 0 ? In.uid : static_cast<uid_t>(-1),
            (In.valid & FATTR_GID) != 0 ? In.gid : static_cast<gid_t>(-1)) == -1)
    return Reply(State, Unique, errno);
  if ((In.valid & FATTR_SIZE) != 0 &&
      (Handle != -1 ? ftruncate(Handle, static_cast<off_t>(In.size))
                    : truncate(Name.c_str(), static_cast<off_t>(In.size))) == -1)
    return Reply(State, Unique, errno);
  if ((In.valid & (FATTR_ATIME | FATTR_MTIME)) != 0) {
    const auto Time = [&](unsigned Given, unsigned Now, std::uint64_t Seconds,
                          std::uint32_t Nanoseconds) {
      if ((In.valid & Now) != 0)
        return timespec{0, UTIME_NOW};
      if ((In.valid & Given) == 0)
        return timespec{0, UTIME_OMIT};
      return timespec{static_cast<time_t>(Seconds), static_cast<long>(Nanoseconds)};
    };
    const timespec Times[2] = {Time(FATTR_ATIME, FATTR_ATIME_NOW, In.atime, In.atimensec),
                               Time(FATTR_MTIME, FATTR_MTIME_NOW, In.mtime, In.mtimensec)};
    if (utimensat(AT_FDCWD, Name.c_str(), Times, 0) == -1)
      return Reply(State, Unique, errno);
  }
  ReplyAttributes(State, Unique, Fd);
}

// The flags of an open of the store's file that the kernel asked for.
int OpenFlags(std::uint32_t Flags) {
  return static_cast<int>(Flags & (O_ACCMODE | O_APPEND)) | O_CLOEXEC;
}

void OpenFolder(TState& State, std::uint64_t Unique, int Fd) {
  const int Handle = open(ProcName(Fd).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* Folder = Handle == -1 ? nullptr : fdopendir(Handle);
  if (Folder == nullptr) {
    const int Error = errno;
    if (Handle != -1)
      close(Handle);
    return Reply(State, Unique, Error);
  }
  const std::uint64_t Id = State.NextFolder++;
  auto& Entries = State.Folders[Id];
  while (const dirent* Entry = readdir(Folder)) {
    struct stat Status {};
    if (fstatat(dirfd(Folder), Entry->d_name, &Status, AT_SYMLINK_NOFOLLOW) == 0)
      Entries.emplace_back(Entry->d_name, Status);
  }
  closedir(Folder);
  fuse_open_out Out{};
  Out.fh = Id;
  Reply(State, Unique, 0, &Out, sizeof Out);
}

void ReadFolder(TState& State, std::uint64_t Unique, const fuse_read_in& In) {
  const auto& Entries = State.Folders[In.fh];
  std::vector<char> Out;
  for (std::size_t Index = In.offset; Index < Entries.size(); ++Index) {
    const auto& [Name, Status] = Entries[Index];
    const std::size_t Size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + Name.size());
    if (Out.size() + Size > In.size)
      break;
    std::vector<char> Record(Size, '\0');
    fuse_dirent Head{};
    Head.ino = Status.st_ino;
    Head.off = Index + 1;
    Head.namelen = static_cast<std::uint32_t>(Name.size());
    Head.type = (Status.st_mode & S_IFMT) >> 12;
    std::memcpy(Record.data(), &Head, FUSE_NAME_OFFSET);
    std::memcpy(Record.data() + FUSE_NAME_OFFSET, Name.data(), Name.size());
    Out.insert(Out.end(), Record.begin(), Record.end());
  }
  Reply(State, Unique, 0, Out.data(), Out.size());
}

void Init(TState& State, std::uint64_t Unique, const fuse_init_in& In) {
  fuse_init_out Out{};
  Out.major = FUSE_KERNEL_VERSION;
  Out.minor = std::min<std::uint32_t>(In.minor, FUSE_KERNEL_MINOR_VERSION);
  Out.max_readahead = In.max_readahead;
  Out.flags = FUSE_BIG_WRITES;
  // A file system that says it keeps locks and then refuses them.
  if (State.Locks == TFuseLocks::REFUSED)
    Out.flags |= FUSE_POSIX_LOCKS | FUSE_FLOCK_LOCKS;
  Out.max_write = 128 * 1024;
  Out.time_gran = 1;
  Reply(State, Unique, 0, &Out, sizeof Out);
}

// One request of the kernel: its header, the body after it and the file or
// folder it names.
struct TRequest {
  const fuse_in_header& Header;
  const char* Body;
  std::size_t BodySize;
  int Fd;

  std::uint64_t Unique() const { return Header.unique; }
  // The body's leading structure.
  template <class T> T As() const {
    T Value{};
    std::memcpy(&Value, Body, std::min(sizeof Value, BodySize));
    return Value;
  }
  // The name after the body's leading structure T.
  template <class T> const char* NameAfter() const { return Body + sizeof(T); }
};

// The requests about what a node is: look-ups, the kernel's forgetting,
// attributes and links' targets. False for any other request.
bool ServeNodes(TState& State, const TRequest& In) {
  switch (In.Header.opcode) {
  case FUSE_LOOKUP:
    ReplyEntry(State, In.Unique(), In.Header.nodeid, In.Body);
    return true;
  case FUSE_FORGET:
    Forget(State, In.Header.nodeid, In.As<fuse_forget_in>().nlookup);
    return true;
  case FUSE_BATCH_FORGET: {
    const auto Batch = In.As<fuse_batch_forget_in>();
    for (std::uint32_t Index = 0; Index < Batch.count; ++Index) {
      fuse_forget_one One{};
      std::memcpy(&One, In.Body + sizeof Batch + Index * sizeof One, sizeof One);
      Forget(State, One.nodeid, One.nlookup);
    }
    return true;
  }
  case FUSE_GETATTR:
    ReplyAttributes(State, In.Unique(), In.Fd);
    return true;
  case FUSE_SETATTR:
    SetAttributes(State, In.Unique(), In.Fd, In.As<fuse_setattr_in>());
    return true;
  case FUSE_READLINK: {
    char Target[PATH_MAX];
    const ssize_t Length = readlinkat(In.Fd, "", Target, sizeof Target);
    if (Length < 0)
      Reply(State, In.Unique(), errno);
    else
      Reply(State, In.Unique(), 0, Target, static_cast<std::size_t>(Length));
    return true;
  }
  default:
    return false;
  }
}

// Makes the file Name in the folder Fd and opens it, as FUSE_CREATE asks.
void Create(TState& State, const TRequest& In) {
  const auto Create = In.As<fuse_create_in>();
  const char* Name = In.NameAfter<fuse_create_in>();
  const int Flags =
      OpenFlags(Create.flags) | (static_cast<int>(Create.flags) & O_EXCL) | O_CREAT | O_NOFOLLOW;
  const int Handle = openat(In.Fd, Name, Flags, Create.mode & 07777);
  if (Handle == -1)
    return Reply(State, In.Unique(), errno);
  struct stat Status {};
  fstat(Handle, &Status);
  std::uint64_t& Id = State.ByInode[{Status.st_dev, Status.st_ino}];
  if (Id == 0) {
    Id = State.NextNode++;
    State.Nodes[Id].Fd = open(ProcName(Handle).c_str(), O_PATH | O_CLOEXEC);
  }
  ++State.Nodes[Id].Lookups;
  struct {
    fuse_entry_out Entry;
    fuse_open_out Open;
  } Out{};
  Out.Entry.nodeid = Id;
  Fill(Out.Entry.attr, Status);
  Out.Open.fh = static_cast<std::uint64_t>(Handle);
  Reply(State, In.Unique(), 0, &Out, sizeof Out);
}

// The requests that make, rename or remove names, and those refused: second
// names (EPERM) and renames with flags, no-replace among them (ENOSYS, which
// the kernel tells as EINVAL). False for any other request.
bool ServeNames(TState& State, const TRequest& In) {
  const std::uint64_t Unique = In.Unique();
  const std::uint64_t Parent = In.Header.nodeid;
  switch (In.Header.opcode) {
  case FUSE_SYMLINK: {
    const char* Name = In.Body;
    const char* Target = Name + std::strlen(Name) + 1;
    ReplyMade(State, Unique, Parent, Name, symlinkat(Target, In.Fd, Name));
    return true;
  }
  case FUSE_MKNOD: {
    const auto Make = In.As<fuse_mknod_in>();
    const char* Name = In.NameAfter<fuse_mknod_in>();
    ReplyMade(State, Unique, Parent, Name, mknodat(In.Fd, Name, Make.mode, Make.rdev));
    return true;
  }
  case FUSE_MKDIR: {
    const auto Make = In.As<fuse_mkdir_in>();
    const char* Name = In.NameAfter<fuse_mkdir_in>();
    ReplyMade(State, Unique, Parent, Name, mkdirat(In.Fd, Name, Make.mode & 07777));
    return true;
  }
  case FUSE_UNLINK:
  case FUSE_RMDIR: {
    const int Flags = In.Header.opcode == FUSE_RMDIR ? AT_REMOVEDIR : 0;
    Reply(State, Unique, unlinkat(In.Fd, In.Body, Flags) == -1 ? errno : 0);
    return true;
  }
  case FUSE_RENAME: {
    const auto Rename = In.As<fuse_rename_in>();
    const char* From = In.NameAfter<fuse_rename_in>();
    const char* To = From + std::strlen(From) + 1;
    Reply(State, Unique, renameat(In.Fd, From, NodeFd(State, Rename.newdir), To) == -1 ? errno : 0);
    return true;
  }
  case FUSE_RENAME2:
    Reply(State, Unique, ENOSYS);
    return true;
  case FUSE_LINK:
    Reply(State, Unique, EPERM);
    return true;
  case FUSE_CREATE:
    Create(State, In);
    return true;
  default:
    return false;
  }
}

// Reads or writes as FUSE_READ or FUSE_WRITE asks, through the handle that
// the open gave.
void Transfer(TState& State, const TRequest& In) {
  if (In.Header.opcode == FUSE_READ) {
    const auto Read = In.As<fuse_read_in>();
    std::vector<char> Data(Read.size);
    const ssize_t Got =
        pread(static_cast<int>(Read.fh), Data.data(), Read.size, static_cast<off_t>(Read.offset));
    if (Got < 0)
      return Reply(State, In.Unique(), errno);
    return Reply(State, In.Unique(), 0, Data.data(), static_cast<std::size_t>(Got));
  }
  const auto Write = In.As<fuse_write_in>();
  const ssize_t Put = pwrite(static_cast<int>(Write.fh), In.NameAfter<fuse_write_in>(), Write.size,
                             static_cast<off_t>(Write.offset));
  if (Put < 0)
    return Reply(State, In.Unique(), errno);
  fuse_write_out Out{};
  Out.size = static_cast<std::uint32_t>(Put);
  Reply(State, In.Unique(), 0, &Out, sizeof Out);
}

// The requests on an open file: open, transfers, sync, growth, release, and
// locks, which are refused. False for any other request.
bool ServeFiles(TState& State, const TRequest& In) {
  const std::uint64_t Unique = In.Unique();
  switch (In.Header.opcode) {
  case FUSE_OPEN: {
    const int Handle = open(ProcName(In.Fd).c_str(), OpenFlags(In.As<fuse_open_in>().flags));
    if (Handle == -1) {
      Reply(State, Unique, errno);
      return true;
    }
    fuse_open_out Out{};
    Out.fh = static_cast<std::uint64_t>(Handle);
    Reply(State, Unique, 0, &Out, sizeof Out);
    return true;
  }
  case FUSE_READ:
  case FUSE_WRITE:
    Transfer(State, In);
    return true;
  case FUSE_FLUSH:
    Reply(State, Unique, 0);
    return true;
  case FUSE_RELEASE:
    close(static_cast<int>(In.As<fuse_release_in>().fh));
    Reply(State, Unique, 0);
    return true;
  case FUSE_FSYNC:
    Reply(State, Unique, fsync(static_cast<int>(In.As<fuse_fsync_in>().fh)) == -1 ? errno : 0);
    return true;
  case FUSE_FALLOCATE: {
    const auto Allocate = In.As<fuse_fallocate_in>();
    const int Result =
        fallocate(static_cast<int>(Allocate.fh), static_cast<int>(Allocate.mode),
                  static_cast<off_t>(Allocate.offset), static_cast<off_t>(Allocate.length));
    Reply(State, Unique, Result == -1 ? errno : 0);
    return true;
  }
  case FUSE_GETLK:
  case FUSE_SETLK:
  case FUSE_SETLKW:
    Reply(State, Unique, ENOLCK);
    return true;
  default:
    return false;
  }
}

// Answers FUSE_STATFS with the store's file system.
void ReplyStatistics(TState& State, std::uint64_t Unique) {
  struct statvfs Info {};
  if (fstatvfs(NodeFd(State, FUSE_ROOT_ID), &Info) == -1)
    return Reply(State, Unique, errno);
  fuse_statfs_out Out{};
  Out.st.blocks = Info.f_blocks;
  Out.st.bfree = Info.f_bfree;
  Out.st.bavail = Info.f_bavail;
  Out.st.files = Info.f_files;
  Out.st.ffree = Info.f_ffree;
  Out.st.bsize = static_cast<std::uint32_t>(Info.f_bsize);
  Out.st.frsize = static_cast<std::uint32_t>(Info.f_frsize);
  Out.st.namelen = static_cast<std::uint32_t>(Info.f_namemax);
  Reply(State, Unique, 0, &Out, sizeof Out);
}

// The requests on folders and on the file system as a whole. False for any
// other request.
bool ServeFolders(TState& State, const TRequest& In) {
  const std::uint64_t Unique = In.Unique();
  switch (In.Header.opcode) {
  case FUSE_OPENDIR:
    OpenFolder(State, Unique, In.Fd);
    return true;
  case FUSE_READDIR:
    ReadFolder(State, Unique, In.As<fuse_read_in>());
    return true;
  case FUSE_RELEASEDIR:
    State.Folders.erase(In.As<fuse_release_in>().fh);
    Reply(State, Unique, 0);
    return true;
  case FUSE_FSYNCDIR: {
    const int Folder = open(ProcName(In.Fd).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int Error = Folder == -1 || fsync(Folder) == -1 ? errno : 0;
    if (Folder != -1)
      close(Folder);
    Reply(State, Unique, Error);
    return true;
  }
  case FUSE_STATFS:
    ReplyStatistics(State, Unique);
    return true;
  default:
    return false;
  }
}

// Serves one request In of Size bytes.
void Serve(TState& State, const char* In, std::size_t Size) {
  const auto& Header = *reinterpret_cast<const fuse_in_header*>(In);
  const TRequest Request{Header, In + sizeof(fuse_in_header), Size - sizeof(fuse_in_header),
                         NodeFd(State, Header.nodeid)};
  if (Header.opcode == FUSE_INIT)
    return Init(State, Header.unique, Request.As<fuse_init_in>());
  // An interrupted request is answered as it ends anyway.
  if (Header.opcode == FUSE_INTERRUPT)
    return;
  if (ServeNodes(State, Request) || ServeNames(State, Request) || ServeFiles(State, Request) ||
      ServeFolders(State, Request))
    return;
  // Extended attributes among them: the kernel takes ENOSYS as "none".
  Reply(State, Header.unique, ENOSYS);
}

// The next whole message of the test, waiting for one where Wait; empty at
// the end of the messages (the test let go of the mount) or where none came.
std::string NextMessage(TState& State, bool Wait) {
  for (;;) {
    if (const std::size_t End = State.Received.find('\n'); End != std::string::npos) {
      const std::string Message = State.Received.substr(0, End);
      State.Received.erase(0, End + 1);
      return Message;
    }
    pollfd Ready{State.Control, POLLIN, 0};
    if (poll(&Ready, 1, Wait ? -1 : 0) <= 0)
      return std::string();
    char Buffer[512];
    const ssize_t Got = read(State.Control, Buffer, sizeof Buffer);
    if (Got <= 0)
      return std::string();
    State.Received.append(Buffer, static_cast<std::size_t>(Got));
  }
}

// Takes the test's messages; a write held waits here for the thaw, or for
// the test's end.
void BeforeRequest(TState& State, std::uint32_t Opcode) {
  for (std::string Message; !(Message = NextMessage(State, false)).empty();)
    if (Message[0] == 'H')
      State.HoldStruck = Message.substr(1);
    else if (Message[0] == 'S')
      State.WriteDelayMilliseconds = static_cast<unsigned>(std::stoul(Message.substr(1)));
  if (Opcode == FUSE_WRITE && State.WriteDelayMilliseconds > 0) {
    timespec Delay{static_cast<time_t>(State.WriteDelayMilliseconds / 1000),
                   static_cast<long>(State.WriteDelayMilliseconds % 1000) * 1000000};
    while (nanosleep(&Delay, &Delay) != 0 && errno == EINTR) {
    }
  }
  if (Opcode != FUSE_WRITE || State.HoldStruck.empty())
    return;
  const int Struck = open(State.HoldStruck.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (Struck != -1)
    close(Struck);
  State.HoldStruck.clear();
  for (std::string Message; !(Message = NextMessage(State, true)).empty() && Message != "T";) {
  }
}

// Serves the kernel's requests on Device until the file system is unmounted.
[[noreturn]] void Run(int Device, int Store, int Control, TFuseLocks Locks) {
  TState State;
  State.Device = Device;
  State.Control = Control;
  State.Locks = Locks;
  State.Nodes[FUSE_ROOT_ID] = TNode{Store, 1};
  // The kernel applies the caller's umask before it asks.
  umask(0);
  std::vector<char> Buffer(1024 * 1024 + 4096);
  for (;;) {
    const ssize_t Got = read(Device, Buffer.data(), Buffer.size());
    if (Got < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN))
      continue;
    if (Got < static_cast<ssize_t>(sizeof(fuse_in_header)))
      _exit(0);
    BeforeRequest(State, reinterpret_cast<const fuse_in_header*>(Buffer.data())->opcode);
    Serve(State, Buffer.data(), static_cast<std::size_t>(Got));
  }
}

} // namespace

TFuseMount::TFuseMount(const std::string& Folder, const std::string& Store, TFuseLocks Locks)
    : MFolder(Folder) {
  const int Device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  const int StoreFd = open(Store.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Device == -1 || StoreFd == -1) {
    MReason = std::string("cannot open /dev/fuse or the store: ") + std::strerror(errno);
    if (Device != -1)
      close(Device);
    if (StoreFd != -1)
      close(StoreFd);
    return;
  }
  const std::string Options =
      "fd=" + std::to_string(Device) + ",rootmode=40000,user_id=" + std::to_string(geteuid()) +
      ",group_id=" + std::to_string(getegid()) + ",default_permissions,allow_other";
  if (mount("glossdesk-test", MFolder.c_str(), "fuse.glossdesk-test", MS_NOSUID | MS_NODEV,
            Options.c_str()) != 0) {
    MReason = std::string("cannot mount a FUSE file system here: ") + std::strerror(errno);
    close(Device);
    close(StoreFd);
    return;
  }
  MMounted = true;
  MAttached = true;
  int Control[2] = {-1, -1};
  if (pipe2(Control, O_CLOEXEC) != 0)
    Control[0] = Control[1] = -1;
  const pid_t Parent = getpid();
  MServer = fork();
  if (MServer == 0) {
    // Nothing of the test's is kept open here: an inherited descriptor
    // would keep the test's locks and holds alive.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent)
      _exit(0);
    // Ended by EndServer's signal, whatever the test's own handling of it.
    signal(SIGTERM, SIG_DFL);
    sigset_t Ending;
    sigemptyset(&Ending);
    sigaddset(&Ending, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &Ending, nullptr);
    if (Control[1] != -1)
      close(Control[1]);
    int Kept[] = {Device, StoreFd, Control[0]};
    std::sort(std::begin(Kept), std::end(Kept));
    unsigned From = 3;
    for (const int Fd : Kept)
      if (Fd >= 3) {
        if (static_cast<unsigned>(Fd) > From)
          close_range(From, static_cast<unsigned>(Fd) - 1, 0);
        From = static_cast<unsigned>(Fd) + 1;
      }
    close_range(From, ~0U, 0);
    Run(Device, StoreFd, Control[0], Locks);
  }
  close(Device);
  close(StoreFd);
  if (Control[0] != -1)
    close(Control[0]);
  MControl = Control[1];
  if (MServer == -1) {
    MReason = std::string("cannot start the FUSE server: ") + std::strerror(errno);
    umount2(MFolder.c_str(), MNT_DETACH);
    MMounted = false;
    MAttached = false;
  }
}

bool TFuseMount::HoldNextWrite(const std::string& Struck) {
  const std::string Message = "H" + Struck + "\n";
  return MControl != -1 &&
         write(MControl, Message.data(), Message.size()) == static_cast<ssize_t>(Message.size());
}

bool TFuseMount::SlowWrites(std::chrono::milliseconds Delay) {
  std::string Message = std::to_string(Delay.count());
  Message.insert(Message.begin(), 'S');
  Message += '\n';
  return MControl != -1 &&
         write(MControl, Message.data(), Message.size()) == static_cast<ssize_t>(Message.size());
}

void TFuseMount::Thaw() {
  if (MControl != -1)
    (void)!write(MControl, "T\n", 2);
}

bool TFuseMount::UnmountLazily() {
  if (!MAttached) {
    errno = EINVAL;
    return false;
  }
  if (umount2(MFolder.c_str(), MNT_DETACH) != 0)
    return false;
  MAttached = false;
  return true;
}

bool TFuseMount::EndServerBy(int Signal) {
  if (MServer <= 0) {
    errno = ESRCH;
    return false;
  }
  if (kill(MServer, Signal) != 0)
    return false;
  // The server's end closes its end of the kernel's connection.
  const bool Ended = waitpid(MServer, nullptr, 0) == MServer;
  MServer = -1;
  return Ended;
}

bool TFuseMount::EndServer() {
  // A FUSE server asked to end detaches its mount first (fusermount's
  // lazy unmount), then closes the connection as it exits.
  return UnmountLazily() && EndServerBy(SIGTERM);
}

bool TFuseMount::KillServer() {
  return EndServerBy(SIGKILL);
}

TFuseMount::~TFuseMount() {
  // A write still held is answered.
  if (MControl != -1)
    close(MControl);
  if (!MMounted)
    return;
  // A mount whose server was killed still stands, and goes as any other.
  if (MAttached && umount2(MFolder.c_str(), 0) != 0)
    umount2(MFolder.c_str(), MNT_DETACH);
  if (MServer <= 0)
    return;
  // The server ends once the kernel lets go of the file system (a mount
  // detached earlier, once the last file open on it is closed); one that a
  // file still open keeps serving is ended.
  for (int Wait = 0; Wait < 200; ++Wait) {
    if (waitpid(MServer, nullptr, WNOHANG) == MServer)
      return;
    usleep(10000);
  }
  kill(MServer, SIGKILL);
  waitpid(MServer, nullptr, 0);
}

} // namespace TestSupport
