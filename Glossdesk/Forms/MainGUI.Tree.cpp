// The project tree: building it from the project, the node texts in the two
// view modes, the item behind a node, the node marks when it is drawn,
// deleting nodes with everything keyed by them, and walking the tree.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/BusyCursor.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>

#include "Glossdesk/Forms/SettingsNotice.h"
#include "Glossdesk/Forms/StartUpFlag.h"
#include "Glossdesk/Include/Cpp/Settings.h"
#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// A node's Data holds no pointer, only the integer ID of its MNodeMap entry, which this reads back
// through intptr_t.
int DataID(const TTreeNode* Node) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData()));
}

// This is the reverse of DataID: the entry ID is stored as the node's Data, so the node points to
// no memory of its own.
void* IDData(int ID) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(ID));
}

// Every node below Node (Node included) in tree order; the walk reads each
// child by its index, which the tree gives at once.
void ForEachNode(TTreeNode* Node, const std::function<void(TTreeNode*)>& Visit) {
  Visit(Node);
  const int Count = Node->GetCount();
  for (int Index = 0; Index < Count; ++Index)
    ForEachNode(Node->GetItem(Index), Visit);
}

} // namespace

// ---- Building --------------------------------------------------------------

Utils::TMappedNode& TMainForm::NodeEntry(TTreeNode* Node) {
  // The entry is looked up by the ID stored in the node's Data. Callers that may meet a node
  // without Data test it against null first.
  return MNodeMap.GetMappedNode(DataID(Node));
}

TTreeNode* TMainForm::AddNode(TTreeNode* Parent, TTreeNode* InsertBefore, TNodeType Kind, int IDRef,
                              const std::string& Text) {
  // Each new node shifts the absolute index of every node after it, so the index cache and the hit
  // range are dropped first.
  ForgetNodeIndexes();
  Utils::TMappedNode& Entry = MNodeMap.AddMappedNode(Kind);
  // An IDRef of -1 marks a node with no model item, such as the project node and the top-level
  // groups; its entry gets no IDRef property.
  if (IDRef >= 0)
    Entry.SetIntProperty(IDRefProperty, IDRef);
  TTreeNodes* Items = ProjectView->GetItems();
  // With InsertBefore given, the node becomes that node's sibling, placed just before it, and
  // Parent is not used. Otherwise the node is appended as Parent's last child.
  TTreeNode* Node = InsertBefore != nullptr
                        ? Items->InsertObject(InsertBefore, Text, IDData(Entry.GetID()))
                        : Items->AddChildObject(Parent, Text, IDData(Entry.GetID()));
  // Both tables are indexed by Kind, so Kind must lie between 0 and 11. They differ only for the
  // kinds whose image changes when the node is selected.
  static const int Images[] = {0, 1, 3, 1, 4, 1, 4, 1, 6, 7, 8, 5};
  static const int SelectedImages[] = {0, 2, 3, 2, 4, 2, 4, 2, 6, 7, 8, 5};
  Node->SetImageIndex(Images[Kind]);
  Node->SetSelectedIndex(SelectedImages[Kind]);
  return Node;
}

namespace {

std::string LabelOr(const std::string& Label, const std::string& Otherwise) {
  const std::string Shown = Unicode::UTF8ToAnsi(Label);
  return Shown.empty() ? Otherwise : Shown;
}

// The text of a form, text or message node (ID: its identifier) and of a
// component node (ID: identifier, ":" and type).
std::string ItemText(const std::string& Label, const std::string& ID, bool ViewIDs) {
  const std::string Shown = Unicode::UTF8ToAnsi(Label);
  return Shown.empty() || ViewIDs ? ID : Shown;
}

} // namespace

