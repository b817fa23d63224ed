#pragma once

// Private to the layer (and its tests): deleting what a handler freed while
// its component dispatched an event (TDispatchScope, RaiseEvent), once the
// event is over.

#include <functional>

#include "Platform/ClassLib/Classes.h"

class QObject;

namespace ClassLib {

// Runs Call once the event being handled is over, from the event loop;
// nothing when Context has gone by then. Without an application there is no
// loop to wait for, and Call runs at once.
void AfterEvent(QObject* Context, std::function<void()> Call);

// Deletes the components freed within an event, once no event is being
// dispatched. The event loop does it after the event; the application does
// it before it ends.
void DeleteReleasedComponents();

} // namespace ClassLib
