#include "Glossdesk/Include/Cpp/Main.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SignalReport.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

std::string GetSourceBaseName(const std::string& Path) {
  const std::size_t Separator = Path.find_last_of("/\\");
  return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}

std::string ComposeInvariantText(const std::string& Condition, const std::string& Message,
                                 const std::string& Function, const std::string& File, int Line) {
  return "Invariant test failed: " + Condition + "\n" + Message + "\nFunction=" + Function +
         " in file " + GetSourceBaseName(File) + " at line " + std::to_string(Line);
}

std::string ComposeAssertionText(const std::string& Expression, const std::string& File, int Line) {
  return "Assertion failed: file " + GetSourceBaseName(File) + ", line " + std::to_string(Line) +
         ", " + Expression;
}

std::string ComposeExceptionText(const std::string& Message, const std::string& ExceptionName,
                                 const std::string& Function, const std::string& File, int Line,
                                 const std::string& CompileDate, const std::string& CompileTime) {
  return "Error: " + Message + "\n" + "Exception name: " + ExceptionName + "\n" +
         "Thrown from function: " + Function + "\n" + "Thrown from file: " + File + "\n" +
         "Thrown from line: " + std::to_string(Line) + "\n" + "File complied at: " + CompileDate +
         " " + CompileTime + "\n";
}

std::string ComposeExceptionText(const Exceptions::TExceptionInfo& Info) {
  return ComposeExceptionText(Info.GetMessage(), Info.GetExceptionName(), Info.GetFunction(),
                              Info.GetFile(), Info.GetLine(), Info.GetCompileDate(),
                              Info.GetCompileTime());
}

void InstallFailureHooks() {
  // Before the signal report prepares its file's place, which takes the name.
  Faultpost::UseOwnParamsFile();
  std::set_terminate(ExceptionViolation);
  InstallFatalSignalReport(GetProgramInfo());
}

} // namespace Glossdesk

namespace {

std::atomic<bool> HookEntered{false};

// A hook that is entered while another one reports (the report itself failed
// fatally) ends the process at once.
void GuardAgainstReentry() {
  if (HookEntered.exchange(true))
    std::_Exit(3);
}

// Ends the process after a report, through the normal exit.
[[noreturn]] void EndProcess() {
  std::exit(3);
}

// The escaping exception's type and message, when it is another one than the
// last exception of the libraries' record; false when it is that one, or when
// no exception is escaping.
bool DescribeEscapingException(std::string& TypeName, std::string& Message) {
  const std::exception_ptr Current = std::current_exception();
  if (!Current)
    return false;
  const Exceptions::TExceptionInfo& Record = Exceptions::GetLastExceptionInfo();
  try {
    std::rethrow_exception(Current);
  } catch (const Exceptions::EException& E) {
    // The libraries name their exceptions by the class's own constant, which
    // need not be the C++ spelling (a class in an anonymous namespace).
    TypeName = E.GetClassName();
    Message = E.what();
    return TypeName != Record.GetExceptionName() || Message != Record.GetMessage();
  } catch (const std::exception& E) {
    TypeName = Faultpost::GetTypeName(typeid(E));
    Message = E.what();
  } catch (...) {
    const std::type_info* Type = abi::__cxa_current_exception_type();
    TypeName = Type != nullptr ? Faultpost::GetTypeName(*Type) : std::string();
    Message.clear();
  }
  return true;
}

} // namespace

void InvariantTest(const std::string& Condition, const std::string& Message,
                   const std::string& Function, const std::string& File, int Line) {
  GuardAgainstReentry();
  // Never closed: the report's trace ends with this entry.
  TRACK("InvariantTest");
  try {
    const Faultpost::TProgramInfo ProgramInfo = Glossdesk::GetProgramInfo();
    ReportFatalError(Glossdesk::ComposeInvariantText(Condition, Message, Function, File, Line),
                     ProgramInfo);
  } catch (...) {
    // A report that fails still ends the process the same way.
  }
  EndProcess();
}

extern "C" void _assert(const char* Expression, const char* File, int Line) {
  GuardAgainstReentry();
  TRACK("_assert");
  try {
    const Faultpost::TProgramInfo ProgramInfo = Glossdesk::GetProgramInfo();
    ReportFatalError(Glossdesk::ComposeAssertionText(Expression != nullptr ? Expression : "",
                                                     File != nullptr ? File : "", Line),
                     ProgramInfo);
  } catch (...) {
  }
  EndProcess();
}

// The C library's assert ends here too, so every failed assertion is reported.
extern "C" void __assert_fail(const char* Assertion, const char* File, unsigned int Line,
                              const char* Function) noexcept {
  _assert(Assertion, File, static_cast<int>(Line));
}

void ReportFatalException(const Exceptions::TExceptionInfo& Info,
                          const Faultpost::TProgramInfo& ProgramInfo) {
  ReportFatalError(Glossdesk::ComposeExceptionText(Info), ProgramInfo);
}

void ExceptionViolation() {
  GuardAgainstReentry();
  TRACK("ExceptionViolation");
  try {
    const Faultpost::TProgramInfo ProgramInfo = Glossdesk::GetProgramInfo();
    std::string TypeName;
    std::string Message;
    if (DescribeEscapingException(TypeName, Message)) {
      // The libraries' record of their last throw belongs to another exception
      // than this one: the report must not name its place as this one's.
      Exceptions::RecordThrow("", "", 0);
      ReportFatalError(Glossdesk::ComposeExceptionText(Message, TypeName, "", "", 0, "", ""),
                       ProgramInfo);
    } else
      ReportFatalException(Exceptions::GetLastExceptionInfo(), ProgramInfo);
  } catch (...) {
  }
  EndProcess();
}
