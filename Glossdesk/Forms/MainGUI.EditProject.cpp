// Editing of the project page: the project's properties, its further
// languages with their export ticks, and the upper-case mode of the
// identifier fields.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/MainGUI.Edit_p.h"

#include <cstdint>
#include <memory>
#include <string>

#include "Glossdesk/Forms/AddLangGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Glossdesk/Forms/StringsItem.h"
#include "Glossdesk/Include/Cpp/Settings.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;
using namespace EditSupport;

namespace {

// A version number as typed: one decimal integer and nothing else; false
// when the text is not one.
bool ReadVersion(TEdit* Field, std::int32_t& Value) {
  // Value is only read by the callers when this returns true, and both start it at 0.
  return StringToInt(Field->GetText(), Value);
}

} // namespace

// ---- Properties --------------------------------------------------------------------

void TMainForm::ProjectIDEditChange(TObject* /*Sender*/) {
  // Each property handler returns here when CanEdit() is false, so the project keeps its value
  // while the field shows the new text.
  if (!CanEdit())
    return;
  // The ID goes to the project as the control's text, without the Typed conversion that the label
  // and the comment get below.
  MTranslationProject->SetID(ProjectIDEdit->GetText());
}

void TMainForm::ProjectLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  MTranslationProject->SetLabel(Typed(ProjectLabelEdit->GetText()));
}

void TMainForm::ProjectCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  MTranslationProject->SetComment(Typed(ProjectCommentEdit->GetText()));
}

void TMainForm::AutoIncVersionChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  MTranslationProject->SetAutoIncVersion(AutoIncVersionChk->GetChecked());
}

// The version stays at least the back version. A negative number is refused
// with a message: version numbers count up from 0.
void TMainForm::VersionEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  // Example with a back version of 3: "7" is stored; "2" turns red and is not stored, with no
  // message; "-1" turns red and warns; "abc" fails to read, so it turns red with no message.
  std::int32_t Version = 0;
  const bool Read = ReadVersion(VersionEdit, Version);
  // Each of the two version fields is checked only against the other's stored value, and only when
  // it changes itself. A field left red is not checked again when the other field changes.
  const bool Accepted = Read && Version >= 0 && Version >= MTranslationProject->GetBackVersion();
  // While the field is red the project keeps its last accepted version.
  VersionEdit->GetFont()->SetColor(Accepted ? clWindowText : clRed);
  if (Accepted)
    MTranslationProject->SetVersion(Version);
  else if (Read && Version < 0)
    ShowWarningMessage("The version cannot be negative.", "Version");
}

void TMainForm::BackVersionEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  std::int32_t BackVersion = 0;
  const bool Read = ReadVersion(BackVersionEdit, BackVersion);
  // This mirrors the version check. Example with a version of 5: "5" is stored, but "6" turns red
  // and is not stored.
  const bool Accepted =
      Read && BackVersion >= 0 && BackVersion <= MTranslationProject->GetVersion();
  BackVersionEdit->GetFont()->SetColor(Accepted ? clWindowText : clRed);
  if (Accepted)
    MTranslationProject->SetBackVersion(BackVersion);
  else if (Read && BackVersion < 0)
    ShowWarningMessage("The back version cannot be negative.", "Back Version");
}

void TMainForm::TestFileEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  // The name must make a file name below the local application-data folder;
  // the joined name serves the check alone.
  bool Valid = true;
  // Only EInvalidFileName is caught; any other exception from the folder lookup or the check
  // leaves the handler.
  try {
    FileUtils::TFileName Check;
    Check.SetFileName(FileUtils::GetLocalAppDataFolder().GetFileName() + TestFileEdit->GetText());
  } catch (const FileUtils::EInvalidFileName&) {
    Valid = false;
  }
  TestFileEdit->GetFont()->SetColor(Valid ? clWindowText : clRed);
  // What is stored is the name as typed, not the joined name used for the check.
  if (Valid)
    MTranslationProject->SetTestFile(Typed(TestFileEdit->GetText()));
}

void TMainForm::UseUpperCaseUnderscoreIDdsMItemClick(TObject* /*Sender*/) {
  TRACK("TMainForm::UseUpperCaseUnderscoreIDdsMItemClick");
  // The handler flips the mark itself and then reads it back, so MUpperCaseIDs takes the value the
  // menu now shows. There is no CanEdit check here.
  UseUpperCaseUnderscoreIDsMItem->SetChecked(!UseUpperCaseUnderscoreIDsMItem->GetChecked());
  MUpperCaseIDs = UseUpperCaseUnderscoreIDsMItem->GetChecked();
  // MUpperCaseIDs and the mark are already changed before the settings write is attempted.
  RunTellingSettingsFailure([this] { MSettings->SetUppercaseIDs(MUpperCaseIDs); });
}

