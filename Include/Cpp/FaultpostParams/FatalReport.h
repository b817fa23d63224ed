#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Include/Cpp/FaultpostParams/FatalText.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/ProgramInfo.h"
#include "Include/Cpp/FaultpostParams/ReportLines.h"

// The end of every fatal path: the report is composed, written to the
// parameters file, and the reporter program Faultpost beside the program's own
// executable is started without waiting for it. The caller then ends the
// process with exit code 3 (EndWithFatalReport does all of it).

// Message: the error text (of any size: kept as the file keeps it). Adds
// the record of the most recent throw when there is one, the call trace, the
// program identity, the system and the memory status, and writes them as a
// crash's report is written (Faultpost::MakeFatalReport): its work bounded
// by what the file keeps.
// Exceptions from writing the file pass to the caller, and the reporter is
// then not started; a line on standard error says that no report could be
// made, and why (NoReportLine). A reporter that cannot be started is told
// there too, with where the report is (ReporterNotStartedLine).
// The report is watched as the report of a crash is
// (Platform::SetFatalRoadTaken): one that crashes, stalls or overruns leaves
// nothing of its file, is told by its line (ReportEndLines) and ends the
// process with exit code 3.
void ReportFatalError(const Faultpost::TFatalText& Message,
                      const Faultpost::TProgramInfo& ProgramInfo);

// The one way a program ends after a fatal error, on every road but a crash
// by signal (whose handler makes the same report): the report of the text
// that ComposeMessage gives (ReportFatalError), with the identity that
// GetProgramInfo gives, told once on standard error where it cannot be
// made, then the end with exit code 3 through the normal exit. The road is
// taken before the text is composed (Platform::SetFatalRoadTaken), so that
// the watch counts every step from the first: a road taken while another
// thread's report runs, or its way out, waits for the end that one brings,
// and reports nothing; a fatal error while one ends on its own thread (in
// its composing, its report or the way out) ends the process at once with
// exit code 3.
[[noreturn]] void EndWithFatalReport(const std::function<Faultpost::TFatalText()>& ComposeMessage,
                                     Faultpost::TProgramInfo (*GetProgramInfo)());

// The text of an exception that reached the application object or the
// program's top-level catch: "Error: " and its message, then
// "Exception name: " and its qualified class name. A view of the message,
// which must stay while the report runs.
Faultpost::TFatalText ComposeVCLExceptionText(std::string_view ExceptionMessage,
                                              const std::string& ClassName);

// What EndWithFatalReport asks to end the process after the report, with
// ExitCode through the normal exit: true where it handed that exit to
// another thread (the one that owns a library's objects, which must go on
// their own thread), whose end the calling thread then waits for; false
// where the calling thread is to exit itself. None until a program installs
// one (the editor for its run: Glossdesk::TFatalExitHook, Glossdesk/Start.h).
// Returns the handler it replaces.
using TFatalExitHandler = bool (*)(int ExitCode);
TFatalExitHandler SetFatalExitHandler(TFatalExitHandler Handler);

// Starts the program named by CommandLine (a path; no shell, no search along
// PATH, no arguments). With Wait, returns its exit code once it has ended;
// with ProcessMessages too, the application's pending events are processed
// every 200 ms meanwhile. Without Wait, returns 259 while the program runs.
// -1 when it could not be started, with the system's reason in errno.
int ExecuteProcess(const std::string& CommandLine, bool Wait, bool ProcessMessages);

// What ExecuteProcess calls to let the application process its pending events;
// none until a program installs one for its application object (the editor
// for its run: Glossdesk::TApplicationMessagesHook, Glossdesk/Start.h).
// Returns the handler it replaces.
using TProcessMessagesHandler = void (*)();
TProcessMessagesHandler SetProcessMessagesHandler(TProcessMessagesHandler Handler);

namespace Faultpost {

// The qualified name of a type as the source writes it ("FileUtils::EFileError").
std::string GetTypeName(const std::type_info& Type);

} // namespace Faultpost
