/*
 * Sizes the splash form to its picture and closes it on the third timer tick, a click or a key.
 * FormClose refuses every close while the start-up flag is set; once the start is over it stops
 * the timer and enables the main window again.
 */
#include "Glossdesk/Forms/SplashGUI.h"

#include "Glossdesk/Forms/AboutGUI.h"
#include "Glossdesk/Forms/StartUpFlag.h"

namespace Glossdesk {

TSplashForm::TSplashForm() : ClassLib::TForm(nullptr) {
  ReadResource([this] { Design(); });
  // Called directly because the form is not created from a resource event; it needs SplashImage
  // and SplashPanel, which Design made.
  FormCreate(this);
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::FormCreate(ClassLib::TObject* Sender) {
  LoadSplashBitmap(SplashImage->GetPicture());
  SplashImage->SetLeft(2);
  SplashImage->SetTop(2);
  // The panel keeps a 2-pixel border on each side of the picture; for example, a 420×262 image
  // gives a 424×266 panel, the size the design starts with.
  SplashPanel->SetClientWidth(SplashImage->GetWidth() + 4);
  SplashPanel->SetClientHeight(SplashImage->GetHeight() + 4);
  SplashPanel->SetLeft(0);
  SplashPanel->SetTop(0);
  // The form's client area then matches the panel, which sits at 0,0.
  SetClientWidth(SplashPanel->GetWidth());
  SetClientHeight(SplashPanel->GetHeight());
}

void TSplashForm::TimerTimer(ClassLib::TObject* Sender) {
  ++MTicks;
  // Ticks 1 and 2 keep the form up and tick 3 closes it, about three seconds at 1000 ms. While the
  // start is still running the close is refused, so every later tick tries again.
  if (MTicks > 2)
    Close();
}

void TSplashForm::SplashImageClick(ClassLib::TObject* Sender) {
  Close();
}

void TSplashForm::FormKeyPress(ClassLib::TObject* Sender, char16_t& Key) {
  Close();
}

void TSplashForm::FormClose(ClassLib::TObject* Sender, ClassLib::TCloseAction& Action) {
  if (IsStartingUp()) {
    Action = ClassLib::caNone;
    return;
  }
  Timer->SetEnabled(false);
  // The application or its main form may not exist yet when the splash closes, so both are checked
  // before the main form is enabled.
  if (ClassLib::Application != nullptr && ClassLib::Application->GetMainForm() != nullptr)
    ClassLib::Application->GetMainForm()->SetEnabled(true);
}

} // namespace Glossdesk
