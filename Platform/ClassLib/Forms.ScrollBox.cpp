// The scroll box: its children stand on an inner surface as large as they
// need, which a scroll area shows.
#include "Platform/ClassLib/Forms.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

QScrollArea* Area(const TScrollBox* Box) {
  return static_cast<QScrollArea*>(WidgetOf(Box));
}

// The box takes the focus (its keys scroll it) and shows it in a frame of
// the highlight colour over its own. The scroll area paints its frame in its
// event handler, not through paintEvent, so the focus frame is drawn there
// after it.
class TScrollBoxArea : public TWidgetAdapter<QScrollArea> {
public:
  using TWidgetAdapter<QScrollArea>::TWidgetAdapter;
  bool event(QEvent* Event) override {
    const bool Result = TWidgetAdapter<QScrollArea>::event(Event);
    if (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)
      update();
    else if (Event->type() == QEvent::Paint && hasFocus()) {
      QPainter Painter(this);
      Painter.setPen(palette().color(QPalette::Highlight));
      Painter.setBrush(Qt::NoBrush);
      Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    return Result;
  }
};

} // namespace

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, new TScrollBoxArea) {
  MControlStyle = {csAcceptsControls, csClickEvents, csDoubleClicks};
  QScrollArea* Scroll = Area(this);
  Scroll->setWidget(new QWidget);
  Scroll->setWidgetResizable(false);
  Scroll->setFocusPolicy(Qt::StrongFocus);
  Scroll->setFrameShape(QFrame::StyledPanel);
  SetTabStop(true);
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  MBorderStyle = Value;
  Area(this)->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

QWidget* TScrollBox::GetClientWidget() const {
  return Area(this)->widget();
}

TPoint TScrollBox::GetScrollRange() const {
  TPoint Range{0, 0};
  for (int Index = 0; Index < GetControlCount(); ++Index) {
    const TControl* Child = GetControl(Index);
    if (!Child->GetVisible())
      continue;
    Range.X = std::max(Range.X, Child->GetLeft() + Child->GetWidth());
    Range.Y = std::max(Range.Y, Child->GetTop() + Child->GetHeight());
  }
  return Range;
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  const TPoint Range = GetScrollRange();
  Area(this)->widget()->resize(Range.X, Range.Y);
}

} // namespace ClassLib
