// The tool bar and its buttons.
#include "Platform/ClassLib/ComCtrls.h"

#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolButton>

#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// Width that ArrangeButtons gives every separator, whatever the bar's button width; PaintWidget
// draws the separator's bar three pixels in from its left edge (8 / 2 - 1).
constexpr int SeparatorWidth = 8;

QToolButton* ButtonOf(const TToolButton* Button) {
  return static_cast<QToolButton*>(WidgetOf(Button));
}

} // namespace

// --- TToolButton ----------------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner)
    : TGraphicControl(AOwner, new TWidgetAdapter<QToolButton>),
      MLink(std::make_unique<TActionLink>([this] { ActionChanged(); })) {
  // The button shows only its icon and raises only under the mouse, as a flat tool bar button.
  ButtonOf(this)->setAutoRaise(true);
  ButtonOf(this)->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() = default;

// A button put on a bar takes its picture from that bar's image list and takes its place in the
// row; any other parent only reparents.
void TToolButton::SetParent(TWinControl* AParent) {
  TGraphicControl::SetParent(AParent);
  if (auto* Bar = dynamic_cast<TToolBar*>(AParent)) {
    ShowPicture();
    Bar->ArrangeButtons();
  }
}

// The accessible interface is dropped only when the style really changes, so a screen reader asks
// anew what kind of thing this is.
void TToolButton::SetStyle(TToolButtonStyle Value) {
  // A screen reader hears a separator as another kind of thing.
  if (Value != MStyle)
    ForgetAccessibleInterface(ButtonOf(this));
  MStyle = Value;
  if (QToolButton* Button = ButtonOf(this))
    Button->setEnabled(Value == tbsButton && GetEnabled());
  if (auto* Bar = dynamic_cast<TToolBar*>(GetParent()))
    Bar->ArrangeButtons();
  ShowPicture();
  AccessibilityChanged();
}

std::string TToolButton::GetDefaultAccessibleName() const {
  return MStyle == tbsButton ? CommandName(GetAction(), GetHint()) : std::string();
}

void TToolButton::SetImageIndex(int Value) {
  MImageIndex = Value;
  ShowPicture();
}

// An icon is set only for a button on a bar with images and an index inside the list. For example,
// with 4 images, index -1 or index 4 clears the icon.
void TToolButton::ShowPicture() {
  QToolButton* Button = ButtonOf(this);
  auto* Bar = dynamic_cast<TToolBar*>(GetParent());
  if (Button == nullptr)
    return;
  TCustomImageList* Images = Bar != nullptr ? Bar->GetImages() : nullptr;
  if (MStyle == tbsButton && Images != nullptr && MImageIndex >= 0 &&
      MImageIndex < Images->GetCount()) {
    Button->setIcon(QIcon(QPixmap::fromImage(Images->GetImage(MImageIndex))));
    Button->setIconSize(QSize(Images->GetWidth(), Images->GetHeight()));
  } else {
    Button->setIcon(QIcon());
  }
}

// An action that is not a TCustomAction leaves the button as it is. SetImageIndex also redraws the
// picture.
void TToolButton::ActionChanged() {
  auto* Action = dynamic_cast<TCustomAction*>(MLink->GetAction());
  if (Action == nullptr)
    return;
  SetEnabled(Action->GetEnabled());
  SetHint(Action->GetHint());
  SetVisible(Action->GetVisible());
  SetImageIndex(Action->GetImageIndex());
}

// A bound action runs instead of the inherited click, so OnClick only fires for a button without
// an action.
void TToolButton::Click() {
  if (!GetEnabled() || MStyle != tbsButton)
    return;
  if (TBasicAction* Action = MLink->GetAction())
    Action->Execute();
  else
    TGraphicControl::Click();
}

// --- TToolBar -------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner)
    : TWinControl(AOwner, new TPaintWidget),
      MImageLink(std::make_unique<TChangeLink>([this] { ImagesChanged(); })) {
  MControlStyle.Include(csAcceptsControls);
  SetBounds(0, 0, 150, 29);
}

TToolBar::~TToolBar() = default;

TCustomImageList* TToolBar::GetImages() const {
  return MImageLink->GetSender();
}

void TToolBar::SetImages(TCustomImageList* Value) {
  MImageLink->SetSender(Value);
}

// Runs when the linked image list changes; children that are not tool buttons are skipped.
void TToolBar::ImagesChanged() {
  for (int I = 0; I < GetControlCount(); ++I)
    if (auto* Button = dynamic_cast<TToolButton*>(GetControl(I)))
      Button->ShowPicture();
}

void TToolBar::SetButtonWidth(int Value) {
  MButtonWidth = Value;
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value) {
  MButtonHeight = Value;
  ArrangeButtons();
}

// The edge lines move the buttons' top, so the row is placed again and then repainted.
void TToolBar::SetEdgeLines(bool Value) {
  MEdgeLines = Value;
  ArrangeButtons();
  if (QWidget* Widget = WidgetOf(this))
    Widget->update();
}

// Etched lines, a shadow with a light line beside it, as the class library
// draws them: along the top and bottom edges, and a bar in the middle of each
// separator.
void TToolBar::PaintWidget(QPainter& Painter) {
  const QPalette& Colours = WidgetOf(this)->palette();
  const auto Etched = [&](QPoint From, QPoint To, QPoint Beside) {
    Painter.setPen(Colours.color(QPalette::Mid));
    Painter.drawLine(From, To);
    Painter.setPen(Colours.color(QPalette::Light));
    Painter.drawLine(From + Beside, To + Beside);
  };
  // The top line takes rows 0 and 1; the bottom line takes the last two rows.
  if (MEdgeLines) {
    Etched({0, 0}, {GetWidth() - 1, 0}, {0, 1});
    Etched({0, GetHeight() - 2}, {GetWidth() - 1, GetHeight() - 2}, {0, 1});
  }
  for (int I = 0; I < GetControlCount(); ++I) {
    auto* Button = dynamic_cast<TToolButton*>(GetControl(I));
    if (Button == nullptr || !Button->GetVisible() || Button->GetStyle() != tbsSeparator)
      continue;
    const int X = Button->GetLeft() + Button->GetWidth() / 2 - 1;
    Etched({X, Button->GetTop() + 1}, {X, Button->GetTop() + Button->GetHeight() - 2}, {1, 0});
  }
}

// Hidden controls take no room. For example, with a button width of 23, a button, a separator and
// a button get lefts 0, 23 and 31, and the next control starts at 54. Controls that are not tool
// buttons keep their own size.
void TToolBar::ArrangeButtons() {
  int Left = 0;
  // With edge lines the buttons start below the top line's two rows.
  const int Top = MEdgeLines ? 2 : 0;
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* Control = GetControl(I);
    if (!Control->GetVisible())
      continue;
    auto* Button = dynamic_cast<TToolButton*>(Control);
    const int Width = Button != nullptr && Button->GetStyle() == tbsSeparator ? SeparatorWidth
                      : Button != nullptr                                     ? MButtonWidth
                                                                              : Control->GetWidth();
    Control->SetBounds(Left, Top, Width, Button != nullptr ? MButtonHeight : Control->GetHeight());
    Left += Width;
  }
}

} // namespace ClassLib
