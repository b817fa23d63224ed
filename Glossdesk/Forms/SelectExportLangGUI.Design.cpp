// The export-language dialog's design: its controls, their properties and
// layout.
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

// Sets up the form and makes its label, list box, OK and Cancel; both buttons carry a modal
// result, so closing needs no handler.
void TSelectExportLangForm::Design() {
  SetName("SelectExportLangForm");
  SetCaption("Export Translator's File");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poMainFormCenter);
  SetScaled(false);
  SetClientWidth(253);
  SetClientHeight(235);

  Label = Create<TLabel>(this, "Label", this);
  Label->SetBounds(8, 8, 237, 13);
  Label->SetCaption("Select language to export:");

  LanguagesLB = Create<TListBox>(this, "LanguagesLB", this);
  LanguagesLB->SetBounds(8, 28, 237, 162);
  // The list is anchored on all four sides and the buttons on the right and bottom, so the buttons
  // stay below the list.
  LanguagesLB->SetAnchors({akLeft, akTop, akRight, akBottom});
  // Tab order runs OK (0), Cancel (1), then the list (2).
  LanguagesLB->SetTabOrder(2);
  // The label hands its focus to the list of languages.
  Label->SetFocusControl(LanguagesLB);

  OKBtn = Create<TButton>(this, "OKBtn", this);
  OKBtn->SetBounds(90, 202, 75, 25);
  OKBtn->SetAnchors({akRight, akBottom});
  OKBtn->SetCaption("&OK");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  OKBtn->SetTabOrder(0);

  CancelBtn = Create<TButton>(this, "CancelBtn", this);
  CancelBtn->SetBounds(170, 202, 75, 25);
  CancelBtn->SetAnchors({akRight, akBottom});
  CancelBtn->SetCaption("&Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(1);
}

} // namespace Glossdesk
