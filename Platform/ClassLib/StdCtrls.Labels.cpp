// Labels: a text on its parent, sized to it when asked.
#include "Platform/ClassLib/StdCtrls.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

TCustomLabel::TCustomLabel(TComponent* AOwner)
    : TGraphicControl(AOwner, new TWidgetAdapter<QLabel>) {
  MControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  auto* Label = static_cast<QLabel*>(GetWidget());
  Label->setTextFormat(Qt::PlainText);
  SetBounds(0, 0, 65, 17);
  SetColor(clBtnFace);
  SetParentColor(true);
  ApplyToWidget();
}

std::string TCustomLabel::GetDisplayText() const {
  return MShowAccelChar ? FromQString(StripAccelerators(GetTextValue())) : GetTextValue();
}

void TCustomLabel::ApplyToWidget() {
  auto* Label = static_cast<QLabel*>(GetWidget());
  if (Label == nullptr)
    return;
  Label->setText(ToQString(GetDisplayText()));
  Label->setWordWrap(MWordWrap);
  const Qt::Alignment Horizontal = MAlignment == taRightJustify ? Qt::AlignRight
                                   : MAlignment == taCenter     ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
  const Qt::Alignment Vertical = MLayout == tlCenter   ? Qt::AlignVCenter
                                 : MLayout == tlBottom ? Qt::AlignBottom
                                                       : Qt::AlignTop;
  Label->setAlignment(Horizontal | Vertical);
  Label->setAutoFillBackground(!MTransparent);
}

void TCustomLabel::AdjustBounds() {
  if (!MAutoSize || IsLoading())
    return;
  std::string Text = GetDisplayText();
  if (Text.empty())
    Text = " ";
  const QFontMetrics Metrics(ToQFont(*GetFont()));
  const int Flags = MWordWrap ? int(Qt::TextWordWrap) : 0;
  const int Limit = MWordWrap ? std::max(GetWidth(), 1) : 1 << 20;
  const QRect Extent = Metrics.boundingRect(QRect(0, 0, Limit, 1 << 20),
                                            Flags | Qt::AlignLeft | Qt::AlignTop, ToQString(Text));
  const int NewWidth = MWordWrap ? GetWidth() : Extent.width();
  const int NewHeight = Extent.height();
  int Left = GetLeft();
  if (MAlignment == taRightJustify)
    Left += GetWidth() - NewWidth;
  SetBounds(Left, GetTop(), NewWidth, NewHeight);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::TextChanged() {
  ApplyToWidget();
  AdjustBounds();
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TCustomLabel::ColorChanged() {
  TGraphicControl::ColorChanged();
  if (QWidget* Widget = GetWidget())
    Widget->setAutoFillBackground(!MTransparent);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == MFocusControl)
    MFocusControl = nullptr;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  MAlignment = Value;
  ApplyToWidget();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  MLayout = Value;
  ApplyToWidget();
}

void TCustomLabel::SetAutoSize(bool Value) {
  MAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
  MWordWrap = Value;
  ApplyToWidget();
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
  MTransparent = Value;
  ApplyToWidget();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  MShowAccelChar = Value;
  ApplyToWidget();
  AdjustBounds();
}

} // namespace ClassLib
