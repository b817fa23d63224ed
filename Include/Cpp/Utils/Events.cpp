#include "Include/Cpp/Utils/Events.h"

#include <algorithm>

namespace Events {

void ThrowUnrecognizedEvent() {
  THROW_EXCEPTION(EUnrecognizedEvent, "Unrecognized event", "ThrowUnrecognizedEvent");
}

void ThrowUnrecognizedEventHandler() {
  THROW_EXCEPTION(EUnrecognizedEventHandler, "Unrecognized event handler",
                  "ThrowUnrecognizedEventHandler");
}

AEvent::~AEvent() {
  // Take this event off its handlers without being called back, so that none
  // keeps a pointer to it.
  MDetaching = true;
  const std::list<AEventHandler*> Handlers(MHandlers);
  for (AEventHandler* Handler : Handlers) {
    try {
      Handler->Remove(*this);
    } catch (const EUnrecognizedEvent&) {
      // That handler no longer listed this event.
    }
  }
}

void AEvent::RemoveHandler(AEventHandler& Handler) {
  if (MDetaching)
    return;
  const auto It = std::find(MHandlers.begin(), MHandlers.end(), &Handler);
  if (It == MHandlers.end())
    ThrowUnrecognizedEventHandler();
  MHandlers.erase(It);
}

} // namespace Events
