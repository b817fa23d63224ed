#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/Tracker.h"

namespace {

// The lines the trace gained since Before.
std::string Since(const std::string& Before) {
  const std::string Now = Tracker::GetTrace();
  // The trace is capped, so compare by the tail when it has wrapped.
  return Now.size() >= Before.size() ? Now.substr(Before.size()) : Now;
}

void Inner() {
  Tracker::TTracker T("Inner", "Include/Cpp/X", 20);
}

void Outer() {
  Tracker::TTracker T("Outer", "Include/Cpp/X", 10);
  Inner();
}

void Thrower() {
  Tracker::TTracker T("Thrower", "F", 3);
  throw std::runtime_error("x");
}

void Caller() {
  Tracker::TTracker T("Caller", "F", 2);
  Thrower();
}

} // namespace

TEST(Tracker, NestedCallsIndentAndExitAtEntryIndentation) {
  const std::string Before = Tracker::GetTrace();
  Outer();
  EXPECT_EQ(Since(Before), "Outer(Include/Cpp/X@10)\n"
                           "  Inner(Include/Cpp/X@20)\n"
                           "  Exit Inner\n"
                           "Exit Outer\n");
}

TEST(Tracker, UnwindingAddsUncaughtLineOneLevelDeeper) {
  const std::string Before = Tracker::GetTrace();
  EXPECT_THROW(Caller(), std::runtime_error);
  EXPECT_EQ(Since(Before), "Caller(F@2)\n"
                           "  Thrower(F@3)\n"
                           "    *** Uncaught exception ***\n"
                           "  Exit Thrower\n"
                           "  *** Uncaught exception ***\n"
                           "Exit Caller\n");
}

TEST(Tracker, TrackerInDestructorDuringUnwindingIsNotUnwinding) {
  struct TCleanup {
    ~TCleanup() { Tracker::TTracker T("Cleanup", "F", 9); }
  };
  const std::string Before = Tracker::GetTrace();
  try {
    TCleanup C;
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(Since(Before), "Cleanup(F@9)\nExit Cleanup\n");
}

TEST(Tracker, DetailsFollowABlankAndKeepTheirLineBreaks) {
  const std::string Before = Tracker::GetTrace();
  {
    Tracker::TTracker Outer("Outer", "F", 1);
    Tracker::TTracker T("Detailed", "F", 5, "line one\nline two");
  }
  EXPECT_EQ(Since(Before), "Outer(F@1)\n"
                           "  Detailed(F@5) line one\nline two\n"
                           "  Exit Detailed\n"
                           "Exit Outer\n");
}

TEST(Tracker, KeepsTheLast1000Lines) {
  { Tracker::TTracker First("VeryFirstMarker", "F", 1); }
  for (int I = 0; I < 500; ++I) {
    Tracker::TTracker T("Fill", "F", I);
  }
  // 1000 lines from the loop, plus the two of the marker: both are gone.
  const std::string Trace = Tracker::GetTrace();
  int Lines = 0;
  for (char C : Trace)
    Lines += C == '\n';
  EXPECT_EQ(Lines, 1000);
  EXPECT_EQ(Trace.find("VeryFirstMarker"), std::string::npos);
  EXPECT_EQ(Trace.rfind("Fill(F@0)\n", 0), 0u);
  // One more line drops exactly one.
  { Tracker::TTracker T("Fill", "F", 500); }
  const std::string After = Tracker::GetTrace();
  EXPECT_EQ(After.rfind("Fill(F@1)\n", 0), 0u);
}

TEST(Tracker, DroppingOldLinesLeavesTheIndentationAlone) {
  const std::string Before = Tracker::GetTrace();
  {
    Tracker::TTracker Outer("Outer", "F", 1);
    // Enough lines to push Outer's entry line out of the trace.
    for (int I = 0; I < 600; ++I) {
      Tracker::TTracker T("Fill", "F", I);
    }
    EXPECT_EQ(Tracker::GetTrace().find("Outer(F@1)"), std::string::npos);
    Tracker::TTracker Inner("Inner", "F", 2);
  }
  const std::string Trace = Tracker::GetTrace();
  const std::string Tail = "  Exit Fill\n  Inner(F@2)\n  Exit Inner\nExit Outer\n";
  ASSERT_GE(Trace.size(), Tail.size());
  EXPECT_EQ(Trace.substr(Trace.size() - Tail.size()), Tail);
}

// Once the ring is full each new line takes the place of the oldest: a line
// shows its own function, module and details, never those of the line it
// replaced, whichever kind either line is.
TEST(Tracker, ALineThatReplacesAnotherShowsNothingOfIt) {
  for (const bool Shifted : {false, true}) {
    SCOPED_TRACE(Shifted ? "entries in place of exits" : "entries in place of entries");
    for (int I = 0; I < 500; ++I) {
      Tracker::TTracker T("Detailed", "Secret/Module", I, "secret details");
    }
    std::vector<std::string> Lines;
    if (Shifted) {
      try {
        Tracker::TTracker T("Thrower", "F", 1);
        throw 1;
      } catch (int) {
      }
      Lines = {"Thrower(F@1)", "  *** Uncaught exception ***", "Exit Thrower"};
    }
    for (int I = 0; Lines.size() < 1000; ++I) {
      Tracker::TTracker T("Plain", "F", I);
      Lines.push_back("Plain(F@" + std::to_string(I) + ")");
      Lines.push_back("Exit Plain");
    }
    std::string Expected;
    for (std::size_t Index = Lines.size() - 1000; Index < Lines.size(); ++Index)
      Expected += Lines[Index] + "\n";
    EXPECT_EQ(Tracker::GetTrace(), Expected);
  }
}
