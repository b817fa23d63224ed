// Editing in the main window, as far as the window's own menus need it: the
// upper-case switch of the identifier fields' menu. The change handlers of the
// pages come with the pages.
#include "Glossdesk/Forms/MainGUI.h"

#include "Glossdesk/Include/Cpp/Settings.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

void TMainForm::UseUpperCaseUnderscoreIDdsMItemClick(ClassLib::TObject* /*Sender*/) {
  TRACK("TMainForm::UseUpperCaseUnderscoreIDdsMItemClick");
  UseUpperCaseUnderscoreIDsMItem->SetChecked(!UseUpperCaseUnderscoreIDsMItem->GetChecked());
  MUpperCaseIDs = UseUpperCaseUnderscoreIDsMItem->GetChecked();
  MSettings->SetUppercaseIDs(MUpperCaseIDs);
}

} // namespace Glossdesk
