// The main window's import and export commands: each asks for its file,
// runs its work (ProjectCommands.h) under the busy display, puts the tree in
// step and goes back to its file dialog where the user can choose another
// file. The imports of forms, exclude lists and text lists work on the
// selected node of the tree.
#include <memory>

#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/ProgressGUI.h"
#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TextListUtils.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

const char* const ExportLanguageDBDir = "Export Language DB";
const char* const ExportTranslatorsFileDir = "Export Translator's File";
const char* const ImportTranslatorsFileDir = "Import Translator's File";
const char* const ImportFormsDir = "Import Forms";
const char* const ExcludeListDir = "Exclude List";
const char* const ImportTextListDir = "Import Text List";

// The tree's changes of one command, painted once at the end.
class TTreeUpdate {
public:
  explicit TTreeUpdate(TTreeView* Tree) : MItems(Tree->GetItems()) { MItems->BeginUpdate(); }
  ~TTreeUpdate() { MItems->EndUpdate(); }
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
  TTreeNodes* MItems;
};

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
  // Without WithProgressForm the busy display is the hourglass alone.
  explicit TBusyCommand(TMainForm& Form, bool WithProgressForm = true)
      : MForm(Form), MProgress(new Progress::TProgress), MWithProgressForm(WithProgressForm) {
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
    if (MWithProgressForm) {
      MForm.ShowBusy();
    } else {
      MSavedCursor = Screen->GetCursor();
      Screen->SetCursor(crHourGlass);
    }
    MBusy = true;
  }
  void End() {
    if (!MBusy)
      return;
    if (MWithProgressForm)
      MForm.HideBusy();
    else
      Screen->SetCursor(MSavedCursor);
    MBusy = false;
  }

  TMainForm& MForm;
  TSharedProgress MProgress;
  Utils::AMessageBoxHandler* MPrevious = nullptr;
  bool MWithProgressForm;
  TCursor MSavedCursor = crDefault;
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
      // The import may have added the file's language; the tree and the
      // shown page stay as they are.
      UpdateLanguageList();
      ShowInformationMessage("The file was successfully imported.", "Import Translator's File");
      return;
    }
  }
}

int TMainForm::SelectedNodeKind() {
  TTreeNode* Node = ProjectView->GetSelected();
  if (MTranslationProject.IsNull() || Node == nullptr || Node->GetData() == nullptr)
    return -1;
  return NodeEntry(Node).GetType();
}

// Only the project's own "Text Lists" node: the import adds to the project's
// lists, so the tree stays in step with the model.
void TMainForm::ProjectTextListGroupNodeUpdate(TObject* Sender) {
  auto* Action = dynamic_cast<TAction*>(Sender);
  if (Action == nullptr)
    return;
  bool Enabled = SelectedNodeKind() == TEXT_LIST_GROUP_NODE;
  if (Enabled) {
    TTreeNode* Parent = ProjectView->GetSelected()->GetParent();
    Enabled = Parent != nullptr && Parent->GetData() != nullptr &&
              NodeEntry(Parent).GetType() == PROJECT_NODE;
  }
  Action->SetEnabled(Enabled);
}

void TMainForm::PlaceImportedForm(TTreeNode* FormsNode, const std::string& FormID) {
  const int Index = MTranslationProject->GetFormIndex(FormID);
  if (Index < FormsNode->GetCount())
    RebuildForm(FormsNode, MTranslationProject->GetForm(Index), Index);
  else
    BuildForm(FormsNode, MTranslationProject->GetForm(Index));
}

void TMainForm::ImportFormsActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportFormsActionExecute");
  if (!ImportFormsAction->GetEnabled())
    return;
  TTreeNode* FormsNode = ProjectView->GetSelected();
  LoadInitialDirDialog(ImportFormsDialog, ImportFormsDir);
  if (!ImportFormsDialog->Execute())
    return;
  SaveInitialDirDialog(ImportFormsDir);
  TBusyCommand Busy(*this);
  {
    TTreeUpdate Update(ProjectView);
    ImportFormFiles(*MTranslationProject, MNewComponents, ImportFormsDialog->GetFiles(),
                    Busy.Progress(),
                    [&](const std::string& FormID) { PlaceImportedForm(FormsNode, FormID); });
  }
  FormsNode->Expand(false);
  GroupCountEdit->SetText(std::to_string(FormsNode->GetCount()));
}

