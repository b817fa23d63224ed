#pragma once

#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Errors/FailureHooks.h"

// The editor's failure hooks. InvariantTest and _assert (FailureHooks.h) and
// the terminate handler report the error through the reporter program and end
// the process with exit code 3 through the one way every fatal road of the
// editor ends (EndWithFatalReport, FatalReport.h); none of them returns.
// Each takes of the texts it is given no more than the report keeps
// (KeptText, FatalReport.h).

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
std::string GetSourceBaseName(const std::string& Path);
std::string ComposeInvariantText(const std::string& Condition, const std::string& Message,
                                 const std::string& Function, const std::string& File, int Line);
std::string ComposeAssertionText(const std::string& Expression, const std::string& File, int Line);
// Six lines, each ended by LF: error, exception name, function, file, line
// and compile stamp.
std::string ComposeExceptionText(const std::string& Message, const std::string& ExceptionName,
                                 const std::string& Function, const std::string& File, int Line,
                                 const std::string& CompileDate, const std::string& CompileTime);
std::string ComposeExceptionText(const Exceptions::TExceptionInfo& Info);
// The text of the libraries' last exception (Exceptions::GetLastExceptionInfo),
// its message taken as KeptText takes it.
std::string ComposeLastExceptionText();

} // namespace Glossdesk
