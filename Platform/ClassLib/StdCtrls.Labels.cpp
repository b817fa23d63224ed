// Labels: a text on its parent, sized to it when asked.
#include "Platform/ClassLib/StdCtrls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// The label's widget: a QLabel that holds the shown text, drawn by the
// control, so that the accelerator is underlined as on buttons.
using TLabelWidget = TPaintedWidget<QLabel>;

// Any alignment other than right-justified or centred falls back to left, and any layout other
// than centre or bottom falls back to top. For example, taCenter with tlBottom gives AlignHCenter
// | AlignBottom.
Qt::Alignment AlignmentFlags(TAlignment Alignment, TTextLayout Layout) {
  const Qt::Alignment Horizontal = Alignment == taRightJustify ? Qt::AlignRight
                                   : Alignment == taCenter     ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
  const Qt::Alignment Vertical = Layout == tlCenter   ? Qt::AlignVCenter
                                 : Layout == tlBottom ? Qt::AlignBottom
                                                      : Qt::AlignTop;
  return Horizontal | Vertical;
}

} // namespace

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner, new TLabelWidget) {
  MControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  auto* Label = static_cast<QLabel*>(GetWidget());
  // Plain text keeps Qt from reading markup in a caption, so tags and entities show as typed.
  Label->setTextFormat(Qt::PlainText);
  SetBounds(0, 0, 65, 17);
  SetColor(clBtnFace);
  SetParentColor(true);
  // Pushes the default text, wrap, alignment and fill into the widget once, since no setter has
  // run yet.
  ApplyToWidget();
}

std::string TCustomLabel::GetDisplayText() const {
  // With ShowAccelChar the text goes through StripAccelerators; without it, the raw text is shown
  // with every "&".
  return MShowAccelChar ? FromQString(StripAccelerators(GetTextValue())) : GetTextValue();
}

void TCustomLabel::ApplyToWidget() {
  auto* Label = static_cast<QLabel*>(GetWidget());
  if (Label == nullptr)
    return;
  // The control paints the text; the widget's copy is what a screen reader
  // reads. With a buddy, Qt takes an "&" in it for an accelerator mark,
  // which it drops from what the reader hears: a shown "&" stands doubled.
  QString Shown = ToQString(GetDisplayText());
  // For example, a shown "Save & Exit" becomes "Save && Exit" in the widget while a buddy is set.
  // Without a buddy the text stays single.
  if (MFocusControl != nullptr)
    Shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  Label->setText(Shown);
  Label->setWordWrap(MWordWrap);
  Label->setAlignment(AlignmentFlags(MAlignment, MLayout));
  // A transparent label leaves its widget unfilled, so the parent shows through.
  Label->setAutoFillBackground(!MTransparent);
  Label->update();
}

