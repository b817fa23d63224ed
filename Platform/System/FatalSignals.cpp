#include "Platform/System/FatalSignals.h"
#include "Platform/System/FatalSignals_p.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include "Platform/System/Memory.h"
#include "Platform/System/Replacement.h"

extern char** environ;

namespace Platform {

namespace {

const int HandledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The handler's own stack: the report composes its texts on it.
constexpr std::size_t AlternateStackSize = 256 * 1024;
// A fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t StackOverflowReach = 64 * 1024;
// Frames further apart than this are no frames of one stack.
constexpr std::uintptr_t LargestFrame = 8 * 1024 * 1024;
// The most steps of the walk up the stack: a frame whose return address is
// not the one before, or a whole run of frames with one return address (a
// recursion) however long it is. Enough to count every frame of a stack of
// 8 MiB, whose frames take 16 bytes at least.
constexpr std::size_t MaxWalkSteps = 1 << 19;

// The address sanitizer's builds leave the signals to it, unless told.
constexpr bool SanitizedBuild = PoisonsMemory;
const char* const SanitizedSwitch = "GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS";

// A part of the process that holds code, and the module it belongs to.
struct TCode {
  std::uintptr_t Start = 0;
  std::uintptr_t End = 0;
  std::uintptr_t Base = 0; // where the module is loaded
  char Name[64] = {};      // empty for code of no file
};

constexpr std::size_t MaxCodeParts = 1024;
// Read at the fatal signal by the thread that reports it, and only then.
TCode CodeParts[MaxCodeParts];
std::size_t CodePartCount = 0;

std::atomic<TFatalSignalReport> Report{nullptr};
std::atomic<int> ExitCode{3};
// The thread that reports a fatal signal, or that took another fatal road;
// 0 while none has.
std::atomic<pid_t> Reporter{0};
std::atomic<bool> WatchdogArmed{false};
// While the report runs; its end is told by the one that takes it away.
std::atomic<bool> ReportRunning{false};
// The report's file stands in its place: the report was made.
std::atomic<bool> FilePlaced{false};
// The lines that tell how a report was ended: before its file was in
// place, and after (the reporter's start broke off).
std::atomic<const char*> CrashedLine{nullptr};
std::atomic<const char*> TimedOutLine{nullptr};
std::atomic<const char*> StartCrashedLine{nullptr};
std::atomic<const char*> StartTimedOutLine{nullptr};

// The new file of the report while it is made, to be removed should the
// report end before it is in place.
char NewFile[PATH_MAX + 1];
char NewFileTarget[PATH_MAX + 1];
std::atomic<bool> MakingFile{false};

void RemoveUnfinishedFile() {
  if (MakingFile.exchange(false))
    unlink(NewFile);
}

// How a report came to its end.
enum class TEnd {
  Own,      // it returned, or it had ended before
  Crashed,  // a fatal signal inside it
  TimedOut, // its time ran out
};

// The end of the process after a report: what the report left unfinished
// goes, and where the report was ended while it ran, its line tells so.
[[noreturn]] void EndUnfinished(TEnd End = TEnd::Own) {
  RemoveUnfinishedFile();
  const bool Ended = ReportRunning.exchange(false);
  if (End != TEnd::Own && Ended) {
    const bool Crashed = End == TEnd::Crashed;
    const std::atomic<const char*>& Line = FilePlaced
                                               ? (Crashed ? StartCrashedLine : StartTimedOutLine)
                                               : (Crashed ? CrashedLine : TimedOutLine);
    if (const char* Text = Line.load())
      WriteFileAtFatalSignal(2, Text, std::strlen(Text));
  }
  _exit(ExitCode.load());
}

// Whether the calling thread makes a report now.
bool ReportsHere() {
  return ReportRunning && Reporter.load() == gettid();
}

void CopyName(char (&Target)[64], std::string_view Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash != std::string_view::npos)
    Path.remove_prefix(Slash + 1);
  const std::size_t Length = Path.size() < sizeof Target - 1 ? Path.size() : sizeof Target - 1;
  std::memcpy(Target, Path.data(), Length);
  Target[Length] = '\0';
}

// What one read of File into Buffer gives; 0 at its end, on a failure or
// where Size is 0.
std::size_t ReadSome(int File, char* Buffer, std::size_t Size) {
  if (Size == 0)
    return 0;
  ssize_t Read;
  do {
    Read = read(File, Buffer, Size);
  } while (Read < 0 && errno == EINTR);
  return Read > 0 ? static_cast<std::size_t>(Read) : 0;
}

bool ReadHex(std::string_view& Text, std::uintptr_t& Value) {
  const std::from_chars_result End =
      std::from_chars(Text.data(), Text.data() + Text.size(), Value, 16);
  if (End.ec != std::errc())
    return false;
  Text.remove_prefix(static_cast<std::size_t>(End.ptr - Text.data()));
  return true;
}

// The next field of a line of the maps, up to a blank.
std::string_view NextField(std::string_view& Text) {
  while (!Text.empty() && Text.front() == ' ')
    Text.remove_prefix(1);
  const std::size_t Blank = Text.find(' ');
  const std::string_view Field = Text.substr(0, Blank);
  Text.remove_prefix(Blank == std::string_view::npos ? Text.size() : Blank);
  return Field;
}

// What the lines of the maps read so far tell of the module being read: its
// file and where its first part (at offset 0 of the file) is mapped.
struct TMapsModule {
  char Path[PATH_MAX + 1] = {};
  std::uintptr_t Base = 0;
};

// One line of /proc/self/maps ("start-end perms offset device inode path"):
// a part that holds code is kept, with the module it belongs to.
void ReadMapsLine(std::string_view Line, TMapsModule& Module) {
  std::uintptr_t Start = 0, End = 0, Offset = 0;
  if (!ReadHex(Line, Start) || Line.empty() || Line.front() != '-')
    return;
  Line.remove_prefix(1);
  if (!ReadHex(Line, End))
    return;
  const std::string_view Permissions = NextField(Line);
  std::string_view OffsetField = NextField(Line);
  if (!ReadHex(OffsetField, Offset))
    return;
  NextField(Line); // the device
  NextField(Line); // the inode
  while (!Line.empty() && Line.front() == ' ')
    Line.remove_prefix(1);
  const std::string_view Path = Line;
  const bool SameFile = !Path.empty() && Path == std::string_view(Module.Path);
  if (!Path.empty() && !SameFile && Offset == 0 && Path.size() < sizeof Module.Path) {
    std::memcpy(Module.Path, Path.data(), Path.size());
    Module.Path[Path.size()] = '\0';
    Module.Base = Start;
  }
  if (Permissions.size() < 3 || Permissions[2] != 'x' || CodePartCount == MaxCodeParts)
    return;
  TCode& Code = CodeParts[CodePartCount++];
  Code = TCode();
  Code.Start = Start;
  Code.End = End;
  Code.Base = Path == std::string_view(Module.Path) ? Module.Base : Start - Offset;
  CopyName(Code.Name, Path);
}

// The parts of the process that hold code now, from /proc/self/maps: the
// modules loaded late (a platform plugin and what it loads) as well as
// those of the start.
void ReadCodeParts() {
  CodePartCount = 0;
  const int File = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (File < 0)
    return;
  static char Text[16 * 1024];
  static TMapsModule Module;
  Module = TMapsModule();
  std::size_t Used = 0;
  for (std::size_t Read; (Read = ReadSome(File, Text + Used, sizeof Text - Used)) > 0;) {
    Used += Read;
    std::size_t Start = 0;
    for (const char* End; (End = static_cast<const char*>(
                               std::memchr(Text + Start, '\n', Used - Start))) != nullptr;) {
      ReadMapsLine(std::string_view(Text + Start, static_cast<std::size_t>(End - Text) - Start),
                   Module);
      Start = static_cast<std::size_t>(End - Text) + 1;
    }
    // A line longer than the buffer (a path of thousands of bytes) is left out.
    if (Start == 0 && Used == sizeof Text)
      Start = Used;
    std::memmove(Text, Text + Start, Used - Start);
    Used -= Start;
  }
  close(File);
}

const TCode* FindCode(std::uintptr_t Address) {
  for (std::size_t Index = 0; Index < CodePartCount; ++Index)
    if (Address >= CodeParts[Index].Start && Address < CodeParts[Index].End)
      return &CodeParts[Index];
  return nullptr;
}

bool PrepareAlternateStack() {
  static void* Stack = nullptr;
  if (Stack == nullptr) {
    Stack = mmap(nullptr, AlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                 -1, 0);
    if (Stack == MAP_FAILED) {
      Stack = nullptr;
      return false;
    }
  }
  stack_t Alternate{};
  Alternate.ss_sp = Stack;
  Alternate.ss_size = AlternateStackSize;
  return sigaltstack(&Alternate, nullptr) == 0;
}

const char* SignalName(int Number) {
  switch (Number) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  case SIGABRT:
    return "SIGABRT";
  default:
    return "";
  }
}

