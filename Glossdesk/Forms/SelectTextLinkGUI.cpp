// The text link dialog's behaviour: the candidate list and its handlers.
// Its design stands in SelectTextLinkGUI.Design.cpp.
#include "Glossdesk/Forms/SelectTextLinkGUI.h"

#include <map>

#include "Glossdesk/Forms/LinkSelection.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// Every node is a candidate at the root.
constexpr int CandidateLevel = 0;

} // namespace

TSelectTextLinkForm::TSelectTextLinkForm(Translation::TTranslationProject* Project,
                                         Translation::TTextPointer Text, TRegistryKey* Key)
    : TForm(nullptr), MProject(Project), MText(Text) {
  TRACK("TSelectTextLinkForm::TSelectTextLinkForm");
  // Design makes TextView, and BuildTextView fills it, so Design has to run first.
  ReadResource([this, Key] { Design(Key); });
  BuildTextView();
}

Translation::TConstTextPointer TSelectTextLinkForm::GetNodeText(const TTreeNode* Node) const {
  const Translation::TTranslationProject& Project = *MProject;
  // The node's number is taken as the text's IDRef; OKBtnClick writes that same number as the
  // link.
  return Project.GetTextFromIDRef(NodeNumber(Node));
}

void TSelectTextLinkForm::BuildTextView() {
  TRACK("TSelectTextLinkForm::BuildTextView");
  const Translation::TTranslationProject& Project = *MProject;
  // The map is keyed by ID, so nodes come out in identifier order. With a duplicate ID, the last
  // text collected keeps its IDRef.
  std::map<std::string, int> Candidates;
  const auto Collect = [&](Translation::TConstTextListPointer List) {
    for (int Index = 0; Index < List->Count(); ++Index) {
      Translation::TConstTextPointer Text = List->Get(Index);
      // Texts that are empty or only blanks after trimming are never offered.
      if (StringUtils::Trim(Text->GetText("")).empty())
        continue;
      // The edited text itself and texts that already have a link are excluded, so no candidate is
      // itself linked.
      if (Text->GetIDRef() == MText->GetIDRef() || Text->HasLink())
        continue;
      Candidates[Text->GetID()] = Text->GetIDRef();
    }
  };
  // Project-level lists are collected before the forms' lists, so a form's text replaces a project
  // text that has the same ID.
  for (int Index = 0; Index < Project.TextListCount(); ++Index)
    Collect(Project.GetTextList(Index));
  for (int FormIndex = 0; FormIndex < Project.FormCount(); ++FormIndex) {
    Translation::TConstFormPointer Form = Project.GetForm(FormIndex);
    for (int Index = 0; Index < Form->TextListCount(); ++Index)
      Collect(Form->GetTextList(Index));
  }
  const std::string ItemText = MText->GetText("");
  // Candidates whose text IsSameString with the edited text are the ones the predicate reports.
  // MMatchingNodes is passed along and is what IsMatchingNode reads when drawing.
  FillSortedCandidates(
      TextView, Candidates,
      [&](int IDRef) {
        return IsSameString(Project.GetTextFromIDRef(IDRef)->GetText(""), ItemText);
      },
      MText->GetLink(), MMatchingNodes);
}

void TSelectTextLinkForm::ApplicationEventsIdle(TObject* Sender, bool& Done) {
  // OK is enabled only while a candidate node is selected; this is rechecked on every idle pass.
  OKBtn->SetEnabled(SelectedCandidate(TextView, CandidateLevel) != nullptr);
}

void TSelectTextLinkForm::OKBtnClick(TObject* Sender) {
  TRACK("TSelectTextLinkForm::OKBtnClick");
  // The selection decides, not the button's state: the idle pass that
  // follows it may not have come yet.
  TTreeNode* Node = SelectedCandidate(TextView, CandidateLevel);
  if (Node == nullptr)
    return;
  MText->SetLink(NodeNumber(Node));
  // mrOk tells the caller that the link was written.
  SetModalResult(mrOk);
}

void TSelectTextLinkForm::TextViewCustomDrawItem(TCustomTreeView* Sender, TTreeNode* Node,
                                                 TCustomDrawState State, bool& DefaultDraw) {
  Translation::TConstTextPointer Candidate = GetNodeText(Node);
  TCandidateFacts Facts;
  Facts.InSet = IsMatchingNode(Node);
  // HasLink is tested first, so a text without a link marks no node as its current target.
  Facts.CurrentLink = MText->HasLink() && MText->GetLink() == Candidate->GetIDRef();
  // Disabled texts are still offered, but they are flagged so that ApplyCandidateFont can draw
  // them differently.
  Facts.Off = !Candidate->GetEnabled();
  ApplyCandidateFont(Sender, State, Facts);
}

void TSelectTextLinkForm::TextViewChange(TObject* Sender, TTreeNode* Node) {
  TTreeNode* Selected = SelectedCandidate(TextView, CandidateLevel);
  // With no selection, an empty list is passed; otherwise the selected text is converted from
  // UTF-8 to ANSI for the box.
  ShowCandidateTexts({TextEdit}, Selected != nullptr ? std::vector<std::string>{Unicode::UTF8ToAnsi(
                                                           GetNodeText(Selected)->GetText(""))}
                                                     : std::vector<std::string>{});
}

} // namespace Glossdesk
