// Edits: the base of every text field, and the single-line edit.
#include "Platform/ClassLib/StdCtrls.h"

#include <QKeyEvent>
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
  RaiseEvent(this, OnChange, this);
}

// --- TEdit ------------------------------------------------------------------------

namespace {

QLineEdit* LineEdit(const TEdit* Control) {
  return static_cast<QLineEdit*>(WidgetOf(Control));
}

// What the user types, pastes or drops: one line, cut at the first line
// break of what came in, as the class library's single-line edit takes a
// pasted text; and nothing beyond MaxLength (0: no limit), though a text
// that is longer already may still be shortened. A text set in code is kept
// whole.
class TEditValidator : public QValidator {
public:
  explicit TEditValidator(QLineEdit* Edit) : QValidator(Edit), MBefore(Edit->text()) {
    // The text before each change, set in code or accepted here.
    QObject::connect(Edit, &QLineEdit::textChanged, this,
                     [this](const QString& Text) { MBefore = Text; });
  }
  void SetMaxLength(int Value) { MMaxLength = Value; }
  // Set while code changes the text.
  bool FromCode = false;

  State validate(QString& Input, int& Pos) const override {
    if (FromCode)
      return Acceptable;
    // What came in lies between the start and the end that stayed.
    const qsizetype Shorter = std::min(Input.size(), MBefore.size());
    qsizetype Start = 0;
    while (Start < Shorter && Input[Start] == MBefore[Start])
      ++Start;
    qsizetype End = 0;
    while (End < Shorter - Start &&
           Input[Input.size() - 1 - End] == MBefore[MBefore.size() - 1 - End])
      ++End;
    for (qsizetype I = Start; I < Input.size() - End; ++I)
      if (Input[I] == u'\r' || Input[I] == u'\n') {
        Input = Input.left(I) + Input.right(End);
        Pos = static_cast<int>(I);
        // Nothing came in after all: no change.
        if (Input == MBefore)
          return Invalid;
        break;
      }
    if (MMaxLength > 0 && Input.size() > MMaxLength && Input.size() > MBefore.size())
      return Invalid;
    return Acceptable;
  }

private:
  int MMaxLength = 0;
  QString MBefore;
};

TEditValidator* ValidatorOf(QLineEdit* Widget) {
  return static_cast<TEditValidator*>(const_cast<QValidator*>(Widget->validator()));
}

// Marks a change of the text made by code for the validator.
class TChangeFromCode {
public:
  explicit TChangeFromCode(QLineEdit* Widget) : MValidator(ValidatorOf(Widget)) {
    MValidator->FromCode = true;
  }
  ~TChangeFromCode() { MValidator->FromCode = false; }
  TChangeFromCode(const TChangeFromCode&) = delete;
  TChangeFromCode& operator=(const TChangeFromCode&) = delete;

private:
  TEditValidator* MValidator;
};

// Inserts a pasted text as the user's typing, unless there is none.
void PasteText(QLineEdit* Widget, const QString& Text) {
  if (!Text.isEmpty())
    Widget->insert(Text);
}

// A line edit whose paste keys paste the clipboard's text taken at once,
// as every paste of the layer does.
class TLineEditWidget : public TWidgetAdapter<QLineEdit> {
protected:
  void keyPressEvent(QKeyEvent* Event) override {
    QClipboard::Mode Mode = QClipboard::Clipboard;
    if (!IsPasteKey(Event, Mode)) {
      QLineEdit::keyPressEvent(Event);
      return;
    }
    if (!isReadOnly())
      PasteText(this, ClipboardText(Mode));
    Event->accept();
  }
};

} // namespace

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, new TLineEditWidget) {
  QLineEdit* Widget = LineEdit(this);
  // The widget would cut a longer text set in code.
  Widget->setMaxLength(std::numeric_limits<int>::max());
  Widget->setValidator(new TEditValidator(Widget));
  QObject::connect(Widget, &QLineEdit::textChanged, Widget, [this] {
    if (!ChangingWidget())
      RunAsEvent(this, [this] { Change(); });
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
    TChangeFromCode FromCode(Widget);
    Widget->setText(Text);
  }
  Change();
}

void TEdit::SetMaxLength(int Value) {
  MMaxLength = std::max(Value, 0);
  if (QLineEdit* Widget = LineEdit(this))
    ValidatorOf(Widget)->SetMaxLength(MMaxLength);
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
  if (QLineEdit* Widget = LineEdit(this)) {
    TChangeFromCode FromCode(Widget);
    Widget->insert(ToQString(Value));
  }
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
    PasteText(Widget, ClipboardText());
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
