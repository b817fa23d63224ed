// Panels: containers with bevels and a centred caption.
#include "Platform/ClassLib/ExtCtrls.h"

#include <QPainter>

#include <algorithm>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  MControlStyle = {csAcceptsControls, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
  SetColor(clBtnFace);
  ColorChanged();
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::Changed() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  MAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  MBevelInner = Value;
  Changed();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  MBevelOuter = Value;
  Changed();
}

void TCustomPanel::SetBevelWidth(int Value) {
  MBevelWidth = std::max(Value, 1);
  Changed();
}

void TCustomPanel::SetBorderWidth(int Value) {
  MBorderWidth = std::max(Value, 0);
  Changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  MBorderStyle = Value;
  Changed();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  int Inset = MBorderWidth + (MBorderStyle == bsSingle ? 1 : 0);
  if (MBevelOuter != bvNone)
    Inset += MBevelWidth;
  if (MBevelInner != bvNone)
    Inset += MBevelWidth;
  Rect.Left += Inset;
  Rect.Top += Inset;
  Rect.Right -= Inset;
  Rect.Bottom -= Inset;
}

namespace {

// Lines of Width pixels along the edges of R: top and left in TopColor,
// bottom and right in BottomColor; R shrinks by Width. Only the top left
// corner is TopColor's: the bottom left and top right corners belong to the
// bottom and right edges, as the class library's 3-D frame draws them.
void Frame3D(TCanvas& Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  for (int I = 0; I < Width; ++I) {
    Canvas.GetPen()->Color = TopColor;
    Canvas.MoveTo(R.Left, R.Bottom - 2);
    Canvas.LineTo(R.Left, R.Top);
    Canvas.LineTo(R.Right - 1, R.Top);
    Canvas.GetPen()->Color = BottomColor;
    Canvas.LineTo(R.Right - 1, R.Bottom - 1);
    Canvas.LineTo(R.Left - 1, R.Bottom - 1);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
}

void Bevel(TCanvas& Canvas, TRect& R, TBevelCut Cut, int Width, TColor Face) {
  if (Cut == bvNone)
    return;
  if (Cut == bvRaised)
    Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, Width);
  else if (Cut == bvLowered)
    Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, Width);
  else
    Frame3D(Canvas, R, Face, Face, Width);
}

} // namespace

void TCustomPanel::Paint() {
  TCanvas& Canvas = *GetCanvas();
  TRect R = GetClientRect();
  if (MBorderStyle == bsSingle)
    Frame3D(Canvas, R, clWindowFrame, clWindowFrame, 1);
  Bevel(Canvas, R, MBevelOuter, MBevelWidth, GetColor());
  Frame3D(Canvas, R, GetColor(), GetColor(), MBorderWidth);
  Bevel(Canvas, R, MBevelInner, MBevelWidth, GetColor());
  Canvas.GetBrush()->Color = GetColor();
  Canvas.FillRect(R);
  const QString Caption = StripAccelerators(GetTextValue());
  if (Caption.isEmpty())
    return;
  QPainter& Painter = *Canvas.GetPainter();
  Painter.setFont(ToQFont(*GetFont()));
  Painter.setPen(ToQColor(GetFont()->GetColor()));
  const Qt::Alignment Horizontal = MAlignment == taLeftJustify    ? Qt::AlignLeft
                                   : MAlignment == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignHCenter;
  Painter.drawText(ToQRect(R), int(Horizontal | Qt::AlignVCenter), Caption);
}

} // namespace ClassLib
