#include "Platform/System/FatalSignals.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/random.h>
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
// 0 while none has; -T once thread T's normal exit has passed its last hold
// (HoldAtTheEnd), whose end a road of another thread then waits for. The
// process it belongs to.
std::atomic<pid_t> Reporter{0};
std::atomic<pid_t> ReportProcess{0};
// The thread that runs the end of the road taken (ExitForFatalRoad), 0
// until one does: the holds on its way let it pass, and it alone, and a
// fatal error on it ends the process at once, as one on the road's own way
// out does.
std::atomic<pid_t> RoadExiter{0};
// The normal exit has begun, on whichever thread (the exit below, or the
// mark of the main thread's exit, MarkExitBegun): a road's end then ends
// the process at once, as on any other thread, instead of calling exit a
// second time.
std::atomic<bool> ExitBegun{false};
// The C library's exit, which the exit below hands on to; found before the
// program's first step (PlaceTheLastHold).
using TExit = void (*)(int);
std::atomic<TExit> LibraryExit{nullptr};
// While the report runs; its end is told by the one that takes it away.
std::atomic<bool> ReportRunning{false};
// The thread that ends the report and the process; 0 until one does.
// Nothing else of the report is done meanwhile.
std::atomic<pid_t> Ender{0};
// The report's file stands in its place: the report was made.
std::atomic<bool> FilePlaced{false};
// The step of the report after its file is in place, which the watch names
// where it does not end.
enum class TStep { Making, SyncingFolder, Starting };
std::atomic<TStep> Step{TStep::Making};
// The lines that tell how a report was ended.
std::atomic<const TFatalReportEndLines*> EndLines{nullptr};

// The new file of the report while it is made, to be removed should the
// report end before it is in place; where it was put.
char NewFile[PATH_MAX + 1];
char PlacedFile[PATH_MAX + 1];
std::atomic<bool> MakingFile{false};
// The child of the reporter's start until it runs the reporter or ends.
std::atomic<pid_t> StartingChild{0};
// The threads that wait for the end of another thread's road; where more
// wait than these hold, the others are not known.
constexpr std::size_t MaxHeldThreads = 64;
std::atomic<pid_t> HeldThreads[MaxHeldThreads];

void RemoveUnfinishedFile() {
  if (MakingFile.exchange(false))
    unlink(NewFile);
}

// ---- The watch --------------------------------------------------------------

// Nanoseconds of the monotonic clock.
std::int64_t Now() {
  timespec Time{};
  clock_gettime(CLOCK_MONOTONIC, &Time);
  return std::int64_t(Time.tv_sec) * 1000000000 + Time.tv_nsec;
}

constexpr std::int64_t Seconds(unsigned Count) {
  return std::int64_t(Count) * 1000000000;
}

// The process whose thread watches (a child made by fork has none), and the
// pipe by which a report wakes it.
std::atomic<pid_t> WatchProcess{0};
int WatchPipe[2] = {-1, -1};
std::atomic<bool> WatchArmed{false};
// When the report began, and when a step of it (or of the way out after
// it) last ended.
std::atomic<std::int64_t> ReportBegan{0};
std::atomic<std::int64_t> LastProgress{0};
// The ceiling of the whole, read when the watch starts.
std::atomic<unsigned> CeilingSeconds{DefaultFatalReportCeilingSeconds};

// Where another thread ends the report, the calling thread does nothing
// more of it: that thread ends the process.
void HoldWhileEnding() {
  const pid_t Ending = Ender.load();
  if (Ending != 0 && Ending != gettid())
    for (;;)
      pause();
}

void MarkProgress() {
  LastProgress = Now();
  HoldWhileEnding();
}

// How a report came to its end.
enum class TEnd {
  Own,      // it returned, or it had ended before
  Crashed,  // a fatal signal inside it
  Stalled,  // a step of it did not end in time
  Overtime, // the whole of it did not end in time
};

void Tell(const char* Line) {
  if (Line != nullptr)
    WriteFileAtFatalSignal(2, Line, std::strlen(Line));
}

void Tell(const TLineAroundFile& Line) {
  if (Line.Before == nullptr)
    return;
  Tell(Line.Before);
  Tell(PlacedFile);
  Tell(Line.After);
}

