// The default-language dialog's design: its controls, their properties and
// layout.
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

// Sets up the form and makes its label, drop-down list, OK and Cancel, each owned and parented by
// Form, then returns them. The list, OK and Cancel take tab orders 0, 1 and 2.
TLanguagePickerControls DesignLanguagePicker(TForm* Form, const std::string& Name,
                                             const std::string& Caption,
                                             const std::string& Prompt) {
  Form->SetName(Name);
  Form->SetCaption(Caption);
  Form->SetBorderStyle(bsDialog);
  Form->SetBorderIcons({biSystemMenu});
  Form->SetPosition(poMainFormCenter);
  Form->SetScaled(false);
  Form->SetClientWidth(283);
  Form->SetClientHeight(102);

  // Value-initialised, so every control pointer starts null.
  TLanguagePickerControls Controls{};
  Controls.Label = Create<TLabel>(Form, "Label", Form);
  Controls.Label->SetBounds(8, 8, 267, 13);
  Controls.Label->SetCaption(Prompt);

  Controls.LangCB = Create<TComboBox>(Form, "LangCB", Form);
  Controls.LangCB->SetBounds(8, 28, 267, 21);
  // A drop-down list only allows picking one of the listed names, so its text is always a name
  // that FillLanguageComboBox added.
  Controls.LangCB->SetStyle(csDropDownList);
  Controls.LangCB->SetTabOrder(0);
  Controls.Label->SetFocusControl(Controls.LangCB);

  Controls.OKBtn = Create<TButton>(Form, "OKBtn", Form);
  Controls.OKBtn->SetBounds(120, 68, 75, 25);
  Controls.OKBtn->SetCaption("&OK");
  Controls.OKBtn->SetDefault(true);
  // OK gets no modal result here; each dialog that uses this design sets its own, as Design does
  // below.
  Controls.OKBtn->SetTabOrder(1);

  Controls.CancelBtn = Create<TButton>(Form, "CancelBtn", Form);
  Controls.CancelBtn->SetBounds(200, 68, 75, 25);
  Controls.CancelBtn->SetCaption("&Cancel");
  Controls.CancelBtn->SetCancel(true);
  // Cancel closes with mrCancel, whether clicked or through Esc.
  Controls.CancelBtn->SetModalResult(mrCancel);
  Controls.CancelBtn->SetTabOrder(2);
  return Controls;
}

void TSelectDefaultLangForm::Design() {
  const TLanguagePickerControls Controls =
      DesignLanguagePicker(this, "SelectDefaultLangForm", "Select Default Language",
                           "Select default language for the new project:");
  Label = Controls.Label;
  LangCB = Controls.LangCB;
  OKBtn = Controls.OKBtn;
  CancelBtn = Controls.CancelBtn;
  // The shared design leaves OK without a modal result; this makes it close the dialog with mrOk.
  OKBtn->SetModalResult(mrOk);
}

} // namespace Glossdesk
