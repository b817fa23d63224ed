// Editing of text lists, message lists and messages, and the label made from
// an identifier when the label field of a text or message without one is
// entered.
#include "Glossdesk/Forms/MainGUI.h"

#include "Glossdesk/Forms/MainGUI.Edit_p.h"
#include "Glossdesk/Forms/PageHelpers.h"

#include <string>

#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;
using namespace EditSupport;

namespace {

// A list's node shows its label, or the kind's name when it has none, as the
// tree building names it.
std::string ListNodeText(const std::string& Label, const char* Unlabelled) {
  return Label.empty() ? std::string(Unlabelled) : Unicode::UTF8ToAnsi(Label);
}

} // namespace

// ---- Text list and message list pages ---------------------------------------------

void TMainForm::TextListLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TTextListPointer List = GetSelectedTextList();
  List->SetLabel(Typed(TextListLabelEdit->GetText()));
  ProjectView->GetSelected()->SetText(ListNodeText(List->GetLabel(), "Text List"));
}

void TMainForm::TextListCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedTextList()->SetComment(Typed(TextListCommentEdit->GetText()));
}

void TMainForm::MessageListLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessageListPointer List = GetSelectedMessageList();
  List->SetLabel(Typed(MessageListLabelEdit->GetText()));
  ProjectView->GetSelected()->SetText(ListNodeText(List->GetLabel(), "Message List"));
}

void TMainForm::MessageListCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedMessageList()->SetComment(Typed(MessageListCommentEdit->GetText()));
}

// ---- Message page -------------------------------------------------------------------

void TMainForm::MessageLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedMessage()->SetLabel(Typed(MessageLabelEdit->GetText()));
  UpdateSelectedNodeLabel();
}

void TMainForm::MessageTitleEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessagePointer Message = GetSelectedMessage();
  Message->SetTitle("", Typed(MessageTitleEdit->GetText()));
  RaiseSourceVersion(Message);
}

void TMainForm::MessageMessageEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TMessagePointer Message = GetSelectedMessage();
  Message->SetMessage("", Typed(MessageMessageEdit->GetText()));
  RaiseSourceVersion(Message);
}

void TMainForm::MessageCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedMessage()->SetComment(Typed(MessageCommentEdit->GetText()));
}

void TMainForm::MessageNoteEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedMessage()->SetNote("", Typed(MessageNoteEdit->GetText()));
}

// ---- Labels made from identifiers -------------------------------------------------

void TMainForm::MessageLabelEditEnter(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  TRACK("TMainForm::MessageLabelEditEnter");
  Translation::TMessagePointer Message = GetSelectedMessage();
  if (!Message->GetLabel().IsEmpty())
    return;
  TFillingGuard Filling(MFillingPage);
  Message->SetLabel(Typed(MakeIdentifier(Message->GetID()) + " Message"));
  MessageLabelEdit->SetText(Unicode::UTF8ToAnsi(Message->GetLabel()));
  MessageLabelEdit->SelectAll();
}

void TMainForm::TextLabelEditEnter(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  TRACK("TMainForm::TextLabelEditEnter");
  Translation::TTextPointer Text = GetSelectedText();
  // A linked text's field shows, locked, the target's label: entering it
  // changes nothing.
  if (Text->HasLink() || !Text->GetLabel().IsEmpty())
    return;
  TFillingGuard Filling(MFillingPage);
  Text->SetLabel(Typed(MakeIdentifier(Text->GetID())));
  TextLabelEdit->SetText(Unicode::UTF8ToAnsi(Text->GetLabel()));
  TextLabelEdit->SelectAll();
}

} // namespace Glossdesk
