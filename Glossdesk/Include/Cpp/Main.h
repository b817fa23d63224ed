#pragma once

#include <string>
#include <string_view>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ProgramInfo.h"

// The editor's failure hooks. InvariantTest and _assert (FailureHooks.h) and
// the terminate handler report the error through the reporter program and end
// the process with exit code 3 through the one way every fatal road of the
// editor ends (EndWithFatalReport, FatalReport.h); none of them returns.
// Each takes the texts it is given as views (Faultpost::TFatalText), never a
// copy of the whole: the report keeps of them what its file keeps.

// The terminate handler.
[[noreturn]] void ExceptionViolation();

// The end of the program's top-level catch, called in its handler: the
// exception being handled is reported as the libraries' last one
// (ComposeLastExceptionText), by its message, or as "Unknown error.", and
// the program ends through the one way every fatal road ends.
[[noreturn]] void EndWithCaughtException();

namespace Glossdesk {

// Gives the program's reports a parameters file of their own
// (Faultpost::UseOwnParamsFile), installs the terminate handler and the
// report of fatal signals (a crash), with its watch; the first thing main
// does.
void InstallFailureHooks();

// The texts the hooks report.

// The part of a source path after its last "/" or "\".
std::string_view GetSourceBaseName(std::string_view Path);
// Views of the texts given (C strings measured as Faultpost::Measured
// measures them), which must stay while the report runs.
Faultpost::TFatalText ComposeInvariantText(const Faultpost::TOffered& Condition,
                                           const Faultpost::TOffered& Message,
                                           const Faultpost::TOffered& Function,
                                           const Faultpost::TOffered& File, int Line);
Faultpost::TFatalText ComposeAssertionText(const Faultpost::TOffered& Expression,
                                           const Faultpost::TOffered& File, int Line);
// Six lines, each ended by LF: error, exception name, function, file, line
// and compile stamp. A view of Message, which must stay while the report
// runs; copies of the others.
Faultpost::TFatalText ComposeExceptionText(const Faultpost::TOffered& Message,
                                           const std::string& ExceptionName,
                                           const std::string& Function, const std::string& File,
                                           int Line, const std::string& CompileDate,
                                           const std::string& CompileTime);
Faultpost::TFatalText ComposeExceptionText(const Exceptions::TExceptionInfo& Info);
// The text of the libraries' last exception (Exceptions::GetLastExceptionInfo),
// with a view of its message.
Faultpost::TFatalText ComposeLastExceptionText();
// The text of terminate called where no exception is being handled.
Faultpost::TFatalText ComposeTerminateWithoutExceptionText();

} // namespace Glossdesk