bool HasAddress(TFatalSignalKind Kind) {
  switch (Kind) {
  case TFatalSignalKind::AccessViolation:
  case TFatalSignalKind::Abort:
  case TFatalSignalKind::RaisedItself:
  case TFatalSignalKind::Sent:
    return false;
  default:
    return true;
  }
}

// Words of this process's memory, read by the system a block at a time: an
// address that holds nothing gives false instead of a second fault. A walk
// up a stack of 8 MiB then takes a few thousand calls, not two a frame.
class TMemoryReader {
public:
  // Address is aligned to a word.
  bool Read(std::uintptr_t Address, std::uintptr_t& Word) {
    const std::uintptr_t Start = Address & ~(BlockSize - 1);
    if (Start != MStart && !ReadBlock(Start))
      return false;
    std::memcpy(&Word, MBlock + (Address - Start), sizeof Word);
    return true;
  }

private:
  // No page is smaller: a block lies in one page, and is read whole or not.
  static constexpr std::uintptr_t BlockSize = 4096;

  bool ReadBlock(std::uintptr_t Start) {
    MStart = NoBlock;
    iovec Local{MBlock, BlockSize};
    iovec Remote{reinterpret_cast<void*>(Start), BlockSize};
    if (process_vm_readv(getpid(), &Local, 1, &Remote, 1, 0) != static_cast<ssize_t>(BlockSize))
      return false;
    MStart = Start;
    return true;
  }

