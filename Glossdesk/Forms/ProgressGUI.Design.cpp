// The progress window's design: its controls, their properties and layout.
#include "Glossdesk/Forms/ProgressGUI.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

void TProgressForm::Design() {
  SetName("ProgressForm");
  SetCaption("Working, please wait...");
  // With no border icons the window shows no close button; FormCloseQuery also refuses Alt+F4.
  SetBorderIcons({});
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(308);
  SetClientHeight(89);
  OnCloseQuery = Bind(this, &TProgressForm::FormCloseQuery);

  Animate = Create<TAnimate>(this, "Animate", this);
  Animate->SetBounds(54, 8, 203, 60);
  // The constructor registers MatrixAnimation before calling Design, so this name already
  // resolves.
  Animate->SetResName(MatrixAnimation);
  Animate->SetStopFrame(26);
  Animate->SetActive(true);
}

} // namespace Glossdesk
