#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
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

namespace {

// The trace's text as WriteTrace hands it over.
std::string WrittenTrace() {
  std::string Text;
  Tracker::WriteTrace(
      [](void* Context, const char* Piece, std::size_t Length) {
        static_cast<std::string*>(Context)->append(Piece, Length);
      },
      &Text);
  return Text;
}

// What is wrong with the lines of "Sized" in Trace, whose details are as
// many times one letter as the line's number says: a line whose details are
// not whole is followed by the line that tells how many bytes were left
// out. Empty when nothing is.
std::string FaultsOfSizedLines(const std::string& Trace) {
  std::vector<std::string> Lines;
  for (std::size_t Start = 0; Start < Trace.size();) {
    const std::size_t End = Trace.find('\n', Start);
    Lines.push_back(Trace.substr(Start, End - Start));
    Start = End + 1;
  }
  const std::string Entry = "Sized(F@";
  for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
    const std::string& Line = Lines[Index];
    if (Line.rfind(Entry, 0) != 0)
      continue;
    const std::size_t Close = Line.find(") ");
    if (Close == std::string::npos)
      return "no details: " + Line;
    const std::size_t Size = std::stoul(Line.substr(Entry.size(), Close - Entry.size()));
    const std::string Details = Line.substr(Close + 2);
    if (Details == "[... " + std::to_string(Size) + " bytes left out ...]")
      continue;
    if (Details.empty() || Details.size() > Size ||
        Details.find_first_not_of(Details[0]) != std::string::npos)
      return "details of another line: " + Line.substr(0, 80);
    if (Details.size() == Size)
      continue;
    const std::string Told =
        "[... " + std::to_string(Size - Details.size()) + " bytes left out ...]";
    if (Index + 1 == Lines.size() || Lines[Index + 1] != Told)
      return "details cut without telling: " + Line.substr(0, 80);
  }
  return std::string();
}

} // namespace

// The report of a crash reads the trace while the thread that traces may be
// adding lines (it crashed on another thread): every line it gets is one that
// was traced, with its own details whole or told as left out, and nothing
// that the tracing thread changes or frees is read.
TEST(Tracker, AReaderBesideTheTracingThreadGetsWholeLinesOnly) {
  std::atomic<bool> Done{false};
  std::atomic<int> Reads{0};
  // The reader's finding is its own until it has ended; the flag alone
  // crosses between the threads while both run.
  std::string Fault;
  std::atomic<bool> Faulted{false};
  std::thread Reader([&] {
    while (!Done && !Faulted) {
      Fault = FaultsOfSizedLines(WrittenTrace());
      Faulted = !Fault.empty();
      ++Reads;
    }
  });
  // Details of changing sizes, so that each line's text of the ring is
  // written over by one of another size. A slow reader keeps the loop going
  // long after 20,000 rounds: the size is computed wide enough that no count
  // of rounds overflows it.
  for (std::uint64_t Round = 0; (Round < 20000 || Reads < 20) && !Faulted; ++Round) {
    const std::size_t Size = 1 + (Round * 7919) % 3000;
    Tracker::TTracker T("Sized", "F", static_cast<int>(Size),
                        std::string(Size, static_cast<char>('a' + Round % 26)));
  }
  Done = true;
  Reader.join();
  EXPECT_EQ(Fault, "");
  EXPECT_EQ(FaultsOfSizedLines(Tracker::GetTrace()), "");
}

