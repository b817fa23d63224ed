// Edits: the base of every text field, and the single-line edit.
#include "Platform/ClassLib/StdCtrls.h"

#include <QLineEdit>
#include <QPalette>
#include <QValidator>

#include <algorithm>
#include <limits>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// --- TCustomEdit ------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner, QWidget* Widget) : TWinControl(AOwner, Widget) {
  MControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  Widget->setFocusPolicy(Qt::StrongFocus);
  SetTabStop(true);
}

void TCustomEdit::SetReadOnly(bool Value) {
  MReadOnly = Value;
  ReadOnlyChanged();
}

void TCustomEdit::Change() {
  if (OnChange)
    OnChange(this);
}

// --- TEdit ------------------------------------------------------------------------

namespace {

QLineEdit* LineEdit(const TEdit* Control) {
  return static_cast<QLineEdit*>(WidgetOf(Control));
}

// Refuses what the user types or pastes beyond the limit; a text that is
// longer already (set in code) may still be shortened.
class TMaxLengthValidator : public QValidator {
public:
  TMaxLengthValidator(QLineEdit* Edit, int MaxLength)
      : QValidator(Edit), MMaxLength(MaxLength), MLength(Edit->text().size()) {
    // The length before each change, set in code or accepted here.
    QObject::connect(Edit, &QLineEdit::textChanged, this,
                     [this](const QString& Text) { MLength = Text.size(); });
  }
  State validate(QString& Input, int&) const override {
    if (Input.size() <= MMaxLength || Input.size() <= MLength)
      return Acceptable;
    return Invalid;
  }

private:
  int MMaxLength;
  qsizetype MLength;
};

} // namespace

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, new TWidgetAdapter<QLineEdit>) {
  QLineEdit* Widget = LineEdit(this);
  // The widget would cut a longer text set in code.
  Widget->setMaxLength(std::numeric_limits<int>::max());
  QObject::connect(Widget, &QLineEdit::textChanged, Widget, [this] {
    if (!ChangingWidget())
      SafeDispatch(this, [this] { Change(); });
  });
  SetColor(clWindow);
  ColorChanged();
  SetBounds(0, 0, 121, 21);
}

std::string TEdit::GetText() const {
  const QLineEdit* Widget = LineEdit(this);
  return Widget != nullptr ? FromQString(Widget->text()) : std::string();
}

void TEdit::SetText(const std::string& Value) {
  QLineEdit* Widget = LineEdit(this);
  if (Widget == nullptr)
    return;
  const QString Text = ToQString(Value);
  if (Text == Widget->text())
    return;
  {
    TWidgetChange Guard(this);
    Widget->setText(Text);
  }
  Change();
}

void TEdit::SetMaxLength(int Value) {
  MMaxLength = std::max(Value, 0);
  QLineEdit* Widget = LineEdit(this);
  if (Widget == nullptr)
    return;
  const QValidator* Old = Widget->validator();
  Widget->setValidator(MMaxLength > 0 ? new TMaxLengthValidator(Widget, MMaxLength) : nullptr);
  delete Old;
}

void TEdit::ReadOnlyChanged() {
  if (QLineEdit* Widget = LineEdit(this))
    Widget->setReadOnly(GetReadOnly());
}

void TEdit::DoEnter() {
  // Entered by the keyboard or from code, the whole text is selected so that
  // typing replaces it; a click places the caret where it falls.
  if (GetAutoSelect() && !IsEnteringByMouse())
    SelectAll();
  TCustomEdit::DoEnter();
}

int TEdit::GetSelStart() const {
  const QLineEdit* Widget = LineEdit(this);
  if (Widget == nullptr)
    return 0;
  return Widget->hasSelectedText() ? Widget->selectionStart() : Widget->cursorPosition();
}

void TEdit::SetSelStart(int Value) {
  if (QLineEdit* Widget = LineEdit(this))
    Widget->setCursorPosition(std::clamp(Value, 0, static_cast<int>(Widget->text().size())));
}

int TEdit::GetSelLength() const {
  const QLineEdit* Widget = LineEdit(this);
  return Widget != nullptr ? static_cast<int>(Widget->selectedText().size()) : 0;
}

void TEdit::SetSelLength(int Value) {
  QLineEdit* Widget = LineEdit(this);
  if (Widget == nullptr)
    return;
  const int Start = GetSelStart();
  const int End = std::clamp(Start + Value, 0, static_cast<int>(Widget->text().size()));
  Widget->setSelection(Start, End - Start);
}

std::string TEdit::GetSelText() const {
  const QLineEdit* Widget = LineEdit(this);
  return Widget != nullptr ? FromQString(Widget->selectedText()) : std::string();
}

void TEdit::SetSelText(const std::string& Value) {
  if (QLineEdit* Widget = LineEdit(this))
    Widget->insert(ToQString(Value));
}

void TEdit::SelectAll() {
  if (QLineEdit* Widget = LineEdit(this))
    Widget->selectAll();
}

void TEdit::CopyToClipboard() {
  if (QLineEdit* Widget = LineEdit(this))
    Widget->copy();
}

void TEdit::CutToClipboard() {
  if (QLineEdit* Widget = LineEdit(this); Widget != nullptr && !GetReadOnly())
    Widget->cut();
}

void TEdit::PasteFromClipboard() {
  if (QLineEdit* Widget = LineEdit(this); Widget != nullptr && !GetReadOnly())
    Widget->paste();
}

void TEdit::ClearSelection() {
  if (QLineEdit* Widget = LineEdit(this);
      Widget != nullptr && !GetReadOnly() && Widget->hasSelectedText())
    Widget->del();
}

void TEdit::ColorChanged() {
  QLineEdit* Widget = LineEdit(this);
  if (Widget == nullptr)
    return;
  SetPaletteColor(Widget, QPalette::Base, ToQColor(GetColor()));
  TCustomEdit::ColorChanged();
  Widget->setAutoFillBackground(false);
}

} // namespace ClassLib
