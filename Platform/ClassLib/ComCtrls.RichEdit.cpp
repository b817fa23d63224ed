// Rich edits: multi-line plain text fields with CR LF line ends.
#include "Platform/ClassLib/ComCtrls.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <algorithm>

#include "Platform/ClassLib/Messages.h"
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

void PaintEditFrame(QWidget* Widget, bool ReadOnly) {
  QStyleOptionFrame Option;
  Option.initFrom(Widget);
  Option.lineWidth = Widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, Widget);
  Option.midLineWidth = 0;
  Option.state |= QStyle::State_Sunken;
  if (ReadOnly)
    Option.state |= QStyle::State_ReadOnly;
  Option.features = QStyleOptionFrame::None;
  QPainter Painter(Widget);
  const QRect Inside =
      Widget->rect().adjusted(EditFrameBand, EditFrameBand, -EditFrameBand, -EditFrameBand);
  Painter.setClipRegion(QRegion(Widget->rect()) - QRegion(Inside));
  // Past a rounded frame's corners the parent shows, as around an edit.
  if (const QWidget* Parent = Widget->parentWidget())
    Painter.fillRect(Widget->rect(), Parent->palette().brush(Parent->backgroundRole()));
  Widget->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Option, &Painter, Widget);
}

namespace {

// A multi-line field framed as a single-line edit is, focus mark and all:
// the scroll area's own frame looks the same with the keyboard and without
// it, and an empty field shows no caret until the caret blinks.
// Inserts Text at the caret, over the selection, with its line ends as the
// document keeps them.
void InsertText(QTextEdit* Widget, const std::string& Text) {
  Widget->textCursor().insertText(ToQString(ToLf(Text)));
}

// Inserts a pasted text, unless there is none, and shows where it ends.
void PasteText(QTextEdit* Widget, const QString& Text) {
  if (Text.isEmpty())
    return;
  InsertText(Widget, FromQString(Text));
  Widget->ensureCursorVisible();
}

class TRichEditWidget : public TWidgetAdapter<QTextEdit> {
public:
  void SetFramed(bool Value) {
    MFramed = Value;
    setFrameStyle(Value ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(EditFrameBand);
  }

  bool event(QEvent* Event) override {
    const bool Result = TWidgetAdapter<QTextEdit>::event(Event);
    if (Event->type() == QEvent::Paint && MFramed)
      PaintEditFrame(this, isReadOnly());
    return Result;
  }

protected:
  // The paste keys paste the clipboard's text taken at once, as every paste
  // of the layer does.
  void keyPressEvent(QKeyEvent* Event) override {
    QClipboard::Mode Mode = QClipboard::Clipboard;
    if (!IsPasteKey(Event, Mode)) {
      QTextEdit::keyPressEvent(Event);
      return;
    }
    if (!isReadOnly())
      PasteText(this, ClipboardText(Mode));
    Event->accept();
  }
  // What Qt's own field inserts of a paste (its context menu's), a middle
  // click and a drop comes here: its text, as plain text. Qt's own takes the
  // first of the data's formats, which are none once the program that holds
  // the clipboard refused it or went.
  void insertFromMimeData(const QMimeData* Source) override {
    if (!isReadOnly() && Source != nullptr)
      PasteText(this, Source->text());
  }

private:
  bool MFramed = true;
};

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

} // namespace

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomEdit(AOwner, new TRichEditWidget) {
  QTextEdit* Widget = Edit(this);
  Widget->setAcceptRichText(false);
  QObject::connect(Widget, &QTextEdit::textChanged, Widget, [this] {
    if (!ChangingWidget())
      RunAsEvent(this, [this] { Change(); });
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
  TWidgetChange Guard(this);
  Widget->setReadOnly(GetReadOnly());
  Widget->setTextInteractionFlags(GetReadOnly()
                                      ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                      : Qt::TextEditorInteraction);
  // A wrapped head needs the field's width; the lines after it are kept
  // from breaking one by one.
  Widget->setLineWrapMode(MWordWrap || MWrappedHeadLines > 0 ? QTextEdit::WidgetWidth
                                                             : QTextEdit::NoWrap);
  Widget->setHorizontalScrollBarPolicy(MScrollBars == ssHorizontal || MScrollBars == ssBoth
                                           ? Qt::ScrollBarAsNeeded
                                           : Qt::ScrollBarAlwaysOff);
  Widget->setVerticalScrollBarPolicy(MScrollBars == ssVertical || MScrollBars == ssBoth
                                         ? Qt::ScrollBarAsNeeded
                                         : Qt::ScrollBarAlwaysOff);
  static_cast<TRichEditWidget*>(Widget)->SetFramed(MBorderStyle != bsNone);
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
    TWidgetChange Guard(this);
    Widget->setPlainText(Text);
    ApplyFormatRect();
    ApplyWrappedHeadLines();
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
  ApplyWrappedHeadLines();
}

void TCustomRichEdit::SetWrappedHeadLines(int Value) {
  MWrappedHeadLines = std::max(0, Value);
  Configure();
  ApplyWrappedHeadLines();
}

void TCustomRichEdit::ApplyWrappedHeadLines() {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  TWidgetChange Guard(this);
  QTextCursor Cursor(Widget->document());
  Cursor.beginEditBlock();
  for (QTextBlock Block = Widget->document()->begin(); Block.isValid(); Block = Block.next()) {
    const bool Unbroken =
        !MWordWrap && MWrappedHeadLines > 0 && Block.blockNumber() >= MWrappedHeadLines;
    if (Block.blockFormat().nonBreakableLines() == Unbroken)
      continue;
    QTextBlockFormat Format = Block.blockFormat();
    Format.setNonBreakableLines(Unbroken);
    Cursor.setPosition(Block.position());
    Cursor.setBlockFormat(Format);
  }
  Cursor.endEditBlock();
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
  // Enter breaks the line; Esc is never the field's but the form's. A
  // read-only field has no line to break: Enter is the form's, for its
  // default button.
  if (MWantReturns && !GetReadOnly())
    Code |= DLGC_WANTRETURN;
  return Code;
}

void TCustomRichEdit::FontChanged() {
  TWidgetChange Guard(this);
  TCustomEdit::FontChanged();
  if (QTextEdit* Widget = Edit(this))
    Widget->document()->setDefaultFont(ToQFont(*GetFont()));
}

void TCustomRichEdit::ColorChanged() {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return;
  TWidgetChange Guard(this);
  SetPaletteColor(Widget, QPalette::Base, ToQColor(GetColor()));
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
    InsertText(Widget, Value);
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
  if (GetReadOnly())
    return;
  if (QTextEdit* Widget = Edit(this))
    Widget->cut();
}

void TCustomRichEdit::PasteFromClipboard() {
  if (GetReadOnly() || !CanPaste())
    return;
  if (QTextEdit* Widget = Edit(this))
    PasteText(Widget, ClipboardText());
}

void TCustomRichEdit::ClearSelection() {
  if (GetReadOnly())
    return;
  if (QTextEdit* Widget = Edit(this))
    Widget->textCursor().removeSelectedText();
}

bool TCustomRichEdit::CanPaste() const {
  return ClipboardHasText();
}

int TCustomRichEdit::GetTextLen() const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return 0;
  // Every line end goes out as two characters.
  const QString Text = RawText(Widget);
  return static_cast<int>(Text.size() + Text.count(QLatin1Char('\n')));
}

int TCustomRichEdit::LineFromChar(int CharIndex) const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return 0;
  if (CharIndex < 0)
    CharIndex = GetSelStart();
  const QTextDocument* Document = Widget->document();
  CharIndex = std::clamp(CharIndex, 0, Document->characterCount() - 1);
  return Document->findBlock(CharIndex).blockNumber();
}

int TCustomRichEdit::LineIndex(int Line) const {
  const QTextEdit* Widget = Edit(this);
  if (Widget == nullptr)
    return -1;
  if (Line < 0)
    Line = LineFromChar(-1);
  const QTextBlock Block = Widget->document()->findBlockByNumber(Line);
  return Block.isValid() ? Block.position() : -1;
}

void TCustomRichEdit::SetFormatRect(const TRect& Rect) {
  MFormatRect = Rect;
  MHasFormatRect = true;
  ApplyFormatRect();
}

void TCustomRichEdit::ApplyFormatRect() {
  QTextEdit* Widget = Edit(this);
  if (Widget == nullptr || !MHasFormatRect)
    return;
  TWidgetChange Guard(this);
  QTextFrame* Root = Widget->document()->rootFrame();
  QTextFrameFormat Format = Root->frameFormat();
  Format.setLeftMargin(std::max(0, MFormatRect.Left));
  Format.setTopMargin(std::max(0, MFormatRect.Top));
  Format.setRightMargin(std::max(0, GetClientWidth() - MFormatRect.Right));
  Format.setBottomMargin(std::max(0, GetClientHeight() - MFormatRect.Bottom));
  Root->setFrameFormat(Format);
}

void TCustomRichEdit::Resize() {
  ApplyFormatRect();
  TCustomEdit::Resize();
}

bool TCustomRichEdit::WidgetHandlesKey(WORD Key, TShiftState Shift) const {
  // Enter reaches the text as the control's own character message.
  return Key != VK_RETURN && TCustomEdit::WidgetHandlesKey(Key, Shift);
}

void TCustomRichEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // Without WantReturns only Ctrl+Enter breaks the line; a field freed by
  // OnKeyDown none.
  if (Key == VK_RETURN && !IsBeingFreed() && !Shift.Contains(ssAlt) &&
      (MWantReturns || Shift.Contains(ssCtrl)))
    MPendingChar = Shift.Contains(ssCtrl) ? 10 : 13;
}

