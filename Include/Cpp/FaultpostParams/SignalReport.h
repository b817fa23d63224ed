#pragma once

#include <cstddef>
#include <string_view>

#include "Include/Cpp/FaultpostParams/FatalText.h"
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
// the system; its place and its own name, Faultpost::FindOwnParamsPlace; the
// reporter's place; the lines on standard error by which it tells what it
// cannot do) and installs the handler. False when no handler was installed
// (Platform::InstallFatalSignalHandler says when); a report then stays for
// the program's other fatal roads, which end a crash that comes after them
// at once (Platform::SetFatalRoadTaken).
//
// At a crash the file is written as every fatal road writes it
// (Faultpost::MakeFatalReport): made beside its place under a name of its
// own, private to the user, and put in place, where no file has the name,
// only once it is complete (a report that fails, or that the watch ends,
// leaves none); where a file has the name, its random digits are drawn anew,
// and the reporter is handed the name it got. What cannot be done is told
// on standard error as the fatal road tells it (Faultpost::NoReportLine,
// Faultpost::ReporterNotStartedLine), and so is a report that the handler or
// its watch ends (Faultpost::ReportEndLines).
bool InstallFatalSignalReport(const Faultpost::TProgramInfo& ProgramInfo);

namespace Faultpost {

// The report of a fatal road, as a crash's is made: prepared now with
// ProgramInfo, the file's folders made (private to the user), the file
// written beside its place (the program's own name, FindOwnParamsPlace) and
// put there only once it is complete, where no file has the name (else
// under the name with its random digits drawn anew), and the reporter
// started with that name (ParamsFileVariable). The work and memory are
// bounded by what the file keeps, whatever was offered: the trace's newest
// part and Message, cut in its middle, are kept within the reader's limit
// (MaxParamsFileSize), each up to half of the room the rest of the file
// leaves them, or more where the other needs less; a trace cut so begins
// with a line that tells how much was left out, as a cut message tells it.
// A reporter that cannot be started is told on standard error
// (ReporterNotStartedLine); where no report could be made, EParamsIOError
// is raised with the reason (CannotCreateFolderText, CannotWriteText), and
// so is what preparing raises, untold: the caller tells it.
void MakeFatalReport(const TFatalText& Message, const TProgramInfo& ProgramInfo);

} // namespace Faultpost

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
