// The search of the project tree: the nodes whose item holds a piece of text
// become the hits, which the tree draws apart and the user steps through.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/BusyCursor.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "Glossdesk/Forms/SearchGUI.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// The fields joined without a separator (model texts and plain strings).
template <class... TParts> std::string Join(const TParts&... Parts) {
  // Each part is cast to a string reference and appended in argument order, so Join("A", "B")
  // gives "AB" with no separator between the parts.
  std::string Result;
  (Result.append(static_cast<const std::string&>(Parts)), ...);
  return Result;
}

// Mode 0 identifiers, labels and types; 1 texts; 2 comments; 3 all fields.
// The fields of one node are joined without a separator.
std::string NodeString(Translation::TTranslationProject& Project, int Kind, int IDRef, int Mode) {
  // Kind decides which model lookup receives the IDRef, and Mode decides which fields are joined.
  // Mode 3, or any other value, falls to the default branch and takes all fields. Example: a
  // component with ID "OK" and label "Okay" gives "OKOkay..." in mode 0, so a key that spans two
  // fields, such as "KO", also matches.
  switch (Kind) {
  case FORM_NODE: {
    Translation::TFormPointer Form = Project.GetFormFromIDRef(IDRef);
    switch (Mode) {
    case 0:
      return Join(Form->GetID(), Form->GetLabel());
    case 1:
      return Form->GetCaption("");
    case 2:
      return Form->GetComment();
    default:
      return Join(Form->GetID(), Form->GetLabel(), Form->GetComment(), Form->GetCaption(""));
    }
  }
  case COMPONENT_NODE: {
    Translation::TComponentPointer Component = Project.GetComponentFromIDRef(IDRef);
    switch (Mode) {
    case 0:
      return Join(Component->GetID(), Component->GetLabel(), Component->GetType());
    case 1:
      return Join(Component->GetCaption(""), Component->GetHint(""));
    case 2:
      return Join(Component->GetComment());
    default:
      return Join(Component->GetID(), Component->GetLabel(), Component->GetType(),
                  Component->GetComment(), Component->GetCaption(""), Component->GetHint(""));
    }
  }
  case TEXT_NODE: {
    Translation::TTextPointer Text = Project.GetTextFromIDRef(IDRef);
    switch (Mode) {
    case 0:
      return Join(Text->GetID(), Text->GetLabel());
    case 1:
      return Join(Text->GetText(""));
    case 2:
      return Join(Text->GetComment());
    default:
      return Join(Text->GetID(), Text->GetLabel(), Text->GetComment(), Text->GetText(""));
    }
  }
  case MESSAGE_NODE: {
    Translation::TMessagePointer Message = Project.GetMessageFromIDRef(IDRef);
    switch (Mode) {
    case 0:
      return Join(Message->GetID(), Message->GetLabel());
    case 1:
      return Join(Message->GetTitle(""), Message->GetMessage(""));
    case 2:
      return Join(Message->GetComment());
    default:
      return Join(Message->GetID(), Message->GetLabel(), Message->GetComment(),
                  Message->GetTitle(""), Message->GetMessage(""));
    }
  }
  // A list node has only its comment as a field, so in modes 0 and 1 it gives an empty string and
  // never becomes a hit.
  case TEXT_LIST_NODE:
    return Mode >= 2 ? Join(Project.GetTextListFromIDRef(IDRef)->GetComment()) : std::string();
  case MESSAGE_LIST_NODE:
    return Mode >= 2 ? Project.GetMessageListFromIDRef(IDRef)->GetComment() : std::string();
  // All other kinds, such as groups, the project node and image lists, have no fields to search.
  default:
    return std::string();
  }
}

// These six kinds are the ones NodeString can read; a node of any other kind is skipped before its
// IDRef is looked up.
bool HasItem(int Kind) {
  return Kind == FORM_NODE || Kind == COMPONENT_NODE || Kind == TEXT_NODE || Kind == MESSAGE_NODE ||
         Kind == TEXT_LIST_NODE || Kind == MESSAGE_LIST_NODE;
}

// The walk is pre-order: the node itself, then each child by index. Hits are therefore collected
// in tree order.
void CollectHits(TTreeNode* Node, const std::function<void(TTreeNode*)>& Visit) {
  Visit(Node);
  const int Count = Node->GetCount();
  for (int Index = 0; Index < Count; ++Index)
    CollectHits(Node->GetItem(Index), Visit);
}

} // namespace

