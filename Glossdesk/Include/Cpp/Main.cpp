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
#include "Platform/System/FatalSignals.h"

using Faultpost::TFatalText;
using Faultpost::TOffered;

namespace Glossdesk {

namespace {

TFatalText ExceptionText(TFatalText Message, const std::string& ExceptionName,
                         const std::string& Function, const std::string& File, int Line,
                         const std::string& CompileDate, const std::string& CompileTime) {
  TFatalText Text("Error: ");
  Text.Append(std::move(Message));
  Text += "\nException name: " + ExceptionName + "\nThrown from function: " + Function +
          "\nThrown from file: " + File + "\nThrown from line: " + std::to_string(Line) +
          "\nFile complied at: " + CompileDate + " " + CompileTime + "\n";
  return Text;
}

} // namespace

std::string_view GetSourceBaseName(std::string_view Path) {
  const std::size_t Separator = Path.find_last_of("/\\");
  return Separator == std::string_view::npos ? Path : Path.substr(Separator + 1);
}

TFatalText ComposeInvariantText(const TOffered& Condition, const TOffered& Message,
                                const TOffered& Function, const TOffered& File, int Line) {
  TFatalText Text("Invariant test failed: ");
  Text.Take(Condition);
  Text += "\n";
  Text.Take(Message);
  Text += "\nFunction=";
  Text.Take(Function);
  Text += " in file ";
  Text.Take(GetSourceBaseName(Faultpost::Measured(File)));
  Text += " at line " + std::to_string(Line);
  return Text;
}

TFatalText ComposeAssertionText(const TOffered& Expression, const TOffered& File, int Line) {
  TFatalText Text("Assertion failed: file ");
  Text.Take(GetSourceBaseName(Faultpost::Measured(File)));
  Text += ", line " + std::to_string(Line) + ", ";
  Text.Take(Expression);
  return Text;
}

TFatalText ComposeExceptionText(const TOffered& Message, const std::string& ExceptionName,
                                const std::string& Function, const std::string& File, int Line,
                                const std::string& CompileDate, const std::string& CompileTime) {
  return ExceptionText(TFatalText::Of(Message), ExceptionName, Function, File, Line, CompileDate,
                       CompileTime);
}

TFatalText ComposeExceptionText(const Exceptions::TExceptionInfo& Info) {
  // The record's message comes as a copy, which the text keeps.
  return ExceptionText(TFatalText(Info.GetMessage()), Info.GetExceptionName(), Info.GetFunction(),
                       Info.GetFile(), Info.GetLine(), Info.GetCompileDate(),
                       Info.GetCompileTime());
}

TFatalText ComposeLastExceptionText() {
  const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
  return ComposeExceptionText(Exceptions::GetLastExceptionMessage(), Info.GetExceptionName(),
                              Info.GetFunction(), Info.GetFile(), Info.GetLine(),
                              Info.GetCompileDate(), Info.GetCompileTime());
}

TFatalText ComposeTerminateWithoutExceptionText() {
  return "Error: Terminate was called without an exception.\n";
}

void InstallFailureHooks() {
  // Before the signal report prepares its file's place, which takes the name.
  Faultpost::UseOwnParamsFile();
  std::set_terminate(ExceptionViolation);
  InstallFatalSignalReport(GetProgramInfo());
}

} // namespace Glossdesk

namespace {

// The escaping exception, held while its message is reported, however the
// process ends meanwhile.
std::exception_ptr& Escaping = *new std::exception_ptr;

// What the terminate handler finds escaping.
enum class TEscaping {
  None,            // no exception is being handled
  LastOfLibraries, // the libraries' last exception (their record tells it)
  Other,           // another one, whose type and message are given
};

// Whether A and B hold the same bytes, compared in steps that count as the
// report's.
bool SameText(std::string_view A, std::string_view B) {
  constexpr std::size_t Step = 64 * 1024;
  if (A.size() != B.size())
    return false;
  for (std::size_t At = 0; At < A.size(); At += Step) {
    if (A.substr(At, Step) != B.substr(At, Step))
      return false;
    Platform::MarkFatalReportProgress();
  }
  return true;
}

TEscaping DescribeEscapingException(std::string& TypeName, std::string_view& Message) {
  Escaping = std::current_exception();
  if (!Escaping)
    return TEscaping::None;
  const Exceptions::TExceptionInfo& Record = Exceptions::GetLastExceptionInfo();
  try {
    std::rethrow_exception(Escaping);
  } catch (const Exceptions::EException& E) {
    // The libraries name their exceptions by the class's own constant, which
    // need not be the C++ spelling (a class in an anonymous namespace).
    TypeName = E.GetClassName();
    Message = Faultpost::Measured(E.what());
    if (TypeName == Record.GetExceptionName() &&
        SameText(Message, Exceptions::GetLastExceptionMessage()))
      return TEscaping::LastOfLibraries;
  } catch (const std::exception& E) {
    TypeName = Faultpost::GetTypeName(typeid(E));
    Message = Faultpost::Measured(E.what());
  } catch (...) {
    const std::type_info* Type = abi::__cxa_current_exception_type();
    TypeName = Type != nullptr ? Faultpost::GetTypeName(*Type) : std::string();
    Message = std::string_view();
  }
  return TEscaping::Other;
}

} // namespace

void InvariantTest(const std::string& Condition, const std::string& Message,
                   const std::string& Function, const std::string& File, int Line) {
  // Never closed: the report's trace ends with this entry.
  TRACK("InvariantTest");
  EndWithFatalReport(
      [&] { return Glossdesk::ComposeInvariantText(Condition, Message, Function, File, Line); },
      &Glossdesk::GetProgramInfo);
}

extern "C" void _assert(const char* Expression, const char* File, int Line) {
  TRACK("_assert");
  EndWithFatalReport([&] { return Glossdesk::ComposeAssertionText(Expression, File, Line); },
                     &Glossdesk::GetProgramInfo);
}

// The C library's assert ends here too, so every failed assertion is reported.
extern "C" void __assert_fail(const char* Assertion, const char* File, unsigned int Line,
                              const char* Function) noexcept {
  _assert(Assertion, File, static_cast<int>(Line));
}

void EndWithCaughtException() {
  // The exception stays while it is handled here: its message is taken as
  // a view.
  EndWithFatalReport(
      []() -> TFatalText {
        try {
          throw;
        } catch (const Exceptions::EException&) {
          return Glossdesk::ComposeLastExceptionText();
        } catch (const std::exception& E) {
          return TFatalText::Of(E.what());
        } catch (...) {
          return "Unknown error.";
        }
      },
      &Glossdesk::GetProgramInfo);
}

void ExceptionViolation() {
  TRACK("ExceptionViolation");
  EndWithFatalReport(
      [] {
        std::string TypeName;
        std::string_view Message;
        const TEscaping Found = DescribeEscapingException(TypeName, Message);
        if (Found == TEscaping::LastOfLibraries)
          return Glossdesk::ComposeLastExceptionText();
        // The libraries' record of their last throw belongs to another
        // exception than this one, or to none: the report must not name its
        // place as this one's.
        Exceptions::RecordThrow("", "", 0);
        if (Found == TEscaping::None)
          return Glossdesk::ComposeTerminateWithoutExceptionText();
        return Glossdesk::ComposeExceptionText(Message, TypeName, "", "", 0, "", "");
      },
      &Glossdesk::GetProgramInfo);
}
