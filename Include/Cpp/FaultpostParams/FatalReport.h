#pragma once

#include <exception>
#include <string>
#include <typeinfo>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/ProgramInfo.h"

// The end of every fatal path: the report is composed, written to the
// parameters file, and the reporter program Faultpost beside the program's own
// executable is started without waiting for it. The caller then ends the
// process with exit code 3.

// Message: the error text. Adds the record of the most recent throw when there
// is one, the call trace, the program identity, the system and the memory
// status. Exceptions from writing the file pass to the caller, and the
// reporter is then not started; a line on standard error says that no report
// could be made, and why.
void ReportFatalError(const std::string& Message, const Faultpost::TProgramInfo& ProgramInfo);

// The report of an exception that reached the application object: "Error: "
// and its message, "Exception name: " and its qualified class name.
void ReportFatalVCLException(const std::string& ExceptionMessage, const std::string& ClassName,
                             const Faultpost::TProgramInfo& ProgramInfo);
void ReportFatalVCLException(const std::exception& E, const Faultpost::TProgramInfo& ProgramInfo);

// Starts the program named by CommandLine (a path; no shell, no search along
// PATH, no arguments). With Wait, returns its exit code once it has ended;
// with ProcessMessages too, the application's pending events are processed
// every 200 ms meanwhile. Without Wait, returns 259 while the program runs.
// -1 when it could not be started.
int ExecuteProcess(const std::string& CommandLine, bool Wait, bool ProcessMessages);

// What ExecuteProcess calls to let the application process its pending events;
// the GUI layer installs it. Returns the handler it replaces.
using TProcessMessagesHandler = void (*)();
TProcessMessagesHandler SetProcessMessagesHandler(TProcessMessagesHandler Handler);

namespace Faultpost {

// A report's parameters with the program's identity and the system (its
// memory status now) filled in; the trace and the message are left empty.
TParams MakeReportParams(const TProgramInfo& ProgramInfo);

// The reporter program: "Faultpost" in the folder of the program's own
// executable; empty when that folder is not known.
std::string GetReporterPath();

// The qualified name of a type as the source writes it ("FileUtils::EFileError").
std::string GetTypeName(const std::type_info& Type);

} // namespace Faultpost
