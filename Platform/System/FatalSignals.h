#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/System/SystemInfo.h"

// Fatal signals: a crash (an access violation, a bus error, an arithmetic
// fault, an illegal instruction) or an abort reaches the program as a signal.
// The handler runs on a stack of its own, so that a stack overflow of the
// main thread is caught too, and calls the program's report; then the
// process ends. Everything here that runs inside the handler is safe there:
// it allocates nothing, takes no lock and calls only what the system allows
// in a signal handler.
namespace Platform {

// What happened, as the report puts it in words: each kind has its own text,
// and the address it names where the kind has one.
enum class TFatalSignalKind {
  StackOverflow,
  AccessNotMapped,  // no memory at the address
  AccessNotAllowed, // memory there, but not to be used this way
  AccessViolation,  // the address is not known (e.g. one no processor can form)
  BusNoStorage,     // nothing behind the address (a mapped file grown shorter)
  BusMisaligned,
  BusError,
  IntegerDivideByZero,
  IntegerOverflow,
  FloatDivideByZero,
  FloatOverflow,
  FloatUnderflow,
  FloatInexact,
  FloatInvalid,
  FloatSubscript,
  ArithmeticError,
  IllegalInstruction,
  Abort,        // the program aborted itself
  RaisedItself, // another fatal signal the program sent itself
  Sent,         // sent by another process (SenderId)
};

// The most return addresses a report lists.
constexpr std::size_t MaxReturnAddresses = 48;

// The watch of a report (below): a step of it that does not end within
// FatalReportSeconds ends it, and so does the whole of it where its file is
// not in place FatalReportCeilingSeconds() after it began. A report that is
// slow but goes on is kept up to that ceiling: its work is bounded (the
// report's file is), so each step ends or stalls, and the ceiling leaves
// the largest report time at a slow disk.
constexpr unsigned FatalReportSeconds = 10;
constexpr unsigned DefaultFatalReportCeilingSeconds = 300;
// The environment variable that sets another ceiling, in seconds (1 and
// up; the tests shorten it), read when the watch starts.
inline constexpr const char* FatalReportCeilingVariable = "GLOSSDESK_FATAL_REPORT_CEILING_SECONDS";
// The ceiling: DefaultFatalReportCeilingSeconds, or what
// FatalReportCeilingVariable sets.
unsigned FatalReportCeilingSeconds();

struct TFatalSignal {
  int Number = 0;
  const char* Name = ""; // "SIGSEGV"
  TFatalSignalKind Kind = TFatalSignalKind::Sent;
  std::uintptr_t Address = 0; // the address of the fault, where Kind has one
  bool HasAddress = false;
  int SenderId = 0;               // the sending process, for Sent
  std::uintptr_t Instruction = 0; // where the program was stopped
  // The return addresses of the stopped thread, innermost first, as far as
  // its chain of frame pointers can be followed and leads into code: the
  // walk ends at the first word that points into no executable part of the
  // process (a frame without a frame pointer leaves the chain to whatever
  // its registers held). A stop in no code (a call through a null pointer)
  // lists the function that called first. An address that stands several
  // times in a row (a recursion) is taken once, with the times, and is one
  // step of the walk's limit however deep the recursion went, so that the
  // walk reaches where it began. Those that the walk found beyond the first
  // MaxReturnAddresses are counted, not listed.
  std::uintptr_t ReturnAddresses[MaxReturnAddresses] = {};
  std::uint32_t ReturnAddressTimes[MaxReturnAddresses] = {};
  std::size_t ReturnAddressCount = 0;
  std::uint64_t ReturnAddressesLeftOut = 0;
};

// The report run inside the handler. It may use only what this header offers
// for the handler, and must not return to anything else of the program.
using TFatalSignalReport = void (*)(const TFatalSignal& Signal);

// Installs the handler of SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, with
// an alternate stack for the calling thread (the main thread, at start):
// a stack overflow of any other thread ends the process by the system,
// unreported. The handler runs Report once and ends the process with
// ExitCode; a second fatal signal while it runs ends the process at once
// with ExitCode, and one in another thread waits for that end. The report is
// watched (StartFatalReportWatch, which this starts first): a report that
// stalls or overruns is ended by the watch with ExitCode, its line
// (SetFatalReportEndLines) told first, then the report's file not yet in
// place (CreateFileAtFatalSignal) removed. Installing again replaces
// Report. Builds with the sanitizers install nothing and return false: their
// own reports show where a fault is. There the environment variable
// GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS set to 1 installs the handler
// (the tests of the report use it).
bool InstallFatalSignalHandler(TFatalSignalReport Report, int ExitCode);

// Starts the watch of a report: a thread of its own, which takes no signal
// and sleeps until a report begins. It does not rely on the reporting
// thread: one blocked in the kernel (a hung file system), where a signal
// would stay pending, is ended all the same. A process made by fork has
// none until it starts its own; a crash there is then not watched. False,
// with errno, where the thread cannot be started.
bool StartFatalReportWatch();

// A line of the watch's end that names where the report's file is: Before,
// the file's path, then After.
struct TLineAroundFile {
  const char* Before = nullptr;
  const char* After = nullptr;
};

// The lines told on standard error where a report is ended, each a whole
// line (or one around the file's path), prepared while the program is sound
// and kept as long as it runs; a null line tells nothing. Before the report's
// file is in place: Crashed where a fatal signal came inside it, Stalled
// where a step of it did not end within FatalReportSeconds, Overtime where it
// did not end within FatalReportCeilingSeconds. Once it is in place: a
// crash (StartCrashed), the write of its folder to the disk that did not end
// (SyncStalled), the reporter's start that did not end (StartStalled).
struct TFatalReportEndLines {
  const char* Crashed = nullptr;
  const char* Stalled = nullptr;
  const char* Overtime = nullptr;
  TLineAroundFile StartCrashed;
  TLineAroundFile SyncStalled;
  TLineAroundFile StartStalled;
};
// Lines must stay as long as the program runs.
void SetFatalReportEndLines(const TFatalReportEndLines* Lines);

// How a fatal road's taking went (SetFatalRoadTaken).
enum class TFatalRoadTaking {
  First, // the calling thread's report is the process's one
  Again, // the calling thread took a fatal road before, or runs the end of
         // one (its report or its way out failed fatally): it must end the
         // process at once
};
// Another fatal road begins its report on the calling thread: from now on a
// fatal signal of another thread waits for that road's end, and one of this
// thread ends the process at once with the exit code, leaving what that
// road reported as it is. Where another thread took a fatal road first (a
// crash's report or another road's), or its normal exit has passed its last
// hold (HoldForFatalRoad), this never returns: the calling thread waits,
// writing nothing, for the end that the other one brings.
// Until SetFatalRoadReportEnded the report is watched as the handler's
// own: the watch ends it where it stalls or overruns, a fatal signal inside
// it ends it at once, each with its line of SetFatalReportEndLines, and its
// file made by CreateFileAtFatalSignal is removed unless it was placed.
// Once the report has ended, the way out of the process (its exit
// handlers) has FatalReportSeconds; the watch then ends the process
// without a line.
TFatalRoadTaking SetFatalRoadTaken();
// A step of the report of the road taken on the calling thread has ended
// (a part of its text composed or counted): the watch counts its time
// afresh. Nothing where no report runs on this thread.
void MarkFatalReportProgress();
// The report of the road taken on the calling thread has ended (it placed
// its file and started the reporter, or told why not): a fatal signal on the
// way out tells nothing.
void SetFatalRoadReportEnded();

// The calling thread's id in the system, as the report's watch knows threads.
int GetOwnThreadId();
// Whether the thread ThreadId (GetOwnThreadId) waits for the end of a fatal
// road that another thread took, taking no further step of its own: it took
// a road itself or a fatal signal came to it meanwhile, or HoldForFatalRoad
// holds it. Safe in the handler.
bool IsHeldByFatalRoad(int ThreadId);
// Where another thread has taken a fatal road, the calling thread waits for
// the end that one brings, as a road of its own would, and this never
// returns; at once it returns where no other thread has taken one, or where
// the calling thread runs that road's own end (ExitForFatalRoad), which no
// other thread's exit may pass. The normal exit holds so at its very end,
// after the program's exit handlers and static destructors and after every
// library's own clean-up (the dynamic loader's finalization), and from
// there on a road that another thread takes waits for that exit: a road
// taken at any moment of the ending but its last few microseconds, in
// which the C library writes out the streams and ends the process, ends
// the process itself, with its report and its code, once, and what a road
// reads must not be freed by the ending (a static object that a road reads
// is never destroyed).
void HoldForFatalRoad();
// The end of the process for the fatal road taken, once its report has
// ended: the exit under way is then that road's, which the holds let pass;
// a fatal error on the thread that runs it ends the process at once, as
// one on the road's own way out does (SetFatalRoadTaken gives Again).
// On the process's main thread, the normal exit with ExitCode (exit
// handlers and static destructors run there, on one thread), unless an
// exit runs already: the road came in it, or in one that a library called
// (every call of exit that the dynamic loader binds is marked so in this
// program), and exit is not called a second time. Elsewhere, and there,
// the standard streams are written out, unless another thread holds one,
// and the process ends at once with ExitCode, none of the exit's handlers
// run: they would run beside the main thread's own code, or again.
[[noreturn]] void ExitForFatalRoad(int ExitCode);
// Where the calling thread is the process's main thread, the mark of its
// exit's beginning that ExitForFatalRoad reads is placed anew, ahead of the
// thread_local objects that the thread has made so far (a library's, made
// while the program ran): the exit that the C library calls as main
// returns, which is bound within it, destroys those after the mark, and a
// road taken in one of them ends the process at once. Called once the
// program's libraries have done their work (the application's end).
void MarkMainExitAheadOfItsObjects();

// Classifies a signal from what the system tells of it: its number, its code
// (si_code), the faulting address, the stopped thread's stack pointer, the
// sending process and this one. Safe in the handler.
TFatalSignalKind ClassifyFatalSignal(int Number, int Code, std::uintptr_t Address,
                                     std::uintptr_t StackPointer, int SenderId, int OwnId);

// ---- For the report, inside the handler -----------------------------------
// Each function that can fail leaves the system's reason in errno.

// The module (executable or shared library, as mapped when the fatal signal
// came, those loaded late included) whose code holds Address: its file's
// name without folder, and Address as an offset from where the module is
// loaded. False when no module's code holds it (and outside a handler).
bool FindModuleAtFatalSignal(std::uintptr_t Address, const char*& Name, std::uintptr_t& Offset);

// Creates the folder (private to the user) unless it exists; true when it
// exists afterwards.
bool CreateFolderAtFatalSignal(const char* Path);

// A random number from the system's source; where that is refused (an older
// sandbox's filter answers ENOSYS), from /dev/urandom, else mixed from the
// clocks, the process and a count. The names made of it are kept unique
// by their exclusive creation, not by the number.
std::uint64_t DrawRandomAtFatalSignal();

// The one way the report's file is made: a new file, private to the user,
// in the folder of Path, under the name of a replacement's new file of
// Path's (Replacement.h) with a random number, drawn anew where a file of
// that name is there. Known to the watch from before the call that makes it:
// a report ended inside that call leaves nothing of it. -1 when it cannot be
// made. One at a time.
int CreateFileAtFatalSignal(const char* Path);
// Writes all of Data; false when the file took less.
bool WriteFileAtFatalSignal(int File, const char* Data, std::size_t Size);
// Writes the new file of CreateFileAtFatalSignal through to the device and
// closes it; false (the file removed) where that fails.
bool FinishFileAtFatalSignal(int File);
// Puts the finished new file at Path where nothing is there: EEXIST where
// something is (that stays, and so does the new file, for another name);
// any other failure removes the new file. Once it is there, writes Path's
// folder through to the device, where it can, so that the file stays.
bool PlaceFileAtFatalSignal(const char* Path);
// Closes File where it is one (-1 for none) and removes the new file where
// it was not placed.
void DiscardFileAtFatalSignal(int File);

// How a start of StartProcessAtFatalSignal ended.
enum class TFatalStart {
  Started, // the program runs
  Failed,  // it could not be started (errno tells why), the program not run included
  Crashed, // the child made for it ended by a signal before it ran the program
};
// Starts the program at Path without arguments, without waiting for it,
// with this process's environment and, where Variable ("NAME=value") is not
// null, that variable in place of any of its name; with no open files beyond
// the standard three. The child made for it takes the default action of
// every fatal signal until it runs the program: one that crashes there ends,
// and is told at once (Crashed), instead of waiting for a report of its own.
TFatalStart StartProcessAtFatalSignal(const char* Path, const char* Variable);

// The system's text of an error number, as strerror gives it in English.
const char* ErrorTextAtFatalSignal(int Error);

// The memory status as GetMemoryStatus gives it.
TMemoryStatus GetMemoryStatusAtFatalSignal();

} // namespace Platform
