// Check boxes: a caption with a box the user ticks.
#include "Platform/ClassLib/StdCtrls.h"

#include <QCheckBox>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// The box's state is the control's: a click or the space bar asks the
// control, which changes the state and raises OnClick.
TCustomCheckBox::TCustomCheckBox(TComponent* AOwner)
    : TButtonControl(AOwner, new TControlCheckedWidget<QCheckBox>) {
  MControlStyle = {csSetCaption, csDoubleClicks};
  auto* Box = static_cast<QCheckBox*>(GetWidget());
  Box->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(Box, &QCheckBox::clicked, Box,
                   [this] { RunAsEvent(this, [this] { Toggle(); }); });
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetChecked(bool Value) {
  if (Value == MChecked)
    return;
  MChecked = Value;
  if (auto* Box = static_cast<QCheckBox*>(GetWidget()))
    Box->setChecked(Value);
  Click();
}

void TCustomCheckBox::Toggle() {
  SetChecked(!MChecked);
}

bool TCustomCheckBox::DialogChar(char16_t Char) {
  if (!IsAccel(Char, GetTextValue()) || !CanFocus())
    return false;
  SetFocus();
  if (Focused())
    Toggle();
  return true;
}

} // namespace ClassLib