  static constexpr std::uintptr_t NoBlock = 1;
  std::uintptr_t MStart = NoBlock;
  // Read by the thread that reports, and only then.
  static inline char MBlock[BlockSize];
};

// The return addresses along the chain of frame pointers from Frame up the
// stack, as far as it holds together and leads into code. Where the
// instruction lies in no code (a call through a null or stale pointer),
// the function called made no frame: Link, the return address of that
// call, names the function that called, whose frame Frame still is.
void WalkFrames(std::uintptr_t StackPointer, std::uintptr_t Frame, std::uintptr_t Link,
                TFatalSignal& Signal) {
  TMemoryReader Stack;
  std::size_t& Count = Signal.ReturnAddressCount;
  std::uint64_t& LeftOut = Signal.ReturnAddressesLeftOut;
  std::uintptr_t Previous = 0;
  std::size_t Steps = 0;
#if defined(__x86_64__)
  // A call leaves its return address on the top of the stack.
  if (!Stack.Read(StackPointer, Link))
    Link = 0;
#endif
  if (FindCode(Signal.Instruction) == nullptr && FindCode(Link) != nullptr) {
    Signal.ReturnAddresses[Count] = Link;
    Signal.ReturnAddressTimes[Count++] = 1;
    Previous = Link;
    ++Steps;
  }
  while (Frame >= StackPointer && Frame % sizeof(std::uintptr_t) == 0) {
    std::uintptr_t Next = 0;
    std::uintptr_t Return = 0;
    if (!Stack.Read(Frame, Next) || !Stack.Read(Frame + sizeof(std::uintptr_t), Return))
      break;
    if (Count == 0 || Return != Previous) {
      if (Steps == MaxWalkSteps || FindCode(Return) == nullptr)
        break;
      ++Steps;
      Previous = Return;
      if (Count < MaxReturnAddresses) {
        Signal.ReturnAddresses[Count] = Return;
        Signal.ReturnAddressTimes[Count++] = 1;
      } else
        ++LeftOut;
    } else if (LeftOut > 0)
      ++LeftOut;
    else
      ++Signal.ReturnAddressTimes[Count - 1];
    if (Next <= Frame || Next - Frame > LargestFrame)
      break;
    Frame = Next;
  }
}

// Link is the link register where the machine has one (the return address
// of the last call that has not saved it yet), else 0.
void ReadRegisters(const void* Context, std::uintptr_t& Instruction, std::uintptr_t& Stack,
                   std::uintptr_t& Frame, std::uintptr_t& Link) {
  const auto* Machine = &static_cast<const ucontext_t*>(Context)->uc_mcontext;
  Link = 0;
#if defined(__x86_64__)
  Instruction = static_cast<std::uintptr_t>(Machine->gregs[REG_RIP]);
  Stack = static_cast<std::uintptr_t>(Machine->gregs[REG_RSP]);
  Frame = static_cast<std::uintptr_t>(Machine->gregs[REG_RBP]);
#elif defined(__aarch64__)
  Instruction = static_cast<std::uintptr_t>(Machine->pc);
  Stack = static_cast<std::uintptr_t>(Machine->sp);
  Frame = static_cast<std::uintptr_t>(Machine->regs[29]);
  Link = static_cast<std::uintptr_t>(Machine->regs[30]);
#else
  (void)Machine;
  Instruction = Stack = Frame = 0;
#endif
}

