/*
 * Decodes message-box flags into a TMessageBoxRequest and passes it to the installed handler, or
 * to a standard-error fallback while none is installed. The free Show and Ask functions build
 * flags and go through ApplicationMessageBox.
 */
#include "Include/Cpp/Utils/MessageBoxes.h"

#include <cstdio>

namespace Utils {

namespace {

// Null means the fallback answers; SetMessageBoxHandler swaps it.
AMessageBoxHandler* CurrentHandler = nullptr;

int Fallback(const TMessageBoxRequest& Request) {
  std::fprintf(stderr, "%s: %s\n", Request.Caption.c_str(), Request.Text.c_str());
  // Answers the default button: DefaultButton 0 gives IDYES, 1 gives IDNO.
  if (Request.Buttons == TMessageBoxButtons::YesNo)
    return Request.DefaultButton == 0 ? IDYES : IDNO;
  return IDOK;
}

} // namespace

TMessageBoxRequest MakeMessageBoxRequest(const std::string& Text, const std::string& Caption,
                                         unsigned Flags) {
  TMessageBoxRequest Request;
  Request.Text = Text;
  Request.Caption = Caption;
  Request.Flags = Flags;
  // Only the exact value MB_YESNO in the low four bits gives two buttons; any other gives OK.
  Request.Buttons = (Flags & 0xF) == MB_YESNO ? TMessageBoxButtons::YesNo : TMessageBoxButtons::OK;
  // An icon value not listed here gives no icon.
  switch (Flags & 0xF0) {
  case MB_ICONERROR:
    Request.Icon = TMessageBoxIcon::Error;
    break;
  case MB_ICONQUESTION:
    Request.Icon = TMessageBoxIcon::Question;
    break;
  case MB_ICONWARNING:
    Request.Icon = TMessageBoxIcon::Warning;
    break;
  case MB_ICONINFORMATION:
    Request.Icon = TMessageBoxIcon::Information;
    break;
  default:
    Request.Icon = TMessageBoxIcon::None;
  }
  const int ButtonCount = Request.Buttons == TMessageBoxButtons::YesNo ? 2 : 1;
  // MB_DEFBUTTON2 (0x100) gives 1: the second button, No, for YesNo; with OK's single button it
  // falls back to 0.
  const int Default = static_cast<int>((Flags & 0xF00) >> 8);
  Request.DefaultButton = Default < ButtonCount ? Default : 0;
  return Request;
}

AMessageBoxHandler* SetMessageBoxHandler(AMessageBoxHandler* Handler) {
  AMessageBoxHandler* Previous = CurrentHandler;
  CurrentHandler = Handler;
  return Previous;
}

int ApplicationMessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
  const TMessageBoxRequest Request = MakeMessageBoxRequest(Text, Caption, Flags);
  return CurrentHandler != nullptr ? CurrentHandler->MessageBox(Request) : Fallback(Request);
}

} // namespace Utils

void ShowErrorMessage(const std::string& Message, const std::string& Caption) {
  Utils::ApplicationMessageBox(Message, Caption, Utils::MB_OK | Utils::MB_ICONERROR);
}

void ShowWarningMessage(const std::string& Message, const std::string& Caption) {
  Utils::ApplicationMessageBox(Message, Caption, Utils::MB_OK | Utils::MB_ICONWARNING);
}

void ShowInformationMessage(const std::string& Message, const std::string& Caption) {
  Utils::ApplicationMessageBox(Message, Caption, Utils::MB_OK | Utils::MB_ICONINFORMATION);
}

bool AskYesNoQuestion(const std::string& Message, const std::string& Caption, bool YesIsDefault) {
  // Without YesIsDefault, No becomes the default button.
  const unsigned Flags = Utils::MB_YESNO | Utils::MB_ICONQUESTION |
                         (YesIsDefault ? 0u : static_cast<unsigned>(Utils::MB_DEFBUTTON2));
  // Any answer but IDYES, including a handler's unexpected value, counts as No.
  return Utils::ApplicationMessageBox(Message, Caption, Flags) == Utils::IDYES;
}
