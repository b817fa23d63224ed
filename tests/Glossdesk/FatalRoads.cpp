// Trips one fatal road of the editor, named by the first argument, with the
// editor's real failure hooks. Run as a child process by FatalRoadsTest.
#undef NDEBUG
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Roads {

DECLARE_EXCEPTION_CLASS(ERoadError, "Roads::ERoadError");

namespace {
// A library exception whose C++ spelling ("Roads::(anonymous
// namespace)::ELocalError") is not its name constant.
DECLARE_EXCEPTION_CLASS(ELocalError, "Roads::ELocalError");
} // namespace

class EAccessViolation : public std::exception {
public:
  const char* what() const noexcept override { return ""; }
};

[[noreturn]] void InvalidOp(const std::string& Message) {
  TRACK("InvalidOp");
#line 700
  THROW_EXCEPTION(ERoadError, Message, "TRoadImpl::InvalidOp");
}

void ThrowsThroughNoexcept() noexcept {
  InvalidOp("no way out");
}

void Trip(const std::string& Road) {
  TRACK("Trip");
  if (Road == "invariant" || Road == "report-fails" || Road == "report-fatal")
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  if (Road == "invariant-huge") {
    // A message of 9,000 lines of 1,024 characters: more than the reporter
    // reads.
    std::string Message;
    for (int Line = 1; Line <= 9000; ++Line) {
      const std::string Start = std::to_string(Line) + ":";
      Message += (Line > 1 ? "\n" : "") + Start + std::string(1024 - Start.size(), 'x');
    }
    InvariantTest("false", Message, "F", "Module", 12);
  }
  if (Road == "invariant-mixed-separators")
    InvariantTest("MValue->Value!=NULL", "Trying to access an deallocated object.",
                  "TSafePointer<T>::operator ->", "..\\..\\..\\Include\\Cpp\\Utils/SafePointer",
                  120);
  if (Road == "assert") {
    const void* p = nullptr;
#line 500
    ASSERT(p != 0);
  }
  if (Road == "c-assert") {
    const int n = 0;
#line 600
    assert(n == 1);
  }
  if (Road == "invariant-after-caught") {
    try {
      InvalidOp("caught and done with");
    } catch (const ERoadError&) {
    }
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "terminate-library")
    InvalidOp("road blocked");
  if (Road == "terminate-anonymous") {
#line 800
    THROW_EXCEPTION(ELocalError, "local trouble", "TLocal::Raise");
  }
  if (Road == "invariant-malformed")
    InvariantTest("c", "caf\xE9", "F", "f", 1);
  if (Road == "terminate-noexcept")
    ThrowsThroughNoexcept();
  if (Road == "terminate-std") {
    try {
      InvalidOp("caught and done with");
    } catch (const ERoadError&) {
    }
    throw std::runtime_error("plain failure");
  }
  if (Road == "terminate-int")
    throw 42;
  if (Road == "terminate-direct")
    std::terminate();
  if (Road == "application-exception") {
    ReportFatalVCLException(EAccessViolation(), Glossdesk::GetProgramInfo());
    std::exit(3);
  }
}

} // namespace Roads

namespace {

void WriteExitMarker() {
  if (const char* Marker = std::getenv("ROADS_EXIT_MARKER"))
    if (FILE* File = std::fopen(Marker, "w"))
      std::fclose(File);
}

} // namespace

int main(int argc, char** argv) {
  Glossdesk::InstallFailureHooks();
  Glossdesk::SetCommandLine(argc, argv);
  std::atexit(WriteExitMarker);
  TRACK("main");
  Roads::Trip(argc > 1 ? argv[1] : "");
  return 0;
}