// The details of the lines share a room of 4 MiB: those that newer details
// have written over, and the part of a text larger than the room, are told
// as left out, as a report tells of a text that it cuts.
TEST(Tracker, DetailsThatNoLongerFitAreToldAsLeftOut) {
  const std::size_t Room = std::size_t(4) << 20;
  { Tracker::TTracker T("First", "F", 0); }
  { Tracker::TTracker T("Old", "F", 1, std::string(Room / 2, 'o')); }
  { Tracker::TTracker T("New", "F", 2, std::string(Room / 2 + 1, 'n')); }
  const std::string Both = Tracker::GetTrace();
  EXPECT_NE(Both.find("\nOld(F@1) [... " + std::to_string(Room / 2) +
                      " bytes left out ...]\nExit Old\nNew(F@2) " + std::string(Room / 2 + 1, 'n') +
                      "\nExit New\n"),
            std::string::npos);

  { Tracker::TTracker T("Large", "F", 3, std::string(Room + 10, 'l')); }
  const std::string Large = Tracker::GetTrace();
  EXPECT_TRUE(Large.ends_with("\nLarge(F@3) " + std::string(Room, 'l') +
                              "\n[... 10 bytes left out ...]\nExit Large\n"));
}

namespace {

// The text of WriteTraceEnd with Limit.
std::string TraceEnd(std::size_t Limit) {
  std::string Text;
  Tracker::WriteTraceEnd(
      [](void* Context, const char* Piece, std::size_t Length) {
        static_cast<std::string*>(Context)->append(Piece, Length);
      },
      &Text, Limit);
  return Text;
}

std::string LeftOutLine(std::size_t Bytes) {
  return "[... " + std::to_string(Bytes) + " bytes left out ...]\n";
}

} // namespace

// The trace's end, cut while it is taken: the newest whole lines within the
// limit, after a line that tells how much went before them; the whole trace
// where it is within the limit; never more than the limit where lines have
// details, some of which may be left out as it is read.
TEST(Tracker, TheTracesEndIsTakenWithinALimitAndTellsWhatItLeftOut) {
  for (int Step = 0; Step < 600; ++Step) {
    Tracker::TTracker T("Step", "F", Step);
  }
  const std::string Whole = Tracker::GetTrace();
  EXPECT_EQ(TraceEnd(Whole.size()), Whole);
  EXPECT_EQ(TraceEnd(Whole.size() + 100), Whole);
  for (const std::size_t Limit : {std::size_t(100), std::size_t(1000), Whole.size() - 1}) {
    SCOPED_TRACE(Limit);
    // The first line that starts so that it and all after it fit.
    std::size_t Start = Whole.size();
    for (std::size_t Line = Whole.rfind('\n', Whole.size() - 2);;
         Line = Whole.rfind('\n', Line - 1)) {
      const std::size_t LineStart = Line == std::string::npos ? 0 : Line + 1;
      if (Whole.size() - LineStart > Limit)
        break;
      Start = LineStart;
      if (LineStart == 0)
        break;
    }
    EXPECT_EQ(TraceEnd(Limit), LeftOutLine(Start) + Whole.substr(Start));
  }
  { Tracker::TTracker T("Detailed", "F", 1, std::string(5000, 'd')); }
  for (const std::size_t Limit : {std::size_t(3000), std::size_t(7000)}) {
    const std::string End = TraceEnd(Limit);
    const std::size_t Mark = End.find("left out ...]\n") + 14;
    EXPECT_LE(End.size() - Mark, Limit);
    EXPECT_TRUE(End.ends_with("Exit Detailed\n"));
  }
}

// A line indented more deeply than the limit takes is kept by its end, the
// indentation that is left out never written: the work is bounded by the
// limit however deep the trace.
TEST(Tracker, ALineLongerThanTheLimitKeepsItsEnd) {
  std::vector<std::unique_ptr<Tracker::TTracker>> Deep;
  for (int Level = 0; Level < 5000; ++Level)
    Deep.emplace_back(new Tracker::TTracker("D", "F", 1));
  const std::string Whole = Tracker::GetTrace();
  // Built by appending: GCC 12 at -O2 takes operator+ on a long string for an
  // overflow of its small buffer (-Warray-bounds).
  std::string DeepestLine(9998, ' ');
  DeepestLine.append("D(F@1)\n");
  ASSERT_TRUE(Whole.ends_with(DeepestLine));
  EXPECT_EQ(TraceEnd(50), LeftOutLine(Whole.size() - 50) + std::string(43, ' ') + "D(F@1)\n");
  while (!Deep.empty())
    Deep.pop_back();
}
