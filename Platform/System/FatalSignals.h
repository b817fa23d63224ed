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

// The time a report has from the first fatal signal; one that has not ended
// then is ended.
constexpr unsigned FatalReportSeconds = 10;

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
// with ExitCode, and one in another thread waits for that end. A report
// that has not ended FatalReportSeconds after the first fatal signal is
// ended then, with ExitCode too. Either way a report file not yet complete
// (CreateFileAtFatalSignal) is removed first, and the line of that end
// (SetFatalReportEndLines) is told. Installing again replaces
// Report. Builds with the sanitizers install nothing and return false: their
// own reports show where a fault is. There the environment variable
// GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS set to 1 installs the handler
// (the tests of the report use it).
bool InstallFatalSignalHandler(TFatalSignalReport Report, int ExitCode);

// The lines told on standard error where the handler ends a report: Crashed
// where a fatal signal came inside the report, TimedOut where its time ran
// out, while it had put no file in place; StartCrashed and StartTimedOut
// likewise once its file was in place (the reporter's start broke off).
// Each a whole line, prepared while the program is sound and kept as long
// as it runs; null tells nothing. The handler writes them as they are.
void SetFatalReportEndLines(const char* Crashed, const char* TimedOut, const char* StartCrashed,
                            const char* StartTimedOut);

// Another fatal road begins its report on the calling thread: from now on a
// fatal signal of another thread waits for that road's end, and one of this
// thread ends the process at once with the exit code, leaving what that
// road reported as it is. Until SetFatalRoadReportEnded the report is
// watched as the handler's own: the watchdog ends it FatalReportSeconds
// from here, a fatal signal inside it ends it at once, each with its line
// of SetFatalReportEndLines, and the new file that a replacement
// (Replacement.h) makes on this thread meanwhile is its file: removed when
// the report is ended so, and in place once the replacement placed it. The
// watchdog stays armed until the process ends, as the road ends it. Only
// the first road is taken; a later call does nothing.
void SetFatalRoadTaken();
// The report of the road taken on the calling thread has ended (it placed
// its file and started the reporter, or told why not): a fatal signal on the
// way out tells nothing.
void SetFatalRoadReportEnded();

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

// Removes the file at Path, or where Path's symbolic links lead (the links
// stay); true when nothing stands there afterwards.
bool RemoveFileAtFatalSignal(const char* Path);

// The one way the report's file is made: a new file, private to the user,
// beside the file Path names (where its symbolic links lead), under the name
// of a replacement's new file (Replacement.h), which a later replacement
// removes should it stay. -1 when it cannot be made. One at a time.
int CreateFileAtFatalSignal(const char* Path);
// Writes all of Data; false when the file took less.
bool WriteFileAtFatalSignal(int File, const char* Data, std::size_t Size);
// Closes the new file of CreateFileAtFatalSignal; where Keep, writes it
// through to the device and puts it in the place of the file it was made
// beside, else removes it. False when it was not put there (it is removed
// then).
bool CloseFileAtFatalSignal(int File, bool Keep);

// Starts the program at Path without arguments, without waiting for it, with
// this process's environment and no open files beyond the standard three.
// False when it could not be started, the program not run included.
bool StartProcessAtFatalSignal(const char* Path);

// The system's text of an error number, as strerror gives it in English.
const char* ErrorTextAtFatalSignal(int Error);

// The memory status as GetMemoryStatus gives it.
TMemoryStatus GetMemoryStatusAtFatalSignal();

} // namespace Platform
