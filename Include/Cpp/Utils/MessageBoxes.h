#pragma once

#include <string>

namespace Utils {

// Message-box flags as the application's message box takes them.
enum : unsigned {
  MB_OK = 0x0,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
};

// What the box returns.
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

enum class TMessageBoxIcon { None, Error, Warning, Information, Question };
enum class TMessageBoxButtons { OK, YesNo };

// One request, decoded from the flags.
struct TMessageBoxRequest {
  std::string Text;
  std::string Caption;
  unsigned Flags = 0;
  TMessageBoxIcon Icon = TMessageBoxIcon::None;
  TMessageBoxButtons Buttons = TMessageBoxButtons::OK;
  int DefaultButton = 0; // zero-based index among Buttons
};

TMessageBoxRequest MakeMessageBoxRequest(const std::string& Text, const std::string& Caption,
                                         unsigned Flags);

// The application's modal message box. The GUI layer installs the real one;
// tests install a scripted one.
class AMessageBoxHandler {
public:
  virtual ~AMessageBoxHandler() = default;
  // Shows the box modally and returns the button chosen (IDOK, IDYES, IDNO).
  virtual int MessageBox(const TMessageBoxRequest& Request) = 0;
};

// Installs Handler (not owned); returns the one it replaces. Null restores
// the fallback, which writes the box to standard error and answers as if
// Enter had been pressed.
AMessageBoxHandler* SetMessageBoxHandler(AMessageBoxHandler* Handler);

// Shows Text with Caption through the installed handler.
int ApplicationMessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);

} // namespace Utils

void ShowErrorMessage(const std::string& Message, const std::string& Caption);
void ShowWarningMessage(const std::string& Message, const std::string& Caption);
void ShowInformationMessage(const std::string& Message, const std::string& Caption);
// True when the user chose Yes; YesIsDefault makes Yes the default button.
bool AskYesNoQuestion(const std::string& Message, const std::string& Caption, bool YesIsDefault);