// The line of a report that End ended while it ran.
void TellEnd(TEnd End) {
  const TFatalReportEndLines* Lines = EndLines.load();
  if (Lines == nullptr || End == TEnd::Own)
    return;
  if (!FilePlaced) {
    Tell(End == TEnd::Crashed   ? Lines->Crashed
         : End == TEnd::Stalled ? Lines->Stalled
                                : Lines->Overtime);
    return;
  }
  if (End == TEnd::Crashed)
    Tell(Lines->StartCrashed);
  else
    Tell(Step == TStep::SyncingFolder ? Lines->SyncStalled : Lines->StartStalled);
}

// The end of the process after a report. Where the report was ended while
// it ran, its line comes first: what it left unfinished is removed after,
// in a folder that may block the removal too.
[[noreturn]] void EndUnfinished(TEnd End = TEnd::Own) {
  pid_t Before = 0;
  if (!Ender.compare_exchange_strong(Before, gettid()))
    HoldWhileEnding();
  if (ReportRunning.exchange(false))
    TellEnd(End);
  RemoveUnfinishedFile();
  // A child that did not get to run the reporter would hold standard error.
  if (const pid_t Child = StartingChild.exchange(0); Child > 0)
    kill(Child, SIGKILL);
  _exit(ExitCode.load());
}

// The watch's thread: waits for a report, then looks at it ten times a
// second.
void* Watch(void*) {
  char Armed = 0;
  while (read(WatchPipe[0], &Armed, 1) != 1)
    if (errno != EINTR)
      return nullptr;
  for (;;) {
    timespec Tick{0, 100000000};
    nanosleep(&Tick, nullptr);
    const std::int64_t At = Now();
    const bool Stalled = At - LastProgress.load() > Seconds(FatalReportSeconds);
    if (!ReportRunning) {
      // The way out after the report.
      if (Stalled)
        EndUnfinished();
      continue;
    }
    if (Stalled)
      EndUnfinished(TEnd::Stalled);
    if (!FilePlaced && At - ReportBegan.load() > Seconds(CeilingSeconds.load()))
      EndUnfinished(TEnd::Overtime);
  }
}

// The report begins: the watch looks at it from now on; a later report does
// not put that off.
void ArmWatch() {
  if (WatchArmed.exchange(true))
    return;
  ReportBegan = Now();
  MarkProgress();
  if (WatchProcess.load() == getpid()) {
    const char Armed = 1;
    (void)!write(WatchPipe[1], &Armed, 1);
  }
}

// The calling thread waits, known as held, for the end that another
// thread's road brings.
[[noreturn]] void WaitForTheEnd() {
  const pid_t Self = gettid();
  for (std::atomic<pid_t>& Slot : HeldThreads)
    if (pid_t Free = 0; Slot.compare_exchange_strong(Free, Self))
      break;
  ArmWatch();
  for (;;)
    pause();
}

// Ends the process by the default action of the fatal signal Number.
[[noreturn]] void EndByDefault(int Number) {
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  sigaction(Number, &Default, nullptr);
  sigset_t Only;
  sigemptyset(&Only);
  sigaddset(&Only, Number);
  pthread_sigmask(SIG_UNBLOCK, &Only, nullptr);
  raise(Number);
  _exit(128 + Number);
}

// Takes the report for the thread Self: true where no thread had, or where
// Self's own normal exit had passed its last hold (it reports what failed
// after that); else Before is the thread that has it.
bool TakeReporter(pid_t Self, pid_t& Before) {
  Before = 0;
  if (Reporter.compare_exchange_strong(Before, Self))
    return true;
  return Before == -Self && Reporter.compare_exchange_strong(Before, Self);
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

void Handle(int Number, siginfo_t* Info, void* Context) {
  const pid_t Self = gettid();
  pid_t Before = 0;
  if (!TakeReporter(Self, Before)) {
    // The child that a report made to start the reporter, before it let go
    // of the handler: it ends by the signal, and the report tells so.
    if (getpid() != ReportProcess.load())
      EndByDefault(Number);
    // A fault inside the report, or on a road's way out: the end at once.
    if (Before == Self || RoadExiter.load() == Self)
      EndUnfinished(TEnd::Crashed);
    // Another thread reports, or ends the process normally; its end ends
    // this one too.
    WaitForTheEnd();
  }
  ReportProcess = getpid();
  ReportRunning = true;
  ArmWatch();
  TFatalSignal Signal;
  Describe(Number, Info, Context, Signal);
  if (const TFatalSignalReport Run = Report.load())
    Run(Signal);
  EndUnfinished();
}

} // namespace

