// The main window's import and export commands: each asks for its file,
// runs its work (ProjectCommands.h) under the busy display and goes back to
// its file dialog where the user can choose another file.
#include <memory>

#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/ProgressGUI.h"
#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

const char* const ExportLanguageDBDir = "Export Language DB";
const char* const ExportTranslatorsFileDir = "Export Translator's File";
const char* const ImportTranslatorsFileDir = "Import Translator's File";

// The name the dialog gave; false after a box when it is no valid file name.
bool ChosenFileName(const std::string& Name, const std::string& Caption,
                    FileUtils::TFileName& FileName) {
  try {
    FileName = FileUtils::TFileName(Name);
    return true;
  } catch (const std::exception&) {
    ShowErrorMessage("'" + Name + "' is not a valid file name.", Caption);
    return false;
  }
}

} // namespace

// The busy display of one run of a command, with the progress that the
// command reports: the progress form's animation and the window follow it,
// so both stay painted although the message loop waits. Every message box
// shown meanwhile ends the busy display first and takes it up again after,
// so no box shows under the hourglass.
class TMainForm::TBusyCommand : public Utils::AMessageBoxHandler,
                                public Progress::ALevelChangedEvent {
public:
  explicit TBusyCommand(TMainForm& Form) : MForm(Form), MProgress(new Progress::TProgress) {
    MForm.MProgressForm->Follow(*MProgress);
    MProgress->ProgressChangedHandler().Add(*this);
    MPrevious = Utils::SetMessageBoxHandler(this);
    Begin();
  }
  ~TBusyCommand() override {
    Utils::SetMessageBoxHandler(MPrevious);
    End();
  }
  TBusyCommand(const TBusyCommand&) = delete;
  TBusyCommand& operator=(const TBusyCommand&) = delete;

  TSharedProgress Progress() const { return MProgress; }

  int MessageBox(const Utils::TMessageBoxRequest& Request) override {
    const bool WasBusy = MBusy;
    End();
    Utils::SetMessageBoxHandler(MPrevious);
    const int Answer = Utils::ApplicationMessageBox(Request.Text, Request.Caption, Request.Flags);
    Utils::SetMessageBoxHandler(this);
    if (WasBusy)
      Begin();
    return Answer;
  }

  void OnLevelChanged(Progress::TProgress& /*Progress*/, std::uint32_t /*Level*/) override {
    if (MBusy)
      MForm.Repaint();
  }

private:
  void Begin() {
    if (MBusy)
      return;
    MForm.ShowBusy();
    MBusy = true;
  }
  void End() {
    if (!MBusy)
      return;
    MForm.HideBusy();
    MBusy = false;
  }

  TMainForm& MForm;
  TSharedProgress MProgress;
  Utils::AMessageBoxHandler* MPrevious = nullptr;
  bool MBusy = false;
};

void TMainForm::ProjectHasItemsUpdate(TObject* Sender) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(!MTranslationProject.IsNull() &&
                       MTranslationProject->FormCount() + MTranslationProject->TextListCount() +
                               MTranslationProject->MessageListCount() >
                           0);
}

void TMainForm::ProjectHasItemsAndLanguagesUpdate(TObject* Sender) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(!MTranslationProject.IsNull() &&
                       MTranslationProject->FormCount() + MTranslationProject->TextListCount() +
                               MTranslationProject->MessageListCount() >
                           0 &&
                       MTranslationProject->LanguageCount() > 0);
}

void TMainForm::ExportLanguageDBActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ExportLanguageDBActionExecute");
  if (!ExportLanguageDBAction->GetEnabled())
    return;
  if (!IsUnsaved())
    ExportLanguageDBDialog->SetFileName(MTranslationProject->GetFileName().GetName());
  LoadInitialDirDialog(ExportLanguageDBDialog, ExportLanguageDBDir);
  while (ExportLanguageDBDialog->Execute()) {
    SaveInitialDirDialog(ExportLanguageDBDir);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(ExportLanguageDBDialog->GetFileName(), "Export Language DB", FileName))
      continue;
    TBusyCommand Busy(*this);
    if (ExportLanguageDBFile(*MTranslationProject, FileName, Busy.Progress()) !=
        TExportResult::NOT_REPLACED)
      return;
  }
}

void TMainForm::ExportTranslatorsFileActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ExportTranslatorsFileActionExecute");
  if (!ExportTranslatorsFileAction->GetEnabled())
    return;
  if (!CanExportTranslatorsFile(*MTranslationProject))
    return;
  std::unique_ptr<TSelectExportLangForm, TComponentFree> LanguageForm(
      new TSelectExportLangForm(*MTranslationProject));
  if (LanguageForm->ShowModal() != mrOk)
    return;
  const std::string Language = LanguageForm->GetLanguage();
  if (!IsUnsaved())
    ExportTranslatorsFileDialog->SetFileName(
        MTranslationProject->GetFileName().GetName() + "_" +
        Unicode::UTF8ToAnsi(LanguageCodes::GetLanguageName(Language).Get()));
  LoadInitialDirDialog(ExportTranslatorsFileDialog, ExportTranslatorsFileDir);
  while (ExportTranslatorsFileDialog->Execute()) {
    SaveInitialDirDialog(ExportTranslatorsFileDir);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(ExportTranslatorsFileDialog->GetFileName(), "Export Translator's File",
                        FileName))
      continue;
    TBusyCommand Busy(*this);
    if (ExportTranslatorsFileTo(Language, *MTranslationProject, FileName, Busy.Progress()) ==
        TExportResult::WRITTEN)
      return;
  }
}

void TMainForm::ImportTranslatorsFileActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportTranslatorsFileActionExecute");
  if (!ImportTranslatorsFileAction->GetEnabled())
    return;
  LoadInitialDirDialog(ImportTranslatorsFileDialog, ImportTranslatorsFileDir);
  while (ImportTranslatorsFileDialog->Execute()) {
    SaveInitialDirDialog(ImportTranslatorsFileDir);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(ImportTranslatorsFileDialog->GetFileName(), "Import Translator's File",
                        FileName))
      continue;
    bool Imported = false;
    {
      TBusyCommand Busy(*this);
      Imported = ImportTranslatorsFileFrom(*MTranslationProject, FileName, Busy.Progress());
    }
    if (Imported) {
      // TODO(project page): refill the project page's language list
      // (UpdateLanguageList) once the editing of the pages brings it; the
      // import may have added the file's language.
      ShowInformationMessage("The file was successfully imported.", "Import Translator's File");
      return;
    }
  }
}

} // namespace Glossdesk
