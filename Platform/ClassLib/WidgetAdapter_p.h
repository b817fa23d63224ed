#pragma once

// Private to the layer (and its tests): the layer's widget classes, and the
// widget of a control. Every Qt widget that shows a control is one of these
// classes, so that each of its events passes through the control first.

#include <QEvent>
#include <QPaintEvent>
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

  static QWidget* WidgetOf(const TControl* Control) {
    return Control != nullptr ? Control->GetWidget() : nullptr;
  }

protected:
  // The control's handling of an event of the widget, and its painting.
  bool ControlEvent(QEvent* Event) { return Control->MainWndProc(Event); }
  void PaintControl(QPainter& Painter) { Control->PaintWidget(Painter); }
};

// The Qt widget that shows Control; null for null.
inline QWidget* WidgetOf(const TControl* Control) {
  return TWidgetLink::WidgetOf(Control);
}

template <class Base> class TWidgetAdapter : public Base, public TWidgetLink {
public:
  using Base::Base;
  bool event(QEvent* Event) override {
    if (Control != nullptr)
      return ControlEvent(Event);
    return Base::event(Event);
  }
  bool BaseEvent(QEvent* Event) override { return Base::event(Event); }
};

// A widget of class Base whose control paints it.
template <class Base> class TPaintedWidget : public TWidgetAdapter<Base> {
public:
  using TWidgetAdapter<Base>::TWidgetAdapter;

protected:
  void paintEvent(QPaintEvent* Event) override {
    if (this->Control == nullptr)
      return;
    QPainter Painter(this);
    // The canvas's clip rectangle: what the paint must cover.
    Painter.setClipRect(Event->rect());
    this->PaintControl(Painter);
  }
};

using TPaintWidget = TPaintedWidget<QWidget>;

// A check box or radio button widget of class Base whose checked state is
// its control's: a click asks the control, which sets the state, and nothing
// else changes it.
template <class Base> class TControlCheckedWidget : public TWidgetAdapter<Base> {
public:
  using TWidgetAdapter<Base>::TWidgetAdapter;

protected:
  void nextCheckState() override {}
};

// Marks, for its life, a change of Control's widget that the layer itself
// makes, so that the widget's change signals are not taken for the user's
// (TWinControl::ChangingWidget). Marks may nest.
class TWidgetChange {
public:
  explicit TWidgetChange(TWinControl* Control) : MControl(Control) { ++MControl->MWidgetChanges; }
  ~TWidgetChange() { --MControl->MWidgetChanges; }
  TWidgetChange(const TWidgetChange&) = delete;
  TWidgetChange& operator=(const TWidgetChange&) = delete;

private:
  TWinControl* MControl;
};

// The control that Object shows, or null.
inline TControl* ControlOf(QObject* Object) {
  auto* Link = dynamic_cast<TWidgetLink*>(Object);
  return Link != nullptr ? Link->Control : nullptr;
}

} // namespace ClassLib