bool InstallFatalSignalHandler(TFatalSignalReport NewReport, int NewExitCode) {
  ExitCode = NewExitCode;
  StartFatalReportWatch();
  if (SanitizedBuild) {
    const char* Switch = std::getenv(SanitizedSwitch);
    if (Switch == nullptr || std::strcmp(Switch, "1") != 0)
      return false;
  }
  Report = NewReport;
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

bool StartFatalReportWatch() {
  if (WatchProcess.load() == getpid())
    return true;
  CeilingSeconds = FatalReportCeilingSeconds();
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0)
    return false;
  WatchPipe[0] = Pipe[0];
  WatchPipe[1] = Pipe[1];
  // The watch takes no signal: each goes to a thread of the program's own.
  sigset_t All, Old;
  sigfillset(&All);
  pthread_sigmask(SIG_SETMASK, &All, &Old);
  pthread_t Thread;
  const int Error = pthread_create(&Thread, nullptr, Watch, nullptr);
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  if (Error != 0) {
    close(Pipe[0]);
    close(Pipe[1]);
    errno = Error;
    return false;
  }
  pthread_detach(Thread);
  WatchProcess = getpid();
  return true;
}

void SetFatalReportEndLines(const TFatalReportEndLines* Lines) {
  EndLines = Lines;
}

TFatalRoadTaking SetFatalRoadTaken() {
  StartFatalReportWatch();
  const pid_t Self = gettid();
  pid_t Before = 0;
  if (!TakeReporter(Self, Before)) {
    if (Before == Self || RoadExiter.load() == Self)
      return TFatalRoadTaking::Again;
    // Another thread reports (or is on its way out after its report, or
    // ends the process normally): its end ends this one too.
    WaitForTheEnd();
  }
  ReportProcess = getpid();
  ReportRunning = true;
  ArmWatch();
  return TFatalRoadTaking::First;
}

int GetOwnThreadId() {
  return gettid();
}

bool IsHeldByFatalRoad(int ThreadId) {
  if (ThreadId <= 0)
    return false;
  for (const std::atomic<pid_t>& Slot : HeldThreads)
    if (Slot.load() == ThreadId)
      return true;
  return false;
}

void HoldForFatalRoad() {
  const pid_t Taken = Reporter.load();
  const pid_t Process = ReportProcess.load();
  // A road of the process that forked this one is none of its own; the
  // road's own end goes on, on the thread that runs it, and on no other: a
  // normal exit let pass beside it would end the process before it does.
  if (Taken <= 0 || Taken == gettid() || (Process != 0 && Process != getpid()) ||
      RoadExiter.load() == gettid())
    return;
  WaitForTheEnd();
}

namespace {

// What the program wrote to its standard streams is written out, unless
// another thread holds a stream (it may have failed inside the library):
// no wait for it.
void WriteOutStandardStreams() {
  for (FILE* Stream : {stdout, stderr})
    if (ftrylockfile(Stream) == 0) {
      fflush_unlocked(Stream);
      funlockfile(Stream);
    }
}

} // namespace

void ExitForFatalRoad(int ExitCode) {
  RoadExiter = gettid();
  // The normal exit on the main thread, but once: a road taken in an exit
  // (in a handler, a static destructor, a library's clean-up) ends the
  // process here, as on any other thread.
  if (gettid() == getpid() && !ExitBegun)
    std::exit(ExitCode);
  WriteOutStandardStreams();
  _exit(ExitCode);
}

