// Links between items: the target typed into a link field (stored at every
// keystroke that names an allowed target, refused in red otherwise) or chosen
// in the link dialog of its kind.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/MainGUI.Edit_p.h"

#include <memory>
#include <string>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// The typed text without the characters of code 32 or lower at either end.
std::string TrimControls(const std::string& Text) {
  std::size_t Begin = 0;
  std::size_t End = Text.size();
  while (Begin < End && static_cast<unsigned char>(Text[Begin]) <= 32)
    ++Begin;
  while (End > Begin && static_cast<unsigned char>(Text[End - 1]) <= 32)
    --End;
  return Text.substr(Begin, End - Begin);
}

// A typed text or message identifier as the project's containment tests
// read it (no-break spaces at the ends dropped too), so that the look-up
// that follows a passed test always finds the item.
std::string TypedIdentifier(const std::string& Text) {
  return StringUtils::Trim(TrimControls(Text));
}

} // namespace

void TMainForm::BindLinkEvents() {
  ComponentLinkEdit->OnChange = Bind(this, &TMainForm::ComponentLinkEditChange);
  TextLinkEdit->OnChange = Bind(this, &TMainForm::TextLinkEditChange);
  MessageTitleLinkEdit->OnChange = Bind(this, &TMainForm::MessageTitleLinkEditChange);
  MessageMessageLinkEdit->OnChange = Bind(this, &TMainForm::MessageMessageLinkEditChange);
  SelectComponentLinkBtn->OnClick = Bind(this, &TMainForm::SelectComponentLinkBtnClick);
  SelectTextLinkBtn->OnClick = Bind(this, &TMainForm::SelectTextLinkBtnClick);
  SelectMessageTitleLinkBtn->OnClick = Bind(this, &TMainForm::SelectMessageTitleLinkBtnClick);
  SelectMessageMessageLinkBtn->OnClick = Bind(this, &TMainForm::SelectMessageMessageLinkBtnClick);
}

// ---- Typed links --------------------------------------------------------------------

// "Form:Component" names a component of another form; a component
// identifier alone one of the component's own form. Neither part is trimmed.
void TMainForm::ComponentLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TComponentPointer Component = GetSelectedComponent();
  const std::string Text = TrimControls(ComponentLinkEdit->GetText());
  if (Text.empty()) {
    Component->SetLink(-1);
    ProjectView->Repaint();
  } else {
    Translation::TFormPointer Form;
    std::string ComponentID = Text;
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos)
      Form = GetSelectedComponentForm();
    else {
      const std::string FormID = Text.substr(0, Colon);
      ComponentID = Text.substr(Colon + 1);
      if (MTranslationProject->ContainsForm(FormID))
        Form = MTranslationProject->GetForm(FormID);
    }
    Translation::TComponentPointer Target;
    if (!Form.IsNull() && Form->ContainsComponent(ComponentID))
      Target = Form->GetComponent(ComponentID);
    if (Target.IsNull() || Target->HasLink() || Target->GetIDRef() == Component->GetIDRef())
      ComponentLinkEdit->GetFont()->SetColor(clRed);
    else {
      Component->SetLink(Target->GetIDRef());
      ComponentLinkEdit->GetFont()->SetColor(clWindowText);
      RemoveFromNewComponents();
      ProjectView->Repaint();
    }
  }
  ShowComponentPage(false);
}

void TMainForm::TextLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TTextPointer Text = GetSelectedText();
  const std::string ID = TypedIdentifier(TextLinkEdit->GetText());
  if (ID.empty()) {
    Text->SetLink(-1);
    ProjectView->Repaint();
  } else {
    Translation::TTextPointer Target;
    if (MTranslationProject->ContainsText(ID))
      Target = GetTextFromID(*MTranslationProject, ID);
    if (Target.IsNull() || Target->HasLink() || Target->GetIDRef() == Text->GetIDRef())
      TextLinkEdit->GetFont()->SetColor(clRed);
    else {
      Text->SetLink(Target->GetIDRef());
      TextLinkEdit->GetFont()->SetColor(clWindowText);
      ProjectView->Repaint();
    }
  }
  ShowTextPage(false);
}

