#pragma once

#include "Platform/ClassLib/Forms.h"

namespace Glossdesk {

// The hourglass while it lives, then the cursor that it found, whoever
// changed the cursor meanwhile: the windows' one way of showing that they
// are busy, nested freely (a page filled during an import leaves the
// import's hourglass standing).
class TBusyCursor {
public:
  TBusyCursor() : MFound(ClassLib::Screen->GetCursor()) {
    ClassLib::Screen->SetCursor(ClassLib::crHourGlass);
  }
  ~TBusyCursor() { ClassLib::Screen->SetCursor(MFound); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
  ClassLib::TCursor MFound;
};

} // namespace Glossdesk
