#pragma once

// What a GUI application does by itself while nobody touches it: its message
// loop runs for a stretch, and the timer events that reach its objects and
// the idle passes it makes are counted. A window at rest has none of either.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include "Platform/ClassLib/Forms.h"

namespace TestSupport {

struct TIdleStretchCount {
  int TimerEvents = 0;
  int IdlePasses = 0;
};

// Runs App's message loop for about Milliseconds. The stretch's own timer is
// not counted; the application's OnIdle is the counter's meanwhile.
inline TIdleStretchCount RunIdleStretch(ClassLib::TApplication& App, int Milliseconds) {
  class TTimerEvents : public QObject {
  public:
    explicit TTimerEvents(const QObject* Own) : MOwn(Own) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
      if (Event->type() == QEvent::Timer && Watched != MOwn)
        ++Count;
      return false;
    }
    int Count = 0;

  private:
    const QObject* MOwn;
  };
  TIdleStretchCount Counted;
  QTimer End;
  End.setSingleShot(true);
  TTimerEvents Timers(&End);
  QCoreApplication::instance()->installEventFilter(&Timers);
  ClassLib::TIdleEvent Previous = App.OnIdle;
  App.OnIdle = [&](ClassLib::TObject*, bool&) { ++Counted.IdlePasses; };
  End.start(Milliseconds);
  while (End.isActive())
    App.HandleMessage();
  App.OnIdle = Previous;
  QCoreApplication::instance()->removeEventFilter(&Timers);
  Counted.TimerEvents = Timers.Count;
  return Counted;
}

// Runs App's message loop until what was set off is done: until a stretch of
// 100 ms passes with neither a timer event nor an idle pass, for at most 5 s.
// A window that never rests is left to the stretch that measures it.
inline void SettleIdle(ClassLib::TApplication& App) {
  for (int Stretch = 0; Stretch < 50; ++Stretch) {
    const TIdleStretchCount Counted = RunIdleStretch(App, 100);
    if (Counted.TimerEvents == 0 && Counted.IdlePasses == 0)
      return;
  }
}

} // namespace TestSupport