void TCustomRichEdit::KeyPress(char16_t& Key) {
  const bool LineEnd = Key == u'\r' || Key == u'\n';
  TCustomEdit::KeyPress(Key);
  // The typed character of Enter: unless a handler took it, it goes to the
  // control as its character message.
  if (LineEnd && MPendingChar != 0) {
    const unsigned Char = MPendingChar;
    MPendingChar = 0;
    if (Key != 0)
      Perform(WM_CHAR, Char, 0);
  }
}

bool TCustomRichEdit::WndProc(QEvent* Event) {
  if (Event->type() != QEvent::KeyPress)
    return TCustomEdit::WndProc(Event);
  MPendingChar = 0;
  const bool Result = TCustomEdit::WndProc(Event);
  // A key event that carried no character (some systems give none with
  // Ctrl) still breaks the line.
  if (MPendingChar != 0) {
    const unsigned Char = MPendingChar;
    MPendingChar = 0;
    Perform(WM_CHAR, Char, 0);
  }
  return Result;
}

void TCustomRichEdit::WndMessage(TMessage& Message) {
  switch (Message.Msg) {
  case WM_CHAR:
    if ((Message.WParam == 13 || Message.WParam == 10) && !GetReadOnly())
      if (QTextEdit* Widget = Edit(this)) {
        QTextCursor Cursor = Widget->textCursor();
        Cursor.insertBlock();
        Widget->setTextCursor(Cursor);
        Widget->ensureCursorVisible();
      }
    break;
  case WM_CUT:
    CutToClipboard();
    break;
  case WM_COPY:
    CopyToClipboard();
    break;
  case WM_PASTE:
    PasteFromClipboard();
    break;
  case WM_CLEAR:
    ClearSelection();
    break;
  default:
    TCustomEdit::WndMessage(Message);
    break;
  }
}

} // namespace ClassLib
