// The item commands of the button pages: add, delete and move of forms and
// components, and what every kind of item shares: the enabling of the moves,
// the delete and the move themselves, the owner of a list. Each
// command changes the model and the tree in step, so that an item's index in
// its owner stays its node's index among the siblings of its kind.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "Glossdesk/Forms/MainGUI.h"
#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

using M = TMainForm;

// The kind of item that each pair of move actions moves.
struct TMoveActions {
  // Pointers to members let one table serve both update handlers: each handler finds the row whose
  // action is the Sender.
  TAction* TMainForm::*Up;
  TAction* TMainForm::*Down;
  TNodeType Kind;
};

// A Sender that matches no row leaves its action's enabled state as it is.
const TMoveActions MoveActions[] = {
    {&M::MoveFormUpAction, &M::MoveFormDownAction, FORM_NODE},
    {&M::MoveComponentUpAction, &M::MoveComponentDownAction, COMPONENT_NODE},
    {&M::MoveTextListUpAction, &M::MoveTextListDownAction, TEXT_LIST_NODE},
    {&M::MoveTextUpAction, &M::MoveTextDownAction, TEXT_NODE},
    {&M::MoveMessageListUpAction, &M::MoveMessageListDownAction, MESSAGE_LIST_NODE},
    {&M::MoveMessageUpAction, &M::MoveMessageDownAction, MESSAGE_NODE},
};

// A Sender that is not a TAction is ignored.
void Enable(TObject* Sender, bool Enabled) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(Enabled);
}

// Prefix and the smallest number from 1 on that Taken refuses; Taken
// compares without regard to case, so the result is free in every case.
template <class TTaken> std::string FreeIdentifier(const std::string& Prefix, TTaken Taken) {
  // Example: with Form1 and Form2 taken, Form3 is returned.
  for (int Number = 1;; ++Number) {
    std::string Candidate = Prefix + std::to_string(Number);
    if (!Taken(Candidate))
      return Candidate;
  }
}

} // namespace

// ---- Enabling --------------------------------------------------------------------

void TMainForm::EnableOnSelectedKinds(TObject* Sender, std::initializer_list<int> Kinds) {
  const int Kind = SelectedNodeKind();
  // The kind -1, meaning no usable selection, matches only if Kinds contains -1.
  Enable(Sender, std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end());
}

// Only the sign of Step is used: a negative Step looks before the node, anything else looks after
// it.
TTreeNode* TMainForm::SelectedItemNeighbour(int Kind, int Step) {
  if (SelectedNodeKind() != Kind)
    return nullptr;
  TTreeNode* Selected = ProjectView->GetSelected();
  // The neighbour counts only if it has data and is of the same kind. A move never crosses into
  // another kind of node.
  TTreeNode* Sibling = Step < 0 ? Selected->GetPrevSibling() : Selected->GetNextSibling();
  // A text list's "Images" node stands before its texts and is no text.
  if (Sibling == nullptr || Sibling->GetData() == nullptr || NodeEntry(Sibling).GetType() != Kind)
    return nullptr;
  return Sibling;
}

void TMainForm::ItemBeforeSelectedUpdate(TObject* Sender) {
  for (const TMoveActions& Row : MoveActions)
    if (this->*Row.Up == Sender)
      Enable(Sender, SelectedItemNeighbour(Row.Kind, -1) != nullptr);
}

void TMainForm::ItemAfterSelectedUpdate(TObject* Sender) {
  for (const TMoveActions& Row : MoveActions)
    if (this->*Row.Down == Sender)
      Enable(Sender, SelectedItemNeighbour(Row.Kind, 1) != nullptr);
}

// ---- Shared steps ------------------------------------------------------------------

bool TMainForm::FocusInEditField() {
  TWinControl* Control = GetActiveControl();
  // Any edit control counts; a combo box counts only when it can be typed in (csDropDown), not a
  // drop-down list.
  if (dynamic_cast<TCustomEdit*>(Control) != nullptr)
    return true;
  auto* Combo = dynamic_cast<TCustomComboBox*>(Control);
  return Combo != nullptr && Combo->GetStyle() == csDropDown;
}

void TMainForm::FocusNewItemField(TCustomEdit* Field) {
  // When the window is disabled or hidden, SetActiveControl makes Field the control that gets the
  // focus later. SelectAll runs even when Field cannot take the focus.
  if (Field->CanFocus()) {
    if (GetEnabled() && GetVisible())
      Field->SetFocus();
    else
      SetActiveControl(Field);
  }
  Field->SelectAll();
}

