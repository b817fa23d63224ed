/*
 * Extends the rich edit in four ways. SetText marks its change as coming from code, so Change
 * swallows that notification. A 5-pixel margin is kept through every Resize. The Enter keys raise
 * events of their own, and a typed carriage return is followed by indentation. Ten registered
 * messages are looked up once in the constructor and compared in WndMessage, because registered
 * message values exist only at run time.
 */
#include "Controls/RichEditEx.h"

#include <algorithm>
#include <cctype>

#include "Platform/ClassLib/Messages.h"

using namespace ClassLib;

TRichEditEx::TRichEditEx(TComponent* AOwner) : TRichEdit(AOwner) {
  SetScrollBars(ssBoth);
  RegisterMessages();
  // The margin holds from the start; the field keeps it whenever it is
  // resized.
  SetEditRect();
}

void TRichEditEx::RegisterMessages() {
  // The names must stay in the same order as the enum, since MMessages is indexed by it.
  static const char* const Names[MessageCount] = {
      "RM_CAN_SELECTALL", "PM_DO_SELECTALL", "RM_CAN_CUT",  "PM_DO_CUT",     "RM_CAN_COPY",
      "PM_DO_COPY",       "RM_CAN_PASTE",    "PM_DO_PASTE", "RM_CAN_DELETE", "PM_DO_DELETE"};
  for (int I = 0; I < MessageCount; ++I)
    MMessages[I] = RegisterWindowMessage(Names[I]);
}

void TRichEditEx::SetText(const std::string& Value) {
  struct TFromCode {
    bool& Flag;
    // The guard sets the flag for the whole base SetText call and clears it in its destructor,
    // even when SetText throws.
    explicit TFromCode(bool& F) : Flag(F) { Flag = true; }
    ~TFromCode() { Flag = false; }
  } FromCode(MTextFromCode);
  TRichEdit::SetText(Value);
}

void TRichEditEx::Change() {
  if (MTextFromCode)
    return;
  TRichEdit::Change();
}

int TRichEditEx::GetSelLine() const {
  return LineFromChar(GetSelStart());
}

int TRichEditEx::GetSelCol() const {
  // LineIndex(-1) is the offset where the caret's line starts. For example, a selection starting
  // at 27 on a line that starts at 20 gives column 7.
  return GetSelStart() - LineIndex(-1);
}

int TRichEditEx::GetSelLength() const {
  const int Start = GetSelStart();
  // The end is capped at the text length. For example, start 8, base length 5 and text length 10
  // give 2.
  const int End = std::min(Start + TRichEdit::GetSelLength(), GetTextLen());
  return End - Start;
}

void TRichEditEx::SetEditRect() {
  MEditRectSet = true;
  SetFormatRect(Rect(5, 5, GetClientWidth(), GetClientHeight()));
}

void TRichEditEx::Resize() {
  // Resizes that come before the first SetEditRect leave the format rectangle alone.
  if (MEditRectSet)
    SetEditRect();
  TRichEdit::Resize();
}

void TRichEditEx::SmartIndent() {
  const int Line = GetSelLine();
  if (Line == 0)
    return;
  const std::string Previous = GetLine(Line - 1);
  std::size_t Count = 0;
  // Leading white space of any kind is counted, so a tab and two blanks on the line before give
  // three blanks.
  while (Count < Previous.size() && std::isspace(static_cast<unsigned char>(Previous[Count])))
    ++Count;
  // Blanks, whatever the white space was.
  SetSelText(std::string(Count, ' '));
}

void TRichEditEx::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    if (Shift.Contains(ssCtrl) && Shift.Contains(ssShift))
      RaiseEvent(this, OnShiftCtrlEnter, this);
    else if (Shift.Contains(ssCtrl))
      RaiseEvent(this, OnCtrlEnter, this);
    else
      RaiseEvent(this, OnEnterKey, this);
    // Its handler may have freed the field: the key goes no further.
    if (IsBeingFreed())
      return;
  }
  TRichEdit::KeyDown(Key, Shift);
}

void TRichEditEx::WndMessage(TMessage& Message) {
  const unsigned Msg = Message.Msg;
  // WParam is used as an address only by the can-messages. Can only ever writes true, so the
  // sender's false stands when the command is impossible.
  auto* Answer = reinterpret_cast<bool*>(Message.WParam);
  const auto Can = [Answer](bool Possible) {
    if (Possible && Answer != nullptr)
      *Answer = true;
  };
  if (Msg == MMessages[RmCanSelectAll]) {
    Can(true);
  } else if (Msg == MMessages[PmDoSelectAll]) {
    SelectAll();
  } else if (Msg == MMessages[RmCanCut]) {
    Can(!GetReadOnly() && GetSelLength() > 0);
  } else if (Msg == MMessages[PmDoCut]) {
    if (!GetReadOnly())
      Perform(WM_CUT);
  } else if (Msg == MMessages[RmCanCopy]) {
    Can(GetSelLength() > 0);
  } else if (Msg == MMessages[PmDoCopy]) {
    Perform(WM_COPY);
  } else if (Msg == MMessages[RmCanPaste]) {
    Can(!GetReadOnly() && CanPaste());
  } else if (Msg == MMessages[PmDoPaste]) {
    // Plain text, as the sister commands perform the standard messages.
    if (!GetReadOnly())
      Perform(WM_PASTE);
  } else if (Msg == MMessages[RmCanDelete]) {
    Can(!GetReadOnly() && GetSelLength() > 0);
  } else if (Msg == MMessages[PmDoDelete]) {
    if (!GetReadOnly())
      Perform(WM_CLEAR);
  } else if (Msg == WM_CHAR && Message.WParam == 13 && !GetReadOnly()) {
    // The carriage return is inserted first. SmartIndent then treats the new line as the caret's
    // line and the old one as the line before it.
    TRichEdit::WndMessage(Message);
    SmartIndent();
    return;
  } else if (Msg == WM_CHAR && Message.WParam == 10) {
    // The line feed of Ctrl+Enter never reaches the text.
    return;
  }
  TRichEdit::WndMessage(Message);
}
