#pragma once

#include <string>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// Fills ComboBox with the English names of every language of the code table,
// sorted, and selects the one of Code (letter case ignored); the first name
// when no name has that code.
void FillLanguageComboBox(ClassLib::TComboBox* ComboBox, const std::string& Code);

// The design that the two language pickers share: a dialog-border form of
// 283 x 102 with Prompt above the list of languages, and OK and Cancel.
struct TLanguagePickerControls {
  ClassLib::TLabel* Label;
  ClassLib::TComboBox* LangCB;
  ClassLib::TButton* OKBtn;
  ClassLib::TButton* CancelBtn;
};
TLanguagePickerControls DesignLanguagePicker(ClassLib::TForm* Form, const std::string& Name,
                                             const std::string& Caption, const std::string& Prompt);
// The code of the language whose name stands at Index of ComboBox.
std::string GetComboBoxLanguage(ClassLib::TComboBox* ComboBox, int Index);

// Asks for the default language of a new project; English is offered first.
// Made without owner by the command that needs it, shown modally, read with
// GetLanguage after mrOk, and freed by that command.
class TSelectDefaultLangForm : public ClassLib::TForm {
public:
  TSelectDefaultLangForm();

  ClassLib::TLabel* Label = nullptr;
  ClassLib::TComboBox* LangCB = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;

  // The code of the language chosen.
  std::string GetLanguage() const;

protected:
  ~TSelectDefaultLangForm() override;

private:
  void Design();
};

} // namespace Glossdesk
