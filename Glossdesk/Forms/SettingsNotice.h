#pragma once

#include <functional>
#include <string>

namespace ClassLib {
class ERegistryException;
class TObject;
} // namespace ClassLib

namespace Glossdesk {

// The editor's settings (the reopen list, the dialogs' remembered folders,
// the windows' placement, the view switches) are conveniences: one that
// cannot be stored is dropped, and the command that stored it goes on. The
// user hears of it once a run, in a warning box with the system's reason,
// or, where the settings file is no file at all (a pipe), with that, or,
// where its permissions refuse it to be read, as settings that could not be
// read, naming it; more boxes would only say again that the disk is full. A
// settings file that was damaged, and was written anew, is told once a run
// as well, naming the copy of it that was kept.

// Sets the layer's handlers of the failures and damaged files that no
// caller hears (ClassLib::SetRegistryFailureHandler,
// ClassLib::SetRegistryDamageHandler) to the boxes below; the editor's
// start does so before it makes its windows.
void InstallSettingsNotices();

// Runs Store, which stores settings, as one change of the registry
// (ClassLib::TRegistryBatch): whole, or, where that fails, not at all, and
// told. Every store of a window's settings goes through it, within a command
// as well: the key's open raises when the settings file cannot be opened,
// and that, left to the command, would end the editor with a fault report.
// Within a command, the change is the command's, written, or told, as the
// command ends or before a dialog that it shows.
void RunTellingSettingsFailure(const std::function<void()>& Store);

// Tells that settings could not be stored, or could not be read: the
// handler of the layer's failures of a command's changes
// (ClassLib::SetRegistryFailureHandler).
void TellSettingsNotSaved(const ClassLib::ERegistryException& E);

// Tells that the settings file could not be read, that the settings were
// started anew, and that the old file was kept as KeptCopy.
void TellSettingsDamaged(const std::string& KeptCopy);

// The handler of the form-state savers' OnSaveError: tells the failure.
void FormStateNotSaved(ClassLib::TObject* Sender, const ClassLib::ERegistryException& E);

// Test hook: the next failure is told again, as in a new run. Not for use
// outside tests.
namespace Testing {
void ForgetSettingsNotice();
}

} // namespace Glossdesk
