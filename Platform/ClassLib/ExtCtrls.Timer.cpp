// The timer: a Qt timer that raises OnTimer; exceptions from the handler go
// to the application.
#include "Platform/ClassLib/ExtCtrls.h"

#include <QTimer>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), MTimer(new QTimer) {
  QObject::connect(MTimer, &QTimer::timeout, MTimer,
                   [this] { RunAsEvent(this, [this] { Timer(); }); });
  UpdateTimer();
}

TTimer::~TTimer() {
  delete MTimer;
}

void TTimer::UpdateTimer() {
  MTimer->stop();
  if (MEnabled && MInterval > 0)
    MTimer->start(static_cast<int>(MInterval));
}

void TTimer::SetEnabled(bool Value) {
  MEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  MInterval = Value;
  UpdateTimer();
}

void TTimer::Timer() {
  if (MEnabled && OnTimer) {
    NoteActivity();
    RaiseEvent(this, OnTimer, this);
  }
}

} // namespace ClassLib
