#pragma once

#include <string>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// Asks for the text to search the project tree for and the fields to search.
// The program keeps one instance for its whole run, so the chosen mode and
// the history of search texts (newest first) last until it ends; nothing is
// stored between runs.
class TSearchForm : public ClassLib::TForm {
public:
  explicit TSearchForm(ClassLib::TComponent* AOwner);

  ClassLib::TLabel* SearchLabel = nullptr;
  ClassLib::TComboBox* SearchCB = nullptr;
  // The group of the four choices.
  ClassLib::TPanel* SearchInPanel = nullptr;
  ClassLib::TRadioButton* SearchIDRB = nullptr;
  ClassLib::TRadioButton* SearchTextRB = nullptr;
  ClassLib::TRadioButton* SearchCommentRB = nullptr;
  ClassLib::TRadioButton* SearchAllRB = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;

  // 0 identifiers, labels and types; 1 texts; 2 comments; 3 all fields.
  int GetSearchMode() const;
  // The text as typed, not trimmed.
  std::string GetSearchText() const;

  // The search text takes the focus, so the user types at once.
  void FormShow(ClassLib::TObject* Sender);
  // Records the text in the history (unless blank, or the newest entry
  // already) and closes with mrOk, also for a blank text.
  void OKBtnClick(ClassLib::TObject* Sender);

protected:
  ~TSearchForm() override;

private:
  void Design();
};

// The program's one search dialog, made at start-up and owned by the
// application.
extern TSearchForm* SearchForm;

} // namespace Glossdesk
