// The default-language dialog's design: its controls, their properties and
// layout.
#include "Platform/ClassLib/Controls.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"

namespace Glossdesk {

using namespace ClassLib;

void TSelectDefaultLangForm::Design() {
  SetName("SelectDefaultLangForm");
  SetCaption("Select Default Language");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poMainFormCenter);
  SetScaled(false);
  SetClientWidth(283);
  SetClientHeight(102);

  Label = Create<TLabel>(this, "Label", this);
  Label->SetBounds(8, 8, 267, 13);
  Label->SetCaption("Select default language for the new project:");

  LangCB = Create<TComboBox>(this, "LangCB", this);
  LangCB->SetBounds(8, 28, 267, 21);
  LangCB->SetStyle(csDropDownList);
  LangCB->SetTabOrder(0);

  OKBtn = Create<TButton>(this, "OKBtn", this);
  OKBtn->SetBounds(120, 68, 75, 25);
  OKBtn->SetCaption("&OK");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  OKBtn->SetTabOrder(1);

  CancelBtn = Create<TButton>(this, "CancelBtn", this);
  CancelBtn->SetBounds(200, 68, 75, 25);
  CancelBtn->SetCaption("&Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(2);
}

} // namespace Glossdesk