// ---- Languages ----------------------------------------------------------------------

void TMainForm::LanguagesEditableUpdate(TObject* Sender) {
  // With no project, SelectedNodeKind() returns -1 and the && stops before MTranslationProject is
  // dereferenced.
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(SelectedNodeKind() == PROJECT_NODE &&
                       MTranslationProject->GetType() ==
                           Translation::TTranslationProject::TRANSLATION_PROJECT);
}

void TMainForm::DeleteLanguageActionUpdate(TObject* Sender) {
  // This first applies the shared conditions, then narrows them to a selected line. GetItemIndex()
  // is -1 when no line is selected.
  LanguagesEditableUpdate(Sender);
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(Action->GetEnabled() && LanguagesLB->GetItemIndex() >= 0);
}

void TMainForm::AddLanguageActionExecute(TObject* /*Sender*/) {
  // The execute handlers check the enabled state again, so the update handler's conditions hold
  // here too.
  if (!AddLanguageAction->GetEnabled())
    return;
  TRACK("TMainForm::AddLanguageActionExecute");
  // TComponentFree frees the dialog on every return, a cancel included.
  std::unique_ptr<TAddLangForm, TComponentFree> Dialog(new TAddLangForm(*MTranslationProject));
  if (Dialog->ShowModal() != mrOk)
    return;
  const std::string Code = Dialog->GetLanguage();
  // The language is appended at the end of both the project and the list, which keeps line i as
  // language i. Last relies on that.
  MTranslationProject->AddLanguage(Code);
  LanguagesLB->GetItems()->Add(Unicode::UTF8ToAnsi(LanguageCodes::GetLanguageName(Code)));
  const int Last = LanguagesLB->GetItems()->GetCount() - 1;
  // The tick copies the project's selected flag for the new language rather than setting one.
  LanguagesLB->SetChecked(Last, MTranslationProject->IsLanguageSelected(Last));
  LanguagesLB->SetItemIndex(Last);
}

void TMainForm::DeleteLanguageActionExecute(TObject* /*Sender*/) {
  if (!DeleteLanguageAction->GetEnabled())
    return;
  TRACK("TMainForm::DeleteLanguageActionExecute");
  const int Line = LanguagesLB->GetItemIndex();
  if (!AskYesNoQuestion(
          "Are you sure you want to delete the language '" +
              GetStringsItem(LanguagesLB->GetItems(), Line) +
              "'?\nAll translated strings for the language will also be deleted if you chose to "
              "proceed.",
          "Delete Language", false))
    return;
  const int Next = Line == LanguagesLB->GetItems()->GetCount() - 1 ? Line - 1 : Line;
  // Line is used as both the project's language index and the list's line.
  MTranslationProject->EraseLanguage(Line);
  LanguagesLB->GetItems()->Delete(Line);
  LanguagesLB->SetItemIndex(Next);
}

void TMainForm::SelectAllLanguagesActionExecute(TObject* /*Sender*/) {
  if (!SelectAllLanguagesAction->GetEnabled())
    return;
  // The loop runs over the project's count and ticks the same indexes in the list.
  for (int Index = 0; Index < MTranslationProject->LanguageCount(); ++Index) {
    MTranslationProject->SetLanguageSelected(Index, true);
    LanguagesLB->SetChecked(Index, true);
  }
}

void TMainForm::DeselectAllLanguagesActionExecute(TObject* /*Sender*/) {
  if (!DeselectAllLanguagesAction->GetEnabled())
    return;
  for (int Index = 0; Index < MTranslationProject->LanguageCount(); ++Index) {
    MTranslationProject->SetLanguageSelected(Index, false);
    LanguagesLB->SetChecked(Index, false);
  }
}

// The project's flags follow the whole list, line i being language i.
void TMainForm::LanguagesLBClickCheck(TObject* /*Sender*/) {
  // Unlike the property handlers, this one checks only that a project is loaded, not CanEdit().
  if (MTranslationProject.IsNull())
    return;
  const int Lines = LanguagesLB->GetItems()->GetCount();
  // All flags are rewritten, not just the clicked one. The smaller of the two counts bounds the
  // loop.
  for (int Index = 0; Index < MTranslationProject->LanguageCount() && Index < Lines; ++Index)
    MTranslationProject->SetLanguageSelected(Index, LanguagesLB->GetChecked(Index));
}

} // namespace Glossdesk