void TMainForm::BuildProjectView() {
  TRACK("TMainForm::BuildProjectView");
  // The selection is cleared before the nodes are removed.
  ProjectView->SetSelected(nullptr);
  TTreeNodes* Items = ProjectView->GetItems();
  Items->BeginUpdate();
  // Every store keyed by node pointer or entry ID is emptied along with the nodes: the map, the
  // disabled set, both hit stores and the index cache.
  Items->Clear();
  MNodeMap.Clear();
  MDisabledComponentNodes.clear();
  MSearchResultNodes.clear();
  MSearchResults.clear();
  ForgetNodeIndexes();
  if (!MTranslationProject.IsNull()) {
    // The project node shows the project's label, or "Translation Project" when that label is
    // empty.
    TTreeNode* ProjectNode =
        AddNode(nullptr, nullptr, PROJECT_NODE, -1,
                LabelOr(MTranslationProject->GetLabel(), "Translation Project"));
    // The three groups are added in this order, so they become the project node's children 0, 1
    // and 2.
    BuildFormList(ProjectNode);
    BuildTextListList(ProjectNode);
    BuildMessageListList(ProjectNode);
    ProjectView->SetTopItem(ProjectNode);
    ProjectView->SetSelected(ProjectNode);
    ProjectNode->Expand(false);
  }
  Items->EndUpdate();
  // With a project loaded, the project node is selected above; without one, the pages are updated
  // here.
  if (MTranslationProject.IsNull())
    UpdatePages();
}

void TMainForm::BuildFormList(TTreeNode* ParentNode) {
  TRACK("TMainForm::BuildFormList");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildFormList");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildFormList");
  // A top-level group node carries no IDRef; lists under it belong to the project, not to a form.
  TTreeNode* Group = AddNode(ParentNode, nullptr, FORM_GROUP_NODE, -1, "Forms");
  const Translation::TTranslationProject& Project = *MTranslationProject;
  for (int Index = 0; Index < Project.FormCount(); ++Index)
    BuildForm(Group, Project.GetForm(Index));
  Group->Expand(false);
}

void TMainForm::BuildTextListList(TTreeNode* ParentNode) {
  TRACK("TMainForm::BuildTextListList");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildTextListList");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildTextListList");
  TTreeNode* Group = AddNode(ParentNode, nullptr, TEXT_LIST_GROUP_NODE, -1, "Text Lists");
  const Translation::TTranslationProject& Project = *MTranslationProject;
  for (int Index = 0; Index < Project.TextListCount(); ++Index)
    BuildTextList(Group, Project.GetTextList(Index));
  Group->Expand(false);
}

void TMainForm::BuildMessageListList(TTreeNode* ParentNode) {
  TRACK("TMainForm::BuildMessageListList");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildMessageListList");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildMessageListList");
  TTreeNode* Group = AddNode(ParentNode, nullptr, MESSAGE_LIST_GROUP_NODE, -1, "Message Lists");
  const Translation::TTranslationProject& Project = *MTranslationProject;
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    BuildMessageList(Group, Project.GetMessageList(Index));
  Group->Expand(false);
}

void TMainForm::BuildForm(TTreeNode* ParentNode, Translation::TConstFormPointer Form) {
  TRACK("TMainForm::BuildForm");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.", "TMainForm::BuildForm");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildForm");
  // The form's IDRef goes on the form node and on each of its three groups, so an item under a
  // group finds its form through its parent's entry.
  const int IDRef = Form->GetIDRef();
  TTreeNode* FormNode =
      AddNode(ParentNode, nullptr, FORM_NODE, IDRef,
              ItemText(Form->GetLabel(), Form->GetID(), ViewIdentifiersAction->GetChecked()));
  // The children are added as Images, Text Lists, Message Lists and then Components. The
  // Components group is therefore the form node's last child, which RebuildForm relies on.
  BuildImageList(FormNode, Form->GetImageList());
  TTreeNode* TextLists = AddNode(FormNode, nullptr, TEXT_LIST_GROUP_NODE, IDRef, "Text Lists");
  for (int Index = 0; Index < Form->TextListCount(); ++Index)
    BuildTextList(TextLists, Form->GetTextList(Index));
  TTreeNode* MessageLists =
      AddNode(FormNode, nullptr, MESSAGE_LIST_GROUP_NODE, IDRef, "Message Lists");
  for (int Index = 0; Index < Form->MessageListCount(); ++Index)
    BuildMessageList(MessageLists, Form->GetMessageList(Index));
  TTreeNode* Components = AddNode(FormNode, nullptr, COMPONENT_GROUP_NODE, IDRef, "Components");
  for (int Index = 0; Index < Form->ComponentCount(); ++Index)
    BuildComponent(Components, Form->GetComponent(Index));
}

