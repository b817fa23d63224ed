#include "Platform/System/FatalSignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include "Platform/System/Memory.h"
#include "Platform/System/Process.h"

extern char** environ;

namespace Platform {

namespace {

const int HandledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The handler's own stack: the report composes its texts on it.
constexpr std::size_t AlternateStackSize = 256 * 1024;
// A report that has not ended by then is ended by the system.
constexpr unsigned WatchdogSeconds = 10;
// A fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t StackOverflowReach = 64 * 1024;
// Frames further apart than this are no frames of one stack.
constexpr std::uintptr_t LargestFrame = 8 * 1024 * 1024;
// The most frames followed: enough to reach the start of a recursion that
// used up a stack of 8 MiB.
constexpr std::size_t MaxFrames = 1 << 17;

// The address sanitizer's builds leave the signals to it, unless told.
constexpr bool SanitizedBuild = PoisonsMemory;
const char* const SanitizedSwitch = "GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS";

struct TModule {
  std::uintptr_t Start = 0;
  std::uintptr_t End = 0;
  std::uintptr_t Base = 0;
  char Name[64] = {};
};

constexpr std::size_t MaxModules = 256;
TModule Modules[MaxModules];
std::atomic<std::size_t> ModuleCount{0};

std::atomic<TFatalSignalReport> Report{nullptr};
std::atomic<int> ExitCode{3};
// The thread that reports a fatal signal, or that took another fatal road;
// 0 while none has.
std::atomic<pid_t> Reporter{0};

void CopyName(char (&Target)[64], std::string_view Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash != std::string_view::npos)
    Path.remove_prefix(Slash + 1);
  const std::size_t Length = Path.size() < sizeof Target - 1 ? Path.size() : sizeof Target - 1;
  std::memcpy(Target, Path.data(), Length);
  Target[Length] = '\0';
}

// The modules loaded now, with the address range of their loaded segments.
void PrepareModules() {
  const std::string OwnPath = GetOwnExecutablePath();
  ModuleCount = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, std::size_t, void* Data) -> int {
        const std::size_t Count = ModuleCount.load();
        if (Count == MaxModules)
          return 1;
        TModule& Module = Modules[Count];
        Module = TModule();
        bool Loaded = false;
        for (int Index = 0; Index < Info->dlpi_phnum; ++Index) {
          const ElfW(Phdr)& Header = Info->dlpi_phdr[Index];
          if (Header.p_type != PT_LOAD)
            continue;
          const std::uintptr_t Start = Info->dlpi_addr + Header.p_vaddr;
          const std::uintptr_t End = Start + Header.p_memsz;
          Module.Start = Loaded && Module.Start < Start ? Module.Start : Start;
          Module.End = Loaded && Module.End > End ? Module.End : End;
          Loaded = true;
        }
        if (!Loaded)
          return 0;
        Module.Base = Info->dlpi_addr;
        const char* Name = Info->dlpi_name;
        CopyName(Module.Name, Name != nullptr && *Name != '\0'
                                  ? std::string_view(Name)
                                  : std::string_view(*static_cast<const std::string*>(Data)));
        ModuleCount = Count + 1;
        return 0;
      },
      const_cast<std::string*>(&OwnPath));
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

// A word of this process's memory, read by the system: an address that
// holds nothing gives false instead of a second fault.
bool ReadWord(std::uintptr_t Address, std::uintptr_t& Word) {
  iovec Local{&Word, sizeof Word};
  iovec Remote{reinterpret_cast<void*>(Address), sizeof Word};
  return process_vm_readv(getpid(), &Local, 1, &Remote, 1, 0) == static_cast<ssize_t>(sizeof Word);
}

// The return addresses along the chain of frame pointers from Frame up the
// stack, as far as it holds together.
void WalkFrames(std::uintptr_t StackPointer, std::uintptr_t Frame, TFatalSignal& Signal) {
  std::size_t& Count = Signal.ReturnAddressCount;
  for (std::size_t Frames = 0;
       Frames < MaxFrames && Frame >= StackPointer && Frame % sizeof(std::uintptr_t) == 0;
       ++Frames) {
    std::uintptr_t Next = 0;
    std::uintptr_t Return = 0;
    if (!ReadWord(Frame, Next) || !ReadWord(Frame + sizeof(std::uintptr_t), Return) || Return == 0)
      break;
    if (Count > 0 && Signal.ReturnAddresses[Count - 1] == Return)
      ++Signal.ReturnAddressTimes[Count - 1];
    else if (Count < MaxReturnAddresses) {
      Signal.ReturnAddresses[Count] = Return;
      Signal.ReturnAddressTimes[Count++] = 1;
    } else
      break;
    if (Next <= Frame || Next - Frame > LargestFrame)
      break;
    Frame = Next;
  }
}

void ReadRegisters(const void* Context, std::uintptr_t& Instruction, std::uintptr_t& Stack,
                   std::uintptr_t& Frame) {
  const auto* Machine = &static_cast<const ucontext_t*>(Context)->uc_mcontext;
#if defined(__x86_64__)
  Instruction = static_cast<std::uintptr_t>(Machine->gregs[REG_RIP]);
  Stack = static_cast<std::uintptr_t>(Machine->gregs[REG_RSP]);
  Frame = static_cast<std::uintptr_t>(Machine->gregs[REG_RBP]);
#elif defined(__aarch64__)
  Instruction = static_cast<std::uintptr_t>(Machine->pc);
  Stack = static_cast<std::uintptr_t>(Machine->sp);
  Frame = static_cast<std::uintptr_t>(Machine->regs[29]);
#else
  (void)Machine;
  Instruction = Stack = Frame = 0;
#endif
}

