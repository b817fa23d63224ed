// The busy display of the main window's long commands.
#include "Glossdesk/Forms/MainGUI.Busy_p.h"

#include "Glossdesk/Forms/ProgressGUI.h"

namespace Glossdesk {

using namespace ClassLib;

TMainForm::TBusyCommand::TBusyCommand(TMainForm& Form)
    : MForm(Form), MProgress(new Progress::TProgress) {
  MForm.MProgressForm->Follow(*MProgress);
  MPrevious = Utils::SetMessageBoxHandler(this);
  Begin();
}

TMainForm::TBusyCommand::~TBusyCommand() {
  Utils::SetMessageBoxHandler(MPrevious);
  End();
}

int TMainForm::TBusyCommand::MessageBox(const Utils::TMessageBoxRequest& Request) {
  const bool WasBusy = MCursor.has_value();
  End();
  Utils::SetMessageBoxHandler(MPrevious);
  const int Answer = Utils::ApplicationMessageBox(Request.Text, Request.Caption, Request.Flags);
  Utils::SetMessageBoxHandler(this);
  if (WasBusy)
    Begin();
  return Answer;
}

void TMainForm::TBusyCommand::Begin() {
  if (MCursor)
    return;
  MCursor.emplace(TBusyWork::Long);
  MForm.MProgressForm->Show();
  // Drawn now: the work that follows holds the message loop up.
  MForm.MProgressForm->Update();
  // A handler that was there beats on inside.
  MPreviousHeartbeat = Progress::SetHeartbeatHandler(nullptr);
  Progress::SetHeartbeatHandler([Outer = MPreviousHeartbeat] {
    if (Application != nullptr)
      Application->ProcessPaintMessages();
    if (Outer)
      Outer();
  });
}

void TMainForm::TBusyCommand::End() {
  if (!MCursor)
    return;
  Progress::SetHeartbeatHandler(std::move(MPreviousHeartbeat));
  MPreviousHeartbeat = nullptr;
  MForm.MProgressForm->Hide();
  MCursor.reset();
}

} // namespace Glossdesk
