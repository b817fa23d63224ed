#pragma once

// Mouse input delivered to a control's widget as the user's, at a position
// in the control's client coordinates.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace TestSupport {

inline void SendMouse(ClassLib::TControl* Control, QEvent::Type Type, int X, int Y,
                      Qt::MouseButton Button, Qt::MouseButtons Held,
                      Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QWidget* Widget = ClassLib::WidgetOf(Control);
  const QPointF Pos(X, Y);
  QMouseEvent Event(Type, Pos, Widget->mapToGlobal(Pos), Button, Held, Modifiers);
  QCoreApplication::sendEvent(Widget, &Event);
}

inline void PressLeft(ClassLib::TControl* Control, int X, int Y) {
  SendMouse(Control, QEvent::MouseButtonPress, X, Y, Qt::LeftButton, Qt::LeftButton);
}
inline void MoveLeftHeld(ClassLib::TControl* Control, int X, int Y) {
  SendMouse(Control, QEvent::MouseMove, X, Y, Qt::NoButton, Qt::LeftButton);
}
inline void ReleaseLeft(ClassLib::TControl* Control, int X, int Y) {
  SendMouse(Control, QEvent::MouseButtonRelease, X, Y, Qt::LeftButton, Qt::NoButton);
}

} // namespace TestSupport
