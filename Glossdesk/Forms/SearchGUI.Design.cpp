// The search dialog's design: its controls, their properties and layout, and
// the handlers their events are bound to (in SearchGUI.cpp).
#include "Glossdesk/Forms/SearchGUI.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/ExtCtrls.h"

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

  // One group, the four on a panel of their own that shows nothing but
  // them: a screen reader hears them as the choices of one named group, in
  // their order, before the buttons, as Tab and the arrows go.
  SearchInPanel = Create<TPanel>(this, "SearchInPanel", this);
  SearchInPanel->SetBounds(8, 52, 212, 72);
  SearchInPanel->SetBevelOuter(bvNone);
  SearchInPanel->SetCaption("");
  SearchInPanel->SetAccessibleName("Search in");
  SearchInPanel->SetTabOrder(1);

  SearchIDRB = Create<TRadioButton>(this, "SearchIDRB", SearchInPanel);
  SearchIDRB->SetBounds(0, 0, 212, 17);
  SearchIDRB->SetCaption("Search in ID, Label and Type");
  SearchIDRB->SetChecked(true);
  SearchIDRB->SetTabOrder(0);

  SearchTextRB = Create<TRadioButton>(this, "SearchTextRB", SearchInPanel);
  SearchTextRB->SetBounds(0, 18, 212, 17);
  SearchTextRB->SetCaption("Search in text");
  SearchTextRB->SetTabOrder(1);

  SearchCommentRB = Create<TRadioButton>(this, "SearchCommentRB", SearchInPanel);
  SearchCommentRB->SetBounds(0, 36, 212, 17);
  SearchCommentRB->SetCaption("Search in comment");
  SearchCommentRB->SetTabOrder(2);

  SearchAllRB = Create<TRadioButton>(this, "SearchAllRB", SearchInPanel);
  SearchAllRB->SetBounds(0, 54, 212, 17);
  SearchAllRB->SetCaption("Search in all fields");
  SearchAllRB->SetTabOrder(3);

  OKBtn = Create<TButton>(this, "OKBtn", this);
  OKBtn->SetBounds(64, 128, 75, 25);
  OKBtn->SetAnchors({akRight, akBottom});
  OKBtn->SetCaption("&OK");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  OKBtn->SetTabOrder(2);
  OKBtn->OnClick = Bind(this, &TSearchForm::OKBtnClick);

  CancelBtn = Create<TButton>(this, "CancelBtn", this);
  CancelBtn->SetBounds(145, 128, 75, 25);
  CancelBtn->SetAnchors({akRight, akBottom});
  CancelBtn->SetCaption("&Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(3);
}

} // namespace Glossdesk
