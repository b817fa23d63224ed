/*
 * Each call of either failure hook, InvariantTest or _assert, is copied into file-scope state and
 * counted, then thrown as EFatalCall; LastFatalCall and FatalCallCount read that state.
 */
#include "tests/support/FatalStandIn.h"

#include "Include/Cpp/Errors/FailureHooks.h"

namespace TestSupport {

namespace {
// These outlive the thrown exception, and nothing here resets Count.
TFatalCall Last;
int Count = 0;
} // namespace

EFatalCall::EFatalCall(TFatalCall Call) : MCall(std::move(Call)) {
  // Built once here so what() only returns it, for example "InvariantTest: X > 0 / bad (Run
  // a/b@12)".
  MText = MCall.Hook + ": " + MCall.Condition + " / " + MCall.Message + " (" + MCall.Function +
          " " + MCall.File + "@" + std::to_string(MCall.Line) + ")";
}

const char* EFatalCall::what() const noexcept {
  return MText.c_str();
}

const TFatalCall& LastFatalCall() {
  return Last;
}
int FatalCallCount() {
  return Count;
}

} // namespace TestSupport

void InvariantTest(const std::string& Condition, const std::string& Message,
                   const std::string& Function, const std::string& File, int Line) {
  TestSupport::TFatalCall Call{"InvariantTest", Condition, Message, Function, File, Line};
  TestSupport::Last = Call;
  ++TestSupport::Count;
  throw TestSupport::EFatalCall(std::move(Call));
}

extern "C" void _assert(const char* Expression, const char* File, int Line) {
  // _assert gives no message or function, so both stay empty.
  TestSupport::TFatalCall Call{"_assert", Expression, "", "", File, Line};
  TestSupport::Last = Call;
  ++TestSupport::Count;
  throw TestSupport::EFatalCall(std::move(Call));
}
