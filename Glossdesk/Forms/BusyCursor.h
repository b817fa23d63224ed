#pragma once

#include "Platform/ClassLib/Forms.h"

namespace Glossdesk {

// How long the work under the hourglass may take. Long work (a command
// that reads or writes files, or walks the whole tree) holds the message
// loop up long enough for the hourglass to be put on the screen before it
// begins, which waits for the display; short work (the page of each node
// that the tree moves to) does not wait.
enum class TBusyWork { Short, Long };

// The hourglass while it lives, then the cursor that it found, whoever
// changed the cursor meanwhile: the windows' one way of showing that they
// are busy, nested freely (a page filled during an import leaves the
// import's hourglass standing).
class TBusyCursor {
public:
  explicit TBusyCursor(TBusyWork Work) : MFound(ClassLib::Screen->GetCursor()) {
    ClassLib::Screen->SetCursor(ClassLib::crHourGlass);
    if (Work == TBusyWork::Long)
      ClassLib::Screen->ShowCursorNow();
  }
  ~TBusyCursor() { ClassLib::Screen->SetCursor(MFound); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
  ClassLib::TCursor MFound;
};

} // namespace Glossdesk
