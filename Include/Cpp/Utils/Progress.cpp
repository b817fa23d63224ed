#include "Include/Cpp/Utils/Progress.h"

#include <algorithm>

#include "Include/Cpp/Errors/FailureHooks.h"

namespace Progress {

namespace {

// Round(Numerator / Denominator), halves up; Denominator > 0.
std::uint64_t RoundedQuotient(std::uint64_t Numerator, std::uint64_t Denominator) {
  return (2 * Numerator + Denominator) / (2 * Denominator);
}

} // namespace

TProgress::TProgress() : MLevels(1), MCountdown(0), MText("Please wait..."), MTitle("Working") {}

TProgress::~TProgress() {
  // A destructor does not throw, even when an observer of the ending levels does.
  try {
    EndAll();
  } catch (...) {
  }
}

void TProgress::InvalidOp(const std::string& Message) {
  THROW_EXCEPTION(EProgressError, Message, "TProgress::InvalidOp");
}

void TProgress::Begin(std::uint32_t Ticks, std::uint8_t PartOfTotal) {
  if (PartOfTotal > 100)
    InvalidOp("'PartOfTotal' out of bounds");
  std::uint8_t ParentBase = 0;
  if (InProgress()) {
    // A sub-level begun without a reservation takes all the current level has left.
    if (!Pending().ShareSet)
      SetSubProgress(Current().RemainingProgress);
    Current().SavedCountdown = MCountdown;
    ParentBase = Current().Progress;
  }
  TLevelInfo& Level = Pending();
  Level.ParentBase = ParentBase;
  Level.TotalTicks = Ticks;
  Level.PartOfTotal = PartOfTotal;
  Level.RemainingProgress = static_cast<std::uint8_t>(100 - PartOfTotal);
  MLevels.emplace_back();
  UpdateStep();
  MLevelBegun.Notify(*this, GetLevelCount());
}

std::uint32_t TProgress::Begin(std::uint32_t Ticks) {
  Begin(Ticks, 100);
  return GetLevelCount();
}

std::uint32_t TProgress::Begin(std::uint32_t Ticks, const std::string& Text) {
  Begin(Ticks, 100);
  const std::uint32_t Level = GetLevelCount();
  SetText(Text);
  return Level;
}

void TProgress::End() {
  CheckInProgress();
  EndLevel(GetLevelCount());
}

void TProgress::EndLevel(std::uint32_t Level) {
  CheckInProgress();
  CheckLevel(Level);
  if (Level > 1) {
    // The parent shows what it had when the level began plus the level's whole share.
    const TLevelInfo& Ended = MLevels[Level - 1];
    SetProgress(static_cast<std::uint8_t>(Ended.ParentBase + Ended.Share), Level - 1);
  }
  // Levels end from the deepest up. The pending entry stays last throughout,
  // so an observer of an ending level meets a consistent object.
  Pending() = TLevelInfo();
  for (std::uint32_t L = GetLevelCount(); L >= Level; --L) {
    MLevels.erase(MLevels.end() - 2);
    if (InProgress())
      MCountdown = Current().SavedCountdown;
    MLevelEnded.Notify(*this, L);
  }
}

void TProgress::EndLevelIfBegun(std::uint32_t Level) {
  if (GetLevelCount() >= Level)
    EndLevel(Level);
}

void TProgress::EndLevelOnExit(std::uint32_t Level) noexcept {
  try {
    EndLevelIfBegun(Level);
  } catch (...) {
    // An observer's failure does not replace the one under way.
  }
}

void TProgress::EndAll() {
  if (InProgress())
    EndLevel(1);
}

void TProgress::SetSubProgress(std::uint8_t Share) {
  CheckInProgress();
  if (Pending().ShareSet) {
    // The earlier reservation is used up at once.
    Begin(1);
    End();
  }
  if (Current().RemainingProgress < Share)
    InvalidOp("Not enough remaining progress when calling SetSubProgress");
  Pending().Share = Share;
  Pending().ShareSet = true;
  Current().RemainingProgress = static_cast<std::uint8_t>(Current().RemainingProgress - Share);
}

void TProgress::SetText(const std::string& Text) {
  CheckInProgress();
  TLevelInfo& Level = Current();
  if (!Level.TextUnset && Level.Text == Text)
    return;
  Level.Text = Text;
  Level.TextUnset = false;
  MTextChanged.Notify(*this, GetLevelCount());
}

void TProgress::SetProgress(std::uint8_t Progress, std::uint32_t Level) {
  CheckInProgress();
  CheckLevel(Level);
  if (Progress > 100)
    InvalidOp("'Progress' out of bounds");
  TLevelInfo& Info = MLevels[Level - 1];
  if (Info.Progress == Progress)
    return;
  Info.Progress = Progress;
  MProgressChanged.Notify(*this, Level);
  if (Level > 1)
    UpdateParentProgress(Level);
}

void TProgress::UpdateParentProgress(std::uint32_t Level) {
  // clang-format off
  ASSERT(Level>1);
  // clang-format on
  const TLevelInfo& Info = MLevels[Level - 1];
  std::uint64_t Value =
      RoundedQuotient(std::uint64_t{Info.Progress} * Info.Share, 100) + Info.ParentBase;
  // A parent never shows 100 before its sub-level is complete.
  if (Value == 100 && Info.Progress < 100)
    Value = 99;
  // Above 255 cannot occur (at most 100 + 100); above 100 is refused by SetProgress.
  SetProgress(static_cast<std::uint8_t>(Value), Level - 1);
}

void TProgress::Step(std::uint32_t Ticks) {
  CheckInProgress();
  Heartbeat();
  if (TotalRemainingProgress() == 0)
    return;
  TLevelInfo& Level = Current();
  // Level of no ticks: nothing to measure, the progress stays.
  if (Level.TotalTicks != 0) {
    // The ticks that Advance absorbed since the last step count here too.
    const std::int64_t Absorbed = std::int64_t{Level.StepTicks} - std::int64_t{MCountdown};
    const std::int64_t Done = std::int64_t{Level.DoneTicks} + Ticks + Absorbed;
    Level.DoneTicks =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(Done, 0, Level.TotalTicks));
    std::uint64_t Percent = std::uint64_t{Level.DoneTicks} * 100 / Level.TotalTicks;
    // The level's own ticks reach no further than its PartOfTotal; the rest is
    // its sub-levels'.
    Percent = std::min<std::uint64_t>(Percent, Level.PartOfTotal);
    SetProgress(static_cast<std::uint8_t>(Percent), GetLevelCount());
  }
  UpdateStep();
}

