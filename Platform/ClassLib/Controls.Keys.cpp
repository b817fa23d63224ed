// The key codes and shift states of the class library, and their
// translation to and from Qt's.
#include "Platform/ClassLib/Controls.h"

#include <QApplication>
#include <QKeyEvent>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

// Only the low byte of Key is kept, so a code above 0xFF loses its high bits before the shift
// flags are or-ed in. Only Shift, Ctrl and Alt are read from Shift; any mouse-button states in it
// are ignored.
TShortCut ShortCut(WORD Key, TShiftState Shift) {
  TShortCut Result = static_cast<TShortCut>(Key & 0xFF);
  if (Shift.Contains(ssShift))
    Result |= scShift;
  if (Shift.Contains(ssCtrl))
    Result |= scCtrl;
  if (Shift.Contains(ssAlt))
    Result |= scAlt;
  return Result;
}

namespace {

// The next code point of UTF-8 Text from At, which it passes; a byte that
// starts no sequence stands for itself.
char32_t NextCodePoint(const std::string& Text, std::size_t& At) {
  const auto Lead = static_cast<unsigned char>(Text[At++]);
  if (Lead < 0x80)
    return Lead;
  // The lead byte gives the number of continuation bytes, and the mask keeps its payload bits. For
  // example, 0xE2 gives Follow 2 and mask 0x0F, so Point starts at 2 and takes six more bits from
  // each of the next two bytes.
  const int Follow = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
  char32_t Point = Lead & (0x3F >> Follow);
  // The loop stops early at the end of Text or at a byte that is not a continuation byte. It
  // leaves At on that byte so the next call starts there, and the code point then holds only the
  // bits read so far.
  for (int Index = 0; Index < Follow && At < Text.size(); ++Index) {
    const auto Next = static_cast<unsigned char>(Text[At]);
    if ((Next & 0xC0) != 0x80)
      break;
    Point = (Point << 6) | (Next & 0x3F);
    ++At;
  }
  return Point;
}

// Whether Name starts with Prefix, given case-folded, in any case.
bool StartsWithFolded(const std::string& Name, const std::u32string& Prefix) {
  // Name is decoded and folded one code point at a time and compared with the already folded
  // Prefix. A name that runs out first fails, and an empty Prefix matches every name.
  std::size_t At = 0;
  for (const char32_t Wanted : Prefix)
    if (At >= Name.size() || QChar::toCaseFolded(NextCodePoint(Name, At)) != Wanted)
      return false;
  return true;
}

char16_t AsciiUpper(char16_t C) {
  // Only a to z are raised, so accelerator letters match without regard to case only in ASCII; any
  // other character must match exactly.
  return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - u'a' + u'A') : C;
}

} // namespace

bool IsAccel(char16_t Char, const std::string& Caption) {
  // The character after a single "&" (the last one when there are several);
  // "&&" shows one "&" and marks nothing.
  char16_t Marked = 0;
  const QString Text = ToQString(Caption);
  for (qsizetype I = 0; I + 1 < Text.size(); ++I) {
    if (Text.at(I) != QLatin1Char('&'))
      continue;
    ++I;
    if (Text.at(I) != QLatin1Char('&'))
      Marked = Text.at(I).unicode();
  }
  // A caption without a mark leaves Marked at 0, which matches no character, not even a Char of 0.
  return Marked != 0 && AsciiUpper(Marked) == AsciiUpper(Char);
}

namespace {

struct TKeyPair {
  int Qt;
  WORD Virtual;
};

// Keys whose Qt code differs from their virtual key code.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},          {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},         {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Menu, VK_APPS},         {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},          {Qt::Key_Comma, 0xBC},           {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},         {Qt::Key_Slash, 0xBF},           {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},       {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},
};

} // namespace