void TMainForm::SearchActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::SearchActionExecute");
  // Execute repeats the enabled test, so a call made while the action is disabled does nothing.
  if (!SearchAction->GetEnabled())
    return;
  // The search dialog is created on first use and then kept, so later searches reuse it.
  if (SearchForm == nullptr)
    Application->CreateForm(SearchForm);
  if (SearchForm->ShowModal() != mrOk)
    return;
  const std::string Typed = SearchForm->GetSearchText();
  // Cancelling the dialog or entering empty text returns before anything is cleared, so the
  // previous hits stay in place.
  if (Typed.empty())
    return;
  std::optional<TBusyCursor> Busy(std::in_place, TBusyWork::Long);
  // All three hit stores are reset together: the set used for drawing, the ordered list used for
  // stepping, and the cached index range of that list.
  MSearchResultNodes.clear();
  MSearchResults.clear();
  MHitIndexRange.reset();
  // The typed text is converted to UTF-8 and upper-cased, the same way each node's fields are
  // upper-cased. The match therefore ignores case as far as UpperCase folds it.
  const std::string Key = StringUtils::UpperCase(Unicode::AnsiToUTF8(Typed));
  const int Mode = SearchForm->GetSearchMode();
  TTreeNodes* Items = ProjectView->GetItems();
  // Redraws are held off until EndUpdate, while parents of the hits are being expanded.
  Items->BeginUpdate();
  Translation::TTranslationProject& Project = *MTranslationProject;
  // The walk visits every node in tree order, collapsed branches included.
  for (TTreeNode* Top = Items->GetFirstNode(); Top != nullptr; Top = Top->GetNextSibling())
    CollectHits(Top, [&](TTreeNode* Node) {
      // A node without Data has no map entry and so no item to search.
      if (Node->GetData() == nullptr)
        return;
      Utils::TMappedNode& Entry = NodeEntry(Node);
      const int Kind = Entry.GetType();
      if (!HasItem(Kind))
        return;
      const std::string Fields = StringUtils::UpperCase(
          NodeString(Project, Kind, Entry.GetIntProperty(IDRefProperty), Mode));
      // A hit is any node whose joined fields contain the key anywhere.
      if (Fields.empty() || Fields.find(Key) == std::string::npos)
        return;
      MSearchResultNodes.insert(Node);
      MSearchResults.push_back(Node);
      // Opened now, scrolled to once at the end: each scroll would lay out
      // the tree anew.
      for (TTreeNode* Parent = Node->GetParent(); Parent != nullptr; Parent = Parent->GetParent())
        if (!Parent->GetExpanded())
          Parent->SetExpanded(true);
    });
  // With no hits the selection and the scroll position are left as they were.
  if (!MSearchResults.empty()) {
    // The last hit first, then the first: the tree ends where scrolling to
    // every hit in turn would have left it.
    MSearchResults.back()->MakeVisible();
    ProjectView->SetSelected(MSearchResults.front());
    MSearchResults.front()->MakeVisible();
  }
  Items->EndUpdate();
  // Repaint redraws every node, so the custom draw handler can mark the new hits green.
  ProjectView->Repaint();
  // The busy cursor object is destroyed here, before the message box waits for the user, rather
  // than at the end of the scope.
  Busy.reset();
  // Each node is visited once, so the set has as many entries as the list: three hits give "3
  // fields were found."
  const std::size_t Count = MSearchResultNodes.size();
  ShowInformationMessage(Count == 0   ? std::string("No fields were found.")
                         : Count == 1 ? std::string("1 field was found.")
                                      : UnsignedToString(static_cast<std::uint32_t>(Count)) +
                                            " fields were found.",
                         "Search Result");
}

void TMainForm::ClearSearchResultActionUpdate(TObject* /*Sender*/) {
  // The action is enabled only while a project is loaded and at least one hit is marked.
  ClearSearchResultAction->SetEnabled(!MTranslationProject.IsNull() && !MSearchResultNodes.empty());
}

void TMainForm::ClearSearchResultActionExecute(TObject* /*Sender*/) {
  if (!ClearSearchResultAction->GetEnabled())
    return;
  // Once the stores are emptied, the repaint draws the former hits without their marks.
  MSearchResultNodes.clear();
  MSearchResults.clear();
  MHitIndexRange.reset();
  ProjectView->Repaint();
}

void TMainForm::GoToNextSearchResultActionUpdate(TObject* /*Sender*/) {
  // Example: with hits at absolute indexes 4 and 9, the action is enabled with the selection at 5
  // and disabled with the selection at 9.
  TTreeNode* Selected = ProjectView->GetSelected();
  // This runs at every idle pass: the hits' highest index is kept.
  GoToNextSearchResultAction->SetEnabled(Selected != nullptr && !MSearchResults.empty() &&
                                         GetHitIndexRange().second >
                                             GetNodeAbsoluteIndex(Selected));
}

void TMainForm::GoToNextSearchResultActionExecute(TObject* /*Sender*/) {
  TTreeNode* Selected = ProjectView->GetSelected();
  if (!GoToNextSearchResultAction->GetEnabled() || Selected == nullptr)
    return;
  // MSearchResults is kept in the walk's tree order, so the first hit with a larger index is the
  // nearest hit after the selection.
  const int Index = GetNodeAbsoluteIndex(Selected);
  for (TTreeNode* Hit : MSearchResults)
    if (GetNodeAbsoluteIndex(Hit) > Index) {
      ProjectView->SetSelected(Hit);
      return;
    }
}

void TMainForm::GoToPreviousSearchResultActionUpdate(TObject* /*Sender*/) {
  TTreeNode* Selected = ProjectView->GetSelected();
  // This mirrors the next-hit test: the action is enabled while the lowest hit index lies before
  // the selection's index.
  GoToPreviousSearchResultAction->SetEnabled(Selected != nullptr && !MSearchResults.empty() &&
                                             GetHitIndexRange().first <
                                                 GetNodeAbsoluteIndex(Selected));
}

void TMainForm::GoToPreviousSearchResultActionExecute(TObject* /*Sender*/) {
  TTreeNode* Selected = ProjectView->GetSelected();
  if (!GoToPreviousSearchResultAction->GetEnabled() || Selected == nullptr)
    return;
  const int Index = GetNodeAbsoluteIndex(Selected);
  // Walking the list backward, the first hit with a smaller index is the nearest hit before the
  // selection.
  for (auto Hit = MSearchResults.rbegin(); Hit != MSearchResults.rend(); ++Hit)
    if (GetNodeAbsoluteIndex(*Hit) < Index) {
      ProjectView->SetSelected(*Hit);
      return;
    }
}

} // namespace Glossdesk
