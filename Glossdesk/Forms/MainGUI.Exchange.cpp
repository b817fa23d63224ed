// The main window's import and export commands: each asks for its file,
// runs its work (ProjectCommands.h) under the busy display, puts the tree in
// step and goes back to its file dialog where the user can choose another
// file. The imports of forms, exclude lists and text lists work on the
// selected node of the tree.
#include <memory>

#include "Glossdesk/Forms/MainGUI.Busy_p.h"
#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/ProjectFiles.h"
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

// These are the keys under which each dialog's last folder is loaded and saved. The exclude-list
// import and export share one key, and so do the two form imports.
const char* const ExportLanguageDBDir = "Export Language DB";
const char* const ExportTranslatorsFileDir = "Export Translator's File";
const char* const ImportTranslatorsFileDir = "Import Translator's File";
const char* const ImportFormsDir = "Import Forms";
const char* const ExcludeListDir = "Exclude List";
const char* const ImportTextListDir = "Import Text List";

// The tree's changes of one command, painted once at the end.
class TTreeUpdate {
public:
  // BeginUpdate here and EndUpdate in the destructor keep the pair matched on every return path
  // and on an exception.
  explicit TTreeUpdate(TTreeView* Tree) : MItems(Tree->GetItems()) { MItems->BeginUpdate(); }
  ~TTreeUpdate() { MItems->EndUpdate(); }
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
  TTreeNodes* MItems;
};

} // namespace

void TMainForm::ProjectHasItemsUpdate(TObject* Sender) {
  // Example: 0 forms, 1 text list and 0 message lists sum to 1, which enables the action.
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(!MTranslationProject.IsNull() &&
                       MTranslationProject->FormCount() + MTranslationProject->TextListCount() +
                               MTranslationProject->MessageListCount() >
                           0);
}

// This is the same sum as above, and the project also needs at least one language.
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
  // A saved project proposes its own name for the file. An unsaved one leaves the dialog's name as
  // it was.
  if (!IsUnsaved())
    ExportLanguageDBDialog->SetFileName(MTranslationProject->GetFileName().GetName());
  LoadInitialDirDialog(ExportLanguageDBDialog, ExportLanguageDBDir);
  // Cancelling the dialog ends the command. A name that ChosenFileName rejects reopens the dialog.
  while (ExportLanguageDBDialog->Execute()) {
    SaveInitialDirDialog(ExportLanguageDBDir);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(ExportLanguageDBDialog->GetFileName(), "Export Language DB", FileName))
      continue;
    // Busy is destroyed at the end of each pass, so the busy display ends before the dialog
    // reopens.
    TBusyCommand Busy(*this);
    // Any result except NOT_REPLACED ends the command. NOT_REPLACED reopens the dialog so another
    // file can be chosen.
    if (ExportLanguageDBFile(*MTranslationProject, FileName, Busy.Progress(),
                             ChosenTarget(*ExportLanguageDBDialog)) != TExportResult::NOT_REPLACED)
      return;
  }
}

void TMainForm::ExportTranslatorsFileActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ExportTranslatorsFileActionExecute");
  if (!ExportTranslatorsFileAction->GetEnabled())
    return;
  // This check comes before the language dialog, so a project that cannot be exported never shows
  // it.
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
    // Here only WRITTEN ends the command. Every other result reopens the dialog.
    if (ExportTranslatorsFileTo(Language, *MTranslationProject, FileName, Busy.Progress(),
                                ChosenTarget(*ExportTranslatorsFileDialog)) ==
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
  // This returns -1 when there is no project, no selected node, or a node without data.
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
    // A "Text Lists" node under a form has a form node as its parent, so it fails this test.
    TTreeNode* Parent = ProjectView->GetSelected()->GetParent();
    Enabled = Parent != nullptr && Parent->GetData() != nullptr &&
              NodeEntry(Parent).GetType() == PROJECT_NODE;
  }
  Action->SetEnabled(Enabled);
}

