/*
 * Builds the about box. The constructor lays out the controls through Design, and ShowProgram then
 * fills in the title, build date and contact. ShowProgram also loads the program's picture and
 * sizes the window to the picture plus the info panel below it. Clicking the contact opens a
 * mailto link whose subject is the title and build date, and Esc closes the form.
 */
#include "Glossdesk/Forms/AboutGUI.h"

#include <algorithm>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Platform/System/Shell/ShellOpen.h"

namespace Glossdesk {

namespace {

// Text with every byte but the unreserved characters (and those of Keep)
// written as "%" and two hexadecimal digits.
std::string PercentEncoded(const std::string& Text, const std::string& Keep) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Result;
  for (const char C : Text) {
    // The cast keeps bytes from 0x80 upward positive, so 0xC3 becomes "%C3" and a space (0x20)
    // becomes "%20".
    const auto Byte = static_cast<unsigned char>(C);
    if ((Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z') ||
        (Byte >= '0' && Byte <= '9') || C == '-' || C == '.' || C == '_' || C == '~' ||
        Keep.find(C) != std::string::npos) {
      Result += C;
    } else {
      Result += '%';
      Result += Digits[Byte >> 4];
      Result += Digits[Byte & 15];
    }
  }
  return Result;
}

} // namespace

// The picture is first decoded into a temporary, so an invalid graphic leaves Picture as it was.
bool LoadSplashBitmap(ClassLib::TPicture* Picture) {
  std::string Bytes;
  if (!ClassLib::FindProgramResource("SPLASH_BITMAP", Bytes))
    return false;
  try {
    ClassLib::TPicture Loaded;
    Loaded.LoadFromBytes(Bytes.data(), Bytes.size());
    Picture->Assign(Loaded);
    return true;
  } catch (const ClassLib::EInvalidGraphic&) {
    return false;
  }
}

std::string MakeMailUrl(const std::string& Address, const std::string& Subject) {
  // Only '@' is kept in the address. The subject keeps no reserved character, so '&' or '=' in it
  // become "%26" and "%3D" and cannot break the query.
  return "mailto:" + PercentEncoded(Address, "@") + "?subject=" + PercentEncoded(Subject, "");
}

TAboutForm::TAboutForm() : ClassLib::TForm(nullptr) {
  ReadResource([this] { Design(); });
  ShowProgram();
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::ShowProgram() {
  CompiledLabel->SetCaption("Date of production: " + GetBuildDate());
  ProductName->SetCaption(GetProgramTitle());
  AuthorLabel->SetCaption(GLOSSDESK_CONTACT_NAME);
  // The system's font can make "Author:" wider than its designed place.
  AuthorLabel->SetLeft(
      std::max(AuthorLabel->GetLeft(), Comments->GetLeft() + Comments->GetWidth() + 4));
  LoadSplashBitmap(AboutImage->GetPicture());
  // With a 420 by 262 picture and the 84-high panel, the client area becomes 420 by 346, which
  // matches the designed size.
  AboutImage->SetLeft(0);
  AboutImage->SetTop(0);
  SetClientWidth(AboutImage->GetWidth());
  SetClientHeight(AboutImage->GetHeight() + InfoPanel->GetHeight());
}

void TAboutForm::AuthorLabelClick(ClassLib::TObject* Sender) {
  Platform::ShellOpenUrl(
      MakeMailUrl(GLOSSDESK_CONTACT_EMAIL, GetProgramTitle() + " " + GetBuildDate()));
}

void TAboutForm::FormKeyDown(ClassLib::TObject* Sender, ClassLib::WORD& Key,
                             ClassLib::TShiftState Shift) {
  if (Key == ClassLib::VK_ESCAPE)
    Close();
}

} // namespace Glossdesk
