// Preloaded into FatalRoads by FatalRoadsTest: breaks a fatal report where
// the program itself writes and starts, as a broken system call would.
// REPORT_SHIM_MODE names the break: "write-fault" and "write-block" strike
// the first write into a file below the folder REPORT_SHIM_FOLDER (the
// report's file, while it is made); "create-fault" and "create-block" the
// open that made a file there, once the file exists; "sync-block" the write
// of that folder to the disk (once the report is in place); "start-fault"
// and "start-block" the start of a process (the reporter's, once the report
// is in place); "child-fault" and "child-block" the child that such a start
// made, before it runs anything (as one whose program lies on a hung mount).
// A fault stores through a null pointer; a block waits for ever. The file
// REPORT_SHIM_MARKER is made when it strikes, holding the process id of the
// process struck. Built without
// the sanitizers: the shell that starts the program loads it too.
// The shim defines open itself: the C library's checked wrapper of it must
// not be declared here.
#undef _FORTIFY_SOURCE
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

enum class TMode {
  None,
  WriteFault,
  WriteBlock,
  CreateFault,
  CreateBlock,
  SyncBlock,
  StartFault,
  StartBlock,
  ChildFault,
  ChildBlock
};

TMode Mode = TMode::None;
char Folder[PATH_MAX + 2];
std::size_t FolderSize = 0;
char Marker[PATH_MAX + 1];

using TFork = pid_t (*)();
using TSpawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                       const posix_spawnattr_t*, char* const[], char* const[]);
// Resolved at load: the fork is called inside a signal handler.
TFork RealFork = nullptr;
TSpawn RealSpawn = nullptr;

int* volatile Null = nullptr;

__attribute__((constructor)) void ReadSettings() {
  RealFork = reinterpret_cast<TFork>(dlsym(RTLD_NEXT, "_Fork"));
  RealSpawn = reinterpret_cast<TSpawn>(dlsym(RTLD_NEXT, "posix_spawn"));
  const char* Name = std::getenv("REPORT_SHIM_MODE");
  const char* Where = std::getenv("REPORT_SHIM_FOLDER");
  const char* Made = std::getenv("REPORT_SHIM_MARKER");
  if (Name == nullptr || Where == nullptr || Made == nullptr || std::strlen(Made) > PATH_MAX ||
      realpath(Where, Folder) == nullptr)
    return;
  std::strcat(Folder, "/");
  FolderSize = std::strlen(Folder);
  std::strcpy(Marker, Made);
  const struct {
    const char* Name;
    TMode Mode;
  } Modes[] = {{"write-fault", TMode::WriteFault},   {"write-block", TMode::WriteBlock},
               {"create-fault", TMode::CreateFault}, {"create-block", TMode::CreateBlock},
               {"sync-block", TMode::SyncBlock},     {"start-fault", TMode::StartFault},
               {"start-block", TMode::StartBlock},   {"child-fault", TMode::ChildFault},
               {"child-block", TMode::ChildBlock}};
  for (const auto& Known : Modes)
    if (std::strcmp(Name, Known.Name) == 0)
      Mode = Known.Mode;
}