void TMainForm::RebuildForm(TTreeNode* FormGroupNode, Translation::TConstFormPointer Form,
                            int Index) {
  TRACK("TMainForm::RebuildForm");
  REQUIRE(FormGroupNode != nullptr, "FormGroupNode!=NULL", "Invalid paramter.",
          "TMainForm::RebuildForm");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::RebuildForm");
  ForgetNodeIndexes();
  // Index is the form's position under FormGroupNode, which follows the order in which
  // BuildFormList adds the forms.
  TTreeNode* FormNode = FormGroupNode->GetItem(Index);
  TTreeNode* Components = FormNode->GetLastChild();
  // The group keeps its own entry while the entries and marks of its children are removed; the
  // child nodes are then deleted and rebuilt.
  RemoveMappedNodes(Components, true);
  Components->DeleteChildren();
  const std::string FormID = Form->GetID();
  // Keys of this form's components that the import erased go with them.
  const std::string Prefix = FormID + ":";
  // MNewComponents is ordered, so all keys starting with "FormID:" begin at lower_bound and sit
  // together. Example: for form "Main" with keys "Main:OK", "Main:Old" and "Other:OK", the walk
  // checks the first two, erases "Main:Old" if the form no longer holds "Old", and stops at
  // "Other:OK". Because the prefix ends in a colon, keys of a form named "MainX" are never
  // matched.
  for (auto Key = MNewComponents.lower_bound(Prefix);
       Key != MNewComponents.end() && Key->compare(0, Prefix.size(), Prefix) == 0;)
    Key = Form->ContainsComponent(Key->substr(Prefix.size())) ? std::next(Key)
                                                              : MNewComponents.erase(Key);
  bool Selected = false;
  for (int Component = 0; Component < Form->ComponentCount(); ++Component) {
    Translation::TConstComponentPointer Item = Form->GetComponent(Component);
    TTreeNode* Node = BuildComponent(Components, Item);
    // Only the first component whose key is in MNewComponents is scrolled to and selected.
    if (!Selected && MNewComponents.count(FormID + ":" + Item->GetID()) > 0) {
      Node->MakeVisible();
      ProjectView->SetSelected(Node);
      Selected = true;
    }
  }
}

TTreeNode* TMainForm::BuildTextList(TTreeNode* ParentNode,
                                    Translation::TConstTextListPointer TextList) {
  TRACK("TMainForm::BuildTextList");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildTextList");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildTextList");
  // The node shows the list's label, or "Text List" when it is empty. Its Images node is added
  // before the texts, so it is child 0.
  TTreeNode* Node = AddNode(ParentNode, nullptr, TEXT_LIST_NODE, TextList->GetIDRef(),
                            LabelOr(TextList->GetLabel(), "Text List"));
  BuildImageList(Node, TextList->GetImageList());
  for (int Index = 0; Index < TextList->Count(); ++Index)
    BuildText(Node, TextList->Get(Index));
  return Node;
}

TTreeNode* TMainForm::BuildMessageList(TTreeNode* ParentNode,
                                       Translation::TConstMessageListPointer MessageList) {
  TRACK("TMainForm::BuildMessageList");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildMessageList");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildMessageList");
  // A message list gets no Images node, so a message's node index equals its index in the list.
  TTreeNode* Node = AddNode(ParentNode, nullptr, MESSAGE_LIST_NODE, MessageList->GetIDRef(),
                            LabelOr(MessageList->GetLabel(), "Message List"));
  for (int Index = 0; Index < MessageList->Count(); ++Index)
    BuildMessage(Node, MessageList->Get(Index));
  return Node;
}

void TMainForm::BuildImageList(TTreeNode* ParentNode,
                               Translation::TConstImageListPointer ImageList) {
  TRACK("TMainForm::BuildImageList");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildImageList");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildImageList");
  AddNode(ParentNode, nullptr, IMAGE_LIST_NODE, ImageList->GetIDRef(), "Images");
}

TTreeNode* TMainForm::BuildComponent(TTreeNode* ParentNode,
                                     Translation::TConstComponentPointer Component) {
  TRACK("TMainForm::BuildComponent");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildComponent");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildComponent");
  TTreeNode* Node =
      AddNode(ParentNode, nullptr, COMPONENT_NODE, Component->GetIDRef(),
              ItemText(Component->GetLabel(), Component->GetID() + ":" + Component->GetType(),
                       ViewIdentifiersAction->GetChecked()));
  // Disabled components are recorded in a set so the drawing code can grey them.
  if (!Component->GetEnabled())
    MDisabledComponentNodes.insert(Node);
  return Node;
}

