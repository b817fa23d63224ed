#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Utils/Events.h"

namespace Progress {

DECLARE_EXCEPTION_CLASS(EProgressError, "Progress::EProgressError");

class TProgress;

class ATitleChangedEvent : public Events::AEvent {
public:
  ~ATitleChangedEvent() override = default;
  virtual void OnTitleChanged(TProgress& Progress) = 0;
};

class ALevelChangedEvent : public Events::AEvent {
public:
  ~ALevelChangedEvent() override = default;
  virtual void OnLevelChanged(TProgress& Progress, std::uint32_t Level) = 0;
};

class TTitleChangedEventMultiHandler : public Events::TEventMultiHandler<ATitleChangedEvent> {
public:
  void Notify(TProgress& Progress) {
    NotifyEach([&](ATitleChangedEvent& Event) { Event.OnTitleChanged(Progress); });
  }
};

class TLevelChangedEventMultiHandler : public Events::TEventMultiHandler<ALevelChangedEvent> {
public:
  void Notify(TProgress& Progress, std::uint32_t Level) {
    NotifyEach([&](ALevelChangedEvent& Event) { Event.OnLevelChanged(Progress, Level); });
  }
};

// Progress of a long operation in whole percent over nested levels: each level
// counts its own ticks and covers a share of its parent, so level 1 always
// tells the progress of the whole operation.
class TProgress {
public:
  // One level. A fresh entry has an empty unset text, no share set, no ticks
  // done and progress 0; the rest is set before use.
  struct TLevelInfo {
    std::string Text;
    bool TextUnset = true;
    std::uint8_t Share = 0;
    std::uint8_t PartOfTotal = 0;
    std::uint8_t RemainingProgress = 0;
    bool ShareSet = false;
    std::uint32_t TotalTicks = 0;
    std::uint32_t DoneTicks = 0;
    std::uint32_t StepTicks = 0;
    std::uint32_t SavedCountdown = 0;
    std::uint8_t ParentBase = 0;
    std::uint8_t Progress = 0;
  };

  TProgress();
  virtual ~TProgress();

  // Throws EProgressError with Message.
  [[noreturn]] virtual void InvalidOp(const std::string& Message);

  // Begins a level of Ticks ticks whose own ticks may reach PartOfTotal
  // percent; the rest is for sub-levels.
  void Begin(std::uint32_t Ticks, std::uint8_t PartOfTotal);
  std::uint32_t Begin(std::uint32_t Ticks);
  std::uint32_t Begin(std::uint32_t Ticks, const std::string& Text);
  void End();
  // Ends Level and every deeper level.
  void EndLevel(std::uint32_t Level);
  // Ends Level and every deeper level unless Level has ended already: how
  // work leaves the level it began on every way out, when a failure on the
  // way may have ended that level with a deeper one.
  void EndLevelIfBegun(std::uint32_t Level);
  // As EndLevelIfBegun, on a way out that must not fail (a failure leaving,
  // a destructor): an observer's exception is swallowed, so that the failure
  // under way is the one reported.
  void EndLevelOnExit(std::uint32_t Level) noexcept;
  void EndAll();
  // Reserves Share percent of the current level for the next level begun.
  void SetSubProgress(std::uint8_t Share);
  void SetText(const std::string& Text);
  void SetProgress(std::uint8_t Progress, std::uint32_t Level);
  void Step(std::uint32_t Ticks);

  // The per-tick fast path for loops over bytes: a compare and a subtraction,
  // until about one percent point of the current level has gone by.
  void Advance(std::uint32_t Ticks) {
    if (Ticks < MCountdown)
      MCountdown -= Ticks;
    else
      Step(Ticks);
  }

  bool InProgress() const { return GetLevelCount() != 0; }
  std::uint32_t GetLevelCount() const { return static_cast<std::uint32_t>(MLevels.size() - 1); }
  // Of the current level; 0 while idle.
  std::uint32_t TotalRemainingTicks() const;
  // Of the current level, modulo 256; 0 while idle.
  std::uint8_t TotalRemainingProgress() const;

  // A begun level (1 to GetLevelCount), as it stands.
  const TLevelInfo& GetLevel(std::uint32_t Level) const;
  std::uint32_t GetCountdown() const { return MCountdown; }
  const std::string& GetTitle() const { return MTitle; }
  // Sets the title; observers of title changes hear of a change.
  void SetTitle(const std::string& Title);
  // The text shown while no level has a text of its own.
  const std::string& GetDefaultText() const { return MText; }

  // Where observers register.
  TLevelChangedEventMultiHandler& LevelBegunHandler() { return MLevelBegun; }
  TLevelChangedEventMultiHandler& LevelEndedHandler() { return MLevelEnded; }
  TLevelChangedEventMultiHandler& ProgressChangedHandler() { return MProgressChanged; }
  TLevelChangedEventMultiHandler& TextChangedHandler() { return MTextChanged; }
  TTitleChangedEventMultiHandler& TitleChangedHandler() { return MTitleChanged; }

private:
  TLevelInfo& Current() { return MLevels[MLevels.size() - 2]; }
  const TLevelInfo& Current() const { return MLevels[MLevels.size() - 2]; }
  TLevelInfo& Pending() { return MLevels.back(); }

  std::uint32_t TicksPerStep() const;
  void UpdateStep();
  void UpdateParentProgress(std::uint32_t Level);
  void CheckInProgress();
  void CheckLevel(std::uint32_t Level);

  TLevelChangedEventMultiHandler MLevelBegun;
  TLevelChangedEventMultiHandler MLevelEnded;
  TLevelChangedEventMultiHandler MProgressChanged;
  TLevelChangedEventMultiHandler MTextChanged;
  TTitleChangedEventMultiHandler MTitleChanged;
  // Level N at N-1, then the pending entry that collects the next level's settings.
  std::vector<TLevelInfo> MLevels;
  std::uint32_t MCountdown;
  std::string MText;
  std::string MTitle;
};

// One level of a piece of work's progress, begun by the constructor and
// ended however the work leaves it: by End() where the work succeeds, else by
// the destructor (a failure, an early return), which swallows an observer's
// exception so that the failure under way is the one reported. Either ends
// the level and every deeper one, unless a failure on the way has ended it
// already; the caller's levels stay.
class TProgressLevel {
public:
  TProgressLevel(TProgress& Progress, std::uint32_t Ticks, std::uint8_t PartOfTotal = 100);
  TProgressLevel(TProgress& Progress, std::uint32_t Ticks, const std::string& Text,
                 std::uint8_t PartOfTotal = 100);
  ~TProgressLevel();
  TProgressLevel(const TProgressLevel&) = delete;
  TProgressLevel& operator=(const TProgressLevel&) = delete;

  void End();

private:
  TProgress& MProgress;
  std::uint32_t MLevel = 0;
  bool MEnded = false;
};

// Work that holds up the program's only thread for long (opening, saving,
// importing and exporting files) beats now and then. A program that keeps
// its windows painted meanwhile installs a handler: a beat runs it when the
// interval has passed since it last ran, never inside itself. Without a
// handler a beat costs one test.
using THeartbeatHandler = std::function<void()>;
// Installs Handler (none when empty) and gives the one it replaces.
THeartbeatHandler SetHeartbeatHandler(THeartbeatHandler Handler);
// 40 ms at first; zero runs the handler at every beat.
void SetHeartbeatInterval(std::chrono::microseconds Interval);
std::chrono::microseconds GetHeartbeatInterval();
void Heartbeat();

} // namespace Progress
