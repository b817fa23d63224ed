#include <gtest/gtest.h>

#include "Include/Cpp/Errors/Exceptions.h"

// A program of its own, so no exception has been constructed yet.
TEST(Exception, LastRecordIsEmptyBeforeAnyException) {
  const Exceptions::TExceptionInfo& Last = Exceptions::GetLastExceptionInfo();
  EXPECT_EQ(Last.GetMessage(), "");
  EXPECT_EQ(Last.GetExceptionName(), "");
  EXPECT_EQ(Last.GetFunction(), "");
  EXPECT_EQ(Last.GetFile(), "");
  EXPECT_EQ(Last.GetLine(), 0);
  EXPECT_EQ(Last.GetCompileDate(), "");
  EXPECT_EQ(Last.GetCompileTime(), "");
  EXPECT_EQ(Exceptions::GetLastExceptionMessage(), "");
  EXPECT_EQ(Exceptions::GetLastThrowRecord().TypeName, "");
  EXPECT_EQ(Exceptions::GetLastThrowRecord().Line, 0);
}