Translation::TFormPointer TMainForm::GetListOwnerForm(TTreeNode* GroupNode) {
  // A form's group nodes carry its IDREF, the project's carry none.
  Utils::TMappedNode& Entry = NodeEntry(GroupNode);
  // An empty pointer means the project owns the list. DeleteSelectedList and MoveSelectedList test
  // it with IsNull.
  return Entry.HasProperty(IDRefProperty) ? GetFormFromIDRef(Entry) : Translation::TFormPointer();
}

Translation::TFormPointer TMainForm::GetSelectedListOwnerForm() {
  // This reads the current selection, so it has to run while the list's own node is still
  // selected.
  TTreeNode* Parent = ProjectView->GetSelected()->GetParent();
  REQUIRE(Parent != nullptr && Parent->GetData() != nullptr,
          "Node->Parent!=NULL&&Node->Parent->Data!=NULL", "Invalid node.",
          "TMainForm::GetSelectedListOwnerForm");
  return GetListOwnerForm(Parent);
}

void TMainForm::DeleteSelectedItem(TAction* Action, const std::string& Question,
                                   const std::function<TEraseItem()>& TakeItem) {
  TRACK("TMainForm::DeleteSelectedItem");
  // Nothing happens on a disabled action, as with a shortcut pressed while the update handler has
  // it off.
  if (!Action->GetEnabled())
    return;
  TTreeNode* Node = ProjectView->GetSelected();
  TTreeNode* Parent = Node->GetParent();
  REQUIRE(Parent != nullptr && Parent->GetData() != nullptr,
          "Node->Parent!=NULL&&Node->Parent->Data!=NULL", "Invalid node.",
          "TMainForm::DeleteSelectedItem");
  // Ctrl+Del in an edit field deletes a word there: a user who meant that
  // and answers with Enter keeps the item.
  if (!AskYesNoQuestion(Question + Node->GetText() + "'?", Action->GetCaption(),
                        !FocusInEditField()))
    return;
  // TakeItem runs while the node is still selected, so it can read the selection. The erase it
  // returns runs after the node is gone.
  const TEraseItem Erase = TakeItem();
  // The item still exists while its neighbour's page is filled.
  TTreeNode* Next = Node->GetNextSibling();
  TTreeNode* Previous = Node->GetPrevSibling();
  // The next sibling is taken whatever its kind. The previous one must be of the node's kind,
  // otherwise the parent is selected.
  if (Next != nullptr)
    ProjectView->SetSelected(Next);
  else if (Previous != nullptr && Previous->GetData() != nullptr &&
           NodeEntry(Previous).GetType() == NodeEntry(Node).GetType())
    ProjectView->SetSelected(Previous);
  else
    ProjectView->SetSelected(Parent);
  DeleteNode(Node);
  // The model item goes last, after its node is deleted. At this point GetSelected() is the
  // neighbour or the parent.
  Erase();
}

void TMainForm::MoveSelectedItem(TAction* Action, int Step,
                                 const std::function<void(int, int)>& Swap) {
  TRACK("TMainForm::MoveSelectedItem");
  if (!Action->GetEnabled())
    return;
  TTreeNode* Node = ProjectView->GetSelected();
  // The model swap comes first, using the node's index as the item's index.
  const int Index = Node->GetIndex();
  Swap(Index, Index + Step);
  // This is called before the move, since the tree's indexes change with it.
  ForgetNodeIndexes();
  // Example: siblings A, B, C with B selected and Step 1 swaps items 1 and 2, then C moves before
  // B, giving A, C, B.
  if (Step < 0)
    Node->MoveTo(Node->GetPrevSibling(), naInsert);
  else
    Node->GetNextSibling()->MoveTo(Node, naInsert);
}

void TMainForm::DeleteSelectedList(TAction* Action, const std::string& Question,
                                   void (Translation::TTranslationProject::*ProjectErase)(int),
                                   void (Translation::TForm::*FormErase)(int)) {
  DeleteSelectedItem(Action, Question, [this, ProjectErase, FormErase] {
    // The index and the owner are taken here, while the list is selected. The erase runs after the
    // selection has moved.
    const int Index = ProjectView->GetSelected()->GetIndex();
    return TEraseItem(
        [this, Owner = GetSelectedListOwnerForm(), Index, ProjectErase, FormErase]() mutable {
          if (Owner.IsNull())
            ((*MTranslationProject).*ProjectErase)(Index);
          else
            ((*Owner).*FormErase)(Index);
          // This shows the child count of whatever node is selected once the list's node has been
          // deleted.
          GroupCountEdit->SetText(std::to_string(ProjectView->GetSelected()->GetCount()));
        });
  });
}

