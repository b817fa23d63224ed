// Radio buttons: of the radio buttons of one parent, one is checked.
#include "Platform/ClassLib/StdCtrls.h"

#include <QRadioButton>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// The group is the control's, not Qt's: a click asks the control to check
// the button, and nothing else changes the widget's state.
TRadioButton::TRadioButton(TComponent* AOwner)
    : TButtonControl(AOwner, new TControlCheckedWidget<QRadioButton>) {
  MControlStyle = {csSetCaption, csDoubleClicks};
  auto* Button = static_cast<QRadioButton*>(GetWidget());
  Button->setAutoExclusive(false);
  Button->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(Button, &QRadioButton::clicked, Button,
                   [this] { RunAsEvent(this, [this] { SetChecked(true); }); });
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool Value) {
  if (Value == MChecked)
    return;
  MChecked = Value;
  // Tab reaches a group at its checked button.
  SetTabStop(Value);
  if (auto* Button = static_cast<QRadioButton*>(GetWidget()))
    Button->setChecked(Value);
  if (!Value)
    return;
  if (TWinControl* Parent = GetParent())
    for (int I = 0; I < Parent->GetControlCount(); ++I)
      if (auto* Sibling = dynamic_cast<TRadioButton*>(Parent->GetControl(I));
          Sibling != nullptr && Sibling != this)
        Sibling->SetChecked(false);
  Click();
}

void TRadioButton::DoEnter() {
  if (!IsEnteringByMouse())
    SetChecked(true);
  TButtonControl::DoEnter();
}

bool TRadioButton::DialogChar(char16_t Char) {
  if (!IsAccel(Char, GetTextValue()) || !CanFocus())
    return false;
  SetFocus();
  return true;
}

} // namespace ClassLib
