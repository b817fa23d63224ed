#pragma once

#include <exception>
#include <string>

#include <gtest/gtest.h>

// The test binaries' definition of the failure hooks: a call is recorded and
// thrown as EFatalCall, so a test can assert that a precondition failed, with
// which condition and message.
namespace TestSupport {

struct TFatalCall {
  std::string Hook; // "InvariantTest" or "_assert"
  std::string Condition;
  std::string Message; // empty for _assert
  std::string Function;
  std::string File;
  int Line = 0;
};

class EFatalCall : public std::exception {
public:
  explicit EFatalCall(TFatalCall Call);
  const char* what() const noexcept override;
  const TFatalCall& Call() const { return MCall; }

private:
  TFatalCall MCall;
  std::string MText;
};

// The last call of either hook, and how many calls there were in this process.
const TFatalCall& LastFatalCall();
int FatalCallCount();

// Whether the module and line that Call reports are where its check stands:
// "" when a source of the module (File with ".cpp", ".h" or ".<topic>.cpp")
// holds, in the statement at Line, the condition's text as a string
// literal; else what is wrong. A check made inside a helper that reports its
// own line for every caller fails here.
std::string CheckSiteFault(const TFatalCall& Call);

} // namespace TestSupport

// Runs Statement and expects it to reach InvariantTest with Condition and
// Message, reported for the module and line where the check stands.
#define EXPECT_INVARIANT(Statement, ConditionText, MessageText)                                    \
  do {                                                                                             \
    bool Reached_ = false;                                                                         \
    try {                                                                                          \
      Statement;                                                                                   \
    } catch (const ::TestSupport::EFatalCall& Fatal_) {                                            \
      Reached_ = true;                                                                             \
      EXPECT_EQ(Fatal_.Call().Hook, "InvariantTest");                                              \
      EXPECT_EQ(Fatal_.Call().Condition, ConditionText);                                           \
      EXPECT_EQ(Fatal_.Call().Message, MessageText);                                               \
      EXPECT_EQ(::TestSupport::CheckSiteFault(Fatal_.Call()), "");                                 \
    }                                                                                              \
    EXPECT_TRUE(Reached_) << "expected InvariantTest from: " #Statement;                           \
  } while (false)

// Runs Statement and expects it to reach any failure hook.
#define EXPECT_FATAL(Statement) EXPECT_THROW(Statement, ::TestSupport::EFatalCall)
