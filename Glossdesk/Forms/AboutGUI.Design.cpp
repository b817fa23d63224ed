// The about box's design: its controls, their properties and layout, and the
// handlers their events are bound to (in AboutGUI.cpp).
#include "Glossdesk/Forms/AboutGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

using namespace ClassLib;

void TAboutForm::Design() {
  SetName("AboutForm");
  SetCaption("About");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(346);
  OnKeyDown = Bind(this, &TAboutForm::FormKeyDown);

  AboutImage = Create<TImage>(this, "AboutImage", this);
  AboutImage->SetBounds(0, 0, 420, 262);
  AboutImage->SetAutoSize(true);
  // The program's picture, its name in large letters.
  AboutImage->SetAccessibleName(GetProgramName());

  InfoPanel = Create<TPanel>(this, "InfoPanel", this);
  InfoPanel->SetAlign(alBottom);
  InfoPanel->SetHeight(84);
  InfoPanel->SetBevelOuter(bvNone);
  InfoPanel->SetColor(clWhite);

  ProductName = Create<TLabel>(this, "ProductName", InfoPanel);
  ProductName->SetBounds(8, 5, 400, 13);
  ProductName->GetFont()->SetStyle({fsBold});

  NoticeLabel = Create<TLabel>(this, "NoticeLabel", InfoPanel);
  NoticeLabel->SetBounds(8, 25, 400, 13);
  NoticeLabel->SetCaption(
      "A translation editor for the user interfaces of applications, by Calmora.");

  Comments = Create<TLabel>(this, "Comments", InfoPanel);
  Comments->SetBounds(8, 45, 37, 13);
  Comments->SetCaption("Author:");
  Comments->SetWordWrap(true);

  AuthorLabel = Create<TLabel>(this, "AuthorLabel", InfoPanel);
  AuthorLabel->SetBounds(48, 45, 360, 13);
  // The designed caption: a word-wrapped label sizes itself to its text when
  // loaded, and an empty one would wrap the contact's name word by word.
  AuthorLabel->SetCaption(GLOSSDESK_CONTACT_NAME);
  AuthorLabel->SetCursor(crHandPoint);
  AuthorLabel->GetFont()->SetColor(clBlue);
  AuthorLabel->GetFont()->SetStyle({fsUnderline});
  AuthorLabel->SetWordWrap(true);
  AuthorLabel->OnClick = Bind(this, &TAboutForm::AuthorLabelClick);

  CompiledLabel = Create<TLabel>(this, "CompiledLabel", InfoPanel);
  CompiledLabel->SetBounds(8, 65, 400, 13);
  CompiledLabel->SetCaption("Compiled:");
}

} // namespace Glossdesk
