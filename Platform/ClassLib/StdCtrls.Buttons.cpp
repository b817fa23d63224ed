// Push buttons, with the default and cancel buttons of their form; the base
// of every kind of button.
#include "Platform/ClassLib/StdCtrls.h"

#include <QKeySequence>
#include <QPainter>
#include <QPushButton>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// --- TButtonControl ---------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner, QWidget* Widget) : TWinControl(AOwner, Widget) {}

void TButtonControl::TextChanged() {
  // The widget shows "&" as the accelerator, as the class library does; the
  // form's accelerator handling presses the button, so the widget grabs no
  // shortcut of its own.
  if (auto* Button = static_cast<QAbstractButton*>(GetWidget())) {
    Button->setText(ToQString(GetTextValue()));
    Button->setShortcut(QKeySequence());
  }
}

// --- TButton ----------------------------------------------------------------------

namespace {

// A push button that marks its focus with a dotted rectangle inside its
// frame once the keyboard is in use, as the class library's buttons do;
// the style alone draws the focus as it draws the default frame.
class TButtonWidget : public TWidgetAdapter<QPushButton> {
protected:
  void paintEvent(QPaintEvent* Event) override {
    QPushButton::paintEvent(Event);
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
      return;
    QPainter Painter(this);
    QPen Pen(palette().color(QPalette::ButtonText));
    Pen.setStyle(Qt::DotLine);
    Painter.setPen(Pen);
    Painter.drawRect(rect().adjusted(4, 4, -5, -5));
  }
};

} // namespace

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner, new TButtonWidget) {
  MControlStyle = {csSetCaption, csDoubleClicks};
  auto* Button = static_cast<QPushButton*>(GetWidget());
  Button->setAutoDefault(false);
  Button->setFocusPolicy(Qt::StrongFocus);
  // Clicks of the widget (mouse, space bar) are the button's.
  QObject::connect(Button, &QPushButton::clicked, Button,
                   [this] { RunAsEvent(this, [this] { Click(); }); });
  SetTabStop(true);
  SetColor(clBtnFace);
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool Value) {
  MDefault = Value;
  ShowActive();
}

bool TButton::IsActive() const {
  const TCustomForm* Form = GetParentForm(this);
  const TWinControl* Focused = Form != nullptr ? Form->GetActiveControl() : nullptr;
  if (dynamic_cast<const TButton*>(Focused) != nullptr)
    return Focused == this;
  return MDefault;
}

void TButton::ShowActive() {
  if (auto* Button = static_cast<QPushButton*>(GetWidget()))
    Button->setDefault(IsActive());
}

void TButton::FocusChanged(TWinControl* Focused) {
  ShowActive();
}

void TButton::Click() {
  if (TCustomForm* Form = GetParentForm(this))
    Form->SetModalResult(MModalResult);
  TButtonControl::Click();
}

bool TButton::DialogKey(WORD Key, TShiftState Shift) {
  if (((Key == VK_RETURN && IsActive()) || (Key == VK_ESCAPE && MCancel)) && Shift.Empty() &&
      CanFocus()) {
    Click();
    return true;
  }
  return false;
}

bool TButton::DialogChar(char16_t Char) {
  if (!IsAccel(Char, GetTextValue()) || !CanFocus())
    return false;
  Click();
  return true;
}

} // namespace ClassLib