TTreeNode* TMainForm::BuildText(TTreeNode* ParentNode, Translation::TConstTextPointer Text) {
  TRACK("TMainForm::BuildText");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.", "TMainForm::BuildText");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildText");
  TTreeNode* Node =
      AddNode(ParentNode, nullptr, TEXT_NODE, Text->GetIDRef(),
              ItemText(Text->GetLabel(), Text->GetID(), ViewIdentifiersAction->GetChecked()));
  // Disabled texts go into the same set as disabled components.
  if (!Text->GetEnabled())
    MDisabledComponentNodes.insert(Node);
  return Node;
}

TTreeNode* TMainForm::InsertTextNode(TTreeNode* InsertBefore, Translation::TConstTextPointer Text) {
  TRACK("TMainForm::InsertTextNode");
  REQUIRE(InsertBefore != nullptr, "InsertBefore!=NULL", "Invalid paramter.",
          "TMainForm::InsertTextNode");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::InsertTextNode");
  // An inserted text is a new one, which is enabled: the disabled set needs
  // no entry for it.
  return AddNode(nullptr, InsertBefore, TEXT_NODE, Text->GetIDRef(),
                 ItemText(Text->GetLabel(), Text->GetID(), ViewIdentifiersAction->GetChecked()));
}

TTreeNode* TMainForm::BuildMessage(TTreeNode* ParentNode,
                                   Translation::TConstMessagePointer Message) {
  TRACK("TMainForm::BuildMessage");
  REQUIRE(ParentNode != nullptr, "ParentNode!=NULL", "Invalid paramter.",
          "TMainForm::BuildMessage");
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::BuildMessage");
  return AddNode(
      ParentNode, nullptr, MESSAGE_NODE, Message->GetIDRef(),
      ItemText(Message->GetLabel(), Message->GetID(), ViewIdentifiersAction->GetChecked()));
}

// ---- Labels and view modes ---------------------------------------------------

void TMainForm::UpdateNodeLabel(TTreeNode* Node) {
  TRACK("TMainForm::UpdateNodeLabel");
  REQUIRE(Node != nullptr, "Node!=NULL", "Invalid node.", "TMainForm::UpdateNodeLabel");
  // A node without Data has no entry to take a label from.
  if (Node->GetData() == nullptr)
    return;
  Utils::TMappedNode& Entry = NodeEntry(Node);
  const bool ViewIDs = ViewIdentifiersAction->GetChecked();
  // Only forms, components, texts and messages are relabeled; lists and groups keep their fixed
  // text.
  switch (Entry.GetType()) {
  case FORM_NODE: {
    // A form is found by its own IDRef; components, texts and messages are found by their index
    // under the parent node.
    Translation::TFormPointer Form = GetFormFromIDRef(Entry);
    Node->SetText(ItemText(Form->GetLabel(), Form->GetID(), ViewIDs));
    break;
  }
  case COMPONENT_NODE: {
    Translation::TComponentPointer Component = GetNodeComponent(Node);
    Node->SetText(
        ItemText(Component->GetLabel(), Component->GetID() + ":" + Component->GetType(), ViewIDs));
    break;
  }
  case TEXT_NODE: {
    Translation::TTextPointer Text = GetNodeText(Node);
    Node->SetText(ItemText(Text->GetLabel(), Text->GetID(), ViewIDs));
    break;
  }
  case MESSAGE_NODE: {
    Translation::TMessagePointer Message = GetNodeMessage(Node);
    Node->SetText(ItemText(Message->GetLabel(), Message->GetID(), ViewIDs));
    break;
  }
  default:
    break;
  }
}

void TMainForm::UpdateNodeLabels() {
  TRACK("TMainForm::UpdateNodeLabels");
  TBusyCursor Busy(TBusyWork::Long);
  TTreeNodes* Items = ProjectView->GetItems();
  Items->BeginUpdate();
  // Each top-level node and everything below it, collapsed branches included, is relabeled while
  // redraws are held off.
  if (TTreeNode* First = Items->GetFirstNode())
    for (TTreeNode* Top = First; Top != nullptr; Top = Top->GetNextSibling())
      ForEachNode(Top, [this](TTreeNode* Node) { UpdateNodeLabel(Node); });
  Items->EndUpdate();
}

void TMainForm::UpdateSelectedNodeLabel() {
  UpdateNodeLabel(ProjectView->GetSelected());
}

