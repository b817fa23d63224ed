#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "Include/Cpp/Utils/Result.h"

namespace {

// A reason as the file library gives one: the system's number.
struct TFileError {
  TFileError() = default;
  explicit TFileError(int Number) : Code(Number) {}
  int Code = 0;
};
template <class T> using TResult = Utils::TResult<T, TFileError>;

// A reason of a caller's own, as the save gives what the user is told.
struct TToldReason {
  std::string Text;
  TFileError Error;
};
using TToldResult = Utils::TResult<void, TToldReason>;

TToldResult Refused() {
  return TToldReason{"told", TFileError(EIO)};
}

TResult<std::unique_ptr<int>> Made(bool Succeed) {
  if (!Succeed)
    return TFileError(EACCES);
  return std::make_unique<int>(7);
}

TEST(Result, CarriesTheValueOrTheReasonToTheCaller) {
  TResult<std::unique_ptr<int>> Good = Made(true);
  ASSERT_TRUE(Good);
  EXPECT_EQ(**Good, 7);

  const TResult<std::unique_ptr<int>> Bad = Made(false);
  ASSERT_FALSE(Bad);
  EXPECT_EQ(Bad.Reason().Code, EACCES);

  const TResult<void> Done = TResult<void>::Done();
  EXPECT_TRUE(Done);
  const TResult<void> Refused = TFileError(ENOSPC);
  ASSERT_FALSE(Refused);
  EXPECT_EQ(Refused.Reason().Code, ENOSPC);
}

TEST(Result, CarriesAReasonOfTheCallersOwn) {
  const TToldResult Told = Refused();
  ASSERT_FALSE(Told);
  EXPECT_EQ(Told.Reason().Text, "told");
  EXPECT_EQ(Told.Reason().Error.Code, EIO);
  EXPECT_TRUE(TToldResult::Done());

  const Utils::TResult<int, TToldReason> Counted = 4;
  ASSERT_TRUE(Counted);
  EXPECT_EQ(*Counted, 4);
}

TEST(Result, AMovedResultIsCheckedWhereItEndsUp) {
  TResult<int> First = 3;
  TResult<int> Second = std::move(First);
  ASSERT_TRUE(Second);
  EXPECT_EQ(*Second, 3);
}

#ifndef NDEBUG
TEST(ResultDeathTest, ADebugBuildAbortsOnAResultDroppedOrUsedUnasked) {
  EXPECT_DEATH({ (void)Made(false); }, "dropped without asking");
  EXPECT_DEATH({ (void)TResult<void>(TFileError(EIO)); }, "dropped without asking");
  EXPECT_DEATH({ (void)Refused(); }, "dropped without asking");
  EXPECT_DEATH({ (void)Refused().Reason(); }, "used before its success was asked");
  EXPECT_DEATH(
      {
        const TResult<int> Unasked = 1;
        (void)*Unasked;
      },
      "used before its success was asked");
  // Dropped on purpose, a result is no forgotten one.
  EXPECT_EXIT(
      {
        Made(false).Ignore();
        TResult<void>(TFileError(EIO)).Ignore();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A result dropped by an exception that unwinds past it, before it could be
// asked, was not forgotten; one made while an exception unwinds, and dropped
// unasked there, was.
TEST(ResultDeathTest, AResultDroppedByAnUnwindingExceptionIsNoForgottenOne) {
  EXPECT_EXIT(
      {
        try {
          const TResult<void> Unasked = TFileError(EIO);
          const TResult<std::unique_ptr<int>> Made7 = Made(true);
          throw std::runtime_error("the caller goes");
        } catch (const std::runtime_error&) {
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  struct TDropsOnUnwinding {
    ~TDropsOnUnwinding() { (void)Made(false); }
  };
  EXPECT_DEATH(
      {
        try {
          const TDropsOnUnwinding Dropping;
          throw std::runtime_error("unwinding");
        } catch (const std::runtime_error&) {
        }
      },
      "dropped without asking");
  EXPECT_DEATH(
      {
        try {
          throw std::runtime_error("caught");
        } catch (const std::runtime_error&) {
          (void)Refused();
        }
      },
      "dropped without asking");
}

// A result moved into one made before the unwinding is still one made while
// it unwinds: dropped unasked there, it was forgotten.
TEST(ResultDeathTest, AResultAssignedWhileUnwindingKeepsTheCountOfItsMaking) {
  struct TKeepsTheLast {
    TResult<void> Last = TResult<void>::Done();
    TKeepsTheLast() { Last.Ignore(); }
    ~TKeepsTheLast() { Last = TResult<void>(TFileError(EIO)); }
  };
  EXPECT_DEATH(
      {
        try {
          const TKeepsTheLast Keeping;
          throw std::runtime_error("unwinding");
        } catch (const std::runtime_error&) {
        }
      },
      "dropped without asking");
  // Assigned where it was made, and asked, it is no forgotten one.
  EXPECT_EXIT(
      {
        TResult<void> Last = TResult<void>::Done();
        Last.Ignore();
        Last = TResult<void>(TFileError(EIO));
        if (!Last)
          std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
