// The scroll box: its children stand on an inner surface as large as they
// need, which a scroll area shows.
#include "Platform/ClassLib/Forms.h"

#include <QFrame>
#include <QScrollArea>

#include <algorithm>

#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

QScrollArea* Area(const TScrollBox* Box) {
  return static_cast<QScrollArea*>(WidgetOf(Box));
}

} // namespace

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, new TWidgetAdapter<QScrollArea>) {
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
