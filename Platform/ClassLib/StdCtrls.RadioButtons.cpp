// Radio buttons: of the radio buttons of one parent, one is checked.
#include "Platform/ClassLib/StdCtrls.h"

#include <QRadioButton>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// The group is the control's: a click asks the control to check the button,
// and nothing else changes the widget's state. Qt's own grouping of the
// radio buttons of one parent stays on: it is what makes a screen reader
// hear radio buttons rather than check boxes, and its group is the
// control's. The keys that move within a group are the form's, and never
// reach the widget.
TRadioButton::TRadioButton(TComponent* AOwner)
    : TButtonControl(AOwner, new TControlCheckedWidget<QRadioButton>) {
  MControlStyle = {csSetCaption, csDoubleClicks};
  auto* Button = static_cast<QRadioButton*>(GetWidget());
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
  if (auto* Button = static_cast<QRadioButton*>(GetWidget())) {
    // Checking one unchecks the others' widgets, as the loop below unchecks
    // the others. Qt keeps its group's checked button checked; the class
    // library's group may have none.
    const bool Unchecking = !Value && Button->isChecked();
    if (Unchecking)
      Button->setAutoExclusive(false);
    Button->setChecked(Value);
    if (Unchecking)
      Button->setAutoExclusive(true);
  }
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
