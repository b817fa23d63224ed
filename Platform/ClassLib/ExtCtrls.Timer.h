#pragma once

// The timer of ExtCtrls.h (include that header).

#include "Platform/ClassLib/Classes.h"

class QTimer;

namespace ClassLib {

// Raises OnTimer every Interval milliseconds (1000 unless set) while it is
// enabled, once the message loop runs.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  bool GetEnabled() const { return MEnabled; }
  void SetEnabled(bool Value);
  unsigned GetInterval() const { return MInterval; }
  void SetInterval(unsigned Value);
  TNotifyEvent OnTimer;

protected:
  ~TTimer() override;
  virtual void Timer();

private:
  void UpdateTimer();
  QTimer* MTimer;
  bool MEnabled = true;
  unsigned MInterval = 1000;
};

} // namespace ClassLib
