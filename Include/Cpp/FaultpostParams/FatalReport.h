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
// executable is started without waiting for it; then the process ends with
// exit code 3.

// The one way a program ends after a fatal error, on every road but a crash
// by signal (whose handler makes the same report). In order:
// - the road is taken (Platform::SetFatalRoadTaken), so that the watch counts
//   every step from the first: a road taken while another thread's report
//   runs, or its way out, waits for the end that one brings and reports
//   nothing; a fatal error while one ends on its own thread (in its
//   composing, its report or the way out) ends the process at once with
//   exit code 3;
// - the text that ComposeMessage gives is composed (of views of the texts
//   it is offered, never a copy of a text of any size; "Unknown error."
//   where composing fails);
// - the report: the text with the record of the most recent throw where
//   there is one, the call trace, the identity that GetProgramInfo gives,
//   the system and the memory status, written as a crash's report is
//   written (Faultpost::MakeFatalReport), its work bounded by what the file
//   keeps. A report that cannot be made is told on standard error
//   (NoReportLine), and the reporter is then not started; one that cannot
//   be started is told there too, with where the report is
//   (ReporterNotStartedLine). A report that crashes, stalls or overruns is
//   ended by the watch, told by its line (ReportEndLines), leaves nothing of
//   its file and ends the process with exit code 3;
// - the end with exit code 3 (Platform::ExitForFatalRoad: the normal exit
//   on the main thread, unless that thread's exit runs already, else the
//   end at once), on the thread that the exit handler (SetFatalExitHandler)
//   names: where it hands the exit to another thread, the calling thread
//   waits while that one can take it, and ends the process itself where it
//   cannot (its loop has ended, it waits on a fatal road of its own, or it
//   did not take it in time).
[[noreturn]] void EndWithFatalReport(const std::function<Faultpost::TFatalText()>& ComposeMessage,
                                     Faultpost::TProgramInfo (*GetProgramInfo)());

// The text of an exception that reached the application object or the
// program's top-level catch: "Error: " and its message, then
// "Exception name: " and its qualified class name. A view of the message,
// which must stay while the report runs.
Faultpost::TFatalText ComposeVCLExceptionText(const Faultpost::TOffered& ExceptionMessage,
                                              const std::string& ClassName);

// What EndWithFatalReport asks to end the process after the report, with
// ExitCode. It hands that exit to another thread
// (the one that owns a library's objects, which must go on their own
// thread) and waits while that thread can take it: true where that thread
// took it, whose end the calling thread then waits for; false where the
// calling thread is to exit itself (it is that thread, none is there, or
// that thread can no longer take it). None until a program installs one
// (the editor for its run: Glossdesk::TFatalExitHook, Glossdesk/Start.h).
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