void TMainForm::ViewIdentifiersActionExecute(TObject* /*Sender*/) {
  // Choosing the mode that is already shown returns early, so the setting is written and the tree
  // relabeled only when the mode changes.
  if (!ViewIdentifiersAction->GetEnabled() || ViewIdentifiersAction->GetChecked())
    return;
  ViewIdentifiersAction->SetChecked(true);
  // The setting is stored through RunTellingSettingsFailure, then every node label is rebuilt in
  // the new mode.
  RunTellingSettingsFailure([this] { MSettings->SetViewIDs(true); });
  UpdateNodeLabels();
}

void TMainForm::ViewLabelsActionExecute(TObject* /*Sender*/) {
  if (!ViewLabelsAction->GetEnabled() || ViewLabelsAction->GetChecked())
    return;
  ViewLabelsAction->SetChecked(true);
  RunTellingSettingsFailure([this] { MSettings->SetViewIDs(false); });
  UpdateNodeLabels();
}

// ---- Selection accessors -------------------------------------------------------

bool TMainForm::CanEdit() {
  // The start-up test comes before any member is looked at: handlers can
  // run while the window is still being made.
  if (MFillingPage || IsStartingUp() || MTranslationProject.IsNull())
    return false;
  TTreeNode* Selected = ProjectView->GetSelected();
  // Editing also needs a selected node that has a map entry.
  return Selected != nullptr && Selected->GetData() != nullptr;
}

Translation::TFormPointer TMainForm::GetFormFromIDRef(Utils::TMappedNode& Entry) {
  return MTranslationProject->GetFormFromIDRef(Entry.GetIntProperty(IDRefProperty));
}

// The checks of an accessor of the selected node's own entry, and of one
// that goes through the node's parent. Macros, so that a failed check
// reports the accessor's own line.
#define REQUIRE_SELECTION(Selected, NeedsData, Function)                                           \
  do {                                                                                             \
    REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",                        \
            "No translation project loaded.", Function);                                           \
    REQUIRE((Selected) != nullptr, "ProjectView->Selected!=NULL", "Nothing selected.", Function);  \
    if (NeedsData)                                                                                 \
      REQUIRE((Selected)->GetData() != nullptr, "ProjectView->Selected->Data!=NULL",               \
              "Invalid node.", Function);                                                          \
  } while (false)

// An accessor that goes through the parent needs the node and its parent to exist and both to have
// map entries. The parent's entry holds the IDRef of the list or form.
#define REQUIRE_PARENT(Node, Function)                                                             \
  do {                                                                                             \
    REQUIRE((Node)->GetData() != nullptr, "Node->Data!=NULL", "Invalid node.", Function);          \
    REQUIRE((Node)->GetParent() != nullptr, "Node->Parent!=NULL", "Invalid node.", Function);      \
    REQUIRE((Node)->GetParent()->GetData() != nullptr, "Node->Parent->Data!=NULL",                 \
            "Invalid node.", Function);                                                            \
  } while (false)

Translation::TFormPointer TMainForm::GetSelectedForm() {
  TRACK("TMainForm::GetSelectedForm");
  TTreeNode* Selected = ProjectView->GetSelected();
  // NeedsData is true where the selected node's own entry is read. Accessors that go through the
  // parent pass false, since REQUIRE_PARENT tests the node's Data itself.
  REQUIRE_SELECTION(Selected, true, "TMainForm::GetSelectedForm");
  return GetFormFromIDRef(NodeEntry(Selected));
}

Translation::TFormPointer TMainForm::GetComponentForm(TTreeNode* Node) {
  REQUIRE_PARENT(Node, "TMainForm::GetComponentForm");
  // A component's parent is its form's Components group, which carries the form's IDRef.
  return GetFormFromIDRef(NodeEntry(Node->GetParent()));
}

Translation::TFormPointer TMainForm::GetSelectedComponentForm() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, false, "TMainForm::GetSelectedComponentForm");
  return GetComponentForm(Selected);
}

Translation::TComponentPointer TMainForm::GetNodeComponent(TTreeNode* Node) {
  // The Components group holds only component nodes, so the node's index is the component's index
  // in its form.
  const int Index = Node->GetIndex();
  return GetComponentForm(Node)->GetComponent(Index);
}

Translation::TComponentPointer TMainForm::GetSelectedComponent() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, false, "TMainForm::GetSelectedComponent");
  const int Index = Selected->GetIndex();
  return GetSelectedComponentForm()->GetComponent(Index);
}

