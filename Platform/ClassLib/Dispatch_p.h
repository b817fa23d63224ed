#pragma once

// Private to the layer (and its tests): the events that a component
// dispatches to its handlers, and freeing a component while it does.

#include <functional>

#include "Platform/ClassLib/Classes.h"

class QObject;

namespace ClassLib {

// Marks Sender, when it is a component, as dispatching one of its own events
// (a click, a change) for the scope's life. A handler may free it, or its
// owner, meanwhile (a click that rebuilds the menu holding the item, a button
// that frees its window): Free then takes it out of its owner, parent and
// links at once, but deletes it only after the event, once no event is being
// dispatched any more, so that the rest of the dispatch never reads a freed
// object.
class TDispatchScope {
public:
  explicit TDispatchScope(TObject* Sender);
  ~TDispatchScope();
  TDispatchScope(const TDispatchScope&) = delete;
  TDispatchScope& operator=(const TDispatchScope&) = delete;

private:
  TComponent* MComponent;
};

// Runs Call once the event being handled is over, from the event loop;
// nothing when Context has gone by then. Without an application there is no
// loop to wait for, and Call runs at once.
void AfterEvent(QObject* Context, std::function<void()> Call);

// Deletes the components freed within an event, once no event is being
// dispatched. The event loop does it after the event; the application does
// it before it ends.
void DeleteReleasedComponents();

} // namespace ClassLib
