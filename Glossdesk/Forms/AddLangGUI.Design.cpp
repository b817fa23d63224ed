// The add-language dialog's design: its controls, their properties and
// layout, and the handler of OK (in AddLangGUI.cpp).
#include "Glossdesk/Forms/AddLangGUI.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

void TAddLangForm::Design() {
  SetName("AddLangForm");
  SetCaption("Add Language");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poMainFormCenter);
  SetScaled(false);
  SetClientWidth(283);
  SetClientHeight(102);

  Label = Create<TLabel>(this, "Label", this);
  Label->SetBounds(8, 8, 267, 13);
  Label->SetCaption("Select language to add:");

  LangCB = Create<TComboBox>(this, "LangCB", this);
  LangCB->SetBounds(8, 28, 267, 21);
  LangCB->SetStyle(csDropDownList);
  LangCB->SetTabOrder(0);

  // No modal result: OKBtnClick closes the dialog only for a new language.
  OKBtn = Create<TButton>(this, "OKBtn", this);
  OKBtn->SetBounds(120, 68, 75, 25);
  OKBtn->SetCaption("&OK");
  OKBtn->SetDefault(true);
  OKBtn->SetTabOrder(1);
  OKBtn->OnClick = Bind(this, &TAddLangForm::OKBtnClick);

  CancelBtn = Create<TButton>(this, "CancelBtn", this);
  CancelBtn->SetBounds(200, 68, 75, 25);
  CancelBtn->SetCaption("&Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(2);
}

} // namespace Glossdesk
