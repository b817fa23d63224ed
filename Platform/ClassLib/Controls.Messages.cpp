// Messages sent to a control with Perform.
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Messages.h"

namespace ClassLib {

std::intptr_t TControl::Perform(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam) {
  // Result starts at 0, so a message that WndMessage does not handle returns 0.
  TMessage Message{Msg, WParam, LParam, 0};
  WndMessage(Message);
  return Message.Result;
}

namespace {

// Only Shift, Ctrl and the three mouse buttons are decoded from the key flags; Alt is never set
// from WParam.
TShiftState KeysToShiftState(std::uintptr_t Keys) {
  TShiftState Shift;
  if (Keys & MK_SHIFT)
    Shift.Include(ssShift);
  if (Keys & MK_CONTROL)
    Shift.Include(ssCtrl);
  if (Keys & MK_LBUTTON)
    Shift.Include(ssLeft);
  if (Keys & MK_RBUTTON)
    Shift.Include(ssRight);
  if (Keys & MK_MBUTTON)
    Shift.Include(ssMiddle);
  return Shift;
}

} // namespace

void TControl::WndMessage(TMessage& Message) {
  // Shift and the point are decoded before the switch for every message, including messages that
  // are then ignored.
  const TShiftState Shift = KeysToShiftState(Message.WParam);
  const int X = LParamX(Message.LParam);
  const int Y = LParamY(Message.LParam);
  switch (Message.Msg) {
  case WM_LBUTTONDOWN:
    MouseDown(mbLeft, Shift, X, Y);
    break;
  case WM_RBUTTONDOWN:
    MouseDown(mbRight, Shift, X, Y);
    break;
  case WM_MBUTTONDOWN:
    MouseDown(mbMiddle, Shift, X, Y);
    break;
  case WM_LBUTTONUP:
    MouseUp(mbLeft, Shift, X, Y);
    break;
  case WM_RBUTTONUP:
    MouseUp(mbRight, Shift, X, Y);
    break;
  case WM_MBUTTONUP:
    MouseUp(mbMiddle, Shift, X, Y);
    break;
  case WM_MOUSEMOVE:
    MouseMove(Shift, X, Y);
    break;
  default:
    break;
  }
}

} // namespace ClassLib