Translation::TTextListPointer TMainForm::GetSelectedTextList() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, true, "TMainForm::GetSelectedTextList");
  return MTranslationProject->GetTextListFromIDRef(
      NodeEntry(Selected).GetIntProperty(IDRefProperty));
}

Translation::TTextListPointer TMainForm::GetTextTextList(TTreeNode* Node) {
  REQUIRE_PARENT(Node, "TMainForm::GetTextTextList");
  return MTranslationProject->GetTextListFromIDRef(
      NodeEntry(Node->GetParent()).GetIntProperty(IDRefProperty));
}

Translation::TTextListPointer TMainForm::GetSelectedTextTextList() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, false, "TMainForm::GetSelectedTextTextList");
  return GetTextTextList(Selected);
}

Translation::TTextPointer TMainForm::GetNodeText(TTreeNode* Node) {
  // Child 0 of a text list's node is its "Images" node.
  const int Index = Node->GetIndex() - 1;
  // Example: under a text list the nodes are Images, text 0 and text 1, so node index 2 gives text
  // 1.
  return GetTextTextList(Node)->Get(Index);
}

Translation::TTextPointer TMainForm::GetSelectedText() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, false, "TMainForm::GetSelectedText");
  // As in GetNodeText, one is subtracted for the list's Images node.
  const int Index = Selected->GetIndex() - 1;
  return GetSelectedTextTextList()->Get(Index);
}

Translation::TMessageListPointer TMainForm::GetSelectedMessageList() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, true, "TMainForm::GetSelectedMessageList");
  return MTranslationProject->GetMessageListFromIDRef(
      NodeEntry(Selected).GetIntProperty(IDRefProperty));
}

Translation::TMessageListPointer TMainForm::GetMessageMessageList(TTreeNode* Node) {
  REQUIRE_PARENT(Node, "TMainForm::GetMessageMessageList");
  return MTranslationProject->GetMessageListFromIDRef(
      NodeEntry(Node->GetParent()).GetIntProperty(IDRefProperty));
}

Translation::TMessageListPointer TMainForm::GetSelectedMessageMessageList() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, false, "TMainForm::GetSelectedMessageMessageList");
  return GetMessageMessageList(Selected);
}

Translation::TMessagePointer TMainForm::GetNodeMessage(TTreeNode* Node) {
  // A message list node has no Images child, so the node index is used unchanged.
  const int Index = Node->GetIndex();
  return GetMessageMessageList(Node)->Get(Index);
}

Translation::TMessagePointer TMainForm::GetSelectedMessage() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, false, "TMainForm::GetSelectedMessage");
  const int Index = Selected->GetIndex();
  return GetSelectedMessageMessageList()->Get(Index);
}

Translation::TImageListPointer TMainForm::GetSelectedImageList() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE_SELECTION(Selected, true, "TMainForm::GetSelectedImageList");
  return MTranslationProject->GetImageListFromIDRef(
      NodeEntry(Selected).GetIntProperty(IDRefProperty));
}

void TMainForm::RemoveFromNewComponents() {
  TRACK("TMainForm::RemoveFromNewComponents");
  REQUIRE(ProjectView->GetSelected() != nullptr, "ProjectView->Selected!=NULL", "No node selected.",
          "TMainForm::RemoveFromNewComponents");
  // The key has the form "FormID:ComponentID", the same form RebuildForm and the drawing code
  // build.
  const std::string ComponentID = GetSelectedComponent()->GetID();
  const std::string FormID = GetSelectedComponentForm()->GetID();
  MNewComponents.erase(FormID + ":" + ComponentID);
}

// ---- Drawing, deletion, index ------------------------------------------------

