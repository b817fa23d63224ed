// Splitters: bars that resize the control beside them.
#include "Platform/ClassLib/ExtCtrls.h"

#include <QPainter>
#include <QWidget>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// True when the splitter is a vertical bar dragged sideways (left or right aligned), so its sizes,
// offsets and limits are taken from widths and X; otherwise from heights and Y.
bool Horizontal(TAlign Align) {
  return Align == alLeft || Align == alRight;
}

// The line that shows where the edge will go while the button is held.
class TSplitLine : public QWidget {
public:
  // The line lets the pointer's events pass through to what lies beneath it.
  TSplitLine(QWidget* Parent, bool Pattern) : QWidget(Parent), MPattern(Pattern) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    if (!MPattern) {
      Painter.fillRect(rect(), Qt::black);
      return;
    }
    // Black and white pixels in turn.
    QImage Pattern(2, 2, QImage::Format_RGB32);
    // Tiled as a brush, this 2x2 image gives a checkerboard: black on one diagonal, white on the
    // other.
    Pattern.setPixel(0, 0, qRgb(0, 0, 0));
    Pattern.setPixel(1, 1, qRgb(0, 0, 0));
    Pattern.setPixel(1, 0, qRgb(255, 255, 255));
    Pattern.setPixel(0, 1, qRgb(255, 255, 255));
    Painter.fillRect(rect(), QBrush(Pattern));
  }

private:
  bool MPattern;
};

} // namespace

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetCursor(crHSplit);
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
}

// Destroying the splitter during a drag deletes the line widget, which sits on the parent's widget
// and not on the splitter.
TSplitter::~TSplitter() {
  ShowLine(false);
}

void TSplitter::SetBeveled(bool Value) {
  MBeveled = Value;
  Invalidate();
}

void TSplitter::SetMinSize(int Value) {
  // A value of 0 or below becomes 1.
  MMinSize = Value < 1 ? 1 : Value;
}

void TSplitter::RequestAlign() {
  TGraphicControl::RequestAlign();
  // A splitter that shows the splitting cursor shows the one of its direction.
  if (GetCursor() != crHSplit && GetCursor() != crVSplit)
    return;
  SetCursor(Horizontal(GetAlign()) || GetAlign() == alNone ? crHSplit : crVSplit);
}

TControl* TSplitter::FindControl() const {
  const TWinControl* Parent = GetParent();
  if (Parent == nullptr)
    return nullptr;
  // P is one pixel outside the splitter on its aligned side. For alLeft at Left 100, P.X is 99;
  // for alRight, P.X is Left + Width, just past its right edge. Other aligns find no control.
  TPoint P{GetLeft(), GetTop()};
  switch (GetAlign()) {
  case alLeft:
    --P.X;
    break;
  case alRight:
    P.X += GetWidth();
    break;
  case alTop:
    --P.Y;
    break;
  case alBottom:
    P.Y += GetHeight();
    break;
  default:
    return nullptr;
  }
  // Before means the control lies left of or above the splitter, so a zero-size rect is widened
  // toward P. For example, a left control closed to width 0 at X 0 beside a splitter at X 0
  // becomes Left -1, Right 0, which holds P.X -1.
  const bool Before = GetAlign() == alLeft || GetAlign() == alTop;
  // The first matching control in the parent's order wins.
  for (int I = 0; I < Parent->GetControlCount(); ++I) {
    TControl* Control = Parent->GetControl(I);
    if (!Control->GetVisible() || !Control->GetEnabled())
      continue;
    TRect R = Control->GetBoundsRect();
    // A control closed to nothing is still found beside the splitter.
    if (R.Width() == 0) {
      if (Before)
        --R.Left;
      else
        ++R.Right;
    }
    if (R.Height() == 0) {
      if (Before)
        --R.Top;
      else
        ++R.Bottom;
    }
    if (R.Contains(P))
      return Control;
  }
  return nullptr;
}

