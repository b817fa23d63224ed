// Rich edits: multi-line plain text fields with CR LF line ends.
#include "Platform/ClassLib/ComCtrls.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

std::string ToCrLf(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size() + Text.size() / 16);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r') {
      Result += "\r\n";
      if (I + 1 < Text.size() && Text[I + 1] == '\n')
        ++I;
    } else if (Text[I] == '\n') {
      Result += "\r\n";
    } else {
      Result += Text[I];
    }
  }
  return Result;
}

std::string ToLf(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r') {
      Result += '\n';
      if (I + 1 < Text.size() && Text[I + 1] == '\n')
        ++I;
    } else {
      Result += Text[I];
    }
  }
  return Result;
}

namespace {

QTextEdit* Edit(const TCustomRichEdit* Control) {
  return static_cast<QTextEdit*>(WidgetOf(Control));
}

// The document's text with every paragraph and line separator as LF; unlike
// toPlainText, no-break spaces stay as they are.
QString RawText(const QTextEdit* Widget) {
  QString Text = Widget->document()->toRawText();
  for (QChar& C : Text)
    if (C == QChar::ParagraphSeparator || C == QChar::LineSeparator)
      C = QLatin1Char('\n');
  return Text;
}

struct TInternal {
  int& Counter;
  explicit TInternal(int& C) : Counter(C) { ++Counter; }
  ~TInternal() { --Counter; }
};

} // namespace

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomEdit(AOwner, new TWidgetAdapter<QTextEdit>) {
  QTextEdit* Widget = Edit(this);
  Widget->setAcceptRichText(false);
  QObject::connect(Widget, &QTextEdit::textChanged, Widget, [this] {
    if (MInternal == 0)
      SafeDispatch(this, [this] { Change(); });
  });
  // A multi-line field is not selected whole when entered.
  SetAutoSelect(false);
  SetColor(clWindow);
  ColorChanged();
  Configure();
  SetBounds(0, 0, 185, 89);
}

void TCustomRichEdit::Configure() {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  TInternal Guard(MInternal);
  Widget->setReadOnly(GetReadOnly());
  Widget->setTextInteractionFlags(GetReadOnly()
                                      ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                      : Qt::TextEditorInteraction);
  Widget->setLineWrapMode(MWordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  Widget->setHorizontalScrollBarPolicy(MScrollBars == ssHorizontal || MScrollBars == ssBoth
                                           ? Qt::ScrollBarAsNeeded
                                           : Qt::ScrollBarAlwaysOff);
  Widget->setVerticalScrollBarPolicy(MScrollBars == ssVertical || MScrollBars == ssBoth
                                         ? Qt::ScrollBarAsNeeded
                                         : Qt::ScrollBarAlwaysOff);
  Widget->setFrameShape(MBorderStyle == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  Widget->setTabChangesFocus(!MWantTabs);
}

std::string TCustomRichEdit::GetText() const {
  const QTextEdit* Widget = Edit(this);
  return Widget != nullptr ? ToCrLf(FromQString(RawText(Widget))) : std::string();
}

void TCustomRichEdit::SetText(const std::string& Value) {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  const QString Text = ToQString(ToLf(Value));
  if (Text == RawText(Widget))
    return;
  {
    TInternal Guard(MInternal);
    Widget->setPlainText(Text);
  }
  Change();
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  MScrollBars = Value;
  Configure();
}

void TCustomRichEdit::SetWordWrap(bool Value) {
  MWordWrap = Value;
  Configure();
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle Value) {
  MBorderStyle = Value;
  Configure();
}

void TCustomRichEdit::SetWantTabs(bool Value) {
  MWantTabs = Value;
  Configure();
}

unsigned TCustomRichEdit::GetDialogCode() const {
  unsigned Code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (MWantTabs)
    Code |= DLGC_WANTTAB;
  // Enter breaks the line; Esc is never the field's but the form's.
  if (MWantReturns)
    Code |= DLGC_WANTRETURN;
  return Code;
}

void TCustomRichEdit::FontChanged() {
  TInternal Guard(MInternal);
  TCustomEdit::FontChanged();
  if (QTextEdit* Widget = Edit(this))
    Widget->document()->setDefaultFont(ToQFont(*GetFont()));
}

void TCustomRichEdit::ColorChanged() {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  TInternal Guard(MInternal);
  QPalette Palette = Widget->palette();
  for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive})
    Palette.setColor(Group, QPalette::Base, ToQColor(GetColor()));
  Widget->setPalette(Palette);
  TCustomEdit::ColorChanged();
  Widget->setAutoFillBackground(false);
}

int TCustomRichEdit::GetLineCount() const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr || Widget->document()->isEmpty())
    return 0;
  return Widget->document()->blockCount();
}

std::string TCustomRichEdit::GetLine(int Index) const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr || Index < 0 || Index >= GetLineCount())
    return std::string();
  QString Line = Widget->document()->findBlockByNumber(Index).text();
  for (QChar& C : Line)
    if (C == QChar::LineSeparator)
      C = QLatin1Char('\n');
  return ToCrLf(FromQString(Line));
}

int TCustomRichEdit::GetSelStart() const {
  const QTextEdit* Widget = Edit(this);
  return Widget != nullptr ? Widget->textCursor().selectionStart() : 0;
}

void TCustomRichEdit::SetSelStart(int Value) {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  QTextCursor Cursor = Widget->textCursor();
  const int End = Widget->document()->characterCount() - 1;
  Cursor.setPosition(std::clamp(Value, 0, End));
  Widget->setTextCursor(Cursor);
}

int TCustomRichEdit::GetSelLength() const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return 0;
  const QTextCursor Cursor = Widget->textCursor();
  return Cursor.selectionEnd() - Cursor.selectionStart();
}

void TCustomRichEdit::SetSelLength(int Value) {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  QTextCursor Cursor = Widget->textCursor();
  const int Start = Cursor.selectionStart();
  const int End = Widget->document()->characterCount() - 1;
  Cursor.setPosition(Start);
  Cursor.setPosition(std::clamp(Start + Value, 0, End), QTextCursor::KeepAnchor);
  Widget->setTextCursor(Cursor);
}

std::string TCustomRichEdit::GetSelText() const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return std::string();
  QString Text = Widget->textCursor().selectedText();
  for (QChar& C : Text)
    if (C == QChar::ParagraphSeparator || C == QChar::LineSeparator)
      C = QLatin1Char('\n');
  return ToCrLf(FromQString(Text));
}

void TCustomRichEdit::SetSelText(const std::string& Value) {
  if (QTextEdit* Widget = Edit(this))
    Widget->textCursor().insertText(ToQString(ToLf(Value)));
}

void TCustomRichEdit::SelectAll() {
  if (QTextEdit* Widget = Edit(this))
    Widget->selectAll();
}

void TCustomRichEdit::CopyToClipboard() {
  if (QTextEdit* Widget = Edit(this))
    Widget->copy();
}

void TCustomRichEdit::CutToClipboard() {
  if (QTextEdit* Widget = Edit(this); Widget != nullptr && !GetReadOnly())
    Widget->cut();
}

void TCustomRichEdit::PasteFromClipboard() {
  if (QTextEdit* Widget = Edit(this); Widget != nullptr && !GetReadOnly())
    Widget->paste();
}

void TCustomRichEdit::ClearSelection() {
  if (QTextEdit* Widget = Edit(this); Widget != nullptr && !GetReadOnly())
    Widget->textCursor().removeSelectedText();
}

} // namespace ClassLib