void TMainForm::ProjectViewCustomDrawItem(TCustomTreeView* Sender, TTreeNode* Node,
                                          TCustomDrawState /*State*/, bool& /*DefaultDraw*/) {
  if (MTranslationProject.IsNull() || Node->GetData() == nullptr)
    return;
  // The canvas font's style is read here, extended below and written back once at the end.
  TFont* Font = Sender->GetCanvas()->GetFont();
  TFontStyles Style = Font->GetStyle();
  Utils::TMappedNode& Entry = NodeEntry(Node);
  switch (Entry.GetType()) {
  case COMPONENT_NODE: {
    // std::as_const selects the const lookup, since drawing only reads the item.
    Translation::TConstComponentPointer Component =
        std::as_const(*MTranslationProject)
            .GetComponentFromIDRef(Entry.GetIntProperty(IDRefProperty));
    // A component with a link is drawn italic; one whose key is in MNewComponents is drawn blue.
    if (Component->HasLink())
      Style.Include(fsItalic);
    if (MNewComponents.count(GetComponentForm(Node)->GetID() + ":" + Component->GetID()) > 0)
      Font->SetColor(clBlue);
    break;
  }
  case TEXT_NODE:
    if (std::as_const(*MTranslationProject)
            .GetTextFromIDRef(Entry.GetIntProperty(IDRefProperty))
            ->HasLink())
      Style.Include(fsItalic);
    break;
  case MESSAGE_NODE: {
    Translation::TConstMessagePointer Message =
        std::as_const(*MTranslationProject)
            .GetMessageFromIDRef(Entry.GetIntProperty(IDRefProperty));
    // A message is drawn italic if either its title or its message text has a link.
    if (Message->HasTitleLink() || Message->HasMessageLink())
      Style.Include(fsItalic);
    break;
  }
  default:
    break;
  }
  const bool Disabled = MDisabledComponentNodes.count(Node) > 0;
  // Search hits override any colour set above with green. A hit that is also disabled gets italic
  // instead of bold, and a disabled node that is not a hit is drawn grey.
  if (MSearchResultNodes.count(Node) > 0) {
    Font->SetColor(clGreen);
    Style.Include(Disabled ? fsItalic : fsBold);
  } else if (Disabled)
    Font->SetColor(clGray);
  Font->SetStyle(Style);
}

void TMainForm::DeleteNode(TTreeNode* Node) {
  TRACK("TMainForm::DeleteNode");
  REQUIRE(Node != nullptr, "Node!=NULL", "Invalid paramter.", "TMainForm::DeleteNode");
  // A deleted component is no longer new: a later component that gets its
  // identifier must not be drawn as one an import brought. The items are
  // still in the model here, so their keys can be made.
  ForEachNode(Node, [this](TTreeNode* Each) {
    // The walk needs map entries through NodeEntry, so it must run before RemoveMappedNodes erases
    // them. An empty MNewComponents skips the lookups.
    if (!MNewComponents.empty() && Each->GetData() != nullptr &&
        NodeEntry(Each).GetType() == COMPONENT_NODE)
      MNewComponents.erase(GetComponentForm(Each)->GetID() + ":" + GetNodeComponent(Each)->GetID());
  });
  // The subtree's entries and marks are removed first, then the cached indexes, and only then the
  // node itself, so no set still holds a pointer to a deleted node.
  RemoveMappedNodes(Node, false);
  ForgetNodeIndexes();
  Node->Delete();
}

void TMainForm::RemoveMappedNodes(TTreeNode* Node, bool KeepOwnEntry) {
  REQUIRE(Node != nullptr, "Node!=NULL", "Invalid paramter.", "TMainForm::RemoveMappedNodes");
  // KeepOwnEntry applies only to Node itself; every descendant is always removed.
  if (!KeepOwnEntry && Node->GetData() != nullptr) {
    MNodeMap.EraseMappedNode(NodeEntry(Node).GetID());
    MDisabledComponentNodes.erase(Node);
    MSearchResultNodes.erase(Node);
    auto Found = std::find(MSearchResults.begin(), MSearchResults.end(), Node);
    if (Found != MSearchResults.end()) {
      MSearchResults.erase(Found);
      // The hit range is computed from the hits, so removing one drops the cached range.
      MHitIndexRange.reset();
    }
  }
  const int Count = Node->GetCount();
  for (int Index = 0; Index < Count; ++Index)
    RemoveMappedNodes(Node->GetItem(Index), false);
}

void TMainForm::IndexAllNodes() {
  int Index = 0;
  // Every node is numbered from 0 in pre-order across all top-level nodes, collapsed or not.
  // Example: the project node is 0, the "Forms" group 1, the first form 2 and its "Images" node 3.
  // Entries already in the cache are overwritten.
  for (TTreeNode* Top = ProjectView->GetItems()->GetFirstNode(); Top != nullptr;
       Top = Top->GetNextSibling())
    ForEachNode(Top, [this, &Index](TTreeNode* Node) { MNodeIndexCache[Node] = Index++; });
}

