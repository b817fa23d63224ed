#pragma once

// The busy display of the main window's long commands.

#include <optional>

#include "Glossdesk/Forms/BusyCursor.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/ProjectCommands.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Progress.h"

namespace Glossdesk {

// The busy display of one run of a command that may take long (opening,
// saving, importing, exporting): the hourglass and the progress form. The
// work holds up the message loop; at its beats the windows are painted and
// the animation moves, while the user's input waits until the command ends
// (no command runs inside another). Every message box shown meanwhile ends
// the busy display first and takes it up again after, so no box shows under
// the hourglass.
class TMainForm::TBusyCommand : public Utils::AMessageBoxHandler {
public:
  explicit TBusyCommand(TMainForm& Form);
  ~TBusyCommand() override;
  TBusyCommand(const TBusyCommand&) = delete;
  TBusyCommand& operator=(const TBusyCommand&) = delete;

  // The progress that the command's work reports; the animation follows it.
  TSharedProgress Progress() const { return MProgress; }

  int MessageBox(const Utils::TMessageBoxRequest& Request) override;

private:
  void Begin();
  void End();

  TMainForm& MForm;
  TSharedProgress MProgress;
  Utils::AMessageBoxHandler* MPrevious = nullptr;
  Progress::THeartbeatHandler MPreviousHeartbeat;
  std::optional<TBusyCursor> MCursor;
};

} // namespace Glossdesk
