// Links between items: the target typed into a link field (stored at every
// keystroke that names an allowed target, refused in red otherwise) or chosen
// in the link dialog of its kind.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/MainGUI.Edit_p.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// Stores the link that Edit names, as every typed link does: an empty name
// clears it; a name of no item, of an item that is linked itself or of the
// item itself turns the field red and changes nothing. Target gives the
// IDRef of the named item, or -1 where there is none or it is linked itself.
void StoreTypedLink(TEdit* Edit, TTreeView* View, const std::string& Name, int OwnIDRef,
                    const std::function<int(const std::string&)>& Target,
                    const std::function<void(int)>& SetLink) {
  if (Name.empty()) {
    SetLink(-1);
    View->Repaint();
    return;
  }
  const int IDRef = Target(Name);
  if (IDRef < 0 || IDRef == OwnIDRef) {
    Edit->GetFont()->SetColor(clRed);
    return;
  }
  SetLink(IDRef);
  Edit->GetFont()->SetColor(clWindowText);
  View->Repaint();
}

// The keys that open a link field's dialog: a combo box's for its list.
constexpr TShortCut LinkDialogKey = VK_DOWN | scAlt;
constexpr TShortCut LinkDialogOtherKey = VK_F4;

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
  for (TEdit* Edit :
       {ComponentLinkEdit, TextLinkEdit, MessageTitleLinkEdit, MessageMessageLinkEdit})
    Edit->OnKeyDown = Bind(this, &TMainForm::LinkEditKeyDown);
}

std::string TMainForm::SelectLinkHint() {
  return "Select Link... (" + ShortCutToText(LinkDialogKey) + ")";
}

void TMainForm::LinkEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  const TShortCut Pressed = ShortCut(Key, Shift);
  if (Pressed != LinkDialogKey && Pressed != LinkDialogOtherKey)
    return;
  const std::pair<TEdit*, TSpeedButton*> Fields[] = {
      {ComponentLinkEdit, SelectComponentLinkBtn},
      {TextLinkEdit, SelectTextLinkBtn},
      {MessageTitleLinkEdit, SelectMessageTitleLinkBtn},
      {MessageMessageLinkEdit, SelectMessageMessageLinkBtn}};
  for (const auto& [Edit, Button] : Fields)
    if (Edit == Sender) {
      Key = 0;
      Button->Click();
      return;
    }
}

// ---- Typed links --------------------------------------------------------------------

// "Form:Component" names a component of another form; a component
// identifier alone one of the component's own form. Neither part is trimmed.
void TMainForm::ComponentLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TComponentPointer Component = GetSelectedComponent();
  const auto Target = [&](const std::string& Text) {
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
    if (Form.IsNull() || !Form->ContainsComponent(ComponentID))
      return -1;
    Translation::TComponentPointer Found = Form->GetComponent(ComponentID);
    return Found->HasLink() ? -1 : Found->GetIDRef();
  };
  StoreTypedLink(ComponentLinkEdit, ProjectView, TrimControls(ComponentLinkEdit->GetText()),
                 Component->GetIDRef(), Target, [&](int IDRef) {
                   Component->SetLink(IDRef);
                   if (IDRef >= 0)
                     RemoveFromNewComponents();
                 });
  ShowComponentPage(false);
}

void TMainForm::TextLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TTextPointer Text = GetSelectedText();
  StoreTypedLink(
      TextLinkEdit, ProjectView, TypedIdentifier(TextLinkEdit->GetText()), Text->GetIDRef(),
      [&](const std::string& ID) {
        if (!MTranslationProject->ContainsText(ID))
          return -1;
        Translation::TTextPointer Found = GetTextFromID(*MTranslationProject, ID);
        return Found->HasLink() ? -1 : Found->GetIDRef();
      },
      [&](int IDRef) { Text->SetLink(IDRef); });
  ShowTextPage(false);
}

void TMainForm::MessageTitleLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessagePointer Message = GetSelectedMessage();
  StoreTypedLink(
      MessageTitleLinkEdit, ProjectView, TypedIdentifier(MessageTitleLinkEdit->GetText()),
      Message->GetIDRef(),
      [&](const std::string& ID) {
        if (!MTranslationProject->ContainsMessage(ID))
          return -1;
        Translation::TMessagePointer Found = GetMessageFromID(*MTranslationProject, ID);
        return Found->HasTitleLink() ? -1 : Found->GetIDRef();
      },
      [&](int IDRef) { Message->SetTitleLink(IDRef); });
  RefillMessageTexts();
  UpdateMessageTitleLinkState();
}

void TMainForm::MessageMessageLinkEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessagePointer Message = GetSelectedMessage();
  StoreTypedLink(
      MessageMessageLinkEdit, ProjectView, TypedIdentifier(MessageMessageLinkEdit->GetText()),
      Message->GetIDRef(),
      [&](const std::string& ID) {
        if (!MTranslationProject->ContainsMessage(ID))
          return -1;
        Translation::TMessagePointer Found = GetMessageFromID(*MTranslationProject, ID);
        return Found->HasMessageLink() ? -1 : Found->GetIDRef();
      },
      [&](int IDRef) { Message->SetMessageLink(IDRef); });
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
  std::unique_ptr<TSelectComponentLinkForm, TComponentFree> Dialog(new TSelectComponentLinkForm(
      GetProject(), GetSelectedComponent(), GlobalsModule->RegistryKey));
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
  std::unique_ptr<TSelectMessageLinkForm, TComponentFree> Dialog(new TSelectMessageLinkForm(
      GetProject(), GetSelectedMessage(), true, GlobalsModule->RegistryKey));
  if (Dialog->ShowModal() != mrOk)
    return;
  ShowMessagePage();
  ProjectView->Repaint();
}

void TMainForm::SelectMessageMessageLinkBtnClick(TObject* /*Sender*/) {
  TRACK("TMainForm::SelectMessageMessageLinkBtnClick");
  std::unique_ptr<TSelectMessageLinkForm, TComponentFree> Dialog(new TSelectMessageLinkForm(
      GetProject(), GetSelectedMessage(), false, GlobalsModule->RegistryKey));
  if (Dialog->ShowModal() != mrOk)
    return;
  ShowMessagePage();
  ProjectView->Repaint();
}

} // namespace Glossdesk
