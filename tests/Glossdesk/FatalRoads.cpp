// Trips one fatal road of the editor, named by the first argument, with the
// editor's real failure hooks. Run as a child process by FatalRoadsTest.
#undef NDEBUG
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/FatalSignals.h"
#include "Platform/System/Process.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/SlowText.h"

namespace Roads {

DECLARE_EXCEPTION_CLASS(ERoadError, "Roads::ERoadError");

namespace {
// A library exception whose C++ spelling ("Roads::(anonymous
// namespace)::ELocalError") is not its name constant.
DECLARE_EXCEPTION_CLASS(ELocalError, "Roads::ELocalError");
} // namespace

class EAccessViolation : public std::exception {
public:
  const char* what() const noexcept override { return ""; }
};

[[noreturn]] void InvalidOp(const std::string& Message) {
  TRACK("InvalidOp");
#line 700
  THROW_EXCEPTION(ERoadError, Message, "TRoadImpl::InvalidOp");
}

void ThrowsThroughNoexcept() noexcept {
  InvalidOp("no way out");
}

[[noreturn]] void ThrowPlain(const std::string& Message) {
  throw std::runtime_error(Message);
}

void ThrowsPlainThroughNoexcept(const std::string& Message) noexcept {
  ThrowPlain(Message);
}

// The crashes are the processor's and the system's, not the sanitizers'
// findings: these functions are not watched.
#define UNWATCHED __attribute__((no_sanitize("address", "undefined"), noinline))

// Values the compiler cannot know: a fault it could see coming it would be
// free to leave out, and the road with it.
int* volatile Null = nullptr;
volatile int One = 1;
volatile int Zero = 0;
volatile int Quotient = 0;

UNWATCHED void WriteThroughNull() {
  *Null = 1;
}

UNWATCHED void ReadPastTheEndOfAMappedFile() {
  // One page mapped of an empty file: nothing stands behind it.
  FILE* File = std::tmpfile();
  const long Page = sysconf(_SC_PAGESIZE);
  void* Mapped =
      mmap(nullptr, static_cast<std::size_t>(Page), PROT_READ, MAP_SHARED, fileno(File), 0);
  if (Mapped == MAP_FAILED)
    std::exit(10);
  Quotient = *static_cast<volatile char*>(Mapped);
}

UNWATCHED void DivideByZero() {
  Quotient = One / Zero;
}

volatile int DepthLimit = INT_MAX;

// What a buffer handed to it becomes the compiler cannot know: the buffer
// stays in its frame whole.
void (*volatile Opaque)(volatile char*) = [](volatile char*) {};

// Keeps Value in a register the compiler cannot see into: a call whose
// result goes through it stays a call, neither a jump nor a loop.
__attribute__((always_inline, no_sanitize("address", "undefined"))) inline int Kept(int Value) {
  asm volatile("" : "+r"(Value));
  return Value;
}

// A recursion of frames of 512 bytes and more.
UNWATCHED int Recurse(int Depth) {
  volatile char Frame[512];
  Opaque(Frame);
  Frame[0] = static_cast<char>(Depth);
  if (Depth == DepthLimit)
    return Frame[0];
  return Recurse(Depth + 1) + Frame[0];
}

// A recursion of the smallest frames a call takes: a return address, a
// frame pointer, its argument.
UNWATCHED int RecurseSmall(int Depth) {
  if (Depth == DepthLimit)
    return Depth;
  return Kept(RecurseSmall(Depth + 1));
}

// Overflows a stack of Size bytes, as far as the hard limit lets it grow.
UNWATCHED void OverflowTheStack(int (*Recursion)(int), rlim_t Size = rlim_t(8) << 20) {
  // However large the stack may grow here, the recursion outgrows it.
  rlimit Limit{};
  getrlimit(RLIMIT_STACK, &Limit);
  if (Limit.rlim_max != RLIM_INFINITY && Limit.rlim_max < Size)
    std::exit(14);
  Limit.rlim_cur = Size;
  setrlimit(RLIMIT_STACK, &Limit);
  Quotient = Recursion(0);
}

// Two functions that call each other Depth times down, then fault: no
// return address stands twice in a row.
UNWATCHED int Pong(int Depth);

UNWATCHED int Ping(int Depth) {
  if (Depth == 0) {
    WriteThroughNull();
    return 0;
  }
  return Kept(Pong(Depth - 1));
}

UNWATCHED int Pong(int Depth) {
  return Kept(Ping(Depth));
}

// Tells the test that the road has come to the point it waits for.
void SayReady() {
  if (const char* Marker = std::getenv("ROADS_READY_MARKER"))
    if (FILE* File = std::fopen(Marker, "w"))
      std::fclose(File);
}

// The report's file, as the real report makes it, for the reports below.
char ReportFile[4096];

void PrepareReportFile() {
  const std::string Name = Faultpost::GetParamsFileName().GetFileName();
  Name.copy(ReportFile, sizeof ReportFile - 1);
}

// A report that makes its file and writes a part of it, then breaks off.
void BeginReport() {
  const int File = Platform::CreateFileAtFatalSignal(ReportFile);
  if (File < 0)
    _exit(11);
  Platform::WriteFileAtFatalSignal(File, "<?xml", 5);
}

UNWATCHED void FaultingReport(const Platform::TFatalSignal&) {
  BeginReport();
  WriteThroughNull();
}

void BlockingReport(const Platform::TFatalSignal&) {
  BeginReport();
  for (;;)
    pause();
}

#if defined(__x86_64__)
// Faults with the frame pointer at Frame, as a function that keeps none
// leaves it to whatever its caller's frame holds there.
UNWATCHED void FaultWithFramePointer(std::uintptr_t* Frame) {
  asm volatile("movq %0, %%rbp\n\t"
               "xorl %%eax, %%eax\n\t"
               "movl (%%rax), %%eax"
               :
               : "r"(Frame)
               : "rax", "memory");
}
#endif

// The roads that end by a failed check, an assertion or an exception.
void TripByError(const std::string& Road) {
  if (Road == "invariant" || Road == "report-fails")
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  if (Road == "invariant-on-exit") {
    // A hook on the way out of another's report.
    std::atexit([] { InvariantTest("false", "on the way out", "F", "Module", 13); });
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "invariant-huge") {
    // A message of 9,000 lines of 1,024 characters: more than the reporter
    // reads.
    std::string Message;
    for (int Line = 1; Line <= 9000; ++Line) {
      const std::string Start = std::to_string(Line) + ":";
      Message += (Line > 1 ? "\n" : "") + Start + std::string(1024 - Start.size(), 'x');
    }
    InvariantTest("false", Message, "F", "Module", 12);
  }
  if (Road == "invariant-mixed-separators")
    InvariantTest("MValue->Value!=NULL", "Trying to access an deallocated object.",
                  "TSafePointer<T>::operator ->", "..\\..\\..\\Include\\Cpp\\Utils/SafePointer",
                  120);
  if (Road == "assert") {
    const void* p = nullptr;
#line 500
    ASSERT(p != 0);
  }
  if (Road == "c-assert") {
    const int n = 0;
#line 600
    assert(n == 1);
  }
  if (Road == "invariant-after-caught") {
    try {
      InvalidOp("caught and done with");
    } catch (const ERoadError&) {
    }
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "terminate-library")
    InvalidOp("road blocked");
  if (Road == "terminate-anonymous") {
#line 800
    THROW_EXCEPTION(ELocalError, "local trouble", "TLocal::Raise");
  }
  if (Road == "invariant-malformed")
    InvariantTest("c", "caf\xE9", "F", "f", 1);
  if (Road == "terminate-noexcept")
    ThrowsThroughNoexcept();
  if (Road == "terminate-std") {
    try {
      InvalidOp("caught and done with");
    } catch (const ERoadError&) {
    }
    throw std::runtime_error("plain failure");
  }
  if (Road == "terminate-int")
    throw 42;
  if (Road == "terminate-direct")
    std::terminate();
  if (Road == "terminate-direct-after-caught") {
    try {
      InvalidOp("caught and done with");
    } catch (const ERoadError&) {
    }
    std::terminate();
  }
  if (Road == "invariant-crash-on-exit") {
    std::atexit(WriteThroughNull); // a crash on the way out
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "application-exception")
    // As the main window's handler of an exception that reached the
    // application object ends.
    EndWithFatalReport(
        [] {
          const EAccessViolation E;
          return ComposeVCLExceptionText(E.what(), Faultpost::GetTypeName(typeid(E)));
        },
        &Glossdesk::GetProgramInfo);
}

// What a road of a report of any size is offered: an 80 MB trace (40,000
// entries deep, of 2,000 bytes each) or a 60 MB message (61,440 lines of
// 1,024 bytes). Kept alive to the end, as the program's own would be.
std::vector<std::unique_ptr<Tracker::TTracker>> DeepEntries;

void OfferAHugeTrace() {
  const std::string Details(2000, 'd');
  for (int Entry = 0; Entry < 40000; ++Entry)
    DeepEntries.emplace_back(new Tracker::TTracker("Deep", SOURCE_MODULE_NAME, __LINE__, Details));
}

std::string HugeMessage(std::size_t Lines = 61440) {
  std::string Message(Lines * 1024, 'm');
  for (std::size_t Line = 1; Line <= Lines; ++Line)
    Message[Line * 1024 - 1] = '\n';
  Message.replace(0, 2, "1:");
  const std::string Last = std::to_string(Lines) + ":";
  Message.replace((Lines - 1) * 1024, Last.size(), Last);
  return Message;
}

// The roads of a report of any size: "<road>-huge-trace" and
// "<road>-huge-message" for the exception that reaches the application
// object, an assertion, an invariant, terminate and a crash (which takes the
// huge text as its trace's newest entry: the one text of the program that a
// crash's report takes).
// "<road>-large-message" offers 256 KiB (256 lines): a report of a few
// writes of its buffer.
void TripHuge(const std::string& Road) {
  const bool Trace = Road.ends_with("-huge-trace");
  const bool Large = Road.ends_with("-large-message");
  if (!Trace && !Large && !Road.ends_with("-huge-message"))
    return;
  const std::string Kind = Road.substr(0, Road.rfind(Large ? "-large-" : "-huge-"));
  const std::string Message = Trace ? std::string("huge trace") : HugeMessage(Large ? 256 : 61440);
  if (Trace)
    OfferAHugeTrace();
  // The newest entry of the trace, but a hook's.
  TRACK("Huge", Kind == "segv" ? Message : std::string());
  if (Kind == "exception")
    EndWithFatalReport([&] { return ComposeVCLExceptionText(Message, "Roads::EHuge"); },
                       &Glossdesk::GetProgramInfo);
  if (Kind == "assert")
    _assert(Message.c_str(), SOURCE_MODULE_NAME, __LINE__);
  if (Kind == "invariant")
    InvariantTest("false", Message, "F", "Module", 12);
  if (Kind == "terminate")
    throw std::runtime_error(Message);
  if (Kind == "segv")
    WriteThroughNull();
}

// A text of 2 MiB offered as a C string or as a view, read slowly (32
// blocks, 0.4 s each: 12.8 s in all, more than the watch gives a step of a
// report) or, from its fifth block on, never: "slow-<road>", "hung-<road>"
// for an assertion, an exception escaping a thread, one that reaches the
// program's top-level catch ("-caught", in main) and a view of the text
// (the exception that reaches the application object, as its handler ends).
constexpr std::size_t SlowTextSize = std::size_t(2) << 20;
const char* SlowText = nullptr;

class ESlow : public std::exception {
public:
  const char* what() const noexcept override { return SlowText; }
};

void TripSlow(const std::string& Road) {
  const bool Slow = Road.starts_with("slow-");
  if (!Slow && !Road.starts_with("hung-"))
    return;
  std::string Reason;
  SlowText = TestSupport::MakeSlowText(SlowTextSize, std::chrono::milliseconds(400),
                                       Slow ? SIZE_MAX : 4, Reason);
  if (SlowText == nullptr) {
    std::fprintf(stderr, "%s\n", Reason.c_str());
    std::exit(16);
  }
  const std::string Kind = Road.substr(5);
  if (Kind == "assert")
    _assert(SlowText, SOURCE_MODULE_NAME, __LINE__);
  if (Kind == "thread")
    std::thread([] { throw ESlow(); }).join();
  if (Kind == "caught")
    throw ESlow();
  if (Kind == "view")
    EndWithFatalReport(
        [] { return ComposeVCLExceptionText(std::string_view(SlowText, SlowTextSize), "ESlow"); },
        &Glossdesk::GetProgramInfo);
}

// The roads that end by a signal, and the reports that fail or block.
void TripBySignal(const std::string& Road) {
  if (Road == "segv-null")
    WriteThroughNull();
  if (Road == "bus-mapped-file")
    ReadPastTheEndOfAMappedFile();
  if (Road == "fpe-divide")
    DivideByZero();
  if (Road == "ill-trap")
    __builtin_trap();
  if (Road == "stack-overflow")
    OverflowTheStack(Recurse);
  if (Road == "stack-overflow-small-frames")
    OverflowTheStack(RecurseSmall);
  // A program may give its stack more room than the usual 8 MiB.
  if (Road == "stack-overflow-small-frames-64-mib")
    OverflowTheStack(RecurseSmall, rlim_t(64) << 20);
  if (Road == "deep-segv")
    Quotient = Ping(5000);
  if (Road == "abort")
    std::abort();
  if (Road == "wait") {
    SayReady();
    for (;;)
      pause();
  }
  if (Road == "fault-in-handler") {
    PrepareReportFile();
    Platform::InstallFatalSignalHandler(FaultingReport, 3);
    SayReady();
    WriteThroughNull();
  }
  if (Road == "report-blocks") {
    PrepareReportFile();
    Platform::InstallFatalSignalHandler(BlockingReport, 3);
    // A second crash, while the report blocks, must not put its end off.
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      WriteThroughNull();
    }).detach();
    SayReady();
    WriteThroughNull();
  }
  if (Road == "late-module-segv" || Road == "late-module-null-call") {
    // A module loaded once the program stands, as a platform plugin is.
    const std::string Folder = Platform::GetOwnExecutablePath();
    void* Module = dlopen((Folder.substr(0, Folder.rfind('/') + 1) + LATE_MODULE).c_str(),
                          RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr)
      std::exit(12);
    const char* Function =
        Road == "late-module-segv" ? "FaultInLateModule" : "CallNothingInLateModule";
    reinterpret_cast<void (*)()>(dlsym(Module, Function))();
  }
