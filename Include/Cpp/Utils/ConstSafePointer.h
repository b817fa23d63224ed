#pragma once

#include <cstddef>
#include <cstdint>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Utils/SafePointer.h"

namespace Memory {

namespace ConstSafePointerDetail {
// Kept out of line so that the access test inlines to one compare.
[[noreturn, gnu::cold, gnu::noinline]] inline void Fail(const char* Condition, const char* Message,
                                                        const char* Function, int Line) {
  InvariantTest(Condition, Message, Function, SOURCE_MODULE, Line);
}
} // namespace ConstSafePointerDetail

// Read-only view of a TSafePointer: it shares the handle's cell (and its count),
// never owns and sees the deletion of the object like every handle does.
template <class T> class TConstSafePointer {
public:
  // A view of nothing: its own empty cell.
  TConstSafePointer() : MValue(new TSafePointerCell<T>{NULL, 1}) {}

  TConstSafePointer(const TSafePointer<T>& Pointer) noexcept : MValue(Pointer.MValue) {
    ++MValue->Count;
  }

  TConstSafePointer(const TConstSafePointer& Other) noexcept : MValue(Other.MValue) {
    ++MValue->Count;
  }

  // Shares RightSide's cell; the old one is freed when this was its last user.
  TConstSafePointer& operator=(const TConstSafePointer& RightSide) noexcept {
    // A view of the same cell, itself included, has nothing to change; and
    // with two cells told apart the compiler sees that the freed one is not
    // the one kept.
    TSafePointerCell<T>* const NewValue = RightSide.MValue;
    if (NewValue == MValue)
      return *this;
    ++NewValue->Count;
    Release();
    MValue = NewValue;
    return *this;
  }

  ~TConstSafePointer() { Release(); }

  bool IsNull() const { return MValue->Value == NULL; }

  const T* operator->() const {
    if (MValue->Value == NULL)
      ConstSafePointerDetail::Fail("MValue->Value!=NULL", "Trying to access an deallocated object.",
                                   "TConstSafePointer<T>::operator ->", __LINE__);
    return MValue->Value;
  }

private:
  void Release() noexcept {
    if (--MValue->Count < 1)
      delete MValue;
  }

  TSafePointerCell<T>* MValue;
};

} // namespace Memory
