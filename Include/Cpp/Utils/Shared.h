#pragma once

#include <cstddef>
#include <cstdint>

#include "Include/Cpp/Errors/FailureHooks.h"

namespace Memory {

// Reference-counted owning pointer: copies share the object, the last one to
// go deletes it. The object is never NULL, so access is not tested.
template <class T> class TShared {
public:
  TShared() : MValue(NULL), MCount(NULL) {
    MValue = new T();
    MCount = new std::int32_t(1);
  }

  explicit TShared(T* InitialValue) : MValue(InitialValue), MCount(NULL) {
    // clang-format off
    ASSERT(InitialValue!=NULL); // the text reported is the expression as written
    // clang-format on
    MCount = new std::int32_t(1);
  }

  TShared(const TShared& Other) noexcept : MValue(Other.MValue), MCount(Other.MCount) { ++*MCount; }

  TShared& operator=(const TShared& RightSide) {
    if (&RightSide == this)
      return *this;
    // Share the new object before the old one may die: RightSide may live inside it.
    T* const NewValue = RightSide.MValue;
    std::int32_t* const NewCount = RightSide.MCount;
    ++*NewCount;
    Release();
    MValue = NewValue;
    MCount = NewCount;
    return *this;
  }

  ~TShared() { Release(); }

  T* operator->() const { return MValue; }
  T& operator*() const { return *MValue; }

private:
  void Release() {
    if (--*MCount == 0) {
      static_assert(sizeof(T) > 0, "the object's class must be complete where it is deleted");
      delete MValue;
      delete MCount;
    }
  }

  T* MValue;
  std::int32_t* MCount;
};

} // namespace Memory