// Strikes: tells the test, then faults or waits for ever.
void Strike(bool Fault) {
  const int Made =
      static_cast<int>(syscall(SYS_openat, AT_FDCWD, Marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (Made >= 0) {
    char Digits[12];
    std::size_t At = sizeof Digits;
    for (long Id = syscall(SYS_getpid); At == sizeof Digits || Id > 0; Id /= 10)
      Digits[--At] = static_cast<char>('0' + Id % 10);
    syscall(SYS_write, Made, Digits + At, sizeof Digits - At);
    syscall(SYS_close, Made);
  }
  if (Fault)
    *Null = 1;
  for (;;)
    pause();
}

// Whether the open file File is the folder or lies below it.
bool InFolder(int File) {
  char Link[32] = "/proc/self/fd/";
  char* At = Link + std::strlen(Link);
  char Digits[12];
  int Count = 0;
  for (unsigned Value = static_cast<unsigned>(File); Count == 0 || Value > 0; Value /= 10)
    Digits[Count++] = static_cast<char>('0' + Value % 10);
  while (Count > 0)
    *At++ = Digits[--Count];
  *At = '\0';
  char Path[PATH_MAX + 2];
  const ssize_t Size = readlink(Link, Path, PATH_MAX);
  if (Size <= 0)
    return false;
  Path[Size] = '/';
  return static_cast<std::size_t>(Size) + 1 >= FolderSize &&
         std::strncmp(Path, Folder, FolderSize) == 0;
}

// A write into File strikes where it goes below the folder.
void BeforeWrite(int File) {
  if ((Mode == TMode::WriteFault || Mode == TMode::WriteBlock) && InFolder(File))
    Strike(Mode == TMode::WriteFault);
}

// An open that made File strikes where File lies below the folder.
void AfterCreate(int File, int Flags) {
  if ((Mode == TMode::CreateFault || Mode == TMode::CreateBlock) && File >= 0 &&
      (Flags & O_CREAT) != 0 && InFolder(File))
    Strike(Mode == TMode::CreateFault);
}

void BeforeStart() {
  if (Mode == TMode::StartFault || Mode == TMode::StartBlock)
    Strike(Mode == TMode::StartFault);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) ssize_t write(int File, const void* Data, size_t Size) {
  BeforeWrite(File);
  return syscall(SYS_write, File, Data, Size);
}

__attribute__((visibility("default"))) ssize_t writev(int File, const iovec* Pieces, int Count) {
  BeforeWrite(File);
  return syscall(SYS_writev, File, Pieces, Count);
}

__attribute__((visibility("default"))) ssize_t pwrite(int File, const void* Data, size_t Size,
                                                      off_t Offset) {
  BeforeWrite(File);
  return syscall(SYS_pwrite64, File, Data, Size, Offset);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int File, const void* Data, size_t Size,
                                                        off64_t Offset) {
  BeforeWrite(File);
  return syscall(SYS_pwrite64, File, Data, Size, Offset);
}

__attribute__((visibility("default"))) pid_t _Fork() {
  BeforeStart();
  if (RealFork == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const pid_t Child = RealFork();
  if (Child == 0 && (Mode == TMode::ChildFault || Mode == TMode::ChildBlock))
    Strike(Mode == TMode::ChildFault);
  return Child;
}

// The permissions that an open which makes a file takes after its flags.
#define TAKE_PERMISSIONS(Flags, Permissions)                                                       \
  mode_t Permissions = 0;                                                                          \
  if (((Flags) & (O_CREAT | O_TMPFILE)) != 0) {                                                    \
    va_list Arguments;                                                                             \
    va_start(Arguments, Flags);                                                                    \
    Permissions = static_cast<mode_t>(va_arg(Arguments, int));                                     \
    va_end(Arguments);                                                                             \
  }

// The calls that make a file: the real call, then the strike.
__attribute__((visibility("default"))) int openat(int Base, const char* Path, int Flags, ...) {
  TAKE_PERMISSIONS(Flags, Permissions);
  const int File = static_cast<int>(syscall(SYS_openat, Base, Path, Flags, Permissions));
  AfterCreate(File, Flags);
  return File;
}

__attribute__((visibility("default"))) int openat64(int Base, const char* Path, int Flags, ...) {
  TAKE_PERMISSIONS(Flags, Permissions);
  return openat(Base, Path, Flags, Permissions);
}

__attribute__((visibility("default"))) int open(const char* Path, int Flags, ...) {
  TAKE_PERMISSIONS(Flags, Permissions);
  return openat(AT_FDCWD, Path, Flags, Permissions);
}

__attribute__((visibility("default"))) int open64(const char* Path, int Flags, ...) {
  TAKE_PERMISSIONS(Flags, Permissions);
  return openat(AT_FDCWD, Path, Flags, Permissions);
}

// The write of the folder to the disk.
__attribute__((visibility("default"))) int fsync(int File) {
  struct stat Status {};
  if (Mode == TMode::SyncBlock && fstat(File, &Status) == 0 && S_ISDIR(Status.st_mode) &&
      InFolder(File))
    Strike(false);
  return static_cast<int>(syscall(SYS_fsync, File));
}

__attribute__((visibility("default"))) int posix_spawn(pid_t* Pid, const char* Path,
                                                       const posix_spawn_file_actions_t* Actions,
                                                       const posix_spawnattr_t* Attributes,
                                                       char* const Arguments[],
                                                       char* const Environment[]) {
  BeforeStart();
  if (RealSpawn == nullptr)
    return ENOSYS;
  return RealSpawn(Pid, Path, Actions, Attributes, Arguments, Environment);
}

} // extern "C"
