#pragma once

#include "Platform/ClassLib/Classes.h"

namespace ClassLib {

// The base of actions: a command with an execute handler and an update
// handler, which the application runs at idle time. The action classes with
// captions, shortcuts and client controls build on it.
class TBasicAction : public TComponent {
public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  // Raises OnExecute; false when it has no handler.
  virtual bool Execute();
  // Raises OnUpdate; false when it has no handler.
  virtual bool Update();

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

protected:
  ~TBasicAction() override = default;
};

} // namespace ClassLib
