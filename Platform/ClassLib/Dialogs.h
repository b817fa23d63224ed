#pragma once

#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"

namespace ClassLib {

// The button sets and answers of the application's message box beyond those
// that the base library names.
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

// The answers that the buttons of a box give, left to right, from its flags.
std::vector<int> MessageBoxAnswers(unsigned Flags);
// The answer of the default button (MB_DEFBUTTON1..3 within the box's set).
int DefaultMessageBoxAnswer(unsigned Flags);
// The answer that Esc and the close button give; 0 when the box has none.
int EscapeMessageBoxAnswer(unsigned Flags);

class TCustomForm;

// The form that a message box shown now belongs to, and is centred on: the
// modal form on top, else the main form, else the active form; null when
// none shows.
TCustomForm* MessageBoxOwner();

// The application's message box over Qt, installed by TApplication.
class TQtMessageBoxes : public Utils::AMessageBoxHandler {
public:
  int MessageBox(const Utils::TMessageBoxRequest& Request) override;
};

} // namespace ClassLib

#include "Platform/ClassLib/Dialogs.Files.h"
