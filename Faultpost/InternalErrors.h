#pragma once

#include <string>

#include "Include/Cpp/Errors/Exceptions.h"

// The reporter's one road for every failure of its own: a single error box
// captioned InternalErrorCaption, then the end of the process with exit code 3.
namespace Faultpost {

// "Internal program error in Faultpost.exe!"
extern const std::string InternalErrorCaption;

// The texts of the box, each line ended by a line feed.
// A plain message, with the record of the most recent throw.
std::string ComposeInternalErrorText(const std::string& Message);
// The information recorded with one of the libraries' exceptions.
std::string ComposeInternalExceptionInfoText(const Exceptions::TExceptionInfo& Info);
// An exception of the class library: its message and class name, with the
// file and line of the most recent throw.
std::string ComposeInternalVCLExceptionText(const std::string& Message,
                                            const std::string& ClassName);

// The texts of the reporter's failure hooks. An invariant names the part of
// the source file after its last folder separator; an assertion the file's
// name and extension.
std::string ComposeInvariantText(const std::string& Condition, const std::string& Message,
                                 const std::string& Function, const std::string& File, int Line);
std::string ComposeAssertionText(const std::string& Expression, const std::string& File, int Line);

// Show the box and return.
void ShowInternalError(const std::string& Message);
void ShowInternalExceptionInfo(const Exceptions::TExceptionInfo& Info);
void ShowInternalVCLException(const std::string& Message, const std::string& ClassName);

// Shows the box, then ends the process with exit code 3.
[[noreturn]] void ShowInternalErrorAndExit(const std::string& Message);

// Ends the process with ExitCode at once, without the destructors of static
// objects: the application object may still live on the stack beneath.
[[noreturn]] void EndProcess(int ExitCode);

namespace Testing {
// Called by EndProcess instead of ending the process; it must not return
// (a test throws). Null restores the real end. Returns the one it replaces.
using TProcessEndHandler = void (*)(int ExitCode);
TProcessEndHandler SetProcessEndHandler(TProcessEndHandler Handler);
} // namespace Testing

} // namespace Faultpost
