#pragma once

#include "Platform/ClassLib/ActnList.h"

namespace ClassLib {

class TWinControl;

// The standard clipboard actions. They need no handlers: each acts on the
// edit field that has the focus in the form that owns the action (else in
// the active form) and enables itself by what that field allows; without a
// focused edit field they are disabled, so their shortcuts reach the focused
// control. Handlers, where given, take over as for any action.
class TEditAction : public TAction {
public:
  explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
  // Sets Enabled for the focused field (or runs OnUpdate when there is one).
  bool Update() override;
  // The focused edit field, or null.
  TWinControl* GetTarget() const;

protected:
  ~TEditAction() override = default;
  bool ExecuteEnabled() override;
  // What the action would do with the field now, and doing it.
  virtual bool CanAct(TWinControl* Target) const = 0;
  virtual void Act(TWinControl* Target) = 0;
};

class TEditCut : public TEditAction {
public:
  explicit TEditCut(TComponent* AOwner) : TEditAction(AOwner) {}

protected:
  bool CanAct(TWinControl* Target) const override;
  void Act(TWinControl* Target) override;
};

class TEditCopy : public TEditAction {
public:
  explicit TEditCopy(TComponent* AOwner) : TEditAction(AOwner) {}

protected:
  bool CanAct(TWinControl* Target) const override;
  void Act(TWinControl* Target) override;
};

class TEditPaste : public TEditAction {
public:
  explicit TEditPaste(TComponent* AOwner) : TEditAction(AOwner) {}

protected:
  bool CanAct(TWinControl* Target) const override;
  void Act(TWinControl* Target) override;
};

class TEditSelectAll : public TEditAction {
public:
  explicit TEditSelectAll(TComponent* AOwner) : TEditAction(AOwner) {}

protected:
  bool CanAct(TWinControl* Target) const override;
  void Act(TWinControl* Target) override;
};

} // namespace ClassLib
