/*
 * Reads the live mouse state. The logical left and right buttons map to the physical right and
 * left ones when the desktop swaps them. MouseOver starts from the windowed control under the
 * cursor, walks up its parents, then checks that window's non-windowed children against their
 * screen rectangles.
 */
#include "Controls/Mouseutils.h"

#include "Platform/ClassLib/Controls.h"

using namespace ClassLib;

bool IsMouseButtonsSwaped() {
  return GetMouseButtonsSwapped();
}

bool IsLeftMouseButtonDown() {
  // When the buttons are swapped, the primary (left) button is the physical right one; the middle
  // button is never remapped.
  return IsPhysicalMouseButtonDown(IsMouseButtonsSwaped() ? mbRight : mbLeft);
}

bool IsRightMouseButtonDown() {
  return IsPhysicalMouseButtonDown(IsMouseButtonsSwaped() ? mbLeft : mbRight);
}

bool IsMiddleMouseButtonDown() {
  return IsPhysicalMouseButtonDown(mbMiddle);
}

bool IsAnyMouseButtonDown() {
  return IsLeftMouseButtonDown() || IsRightMouseButtonDown() || IsMiddleMouseButtonDown();
}

namespace {

// The control's rectangle on the screen; its right and bottom edges lie
// outside.
bool OnControl(const TControl* Control, const TPoint& P) {
  const TPoint TopLeft = Control->ClientToScreen({0, 0});
  const TPoint BottomRight = Control->ClientToScreen({Control->GetWidth(), Control->GetHeight()});
  return Rect(TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y).Contains(P);
}

} // namespace

bool MouseOver(const TControl* Control) {
  if (Control == nullptr)
    return false;
  const TPoint P = GetCursorPos();
  TWinControl* Window = FindVCLWindow(P);
  if (Window == nullptr)
    return false;
  // Climbing the parent chain accepts Control when the cursor is over a window nested somewhere
  // inside it.
  for (const TControl* Up = Window; Up != nullptr; Up = Up->GetParent())
    if (Up == Control && OnControl(Up, P))
      return true;
  // Controls without a window of their own lie on the one found.
  for (int I = 0; I < Window->GetControlCount(); ++I)
    if (Window->GetControl(I) == Control && OnControl(Control, P))
      return true;
  return false;
}
