// The component link dialog's behaviour: the candidate tree and its
// handlers. Its design stands in SelectComponentLinkGUI.Design.cpp.
#include "Glossdesk/Forms/SelectComponentLinkGUI.h"

#include "Glossdesk/Forms/LinkSelection.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// Form nodes stand at the root; their children are the candidates.
constexpr int CandidateLevel = 1;

// The hint as the component shows it: its caption when the hint uses the
// caption, its hint when the hint is shown, else none; trimmed.
template <class TPointer> std::string ShownHint(const TPointer& Component) {
  if (Component->GetHintUsesCaption())
    return StringUtils::Trim(Component->GetCaption(""));
  if (Component->GetShowHint())
    return StringUtils::Trim(Component->GetHint(""));
  return std::string();
}

} // namespace

// Design must run before BuildComponentView, since the tree it fills is made there.
TSelectComponentLinkForm::TSelectComponentLinkForm(Translation::TTranslationProject* Project,
                                                   Translation::TComponentPointer Component,
                                                   TRegistryKey* Key)
    : TForm(nullptr), MProject(Project), MComponent(Component) {
  TRACK("TSelectComponentLinkForm::TSelectComponentLinkForm");
  ReadResource([this, Key] { Design(Key); });
  BuildComponentView();
}

// Captions are compared with IsSameString and shown hints exactly; for example, two components
// captioned "Open", one showing the hint "Open file" and one showing no hint, do not match, since
// "Open file" is not "".
bool TSelectComponentLinkForm::Matches(const Translation::TConstComponentPointer& Candidate) const {
  return IsSameString(MComponent->GetCaption(""), Candidate->GetCaption("")) &&
         ShownHint(MComponent) == ShownHint(Candidate);
}

void TSelectComponentLinkForm::BuildComponentView() {
  TRACK("TSelectComponentLinkForm::BuildComponentView");
  const Translation::TTranslationProject& Project = *MProject;
  TTreeNodes* Items = ComponentView->GetItems();
  Items->BeginUpdate();
  for (int FormIndex = 0; FormIndex < Project.FormCount(); ++FormIndex) {
    Translation::TConstFormPointer Form = Project.GetForm(FormIndex);
    // The form's label is used when it has one, otherwise its ID.
    std::string Text = Unicode::UTF8ToAnsi(Form->GetLabel());
    if (Text.empty())
      Text = Form->GetID();
    // A form node holds its form's index in the project and a candidate node its component's index
    // in that form; GetNodeComponent reads the two back.
    TTreeNode* FormNode = Items->AddObject(nullptr, Text, NodeData(FormIndex));
    FormNode->SetImageIndex(0);
    FormNode->SetSelectedIndex(0);
    for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
      Translation::TConstComponentPointer Candidate = Form->GetComponent(Index);
      // A component whose caption and hint are both blank after trimming is not offered.
      if (StringUtils::Trim(Candidate->GetCaption("")).empty() &&
          StringUtils::Trim(Candidate->GetHint("")).empty())
        continue;
      // The component being linked, and any component that has a link of its own, are left out, so
      // a link is never offered to itself or to a linked component.
      if (Candidate->GetIDRef() == MComponent->GetIDRef() || Candidate->HasLink())
        continue;
      TTreeNode* Node = Items->AddChildObject(
          FormNode, Candidate->GetID() + ":" + Candidate->GetType(), NodeData(Index));
      Node->SetImageIndex(1);
      Node->SetSelectedIndex(1);
      // Matching nodes are remembered for drawing and made visible, which expands their form node.
      if (Matches(Candidate)) {
        MMatchingNodes.insert(Node);
        Node->MakeVisible();
      }
      // The current target of the link starts out selected.
      if (MComponent->GetLink() == Candidate->GetIDRef())
        ComponentView->SetSelected(Node);
    }
    // A form left without candidates is removed, so only forms with candidates appear.
    if (!FormNode->HasChildren())
      FormNode->Delete();
  }
  Items->EndUpdate();
  // Once the tree is complete, the selection is scrolled into view.
  if (TTreeNode* Selected = ComponentView->GetSelected())
    Selected->MakeVisible();
}

Translation::TConstComponentPointer
TSelectComponentLinkForm::GetNodeComponent(const TTreeNode* Node) const {
  const Translation::TTranslationProject& Project = *MProject;
  // The parent node's number gives the form and the node's own number gives the component, as set
  // in BuildComponentView.
  return Project.GetForm(NodeNumber(Node->GetParent()))->GetComponent(NodeNumber(Node));
}

void TSelectComponentLinkForm::ApplicationEventsIdle(TObject* Sender, bool& Done) {
  // On each idle pass, OK is enabled only while a candidate node, not a form node, is selected.
  OKBtn->SetEnabled(SelectedCandidate(ComponentView, CandidateLevel) != nullptr);
}

void TSelectComponentLinkForm::OKBtnClick(TObject* Sender) {
  TRACK("TSelectComponentLinkForm::OKBtnClick");
  // The selection decides, not the button's state: the idle pass that
  // follows it may not have come yet.
  TTreeNode* Node = SelectedCandidate(ComponentView, CandidateLevel);
  // With no candidate selected, the dialog stays open and the link is left as it was.
  if (Node == nullptr)
    return;
  MComponent->SetLink(GetNodeComponent(Node)->GetIDRef());
  SetModalResult(mrOk);
}

void TSelectComponentLinkForm::ComponentViewCustomDrawItem(TCustomTreeView* Sender, TTreeNode* Node,
                                                           TCustomDrawState State,
                                                           bool& DefaultDraw) {
  TCandidateFacts Facts;
  // Form nodes are drawn with a default-constructed Facts.
  if (Node->GetLevel() == CandidateLevel) {
    Translation::TConstComponentPointer Candidate = GetNodeComponent(Node);
    Facts.InSet = IsMatchingNode(Node);
    // HasLink is checked first, so a component without a link marks no candidate as its current
    // target.
    Facts.CurrentLink = MComponent->HasLink() && MComponent->GetLink() == Candidate->GetIDRef();
    Facts.Off = !Candidate->GetEnabled();
  }
  ApplyCandidateFont(Sender, State, Facts);
}

void TSelectComponentLinkForm::ComponentViewChange(TObject* Sender, TTreeNode* Node) {
  TTreeNode* Selected = ComponentView->GetSelected();
  // With no candidate selected, both boxes are given no texts.
  if (Selected == nullptr || Selected->GetLevel() != CandidateLevel) {
    ShowCandidateTexts({CaptionEdit, HintEdit}, {});
    return;
  }
  Translation::TConstComponentPointer Candidate = GetNodeComponent(Selected);
  // Texts are passed in the order of the boxes: caption, then hint.
  ShowCandidateTexts({CaptionEdit, HintEdit}, {Unicode::UTF8ToAnsi(Candidate->GetCaption("")),
                                               Unicode::UTF8ToAnsi(Candidate->GetHint(""))});
}

} // namespace Glossdesk
