#pragma once

#include <memory>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Graphics.h"

enum TGradientDirection { gdHorizontal, gdVertical };

// A two-colour linear gradient of 256 steps, stretched over the control:
// left to right (gdHorizontal) or top to bottom (gdVertical).
class TGradient : public ClassLib::TGraphicControl {
public:
  explicit TGradient(ClassLib::TComponent* AOwner);

  ClassLib::TColor GetFromColor() const { return MFromColor; }
  void SetFromColor(ClassLib::TColor Value);
  ClassLib::TColor GetToColor() const { return MToColor; }
  void SetToColor(ClassLib::TColor Value);
  TGradientDirection GetDirection() const { return MDirection; }
  void SetDirection(TGradientDirection Value);

  // Builds the 256 steps: step i of each colour channel is the start value
  // plus i times (end - start) / 255, rounded to the nearest (ties to even).
  void CreateGradientBitmap();

protected:
  ~TGradient() override;
  void Paint() override;

private:
  void Changed();
  ClassLib::TColor MFromColor = ClassLib::clBtnShadow;
  ClassLib::TColor MToColor = ClassLib::clBtnFace;
  TGradientDirection MDirection = gdHorizontal;
  std::unique_ptr<ClassLib::TBitmap> MBitmap;
};
