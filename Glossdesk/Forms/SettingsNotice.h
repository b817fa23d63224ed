#pragma once

#include <functional>

namespace ClassLib {
class ERegistryException;
class TObject;
} // namespace ClassLib

namespace Glossdesk {

// The editor's settings (the reopen list, the dialogs' remembered folders,
// the windows' placement, the view switches) are conveniences: one that
// cannot be stored is dropped, and the command that stored it goes on. The
// user hears of it once a run, in a warning box with the system's reason;
// more boxes would only say again that the disk is full.

// Runs Store, which stores settings, as one change of the registry
// (ClassLib::TRegistryBatch): whole, or, where that fails, not at all, and
// told. Within a command, the change is the command's, written, or told, as
// the command ends or before a dialog that it shows.
void RunTellingSettingsFailure(const std::function<void()>& Store);

// Tells that settings could not be stored: the handler of the layer's
// failures of a command's changes (ClassLib::SetRegistryFailureHandler).
void TellSettingsNotSaved(const ClassLib::ERegistryException& E);

// The handler of the form-state savers' OnSaveError: tells the failure.
void FormStateNotSaved(ClassLib::TObject* Sender, const ClassLib::ERegistryException& E);

// Test hook: the next failure is told again, as in a new run. Not for use
// outside tests.
namespace Testing {
void ForgetSettingsNotice();
}

} // namespace Glossdesk