#if defined(__x86_64__)
  if (Road == "frames-into-no-code") {
    // The frame below the fault returns into the program; the one below it
    // holds a word that leads into no code: the ASCII of "no code!".
    std::uintptr_t Frames[4];
    Frames[0] = reinterpret_cast<std::uintptr_t>(&Frames[2]);
    Frames[1] = reinterpret_cast<std::uintptr_t>(&TripBySignal) + 16;
    Frames[2] = reinterpret_cast<std::uintptr_t>(&Frames[2]);
    Frames[3] = 0x2165646f63206f6e;
    FaultWithFramePointer(Frames);
  }
#endif
  if (Road == "odd-trace-segv" || Road == "odd-trace-invariant") {
    // Details a CDATA section cannot hold as they are: its end, a byte that
    // starts no character, a control character, a CR LF.
    {
      TRACK("Odd", std::string("a]]>b\xff\x01"
                               "c\r\nd \xF0\x9F\x98\x80 \xF0\xA0\x80\x80"));
    }
    if (Road == "odd-trace-segv")
      WriteThroughNull();
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "long-trace-segv") {
    for (int Line = 0; Line < 600; ++Line) {
      TRACK("Long", std::string(10000, 'x'));
    }
    WriteThroughNull();
  }
}

// One of the kinds of fatal road, its texts naming Which ("first",
// "second"): a crash, an exception that reaches the application object, a
// failed invariant, a failed assertion, terminate.
void TakeRoad(const std::string& Kind, const std::string& Which) {
  // The report takes its texts as views: each thread's stay.
  static std::string Texts[2];
  std::string& Text = Texts[Which == "first" ? 0 : 1];
  Text = Which + " " + Kind;
  if (Kind == "signal")
    WriteThroughNull();
  if (Kind == "exception")
    EndWithFatalReport([&] { return ComposeVCLExceptionText(Text, "Roads::EAccessViolation"); },
                       &Glossdesk::GetProgramInfo);
  if (Kind == "invariant")
    InvariantTest("false", Text, "F", "Module", 12);
  if (Kind == "assertion")
    _assert(Text.c_str(), SOURCE_MODULE_NAME, 1);
  if (Kind == "terminate")
    ThrowsPlainThroughNoexcept(Text);
}

