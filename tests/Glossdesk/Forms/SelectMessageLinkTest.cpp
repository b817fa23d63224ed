// The message link dialog in process, for the title link and for the
// message link: the sorted candidate list, its marks, the first selection
// and what OK and Cancel leave in the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "tests/Glossdesk/Forms/LinkDialogFixture.h"

namespace {

using namespace LinkDialogTests;
using ClassLib::TCustomForm;
using Glossdesk::TSelectMessageLinkForm;
using TestSupport::TOwned;

class MessageLinkDialog : public TLinkDialogTestOn<> {
protected:
  // Messages of a project list and of a form's list; "Item" is the one
  // whose links are chosen.
  void SetUp() override {
    TLinkDialogTestOn::SetUp();
    // Item's title is "Hello" and its message "World"; the other texts each show one exclusion or
    // mismatch: Alpha's title is only blanks, Alpha1's message is empty, Zed's title "Hello " has
    // a trailing space and apple differs only in case.
    AddMessages({{"beta", "T", "M"},
                 {"Alpha", "  ", "M2"},
                 {"Item", "Hello", "World"},
                 {"Alpha1", "Hello", ""}});
    AddForm("Form1", "", {});
    AddMessages({{"Zed", "Hello ", "World"}, {"Linked", "X", "Y"}, {"apple", "hello", "world"}},
                Project->GetForm(0));
    // Linked gets a title link, so the title mode leaves it out while the message mode still lists
    // it.
    Messages["Linked"]->SetTitleLink(Messages["beta"]->GetIDRef());
  }

