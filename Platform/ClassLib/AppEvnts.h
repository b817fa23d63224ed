#pragma once

#include <functional>
#include <vector>

#include "Platform/ClassLib/Forms.h"

namespace ClassLib {

// Receives the application's events (exceptions that escape event handlers,
// idle passes) on a form. Several may exist; the most recently created one is
// asked first, and CancelDispatch keeps the older ones from being asked.
class TApplicationEvents : public TComponent {
public:
  explicit TApplicationEvents(TComponent* AOwner);
  void CancelDispatch() { MCancelDispatch = true; }

  TExceptionEvent OnException;
  TIdleEvent OnIdle;

  // Runs Call for this component; true when it cancelled the dispatch.
  bool Dispatch(const std::function<void(TApplicationEvents&)>& Call);

protected:
  ~TApplicationEvents() override;
  void BeforeDestruction() override;

private:
  void Leave();
  bool MCancelDispatch = false;
};

// The application-events components that exist and are not being freed,
// oldest first.
std::vector<TApplicationEvents*> ApplicationEventsList();
// True while Component exists and is not being freed.
bool IsApplicationEvents(const TApplicationEvents* Component);

} // namespace ClassLib
