#include "Glossdesk/Forms/SettingsNotice.h"

#include <string>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Registry.h"

namespace Glossdesk {

namespace {

bool Told = false;

} // namespace

void TellSettingsNotSaved(const ClassLib::ERegistryException& E) {
  if (Told)
    return;
  Told = true;
  ShowWarningMessage("Your settings could not be saved: " +
                         FileUtils::TFileError(E.GetSystemError()).Text(),
                     GetProgramName());
}

void FormStateNotSaved(ClassLib::TObject* /*Sender*/, const ClassLib::ERegistryException& E) {
  TellSettingsNotSaved(E);
}

void RunTellingSettingsFailure(const std::function<void()>& Store) {
  try {
    ClassLib::TRegistryBatch Batch;
    Store();
    Batch.Commit();
  } catch (const ClassLib::ERegistryException& E) {
    TellSettingsNotSaved(E);
  }
}

void Testing::ForgetSettingsNotice() {
  Told = false;
}

} // namespace Glossdesk
