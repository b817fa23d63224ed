// The message link dialog's behaviour: the candidate list and its handlers.
// Its design stands in SelectMessageLinkGUI.Design.cpp.
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"

#include <map>

#include "Glossdesk/Forms/LinkSelection.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// Every node is a candidate at the root.
constexpr int CandidateLevel = 0;

// The title or the message text, the title link or the message link, as
// the dialog chooses the one or the other.
template <class TPointer> std::string RelevantText(bool Title, const TPointer& Message) {
  return Title ? Message->GetTitle("").Get() : Message->GetMessage("").Get();
}
template <class TPointer> bool HasRelevantLink(bool Title, const TPointer& Message) {
  return Title ? Message->HasTitleLink() : Message->HasMessageLink();
}
template <class TPointer> int RelevantLink(bool Title, const TPointer& Message) {
  return Title ? Message->GetTitleLink() : Message->GetMessageLink();
}

} // namespace

TSelectMessageLinkForm::TSelectMessageLinkForm(Translation::TTranslationProject* Project,
                                               Translation::TMessagePointer Message, bool Title,
                                               TRegistryKey* Key)
    : TForm(nullptr), MProject(Project), MMessage(Message), MTitle(Title) {
  TRACK("TSelectMessageLinkForm::TSelectMessageLinkForm");
  // Design makes MessageView and the other controls, and BuildMessageView fills them, so Design
  // has to run first.
  ReadResource([this, Key] { Design(Key); });
  // The caption is set after Design so that, for title links, it replaces whatever caption Design
  // gave.
  if (MTitle)
    SetCaption("Message Title Link Selection");
  BuildMessageView();
}

Translation::TConstMessagePointer
TSelectMessageLinkForm::GetNodeMessage(const TTreeNode* Node) const {
  const Translation::TTranslationProject& Project = *MProject;
  // The node's number is taken as the message's IDRef; OKBtnClick writes that same number into the
  // link.
  return Project.GetMessageFromIDRef(NodeNumber(Node));
}

void TSelectMessageLinkForm::BuildMessageView() {
  TRACK("TSelectMessageLinkForm::BuildMessageView");
  const Translation::TTranslationProject& Project = *MProject;
  // The map is keyed by ID, so its order is identifier order. If two lists hold the same ID, the
  // later one collected overwrites the earlier IDRef.
  std::map<std::string, int> Candidates;
  const auto Collect = [&](Translation::TConstMessageListPointer List) {
    for (int Index = 0; Index < List->Count(); ++Index) {
      Translation::TConstMessagePointer Message = List->Get(Index);
      // Messages whose relevant text is empty or only blanks after trimming are never offered; for
      // example, a title of "  " in title mode is skipped.
      if (StringUtils::Trim(RelevantText(MTitle, Message)).empty())
        continue;
      // The edited message itself and any message that already has the same kind of link are left
      // out, so no candidate is itself linked.
      if (Message->GetIDRef() == MMessage->GetIDRef() || HasRelevantLink(MTitle, Message))
        continue;
      Candidates[Message->GetID()] = Message->GetIDRef();
    }
  };
  // Project-level lists are collected first and then each form's lists; with a duplicate ID, a
  // form's entry therefore replaces the project's.
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    Collect(Project.GetMessageList(Index));
  for (int FormIndex = 0; FormIndex < Project.FormCount(); ++FormIndex) {
    Translation::TConstFormPointer Form = Project.GetForm(FormIndex);
    for (int Index = 0; Index < Form->MessageListCount(); ++Index)
      Collect(Form->GetMessageList(Index));
  }
  const std::string ItemText = RelevantText(MTitle, MMessage);
  // The predicate compares each candidate's relevant text with the edited message's text using
  // IsSameString. MMatchingNodes is passed in and is what IsMatchingNode later consults when
  // drawing.
  FillSortedCandidates(
      MessageView, Candidates,
      [&](int IDRef) {
        return IsSameString(RelevantText(MTitle, Project.GetMessageFromIDRef(IDRef)), ItemText);
      },
      RelevantLink(MTitle, MMessage), MMatchingNodes);
}

void TSelectMessageLinkForm::ApplicationEventsIdle(TObject* Sender, bool& Done) {
  // OK is enabled only while a node at the candidate level is selected; the check is repeated on
  // every idle pass.
  OKBtn->SetEnabled(SelectedCandidate(MessageView, CandidateLevel) != nullptr);
}

void TSelectMessageLinkForm::OKBtnClick(TObject* Sender) {
  TRACK("TSelectMessageLinkForm::OKBtnClick");
  // The selection decides, not the button's state: the idle pass that
  // follows it may not have come yet.
  TTreeNode* Node = SelectedCandidate(MessageView, CandidateLevel);
  if (Node == nullptr)
    return;
  if (MTitle)
    MMessage->SetTitleLink(NodeNumber(Node));
  else
    MMessage->SetMessageLink(NodeNumber(Node));
  // Ending the modal loop with mrOk tells the caller that the link was written.
  SetModalResult(mrOk);
}

void TSelectMessageLinkForm::MessageViewCustomDrawItem(TCustomTreeView* Sender, TTreeNode* Node,
                                                       TCustomDrawState State, bool& DefaultDraw) {
  TCandidateFacts Facts;
  Facts.InSet = IsMatchingNode(Node);
  // HasRelevantLink is tested first, so a message without that link marks no node as its current
  // target.
  Facts.CurrentLink = HasRelevantLink(MTitle, MMessage) &&
                      RelevantLink(MTitle, MMessage) == GetNodeMessage(Node)->GetIDRef();
  ApplyCandidateFont(Sender, State, Facts);
}

void TSelectMessageLinkForm::MessageViewChange(TObject* Sender, TTreeNode* Node) {
  TTreeNode* Selected = SelectedCandidate(MessageView, CandidateLevel);
  // With nothing selected, an empty list is passed for both boxes.
  if (Selected == nullptr) {
    ShowCandidateTexts({TitleEdit, MessageEdit}, {});
    return;
  }
  Translation::TConstMessagePointer Candidate = GetNodeMessage(Selected);
  // Both texts are converted from UTF-8 to ANSI for the edit boxes.
  ShowCandidateTexts({TitleEdit, MessageEdit}, {Unicode::UTF8ToAnsi(Candidate->GetTitle("")),
                                                Unicode::UTF8ToAnsi(Candidate->GetMessage(""))});
}

} // namespace Glossdesk
