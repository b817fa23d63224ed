#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

namespace Utils {

// Whether a result was asked for its success. A debug build aborts where a
// result is dropped unasked, so that no caller loses the reason of a failure
// by forgetting to look; a release build checks nothing. Its members are the
// same in both, so that a program built with or without NDEBUG exchanges
// results with libraries built either way.
class TResultCheck {
protected:
  TResultCheck() = default;
  TResultCheck(TResultCheck&& Other) noexcept : MUnchecked(Other.MUnchecked) { Other.Checked(); }
  // The result taken keeps the count of its own making: where it was made
  // decides whether an unwinding or its owner dropped it.
  TResultCheck& operator=(TResultCheck&& Other) noexcept {
    AbortUnchecked();
    MUnchecked = Other.MUnchecked;
    MUncaughtAtMaking = Other.MUncaughtAtMaking;
    Other.Checked();
    return *this;
  }
  TResultCheck(const TResultCheck&) = delete;
  TResultCheck& operator=(const TResultCheck&) = delete;
  ~TResultCheck() { AbortUnchecked(); }

  void Checked() const { MUnchecked = false; }
  // Asking for the value or the reason without asking which it holds.
  void RequireChecked() const {
    AbortIfUnchecked("A result was used before its success was asked.\n");
  }

private:
  void AbortUnchecked() const {
    // A result dropped by an exception that unwinds past it was not
    // forgotten: the exception took its caller away before it could ask. A
    // result made while an exception unwinds (in a destructor then) is
    // dropped by that unwinding only where more exceptions are in flight
    // than were at its making.
    if (UncaughtNow() <= MUncaughtAtMaking)
      AbortIfUnchecked("A result was dropped without asking whether it succeeded.\n");
  }
  void AbortIfUnchecked([[maybe_unused]] const char* Why) const {
#ifndef NDEBUG
    if (MUnchecked) {
      std::fputs(Why, stderr);
      std::abort();
    }
#endif
  }
  // The exceptions in flight, where the check is made.
  static int UncaughtNow() {
#ifndef NDEBUG
    return std::uncaught_exceptions();
#else
    return 0;
#endif
  }

  mutable bool MUnchecked = true;
  int MUncaughtAtMaking = UncaughtNow();
};

// What a call gives back: a value of T, or the reason why there is none. The
// file library's reason is the system's error number (FileUtils::TResult);
// the model's save carries what the user is told (Translation::TSaveResult).
// The reason travels with the result to whoever tells the user, instead of
// being read later from errno or from the object that failed.
template <class T, class TReason> class [[nodiscard]] TResult : private TResultCheck {
public:
  TResult(T Value) : MValue(std::move(Value)) {}
  TResult(TReason Reason) : MReason(std::move(Reason)) {}
  TResult(TResult&&) noexcept = default;
  TResult& operator=(TResult&&) noexcept = default;

  // Whether the value is there; asking is what a debug build checks for.
  explicit operator bool() const {
    Checked();
    return MValue.has_value();
  }
  // The value of a result that succeeded.
  T& operator*() {
    RequireValue();
    return *MValue;
  }
  const T& operator*() const {
    RequireValue();
    return *MValue;
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }
  // Why a result that failed has no value.
  const TReason& Reason() const {
    RequireReason();
    return MReason;
  }
  // Drops the result on purpose: a step tried on a way out that has failed
  // already, whose own failure changes nothing.
  void Ignore() const { Checked(); }

private:
  void RequireValue() const {
    RequireChecked();
    if (!MValue.has_value())
      std::abort();
  }
  void RequireReason() const {
    RequireChecked();
    if (MValue.has_value())
      std::abort();
  }

  std::optional<T> MValue;
  TReason MReason;
};

// A result without a value: done, or the reason it was not.
template <class TReason> class [[nodiscard]] TResult<void, TReason> : private TResultCheck {
public:
  static TResult Done() { return TResult(); }
  TResult(TReason Reason) : MFailed(true), MReason(std::move(Reason)) {}
  TResult(TResult&&) noexcept = default;
  TResult& operator=(TResult&&) noexcept = default;

  explicit operator bool() const {
    Checked();
    return !MFailed;
  }
  const TReason& Reason() const {
    RequireChecked();
    if (!MFailed)
      std::abort();
    return MReason;
  }
  void Ignore() const { Checked(); }

private:
  TResult() = default;

  bool MFailed = false;
  TReason MReason;
};

} // namespace Utils
