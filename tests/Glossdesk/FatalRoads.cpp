// Trips one fatal road of the editor, named by the first argument, with the
// editor's real failure hooks. Run as a child process by FatalRoadsTest.
#undef NDEBUG
#include <algorithm>
#include <cassert>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/FatalSignals.h"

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

// The crashes are the processor's and the system's, not the sanitizers'
// findings: these functions are not watched.
#define UNWATCHED __attribute__((no_sanitize("address", "undefined"), noinline))

// Values the compiler cannot know: a fault it could see coming it would be
// free to leave out, and the road with it.
int* volatile Null = nullptr;
volatile int One = 1;
volatile int Zero = 0;
volatile int Quotient = 0;

UNWATCHED void WriteThroughNull() {
  *Null = 1;
}

UNWATCHED void ReadPastTheEndOfAMappedFile() {
  // One page mapped of an empty file: nothing stands behind it.
  FILE* File = std::tmpfile();
  const long Page = sysconf(_SC_PAGESIZE);
  void* Mapped =
      mmap(nullptr, static_cast<std::size_t>(Page), PROT_READ, MAP_SHARED, fileno(File), 0);
  if (Mapped == MAP_FAILED)
    std::exit(10);
  Quotient = *static_cast<volatile char*>(Mapped);
}

UNWATCHED void DivideByZero() {
  Quotient = One / Zero;
}

volatile int DepthLimit = INT_MAX;

UNWATCHED int Recurse(int Depth) {
  volatile char Frame[512];
  Frame[0] = static_cast<char>(Depth);
  if (Depth == DepthLimit)
    return Frame[0];
  return Recurse(Depth + 1) + Frame[0];
}

UNWATCHED void OverflowTheStack() {
  // However large the stack may grow here, the recursion outgrows it.
  rlimit Limit{};
  getrlimit(RLIMIT_STACK, &Limit);
  Limit.rlim_cur = std::min<rlim_t>(Limit.rlim_max, 8 << 20);
  setrlimit(RLIMIT_STACK, &Limit);
  Quotient = Recurse(0);
}

// Tells the test that the road has come to the point it waits for.
void SayReady() {
  if (const char* Marker = std::getenv("ROADS_READY_MARKER"))
    if (FILE* File = std::fopen(Marker, "w"))
      std::fclose(File);
}

UNWATCHED void FaultingReport(const Platform::TFatalSignal&) {
  WriteThroughNull();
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
  if (Road == "segv-null")
    WriteThroughNull();
  if (Road == "bus-mapped-file")
    ReadPastTheEndOfAMappedFile();
  if (Road == "fpe-divide")
    DivideByZero();
  if (Road == "ill-trap")
    __builtin_trap();
  if (Road == "stack-overflow")
    OverflowTheStack();
  if (Road == "abort")
    std::abort();
  if (Road == "wait") {
    SayReady();
    for (;;)
      pause();
  }
  if (Road == "fault-in-handler") {
    Platform::InstallFatalSignalHandler(FaultingReport, 3);
    SayReady();
    WriteThroughNull();
  }
  if (Road == "invariant-crash-on-exit") {
    std::atexit(WriteThroughNull); // a crash on the way out
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "odd-trace-segv" || Road == "odd-trace-invariant") {
    // Details a CDATA section cannot hold as they are: its end, a byte that
    // starts no character, a control character, a CR LF.
    {
      TRACK("Odd", std::string("a]]>b\xff\x01"
                               "c\r\nd"));
    }
    if (Road == "odd-trace-segv")
      WriteThroughNull();
    InvariantTest("false", "x", "F", "C:\\dir\\sub\\Module", 12);
  }
  if (Road == "long-trace-segv") {
    for (int Line = 0; Line < 600; ++Line) {
      TRACK("Long", std::string(10000, 'x'));
    }
    WriteThroughNull();
  }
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
