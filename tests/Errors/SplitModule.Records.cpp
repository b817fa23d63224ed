// A file whose name carries a topic after its module's name: whatever it
// records names the module "tests/Errors/SplitModule", as a class split over
// several files records one module.
#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "tests/support/FatalStandIn.h"

namespace {
DECLARE_EXCEPTION_CLASS(ESplitError, "SplitModule::ESplitError");
const char* const Module = "tests/Errors/SplitModule";
} // namespace

TEST(SplitModule, ExceptionRecordsThrowRecordsAndTraceLinesNameTheModule) {
  const std::string Before = Tracker::GetTrace();
  int Line = 0;
  try {
    TRACK("TSplit::Raise");
    Line = __LINE__ + 1;
    THROW_EXCEPTION(ESplitError, "split", "TSplitImpl::InvalidOp");
  } catch (const ESplitError&) {
  }
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFile(), Module);
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetLine(), Line);
  EXPECT_EQ(Exceptions::GetLastThrowRecord().File, Module);
  EXPECT_NE(Tracker::GetTrace().find("TSplit::Raise(tests/Errors/SplitModule@", Before.size()),
            std::string::npos);
}

TEST(SplitModule, FailedAssertionsNameTheModule) {
  const int Line = __LINE__ + 1;
  EXPECT_FATAL(ASSERT(1 + 1 == 3));
  EXPECT_EQ(TestSupport::LastFatalCall().Hook, "_assert");
  EXPECT_EQ(TestSupport::LastFatalCall().Condition, "1 + 1 == 3");
  EXPECT_EQ(TestSupport::LastFatalCall().File, Module);
  EXPECT_EQ(TestSupport::LastFatalCall().Line, Line);
  EXPECT_STREQ(SOURCE_MODULE_NAME, Module);
}
