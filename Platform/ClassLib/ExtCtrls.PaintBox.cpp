// The paint box: a surface drawn by its owner's handler.
#include "Platform/ClassLib/ExtCtrls.h"

namespace ClassLib {

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  MControlStyle = {csClickEvents, csDoubleClicks};
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  RaiseEvent(this, OnPaint, this);
}

} // namespace ClassLib
