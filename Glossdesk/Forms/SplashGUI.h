#pragma once

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"

namespace Glossdesk {

// The start-up picture, shown before the main window exists. It closes on
// the third tick of its one-second timer or at a click or key, but never
// while the editor is still starting; closing enables the main window again,
// which the start disabled while the picture shows.
class TSplashForm : public ClassLib::TForm {
public:
  TSplashForm();

  ClassLib::TPanel* SplashPanel = nullptr;
  ClassLib::TImage* SplashImage = nullptr;
  ClassLib::TTimer* Timer = nullptr;

  int GetTicks() const { return MTicks; }

  // Shows the program's picture and sizes the form to it.
  void FormCreate(ClassLib::TObject* Sender);
  void TimerTimer(ClassLib::TObject* Sender);
  void SplashImageClick(ClassLib::TObject* Sender);
  void FormKeyPress(ClassLib::TObject* Sender, char16_t& Key);
  // Refused while the editor starts; afterwards stops the timer, enables the
  // main window and lets the form hide.
  void FormClose(ClassLib::TObject* Sender, ClassLib::TCloseAction& Action);

protected:
  ~TSplashForm() override;

private:
  void Design();

  int MTicks = 0;
};

} // namespace Glossdesk
