/*
 * Keeps a 256-pixel strip of colours that blends FromColor into ToColor, one row or one column,
 * and stretches it over the client area on every paint. Each setter ignores an unchanged value.
 * Otherwise Changed rebuilds the strip and invalidates the control, so the next Paint shows the
 * new colours. Paint builds the strip itself if no setter has run yet, because the constructor
 * only sizes the control.
 */
#include "Controls/Gradient.h"

#include <algorithm>
#include <cmath>

using namespace ClassLib;

TGradient::TGradient(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 256, 20);
}

TGradient::~TGradient() = default;

void TGradient::Changed() {
  CreateGradientBitmap();
  Invalidate();
}

void TGradient::SetFromColor(TColor Value) {
  if (Value == MFromColor)
    return;
  MFromColor = Value;
  Changed();
}

void TGradient::SetToColor(TColor Value) {
  if (Value == MToColor)
    return;
  MToColor = Value;
  Changed();
}

void TGradient::SetDirection(TGradientDirection Value) {
  if (Value == MDirection)
    return;
  MDirection = Value;
  Changed();
}

void TGradient::CreateGradientBitmap() {
  if (!MBitmap)
    MBitmap = std::make_unique<TBitmap>();
  // ColorToRGB turns system colours, such as the default clBtnShadow and clBtnFace, into plain RGB
  // values before the channels are split.
  const TColor From = ColorToRGB(MFromColor);
  const TColor To = ColorToRGB(MToColor);
  const int Start[3] = {GetRValue(From), GetGValue(From), GetBValue(From)};
  const int End[3] = {GetRValue(To), GetGValue(To), GetBValue(To)};
  double Step[3];
  for (int C = 0; C < 3; ++C)
    Step[C] = (End[C] - Start[C]) / 255.0;
  const bool Horizontal = MDirection == gdHorizontal;
  // A strip one pixel thick is enough, because StretchDraw in Paint scales it over the whole
  // client rectangle.
  MBitmap->SetSize(Horizontal ? 256 : 1, Horizontal ? 1 : 256);
  for (int I = 0; I < 256; ++I) {
    int Channel[3];
    for (int C = 0; C < 3; ++C)
      // nearbyint rounds to the nearest, ties to the even neighbour.
      Channel[C] = std::clamp(Start[C] + static_cast<int>(std::nearbyint(I * Step[C])), 0, 255);
    const TColor Color = RGB(Channel[0], Channel[1], Channel[2]);
    if (Horizontal)
      MBitmap->SetPixel(I, 0, Color);
    else
      MBitmap->SetPixel(0, I, Color);
  }
}

void TGradient::Paint() {
  if (!MBitmap)
    CreateGradientBitmap();
  GetCanvas()->StretchDraw(GetClientRect(), MBitmap.get());
}