// Swapping with a fresh map releases the cache's buckets, which clear would keep. The hit range is
// dropped too, since it is built from these indexes.
void TMainForm::ForgetNodeIndexes() {
  // Every added node comes here: an empty cache costs nothing to forget.
  if (!MNodeIndexCache.empty())
    std::unordered_map<TTreeNode*, int>().swap(MNodeIndexCache);
  MHitIndexRange.reset();
}

std::pair<int, int> TMainForm::GetHitIndexRange() {
  if (!MHitIndexRange) {
    // The range starts as {INT_MAX, INT_MIN} and stays so when there are no hits, which makes both
    // the next-hit and the previous-hit tests come out false. Hits at 4 and 9 give {4, 9}.
    std::pair<int, int> Range{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (TTreeNode* Hit : MSearchResults) {
      const int Index = GetNodeAbsoluteIndex(Hit);
      Range = {std::min(Range.first, Index), std::max(Range.second, Index)};
    }
    // The range stays cached until ForgetNodeIndexes runs or a hit is removed.
    MHitIndexRange = Range;
  }
  return *MHitIndexRange;
}

int TMainForm::GetNodeAbsoluteIndex(TTreeNode* Node) {
  auto Found = MNodeIndexCache.find(Node);
  if (Found != MNodeIndexCache.end())
    return Found->second;
  // One walk gives every node its index: the next-hit and previous-hit
  // commands ask for many nodes at every idle time, and the tree's own count
  // walks back to the root for each.
  IndexAllNodes();
  // A node that the walk from the top-level nodes did not reach gets its index from the tree's own
  // GetAbsoluteIndex, which is then cached as well.
  Found = MNodeIndexCache.find(Node);
  if (Found != MNodeIndexCache.end())
    return Found->second;
  return MNodeIndexCache[Node] = Node->GetAbsoluteIndex();
}

// ---- Navigation and expansion -------------------------------------------------

void TMainForm::GoToNextNodeActionUpdate(TObject* /*Sender*/) {
  TTreeNode* Selected = ProjectView->GetSelected();
  // The action is enabled only while the tree has a node after the selection.
  GoToNextNodeAction->SetEnabled(Selected != nullptr && Selected->GetNext() != nullptr);
}

void TMainForm::GoToNextNodeActionExecute(TObject* /*Sender*/) {
  // Execute repeats the Update test, so a call made while the action is disabled does nothing.
  if (!GoToNextNodeAction->GetEnabled())
    return;
  if (TTreeNode* Selected = ProjectView->GetSelected())
    if (TTreeNode* Next = Selected->GetNext())
      ProjectView->SetSelected(Next);
}

void TMainForm::GoToPreviousNodeActionUpdate(TObject* /*Sender*/) {
  TTreeNode* Selected = ProjectView->GetSelected();
  // The action is enabled only while the tree has a node before the selection.
  GoToPreviousNodeAction->SetEnabled(Selected != nullptr && Selected->GetPrev() != nullptr);
}

void TMainForm::GoToPreviousNodeActionExecute(TObject* /*Sender*/) {
  if (!GoToPreviousNodeAction->GetEnabled())
    return;
  if (TTreeNode* Selected = ProjectView->GetSelected())
    if (TTreeNode* Previous = Selected->GetPrev())
      ProjectView->SetSelected(Previous);
}

void TMainForm::TreeHasNodesUpdate(TObject* Sender) {
  // Several actions share this Update handler: Sender is the action being updated, and any sender
  // that is not a TAction is ignored.
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(ProjectView->GetItems()->GetCount() > 0);
}

void TMainForm::ExpandAllNodesActionExecute(TObject* /*Sender*/) {
  if (!ExpandAllNodesAction->GetEnabled())
    return;
  TTreeNodes* Items = ProjectView->GetItems();
  // Expanding everything between BeginUpdate and EndUpdate lets the tree redraw once; it is then
  // scrolled back to the first node.
  Items->BeginUpdate();
  ProjectView->FullExpand();
  ProjectView->SetTopItem(Items->GetFirstNode());
  Items->EndUpdate();
}

void TMainForm::CollapseAllNodesActionExecute(TObject* /*Sender*/) {
  if (!CollapseAllNodesAction->GetEnabled())
    return;
  // Collapsing everything needs no update bracket here, unlike expanding.
  ProjectView->FullCollapse();
}

} // namespace Glossdesk
