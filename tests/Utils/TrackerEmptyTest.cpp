#include <gtest/gtest.h>

#include "Include/Cpp/Utils/Tracker.h"

// A program of its own, so nothing has been traced yet.
TEST(Tracker, TraceIsEmptyBeforeAnyTracedCall) {
  EXPECT_EQ(Tracker::GetTrace(), "");
}
