// The item commands of text lists and texts: add, delete and move of the
// lists of the project and of its forms, and add, insert, delete and move of
// a list's texts. A text list's node holds its "Images" node first, so a
// text's index in its list is its node's index minus one.
#include <string>

#include "Glossdesk/Forms/MainGUI.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

// ---- Text lists --------------------------------------------------------------------

void TMainForm::AddTextListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddTextListActionExecute");
  if (!AddTextListAction->GetEnabled())
    return;
  TTreeNode* Group = ProjectView->GetSelected();
  Translation::TFormPointer Owner = GetListOwnerForm(Group);
  const Translation::TTextListPointer List =
      Owner.IsNull() ? MTranslationProject->AddTextList() : Owner->AddTextList();
  ProjectView->SetSelected(BuildTextList(Group, List));
  FocusNewItemField(TextListLabelEdit);
}

void TMainForm::DeleteTextListActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteTextListActionExecute");
  DeleteSelectedList(DeleteTextListAction, "Are you sure you want to delete the text list '",
                     &Translation::TTranslationProject::EraseTextList,
                     &Translation::TForm::EraseTextList);
}

void TMainForm::MoveTextListUpActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveTextListUpActionExecute");
  MoveSelectedList(MoveTextListUpAction, -1, &Translation::TTranslationProject::SwapTextList,
                   &Translation::TForm::SwapTextList);
}

void TMainForm::MoveTextListDownActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveTextListDownActionExecute");
  MoveSelectedList(MoveTextListDownAction, 1, &Translation::TTranslationProject::SwapTextList,
                   &Translation::TForm::SwapTextList);
}

// ---- Texts --------------------------------------------------------------------------

void TMainForm::AddTextActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddTextActionExecute");
  if (!AddTextAction->GetEnabled())
    return;
  TTreeNode* Selected = ProjectView->GetSelected();
  TTreeNode* ListNode =
      NodeEntry(Selected).GetType() == TEXT_NODE ? Selected->GetParent() : Selected;
  // Always at the end: Insert Text puts one before the selected text.
  Translation::TTextListPointer List =
      MTranslationProject->GetTextListFromIDRef(NodeEntry(ListNode).GetIntProperty(IDRefProperty));
  List->Add();
  Translation::TTextPointer Text = List->Get(List->Count() - 1);
  // The model makes texts multi-line; a new one starts on one line.
  Text->SetMultiLine(false);
  ProjectView->SetSelected(BuildText(ListNode, Text));
  FocusNewItemField(TextIDEdit);
}

void TMainForm::InsertTextActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::InsertTextActionExecute");
  if (!InsertTextAction->GetEnabled())
    return;
  TTreeNode* Selected = ProjectView->GetSelected();
  const int Index = Selected->GetIndex() - 1;
  Translation::TTextListPointer List = GetSelectedTextTextList();
  List->Insert(Index);
  Translation::TTextPointer Text = List->Get(Index);
  Text->SetMultiLine(false);
  ProjectView->SetSelected(InsertTextNode(Selected, Text));
  FocusNewItemField(TextIDEdit);
}

void TMainForm::DeleteTextActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteTextActionExecute");
  DeleteSelectedItem(DeleteTextAction, "Are you sure you want to delete the text '", [this] {
    const int Index = ProjectView->GetSelected()->GetIndex() - 1;
    return TEraseItem([this, List = GetSelectedTextTextList(), Index]() mutable {
      List->Erase(Index);
      TextListItemCountEdit->SetText(std::to_string(List->Count()));
      UpdatePages();
    });
  });
}

void TMainForm::MoveTextUpActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveTextUpActionExecute");
  MoveSelectedItem(MoveTextUpAction, -1, [this](int Index, int Other) {
    GetSelectedTextTextList()->Swap(Index - 1, Other - 1);
  });
}

void TMainForm::MoveTextDownActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveTextDownActionExecute");
  MoveSelectedItem(MoveTextDownAction, 1, [this](int Index, int Other) {
    GetSelectedTextTextList()->Swap(Index - 1, Other - 1);
  });
}

} // namespace Glossdesk