void Describe(int Number, const siginfo_t* Info, const void* Context, TFatalSignal& Signal) {
  std::uintptr_t Stack = 0, Frame = 0, Link = 0;
  ReadRegisters(Context, Signal.Instruction, Stack, Frame, Link);
  const std::uintptr_t Address = reinterpret_cast<std::uintptr_t>(Info->si_addr);
  const int Sender = Info->si_code <= 0 ? static_cast<int>(Info->si_pid) : 0;
  Signal.Number = Number;
  Signal.Name = SignalName(Number);
  Signal.Kind = ClassifyFatalSignal(Number, Info->si_code, Address, Stack, Sender, getpid());
  Signal.HasAddress = HasAddress(Signal.Kind);
  Signal.Address = Signal.HasAddress ? Address : 0;
  Signal.SenderId = Sender;
  ReadCodeParts();
  WalkFrames(Stack, Frame, Link, Signal);
}

void OnWatchdog(int) {
  EndUnfinished(TEnd::TimedOut);
}

// Ends the process FatalReportSeconds after the first fatal signal, whatever
// its threads are doing then; a later one does not put that off.
void ArmWatchdog() {
  if (WatchdogArmed.exchange(true))
    return;
  struct sigaction Alarm {};
  Alarm.sa_handler = OnWatchdog;
  Alarm.sa_flags = SA_ONSTACK;
  sigfillset(&Alarm.sa_mask);
  sigaction(SIGALRM, &Alarm, nullptr);
  sigset_t Unblocked;
  sigemptyset(&Unblocked);
  sigaddset(&Unblocked, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &Unblocked, nullptr);
  alarm(FatalReportSeconds);
}

void Handle(int Number, siginfo_t* Info, void* Context) {
  const pid_t Self = gettid();
  pid_t Before = 0;
  if (!Reporter.compare_exchange_strong(Before, Self)) {
    // A fault inside the report, or on another road's way out: the end at once.
    if (Before == Self)
      EndUnfinished(TEnd::Crashed);
    // Another thread reports; its end ends this one too.
    ArmWatchdog();
    for (;;)
      pause();
  }
  ReportRunning = true;
  ArmWatchdog();
  TFatalSignal Signal;
  Describe(Number, Info, Context, Signal);
  if (const TFatalSignalReport Run = Report.load())
    Run(Signal);
  EndUnfinished();
}

} // namespace

bool InstallFatalSignalHandler(TFatalSignalReport NewReport, int NewExitCode) {
  if (SanitizedBuild) {
    const char* Switch = std::getenv(SanitizedSwitch);
    if (Switch == nullptr || std::strcmp(Switch, "1") != 0)
      return false;
  }
  Report = NewReport;
  ExitCode = NewExitCode;
  if (!PrepareAlternateStack())
    return false;
  struct sigaction Action {};
  Action.sa_sigaction = Handle;
  // A fault inside the handler enters it again, and ends the process there.
  Action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&Action.sa_mask);
  // An abort sent from outside waits while a report is made.
  sigaddset(&Action.sa_mask, SIGABRT);
  bool Installed = true;
  for (const int Number : HandledSignals)
    Installed = sigaction(Number, &Action, nullptr) == 0 && Installed;
  return Installed;
}

void SetFatalReportEndLines(const char* Crashed, const char* TimedOut, const char* StartCrashed,
                            const char* StartTimedOut) {
  CrashedLine = Crashed;
  TimedOutLine = TimedOut;
  StartCrashedLine = StartCrashed;
  StartTimedOutLine = StartTimedOut;
}

void SetFatalRoadTaken() {
  pid_t Before = 0;
  if (!Reporter.compare_exchange_strong(Before, gettid()))
    return;
  ReportRunning = true;
  ArmWatchdog();
}

void SetFatalRoadReportEnded() {
  if (ReportsHere())
    ReportRunning = false;
}

void WatchReplacementFile(const char* Path) {
  if (!ReportsHere() || std::strlen(Path) >= sizeof NewFile)
    return;
  std::strcpy(NewFile, Path);
  MakingFile = true;
}

