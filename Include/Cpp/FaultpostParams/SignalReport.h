#pragma once

#include <cstddef>

#include "Include/Cpp/FaultpostParams/ProgramInfo.h"
#include "Platform/System/FatalSignals.h"

// A crash by a fatal signal (an access violation, a stack overflow, a bus
// error, an arithmetic fault, an illegal instruction, an abort) takes the
// fatal road as an exception that nobody catches does: the parameters file is
// written with the signal and the call trace, the reporter is started, and
// the process ends with exit code 3. Nothing is saved: a program in an unknown
// state must not write the user's files; its work copy stays, as after a kill.

// Prepares the report while the program is sound (the parameters file's text
// around the trace, the message and the memory status, with the identity and
// the system; its place; the reporter's place; the lines on standard error
// by which it tells what it cannot do) and installs the handler. False when
// no handler was installed (Platform::InstallFatalSignalHandler says when);
// a report then stays for the program's other fatal roads, which end a
// crash that comes after them at once (Platform::SetFatalRoadTaken).
//
// At a crash the file is written as the fatal road writes it: the old file
// goes first, the new one is made beside it, private to the user, and takes
// its place only once it is complete (a report that fails, or that the
// handler's time limit ends, leaves none). A trace larger than 4 MiB keeps
// its newest part, after a line that tells how many bytes were left out.
// What cannot be done is told on standard error as the fatal road tells it
// (Faultpost::NoReportLine, Faultpost::ReporterNotStartedLine), and so is a
// report that the handler ends, by a crash inside it ("The report itself
// crashed.") or at its time limit ("The report did not end within 10
// seconds.").
bool InstallFatalSignalReport(const Faultpost::TProgramInfo& ProgramInfo);

// The report's message for Signal, written into Buffer of Size bytes without
// allocating; its length. Its lines, each ended by LF: "Error: " and what
// happened, "Exception name: " and the signal, "Instruction address: " and
// where the program stopped, "Return addresses:" with one line for each
// (", " and the times where one stands several times in a row) and, where
// the walk found more than the list holds, a line that tells how many it
// left out ("[... 4952 return addresses left out ...]"); then an empty
// line. A place in the code of a module is written as the module's
// name, "+0x" and the offset from where it is loaded, any other as its
// address.
std::size_t ComposeFatalSignalMessage(const Platform::TFatalSignal& Signal, char* Buffer,
                                      std::size_t Size);
