#include "Glossdesk/Forms/ProgressGUI.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Glossdesk {

const char MatrixAnimation[] = "MATRIX_ANIMATION";

namespace {

// The animation's frames are pictures among the program's resources,
// "MATRIX_ANIMATION/01.png" onwards, each shown for 1/12 second.
const int FrameMicroseconds = 83333;

void RegisterMatrixAnimation() {
  std::vector<std::unique_ptr<ClassLib::TPicture>> Pictures;
  std::vector<const ClassLib::TGraphic*> Frames;
  for (int Number = 1;; ++Number) {
    char Name[64];
    std::snprintf(Name, sizeof(Name), "%s/%02d.png", MatrixAnimation, Number);
    std::string Bytes;
    if (!ClassLib::FindProgramResource(Name, Bytes))
      break;
    Pictures.push_back(std::make_unique<ClassLib::TPicture>());
    Pictures.back()->LoadFromBytes(Bytes.data(), Bytes.size());
    Frames.push_back(Pictures.back()->GetGraphic());
  }
  ClassLib::RegisterAnimation(MatrixAnimation, Frames, FrameMicroseconds);
}

} // namespace

class TProgressForm::TStepper : public Progress::ALevelChangedEvent {
public:
  explicit TStepper(TProgressForm& Form) : MForm(Form) {}
  void OnLevelChanged(Progress::TProgress& Progress, std::uint32_t Level) override {
    MForm.StepAnimation();
  }

private:
  TProgressForm& MForm;
};

TProgressForm::TProgressForm()
    : ClassLib::TForm(nullptr), MStepper(std::make_unique<TStepper>(*this)) {
  // The frames must be known before the design names them.
  RegisterMatrixAnimation();
  ReadResource([this] { Design(); });
  // Keys typed during the work belong to the window they were typed at and
  // reach it afterwards; this form would swallow them.
  SetActivatesOnShow(false);
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::Follow(Progress::TProgress& Progress) {
  Progress.ProgressChangedHandler().Add(*MStepper);
}

void TProgressForm::StepAnimation() {
  Animate->StepFrame();
}

void TProgressForm::FormCloseQuery(ClassLib::TObject* Sender, bool& CanClose) {
  CanClose = false;
}

} // namespace Glossdesk
