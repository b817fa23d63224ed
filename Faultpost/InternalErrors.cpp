/*
 * Builds and shows the text of the reporter's internal-error box. The Compose functions only
 * format text. The Show functions pass that text to ShowBox, and ShowInternalErrorAndExit then
 * calls EndProcess. The process end first goes through an optional handler held in a file-level
 * pointer set by Testing::SetProcessEndHandler. It then flushes streams and calls _Exit, which
 * skips static destructors.
 */
#include "Faultpost/InternalErrors.h"

#include <cstdio>
#include <cstdlib>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Utils/MessageBoxes.h"

namespace Faultpost {

const std::string InternalErrorCaption = "Internal program error in Faultpost.exe!";

namespace {

Testing::TProcessEndHandler ProcessEndHandler = nullptr;

std::string Preamble() {
  return "There was an internal error in the program and the program has to be shut down.\n"
         "Please report this error to the software vendor.\n"
         "\n";
}

std::string ThrowFileAndLine() {
  // The file and line come from the last recorded throw, whatever failure is being reported.
  const Exceptions::TThrowRecord& Throw = Exceptions::GetLastThrowRecord();
  return "Thrown from file: " + Throw.File + "\n" +
         "Thrown from line: " + std::to_string(Throw.Line) + "\n";
}

// Shows the box once: a failure while a box is showing ends the process at
// once instead of stacking a second box on the first.
void ShowBox(const std::string& Text) {
  static bool Showing = false;
  if (Showing)
    EndProcess(3);
  Showing = true;
  // The flag is cleared when the box returns, and also when showing it throws, so a later failure
  // can show a box again.
  struct TReset {
    ~TReset() { Showing = false; }
  } Reset;
  ShowErrorMessage(Text, InternalErrorCaption);
}

} // namespace

std::string ComposeInternalErrorText(const std::string& Message) {
  // The exception name also comes from the last recorded throw.
  return Preamble() + "Error: " + Message + "\n" +
         "Exception name: " + Exceptions::GetLastThrowRecord().TypeName + "\n" + ThrowFileAndLine();
}

std::string ComposeInternalExceptionInfoText(const Exceptions::TExceptionInfo& Info) {
  return Preamble() + "Error: " + Info.GetMessage() + "\n" +
         "Exception name: " + Info.GetExceptionName() + "\n" +
         "Thrown from function: " + Info.GetFunction() + "\n" +
         "Thrown from file: " + Info.GetFile() + "\n" +
         "Thrown from line: " + std::to_string(Info.GetLine()) + "\n" +
         "File complied at: " + Info.GetCompileDate() + " " + Info.GetCompileTime() + "\n";
}

std::string ComposeInternalVCLExceptionText(const std::string& Message,
                                            const std::string& ClassName) {
  return Preamble() + "Error: " + Message + "\n" + "Exception name: " + ClassName + "\n" +
         ThrowFileAndLine();
}

std::string ComposeInvariantText(const std::string& Condition, const std::string& Message,
                                 const std::string& Function, const std::string& File, int Line) {
  // Keeps only what follows the last slash or backslash. For example, src/app/Main.cpp gives
  // Main.cpp, and a name without a separator stays whole.
  const std::size_t Separator = File.find_last_of("/\\");
  const std::string Name = Separator == std::string::npos ? File : File.substr(Separator + 1);
  return "Invariant test failed: " + Condition + "\n" + Message + "\n" + "Function=" + Function +
         " in file " + Name + " at line " + std::to_string(Line);
}

std::string ComposeAssertionText(const std::string& Expression, const std::string& File, int Line) {
  std::string Name;
  try {
    // Only EInvalidFileName is caught here; any other exception from TFileName passes out of the
    // function.
    Name = FileUtils::TFileName(File).GetNameWithExtension();
  } catch (const FileUtils::EInvalidFileName&) {
    // Not a name the file system could hold: shown as it came.
    Name = File;
  }
  return "Assertion failed: file " + Name + ", line " + std::to_string(Line) + ", " + Expression;
}

void ShowInternalError(const std::string& Message) {
  ShowBox(ComposeInternalErrorText(Message));
}

void ShowInternalExceptionInfo(const Exceptions::TExceptionInfo& Info) {
  ShowBox(ComposeInternalExceptionInfoText(Info));
}

void ShowInternalVCLException(const std::string& Message, const std::string& ClassName) {
  ShowBox(ComposeInternalVCLExceptionText(Message, ClassName));
}

void ShowInternalErrorAndExit(const std::string& Message) {
  ShowInternalError(Message);
  // Runs only after ShowErrorMessage has returned.
  EndProcess(3);
}

void EndProcess(int ExitCode) {
  if (ProcessEndHandler != nullptr)
    ProcessEndHandler(ExitCode);
  // Streams are flushed by hand because _Exit need not flush them.
  std::fflush(nullptr);
  std::_Exit(ExitCode);
}

namespace Testing {
TProcessEndHandler SetProcessEndHandler(TProcessEndHandler Handler) {
  // Returning the previous handler lets a test put it back when it is done.
  const TProcessEndHandler Previous = ProcessEndHandler;
  ProcessEndHandler = Handler;
  return Previous;
}
} // namespace Testing

} // namespace Faultpost
