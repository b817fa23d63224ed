// The reporter's failure hooks: a broken invariant or assertion in the
// reporter or in the libraries beneath it ends in the internal-error box and
// exit code 3, also before the window has made the application object.
#include <string>

#include "Faultpost/InternalErrors.h"
#include "Faultpost/Start.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/FileName.h"

void InvariantTest(const std::string& Condition, const std::string& Message,
                   const std::string& Function, const std::string& File, int Line) {
  Faultpost::EnsureApplication();
  Faultpost::ShowInternalErrorAndExit(
      Faultpost::ComposeInvariantText(Condition, Message, Function, File, Line));
}

extern "C" void _assert(const char* Expression, const char* File, int Line) {
  Faultpost::EnsureApplication();
  Faultpost::ShowInternalErrorAndExit(Faultpost::ComposeAssertionText(
      Expression != nullptr ? Expression : "", File != nullptr ? File : "", Line));
}

// The C library's assert ends here too.
extern "C" void __assert_fail(const char* Assertion, const char* File, unsigned int Line,
                              const char* Function) noexcept {
  _assert(Assertion, File, static_cast<int>(Line));
}
