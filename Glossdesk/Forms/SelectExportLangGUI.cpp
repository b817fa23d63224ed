/*
 * Offers the project's languages by name and returns the code of the one picked. The constructor
 * checks that the project has languages before the form is built, then designs the form and lists
 * the languages. Row i of the list box stands for the project's language i, and GetLanguage maps
 * the selection back to a code through that index.
 */
#include "Glossdesk/Forms/SelectExportLangGUI.h"

#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/StringUtils/Unicode.h"

namespace Glossdesk {

namespace {

// The export command offers the dialog only for a project with further
// languages. Checked before the form is made, so nothing is left half built.
ClassLib::TComponent* CheckLanguages(const Translation::TTranslationProject& MTranslationProject) {
  // Runs from the base-class initializer, so the check comes before any of the form is made.
  REQUIRE(MTranslationProject.LanguageCount() > 0, "MTranslationProject.LanguageCount()>0",
          "No lanuages has been added to the project.",
          "TSelectExportLangForm::TSelectExportLangForm");
  // The dialog gets no owner; whoever makes it frees it.
  return nullptr;
}

} // namespace

TSelectExportLangForm::TSelectExportLangForm(
    const Translation::TTranslationProject& TranslationProject)
    : ClassLib::TForm(CheckLanguages(TranslationProject)),
      MTranslationProject(&TranslationProject) {
  ReadResource([this] { Design(); });
  ShowLanguages();
}

TSelectExportLangForm::~TSelectExportLangForm() = default;

void TSelectExportLangForm::ShowLanguages() {
  ClassLib::TStrings* Items = LanguagesLB->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  // Names are added in the project's order, which keeps each row's index equal to its language's
  // index in the project.
  for (int Index = 0; Index < MTranslationProject->LanguageCount(); ++Index)
    Items->Add(Unicode::UTF8ToAnsi(
        LanguageCodes::GetLanguageName(MTranslationProject->GetLanguage(Index))));
  Items->EndUpdate();
  LanguagesLB->SetItemIndex(0);
}

std::string TSelectExportLangForm::GetLanguage() {
  // With no row selected, row 0 is chosen; the constructor's check guarantees that row exists.
  if (LanguagesLB->GetItemIndex() < 0)
    LanguagesLB->SetItemIndex(0);
  return MTranslationProject->GetLanguage(LanguagesLB->GetItemIndex());
}

} // namespace Glossdesk
