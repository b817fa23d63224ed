/*
 * Tests an event framework in which handlers hold events, events hold links back to their
 * handlers, and Notify calls each registered event. A one-callback event interface, a handler
 * whose Notify passes the text to every event through NotifyEach, and a listener that logs its
 * name and text are defined for the tests. The listener's optional Then action lets a callback
 * throw, or change the registrations and destroy objects while a notification is running.
 * ExpectThrowOf checks a thrown error's message and the last recorded exception info. The tests
 * cover enabling, duplicate adds, removal of unknown entries, destruction on either side, Clear,
 * and links missing on the event side.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/Events.h"

namespace {

class ASaidEvent : public Events::AEvent {
public:
  virtual void OnSaid(const std::string& Text) = 0;
};

class TSaidHandler : public Events::TEventMultiHandler<ASaidEvent> {
public:
  void Notify(const std::string& Text) {
    NotifyEach([&](ASaidEvent& Event) { Event.OnSaid(Text); });
  }
};

// Logs "<Name>:<Text>" and then runs an optional action of the test.
class TListener : public ASaidEvent {
public:
  // Keeps a reference to the log, so the log must outlive the listener; several listeners write
  // into one log to record the order of calls.
  TListener(std::string Name, std::vector<std::string>& Log) : MName(std::move(Name)), MLog(Log) {}
  void OnSaid(const std::string& Text) override {
    MLog.push_back(MName + ":" + Text);
    // Then runs after the log entry, so a callback that throws or changes the registrations is
    // still logged.
    if (Then)
      Then();
  }
  std::function<void()> Then;

private:
  std::string MName;
  std::vector<std::string>& MLog;
};

// Fails if Call returns normally; any exception other than E passes out of the helper. On E it
// also expects the last exception info to name E's class and the events source file.
template <class E, class F> void ExpectThrowOf(F Call, const std::string& Message) {
  try {
    Call();
    ADD_FAILURE() << "expected " << E::ClassName;
  } catch (const E& Error) {
    EXPECT_EQ(std::string(Error.what()), Message);
    EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetExceptionName(), E::ClassName);
    EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFile(), "Include/Cpp/Utils/Events");
  }
}

} // namespace

TEST(Events, NewHandlerIsEnabledAndEmpty) {
  TSaidHandler Handler;
  EXPECT_TRUE(Handler.IsEnabled());
  EXPECT_FALSE(Handler.HasEvents());
  std::vector<std::string> Log;
  TListener A("A", Log);
  EXPECT_TRUE(A.IsEnabled());
  Handler.Add(A);
  // The second Add of the same event is ignored, as the single log entry shows.
  Handler.Add(A); // registered once
  EXPECT_TRUE(Handler.HasEvents());
  Handler.Notify("x");
  EXPECT_EQ(Log, std::vector<std::string>{"A:x"});
}

TEST(Events, RemoveOfAnUnknownEventRaisesAndChangesNothing) {
  TSaidHandler Handler;
  std::vector<std::string> Log;
  TListener A("A", Log), B("B", Log);
  ExpectThrowOf<Events::EUnrecognizedEvent>([&] { Handler.Remove(A); }, "Unrecognized event");
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFunction(), "ThrowUnrecognizedEvent");
  Handler.Add(A);
  // A failed Remove of B leaves A registered and still notified.
  ExpectThrowOf<Events::EUnrecognizedEvent>([&] { Handler.Remove(B); }, "Unrecognized event");
  Handler.Notify("still");
  EXPECT_EQ(Log, std::vector<std::string>{"A:still"});
  Handler.Remove(A);
  EXPECT_FALSE(Handler.HasEvents());
  ExpectThrowOf<Events::EUnrecognizedEvent>([&] { Handler.Remove(A); }, "Unrecognized event");
}

TEST(Events, NotifyCallsEnabledEventsInOrderOfRegistration) {
  struct TCase {
    bool HandlerEnabled;
    bool BEnabled;
    std::vector<std::string> Expected;
  };
  const std::vector<TCase> Cases = {
      {true, true, {"A:n", "B:n", "C:n"}},
      {true, false, {"A:n", "C:n"}},
      {false, true, {}},
  };
  // A disabled handler calls no events at all; a disabled event is only skipped and stays
  // registered.
  for (const TCase& Case : Cases) {
    std::vector<std::string> Log;
    TListener A("A", Log), B("B", Log), C("C", Log);
    TSaidHandler Handler;
    Handler.Add(A);
    Handler.Add(B);
    Handler.Add(C);
    Handler.SetEnabled(Case.HandlerEnabled);
    B.SetEnabled(Case.BEnabled);
    Handler.Notify("n");
    EXPECT_EQ(Log, Case.Expected);
    EXPECT_TRUE(Handler.HasEvents()) << "a disabled event stays registered";
  }
}

TEST(Events, CallbackExceptionLeavesNotifyAtOnce) {
  std::vector<std::string> Log;
  TListener A("A", Log), B("B", Log);
  A.Then = [] { throw std::runtime_error("stop"); };
  TSaidHandler Handler;
  Handler.Add(A);
  Handler.Add(B);
  // A's callback throws, so Notify stops there and B is never called.
  EXPECT_THROW(Handler.Notify("n"), std::runtime_error);
  EXPECT_EQ(Log, std::vector<std::string>{"A:n"});
}

TEST(Events, ListMayChangeDuringNotification) {
  std::vector<std::string> Log;
  auto A = std::make_unique<TListener>("A", Log);
  TListener B("B", Log), C("C", Log), D("D", Log);
  TSaidHandler Handler;
  Handler.Add(*A);
  Handler.Add(B);
  Handler.Add(C);
  // B removes C, destroys A (already called) and adds D.
  B.Then = [&] {
    Handler.Remove(C);
    A.reset();
    Handler.Add(D);
  };
  Handler.Notify("1");
  EXPECT_EQ(Log, (std::vector<std::string>{"A:1", "B:1"})) << "C was removed, D waits";
  B.Then = nullptr;
  Handler.Notify("2");
  EXPECT_EQ(Log, (std::vector<std::string>{"A:1", "B:1", "B:2", "D:2"}));
}

TEST(Events, DestroyedHandlerLeavesItsEventsWithoutALink) {
  std::vector<std::string> Log;
  TListener A("A", Log);
  TSaidHandler Survivor;
  {
    TSaidHandler Gone;
    Gone.Add(A);
    Survivor.Add(A);
  }
  // The event holds only the survivor's link: removing it there works, and a
  // further request of any handler is refused.
  Survivor.Remove(A);
  ExpectThrowOf<Events::EUnrecognizedEventHandler>([&] { A.RemoveHandler(Survivor); },
                                                   "Unrecognized event handler");
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFunction(), "ThrowUnrecognizedEventHandler");
}

TEST(Events, DestroyedEventLeavesItsHandlers) {
  std::vector<std::string> Log;
  TSaidHandler First, Second;
  TListener B("B", Log);
  {
    TListener A("A", Log);
    First.Add(A);
    Second.Add(A);
    Second.Add(B);
  }
  // The destroyed listener A was taken out of both handlers; Second still calls B.
  EXPECT_FALSE(First.HasEvents());
  First.Notify("x");
  Second.Notify("y");
  EXPECT_EQ(Log, std::vector<std::string>{"B:y"});
}

TEST(Events, ClearUnlinksEveryEvent) {
  std::vector<std::string> Log;
  TListener A("A", Log), B("B", Log);
  TSaidHandler Handler;
  Handler.Add(A);
  Handler.Add(B);
  Handler.Clear();
  EXPECT_FALSE(Handler.HasEvents());
  Handler.Notify("x");
  EXPECT_TRUE(Log.empty());
  // Clear also dropped the event side of each link, so B no longer knows the handler.
  ExpectThrowOf<Events::EUnrecognizedEventHandler>([&] { B.RemoveHandler(Handler); },
                                                   "Unrecognized event handler");
}

TEST(Events, LinkMissingOnTheEventSide) {
  // An event told to drop its link directly: the handler still lists it.
  std::vector<std::string> Log;
  TListener A("A", Log), B("B", Log);
  {
    TSaidHandler Handler;
    Handler.Add(A);
    Handler.Add(B);
    // Drops only A's own link to the handler; the handler still lists A.
    A.RemoveHandler(Handler);
    // Remove takes the handler's own entry first, then the event refuses.
    ExpectThrowOf<Events::EUnrecognizedEventHandler>([&] { Handler.Remove(A); },
                                                     "Unrecognized event handler");
    Handler.Add(A);
    A.RemoveHandler(Handler);
    // Clear unlinks the rest before it reports the missing link.
    ExpectThrowOf<Events::EUnrecognizedEventHandler>([&] { Handler.Clear(); },
                                                     "Unrecognized event handler");
    EXPECT_FALSE(Handler.HasEvents());
    ExpectThrowOf<Events::EUnrecognizedEventHandler>([&] { B.RemoveHandler(Handler); },
                                                     "Unrecognized event handler");
    // The destructor does not throw, and still unlinks B: otherwise B's own
    // destructor would reach the dead handler (ASan).
    Handler.Add(A);
    Handler.Add(B);
    // Leaves the same half-linked state in place when the handler is destroyed, so its destructor
    // must unlink B and must not throw.
    A.RemoveHandler(Handler);
  }
}