void EndReplacementFileWatch(bool Placed) {
  if (!ReportsHere())
    return;
  MakingFile = false;
  if (Placed)
    FilePlaced = true;
}

TFatalSignalKind ClassifyFatalSignal(int Number, int Code, std::uintptr_t Address,
                                     std::uintptr_t StackPointer, int SenderId, int OwnId) {
  using enum TFatalSignalKind;
  // Sent by a process (kill, tgkill, sigqueue), not raised by a fault.
  if (Code <= 0) {
    if (SenderId != OwnId)
      return Sent;
    return Number == SIGABRT ? Abort : RaisedItself;
  }
  switch (Number) {
  case SIGSEGV: {
    if (Code != SEGV_MAPERR && Code != SEGV_ACCERR)
      return AccessViolation;
    const std::uintptr_t Distance =
        Address > StackPointer ? Address - StackPointer : StackPointer - Address;
    if (Distance <= StackOverflowReach)
      return StackOverflow;
    return Code == SEGV_MAPERR ? AccessNotMapped : AccessNotAllowed;
  }
  case SIGBUS:
    return Code == BUS_ADRERR ? BusNoStorage : Code == BUS_ADRALN ? BusMisaligned : BusError;
  case SIGFPE:
    switch (Code) {
    case FPE_INTDIV:
      return IntegerDivideByZero;
    case FPE_INTOVF:
      return IntegerOverflow;
    case FPE_FLTDIV:
      return FloatDivideByZero;
    case FPE_FLTOVF:
      return FloatOverflow;
    case FPE_FLTUND:
      return FloatUnderflow;
    case FPE_FLTRES:
      return FloatInexact;
    case FPE_FLTINV:
      return FloatInvalid;
    case FPE_FLTSUB:
      return FloatSubscript;
    default:
      return ArithmeticError;
    }
  case SIGILL:
    return IllegalInstruction;
  default:
    return Abort;
  }
}

bool FindModuleAtFatalSignal(std::uintptr_t Address, const char*& Name, std::uintptr_t& Offset) {
  const TCode* Code = FindCode(Address);
  if (Code == nullptr || Code->Name[0] == '\0')
    return false;
  Name = Code->Name;
  Offset = Address - Code->Base;
  return true;
}

bool CreateFolderAtFatalSignal(const char* Path) {
  if (mkdir(Path, 0700) == 0)
    return true;
  const int Error = errno;
  struct stat Status {};
  if (stat(Path, &Status) == 0 && S_ISDIR(Status.st_mode))
    return true;
  errno = Error == EEXIST ? ENOTDIR : Error;
  return false;
}