  // Title true opens the dialog on Item's title link, false on its message link; ID names the
  // message whose link is chosen.
  TOwned<TSelectMessageLinkForm> Open(bool Title, const std::string& ID = "Item") {
    return TOwned<TSelectMessageLinkForm>(
        new TSelectMessageLinkForm(Project.get(), Messages[ID], Title, Key.get()));
  }
};

// What one mode of the dialog shows.
struct TModeCase {
  // true opens the dialog in title mode.
  bool Title;
  const char* Caption;
  // Node texts in tree order.
  std::vector<std::string> Listed;
  // Texts of the nodes that IsMatchingNode accepts.
  std::vector<std::string> Matching;
};

TEST_F(MessageLinkDialog, ListsTheCandidatesOfEveryListSortedByIdentifierAndMarksTheMatches) {
  // Title mode drops Item itself, Alpha with its blank title and Linked with its title link;
  // message mode drops Item and Alpha1 with its empty message. Capitals sort first, so "Zed" comes
  // before "apple". Only an exact text matches: Alpha1's "Hello" and Zed's "World", not "Hello "
  // and not "hello" or "world".
  const std::vector<TModeCase> Cases = {
      {true, "Message Title Link Selection", {"Alpha1", "Zed", "apple", "beta"}, {"Alpha1"}},
      {false, "Message Link Selection", {"Alpha", "Linked", "Zed", "apple", "beta"}, {"Zed"}},
  };
  for (const TModeCase& Case : Cases) {
    SCOPED_TRACE(Case.Caption);
    auto Dialog = Open(Case.Title);
    EXPECT_EQ(Dialog->GetCaption(), Case.Caption);
    EXPECT_EQ(TreeLines(Dialog->MessageView), Case.Listed);
    EXPECT_EQ(
        NodesWhere(Dialog->MessageView, [&](auto* Node) { return Dialog->IsMatchingNode(Node); }),
        Case.Matching);
    // With Item unlinked, nothing is selected at the start.
    EXPECT_EQ(Dialog->MessageView->GetSelected(), nullptr);
  }
}

TEST_F(MessageLinkDialog, OpensOnTheTargetOfTheLinkBeingChosenWithBothItsTexts) {
  // Each target is a candidate in its own mode: beta in the title mode, Zed in the message mode.
  Messages["Item"]->SetTitleLink(Messages["beta"]->GetIDRef());
  Messages["Item"]->SetMessageLink(Messages["Zed"]->GetIDRef());
  {
    // The block ends the first dialog before the second opens.
    auto Dialog = Open(true);
    ASSERT_NE(Dialog->MessageView->GetSelected(), nullptr);
    EXPECT_EQ(Dialog->MessageView->GetSelected()->GetText(), "beta");
    // Both edits show the selected target's two texts whatever the mode, so the title mode shows
    // beta's message as well.
    EXPECT_EQ(Dialog->TitleEdit->GetText(), "T");
    EXPECT_EQ(Dialog->MessageEdit->GetText(), "M");
  }
  auto Dialog = Open(false);
  ASSERT_NE(Dialog->MessageView->GetSelected(), nullptr);
  EXPECT_EQ(Dialog->MessageView->GetSelected()->GetText(), "Zed");
  // Zed's title keeps its trailing space.
  EXPECT_EQ(Dialog->TitleEdit->GetText(), "Hello ");
  EXPECT_EQ(Dialog->MessageEdit->GetText(), "World");
}

// One run of the dialog and the links it leaves.
struct TLinkCase {
  const char* Name;
  bool Title;
  bool Confirm;
  // TitleTarget and MessageTarget name the messages Item's links point to after the run; LinkOf
  // compares a null name as -1.
  const char* TitleTarget; // the title link afterwards (none: null)
  const char* MessageTarget;
};

TEST_F(MessageLinkDialog, OKSetsOnlyTheLinkBeingChosenAndCancelNeither) {
  const std::vector<TLinkCase> Cases = {
      {"title, OK", true, true, "apple", "Zed"},
      {"title, Cancel", true, false, "beta", "Zed"},
      {"message, OK", false, true, "beta", "apple"},
      {"message, Cancel", false, false, "beta", "Zed"},
  };
  const auto LinkOf = [&](const char* ID) { return ID != nullptr ? Messages[ID]->GetIDRef() : -1; };
  for (const TLinkCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts from the same two links, since an OK case before it moved one of them to
    // apple.
    Messages["Item"]->SetTitleLink(LinkOf("beta"));
    Messages["Item"]->SetMessageLink(LinkOf("Zed"));
    auto Dialog = Open(Case.Title);
    // The handler runs while the ShowModal call below has the dialog up.
    Modals->Expect("SelectMessageLinkForm", [&](TCustomForm& Form) {
      auto& D = static_cast<TSelectMessageLinkForm&>(Form);
      // apple is a candidate in both modes, so one table serves both.
      D.MessageView->SetSelected(NodeWithText(D.MessageView, "apple"));
      EXPECT_EQ(D.TitleEdit->GetText(), "hello");
      EXPECT_EQ(D.MessageEdit->GetText(), "world");
      // The idle pass updates OK's state before it is read.
      ClassLib::Testing::RunIdle();
      EXPECT_TRUE(D.OKBtn->GetEnabled());
      ClassLib::Testing::ClickWithMouse(Case.Confirm ? D.OKBtn : D.CancelBtn);
    });
    EXPECT_EQ(Dialog->ShowModal(), Case.Confirm ? ClassLib::mrOk : ClassLib::mrCancel);
    // OK moves only the link of the mode to apple; Cancel leaves beta and Zed.
    EXPECT_EQ(Messages["Item"]->GetTitleLink(), LinkOf(Case.TitleTarget));
    EXPECT_EQ(Messages["Item"]->GetMessageLink(), LinkOf(Case.MessageTarget));
  }
}

TEST_F(MessageLinkDialog, AnEmptyListLeavesOKDisabledAndADoubleClickDoesNothing) {
  // Every other message's message text is blank or linked.
  for (const char* ID : {"beta", "Alpha", "Zed", "Linked", "apple"})
    Messages[ID]->SetMessageLink(Messages["Alpha1"]->GetIDRef());
  // Item, the only message still unlinked with a message text, is never its own candidate.
  auto Dialog = Open(false);
  EXPECT_EQ(Dialog->MessageView->GetItems()->GetCount(), 0);
  Modals->Expect("SelectMessageLinkForm", [](TCustomForm& Form) {
    auto& D = static_cast<TSelectMessageLinkForm&>(Form);
    ClassLib::Testing::RunIdle();
    EXPECT_FALSE(D.OKBtn->GetEnabled());
    // With no node to link, neither a double click nor a direct call of OKBtnClick ends the
    // dialog; Escape then closes it with mrCancel.
    RaiseEvent(D.MessageView, D.MessageView->OnDblClick, D.MessageView);
    D.OKBtnClick(D.OKBtn);
    EXPECT_EQ(D.GetModalResult(), ClassLib::mrNone);
    ClassLib::Testing::PressKey(&D, ClassLib::VK_ESCAPE);
  });
  EXPECT_EQ(Dialog->ShowModal(), ClassLib::mrCancel);
  EXPECT_FALSE(Messages["Item"]->HasMessageLink());
}

TEST_F(MessageLinkDialog, ADoubleClickOnAMessageLinksIt) {
  // Zed is a title candidate, so the double click sets the title link alone.
  auto Dialog = Open(true);
  Modals->Expect("SelectMessageLinkForm", [](TCustomForm& Form) {
    auto& D = static_cast<TSelectMessageLinkForm&>(Form);
    D.MessageView->SetSelected(NodeWithText(D.MessageView, "Zed"));
    RaiseEvent(D.MessageView, D.MessageView->OnDblClick, D.MessageView);
  });
  EXPECT_EQ(Dialog->ShowModal(), ClassLib::mrOk);
  EXPECT_EQ(Messages["Item"]->GetTitleLink(), Messages["Zed"]->GetIDRef());
  // The message link stays unset.
  EXPECT_FALSE(Messages["Item"]->HasMessageLink());
}

struct TDrawCase {
  const char* Node;
  bool Selected;
  ClassLib::TColor Color; // 0x123456: left as it was
  bool Bold;
};

TEST_F(MessageLinkDialog, DrawsMatchesBlueAndBoldAndTheCurrentTargetBold) {
  Messages["Item"]->SetTitleLink(Messages["beta"]->GetIDRef());
  const ClassLib::TColor Kept = 0x123456;
  // Zed neither matches Item's title nor is its target, so it is drawn plain. Alpha1 matches: blue
  // and bold, and when selected it stays bold without the blue. beta, the current title target, is
  // bold in clWindowText although it does not match.
  const std::vector<TDrawCase> Cases = {
      {"Zed", false, Kept, false},
      {"Alpha1", false, ClassLib::clBlue, true},
      {"Alpha1", true, Kept, true},
      {"beta", false, ClassLib::clWindowText, true},
  };
  auto Dialog = Open(true);
  for (const TDrawCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Node) + (Case.Selected ? ", selected" : ""));
    const TDrawnFont Font = DrawnFont(Dialog.get(), Dialog->MessageView,
                                      &TSelectMessageLinkForm::MessageViewCustomDrawItem,
                                      NodeWithText(Dialog->MessageView, Case.Node), Case.Selected);
    EXPECT_EQ(Font.Color, Case.Color);
    EXPECT_EQ(Font.Bold, Case.Bold);
    // No node of this dialog is drawn italic.
    EXPECT_FALSE(Font.Italic);
  }
}

} // namespace
