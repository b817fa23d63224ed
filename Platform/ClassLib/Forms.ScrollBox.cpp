// The scroll box: its children stand on an inner surface as large as they
// need, which a scroll area shows.
#include "Platform/ClassLib/Forms.h"

#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// The band between the border and the scrolled surface that shows the
// focus; it stays when the focus goes, so nothing moves.
constexpr int FocusBand = 2;

// A scroll area that marks its focus inside its border once the keyboard is
// in use, as the class library's focus marks do.
class TScrollBoxWidget : public TWidgetAdapter<QScrollArea> {
public:
  TScrollBoxWidget() { setViewportMargins(FocusBand, FocusBand, FocusBand, FocusBand); }

  bool event(QEvent* Event) override {
    const bool Result = TWidgetAdapter<QScrollArea>::event(Event);
    if (Event->type() == QEvent::Paint && hasFocus() &&
        window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
      QPainter Painter(this);
      const int Border = frameWidth();
      const QRect Inside = rect().adjusted(Border, Border, -Border, -Border);
      const QColor Band = palette().color(QPalette::Highlight);
      Painter.fillRect(QRect(Inside.left(), Inside.top(), Inside.width(), FocusBand), Band);
      Painter.fillRect(
          QRect(Inside.left(), Inside.bottom() - FocusBand + 1, Inside.width(), FocusBand), Band);
      Painter.fillRect(QRect(Inside.left(), Inside.top(), FocusBand, Inside.height()), Band);
      Painter.fillRect(
          QRect(Inside.right() - FocusBand + 1, Inside.top(), FocusBand, Inside.height()), Band);
    }
    return Result;
  }
};

QScrollArea* Area(const TScrollBox* Box) {
  return static_cast<QScrollArea*>(WidgetOf(Box));
}

} // namespace

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, new TScrollBoxWidget) {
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

TPoint TScrollBox::GetScrollPosition() const {
  const QScrollArea* Scroll = Area(this);
  return {Scroll->horizontalScrollBar()->value(), Scroll->verticalScrollBar()->value()};
}

void TScrollBox::ScrollInView(const TRect& Area) {
  auto* Scroll = static_cast<QScrollArea*>(WidgetOf(this));
  const QSize Room = Scroll->viewport()->size();
  // Each direction on its own: the far edge first, then the near one, so
  // that an area larger than the box shows its start.
  auto Fit = [](QScrollBar* Bar, int Near, int Far, int Visible) {
    int Position = Bar->value();
    if (Far > Position + Visible)
      Position = Far - Visible;
    if (Near < Position)
      Position = Near;
    Bar->setValue(std::clamp(Position, Bar->minimum(), Bar->maximum()));
  };
  Fit(Scroll->horizontalScrollBar(), Area.Left, Area.Right, Room.width());
  Fit(Scroll->verticalScrollBar(), Area.Top, Area.Bottom, Room.height());
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  const TPoint Range = GetScrollRange();
  Area(this)->widget()->resize(Range.X, Range.Y);
}

} // namespace ClassLib