void TMainForm::MoveSelectedList(TAction* Action, int Step,
                                 void (Translation::TTranslationProject::*ProjectSwap)(int, int),
                                 void (Translation::TForm::*FormSwap)(int, int)) {
  MoveSelectedItem(Action, Step, [this, ProjectSwap, FormSwap](int Index, int Other) {
    // The swap runs before the node moves, while the list is still selected.
    Translation::TFormPointer Owner = GetSelectedListOwnerForm();
    if (Owner.IsNull())
      ((*MTranslationProject).*ProjectSwap)(Index, Other);
    else
      ((*Owner).*FormSwap)(Index, Other);
  });
}

// ---- Forms --------------------------------------------------------------------------

void TMainForm::AddFormActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddFormActionExecute");
  if (!AddFormAction->GetEnabled())
    return;
  // The selected node is the forms group the new form's node is built under.
  TTreeNode* FormsNode = ProjectView->GetSelected();
  Translation::TTranslationProject& Project = *MTranslationProject;
  // Mixed case also with upper-case identifiers on: the user renames it.
  const std::string ID = FreeIdentifier(
      "Form", [&Project](const std::string& Candidate) { return Project.ContainsForm(Candidate); });
  Project.AddForm(ID);
  BuildForm(FormsNode, Project.GetForm(ID));
  FormsNode->Expand(false);
  GroupCountEdit->SetText(std::to_string(FormsNode->GetCount()));
}

void TMainForm::DeleteFormActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteFormActionExecute");
  DeleteSelectedItem(DeleteFormAction, "Are you sure you want to delete the form '", [this] {
    const Translation::TFormPointer Form = GetSelectedForm();
    return TEraseItem([this, Form] {
      MTranslationProject->EraseForm(MTranslationProject->GetFormIndex(Form->GetID()));
      GroupCountEdit->SetText(std::to_string(ProjectView->GetSelected()->GetCount()));
    });
  });
}

void TMainForm::MoveFormUpActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveFormUpActionExecute");
  MoveSelectedItem(MoveFormUpAction, -1,
                   [this](int Index, int Other) { MTranslationProject->SwapForm(Index, Other); });
}

void TMainForm::MoveFormDownActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveFormDownActionExecute");
  MoveSelectedItem(MoveFormDownAction, 1,
                   [this](int Index, int Other) { MTranslationProject->SwapForm(Index, Other); });
}

// ---- Components ----------------------------------------------------------------------

void TMainForm::AddComponentActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddComponentActionExecute");
  if (!AddComponentAction->GetEnabled())
    return;
  TTreeNode* Selected = ProjectView->GetSelected();
  TTreeNode* Group =
      NodeEntry(Selected).GetType() == COMPONENT_NODE ? Selected->GetParent() : Selected;
  // The group node's IDREF names the form that owns the components.
  Translation::TFormPointer Form = GetFormFromIDRef(NodeEntry(Group));
  // Only this form's components count: identifiers are unique per form.
  const std::string ID = FreeIdentifier("Label", [&Form](const std::string& Candidate) {
    return Form->ContainsComponent(Candidate);
  });
  // The new component is appended, so it is the form's last one and its node goes last in the
  // group.
  Form->AddComponent(Translation::TComponent(ID, "TLabel"));
  ProjectView->SetSelected(BuildComponent(Group, Form->GetComponent(Form->ComponentCount() - 1)));
  // The ID field takes the focus with its text selected, ready for the generated name to be typed
  // over.
  FocusNewItemField(ComponentIDEdit);
}

void TMainForm::DeleteComponentActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteComponentActionExecute");
  DeleteSelectedItem(
      DeleteComponentAction, "Are you sure you want to delete the component '", [this] {
        // The index is read before the selection moves away. The form is found the same way, in
        // the capture.
        const int Index = ProjectView->GetSelected()->GetIndex();
        return TEraseItem([this, Form = GetSelectedComponentForm(), Index]() mutable {
          Form->EraseComponent(Index);
          GroupCountEdit->SetText(std::to_string(ProjectView->GetSelected()->GetCount()));
          // The pages are refreshed after the erase, once the component is gone from the form.
          UpdatePages();
        });
      });
}

void TMainForm::MoveComponentUpActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveComponentUpActionExecute");
  MoveSelectedItem(MoveComponentUpAction, -1, [this](int Index, int Other) {
    // The form is looked up at swap time, while the component is still the selected node.
    GetSelectedComponentForm()->SwapComponent(Index, Other);
  });
}

void TMainForm::MoveComponentDownActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::MoveComponentDownActionExecute");
  MoveSelectedItem(MoveComponentDownAction, 1, [this](int Index, int Other) {
    GetSelectedComponentForm()->SwapComponent(Index, Other);
  });
}

} // namespace Glossdesk
