/*
 * The constructor builds the language picker and preselects English. OKBtnClick checks the chosen
 * code against the project. For a new language it sets mrOk, which closes the modal dialog.
 * Otherwise it warns and leaves the dialog open.
 */
#include "Glossdesk/Forms/AddLangGUI.h"

#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Forms/StringsItem.h"
#include "Include/Cpp/Utils/MessageBoxes.h"

namespace Glossdesk {

TAddLangForm::TAddLangForm(const Translation::TTranslationProject& TranslationProject)
    : ClassLib::TForm(nullptr), MTranslationProject(&TranslationProject) {
  ReadResource([this] { Design(); });
  FillLanguageComboBox(LangCB, "EN");
}

TAddLangForm::~TAddLangForm() = default;

std::string TAddLangForm::GetLanguage() const {
  // The code is read from the selected item of the combo box at the time of the call.
  return GetComboBoxLanguage(LangCB, LangCB->GetItemIndex());
}

void TAddLangForm::OKBtnClick(ClassLib::TObject* Sender) {
  if (!MTranslationProject->ContainsLanguage(GetLanguage())) {
    SetModalResult(ClassLib::mrOk);
    return;
  }
  ::ShowWarningMessage("The language '" +
                           GetStringsItem(LangCB->GetItems(), LangCB->GetItemIndex()) +
                           "' already exists in the project.",
                       "Invalid Selection");
  // The user picks another language next, whichever control closed the box.
  SetActiveControl(LangCB);
}

} // namespace Glossdesk
