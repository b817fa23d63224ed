#pragma once

#include <cstddef>

namespace Memory {

// How a TImplPointer copies and ends its object: by default a copy is a new
// object and the end deletes it. An implementation whose objects are
// immutable and shared among their facades (counted records, say) may
// specialize this to share on a copy and to release its share at the end;
// facades over such objects are not assignable.
template <class T> struct TImplOwnership {
  static T* Copy(const T& Object) { return new T(Object); }
  static void Release(T* Object) noexcept {
    static_assert(sizeof(T) > 0, "the implementation must be complete where it is deleted");
    delete Object;
  }
};

// Owns a facade's implementation object. A copy makes a new object from the
// source's (for copyable implementations); an assignment copies the contents
// into the object already owned, so handles to it stay valid. Access through a
// const pointer gives a const object, so a const member of the facade cannot
// hand out a writable part of itself.
//
// The object's class may be incomplete where the pointer is declared; the
// facade's constructors, assignment and destructor, defined (or defaulted) in
// its source file where the class is complete, instantiate what they use.
template <class T> class TImplPointer {
public:
  explicit TImplPointer(T* Object) noexcept : MObject(Object) {}
  TImplPointer(const TImplPointer& Other) : MObject(TImplOwnership<T>::Copy(*Other.MObject)) {}
  TImplPointer& operator=(const TImplPointer& RightSide) {
    if (&RightSide != this)
      *MObject = *RightSide.MObject;
    return *this;
  }
  ~TImplPointer() { TImplOwnership<T>::Release(MObject); }

  T* operator->() noexcept { return MObject; }
  const T* operator->() const noexcept { return MObject; }
  T& operator*() noexcept { return *MObject; }
  const T& operator*() const noexcept { return *MObject; }
  T* Get() noexcept { return MObject; }
  const T* Get() const noexcept { return MObject; }

private:
  T* MObject;
};

} // namespace Memory
