#pragma once

#include <string>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// Puts the program's picture (the resource "SPLASH_BITMAP") into Picture;
// false, with Picture unchanged, when the program holds none that loads.
bool LoadSplashBitmap(ClassLib::TPicture* Picture);
// The mail link of the about box: a new message to Address whose subject is
// Subject, both percent-encoded.
std::string MakeMailUrl(const std::string& Address, const std::string& Subject);

// The about box: the program's picture, its title with version, its build
// date and a contact that starts a new mail. Made, shown modally and freed for
// each use; Esc closes it.
class TAboutForm : public ClassLib::TForm {
public:
  TAboutForm();

  ClassLib::TImage* AboutImage = nullptr;
  ClassLib::TPanel* InfoPanel = nullptr;
  ClassLib::TLabel* ProductName = nullptr;
  ClassLib::TLabel* NoticeLabel = nullptr;
  ClassLib::TLabel* Comments = nullptr;
  ClassLib::TLabel* AuthorLabel = nullptr;
  ClassLib::TLabel* CompiledLabel = nullptr;

  // Opens the user's mail program on a new message to the contact address.
  void AuthorLabelClick(ClassLib::TObject* Sender);
  void FormKeyDown(ClassLib::TObject* Sender, ClassLib::WORD& Key, ClassLib::TShiftState Shift);

protected:
  ~TAboutForm() override;

private:
  void Design();
  void ShowProgram();
};

} // namespace Glossdesk