void TMainForm::PlaceImportedForm(TTreeNode* FormsNode, const std::string& FormID) {
  // The form's index in the project is taken as its node's index under FormsNode. An index below
  // the node count means an existing form was replaced, and its node is rebuilt in place. Example:
  // with 3 form nodes, index 3 builds a new node at the end.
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
  // The node is taken before the dialog opens; it stays the target of the placement callback.
  TTreeNode* FormsNode = ProjectView->GetSelected();
  LoadInitialDirDialog(ImportFormsDialog, ImportFormsDir);
  if (!ImportFormsDialog->Execute())
    return;
  SaveInitialDirDialog(ImportFormsDir);
  TBusyCommand Busy(*this);
  {
    // The tree update ends at the closing brace, before the node is expanded and the count is
    // shown.
    TTreeUpdate Update(ProjectView);
    // The callback runs once for each form ID the import hands back, while the tree is not being
    // drawn.
    ImportFormFiles(*MTranslationProject, MNewComponents, ImportFormsDialog->GetFiles(),
                    Busy.Progress(),
                    [&](const std::string& FormID) { PlaceImportedForm(FormsNode, FormID); });
  }
  // Expand(false) opens only the forms node itself, not the forms below it.
  FormsNode->Expand(false);
  GroupCountEdit->SetText(std::to_string(FormsNode->GetCount()));
}

void TMainForm::ImportCommonFormsActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportCommonFormsActionExecute");
  if (!ImportCommonFormsAction->GetEnabled())
    return;
  TTreeNode* FormsNode = ProjectView->GetSelected();
  LoadInitialDirDialog(ImportFormsDialog, ImportFormsDir);
  // Choosing fewer than two files shows the warning and reopens the dialog. Cancelling ends the
  // command.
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
    // An empty ID means nothing was imported, and the tree is left unchanged.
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
  // The form's ID is proposed as the file name. The dialog reopens until a file is written or the
  // dialog is cancelled.
  ExportExcludeListDialog->SetFileName(Form->GetID());
  while (ExportExcludeListDialog->Execute()) {
    SaveInitialDirDialog(ExcludeListDir);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(ExportExcludeListDialog->GetFileName(), "Export Exclude List", FileName))
      continue;
    if (WriteExcludeList(FileName, Form, ChosenTarget(*ExportExcludeListDialog)) ==
        TExportResult::WRITTEN)
      return;
  }
}

void TMainForm::ImportExcludeListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ImportExcludeListActionExecute");
  if (!ImportExcludeListAction->GetEnabled())
    return;
  // The node and the form are both taken before the dialog opens, and the rebuild uses the node's
  // parent and index.
  TTreeNode* FormNode = ProjectView->GetSelected();
  const Translation::TFormPointer Form = GetSelectedForm();
  LoadInitialDirDialog(ImportExcludeListDialog, ExcludeListDir);
  if (!ImportExcludeListDialog->Execute())
    return;
  SaveInitialDirDialog(ExcludeListDir);
  FileUtils::TFileName FileName;
  if (!ChosenFileName(ImportExcludeListDialog->GetFileName(), "Import Exclude List", FileName))
    return;
  TBusyCommand Busy(*this);
  // The tree is not drawn while the form's components go and its node is
  // rebuilt: the window is painted during the work.
  TTreeUpdate Update(ProjectView);
  if (!ImportExcludeList(FileName, Form, Busy.Progress()))
    return;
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
  TBusyCommand Busy(*this);
  // A failed import returns before the tree is touched.
  if (!Translation::TextListUtils::ImportTextList(*MTranslationProject, FileName))
    return;
  TTreeNode* Node = nullptr;
  {
    TTreeUpdate Update(ProjectView);
    Node = BuildTextList(
        TextListsNode, MTranslationProject->GetTextList(MTranslationProject->TextListCount() - 1));
    Node->Expand(false);
  }
  // The new node is selected only after the tree's update has ended.
  ProjectView->SetSelected(Node);
}

} // namespace Glossdesk
