#pragma once

#include <string>

#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// Asks for a further language of the project; English is offered first. OK
// closes the dialog only for a language that the project does not hold yet,
// as its default or a further language; for one it holds, a warning says so
// and the dialog stays. Made without owner, shown modally, read with
// GetLanguage after mrOk, freed by the command.
class TAddLangForm : public ClassLib::TForm {
public:
  // The project is not owned and must outlive the dialog.
  explicit TAddLangForm(const Translation::TTranslationProject& TranslationProject);

  ClassLib::TLabel* Label = nullptr;
  ClassLib::TComboBox* LangCB = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;

  // The code of the language chosen.
  std::string GetLanguage() const;
  void OKBtnClick(ClassLib::TObject* Sender);

protected:
  ~TAddLangForm() override;

private:
  void Design();

  const Translation::TTranslationProject* MTranslationProject;
};

} // namespace Glossdesk