// Digits and letters share their codes with virtual keys. Keypad digits become VK_NUMPAD0 plus the
// digit, so Key_7 with the keypad flag gives VK_NUMPAD0 + 7. A key that is not known gives 0.
WORD VirtualKeyFromQt(int QtKey, unsigned QtModifiers) {
  const bool Keypad = (QtModifiers & Qt::KeypadModifier) != 0;
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
    return static_cast<WORD>(Keypad ? VK_NUMPAD0 + (QtKey - Qt::Key_0) : QtKey);
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
    return static_cast<WORD>(QtKey);
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
    return static_cast<WORD>(VK_F1 + (QtKey - Qt::Key_F1));
  // Keypad minus, period and slash are checked before the table, which would otherwise give their
  // punctuation codes.
  if (Keypad) {
    if (QtKey == Qt::Key_Minus)
      return VK_SUBTRACT;
    if (QtKey == Qt::Key_Period)
      return VK_DECIMAL;
    if (QtKey == Qt::Key_Slash)
      return VK_DIVIDE;
  }
  // The first matching entry wins, so both Backtab and Tab give VK_TAB, and both Enter and Return
  // give VK_RETURN.
  for (const TKeyPair& Pair : KeyTable)
    if (Pair.Qt == QtKey)
      return Pair.Virtual;
  return 0;
}

int QtKeyFromVirtual(WORD Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
    return Key;
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
    return Qt::Key_0 + (Key - VK_NUMPAD0);
  if (Key >= VK_F1 && Key < VK_F1 + 24)
    return Qt::Key_F1 + (Key - VK_F1);
  // Backtab and Enter are skipped so that VK_TAB and VK_RETURN map back to Key_Tab and Key_Return.
  // Keypad codes return plain Qt digits, because only a key and no keypad modifier is returned.
  for (const TKeyPair& Pair : KeyTable)
    if (Pair.Virtual == Key && Pair.Qt != Qt::Key_Backtab && Pair.Qt != Qt::Key_Enter)
      return Pair.Qt;
  return 0;
}

TShiftState ShiftFromQt(unsigned QtModifiers, unsigned QtButtons) {
  TShiftState Shift;
  if (QtModifiers & Qt::ShiftModifier)
    Shift.Include(ssShift);
  if (QtModifiers & Qt::ControlModifier)
    Shift.Include(ssCtrl);
  if (QtModifiers & Qt::AltModifier)
    Shift.Include(ssAlt);
  if (QtButtons & Qt::LeftButton)
    Shift.Include(ssLeft);
  if (QtButtons & Qt::RightButton)
    Shift.Include(ssRight);
  if (QtButtons & Qt::MiddleButton)
    Shift.Include(ssMiddle);
  return Shift;
}

// Only the three keyboard modifiers are carried over; mouse-button states in Shift have no Qt
// modifier here.
unsigned QtModifiersFromShift(TShiftState Shift) {
  unsigned Modifiers = Qt::NoModifier;
  if (Shift.Contains(ssShift))
    Modifiers |= Qt::ShiftModifier;
  if (Shift.Contains(ssCtrl))
    Modifiers |= Qt::ControlModifier;
  if (Shift.Contains(ssAlt))
    Modifiers |= Qt::AltModifier;
  return Modifiers;
}

int TLetterSearch::Choose(const QString& Search, int Count, int Current,
                          const std::function<std::string(int)>& Name) {
  // A search goes on only when a non-empty Search arrives within Qt's keyboard input interval of
  // the previous call. The timer restarts on every call, including one with an empty Search.
  const bool GoesOn = !Search.isEmpty() && MLastLetter.isValid() &&
                      MLastLetter.elapsed() < QApplication::keyboardInputInterval();
  MLastLetter.start();
  MTyped = GoesOn ? MTyped + Search : Search;
  // A new search starts below the current row, one that goes on at it; the
  // same letter again and again steps through the rows that start with it.
  bool Below = !GoesOn;
  QString Looked = MTyped;
  // A run of one repeated letter, such as "aaa", searches for just "a" below the current row, so
  // each press moves to the next row starting with that letter.
  if (MTyped.size() > 1 && MTyped.count(MTyped.back()) == MTyped.size()) {
    Looked = MTyped.left(1);
    Below = true;
  }
  if (Looked.isEmpty())
    return -1;
  std::u32string Prefix;
  for (const char32_t Point : Looked.toUcs4())
    Prefix += QChar::toCaseFolded(Point);
  int Above = -1;
  // The first match at or after Current wins; otherwise the search wraps to the first match above
  // it. For example, with Count 5, Current 2 and matches at rows 0 and 3, the result is 3; with a
  // match only at row 0, it is 0. With no match it returns -1.
  for (int Row = 0; Row < Count; ++Row) {
    if ((Row == Current && Below) || !StartsWithFolded(Name(Row), Prefix))
      continue;
    if (Row >= Current)
      return Row;
    if (Above < 0)
      Above = Row;
  }
  return Above;
}

} // namespace ClassLib
