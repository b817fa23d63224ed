/*
 * Fills a combo box with language names and maps the chosen name back to its language code, for
 * any dialog built on the shared language picker. TSelectDefaultLangForm builds its controls
 * through Design, then fills its list with English preselected, and GetLanguage reads the code of
 * whatever name is selected. The name list and the names-to-code lookup both come from
 * LanguageCodes, so a row's text is enough to recover its code.
 */
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"

#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"

namespace Glossdesk {

void FillLanguageComboBox(ClassLib::TComboBox* ComboBox, const std::string& Code) {
  const std::vector<TUnicode> Names = LanguageCodes::GetLanguageNames();
  const std::string WantedCode = StringUtils::UpperCase(Code);
  // Starting at 0 means a code that no name carries selects the first name; if several names carry
  // the wanted code, the last one in the list wins.
  int Selected = 0;
  ClassLib::TStrings* Items = ComboBox->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  for (std::size_t Index = 0; Index < Names.size(); ++Index) {
    // Both sides are upper-cased, so "en" and "EN" select the same name.
    if (StringUtils::UpperCase(LanguageCodes::GetLanguageCode(Names[Index])) == WantedCode)
      Selected = static_cast<int>(Index);
    Items->Add(Unicode::UTF8ToAnsi(Names[Index]));
  }
  Items->EndUpdate();
  ComboBox->SetItemIndex(Selected);
}

std::string GetComboBoxLanguage(ClassLib::TComboBox* ComboBox, int Index) {
  ClassLib::TStrings* Items = ComboBox->GetItems();
  // An out-of-range index, such as -1 while nothing is selected, yields an empty text rather than
  // reading past the list.
  const std::string Text =
      Index >= 0 && Index < Items->GetCount() ? Items->Get(Index) : std::string();
  // Made a model text, it is checked to be valid UTF-8 (EUnicodeError).
  return LanguageCodes::GetLanguageCode(TUnicode(Unicode::AnsiToUTF8(Text)));
}

TSelectDefaultLangForm::TSelectDefaultLangForm() : ClassLib::TForm(nullptr) {
  ReadResource([this] { Design(); });
  // Runs after Design, because LangCB only exists once Design has made it.
  FillLanguageComboBox(LangCB, "EN");
}

TSelectDefaultLangForm::~TSelectDefaultLangForm() = default;

std::string TSelectDefaultLangForm::GetLanguage() const {
  return GetComboBoxLanguage(LangCB, LangCB->GetItemIndex());
}

} // namespace Glossdesk
