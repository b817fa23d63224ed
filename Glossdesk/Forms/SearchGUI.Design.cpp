// The search dialog's design: its controls, their properties and layout, and
// the handlers their events are bound to (in SearchGUI.cpp).
#include "Glossdesk/Forms/SearchGUI.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

void TSearchForm::Design() {
  SetName("SearchForm");
  SetCaption("Search");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poMainFormCenter);
  SetScaled(false);
  SetClientWidth(228);
  SetClientHeight(158);
  OnShow = Bind(this, &TSearchForm::FormShow);

  SearchLabel = Create<TLabel>(this, "SearchLabel", this);
  SearchLabel->SetBounds(8, 8, 212, 13);
  SearchLabel->SetCaption("Search for:");

  SearchCB = Create<TComboBox>(this, "SearchCB", this);
  SearchCB->SetBounds(8, 24, 212, 21);
  SearchCB->SetAnchors({akLeft, akTop, akRight});
  SearchCB->SetTabOrder(0);
  SearchLabel->SetFocusControl(SearchCB);

  // One group: the four share the form as their parent.
  SearchIDRB = Create<TRadioButton>(this, "SearchIDRB", this);
  SearchIDRB->SetBounds(8, 52, 212, 17);
  SearchIDRB->SetCaption("Search in ID, Label and Type");
  SearchIDRB->SetChecked(true);
  SearchIDRB->SetTabOrder(1);

  SearchTextRB = Create<TRadioButton>(this, "SearchTextRB", this);
  SearchTextRB->SetBounds(8, 70, 212, 17);
  SearchTextRB->SetCaption("Search in text");
  SearchTextRB->SetTabOrder(2);

  SearchCommentRB = Create<TRadioButton>(this, "SearchCommentRB", this);
  SearchCommentRB->SetBounds(8, 88, 212, 17);
  SearchCommentRB->SetCaption("Search in comment");
  SearchCommentRB->SetTabOrder(3);

  OKBtn = Create<TButton>(this, "OKBtn", this);
  OKBtn->SetBounds(64, 128, 75, 25);
  OKBtn->SetAnchors({akRight, akBottom});
  OKBtn->SetCaption("&OK");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  OKBtn->SetTabOrder(4);
  OKBtn->OnClick = Bind(this, &TSearchForm::OKBtnClick);

  CancelBtn = Create<TButton>(this, "CancelBtn", this);
  CancelBtn->SetBounds(145, 128, 75, 25);
  CancelBtn->SetAnchors({akRight, akBottom});
  CancelBtn->SetCaption("&Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(5);

  SearchAllRB = Create<TRadioButton>(this, "SearchAllRB", this);
  SearchAllRB->SetBounds(8, 106, 212, 17);
  SearchAllRB->SetCaption("Search in all fields");
  SearchAllRB->SetTabOrder(6);
}

} // namespace Glossdesk
