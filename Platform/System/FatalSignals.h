#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/System/SystemInfo.h"

// Fatal signals: a crash (an access violation, a bus error, an arithmetic
// fault, an illegal instruction) or an abort reaches the program as a signal
// where the system the program was designed for raises an exception. The
// handler runs on a stack of its own, so that a stack overflow is caught too,
// and calls the program's report; then the process ends. Everything here that
// runs inside the handler is safe there: it allocates nothing, takes no lock
// and calls only what the system allows in a signal handler.
namespace Platform {

// What a fatal signal is, as the exception codes of that system tell it.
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

// The most return addresses a report takes.
constexpr std::size_t MaxReturnAddresses = 48;

struct TFatalSignal {
  int Number = 0;
  const char* Name = ""; // "SIGSEGV"
  TFatalSignalKind Kind = TFatalSignalKind::Sent;
  std::uintptr_t Address = 0; // the address of the fault, where Kind has one
  bool HasAddress = false;
  int SenderId = 0;               // the sending process, for Sent
  std::uintptr_t Instruction = 0; // where the program was stopped
  // The return addresses of the stopped thread, innermost first, as far as
  // its chain of frame pointers can be followed; an address that stands
  // several times in a row (a recursion) is taken once, with the times.
  std::uintptr_t ReturnAddresses[MaxReturnAddresses] = {};
  std::uint32_t ReturnAddressTimes[MaxReturnAddresses] = {};
  std::size_t ReturnAddressCount = 0;
};

// The report run inside the handler. It may use only what this header offers
// for the handler, and must not return to anything else of the program.
using TFatalSignalReport = void (*)(const TFatalSignal& Signal);

// Installs the handler of SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, with
// an alternate stack for the calling thread (the main thread, at start). The
// handler runs Report once and ends the process with ExitCode; a second
// fatal signal while it runs ends the process at once with ExitCode, and one
// in another thread waits for that end. A report that hangs is ended by the
// system after ten seconds. Installing again replaces Report.
// Builds with the sanitizers install nothing and return false: their own
// reports show where a fault is. There the environment variable
// GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS set to 1 installs the handler
// (the tests of the report use it).
bool InstallFatalSignalHandler(TFatalSignalReport Report, int ExitCode);

// Another fatal road has begun: from now on a fatal signal ends the process
// at once with the exit code, leaving what that road reported as it is.
void SetFatalRoadTaken();

// Classifies a signal from what the system tells of it: its number, its code
// (si_code), the faulting address, the stopped thread's stack pointer, the
// sending process and this one. Safe in the handler.
TFatalSignalKind ClassifyFatalSignal(int Number, int Code, std::uintptr_t Address,
                                     std::uintptr_t StackPointer, int SenderId, int OwnId);

// ---- For the report, inside the handler -----------------------------------

// The module (executable or shared library, as loaded when the handler was
// installed) that holds Address: its file's name without folder, and Address
// as an offset into it. False when no module known holds it.
bool FindModuleAtFatalSignal(std::uintptr_t Address, const char*& Name, std::uintptr_t& Offset);

// Creates the folder (private to the user) unless it exists; true when it
// exists afterwards.
bool CreateFolderAtFatalSignal(const char* Path);

// The one way the report's file is made: whatever stands at Path is removed
// and a new file, private to the user, is created there; where Path is a
// symbolic link, the link stays and this is done to the file it names. -1
// when it cannot be.
int CreateFileAtFatalSignal(const char* Path);
// Writes all of Data; false when the file took less.
bool WriteFileAtFatalSignal(int File, const char* Data, std::size_t Size);
// Closes the file, or closes and removes it where Keep is false.
bool CloseFileAtFatalSignal(int File, const char* Path, bool Keep);

// Starts the program at Path without arguments, without waiting for it, with
// this process's environment and no open files beyond the standard three.
bool StartProcessAtFatalSignal(const char* Path);

// The memory status as GetMemoryStatus gives it.
TMemoryStatus GetMemoryStatusAtFatalSignal();

} // namespace Platform