// "<first>+<second>": the first road on this thread; the second on another
// one once the file ROADS_SECOND_GATE stands (the test makes it while the
// first report is held), which makes ROADS_SECOND_MARKER just before it
// takes its road.
void TripTwo(const std::string& Road) {
  const std::size_t Plus = Road.find('+');
  const char* Gate = std::getenv("ROADS_SECOND_GATE");
  const char* Marker = std::getenv("ROADS_SECOND_MARKER");
  if (Plus == std::string::npos || Gate == nullptr || Marker == nullptr)
    return;
  static std::string Second;
  Second = Road.substr(Plus + 1);
  std::thread([Gate, Marker] {
    for (int Round = 0; Round < 12000 && access(Gate, F_OK) != 0; ++Round)
      usleep(10000);
    if (FILE* File = std::fopen(Marker, "w"))
      std::fclose(File);
    TakeRoad(Second, "second");
  }).detach();
  TakeRoad(Road.substr(0, Plus), "first");
}

void Trip(const std::string& Road) {
  TRACK("Trip");
  TripByError(Road);
  TripBySignal(Road);
  TripHuge(Road);
  TripTwo(Road);
  TripSlow(Road);
}

} // namespace Roads

namespace {

// Refuses the system call getrandom with ENOSYS from now on, in this process
// and what it starts, as an older sandbox's filter does; false where no
// filter can be installed.
bool RefuseGetrandom() {
  sock_filter Program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog Filter{static_cast<unsigned short>(sizeof Program / sizeof Program[0]), Program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Filter) == 0;
}

void WriteExitMarker() {
  if (const char* Marker = std::getenv("ROADS_EXIT_MARKER"))
    if (FILE* File = std::fopen(Marker, "w"))
      std::fclose(File);
}

// Tells the test the name the program gave its own report, whole or not at
// all, and waits for the test's gate where it sets one.
void TellOwnNameAndWait() {
  const char* Marker = std::getenv("ROADS_NAME_MARKER");
  const char* Name = std::getenv(Faultpost::ParamsFileVariable);
  if (Marker != nullptr && Name != nullptr) {
    const std::string Part = std::string(Marker) + ".part";
    if (FILE* File = std::fopen(Part.c_str(), "w")) {
      std::fputs(Name, File);
      std::fclose(File);
      std::rename(Part.c_str(), Marker);
    }
  }
  if (const char* Gate = std::getenv("ROADS_GATE"))
    for (int Round = 0; Round < 6000 && access(Gate, F_OK) != 0; ++Round)
      usleep(10000);
}

} // namespace

int main(int argc, char** argv) {
  // As a user runs it: without root's privileges over file permissions.
  if (std::getenv("ROADS_AS_A_USER") != nullptr && !TestSupport::DropFilePermissionPrivileges())
    return 13;
  if (std::getenv("ROADS_REFUSE_GETRANDOM") != nullptr && !RefuseGetrandom())
    return 15;
  Glossdesk::InstallFailureHooks();
  Glossdesk::SetCommandLine(argc, argv);
  TellOwnNameAndWait();
  std::atexit(WriteExitMarker);
  TRACK("main");
  const std::string Road = argc > 1 ? argv[1] : "";
  // A library exception that reaches the program's top-level catch, as the
  // editor's main has it.
  if (Road == "caught-library") {
    try {
      Roads::Trip("terminate-library");
    } catch (...) {
      TRACK("WinMain");
      EndWithCaughtException();
    }
  }
  if (Road == "slow-caught" || Road == "hung-caught") {
    try {
      Roads::Trip(Road);
    } catch (...) {
      TRACK("WinMain");
      EndWithCaughtException();
    }
  }
  Roads::Trip(Road);
  return 0;
}
