// The item commands of message lists and messages: add, delete and move of
// the lists of the project and of its forms, and add, delete and move of a
// list's messages. A message list's node holds only its messages, so a
// message's index in its list is its node's index.
#include <string>

#include "Glossdesk/Forms/MainGUI.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

// ---- Message lists ------------------------------------------------------------------

void TMainForm::AddMessageListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddMessageListActionExecute");
  if (!AddMessageListAction->GetEnabled())
    return;
  TTreeNode* Group = ProjectView->GetSelected();
  Translation::TFormPointer Owner = GetListOwnerForm(Group);
  const Translation::TMessageListPointer List =
      Owner.IsNull() ? MTranslationProject->AddMessageList() : Owner->AddMessageList();
  ProjectView->SetSelected(BuildMessageList(Group, List));
  FocusNewItemField(MessageListLabelEdit);
}

void TMainForm::DeleteMessageListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteMessageListActionExecute");
  DeleteSelectedList(DeleteMessageListAction, "Are you sure you want to delete the message list '",
                     &Translation::TTranslationProject::EraseMessageList,
                     &Translation::TForm::EraseMessageList);
}

void TMainForm::MoveMessageListUpActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveMessageListUpActionExecute");
  MoveSelectedList(MoveMessageListUpAction, -1, &Translation::TTranslationProject::SwapMessageList,
                   &Translation::TForm::SwapMessageList);
}

void TMainForm::MoveMessageListDownActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveMessageListDownActionExecute");
  MoveSelectedList(MoveMessageListDownAction, 1, &Translation::TTranslationProject::SwapMessageList,
                   &Translation::TForm::SwapMessageList);
}

// ---- Messages -----------------------------------------------------------------------

void TMainForm::AddMessageActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddMessageActionExecute");
  if (!AddMessageAction->GetEnabled())
    return;
  TTreeNode* Selected = ProjectView->GetSelected();
  TTreeNode* ListNode =
      NodeEntry(Selected).GetType() == MESSAGE_NODE ? Selected->GetParent() : Selected;
  // Always at the end: messages have no insert.
  Translation::TMessageListPointer List = MTranslationProject->GetMessageListFromIDRef(
      NodeEntry(ListNode).GetIntProperty(IDRefProperty));
  List->Add();
  ProjectView->SetSelected(BuildMessage(ListNode, List->Get(List->Count() - 1)));
  FocusNewItemField(MessageIDEdit);
}

void TMainForm::DeleteMessageActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteMessageActionExecute");
  DeleteSelectedItem(DeleteMessageAction, "Are you sure you want to delete the message '", [this] {
    const int Index = ProjectView->GetSelected()->GetIndex();
    return TEraseItem([this, List = GetSelectedMessageMessageList(), Index]() mutable {
      List->Erase(Index);
      MessageListItemCountEdit->SetText(std::to_string(List->Count()));
      UpdatePages();
    });
  });
}

void TMainForm::MoveMessageUpActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveMessageUpActionExecute");
  MoveSelectedItem(MoveMessageUpAction, -1, [this](int Index, int Other) {
    GetSelectedMessageMessageList()->Swap(Index, Other);
  });
}

void TMainForm::MoveMessageDownActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveMessageDownActionExecute");
  MoveSelectedItem(MoveMessageDownAction, 1, [this](int Index, int Other) {
    GetSelectedMessageMessageList()->Swap(Index, Other);
  });
}

} // namespace Glossdesk