void TMainForm::MessageTitleLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessagePointer Message = GetSelectedMessage();
  const std::string ID = TypedIdentifier(MessageTitleLinkEdit->GetText());
  if (ID.empty()) {
    Message->SetTitleLink(-1);
    ProjectView->Repaint();
  } else {
    Translation::TMessagePointer Target;
    if (MTranslationProject->ContainsMessage(ID))
      Target = GetMessageFromID(*MTranslationProject, ID);
    if (Target.IsNull() || Target->HasTitleLink() || Target->GetIDRef() == Message->GetIDRef())
      MessageTitleLinkEdit->GetFont()->SetColor(clRed);
    else {
      Message->SetTitleLink(Target->GetIDRef());
      MessageTitleLinkEdit->GetFont()->SetColor(clWindowText);
      ProjectView->Repaint();
    }
  }
  RefillMessageTexts();
  UpdateMessageTitleLinkState();
}

void TMainForm::MessageMessageLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessagePointer Message = GetSelectedMessage();
  const std::string ID = TypedIdentifier(MessageMessageLinkEdit->GetText());
  if (ID.empty()) {
    Message->SetMessageLink(-1);
    ProjectView->Repaint();
  } else {
    Translation::TMessagePointer Target;
    if (MTranslationProject->ContainsMessage(ID))
      Target = GetMessageFromID(*MTranslationProject, ID);
    if (Target.IsNull() || Target->HasMessageLink() || Target->GetIDRef() == Message->GetIDRef())
      MessageMessageLinkEdit->GetFont()->SetColor(clRed);
    else {
      Message->SetMessageLink(Target->GetIDRef());
      MessageMessageLinkEdit->GetFont()->SetColor(clWindowText);
      ProjectView->Repaint();
    }
  }
  RefillMessageTexts();
  UpdateMessageMessageLinkState();
}

// A field that showed a former target's text would otherwise be stored as
// the message's own at the user's next keystroke in it.
void TMainForm::RefillMessageTexts() {
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstMessagePointer Message = GetSelectedMessage();
  const Translation::TTranslationProject& Project = *MTranslationProject;
  Translation::TConstMessagePointer TitleSource =
      Message->HasTitleLink() ? Project.GetMessageFromIDRef(Message->GetTitleLink()) : Message;
  Translation::TConstMessagePointer MessageSource =
      Message->HasMessageLink() ? Project.GetMessageFromIDRef(Message->GetMessageLink()) : Message;
  MessageTitleEdit->SetText(Unicode::UTF8ToAnsi(TitleSource->GetTitle("")));
  MessageMessageEdit->SetText(Unicode::UTF8ToAnsi(MessageSource->GetMessage("")));
}

// ---- Link dialogs ---------------------------------------------------------------------

void TMainForm::SelectComponentLinkBtnClick(TObject* /*Sender*/) {
  TRACK("TMainForm::SelectComponentLinkBtnClick");
  std::unique_ptr<TSelectComponentLinkForm, TComponentFree> Dialog(
      new TSelectComponentLinkForm(GetProject(), GetSelectedComponent(), GlobalsModule->RegistryKey));
  if (Dialog->ShowModal() != mrOk)
    return;
  RemoveFromNewComponents();
  ShowComponentPage(true);
  ProjectView->Repaint();
}

void TMainForm::SelectTextLinkBtnClick(TObject* /*Sender*/) {
  TRACK("TMainForm::SelectTextLinkBtnClick");
  std::unique_ptr<TSelectTextLinkForm, TComponentFree> Dialog(
      new TSelectTextLinkForm(GetProject(), GetSelectedText(), GlobalsModule->RegistryKey));
  if (Dialog->ShowModal() != mrOk)
    return;
  ShowTextPage(true);
  ProjectView->Repaint();
}

void TMainForm::SelectMessageTitleLinkBtnClick(TObject* /*Sender*/) {
  TRACK("TMainForm::SelectMessageTitleLinkBtnClick");
  std::unique_ptr<TSelectMessageLinkForm, TComponentFree> Dialog(
      new TSelectMessageLinkForm(GetProject(), GetSelectedMessage(), true, GlobalsModule->RegistryKey));
  if (Dialog->ShowModal() != mrOk)
    return;
  ShowMessagePage();
  ProjectView->Repaint();
}

void TMainForm::SelectMessageMessageLinkBtnClick(TObject* /*Sender*/) {
  TRACK("TMainForm::SelectMessageMessageLinkBtnClick");
  std::unique_ptr<TSelectMessageLinkForm, TComponentFree> Dialog(
      new TSelectMessageLinkForm(GetProject(), GetSelectedMessage(), false, GlobalsModule->RegistryKey));
  if (Dialog->ShowModal() != mrOk)
    return;
  ShowMessagePage();
  ProjectView->Repaint();
}

} // namespace Glossdesk
