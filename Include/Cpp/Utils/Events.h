#pragma once

#include <algorithm>
#include <list>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Utils/CopyProtected.h"

// An event is the observing object (an instance of an event interface); an
// event handler keeps a list of events and calls them. Links run both ways.
namespace Events {

DECLARE_EXCEPTION_CLASS(EUnrecognizedEvent, "Events::EUnrecognizedEvent");
DECLARE_EXCEPTION_CLASS(EUnrecognizedEventHandler, "Events::EUnrecognizedEventHandler");

[[noreturn]] void ThrowUnrecognizedEvent();
[[noreturn]] void ThrowUnrecognizedEventHandler();

class AEvent;

// Base of every event handler.
class AEventHandler : public TCopyProtected {
public:
  AEventHandler() : MEnabled(true) {}
  ~AEventHandler() override = default;

  // True when at least one event is registered.
  virtual bool HasEvents() const = 0;
  // Unregisters one event.
  virtual void Remove(AEvent& Event) = 0;

  bool IsEnabled() const { return MEnabled; }
  void SetEnabled(bool Enabled) { MEnabled = Enabled; }

private:
  bool MEnabled;
};

template <class E> class TEventMultiHandler;

// Base of every event interface. An event that goes away first takes itself
// off every handler it is registered with.
class AEvent : public TCopyProtected {
public:
  AEvent() : MDetaching(false), MEnabled(true) {}
  ~AEvent() override;

  bool IsEnabled() const { return MEnabled; }
  void SetEnabled(bool Enabled) { MEnabled = Enabled; }

  // Drops this event's link to Handler; ignored while the event detaches itself.
  void RemoveHandler(AEventHandler& Handler);

private:
  template <class E> friend class TEventMultiHandler;

  std::list<AEventHandler*> MHandlers;
  bool MDetaching;
  bool MEnabled;
};

// Keeps any number of events of the interface E, in order of registration;
// the events are not owned.
template <class E> class TEventMultiHandler : public AEventHandler {
public:
  TEventMultiHandler() = default;

  ~TEventMultiHandler() override {
    // A destructor does not throw: a link the event no longer holds is skipped.
    for (const TEntry& Entry : MEvents) {
      try {
        Entry.Base->RemoveHandler(*this);
      } catch (const EUnrecognizedEventHandler&) {
      }
    }
  }

  bool HasEvents() const override { return !MEvents.empty(); }

  // Registers Event with this handler (and this handler with Event); an event
  // already registered stays registered once.
  void Add(E& Event) {
    if (Find(&Event) != MEvents.end())
      return;
    AEvent& Base = Event;
    Base.MHandlers.push_back(this);
    MEvents.push_back(TEntry{&Event, &Base});
  }

  void Remove(AEvent& Event) override {
    // Compared as AEvent: an event calls this from its own destructor, when
    // its interface part is already gone.
    const auto It = std::find_if(MEvents.begin(), MEvents.end(),
                                 [&](const TEntry& Entry) { return Entry.Base == &Event; });
    if (It == MEvents.end())
      ThrowUnrecognizedEvent();
    MEvents.erase(It);
    Event.RemoveHandler(*this);
  }

  // Unlinks every event. Every one is unlinked and the list emptied even when
  // one of them no longer held its link; that failure is raised afterwards.
  void Clear() {
    std::list<TEntry> Entries;
    Entries.swap(MEvents);
    bool Unrecognized = false;
    for (const TEntry& Entry : Entries) {
      try {
        Entry.Base->RemoveHandler(*this);
      } catch (const EUnrecognizedEventHandler&) {
        Unrecognized = true;
      }
    }
    if (Unrecognized)
      ThrowUnrecognizedEventHandler();
  }

protected:
  // Calls Callback on every enabled event in order of registration. Events
  // removed (or destroyed) by a callback are not called afterwards; events
  // added by a callback wait for the next notification.
  template <class TCallback> void NotifyEach(TCallback Callback) {
    if (!IsEnabled())
      return;
    std::vector<E*> Snapshot;
    Snapshot.reserve(MEvents.size());
    for (const TEntry& Entry : MEvents)
      Snapshot.push_back(Entry.Event);
    for (E* Event : Snapshot) {
      const auto It = Find(Event);
      if (It != MEvents.end() && It->Base->IsEnabled())
        Callback(*Event);
    }
  }

private:
  struct TEntry {
    E* Event;
    AEvent* Base;
  };

  typename std::list<TEntry>::iterator Find(const E* Event) {
    return std::find_if(MEvents.begin(), MEvents.end(),
                        [&](const TEntry& Entry) { return Entry.Event == Event; });
  }

  std::list<TEntry> MEvents;
};

} // namespace Events
