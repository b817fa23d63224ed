#pragma once

// Mouse input delivered to a control's widget (or to a widget inside it) as
// the user's, at a position in the control's client coordinates (the
// widget's own).

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace TestSupport {

inline void SendMouse(QWidget* Widget, QEvent::Type Type, int X, int Y, Qt::MouseButton Button,
                      Qt::MouseButtons Held, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  const QPointF Pos(X, Y);
  QMouseEvent Event(Type, Pos, Widget->mapToGlobal(Pos), Button, Held, Modifiers);
  QCoreApplication::sendEvent(Widget, &Event);
}

inline void SendMouse(ClassLib::TControl* Control, QEvent::Type Type, int X, int Y,
                      Qt::MouseButton Button, Qt::MouseButtons Held,
                      Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  SendMouse(ClassLib::WidgetOf(Control), Type, X, Y, Button, Held, Modifiers);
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

// A click of the left button: pressed and released at (X, Y) of Widget.
inline void ClickLeft(QWidget* Widget, int X, int Y) {
  SendMouse(Widget, QEvent::MouseButtonPress, X, Y, Qt::LeftButton, Qt::LeftButton);
  SendMouse(Widget, QEvent::MouseButtonRelease, X, Y, Qt::LeftButton, Qt::NoButton);
}

} // namespace TestSupport
