// Speed buttons: glyph buttons that never take the focus, bound to actions.
#include "Platform/ClassLib/Buttons.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

QToolButton* ButtonOf(const TSpeedButton* Button) {
  return static_cast<QToolButton*>(WidgetOf(Button));
}

} // namespace

// The link's callback is ActionChanged, so the button mirrors the action through it; 23 by 22 is
// the default size.
TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner, new TWidgetAdapter<QToolButton>), MGlyph(std::make_unique<TBitmap>()),
      MLink(std::make_unique<TActionLink>([this] { ActionChanged(); })) {
  ButtonOf(this)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(const TBitmap* Value) {
  // A null Value stores an empty bitmap's image, which makes ShowGlyph clear the icon.
  MGlyph->SetImage(Value != nullptr ? Value->GetImage() : TBitmap().GetImage());
  ShowGlyph();
}

void TSpeedButton::ShowGlyph() {
  // ButtonOf can give null, so every use here checks it first.
  QToolButton* Button = ButtonOf(this);
  if (Button == nullptr)
    return;
  if (MGlyph->GetEmpty()) {
    Button->setIcon(QIcon());
    return;
  }
  // The glyph's bottom-left pixel names its transparent colour.
  const QImage& Glyph = MGlyph->GetImage();
  // For a 16-pixel-high glyph the colour at (0, 15) turns transparent throughout; the icon size is
  // then set to the glyph's own size, so the glyph is shown at that size.
  Button->setIcon(
      QIcon(QPixmap::fromImage(WithTransparentColor(Glyph, Glyph.pixel(0, Glyph.height() - 1)))));
  Button->setIconSize(QSize(MGlyph->GetWidth(), MGlyph->GetHeight()));
}

void TSpeedButton::SetFlat(bool Value) {
  MFlat = Value;
  if (QToolButton* Button = ButtonOf(this))
    Button->setAutoRaise(Value);
}

void TSpeedButton::TextChanged() {
  if (QToolButton* Button = ButtonOf(this)) {
    // Accelerator marks are stripped and the text trimmed, so a caption of spaces alone leaves an
    // icon-only button.
    const QString Text = StripAccelerators(GetTextValue()).trimmed();
    Button->setText(Text);
    Button->setToolButtonStyle(Text.isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
  }
  AccessibilityChanged();
}

std::string TSpeedButton::GetDefaultAccessibleName() const {
  // A caption that names the button leaves the default empty; otherwise the name comes from the
  // action and hint.
  return IsNamingCaption(GetTextValue()) ? std::string() : CommandName(GetAction(), GetHint());
}

void TSpeedButton::ActionChanged() {
  auto* Action = dynamic_cast<TCustomAction*>(MLink->GetAction());
  // Only a TCustomAction is mirrored; any other action, or none, changes nothing here.
  if (Action == nullptr)
    return;
  SetEnabled(Action->GetEnabled());
  // A button is often a command's only place: its tool tip names the key,
  // whichever the action holds at the moment.
  std::string Hint = Action->GetHint();
  if (const std::string Key = ShortCutToText(Action->GetShortCut()); !Key.empty()) {
    const std::size_t Bar = Hint.find('|');
    Hint.insert(Bar == std::string::npos ? Hint.size() : Bar, " (" + Key + ")");
  }
  SetHint(Hint);
  SetVisible(Action->GetVisible());
}

void TSpeedButton::Click() {
  if (!GetEnabled())
    return;
  // With an action bound, Execute takes the place of the inherited Click.
  if (TBasicAction* Action = MLink->GetAction())
    Action->Execute();
  else
    TGraphicControl::Click();
}

} // namespace ClassLib
