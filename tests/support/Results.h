#pragma once

#include "Include/Cpp/FileUtils/Result.h"

namespace TestSupport {

// The value of a result, or Failed for one that holds a reason: for a test
// that compares what a call gave with a number that stands for its failure.
template <class T> T ValueOr(FileUtils::TResult<T> Result, T Failed) {
  return Result ? *Result : Failed;
}

// Why a call that the test expects to fail failed; an empty reason (no
// number, no failure), which no test expects, when it succeeded.
template <class T, class TReason> TReason FailureOf(const Utils::TResult<T, TReason>& Result) {
  return Result ? TReason() : Result.Reason();
}

} // namespace TestSupport
