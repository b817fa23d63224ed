#include "Glossdesk/Forms/SearchGUI.h"

#include <algorithm>

namespace Glossdesk {

namespace {

// Whether nothing is left of Text once blanks and control characters are
// taken from its ends.
bool IsBlank(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(),
                     [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

} // namespace

TSearchForm* SearchForm = nullptr;

TSearchForm::TSearchForm(ClassLib::TComponent* AOwner) : ClassLib::TForm(AOwner) {
  ReadResource([this] { Design(); });
}

TSearchForm::~TSearchForm() {
  if (SearchForm == this)
    SearchForm = nullptr;
}

int TSearchForm::GetSearchMode() const {
  if (SearchIDRB->GetChecked())
    return 0;
  if (SearchTextRB->GetChecked())
    return 1;
  if (SearchCommentRB->GetChecked())
    return 2;
  return 3;
}

std::string TSearchForm::GetSearchText() const {
  return SearchCB->GetText();
}

void TSearchForm::FormShow(ClassLib::TObject* Sender) {
  SetActiveControl(SearchCB);
}

void TSearchForm::OKBtnClick(ClassLib::TObject* Sender) {
  const std::string Text = SearchCB->GetText();
  ClassLib::TStrings* History = SearchCB->GetItems();
  if (!IsBlank(Text) && (History->GetCount() == 0 || History->Get(0) != Text)) {
    History->Insert(0, Text);
    // The list's change may take the field's text along; it stays as typed.
    if (SearchCB->GetText() != Text)
      SearchCB->SetText(Text);
  }
  SetModalResult(ClassLib::mrOk);
}

} // namespace Glossdesk
