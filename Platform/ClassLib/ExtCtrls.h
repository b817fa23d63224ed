#pragma once

#include <functional>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace ClassLib {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container with bevels and a centred caption.
class TCustomPanel : public TCustomControl {
public:
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment GetAlignment() const { return MAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut GetBevelInner() const { return MBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut GetBevelOuter() const { return MBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int GetBevelWidth() const { return MBevelWidth; }
  void SetBevelWidth(int Value);
  int GetBorderWidth() const { return MBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle GetBorderStyle() const { return MBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

protected:
  ~TCustomPanel() override = default;
  // Aligned controls stay inside the border and the bevels.
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void TextChanged() override { Invalidate(); }

private:
  void Changed();
  TAlignment MAlignment = taCenter;
  TBevelCut MBevelInner = bvNone;
  TBevelCut MBevelOuter = bvRaised;
  int MBevelWidth = 1;
  int MBorderWidth = 0;
  TBorderStyle MBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}

protected:
  ~TPanel() override = default;
};

// Shows a picture. AutoSize takes the picture's size; Stretch fills the
// control (Proportional keeps the picture's proportions); Center centres it.
class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner);

  TPicture* GetPicture() { return &MPicture; }
  void SetPicture(const TPicture& Value) { MPicture.Assign(Value); }
  bool GetAutoSize() const { return MAutoSize; }
  void SetAutoSize(bool Value);
  bool GetStretch() const { return MStretch; }
  void SetStretch(bool Value);
  bool GetCenter() const { return MCenter; }
  void SetCenter(bool Value);
  bool GetProportional() const { return MProportional; }
  void SetProportional(bool Value);
  bool GetTransparent() const { return MTransparent; }
  void SetTransparent(bool Value);

  // Where the picture is drawn, in client coordinates.
  TRect GetDestRect() const;

protected:
  ~TImage() override = default;
  void Paint() override;
  // A hidden image lets go of what its picture can make again when shown.
  bool WndProc(QEvent* Event) override;

private:
  void PictureChanged();
  TPicture MPicture;
  bool MAutoSize = false;
  bool MStretch = false;
  bool MCenter = false;
  bool MProportional = false;
  bool MTransparent = false;
};

// A surface that its OnPaint handler draws on its canvas, each time it is
// painted.
class TPaintBox : public TGraphicControl {
public:
  explicit TPaintBox(TComponent* AOwner);

  TNotifyEvent OnPaint;

protected:
  ~TPaintBox() override = default;
  void Paint() override;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = TEvent<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar that the user drags to resize the control beside it on its aligned
// side (left of a left-aligned splitter, above a top-aligned one...), in
// pixels. Neither that control nor the rest of the parent's room left for
// the controls aligned to fill it goes below MinSize; with AutoSnap a drag to
// MinSize or less closes the control (size 0). rsUpdate resizes while the
// mouse moves; rsLine and rsPattern show a line where the edge would go and
// resize when the button is released; rsNone shows nothing until then.
class TSplitter : public TGraphicControl {
public:
  explicit TSplitter(TComponent* AOwner);

  bool GetAutoSnap() const { return MAutoSnap; }
  void SetAutoSnap(bool Value) { MAutoSnap = Value; }
  bool GetBeveled() const { return MBeveled; }
  void SetBeveled(bool Value);
  int GetMinSize() const { return MMinSize; }
  // At least 1.
  void SetMinSize(int Value);
  TResizeStyle GetResizeStyle() const { return MResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { MResizeStyle = Value; }
  // The control that a drag resizes: the visible, enabled control just
  // outside the splitter on its aligned side, or null.
  TControl* FindControl() const;

  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;
  TNotifyEvent OnPaint;

protected:
  ~TSplitter() override;
  // The left button starts a drag: the control to resize is found and the
  // limits are taken from the parent's size at that moment.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  void RequestAlign() override;
  // OnCanResize, which may change NewSize or refuse it.
  virtual bool CanResize(int& NewSize);

private:
  void CalcSplitSize(int X, int Y, int& NewSize, int& Split) const;
  bool DoCanResize(int& NewSize);
  void UpdateControlSize();
  void StopSizing();
  void ShowLine(bool Show);

  bool MAutoSnap = true;
  bool MBeveled = false;
  int MMinSize = 30;
  int MMaxSize = 0;
  TResizeStyle MResizeStyle = rsPattern;
  // The control being sized: a handler of the splitter's events may free it.
  TFreeGuard<TControl> MControl;
  TPoint MDownPos;
  int MNewSize = 0;
  int MSplit = 0;
  QWidget* MLine = nullptr;
};

} // namespace ClassLib

#include "Platform/ClassLib/ExtCtrls.Timer.h"
