// The splash form's design: its controls, their properties and layout, and
// the handlers their events are bound to (in SplashGUI.cpp).
#include "Glossdesk/Forms/SplashGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

void TSplashForm::Design() {
  SetName("SplashForm");
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  SetClientWidth(424);
  SetClientHeight(266);
  OnClose = Bind(this, &TSplashForm::FormClose);
  OnKeyPress = Bind(this, &TSplashForm::FormKeyPress);

  SplashPanel = Create<TPanel>(this, "SplashPanel", this);
  SplashPanel->SetBounds(0, 0, 424, 266);
  SplashPanel->SetBevelInner(bvRaised);
  SplashPanel->SetBevelOuter(bvRaised);

  SplashImage = Create<TImage>(this, "SplashImage", SplashPanel);
  SplashImage->SetBounds(2, 2, 420, 262);
  SplashImage->SetAutoSize(true);
  // The program's picture, its name in large letters.
  SplashImage->SetAccessibleName(GetProgramName());
  SplashImage->OnClick = Bind(this, &TSplashForm::SplashImageClick);

  Timer = Create<TTimer>(this, "Timer");
  Timer->SetInterval(1000);
  Timer->OnTimer = Bind(this, &TSplashForm::TimerTimer);
}

} // namespace Glossdesk
