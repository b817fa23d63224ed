// The add-language dialog's design: its controls, their properties and
// layout, and the handler of OK (in AddLangGUI.cpp).
#include "Glossdesk/Forms/AddLangGUI.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

void TAddLangForm::Design() {
  const TLanguagePickerControls Controls =
      DesignLanguagePicker(this, "AddLangForm", "Add Language", "Select language to add:");
  Label = Controls.Label;
  LangCB = Controls.LangCB;
  OKBtn = Controls.OKBtn;
  CancelBtn = Controls.CancelBtn;
  // No modal result: OKBtnClick closes the dialog only for a new language.
  OKBtn->OnClick = Bind(this, &TAddLangForm::OKBtnClick);
}

} // namespace Glossdesk
