#pragma once

#include <cstddef>
#include <memory>

#include "Include/Cpp/Errors/FailureHooks.h"

namespace Memory {

// Reference-counted owning pointer: copies share the object, the last one to
// go deletes it. The object is never NULL, so access is not tested. The count
// is the standard library's, whose release the compiler does not mistake for
// a use of a freed count when it inlines two holders' ends.
template <class T> class TShared {
public:
  TShared() : MValue(std::make_shared<T>()) {}

  explicit TShared(T* InitialValue) {
    // clang-format off
    ASSERT(InitialValue!=NULL); // the text reported is the expression as written
    // clang-format on
    MValue.reset(InitialValue);
  }

  // Copies share the object; an assignment takes the new object before the
  // old one may die, as RightSide may live inside it.
  TShared(const TShared& Other) noexcept = default;
  TShared& operator=(const TShared& RightSide) noexcept = default;
  ~TShared() = default;

  T* operator->() const { return MValue.get(); }
  T& operator*() const { return *MValue; }

private:
  std::shared_ptr<T> MValue;
};

} // namespace Memory