namespace {

// ResolveLinks without the heap: the name Path stands for once every
// symbolic link is followed, in a buffer of its own; Path itself where the
// links do not end or the name does not fit.
const char* ResolveLinksAtFatalSignal(const char* Path) {
  constexpr int MostLinks = 40;
  static char Names[2][PATH_MAX + 1];
  static char Named[PATH_MAX + 1];
  const char* Name = Path;
  for (int Link = 0; Link < MostLinks; ++Link) {
    struct stat Status {};
    if (lstat(Name, &Status) == -1 || !S_ISLNK(Status.st_mode))
      return Name;
    const ssize_t Length = readlink(Name, Named, PATH_MAX);
    if (Length <= 0)
      return Name;
    // A relative link is read from the link's own folder.
    std::size_t Folder = 0;
    if (Named[0] != '/')
      if (const char* Slash = std::strrchr(Name, '/'))
        Folder = static_cast<std::size_t>(Slash - Name) + 1;
    if (Folder + static_cast<std::size_t>(Length) > PATH_MAX)
      return Path;
    char* Next = Names[Link % 2];
    std::memmove(Next, Name, Folder);
    std::memcpy(Next + Folder, Named, static_cast<std::size_t>(Length));
    Next[Folder + static_cast<std::size_t>(Length)] = '\0';
    Name = Next;
  }
  return Path;
}

// The name of a new file beside Target, as a replacement of it names its own.
bool NameNewFile(const char* Target) {
  const char* Slash = std::strrchr(Target, '/');
  const std::size_t Folder = Slash != nullptr ? static_cast<std::size_t>(Slash - Target) + 1 : 0;
  std::memcpy(NewFile, Target, Folder);
  if (!PutSiblingName(Target + Folder, static_cast<std::uint32_t>(getpid()), NewFile + Folder,
                      sizeof NewFile - Folder)) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

// Writes the folder of Path through to the device, where it can: the
// rename of the report's file is then kept.
void SyncFolderOf(const char* Path) {
  char Folder[PATH_MAX + 1] = ".";
  if (const char* Slash = std::strrchr(Path, '/')) {
    const std::size_t Length = static_cast<std::size_t>(Slash - Path) + 1;
    std::memcpy(Folder, Path, Length);
    Folder[Length] = '\0';
  }
  const int File = open(Folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (File >= 0) {
    fsync(File);
    close(File);
  }
}

} // namespace

bool RemoveFileAtFatalSignal(const char* Path) {
  // A file left from an earlier report must never pass for this one. A link
  // in its place stays: the file it names goes.
  return unlink(ResolveLinksAtFatalSignal(Path)) == 0 || errno == ENOENT;
}

int CreateFileAtFatalSignal(const char* Path) {
  const char* Target = ResolveLinksAtFatalSignal(Path);
  if (std::strlen(Target) >= sizeof NewFileTarget) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::strcpy(NewFileTarget, Target);
  if (!NameNewFile(NewFileTarget))
    return -1;
  const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int File = open(NewFile, Flags, 0600);
  // One left by an earlier crash of a process of this number.
  if (File < 0 && errno == EEXIST && unlink(NewFile) == 0)
    File = open(NewFile, Flags, 0600);
  if (File >= 0)
    MakingFile = true;
  return File;
}

bool WriteFileAtFatalSignal(int File, const char* Data, std::size_t Size) {
  while (Size > 0) {
    const ssize_t Written = write(File, Data, Size);
    if (Written < 0 && errno == EINTR)
      continue;
    if (Written <= 0) {
      if (Written == 0)
        errno = ENOSPC;
      return false;
    }
    Data += Written;
    Size -= static_cast<std::size_t>(Written);
  }
  return true;
}

bool CloseFileAtFatalSignal(int File, bool Keep) {
  // Written through to the device before it takes the report's place.
  bool Written = !Keep || fdatasync(File) == 0;
  int Error = errno;
  if (close(File) != 0 && Written) {
    Written = false;
    Error = errno;
  }
  if (Keep && Written) {
    if (rename(NewFile, NewFileTarget) == 0) {
      MakingFile = false;
      FilePlaced = true;
      SyncFolderOf(NewFileTarget);
      return true;
    }
    Error = errno;
  }
  RemoveUnfinishedFile();
  errno = Error;
  return false;
}

bool StartProcessAtFatalSignal(const char* Path) {
  // The child tells through the pipe why it could not run the program; the
  // pipe closes without a word once it runs it.
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0)
    return false;
  // _Fork, unlike fork, takes none of the C library's locks (the heap's
  // among them), which the thread that failed may hold.
  const pid_t Child = _Fork();
  if (Child == 0) {
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    close(Pipe[0]);
    // The pipe stays open until the program runs; nothing else does.
    dup2(Pipe[1], 3);
    close_range(4, ~0U, 0);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    char* const Arguments[] = {const_cast<char*>(Path), nullptr};
    execve(Path, Arguments, environ);
    const int Error = errno;
    (void)!write(3, &Error, sizeof Error);
    _exit(127);
  }
  const int Error = errno;
  close(Pipe[1]);
  if (Child < 0) {
    close(Pipe[0]);
    errno = Error;
    return false;
  }
  int Failure = 0;
  ssize_t Read;
  do {
    Read = read(Pipe[0], &Failure, sizeof Failure);
  } while (Read < 0 && errno == EINTR);
  close(Pipe[0]);
  if (Read == static_cast<ssize_t>(sizeof Failure)) {
    waitpid(Child, nullptr, 0);
    errno = Failure;
    return false;
  }
  return true;
}

const char* ErrorTextAtFatalSignal(int Error) {
  // The C library's own table, which no locale translates.
  const char* Text = strerrordesc_np(Error);
  return Text != nullptr ? Text : "Unknown error";
}

TMemoryStatus GetMemoryStatusAtFatalSignal() {
  static char Text[16 * 1024];
  std::size_t Length = 0;
  const int File = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (File < 0)
    return TMemoryStatus();
  for (std::size_t Read; (Read = ReadSome(File, Text + Length, sizeof Text - Length)) > 0;)
    Length += Read;
  close(File);
  return ParseMemInfo(std::string_view(Text, Length));
}

} // namespace Platform
