#include <gtest/gtest.h>

#include <csignal>

#include "Platform/System/FatalSignals.h"

namespace {

using Platform::TFatalSignalKind;

TEST(FatalSignals, TheSignalAndItsCodeTellWhatHappened) {
  constexpr std::uintptr_t Stack = 0x7ffc00000000;
  constexpr int Self = 100;
  const struct {
    const char* Name;
    int Number;
    int Code;
    std::uintptr_t Address;
    int Sender;
    TFatalSignalKind Kind;
  } Cases[] = {
      {"null pointer", SIGSEGV, SEGV_MAPERR, 0, 0, TFatalSignalKind::AccessNotMapped},
      {"write to read-only memory", SIGSEGV, SEGV_ACCERR, 0x5000, 0,
       TFatalSignalKind::AccessNotAllowed},
      {"just below the stack pointer", SIGSEGV, SEGV_MAPERR, Stack - 8, 0,
       TFatalSignalKind::StackOverflow},
      {"a guard page 64 KiB below it", SIGSEGV, SEGV_ACCERR, Stack - 64 * 1024, 0,
       TFatalSignalKind::StackOverflow},
      {"one byte further", SIGSEGV, SEGV_MAPERR, Stack - 64 * 1024 - 1, 0,
       TFatalSignalKind::AccessNotMapped},
      {"an address no processor forms", SIGSEGV, SI_KERNEL, 0, 0,
       TFatalSignalKind::AccessViolation},
      {"past a mapped file's end", SIGBUS, BUS_ADRERR, 0x5000, 0, TFatalSignalKind::BusNoStorage},
      {"misaligned", SIGBUS, BUS_ADRALN, 0x5001, 0, TFatalSignalKind::BusMisaligned},
      {"a hardware error", SIGBUS, BUS_MCEERR_AR, 0x5000, 0, TFatalSignalKind::BusError},
      {"integer division by zero", SIGFPE, FPE_INTDIV, 0x5000, 0,
       TFatalSignalKind::IntegerDivideByZero},
      {"invalid floating-point operation", SIGFPE, FPE_FLTINV, 0x5000, 0,
       TFatalSignalKind::FloatInvalid},
      {"trap instruction", SIGILL, ILL_ILLOPN, 0x5000, 0, TFatalSignalKind::IllegalInstruction},
      {"abort", SIGABRT, SI_TKILL, 0, Self, TFatalSignalKind::Abort},
      {"own raise of SIGSEGV", SIGSEGV, SI_TKILL, 0, Self, TFatalSignalKind::RaisedItself},
      {"kill -SEGV", SIGSEGV, SI_USER, 0, 4242, TFatalSignalKind::Sent},
      {"kill -ABRT", SIGABRT, SI_USER, 0, 4242, TFatalSignalKind::Sent},
      {"sigqueue -BUS", SIGBUS, SI_QUEUE, 0, 4242, TFatalSignalKind::Sent},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Platform::ClassifyFatalSignal(Case.Number, Case.Code, Case.Address, Stack,
                                            Case.Sender, Self),
              Case.Kind);
  }
}

} // namespace
