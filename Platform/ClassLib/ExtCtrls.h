#pragma once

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

private:
  void PictureChanged();
  TPicture MPicture;
  bool MAutoSize = false;
  bool MStretch = false;
  bool MCenter = false;
  bool MProportional = false;
  bool MTransparent = false;
};

} // namespace ClassLib

#include "Platform/ClassLib/ExtCtrls.Timer.h"
