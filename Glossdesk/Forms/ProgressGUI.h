#pragma once

#include <memory>

#include "Include/Cpp/Utils/Progress.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Forms.h"

namespace Glossdesk {

// The small waiting window of long operations, with a looping animation. The
// main window keeps one and shows it around long operations; the user cannot
// close it. Those operations hold up the message loop, so the animation also
// moves one frame each time a progress it follows advances.
class TProgressForm : public ClassLib::TForm {
public:
  TProgressForm();

  ClassLib::TAnimate* Animate = nullptr;

  // Moves the animation one frame at each advance of Progress, while both
  // live.
  void Follow(Progress::TProgress& Progress);
  // Shows the animation's next frame at once.
  void StepAnimation();
  // Refuses every close: Alt+F4 and the window manager's close do nothing.
  void FormCloseQuery(ClassLib::TObject* Sender, bool& CanClose);

protected:
  ~TProgressForm() override;

private:
  class TStepper;

  void Design();

  std::unique_ptr<TStepper> MStepper;
};

// The name of the progress window's animation among the program's own
// resources.
extern const char MatrixAnimation[];

} // namespace Glossdesk