void TMainForm::ImportCommonFormsActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportCommonFormsActionExecute");
  if (!ImportCommonFormsAction->GetEnabled())
    return;
  TTreeNode* FormsNode = ProjectView->GetSelected();
  LoadInitialDirDialog(ImportFormsDialog, ImportFormsDir);
  for (;;) {
    if (!ImportFormsDialog->Execute())
      return;
    SaveInitialDirDialog(ImportFormsDir);
    if (ImportFormsDialog->GetFiles().size() >= 2)
      break;
    ShowWarningMessage("You must at least select two files.", "Import Forms");
  }
  TBusyCommand Busy(*this);
  {
    TTreeUpdate Update(ProjectView);
    const std::string FormID = ImportCommonFormFiles(
        *MTranslationProject, MNewComponents, ImportFormsDialog->GetFiles(), Busy.Progress());
    if (!FormID.empty())
      PlaceImportedForm(FormsNode, FormID);
  }
  FormsNode->Expand(false);
  GroupCountEdit->SetText(std::to_string(FormsNode->GetCount()));
}

void TMainForm::ExportExcludeListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ExportExcludeListActionExecute");
  if (!ExportExcludeListAction->GetEnabled())
    return;
  const Translation::TFormPointer Form = GetSelectedForm();
  LoadInitialDirDialog(ExportExcludeListDialog, ExcludeListDir);
  ExportExcludeListDialog->SetFileName(Form->GetID());
  while (ExportExcludeListDialog->Execute()) {
    SaveInitialDirDialog(ExcludeListDir);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(ExportExcludeListDialog->GetFileName(), "Export Exclude List", FileName))
      continue;
    if (WriteExcludeList(FileName, Form) == TExportResult::WRITTEN)
      return;
  }
}

void TMainForm::ImportExcludeListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportExcludeListActionExecute");
  if (!ImportExcludeListAction->GetEnabled())
    return;
  TTreeNode* FormNode = ProjectView->GetSelected();
  const Translation::TFormPointer Form = GetSelectedForm();
  LoadInitialDirDialog(ImportExcludeListDialog, ExcludeListDir);
  if (!ImportExcludeListDialog->Execute())
    return;
  SaveInitialDirDialog(ExcludeListDir);
  FileUtils::TFileName FileName;
  if (!ChosenFileName(ImportExcludeListDialog->GetFileName(), "Import Exclude List", FileName))
    return;
  TBusyCommand Busy(*this, false);
  if (!ImportExcludeList(FileName, Form, Busy.Progress()))
    return;
  TTreeUpdate Update(ProjectView);
  RebuildForm(FormNode->GetParent(), Form, FormNode->GetIndex());
}

void TMainForm::ImportTextListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportTextListActionExecute");
  if (!ImportTextListAction->GetEnabled())
    return;
  TTreeNode* TextListsNode = ProjectView->GetSelected();
  LoadInitialDirDialog(ImportTextListDialog, ImportTextListDir);
  if (!ImportTextListDialog->Execute())
    return;
  SaveInitialDirDialog(ImportTextListDir);
  FileUtils::TFileName FileName;
  if (!ChosenFileName(ImportTextListDialog->GetFileName(), "Import Text List", FileName))
    return;
  TBusyCommand Busy(*this, false);
  if (!Translation::TextListUtils::ImportTextList(*MTranslationProject, FileName))
    return;
  TTreeNode* Node = nullptr;
  {
    TTreeUpdate Update(ProjectView);
    Node = BuildTextList(
        TextListsNode, MTranslationProject->GetTextList(MTranslationProject->TextListCount() - 1));
    Node->Expand(false);
  }
  ProjectView->SetSelected(Node);
}

} // namespace Glossdesk
