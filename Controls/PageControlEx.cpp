/*
 * Extends the page control in two ways. TabsVisible and BorderVisible reshape the page area by
 * rewriting the rectangle the control answers to TCM_ADJUSTRECT. DrawTab paints the tabs itself
 * unless OnDrawTab is set. MouseDown records the pressed tab and MouseUp clears it, so a tab looks
 * pressed only while the left button is down and the cursor is still on that tab.
 */
#include "Controls/PageControlEx.h"

#include "Controls/Mouseutils.h"
#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/Messages.h"

using namespace ClassLib;

TPageControlEx::TPageControlEx(TComponent* AOwner) : TPageControl(AOwner) {}

void TPageControlEx::RecreateWnd() {
  // Realign lays the pages out again and Invalidate repaints, so a changed switch shows without
  // recreating the window.
  Realign();
  Invalidate();
}

void TPageControlEx::SetTabsVisible(bool Value) {
  if (Value == MTabsVisible)
    return;
  MTabsVisible = Value;
  // Hiding the tabs forces the border off, and showing the tabs again does not bring the border
  // back.
  if (!Value)
    MBorderVisible = false;
  RecreateWnd();
}

void TPageControlEx::SetBorderVisible(bool Value) {
  if (Value == MBorderVisible)
    return;
  MBorderVisible = Value;
  RecreateWnd();
}

bool TPageControlEx::HasIndicator(int TabIndex) {
  bool Result = false;
  // Result starts false, so a tab gets no dot when no handler is set.
  RaiseEvent(this, OnHasIndicator, this, TabIndex, Result);
  return Result;
}

void TPageControlEx::WndMessage(TMessage& Message) {
  TPageControl::WndMessage(Message);
  // The base class answers first. Its rectangle is changed only for TCM_ADJUSTRECT, only with the
  // border hidden, and only when a rectangle was actually passed.
  if (Message.Msg != TCM_ADJUSTRECT || MBorderVisible || Message.LParam == 0)
    return;
  // The same change whichever way the rectangle is converted.
  auto* R = reinterpret_cast<TRect*>(Message.LParam);
  R->Left = 0;
  R->Right = GetClientWidth();
  R->Bottom = GetClientHeight();
  // With tabs, the top moves 4 pixels up from the base result, so 24 becomes 20. Without tabs, the
  // top is fixed at -2.
  R->Top = MTabsVisible ? R->Top - 4 : -2;
}

void TPageControlEx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPageControl::MouseDown(Button, Shift, X, Y);
  MMouseDownTab = IndexOfTabAt(X, Y);
}

void TPageControlEx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPageControl::MouseUp(Button, Shift, X, Y);
  MMouseDownTab = -1;
}

void TPageControlEx::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  // With a handler set, the base class draws the tab and none of the drawing below runs.
  if (OnDrawTab) {
    TPageControl::DrawTab(TabIndex, Rect, Active);
    return;
  }
  TCanvas& Canvas = *GetCanvas();
  if (Active) {
    // A 2x2 checker of face and highlight pixels, used as the brush bitmap, gives the active tab
    // its checkered face. The bitmap is detached from the brush before Pattern goes out of scope.
    TBitmap Pattern;
    Pattern.SetSize(2, 2);
    Pattern.SetPixel(0, 0, clBtnFace);
    Pattern.SetPixel(1, 1, clBtnFace);
    Pattern.SetPixel(1, 0, clBtnHighlight);
    Pattern.SetPixel(0, 1, clBtnHighlight);
    Canvas.GetBrush()->Bitmap = &Pattern;
    Canvas.FillRect(Rect);
    Canvas.GetBrush()->Bitmap = nullptr;
  }
  TRect Working = Rect;
  const TPoint Cursor = ScreenToClient(GetCursorPos());
  // A tab looks pressed only if the left button is still down, the press began on this tab, and
  // the cursor is over it now.
  const bool Pressed = IsLeftMouseButtonDown() && MMouseDownTab == TabIndex &&
                       IndexOfTabAt(Cursor.X, Cursor.Y) == TabIndex;
  if (Active || Pressed) {
    Working.Left += 2;
    Working.Top += 2;
  }
  if (!Active) {
    Canvas.GetPen()->Color = clBtnFace;
    Canvas.GetBrush()->Color = clBtnFace;
    Canvas.FillRect(Rect);
  }
  if (HasIndicator(TabIndex)) {
    const TColor PenColor = Canvas.GetPen()->Color;
    const TColor BrushColor = Canvas.GetBrush()->Color;
    Canvas.GetPen()->Color = clGreen;
    Canvas.GetBrush()->Color = clGreen;
    const int Mid = Working.Top + (Working.Bottom - Working.Top) / 2;
    // Draws a 7x7 dot 2 pixels in from the left. For a working rectangle from 2 to 20, Mid is 11
    // and the dot spans 5 to 12. The caption then moves 11 pixels right.
    Canvas.Ellipse(Working.Left + 2, Mid - 6, Working.Left + 9, Mid + 1);
    // Restoring the pen and brush colours keeps the dot's green out of the caption and later
    // drawing.
    Canvas.GetPen()->Color = PenColor;
    Canvas.GetBrush()->Color = BrushColor;
    Working.Left += 11;
  }
  // The caption on a transparent background.
  Working.Top -= 1;
  const TBrushStyle Style = Canvas.GetBrush()->Style;
  Canvas.GetBrush()->Style = bsClear;
  Canvas.TextRect(Working, TabCaption(TabIndex), {tfCenter, tfVerticalCenter, tfSingleLine});
  Canvas.GetBrush()->Style = Style;
}
