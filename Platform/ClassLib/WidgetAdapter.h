#pragma once

// The layer's widget classes: every Qt widget that shows a control is one of
// these, so that each of its events passes through the control first.

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "Platform/ClassLib/Controls.h"

namespace ClassLib {

// The link from a widget to its control.
class TWidgetLink {
public:
  virtual ~TWidgetLink();
  // Qt's own processing of Event by the widget.
  virtual bool BaseEvent(QEvent* Event) = 0;
  TControl* Control = nullptr;
};

template <class Base> class TWidgetAdapter : public Base, public TWidgetLink {
public:
  using Base::Base;
  bool event(QEvent* Event) override {
    if (Control != nullptr)
      return Control->MainWndProc(Event);
    return Base::event(Event);
  }
  bool BaseEvent(QEvent* Event) override { return Base::event(Event); }
};

// A widget whose control paints it.
class TPaintWidget : public TWidgetAdapter<QWidget> {
public:
  using TWidgetAdapter<QWidget>::TWidgetAdapter;

protected:
  void paintEvent(QPaintEvent*) override {
    if (Control == nullptr)
      return;
    QPainter Painter(this);
    Control->PaintWidget(Painter);
  }
};

// The control that Object shows, or null.
inline TControl* ControlOf(QObject* Object) {
  auto* Link = dynamic_cast<TWidgetLink*>(Object);
  return Link != nullptr ? Link->Control : nullptr;
}

} // namespace ClassLib
