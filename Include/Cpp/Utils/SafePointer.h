#pragma once

#include <cstddef>
#include <cstdint>

#include "Include/Cpp/Errors/FailureHooks.h"

namespace Memory {

template <class T> class TConstSafePointer;

// The cell that every handle of one object shares: the object's address, or
// NULL once the owner has deleted it (or before an object is set), and the
// number of handles that share it, in one allocation.
template <class T> struct TSafePointerCell {
  T* Value;
  std::int32_t Count;
};

namespace SafePointerDetail {
// Kept out of line so that the access test inlines to one compare.
[[noreturn, gnu::cold, gnu::noinline]] inline void Fail(const char* Condition, const char* Message,
                                                        const char* Function, int Line) {
  InvariantTest(Condition, Message, Function, SOURCE_MODULE, Line);
}

template <class T> void DeleteObject(T* Object) {
  static_assert(sizeof(T) > 0, "the object's class must be complete where it is deleted");
  delete Object;
}
} // namespace SafePointerDetail

// Handle to an object on the heap. All handles copied from one another share
// one cell, which counts them; only the handle made with the object (or given it by
// SetPointer) owns it. When the owner deletes the object it empties the cell,
// so every other handle sees the deletion instead of dangling.
template <class T> class TSafePointer {
public:
  TSafePointer() : MValue(new TSafePointerCell<T>{NULL, 1}), MIsOwner(false) {}

  explicit TSafePointer(T* InitialValue) : MValue(NULL), MIsOwner(false) {
    if (InitialValue == NULL)
      SafePointerDetail::Fail("InitialValue!=NULL", "Invalid parameter.",
                              "TSafePointer<T>::TSafePointer", __LINE__);
    MValue = new TSafePointerCell<T>{InitialValue, 1};
    MIsOwner = true;
  }

  // A copy shares the cell but never owns.
  TSafePointer(const TSafePointer& Other) noexcept : MValue(Other.MValue), MIsOwner(false) {
    ++MValue->Count;
  }

  ~TSafePointer() {
    ReleaseObject();
    ReleaseCell();
  }

  // An owner deletes its object first; the handle then shares RightSide's cell
  // without owning it.
  TSafePointer& operator=(const TSafePointer& RightSide) {
    if (&RightSide == this)
      return *this;
    // Take the new cell before the old object dies: RightSide may live inside it.
    TSafePointerCell<T>* const NewValue = RightSide.MValue;
    ++NewValue->Count;
    ReleaseObject();
    ReleaseCell();
    MValue = NewValue;
    return *this;
  }

  // Assigns to the object itself, with T's own assignment.
  TSafePointer& operator=(const T& RightSide) {
    if (MValue->Value == NULL)
      SafePointerDetail::Fail("MValue->Value!=NULL",
                              "Trying to assign a value to an deallocated object.",
                              "TSafePointer<T>::operator =", __LINE__);
    *MValue->Value = RightSide;
    return *this;
  }

  // Gives an empty cell its object; this handle becomes the owner and every
  // handle sharing the cell sees the object.
  void SetPointer(T* Value) {
    if (Value == NULL)
      SafePointerDetail::Fail("Value!=NULL", "Invalid parameter.", "TSafePointer<T>::SetPointer",
                              __LINE__);
    if (MValue->Value != NULL)
      SafePointerDetail::Fail("MValue->Value==NULL", "The pointer has already been set.",
                              "TSafePointer<T>::SetPointer", __LINE__);
    MIsOwner = true;
    MValue->Value = Value;
  }

  void DeletePointer() {
    if (MValue->Value == NULL)
      return;
    if (!MIsOwner)
      SafePointerDetail::Fail("MIsOwner", "Trying to delete unowned pointer.",
                              "TSafePointer<T>::DeletePointer", __LINE__);
    ReleaseObject();
  }

  bool IsNull() const { return MValue->Value == NULL; }

  T* operator->() {
    if (MValue->Value == NULL)
      SafePointerDetail::Fail("MValue->Value!=NULL", "Trying to access an deallocated object.",
                              "TSafePointer<T>::operator ->", __LINE__);
    return MValue->Value;
  }

  const T* operator->() const {
    if (MValue->Value == NULL)
      SafePointerDetail::Fail("MValue->Value!=NULL", "Trying to access an deallocated object.",
                              "TSafePointer<T>::operator ->", __LINE__);
    return MValue->Value;
  }

  T& operator*() {
    if (MValue->Value == NULL)
      SafePointerDetail::Fail("MValue->Value!=NULL", "Trying to access an deallocated object.",
                              "TSafePointer<T>::operator *", __LINE__);
    return *MValue->Value;
  }

  const T& operator*() const {
    if (MValue->Value == NULL)
      SafePointerDetail::Fail("MValue->Value!=NULL", "Trying to access an deallocated object.",
                              "TSafePointer<T>::operator *", __LINE__);
    return *MValue->Value;
  }

private:
  friend class TConstSafePointer<T>;

  // As the owner: deletes the object, empties the cell and stops owning.
  void ReleaseObject() {
    if (!MIsOwner)
      return;
    MIsOwner = false;
    T* const Object = MValue->Value;
    SafePointerDetail::DeleteObject(Object);
    MValue->Value = NULL;
  }

  // Drops this handle's share of the cell; the last one frees it.
  void ReleaseCell() {
    if (--MValue->Count < 1)
      delete MValue;
    MValue = NULL;
  }

  TSafePointerCell<T>* MValue;
  bool MIsOwner;
};

} // namespace Memory