void TSplitter::CalcSplitSize(int X, int Y, int& NewSize, int& Split) const {
  // Split is the pointer's travel since the press. The new size adds it for left or top splitters
  // and subtracts it for right or bottom ones. Example, alLeft: width 200, MinSize 30, Split -180
  // gives Size 20, so NewSize is 30; Size becomes 30 - 20 = 10 and Split becomes -170.
  Split = Horizontal(GetAlign()) ? X - MDownPos.X : Y - MDownPos.Y;
  int Size = 0;
  switch (GetAlign()) {
  case alLeft:
    Size = MControl->GetWidth() + Split;
    break;
  case alRight:
    Size = MControl->GetWidth() - Split;
    break;
  case alTop:
    Size = MControl->GetHeight() + Split;
    break;
  case alBottom:
    Size = MControl->GetHeight() - Split;
    break;
  default:
    break;
  }
  NewSize = Size;
  if (Size < MMinSize)
    NewSize = MMinSize;
  else if (Size > MMaxSize)
    NewSize = MMaxSize;
  // The line stops where the size stopped.
  if (Size != NewSize) {
    if (GetAlign() == alRight || GetAlign() == alBottom)
      Size = Size - NewSize;
    else
      Size = NewSize - Size;
    Split += Size;
  }
}

bool TSplitter::CanResize(int& NewSize) {
  bool Accept = true;
  RaiseEvent(this, OnCanResize, this, NewSize, Accept);
  // A handler that frees the splitter also refuses the size.
  return Accept && !IsBeingFreed();
}

bool TSplitter::DoCanResize(int& NewSize) {
  const bool Result = CanResize(NewSize);
  // The snap comes after the handler agreed. Since CalcSplitSize clamps at MinSize, any drag to
  // the minimum or past it closes the control, while MSplit keeps the line at the minimum.
  if (Result && NewSize <= MMinSize && MAutoSnap)
    NewSize = 0;
  return Result;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || GetParent() == nullptr)
    return;
  MControl = FindControl();
  // The press position is kept even when no control is found; MControl stays null, so moves and
  // the release then change nothing.
  MDownPos = {X, Y};
  if (!MControl)
    return;
  // The room that the controls aligned to the same axis leave, less MinSize
  // for what fills the rest, is the most the control may take.
  const TWinControl* Parent = GetParent();
  const bool Across = Horizontal(GetAlign());
  // Example: client width 500, MinSize 30, left-aligned visible controls of 150 (the one sized), 3
  // (this splitter) and 100. That gives 500 - 30 - 253 = 217, plus the sized control's 150 = 367.
  // Unaligned and client-aligned controls take nothing.
  MMaxSize = (Across ? Parent->GetClientWidth() : Parent->GetClientHeight()) - MMinSize;
  for (int I = 0; I < Parent->GetControlCount(); ++I) {
    const TControl* Control = Parent->GetControl(I);
    if (!Control->GetVisible())
      continue;
    if (Across && Horizontal(Control->GetAlign()))
      MMaxSize -= Control->GetWidth();
    else if (!Across && (Control->GetAlign() == alTop || Control->GetAlign() == alBottom))
      MMaxSize -= Control->GetHeight();
  }
  MMaxSize += Across ? MControl->GetWidth() : MControl->GetHeight();
  // At the press Split is 0, so the line first shows over the splitter unless the current size is
  // already outside the limits.
  CalcSplitSize(X, Y, MNewSize, MSplit);
  if (MResizeStyle == rsLine || MResizeStyle == rsPattern)
    ShowLine(true);
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!Shift.Contains(ssLeft) || !MControl)
    return;
  int NewSize = 0;
  int Split = 0;
  CalcSplitSize(X, Y, NewSize, Split);
  // A refused size keeps the last accepted MNewSize and line position.
  if (!DoCanResize(NewSize))
    return;
  MNewSize = NewSize;
  MSplit = Split;
  if (MResizeStyle == rsUpdate)
    UpdateControlSize();
  else if (MResizeStyle == rsLine || MResizeStyle == rsPattern)
    ShowLine(true);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // The line goes even when the control went meanwhile (a handler freed it).
  ShowLine(false);
  // With rsUpdate the size was applied during the moves, so this returns at once because MNewSize
  // equals the current size.
  UpdateControlSize();
  StopSizing();
}