void TCustomLabel::Paint() {
  const QWidget* Widget = GetWidget();
  QPainter* Painter = GetCanvas()->GetPainter();
  if (Widget == nullptr || Painter == nullptr)
    return;
  Painter->setFont(ToQFont(*GetFont()));
  Painter->setPen(Widget->palette().color(
      Widget->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  int Flags = int(AlignmentFlags(MAlignment, MLayout));
  if (MWordWrap)
    Flags |= Qt::TextWordWrap;
  if (!MShowAccelChar) {
    // Without the mnemonic flags, drawText draws every "&" as it stands. This matches
    // GetDisplayText, which strips nothing in this case.
    Painter->drawText(Widget->rect(), Flags, ToQString(GetTextValue()));
    return;
  }
  // Underlined as the style underlines the accelerators of buttons.
  Flags |= Widget->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, Widget)
               ? Qt::TextShowMnemonic
               : Qt::TextHideMnemonic;
  // Draws the raw text and not GetDisplayText, because Qt's mnemonic flags themselves drop the "&"
  // marks and underline or hide the accelerator.
  Painter->drawText(Widget->rect(), Flags, ToQString(GetTextValue()));
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (Value == MFocusControl)
    return;
  // The old control is released first, so it stops naming this label and updates its accessibility
  // before the new one claims it.
  ReleaseFocusControl();
  MFocusControl = Value;
  if (Value != nullptr) {
    // FreeNotification makes Notification clear MFocusControl if Value is removed before the
    // label.
    Value->FreeNotification(this);
    Value->MNamingLabel = this;
    Value->AccessibilityChanged();
  }
  // The buddy gives the field its labelled-by relation (and the label its
  // label-for one).
  ApplyToWidget();
  // Runs after ApplyToWidget, which has already doubled the "&" because MFocusControl is now set.
  if (auto* Label = static_cast<QLabel*>(GetWidget()))
    Label->setBuddy(WidgetOf(Value));
}

void TCustomLabel::ReleaseFocusControl() {
  TWinControl* Named = MFocusControl;
  MFocusControl = nullptr;
  // Unlinks only if the control still names this label; a control since claimed by another label
  // keeps that one.
  if (Named != nullptr && Named->MNamingLabel == this) {
    Named->MNamingLabel = nullptr;
    Named->AccessibilityChanged();
  }
}

void TCustomLabel::BeforeDestruction() {
  ReleaseFocusControl();
  TGraphicControl::BeforeDestruction();
}

bool TCustomLabel::DialogChar(char16_t Char) {
  // Every condition must hold. Returning false tells the caller the character was not taken.
  if (MFocusControl == nullptr || !GetEnabled() || !MShowAccelChar ||
      !IsAccel(Char, GetTextValue()) || !MFocusControl->CanFocus())
    return false;
  MFocusControl->SetFocus();
  return true;
}

void TCustomLabel::AdjustBounds() {
  // Skipped while loading; Loaded calls this again once loading ends.
  if (!MAutoSize || IsLoading())
    return;
  std::string Text = GetDisplayText();
  // An empty text is measured as one space, so an empty label keeps one line's height.
  if (Text.empty())
    Text = ' ';
  const QFontMetrics Metrics(ToQFont(*GetFont()));
  const int Flags = MWordWrap ? int(Qt::TextWordWrap) : 0;
  // Unwrapped, the limit of 1 << 20 is wide enough that no line breaks. Wrapped, the current width
  // bounds the lines, with at least 1.
  const int Limit = MWordWrap ? std::max(GetWidth(), 1) : 1 << 20;
  const QRect Extent = Metrics.boundingRect(QRect(0, 0, Limit, 1 << 20),
                                            Flags | Qt::AlignLeft | Qt::AlignTop, ToQString(Text));
  // A word-wrapped label takes the width of its longest line, as it does
  // the height of its lines.
  const int NewWidth = Extent.width();
  const int NewHeight = Extent.height();
  int Left = GetLeft();
  if (MAlignment == taRightJustify)
    Left += GetWidth() - NewWidth;
  SetBounds(Left, GetTop(), NewWidth, NewHeight);
}

int TCustomLabel::TextHeightAt(int Width) const {
  std::string Text = GetDisplayText();
  if (Text.empty())
    Text = ' ';
  const QFontMetrics Metrics(ToQFont(*GetFont()));
  // Measured as AdjustBounds measures, but always wrapped and at the given width rather than the
  // label's own.
  return Metrics
      .boundingRect(QRect(0, 0, std::max(Width, 1), 1 << 20),
                    Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, ToQString(Text))
      .height();
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::TextChanged() {
  ApplyToWidget();
  AdjustBounds();
  // The named control is told its accessibility changed, since it names this label as
  // MNamingLabel.
  if (MFocusControl != nullptr && MFocusControl->MNamingLabel == this)
    MFocusControl->AccessibilityChanged();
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
  // The removed control is not touched. Only the pointer and the buddy are cleared, and
  // ApplyToWidget stops doubling "&".
  if (Operation == opRemove && AComponent == MFocusControl) {
    MFocusControl = nullptr;
    if (auto* Label = static_cast<QLabel*>(GetWidget()))
      Label->setBuddy(nullptr);
    ApplyToWidget();
  }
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
  // Wrapping changes both how the text is drawn and the measured size, so both steps run.
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
  // Transparency changes only the fill, not the size, so no AdjustBounds.
  MTransparent = Value;
  ApplyToWidget();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  MShowAccelChar = Value;
  ApplyToWidget();
  // Stripping or keeping "&" changes the measured width.
  AdjustBounds();
}

} // namespace ClassLib