namespace {

// The last hold of the normal exit, which the C library runs after all
// else of the exit: the program's exit handlers and static destructors,
// then the dynamic loader's finalization, where every library's own
// clean-up runs (the C++ library's, Qt's, ICU's, some 60 libraries, for
// 1 to 20 ms, up to 100 ms on a busy machine). A road that another thread
// took, then or before, is waited for, and so is its end, whatever the
// ending freed meanwhile (the roads read nothing that it frees). Once past
// it, the exit is the end: the C library writes out what is left of the
// streams (written out here first, so that a slow reader of them holds the
// exit before the hold, not after it) and ends the process, which took 24
// microseconds in the median, less than 55 in 19 ends of 20 and 0.9 ms at
// most, measured on a busy machine; a road that another thread takes then
// waits for that end, unreported. (A road is taken once its error reaches
// its handler: a crash's some 30 to 50 microseconds after the fault, an
// escaping exception's only once it is unwound, up to a few milliseconds
// after its throw.)
void HoldAtTheEnd(int, void*) {
  WriteOutStandardStreams();
  const pid_t Self = gettid();
  pid_t None = 0;
  if (Reporter.compare_exchange_strong(None, -Self)) {
    ReportProcess = getpid();
    return;
  }
  HoldForFatalRoad();
}

// Destroyed as a thread_local object of the main thread is: at the very
// start of its exit, before every exit handler. Called too by every exit
// that the dynamic loader binds (below), on whichever thread.
void MarkExitBegun(void*) {
  ExitBegun = true;
}

// Run by the dynamic loader before every library's constructors and before
// the C library's start registers the loader's finalization with the exit:
// the exit's handlers run in the reverse order of their registration, so
// the hold registered here runs after that finalization, last of all. Only
// an executable's list of such functions is run, never a library's: this
// object is linked into every program that takes a fatal road, as its
// roads call it. The mark of the main thread's exit is registered as a
// thread_local object's destructor is (with an address of this program,
// which stays loaded for it), first of the main thread's, so that it runs
// before every exit handler; the exit destroys the thread_local objects
// that the main thread made since (a library's) before it, so the program
// places it anew as its application ends (MarkMainExitAheadOfItsObjects).
void PlaceMainExitMark() {
  __cxxabiv1::__cxa_thread_atexit(&MarkExitBegun, nullptr, &ExitBegun);
}

void FindLibraryExit() {
  LibraryExit = reinterpret_cast<TExit>(dlsym(RTLD_NEXT, "exit"));
}

void PlaceTheLastHold(int, char**, char**) {
  FindLibraryExit();
  on_exit(&HoldAtTheEnd, nullptr);
  PlaceMainExitMark();
}

using TPreinit = void (*)(int, char**, char**);
__attribute__((section(".preinit_array"), used)) const TPreinit LastHoldPlacer = &PlaceTheLastHold;

} // namespace

void MarkMainExitAheadOfItsObjects() {
  // The exit runs the thread_local destructors of the thread that calls
  // it, and the mark is of the main thread's.
  if (gettid() == getpid())
    PlaceMainExitMark();
}

void MarkFatalReportProgress() {
  if (ReportsHere())
    MarkProgress();
}

void SetFatalRoadReportEnded() {
  if (!ReportsHere())
    return;
  // The way out has its time from here.
  MarkProgress();
  ReportRunning = false;
}

unsigned FatalReportCeilingSeconds() {
  const char* Value = std::getenv(FatalReportCeilingVariable);
  unsigned Seconds = 0;
  if (Value == nullptr)
    return DefaultFatalReportCeilingSeconds;
  const char* End = Value + std::strlen(Value);
  const std::from_chars_result Read = std::from_chars(Value, End, Seconds);
  return Read.ec == std::errc() && Read.ptr == End && Seconds > 0
             ? Seconds
             : DefaultFatalReportCeilingSeconds;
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
  HoldWhileEnding();
  if (mkdir(Path, 0700) == 0) {
    MarkProgress();
    return true;
  }
  const int Error = errno;
  struct stat Status {};
  const bool Folder = stat(Path, &Status) == 0 && S_ISDIR(Status.st_mode);
  MarkProgress();
  if (Folder)
    return true;
  errno = Error == EEXIST ? ENOTDIR : Error;
  return false;
}

namespace {

// Fills Size bytes at At from the system's source; false where it is refused.
bool DrawFromSystem(char* At, std::size_t Size) {
  while (Size > 0) {
    const ssize_t Drawn = getrandom(At, Size, 0);
    if (Drawn < 0 && errno == EINTR)
      continue;
    if (Drawn <= 0)
      return false;
    At += Drawn;
    Size -= static_cast<std::size_t>(Drawn);
  }
  return true;
}

bool DrawFromDevice(char* At, std::size_t Size) {
  const int Device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (Device < 0)
    return false;
  std::size_t Got = 0;
  for (std::size_t Read; Got < Size && (Read = ReadSome(Device, At + Got, Size - Got)) > 0;)
    Got += Read;
  close(Device);
  return Got == Size;
}

// A mix of what differs from call to call and from process to process.
std::uint64_t Mixed() {
  static std::atomic<std::uint64_t> Count{0};
  timespec Real{}, Steady{};
  clock_gettime(CLOCK_REALTIME, &Real);
  clock_gettime(CLOCK_MONOTONIC, &Steady);
  std::uint64_t Value = std::uint64_t(Real.tv_sec) * 1000000000 + std::uint64_t(Real.tv_nsec);
  Value ^= (std::uint64_t(Steady.tv_nsec) << 32) ^ std::uint64_t(Steady.tv_sec);
  Value ^= std::uint64_t(getpid()) << 40 ^ std::uint64_t(gettid()) << 20;
  Value ^= reinterpret_cast<std::uintptr_t>(&Real) ^ ++Count * 0x9E3779B97F4A7C15;
  // The finish of splitmix64: every bit of the input reaches every bit.
  Value = (Value ^ (Value >> 30)) * 0xBF58476D1CE4E5B9;
  Value = (Value ^ (Value >> 27)) * 0x94D049BB133111EB;
  return Value ^ (Value >> 31);
}

} // namespace

