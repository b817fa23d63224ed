#include "Glossdesk/Include/Cpp/Main.h"

#include <cassert>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/SignalReport.h"
#include "Include/Cpp/Utils/Tracker.h"

using Faultpost::KeptText;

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
  return ComposeExceptionText(KeptText(Info.GetMessage()), Info.GetExceptionName(),
                              Info.GetFunction(), Info.GetFile(), Info.GetLine(),
                              Info.GetCompileDate(), Info.GetCompileTime());
}

std::string ComposeLastExceptionText() {
  const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
  return ComposeExceptionText(KeptText(Exceptions::GetLastExceptionMessage()),
                              Info.GetExceptionName(), Info.GetFunction(), Info.GetFile(),
                              Info.GetLine(), Info.GetCompileDate(), Info.GetCompileTime());
}

void InstallFailureHooks() {
  // Before the signal report prepares its file's place, which takes the name.
  Faultpost::UseOwnParamsFile();
  std::set_terminate(ExceptionViolation);
  InstallFatalSignalReport(GetProgramInfo());
}

} // namespace Glossdesk

namespace {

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
    if (TypeName == Record.GetExceptionName() && E.what() == Exceptions::GetLastExceptionMessage())
      return false;
    Message = KeptText(E.what());
  } catch (const std::exception& E) {
    TypeName = Faultpost::GetTypeName(typeid(E));
    Message = KeptText(E.what());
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
  // Never closed: the report's trace ends with this entry.
  TRACK("InvariantTest");
  EndWithFatalReport(
      [&] {
        return Glossdesk::ComposeInvariantText(KeptText(Condition), KeptText(Message),
                                               KeptText(Function), KeptText(File), Line);
      },
      &Glossdesk::GetProgramInfo);
}

extern "C" void _assert(const char* Expression, const char* File, int Line) {
  TRACK("_assert");
  EndWithFatalReport(
      [&] {
        return Glossdesk::ComposeAssertionText(KeptText(Expression != nullptr ? Expression : ""),
                                               KeptText(File != nullptr ? File : ""), Line);
      },
      &Glossdesk::GetProgramInfo);
}

// The C library's assert ends here too, so every failed assertion is reported.
extern "C" void __assert_fail(const char* Assertion, const char* File, unsigned int Line,
                              const char* Function) noexcept {
  _assert(Assertion, File, static_cast<int>(Line));
}

void EndWithCaughtException() {
  EndWithFatalReport(
      [] {
        try {
          throw;
        } catch (const Exceptions::EException&) {
          return Glossdesk::ComposeLastExceptionText();
        } catch (const std::exception& E) {
          return KeptText(E.what());
        } catch (...) {
          return std::string("Unknown error.");
        }
      },
      &Glossdesk::GetProgramInfo);
}

void ExceptionViolation() {
  TRACK("ExceptionViolation");
  EndWithFatalReport(
      [] {
        std::string TypeName;
        std::string Message;
        if (!DescribeEscapingException(TypeName, Message))
          return Glossdesk::ComposeLastExceptionText();
        // The libraries' record of their last throw belongs to another
        // exception than this one: the report must not name its place as
        // this one's.
        Exceptions::RecordThrow("", "", 0);
        return Glossdesk::ComposeExceptionText(Message, TypeName, "", "", 0, "", "");
      },
      &Glossdesk::GetProgramInfo);
}
