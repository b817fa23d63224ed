#pragma once

#include "Platform/ClassLib/Classes.h"

namespace TestSupport {

// A component of class T that tells when it is deleted, for tests of when the
// layer frees what a handler let go.
template <class T> class TWatched : public T {
public:
  TWatched(ClassLib::TComponent* AOwner, bool& Deleted) : T(AOwner), MDeleted(Deleted) {}

protected:
  ~TWatched() override { MDeleted = true; }

private:
  bool& MDeleted;
};

} // namespace TestSupport
