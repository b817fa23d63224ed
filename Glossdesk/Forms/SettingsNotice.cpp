/*
 * Warns the user about settings that could not be stored, read or kept, at most once per run for
 * failures and once for damaged files. Two file-level flags gate the two warning boxes.
 * InstallSettingsNotices points the registry layer's handlers at the telling functions,
 * FormStateNotSaved forwards form-state save errors to them, and RunTellingSettingsFailure wraps a
 * store in a TRegistryBatch so that a thrown ERegistryException ends in the same notice.
 * ForgetSettingsNotice clears both flags for tests.
 */
#include "Glossdesk/Forms/SettingsNotice.h"

#include <string>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Registry.h"

namespace Glossdesk {

namespace {

bool Told = false;
bool ToldDamaged = false;

} // namespace

void InstallSettingsNotices() {
  ClassLib::SetRegistryFailureHandler(&TellSettingsNotSaved);
  ClassLib::SetRegistryDamageHandler(&TellSettingsDamaged);
}

void TellSettingsNotSaved(const ClassLib::ERegistryException& E) {
  if (Told)
    return;
  // The flag is set before the box is shown, so a failure raised while the box is up returns at
  // once instead of stacking a second box.
  Told = true;
  const std::string Reason = FileUtils::TFileError(E.GetSystemError()).Text();
  // The most specific cause wins: a path that is no regular file first, then an unreadable file
  // with the system's reason, and otherwise the reason alone.
  if (!E.GetNotAFile().empty())
    ShowWarningMessage("Your settings could not be saved: " + E.GetNotAFile() +
                           " is not a regular file",
                       GetProgramName());
  else if (!E.GetUnreadable().empty())
    ShowWarningMessage("Your settings could not be read from " + E.GetUnreadable() + ": " + Reason,
                       GetProgramName());
  else
    ShowWarningMessage("Your settings could not be saved: " + Reason, GetProgramName());
}

void TellSettingsDamaged(const std::string& KeptCopy) {
  if (ToldDamaged)
    return;
  ToldDamaged = true;
  // This has its own flag, so a damaged-file notice is still shown after a save failure has been
  // told, and the other way round.
  ShowWarningMessage("Your settings could not be read and were started anew. The damaged "
                     "settings file was kept as " +
                         KeptCopy + ".",
                     GetProgramName());
}

void FormStateNotSaved(ClassLib::TObject* /*Sender*/, const ClassLib::ERegistryException& E) {
  TellSettingsNotSaved(E);
}

void RunTellingSettingsFailure(const std::function<void()>& Store) {
  try {
    ClassLib::TRegistryBatch Batch;
    Store();
    // Commit is reached only when Store returned; if Store or Commit throws, the exception is
    // caught below and told instead of reaching the command.
    Batch.Commit();
  } catch (const ClassLib::ERegistryException& E) {
    TellSettingsNotSaved(E);
  }
}

// Both flags are cleared, so the next failure and the next damaged file are each told again.
void Testing::ForgetSettingsNotice() {
  Told = false;
  ToldDamaged = false;
}

} // namespace Glossdesk