void TSplitter::UpdateControlSize() {
  TWinControl* Parent = GetParent();
  // The control went meanwhile (a handler freed or moved it).
  if (!MControl || Parent == nullptr || MControl->GetParent() != Parent)
    return;
  const int Current = Horizontal(GetAlign()) ? MControl->GetWidth() : MControl->GetHeight();
  if (MNewSize == Current)
    return;
  switch (GetAlign()) {
  case alLeft:
    MControl->SetWidth(MNewSize);
    break;
  case alTop:
    MControl->SetHeight(MNewSize);
    break;
  case alRight:
    // The left edge moves by the change in width so the right edge stays put: 200 to 150 moves
    // Left by 50. Alignment is held off around the move.
    Parent->DisableAlign();
    MControl->SetBounds(MControl->GetLeft() + (MControl->GetWidth() - MNewSize), MControl->GetTop(),
                        MNewSize, MControl->GetHeight());
    Parent->EnableAlign();
    break;
  case alBottom:
    Parent->DisableAlign();
    MControl->SetBounds(MControl->GetLeft(),
                        MControl->GetTop() + (MControl->GetHeight() - MNewSize),
                        MControl->GetWidth(), MNewSize);
    Parent->EnableAlign();
    break;
  default:
    break;
  }
  Invalidate();
  RaiseEvent(this, OnMoved, this);
}

void TSplitter::StopSizing() {
  ShowLine(false);
  // With MControl cleared, later moves do nothing until the next press.
  MControl = nullptr;
}

void TSplitter::ShowLine(bool Show) {
  // The widget is deleted, not hidden, so each drag makes a new one and picks up the ResizeStyle
  // of that moment.
  if (!Show || GetParent() == nullptr) {
    delete MLine;
    MLine = nullptr;
    return;
  }
  if (MLine == nullptr) {
    // The line lives on the parent's widget, in the parent's client coordinates, at the splitter's
    // place shifted by MSplit along its axis, with the splitter's size; raise keeps it above the
    // siblings.
    QWidget* Surface = WidgetOf(GetParent());
    if (Surface == nullptr)
      return;
    MLine = new TSplitLine(Surface, MResizeStyle == rsPattern);
  }
  if (Horizontal(GetAlign()))
    MLine->setGeometry(GetLeft() + MSplit, GetTop(), GetWidth(), GetHeight());
  else
    MLine->setGeometry(GetLeft(), GetTop() + MSplit, GetWidth(), GetHeight());
  MLine->raise();
  MLine->show();
}

void TSplitter::Paint() {
  TCanvas& Canvas = *GetCanvas();
  if (MBeveled) {
    TRect R = GetClientRect();
    // The rect shrinks one pixel across the bar and reaches two pixels past its ends along it, so
    // the frames' end lines fall outside the bar.
    if (Horizontal(GetAlign()))
      R = Rect(R.Left + 1, R.Top - 2, R.Right - 1, R.Bottom + 2);
    else
      R = Rect(R.Left - 2, R.Top + 1, R.Right + 2, R.Bottom - 1);
    const auto Frame = [&Canvas](const TRect& F, TColor Color) {
      Canvas.GetPen()->Color = Color;
      Canvas.MoveTo(F.Left, F.Top);
      Canvas.LineTo(F.Right - 1, F.Top);
      Canvas.LineTo(F.Right - 1, F.Bottom - 1);
      Canvas.LineTo(F.Left, F.Bottom - 1);
      Canvas.LineTo(F.Left, F.Top);
    };
    // The highlight frame is offset one pixel down and right, the shadow one pixel up and left.
    Frame(Rect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1), clBtnHighlight);
    Frame(Rect(R.Left - 1, R.Top - 1, R.Right - 1, R.Bottom - 1), clBtnShadow);
  }
  // OnPaint runs after the bevel, so a handler draws over it.
  RaiseEvent(this, OnPaint, this);
}

} // namespace ClassLib
