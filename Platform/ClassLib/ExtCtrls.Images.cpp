// The image control: shows a picture, at its size or fitted.
#include "Platform/ClassLib/ExtCtrls.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  MControlStyle = {csClickEvents, csDoubleClicks};
  MPicture.OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(0, 0, 105, 105);
}

void TImage::PictureChanged() {
  if (MAutoSize && MPicture.GetWidth() > 0 && MPicture.GetHeight() > 0)
    SetBounds(GetLeft(), GetTop(), MPicture.GetWidth(), MPicture.GetHeight());
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  MAutoSize = Value;
  PictureChanged();
}

void TImage::SetStretch(bool Value) {
  MStretch = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  MCenter = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  MProportional = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  MTransparent = Value;
  Invalidate();
}

TRect TImage::GetDestRect() const {
  int W = MPicture.GetWidth();
  int H = MPicture.GetHeight();
  const int ClientW = GetClientWidth();
  const int ClientH = GetClientHeight();
  if (MStretch || (MProportional && (W > ClientW || H > ClientH))) {
    if (MProportional && W > 0 && H > 0) {
      // Scale to the limiting side, keeping the picture's proportions.
      const double Aspect = static_cast<double>(W) / H;
      if (W > H) {
        W = ClientW;
        H = static_cast<int>(ClientW / Aspect);
        if (H > ClientH) {
          H = ClientH;
          W = static_cast<int>(ClientH * Aspect);
        }
      } else {
        H = ClientH;
        W = static_cast<int>(ClientH * Aspect);
        if (W > ClientW) {
          W = ClientW;
          H = static_cast<int>(ClientW / Aspect);
        }
      }
    } else {
      W = ClientW;
      H = ClientH;
    }
  }
  // A picture far wider than high, or the reverse, keeps at least a line
  // of pixels, rather than vanishing from the place it was shown in.
  if (MPicture.GetWidth() > 0 && MPicture.GetHeight() > 0) {
    W = std::max(W, std::min(1, ClientW));
    H = std::max(H, std::min(1, ClientH));
  }
  TRect Result = Rect(0, 0, W, H);
  if (MCenter) {
    const int DX = (ClientW - W) / 2;
    const int DY = (ClientH - H) / 2;
    Result = Rect(DX, DY, DX + W, DY + H);
  }
  return Result;
}

bool TImage::WndProc(QEvent* Event) {
  // Qt tells a child of its parent's hiding too: a page put away, a window
  // closed.
  if (Event->type() == QEvent::Hide)
    if (TGraphic* Graphic = MPicture.GetGraphic())
      Graphic->Dormant();
  return TGraphicControl::WndProc(Event);
}

void TImage::Paint() {
  const TGraphic* Graphic = MPicture.GetGraphic();
  if (Graphic == nullptr || Graphic->GetEmpty())
    return;
  GetCanvas()->StretchDraw(GetDestRect(), Graphic);
}

} // namespace ClassLib
