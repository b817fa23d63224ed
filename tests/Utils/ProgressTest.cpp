/*
 * Tests Progress::TProgress, a stack of levels where each level has ticks, a percentage, text and
 * a PartOfTotal for its own ticks. The rest of a level's percentage goes to sub-levels, through a
 * share reserved by SetSubProgress or taken from what is left. Changes are announced to handlers
 * for level begun, ended, progress and text, and the fixture logs these as a letter, the level and
 * level 1's progress. Misuse raises EProgressError without any change. TProgressLevel,
 * EndLevelIfBegun and EndLevelOnExit end levels on the way out of work. A global heartbeat runs a
 * handler at most once per interval, and progress steps count as beats.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"
#include "tests/support/ExpectRaised.h"
#include "tests/support/FatalStandIn.h"

namespace {

using Progress::TProgress;

// Records every announcement of one handler as "<Name><Level>=<progress of level 1>".
class TRecorder : public Progress::ALevelChangedEvent {
public:
  TRecorder(std::string Name, std::vector<std::string>& Log) : MName(std::move(Name)), MLog(Log) {}
  // Level 1 is read only while some level exists. After the last level ends, the entry is just the
  // name and level, as in "E1".
  void OnLevelChanged(TProgress& Progress, std::uint32_t Level) override {
    std::string Entry = MName + std::to_string(Level);
    if (Progress.InProgress()) {
      Entry += '=';
      Entry += std::to_string(Progress.GetLevel(1).Progress);
    }
    MLog.push_back(Entry);
  }

private:
  std::string MName;
  std::vector<std::string>& MLog;
};

// A progress object whose level events are all recorded.
class ProgressTest : public ::testing::Test {
protected:
  // Each recorder logs under its own letter: B for begun, E for ended, P for progress and T for
  // text.
  ProgressTest() {
    P.LevelBegunHandler().Add(Begun);
    P.LevelEndedHandler().Add(Ended);
    P.ProgressChangedHandler().Add(Changed);
    P.TextChangedHandler().Add(Text);
  }

  std::uint8_t At(std::uint32_t Level) const { return P.GetLevel(Level).Progress; }

  std::vector<std::string> Log;
  // The recorders are declared before P so that they outlive it. P's destructor still announces
  // ended levels to them.
  TRecorder Begun{"B", Log};
  TRecorder Ended{"E", Log};
  TRecorder Changed{"P", Log};
  TRecorder Text{"T", Log};
  TProgress P;
};

// The failure must be an EProgressError raised from TProgress::InvalidOp with this message. It
// must also be stored as the last exception info under its full type name.
void ExpectProgressError(const std::function<void()>& Call, const std::string& Message) {
  EXPECT_RAISED(Call(), Progress::EProgressError, Message, "TProgress::InvalidOp",
                "Include/Cpp/Utils/Progress");
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetExceptionName(), "Progress::EProgressError");
}

} // namespace

TEST_F(ProgressTest, NewObjectIsIdleWithItsDefaults) {
  EXPECT_FALSE(P.InProgress());
  EXPECT_EQ(P.GetLevelCount(), 0u);
  EXPECT_EQ(P.GetTitle(), "Working");
  EXPECT_EQ(P.GetDefaultText(), "Please wait...");
  EXPECT_EQ(P.TotalRemainingTicks(), 0u);
  EXPECT_EQ(P.TotalRemainingProgress(), 0u);
}

TEST_F(ProgressTest, MisuseIsRefusedWithoutChange) {
  const std::string Idle = "Method can only be called while in progress";
  struct TCase {
    std::function<void()> Call;
    std::string Message;
  };
  // While idle, every call that needs a level is refused. Begin is refused only because its
  // PartOfTotal of 101 is over 100.
  const std::vector<TCase> IdleCases = {
      {[&] { P.End(); }, Idle},
      {[&] { P.EndLevel(1); }, Idle},
      {[&] { P.SetSubProgress(10); }, Idle},
      {[&] { P.SetText("x"); }, Idle},
      {[&] { P.SetProgress(1, 1); }, Idle},
      {[&] { P.Step(1); }, Idle},
      {[&] { P.Advance(1); }, Idle},
      {[&] { P.Begin(10, 101); }, "'PartOfTotal' out of bounds"},
  };
  for (const TCase& Case : IdleCases)
    ExpectProgressError(Case.Call, Case.Message);
  EXPECT_FALSE(P.InProgress());

  P.Begin(100, 80);
  Log.clear();
  // With one level whose PartOfTotal is 80, only level 1 exists and 20 points are left for
  // sub-levels. So levels 0 and 2 are out of bounds, and a reservation of 30 is too large.
  const std::vector<TCase> BusyCases = {
      {[&] { P.EndLevel(0); }, "'Level' is out of bounds"},
      {[&] { P.EndLevel(2); }, "'Level' is out of bounds"},
      {[&] { P.SetProgress(5, 2); }, "'Level' is out of bounds"},
      {[&] { P.SetProgress(101, 1); }, "'Progress' out of bounds"},
      {[&] { P.SetSubProgress(30); }, "Not enough remaining progress when calling SetSubProgress"},
  };
  for (const TCase& Case : BusyCases)
    ExpectProgressError(Case.Call, Case.Message);
  // The refused calls announced nothing and left level 1 as Begin made it.
  EXPECT_EQ(P.GetLevelCount(), 1u);
  EXPECT_EQ(At(1), 0);
  EXPECT_EQ(P.GetLevel(1).RemainingProgress, 20);
  EXPECT_TRUE(Log.empty());
}

TEST_F(ProgressTest, AdvanceStepsOncePerPercentPoint) {
  // Begin returns the new level's number. 1000 ticks over 100 points give 10 ticks per point, and
  // the countdown starts at that step.
  EXPECT_EQ(P.Begin(1000), 1u);
  EXPECT_EQ(P.GetLevel(1).StepTicks, 10u);
  EXPECT_EQ(P.GetCountdown(), 10u);
  Log.clear();
  for (int i = 0; i < 9; ++i)
    P.Advance(1);
  EXPECT_EQ(P.GetCountdown(), 1u);
  EXPECT_EQ(At(1), 0);
  EXPECT_TRUE(Log.empty());
  // The tenth tick ends the countdown: the level moves one point, announces it once, and the step
  // is recomputed from what remains.
  P.Advance(1);
  EXPECT_EQ(P.GetLevel(1).DoneTicks, 10u);
  EXPECT_EQ(At(1), 1);
  EXPECT_EQ(Log, std::vector<std::string>{"P1=1"});
  EXPECT_EQ(P.GetLevel(1).StepTicks, 10u); // Round(990 / 99)
  EXPECT_EQ(P.TotalRemainingTicks(), 990u);
  EXPECT_EQ(P.TotalRemainingProgress(), 99u);
}

TEST_F(ProgressTest, FewTicksStillStepAndStopAtTheEnd) {
  P.Begin(3);
  EXPECT_EQ(P.GetLevel(1).StepTicks, 1u) << "Round(3 / 100) is 0, raised to 1";
  std::vector<int> Seen;
  for (int i = 0; i < 3; ++i) {
    P.Advance(1);
    Seen.push_back(At(1));
  }
  // With one tick per step, each tick recomputes the percentage from the ticks done. 1, 2 and 3 of
  // 3 give 33, 66 and 100, so the fractions are cut off.
  EXPECT_EQ(Seen, (std::vector<int>{33, 66, 100}));
  Log.clear();
  // Ticks past the total change nothing and announce nothing.
  P.Advance(1);
  P.Step(5);
  EXPECT_EQ(At(1), 100);
  EXPECT_TRUE(Log.empty());
}

TEST_F(ProgressTest, LargeLevelsDoNotOverflowThePercentage) {
  // 100 ticks per byte counted in 32 bits would overflow past 42 949 672 ticks.
  P.Begin(4000000000u);
  P.Step(3000000000u);
  EXPECT_EQ(At(1), 75);
  P.Step(4000000000u);
  EXPECT_EQ(P.GetLevel(1).DoneTicks, 4000000000u) << "ticks are capped at the total";
  EXPECT_EQ(At(1), 100);
}

TEST_F(ProgressTest, SubLevelCoversItsShareOfTheParent) {
  // Level 1's own ticks cover 60 points, and the other 40 are left for sub-levels.
  P.Begin(100, 60);
  P.Step(30);
  EXPECT_EQ(At(1), 30);
  // This reserves 40 points for the next sub-level, which starts from the parent's current 30.
  P.SetSubProgress(40);
  EXPECT_EQ(P.Begin(50), 2u);
  EXPECT_EQ(P.GetLevel(2).ParentBase, 30);
  EXPECT_EQ(P.GetLevel(2).Share, 40);
  Log.clear();
  P.Step(25);
  EXPECT_EQ(At(2), 50);
  EXPECT_EQ(At(1), 50); // Round(50 * 40 / 100) + 30
  EXPECT_EQ(Log, (std::vector<std::string>{"P2=30", "P1=50"})) << "a level before its parent";
  P.End();
  // Ending the sub-level completes its share: 30 + 40 gives 70.
  EXPECT_EQ(At(1), 70);
  EXPECT_EQ(P.GetLevelCount(), 1u);
}

TEST_F(ProgressTest, SharesAndStepsThatDoNotDivideEvenlyRoundHalvesUp) {
  struct TShareCase {
    std::uint8_t Share, SubProgress, Parent;
  };
  // 16.5, 3.3, 7.5, 0.5, 0.4 and 69.3 percent of the parent.
  const TShareCase ShareCases[] = {{33, 50, 17}, {33, 10, 3}, {30, 25, 8},
                                   {50, 1, 1},   {10, 4, 0},  {70, 99, 69}};
  // The parent gets Round(Share * SubProgress / 100), with halves rounded up. 33 * 50 / 100 = 16.5
  // gives 17, and 50 * 1 / 100 = 0.5 gives 1.
  for (const TShareCase& Case : ShareCases) {
    TProgress Q;
    Q.Begin(100, 0);
    Q.SetSubProgress(Case.Share);
    Q.Begin(100);
    Q.SetProgress(Case.SubProgress, 2);
    EXPECT_EQ(Q.GetLevel(1).Progress, Case.Parent)
        << int(Case.SubProgress) << "% of a share of " << int(Case.Share);
  }
  // Ticks per percent point: 2.5, 2.49, 10.5 and 10.49.
  const std::pair<std::uint32_t, std::uint32_t> StepCases[] = {
      {250, 3}, {249, 2}, {1050, 11}, {1049, 10}};
  // StepTicks is Ticks / 100 with halves rounded up, and the countdown starts at it: 250 gives 3
  // and 249 gives 2.
  for (const auto& [Ticks, StepTicks] : StepCases) {
    TProgress Q;
    Q.Begin(Ticks);
    EXPECT_EQ(Q.GetLevel(1).StepTicks, StepTicks) << Ticks;
    EXPECT_EQ(Q.GetCountdown(), StepTicks) << Ticks;
  }
}

TEST_F(ProgressTest, AnUnchangedValueIsNotAnnouncedAgain) {
  P.Begin(100, 50);
  Log.clear();
  P.SetProgress(40, 1);
  // Setting the value the level already has announces nothing.
  P.SetProgress(40, 1);
  EXPECT_EQ(Log, std::vector<std::string>{"P1=40"});
  // A sub-level's step that leaves the parent's rounded share as it was
  // announces the sub-level only.
  P.SetSubProgress(10);
  P.Begin(100);
  Log.clear();
  // The sub-level is announced before its parent is updated, so its entry still shows level 1 at
  // 40. 14 ticks give Round(14 * 10 / 100) = 1, so the second step does not move level 1 and
  // announces level 2 alone.
  P.Step(10); // 1 percent point of the parent
  P.Step(4);  // 1.4 points: still 41
  EXPECT_EQ(Log, (std::vector<std::string>{"P2=40", "P1=41", "P2=41"}));
}

TEST_F(ProgressTest, ParentShowsHundredOnlyWhenTheSubLevelIsComplete) {
  struct TCase {
    std::uint8_t SubProgress;
    std::uint8_t Parent;
  };
  // With the parent at 60 and a share of 40: 99 percent gives Round(39.6) + 60 = 100 but is held
  // at 99, 100 percent gives 100, and 50 percent gives 20 + 60 = 80.
  for (const TCase Case : {TCase{99, 99}, TCase{100, 100}, TCase{50, 80}}) {
    TProgress Q;
    Q.Begin(100, 60);
    Q.SetProgress(60, 1);
    Q.SetSubProgress(40);
    Q.Begin(100);
    Q.SetProgress(Case.SubProgress, 2);
    EXPECT_EQ(Q.GetLevel(1).Progress, Case.Parent) << int(Case.SubProgress);
  }
}

TEST_F(ProgressTest, OwnTicksStopAtPartOfTotal) {
  P.Begin(100, 60);
  P.Step(30);
  EXPECT_EQ(At(1), 30);
  P.Step(30);
  EXPECT_EQ(At(1), 60);
  // Once own ticks reach PartOfTotal (60 of 100), stepping stops: StepTicks and the countdown fall
  // to zero.
  EXPECT_EQ(P.GetLevel(1).StepTicks, 0u);
  EXPECT_EQ(P.GetCountdown(), 0u);
  P.Step(30);
  EXPECT_EQ(At(1), 60) << "40 ticks remain, but the rest belongs to sub-levels";

  // One large step does not carry the level past its part either.
  TProgress Q;
  // A single Step of 95 is also held at PartOfTotal 86, leaving no remaining progress.
  Q.Begin(100, 86);
  Q.Step(95);
  EXPECT_EQ(Q.GetLevel(1).Progress, 86);
  EXPECT_EQ(Q.TotalRemainingProgress(), 0);
}

TEST_F(ProgressTest, OwnTicksSetTheProgressWhateverSubLevelsGave) {
  P.Begin(100, 60);
  P.SetSubProgress(40);
  P.Begin(10);
  P.End();
  EXPECT_EQ(At(1), 40);
  // The next own tick sets the percentage from ticks alone, dropping the 40 the sub-level gave: 1
  // of 100 ticks gives 1.
  P.Step(1);
  EXPECT_EQ(At(1), 1);
}

TEST_F(ProgressTest, UnannouncedSubLevelTakesAllThatIsLeft) {
  P.Begin(100, 75);
  // A Begin without a reservation gives the new level all 25 points that level 1 had left.
  P.Begin(10);
  EXPECT_EQ(P.GetLevel(2).Share, 25);
  EXPECT_EQ(P.GetLevel(1).RemainingProgress, 0);
}

TEST_F(ProgressTest, SecondReservationUsesUpTheFirst) {
  P.Begin(100, 50);
  P.SetSubProgress(10);
  Log.clear();
  // A second reservation before any sub-level began runs the first as an empty sub-level. That
  // sub-level begins and ends at once and moves level 1 to 10.
  P.SetSubProgress(10);
  EXPECT_EQ(At(1), 10);
  EXPECT_EQ(Log, (std::vector<std::string>{"B2=0", "P1=10", "E2=10"}));
  EXPECT_EQ(P.GetLevelCount(), 1u);
  // The 50 points left, minus two reservations of 10, leave 30.
  EXPECT_EQ(P.GetLevel(1).RemainingProgress, 30);
  P.Begin(10);
  EXPECT_EQ(P.GetLevel(2).Share, 10);
  EXPECT_EQ(P.GetLevel(2).ParentBase, 10);
}

TEST_F(ProgressTest, EndLevelEndsDeeperLevelsFromTheBottom) {
  P.Begin(10);
  P.Begin(10);
  P.Begin(10);
  Log.clear();
  std::vector<std::uint32_t> CountsSeen;
  struct TCounter : Progress::ALevelChangedEvent {
    std::vector<std::uint32_t>* Counts;
    void OnLevelChanged(TProgress& Progress, std::uint32_t) override {
      Counts->push_back(Progress.GetLevelCount());
    }
  } Counter;
  Counter.Counts = &CountsSeen;
  P.LevelEndedHandler().Add(Counter);
  // Ending level 1 ends 3, then 2, then 1. Each ended handler sees the level count already
  // lowered.
  P.EndLevel(1);
  EXPECT_EQ(Log, (std::vector<std::string>{"E3=0", "E2=0", "E1"}));
  EXPECT_EQ(CountsSeen, (std::vector<std::uint32_t>{2, 1, 0}));
  EXPECT_FALSE(P.InProgress());
  P.EndAll(); // idle: nothing
  EXPECT_EQ(Log.size(), 3u);
}

// Work that began a level ends it on every way out, though a failure on the
// way may have ended it with a deeper one already.
TEST_F(ProgressTest, ALevelIsEndedOnTheWayOutOnlyWhileItStands) {
  using TEnd = void (TProgress::*)(std::uint32_t);
  // Both calls end the given level and any deeper levels, but only while that level still exists;
  // otherwise they do nothing.
  for (const TEnd End : {TEnd(&TProgress::EndLevelIfBegun), TEnd(&TProgress::EndLevelOnExit)}) {
    P.Begin(10);
    P.Begin(10);
    P.Begin(10);
    Log.clear();
    (P.*End)(2);
    EXPECT_EQ(Log, (std::vector<std::string>{"E3=0", "E2=0"}));
    EXPECT_EQ(P.GetLevelCount(), 1u);
    (P.*End)(2);
    EXPECT_EQ(Log.size(), 2u) << "an ended level is not ended again";
    (P.*End)(1);
    EXPECT_EQ(Log.back(), "E1");
    EXPECT_FALSE(P.InProgress());
    (P.*End)(1);
    EXPECT_EQ(Log.size(), 3u) << "idle: nothing";
  }
}

namespace {

// An observer that fails at each notification.
struct TThrowingObserver : Progress::ALevelChangedEvent {
  int Calls = 0;
  void OnLevelChanged(TProgress&, std::uint32_t) override {
    ++Calls;
    throw std::runtime_error("observer failed");
  }
};

} // namespace

TEST_F(ProgressTest, OnTheWayOutOfAFailureAnObserversExceptionIsSwallowed) {
  TThrowingObserver Thrower;
  TProgress Q;
  Q.LevelEndedHandler().Add(Thrower);
  Q.Begin(10);
  Q.Begin(10);
  // The level is removed even though the observer threw. EndLevelIfBegun passes the exception on,
  // while EndLevelOnExit below swallows it.
  EXPECT_THROW(Q.EndLevelIfBegun(2), std::runtime_error);
  EXPECT_EQ(Q.GetLevelCount(), 1u);
  Q.Begin(10);
  EXPECT_NO_THROW(Q.EndLevelOnExit(2));
  EXPECT_EQ(Q.GetLevelCount(), 1u);
  EXPECT_EQ(Thrower.Calls, 2);
}

// The guard of a piece of work's level: the work's way out ends its level
// and what it left below, never the caller's levels, and never a level a
// deeper failure has ended already.
TEST_F(ProgressTest, ALevelGuardEndsItsLevelOnEveryWayOut) {
  struct TCase {
    const char* Way;
    bool Succeeds;
    bool DeeperLeft;  // the work leaves a level of its own begun
    bool EndedBefore; // a failure on the way ended the guard's level
  };
  const TCase Cases[] = {
      {"success", true, false, false},
      {"success with a deeper level left", true, true, false},
      {"failure", false, false, false},
      {"failure with a deeper level left", false, true, false},
      {"failure after the level ended", false, false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Way);
    P.Begin(10, "Caller");
    try {
      // The guard begins level 2 with 4 ticks, the text Work and PartOfTotal 60.
      Progress::TProgressLevel Level(P, 4, "Work", 60);
      EXPECT_EQ(P.GetLevelCount(), 2u);
      EXPECT_EQ(P.GetLevel(2).Text, "Work");
      EXPECT_EQ(P.GetLevel(2).PartOfTotal, 60u);
      if (Case.DeeperLeft)
        P.Begin(3);
      if (Case.EndedBefore)
        P.EndLevel(2);
      if (!Case.Succeeds)
        throw std::runtime_error("work failed");
      // On success, End ends the guard's level and any deeper one, so the guard's destructor has
      // nothing left to end.
      Level.End();
      EXPECT_EQ(P.GetLevelCount(), 1u);
      Log.clear();
    } catch (const std::runtime_error&) {
      // On failure, the guard's destructor already ran during unwinding, before this handler. It
      // ended level 2 and anything below it, unless level 2 had already ended.
      Log.clear();
    }
    EXPECT_TRUE(Log.empty()) << "ended once, before the guard went";
    EXPECT_EQ(P.GetLevelCount(), 1u) << "the caller's level stays";
    EXPECT_EQ(P.GetLevel(1).Text, "Caller");
    P.End();
  }
}

// Where the work succeeds an observer's failure is reported; on a failure's
// way out the failure under way is.
TEST(ProgressLevel, AnObserversFailureLeavesOnlyByEnd) {
  TProgress Q;
  TThrowingObserver Thrower;
  Q.LevelEndedHandler().Add(Thrower);
  {
    Progress::TProgressLevel Level(Q, 10);
    // End passes on the observer's exception, but the level is ended all the same. The guard's
    // destructor then adds no second notification.
    EXPECT_THROW(Level.End(), std::runtime_error);
  }
  EXPECT_FALSE(Q.InProgress());
  EXPECT_EQ(Thrower.Calls, 1);
  try {
    // Here the guard ends the level while unwinding and swallows the observer's exception, so the
    // work's own exception is the one that arrives.
    Progress::TProgressLevel Level(Q, 10);
    throw std::logic_error("work failed");
  } catch (const std::logic_error& Failure) {
    EXPECT_STREQ(Failure.what(), "work failed");
  }
  EXPECT_FALSE(Q.InProgress());
  EXPECT_EQ(Thrower.Calls, 2);
}

TEST_F(ProgressTest, EndingASubLevelRestoresTheParentsCountdown) {
  P.Begin(1000);
  for (int i = 0; i < 4; ++i)
    P.Advance(1);
  // Four of the ten ticks in the current step are used, so 6 remain.
  EXPECT_EQ(P.GetCountdown(), 6u);
  P.Begin(7);
  // The sub-level has its own countdown: 7 ticks give Round(0.07) = 0, which is raised to 1.
  EXPECT_EQ(P.GetCountdown(), 1u);
  P.End();
  // Ending the sub-level restores the parent's countdown to where it stood.
  EXPECT_EQ(P.GetCountdown(), 6u);
  EXPECT_FALSE(P.GetLevel(1).ShareSet) << "the pending entry is fresh again";
}

TEST_F(ProgressTest, TextIsAnnouncedWhenItChanges) {
  EXPECT_EQ(P.Begin(10, "Copying file"), 1u);
  P.SetText("Copying file");
  P.Begin(5);
  P.SetText("");
  P.SetText("");
  P.SetText("Next");
  // Of the four SetText calls, only the repeated empty text goes unannounced.
  EXPECT_EQ(Log, (std::vector<std::string>{"B1=0", "T1=0", "B2=0", "T2=0", "T2=0"}));
  EXPECT_EQ(P.GetLevel(1).Text, "Copying file");
  EXPECT_EQ(P.GetLevel(2).Text, "Next");
}

TEST_F(ProgressTest, ZeroTickLevelKeepsItsProgress) {
  // With zero ticks nothing counts: Advance and Step leave the level at 0, and End still ends it.
  P.Begin(0);
  P.Advance(1);
  P.Step(10);
  EXPECT_EQ(At(1), 0);
  P.End();
  EXPECT_FALSE(P.InProgress());
}

TEST_F(ProgressTest, DestructorEndsEveryLevelWithItsNotifications) {
  {
    TProgress Q;
    Q.LevelEndedHandler().Add(Ended);
    Q.Begin(10);
    Q.Begin(10);
  }
  // The destructor ends the deepest level first and announces each ending.
  EXPECT_EQ(Log, (std::vector<std::string>{"E2=0", "E1"}));
}

TEST_F(ProgressTest, DestructorSwallowsAnObserversException) {
  TThrowingObserver Thrower;
  {
    TProgress Q;
    Q.LevelEndedHandler().Add(Thrower);
    Q.Begin(10);
    Q.Begin(10);
  } // must not throw from the destructor (that would terminate)
  EXPECT_EQ(Thrower.Calls, 1) << "the first ending level's notification raised";
  // Thrower outlives Q: its own teardown must find no link to Q's dead handler (ASan).
}

TEST_F(ProgressTest, TitleChangesAreAnnounced) {
  struct TTitles : Progress::ATitleChangedEvent {
    std::vector<std::string> Seen;
    void OnTitleChanged(TProgress& Progress) override { Seen.push_back(Progress.GetTitle()); }
  } Titles;
  P.TitleChangedHandler().Add(Titles);
  P.SetTitle("Working");
  P.SetTitle("Saving");
  // The title is already Working, so setting it again announces nothing.
  EXPECT_EQ(Titles.Seen, std::vector<std::string>{"Saving"});
}

TEST_F(ProgressTest, SharedProgressIsOneObjectForEveryHolder) {
  Memory::TShared<TProgress> Shared;
  // Copying a TShared shares the one object, so a Begin through Copy shows through Shared.
  Memory::TShared<TProgress> Copy(Shared);
  Copy->Begin(10);
  EXPECT_TRUE(Shared->InProgress());
  EXPECT_EQ(Shared->GetTitle(), "Working");
}

namespace {

// Installs a heartbeat handler and an interval for the life of the object.
class TBeats {
public:
  // The constructor keeps the current interval and the handler that SetHeartbeatHandler returns.
  // The destructor puts both back.
  TBeats(std::chrono::microseconds Interval, std::function<void()> Handler)
      : MInterval(Progress::GetHeartbeatInterval()),
        MPrevious(Progress::SetHeartbeatHandler(std::move(Handler))) {
    Progress::SetHeartbeatInterval(Interval);
  }
  ~TBeats() {
    Progress::SetHeartbeatHandler(std::move(MPrevious));
    Progress::SetHeartbeatInterval(MInterval);
  }

private:
  std::chrono::microseconds MInterval;
  Progress::THeartbeatHandler MPrevious;
};

// Long work beats; the installed handler runs once the interval has passed
// since it last ran, never inside itself, and a progress that steps beats.
TEST(Heartbeat, RunsTheHandlerOncePerIntervalAndNeverInsideItself) {
  Progress::Heartbeat(); // no handler: nothing
  int Runs = 0;
  {
    TBeats Beats(std::chrono::microseconds(0), [&] {
      ++Runs;
      Progress::Heartbeat(); // inside itself: not again
    });
    // With a zero interval every beat runs the handler. Its nested Heartbeat does not run it
    // again, so five beats give five runs.
    for (int Beat = 0; Beat < 5; ++Beat)
      Progress::Heartbeat();
    EXPECT_EQ(Runs, 5);
    Progress::TProgress Steps;
    Steps.Begin(100);
    // A progress Step also beats, which adds the sixth run.
    Steps.Step(50);
    EXPECT_EQ(Runs, 6) << "a progress step is a beat";
  }
  Runs = 0;
  {
    TBeats Beats(std::chrono::hours(1), [&] { ++Runs; });
    // An hour has not passed since the handler was installed, so none of the beats runs it.
    for (int Beat = 0; Beat < 1000; ++Beat)
      Progress::Heartbeat();
    EXPECT_EQ(Runs, 0) << "the interval has not passed";
  }
  Progress::Heartbeat();
  EXPECT_EQ(Runs, 0) << "the handler is gone";
}

} // namespace
