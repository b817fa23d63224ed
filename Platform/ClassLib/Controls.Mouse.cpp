// The mouse at the moment of asking: its buttons, whether the desktop swaps
// them, the cursor position and the control under it.
#include "Platform/ClassLib/Controls.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <optional>

#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

struct TMouseOverride {
  bool Down[3] = {false, false, false};
  bool Swapped = false;
};

std::optional<TMouseOverride>& ButtonsOverride() {
  static std::optional<TMouseOverride> Override;
  return Override;
}

std::optional<TPoint>& CursorOverride() {
  static std::optional<TPoint> Override;
  return Override;
}

bool HaveGuiApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

bool GetMouseButtonsSwapped() {
  // The window system swaps the buttons before any program sees them, so
  // there is no swap left for us to undo.
  return ButtonsOverride() ? ButtonsOverride()->Swapped : false;
}

bool IsPhysicalMouseButtonDown(TMouseButton Button) {
  if (ButtonsOverride())
    return ButtonsOverride()->Down[Button];
  if (!HaveGuiApplication())
    return false;
  // Qt's button state follows the events handled so far; it is the nearest
  // to the device's state that the toolkit offers.
  const Qt::MouseButtons Buttons = QGuiApplication::mouseButtons();
  switch (Button) {
  case mbLeft:
    return Buttons.testFlag(Qt::LeftButton);
  case mbRight:
    return Buttons.testFlag(Qt::RightButton);
  default:
    return Buttons.testFlag(Qt::MiddleButton);
  }
}

TPoint GetCursorPos() {
  if (CursorOverride())
    return *CursorOverride();
  if (!HaveGuiApplication())
    return {};
  const QPoint Pos = QCursor::pos();
  return {Pos.x(), Pos.y()};
}

TWinControl* FindVCLWindow(const TPoint& Pos) {
  if (!HaveGuiApplication())
    return nullptr;
  for (QWidget* Widget = QApplication::widgetAt(QPoint(Pos.X, Pos.Y)); Widget != nullptr;
       Widget = Widget->parentWidget())
    if (auto* Control = dynamic_cast<TWinControl*>(ControlOf(Widget)))
      return Control;
  return nullptr;
}

namespace Testing {

void SetMouseButtons(bool LeftDown, bool RightDown, bool MiddleDown, bool Swapped) {
  TMouseOverride Override;
  Override.Down[mbLeft] = LeftDown;
  Override.Down[mbRight] = RightDown;
  Override.Down[mbMiddle] = MiddleDown;
  Override.Swapped = Swapped;
  ButtonsOverride() = Override;
}

void SetCursorPosition(TPoint ScreenPos) {
  CursorOverride() = ScreenPos;
}

void ResetMouse() {
  ButtonsOverride().reset();
  CursorOverride().reset();
}

} // namespace Testing

} // namespace ClassLib