void Describe(int Number, const siginfo_t* Info, const void* Context, TFatalSignal& Signal) {
  std::uintptr_t Stack = 0, Frame = 0;
  ReadRegisters(Context, Signal.Instruction, Stack, Frame);
  const std::uintptr_t Address = reinterpret_cast<std::uintptr_t>(Info->si_addr);
  const int Sender = Info->si_code <= 0 ? static_cast<int>(Info->si_pid) : 0;
  Signal.Number = Number;
  Signal.Name = SignalName(Number);
  Signal.Kind = ClassifyFatalSignal(Number, Info->si_code, Address, Stack, Sender, getpid());
  Signal.HasAddress = HasAddress(Signal.Kind);
  Signal.Address = Signal.HasAddress ? Address : 0;
  Signal.SenderId = Sender;
  WalkFrames(Stack, Frame, Signal);
}

// Ends the process after WatchdogSeconds, whatever this thread is doing then.
void ArmWatchdog() {
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  sigaction(SIGALRM, &Default, nullptr);
  sigset_t Alarm;
  sigemptyset(&Alarm);
  sigaddset(&Alarm, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &Alarm, nullptr);
  alarm(WatchdogSeconds);
}

void Handle(int Number, siginfo_t* Info, void* Context) {
  const int Code = ExitCode.load();
  const pid_t Self = gettid();
  pid_t Before = 0;
  if (!Reporter.compare_exchange_strong(Before, Self)) {
    // A fault inside the report, or on another road's way out: the end at once.
    if (Before == Self)
      _exit(Code);
    // Another thread reports; its end ends this one too.
    ArmWatchdog();
    for (;;)
      pause();
  }
  ArmWatchdog();
  TFatalSignal Signal;
  Describe(Number, Info, Context, Signal);
  if (const TFatalSignalReport Run = Report.load())
    Run(Signal);
  _exit(Code);
}

} // namespace

bool InstallFatalSignalHandler(TFatalSignalReport NewReport, int NewExitCode) {
  if (SanitizedBuild) {
    const char* Switch = std::getenv(SanitizedSwitch);
    if (Switch == nullptr || std::strcmp(Switch, "1") != 0)
      return false;
  }
  PrepareModules();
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

void SetFatalRoadTaken() {
  pid_t Before = 0;
  Reporter.compare_exchange_strong(Before, gettid());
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
  const std::size_t Count = ModuleCount.load();
  for (std::size_t Index = 0; Index < Count; ++Index) {
    const TModule& Module = Modules[Index];
    if (Address >= Module.Start && Address < Module.End) {
      Name = Module.Name;
      Offset = Address - Module.Base;
      return true;
    }
  }
  return false;
}

bool CreateFolderAtFatalSignal(const char* Path) {
  mkdir(Path, 0700);
  struct stat Status {};
  return stat(Path, &Status) == 0 && S_ISDIR(Status.st_mode);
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

} // namespace

int CreateFileAtFatalSignal(const char* Path) {
  // A file left from an earlier report must never pass for this one. A link
  // in its place stays: the file it names goes and is made anew. What stands
  // there then (a pipe, another link) is replaced, never written through.
  const char* File = ResolveLinksAtFatalSignal(Path);
  unlink(File);
  return open(File, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteFileAtFatalSignal(int File, const char* Data, std::size_t Size) {
  while (Size > 0) {
    const ssize_t Written = write(File, Data, Size);
    if (Written < 0 && errno == EINTR)
      continue;
    if (Written <= 0)
      return false;
    Data += Written;
    Size -= static_cast<std::size_t>(Written);
  }
  return true;
}

bool CloseFileAtFatalSignal(int File, const char* Path, bool Keep) {
  const bool Closed = close(File) == 0;
  if (!Keep || !Closed)
    unlink(ResolveLinksAtFatalSignal(Path));
  return Closed && Keep;
}

bool StartProcessAtFatalSignal(const char* Path) {
  // _Fork, unlike fork, takes none of the C library's locks (the heap's
  // among them), which the thread that failed may hold.
  const pid_t Child = _Fork();
  if (Child == 0) {
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    close_range(3, ~0U, 0);
    char* const Arguments[] = {const_cast<char*>(Path), nullptr};
    execve(Path, Arguments, environ);
    _exit(127);
  }
  return Child > 0;
}

TMemoryStatus GetMemoryStatusAtFatalSignal() {
  static char Text[16 * 1024];
  std::size_t Length = 0;
  const int File = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (File < 0)
    return TMemoryStatus();
  while (Length < sizeof Text) {
    const ssize_t Read = read(File, Text + Length, sizeof Text - Length);
    if (Read < 0 && errno == EINTR)
      continue;
    if (Read <= 0)
      break;
    Length += static_cast<std::size_t>(Read);
  }
  close(File);
  return ParseMemInfo(std::string_view(Text, Length));
}

} // namespace Platform
