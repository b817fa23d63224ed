#pragma once

#include <string>

#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// Asks for the second language of a translator's file: one of the project's
// further languages, listed in the project's order, the first selected.
// Made without owner for a project that has further languages (one without is
// a broken precondition), shown modally, read with GetLanguage after mrOk.
class TSelectExportLangForm : public ClassLib::TForm {
public:
  // The project is not owned and must outlive the dialog.
  explicit TSelectExportLangForm(const Translation::TTranslationProject& TranslationProject);

  ClassLib::TLabel* Label = nullptr;
  ClassLib::TListBox* LanguagesLB = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;

  // The code of the language chosen; with none selected, the first is
  // selected first.
  std::string GetLanguage();

protected:
  ~TSelectExportLangForm() override;

private:
  void Design();
  void ShowLanguages();

  const Translation::TTranslationProject* MTranslationProject;
};

} // namespace Glossdesk