std::uint64_t DrawRandomAtFatalSignal() {
  std::uint64_t Value = 0;
  char* At = reinterpret_cast<char*>(&Value);
  if (DrawFromSystem(At, sizeof Value) || DrawFromDevice(At, sizeof Value))
    return Value;
  return Mixed();
}

namespace {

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

// Puts the file From at To where nothing is at To, else EEXIST. Where the
// file system renames only over what is there, To becomes a second name of
// From, whose own name then goes; where it takes no second names either, To
// is claimed first by an empty file made exclusively, which From replaces.
bool PlaceWithoutReplacing(const char* From, const char* To) {
  if (renameat2(AT_FDCWD, From, AT_FDCWD, To, RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  if (link(From, To) == 0) {
    unlink(From);
    return true;
  }
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  const int Claim = open(To, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Claim < 0)
    return false;
  close(Claim);
  if (rename(From, To) == 0)
    return true;
  const int Error = errno;
  unlink(To);
  errno = Error;
  return false;
}

} // namespace

int CreateFileAtFatalSignal(const char* Path) {
  HoldWhileEnding();
  const char* Slash = std::strrchr(Path, '/');
  const std::size_t Folder = Slash != nullptr ? static_cast<std::size_t>(Slash - Path) + 1 : 0;
  if (Folder >= sizeof NewFile) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(NewFile, Path, Folder);
  const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  // A name that another file has: another number.
  for (int Attempt = 0; Attempt < 16; ++Attempt) {
    const std::uint64_t Number = DrawRandomAtFatalSignal();
    if (!PutSiblingName(Path + Folder, static_cast<std::uint32_t>(Number), NewFile + Folder,
                        sizeof NewFile - Folder)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    MakingFile = true;
    const int File = open(NewFile, Flags, 0600);
    if (File >= 0) {
      MarkProgress();
      return File;
    }
    const int Error = errno;
    MakingFile = false;
    MarkProgress();
    if (Error != EEXIST) {
      errno = Error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool WriteFileAtFatalSignal(int File, const char* Data, std::size_t Size) {
  HoldWhileEnding();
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
  MarkProgress();
  return true;
}

bool FinishFileAtFatalSignal(int File) {
  HoldWhileEnding();
  // Written through to the device before it takes the report's place.
  bool Written = fdatasync(File) == 0;
  int Error = errno;
  MarkProgress();
  if (close(File) != 0 && Written) {
    Written = false;
    Error = errno;
  }
  if (Written)
    return true;
  RemoveUnfinishedFile();
  errno = Error;
  return false;
}

bool PlaceFileAtFatalSignal(const char* Path) {
  HoldWhileEnding();
  if (!MakingFile) {
    errno = ENOENT;
    return false;
  }
  if (std::strlen(Path) >= sizeof PlacedFile) {
    DiscardFileAtFatalSignal(-1);
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(PlacedFile, Path);
  if (!PlaceWithoutReplacing(NewFile, Path)) {
    const int Error = errno;
    if (Error != EEXIST)
      DiscardFileAtFatalSignal(-1);
    MarkProgress();
    errno = Error;
    return false;
  }
  FilePlaced = true;
  MakingFile = false;
  MarkProgress();
  Step = TStep::SyncingFolder;
  SyncFolderOf(Path);
  Step = TStep::Making;
  MarkProgress();
  return true;
}

void DiscardFileAtFatalSignal(int File) {
  if (File >= 0)
    close(File);
  RemoveUnfinishedFile();
}

namespace {

// The most variables of the environment that a program started here gets.
constexpr std::size_t MaxEnvironment = 4096;

// This process's environment with Variable in place of any of its name, in
// a buffer of the child's own.
char** EnvironmentWith(const char* Variable) {
  if (Variable == nullptr)
    return environ;
  static char* Environment[MaxEnvironment + 1];
  const char* Equals = std::strchr(Variable, '=');
  const std::size_t Name = Equals != nullptr ? static_cast<std::size_t>(Equals - Variable) + 1 : 0;
  std::size_t Count = 0;
  Environment[Count++] = const_cast<char*>(Variable);
  for (char** Entry = environ; Entry != nullptr && *Entry != nullptr && Count < MaxEnvironment;
       ++Entry)
    if (Name == 0 || std::strncmp(*Entry, Variable, Name) != 0)
      Environment[Count++] = *Entry;
  Environment[Count] = nullptr;
  return Environment;
}

// The child of a start, up to the program: it tells through descriptor 3
// that it reached the program's run (a byte) and, where that failed, why.
[[noreturn]] void RunInChild(const char* Path, const char* Variable, const int (&Pipe)[2]) {
  // The program's handlers are not the child's: a fatal signal here ends it,
  // and its parent tells so, instead of waiting for a report of its own.
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  for (const int Number : HandledSignals)
    sigaction(Number, &Default, nullptr);
  sigset_t None;
  sigemptyset(&None);
  sigprocmask(SIG_SETMASK, &None, nullptr);
  close(Pipe[0]);
  // The pipe stays open until the program runs; nothing else does.
  dup2(Pipe[1], 3);
  close_range(4, ~0U, 0);
  fcntl(3, F_SETFD, FD_CLOEXEC);
  // A pipe or socket that took the program's standard streams ("glossdesk
  // 2>&1 | tee log") is let go: the reporter, whose window stays up until
  // the user closes it, would keep the reader from its end. A terminal or a
  // file stays.
  const int Nothing = open("/dev/null", O_RDWR);
  if (Nothing >= 0) {
    for (int Stream = 0; Stream <= 2; ++Stream) {
      struct stat Status {};
      if (Stream != Nothing && fstat(Stream, &Status) == 0 &&
          (S_ISFIFO(Status.st_mode) || S_ISSOCK(Status.st_mode)))
        dup2(Nothing, Stream);
    }
    if (Nothing > 3)
      close(Nothing);
  }
  char* const Arguments[] = {const_cast<char*>(Path), nullptr};
  char** const Environment = EnvironmentWith(Variable);
  const char Reached = 1;
  (void)!write(3, &Reached, 1);
  execve(Path, Arguments, Environment);
  const int Error = errno;
  (void)!write(3, &Error, sizeof Error);
  _exit(127);
}

} // namespace

TFatalStart StartProcessAtFatalSignal(const char* Path, const char* Variable) {
  HoldWhileEnding();
  Step = TStep::Starting;
  MarkProgress();
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0)
    return TFatalStart::Failed;
  // _Fork, unlike fork, takes none of the C library's locks (the heap's
  // among them), which the thread that failed may hold.
  const pid_t Child = _Fork();
  if (Child == 0)
    RunInChild(Path, Variable, Pipe);
  const int Error = errno;
  close(Pipe[1]);
  if (Child < 0) {
    close(Pipe[0]);
    errno = Error;
    return TFatalStart::Failed;
  }
  StartingChild = Child;
  char Told[1 + sizeof(int)];
  std::size_t Got = 0;
  while (Got < sizeof Told) {
    const ssize_t Read = read(Pipe[0], Told + Got, sizeof Told - Got);
    if (Read < 0 && errno == EINTR)
      continue;
    if (Read <= 0)
      break;
    Got += static_cast<std::size_t>(Read);
  }
  close(Pipe[0]);
  StartingChild = 0;
  MarkProgress();
  // Nothing told: the child ended before it got to the program.
  if (Got == 0) {
    waitpid(Child, nullptr, 0);
    return TFatalStart::Crashed;
  }
  if (Got == sizeof Told) {
    waitpid(Child, nullptr, 0);
    int Failure = 0;
    std::memcpy(&Failure, Told + 1, sizeof Failure);
    errno = Failure;
    return TFatalStart::Failed;
  }
  return TFatalStart::Started;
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

// Every call of exit that the dynamic loader binds (the program's own, a
// library's: Qt's where its display connection breaks) comes here, before
// the C library's exit: a fatal road taken in that exit, in a thread_local
// object's destructor or a handler, then ends the process at once instead
// of calling exit a second time. The C library's own call as main returns
// is bound within it: the mark of the main thread's exit stands for that.
extern "C" void exit(int Code) noexcept {
  Platform::MarkExitBegun(nullptr);
  if (Platform::LibraryExit.load() == nullptr)
    Platform::FindLibraryExit();
  if (const Platform::TExit Next = Platform::LibraryExit.load())
    Next(Code);
  std::_Exit(Code);
}