std::uint32_t TProgress::TotalRemainingTicks() const {
  if (!InProgress())
    return 0;
  return Current().TotalTicks - Current().DoneTicks;
}

std::uint8_t TProgress::TotalRemainingProgress() const {
  if (!InProgress())
    return 0;
  return static_cast<std::uint8_t>(Current().PartOfTotal - Current().Progress);
}

std::uint32_t TProgress::TicksPerStep() const {
  // clang-format off
  ASSERT(TotalRemainingProgress()!=0);
  // clang-format on
  return static_cast<std::uint32_t>(
      RoundedQuotient(TotalRemainingTicks(), TotalRemainingProgress()));
}

void TProgress::UpdateStep() {
  CheckInProgress();
  TLevelInfo& Level = Current();
  if (TotalRemainingProgress() != 0)
    Level.StepTicks = std::max<std::uint32_t>(TicksPerStep(), 1);
  else
    Level.StepTicks = 0;
  Level.SavedCountdown = MCountdown = Level.StepTicks;
}

void TProgress::CheckInProgress() {
  if (!InProgress())
    InvalidOp("Method can only be called while in progress");
}

void TProgress::CheckLevel(std::uint32_t Level) {
  if (Level == 0 || Level > GetLevelCount())
    InvalidOp("'Level' is out of bounds");
}

const TProgress::TLevelInfo& TProgress::GetLevel(std::uint32_t Level) const {
  if (Level == 0 || Level > GetLevelCount())
    InvariantTest("Level>0&&Level<=GetLevelCount()", "'Level' is out of bounds",
                  "TProgress::GetLevel", SOURCE_MODULE, __LINE__);
  return MLevels[Level - 1];
}

void TProgress::SetTitle(const std::string& Title) {
  if (Title == MTitle)
    return;
  MTitle = Title;
  MTitleChanged.Notify(*this);
}

namespace {

// Never destroyed: work that beats may go on while the process ends.
THeartbeatHandler& HeartbeatHandler() {
  static THeartbeatHandler& Handler = *new THeartbeatHandler;
  return Handler;
}

std::chrono::microseconds HeartbeatInterval = std::chrono::milliseconds(40);
std::chrono::steady_clock::time_point LastHeartbeat;
bool InHeartbeat = false;

} // namespace

THeartbeatHandler SetHeartbeatHandler(THeartbeatHandler Handler) {
  THeartbeatHandler Previous = std::move(HeartbeatHandler());
  HeartbeatHandler() = std::move(Handler);
  LastHeartbeat = std::chrono::steady_clock::now();
  return Previous;
}

void SetHeartbeatInterval(std::chrono::microseconds Interval) {
  HeartbeatInterval = Interval;
}

std::chrono::microseconds GetHeartbeatInterval() {
  return HeartbeatInterval;
}

void Heartbeat() {
  if (!HeartbeatHandler() || InHeartbeat)
    return;
  const auto Now = std::chrono::steady_clock::now();
  if (Now - LastHeartbeat < HeartbeatInterval)
    return;
  InHeartbeat = true;
  struct TReset {
    ~TReset() {
      InHeartbeat = false;
      LastHeartbeat = std::chrono::steady_clock::now();
    }
  } Reset;
  // A copy: the handler may install another one.
  const THeartbeatHandler Handler = HeartbeatHandler();
  Handler();
}

TProgressLevel::TProgressLevel(TProgress& Progress, std::uint32_t Ticks, std::uint8_t PartOfTotal)
    : MProgress(Progress) {
  MProgress.Begin(Ticks, PartOfTotal);
  MLevel = MProgress.GetLevelCount();
}

TProgressLevel::TProgressLevel(TProgress& Progress, std::uint32_t Ticks, const std::string& Text,
                               std::uint8_t PartOfTotal)
    : TProgressLevel(Progress, Ticks, PartOfTotal) {
  MProgress.SetText(Text);
}

TProgressLevel::~TProgressLevel() {
  if (!MEnded)
    MProgress.EndLevelOnExit(MLevel);
}

void TProgressLevel::End() {
  MEnded = true;
  MProgress.EndLevelIfBegun(MLevel);
}

} // namespace Progress
