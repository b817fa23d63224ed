// The component link dialog in process: what its tree lists and marks, what
// it selects first, and what OK, a double click, Cancel and Esc leave in
// the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "tests/Glossdesk/Forms/LinkDialogFixture.h"

namespace {

using namespace LinkDialogTests;
using ClassLib::TCustomForm;
using Glossdesk::TSelectComponentLinkForm;
using TestSupport::TOwned;

// Fixture for the component link dialog: each test builds its project with AddForm, picks
// components with Component(form index, name), and opens one dialog per item through Open.
class ComponentLinkDialog : public TLinkDialogTestOn<> {
protected:
  // Every call makes a new dialog for Item on the fixture's project and Key, so anything a later
  // call must see, like the saved size, has to outlive one dialog.
  TOwned<TSelectComponentLinkForm> Open(Translation::TComponentPointer Item) {
    return TOwned<TSelectComponentLinkForm>(
        new TSelectComponentLinkForm(Project.get(), Item, Key.get()));
  }
};

// Expected tree: each form with a candidate appears under its caption, or its name when the
// caption is empty (Form2), and its candidates sit beneath it, indented two blanks, as Name:Type.
// Item itself, Blank (blank caption and hint), and links such as Linked are left out; HintOnly
// stays because its hint is not blank.
TEST_F(ComponentLinkDialog, ListsTheFormsWithCandidatesAndTheirCandidatesInTheirOrder) {
  AddForm("Form1", "Main window",
          {{"Item", "OK"},
           {"Blank", "  ", " "},
           {"HintOnly", "", "Help"},
           {"Button2", "Cancel"},
           {"Linked", "Cancel"}});
  // The seventh field is the type shown after the colon; the other forms' components show TButton.
  AddForm("Form2", "", {{"Edit1", "Name", "", false, false, true, "TEdit"}});
  AddForm("Form3", "Only blanks", {{"Blank2", "", ""}});
  AddForm("Form4", "Only a link", {{"Linked2", "Yes"}});
  // Linked and Linked2 become links to Button2, so they drop out. Form4 is then left with no
  // candidate and is not listed, while Button2, as a target, stays.
  Component(0, "Linked")->SetLink(Component(0, "Button2")->GetIDRef());
  Component(3, "Linked2")->SetLink(Component(0, "Button2")->GetIDRef());

  auto Dialog = Open(Component(0, "Item"));
  EXPECT_EQ(Dialog->GetCaption(), "Component Link Selection");
  EXPECT_EQ(TreeLines(Dialog->ComponentView),
            (std::vector<std::string>{"Main window", "  HintOnly:TButton", "  Button2:TButton",
                                      "Form2", "  Edit1:TEdit"}));
  // Item has no link yet, so the dialog opens with no node selected.
  EXPECT_EQ(Dialog->ComponentView->GetSelected(), nullptr);
}

TEST_F(ComponentLinkDialog,
       AProjectWithoutCandidatesGivesAnEmptyTreeThatOKAndADoubleClickCannotUse) {
  AddForm("Form1", "", {{"Item", "OK"}});
  auto Dialog = Open(Component(0, "Item"));
  EXPECT_EQ(Dialog->ComponentView->GetItems()->GetCount(), 0);
  // OK is enabled or disabled in an idle pass, so one must run before checking it.
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Dialog->OKBtn->GetEnabled());
  // With nothing to select, a double click must neither end the dialog (mrNone) nor write a link.
  RaiseEvent(Dialog->ComponentView, Dialog->ComponentView->OnDblClick, Dialog->ComponentView);
  EXPECT_EQ(Dialog->GetModalResult(), ClassLib::mrNone);
  EXPECT_FALSE(Component(0, "Item")->HasLink());
}

// One case of the matching rule: the item and a candidate.
struct TMatchCase {
  const char* Name;
  TComponentSpec Item;
  TComponentSpec Candidate;
  bool Matches;
};

// The fourth and fifth spec fields, as the case names tell, are whether the hint is shown and
// whether it uses the caption. Captions must match exactly, letter case and blanks included. Hints
// are compared trimmed, and only when shown on both sides: the first case matches although its
// hidden hints differ.
TEST_F(ComponentLinkDialog, MarksTheCandidatesThatShowTheItemsCaptionAndShownHint) {
  const std::vector<TMatchCase> Cases = {
      {"equal captions, hints not shown", {"I", "Save", "a"}, {"C", "Save", "b"}, true},
      {"caption in other case", {"I", "Save"}, {"C", "save"}, false},
      {"caption with a trailing blank", {"I", "Save"}, {"C", "Save "}, false},
      {"shown hints equal when trimmed",
       {"I", "Save", " Help ", true},
       {"C", "Save", "Help", true},
       true},
      {"shown hints differ", {"I", "Save", "Help", true}, {"C", "Save", "Helps", true}, false},
      {"hint uses the caption",
       {"I", "Save", "", false, true},
       {"C", "Save", " Save ", true},
       true},
      {"hint shown on one side only", {"I", "Save", "x", true}, {"C", "Save", "x", false}, false},
  };
  // One form per case, with an empty caption, so its node reads "Form0", "Form1" and so on, and
  // each item has only its own candidate beside it.
  for (std::size_t Index = 0; Index < Cases.size(); ++Index)
    AddForm("Form" + std::to_string(Index), "", {Cases[Index].Item, Cases[Index].Candidate});
  for (std::size_t Index = 0; Index < Cases.size(); ++Index) {
    SCOPED_TRACE(Cases[Index].Name);
    auto Dialog = Open(Component(static_cast<int>(Index), "I"));
    ClassLib::TTreeNode* FormNode =
        NodeWithText(Dialog->ComponentView, "Form" + std::to_string(Index));
    ASSERT_NE(FormNode, nullptr);
    // The item itself is not listed, so its form's first child is the candidate C.
    ClassLib::TTreeNode* Candidate = FormNode->GetItem(0);
    EXPECT_EQ(Candidate->GetText(), "C:TButton");
    EXPECT_EQ(Dialog->IsMatchingNode(Candidate), Cases[Index].Matches);
    // A matching candidate is shown: its form is expanded.
    if (Cases[Index].Matches) {
      EXPECT_TRUE(FormNode->GetExpanded());
    }
  }
}

TEST_F(ComponentLinkDialog, OpensOnTheCurrentTargetWithItsTextsOrOnNothingWhenItIsNoCandidate) {
  AddForm("Form1", "", {{"Item", "OK"}, {"Target", "Cancel", "Leave it"}, {"Other", "Other"}});
  // Form1 has index 0, so Form2 to Form39 fill indices 1 to 38 and "Last" gets 39, the LastForm
  // computed below.
  for (int Form = 2; Form < 40; ++Form) // enough nodes to scroll
    AddForm("Form" + std::to_string(Form), "", {{"Button", "Go"}});
  AddForm("Last", "", {{"Far", "Far away", "Far hint"}});
  const int LastForm = Project->FormCount() - 1;
  const int Far = Component(LastForm, "Far")->GetIDRef();
  Component(0, "Item")->SetLink(Far);
  {
    auto Dialog = Open(Component(0, "Item"));
    ClassLib::TTreeNode* Selected = Dialog->ComponentView->GetSelected();
    ASSERT_NE(Selected, nullptr);
    EXPECT_EQ(Selected->GetText(), "Far:TButton");
    // The selected target's form node is expanded so the far-down node is visible.
    EXPECT_TRUE(Selected->GetParent()->GetExpanded());
    // The edits show the selected target's own caption and hint.
    EXPECT_EQ(Dialog->CaptionEdit->GetText(), "Far away");
    EXPECT_EQ(Dialog->HintEdit->GetText(), "Far hint");
  }
  // The target has become a link itself: nothing is selected.
  Component(LastForm, "Far")->SetLink(Component(0, "Other")->GetIDRef());
  {
    // Far is now a link, so the dialog selects nothing rather than following it to Other, and the
    // edits stay empty.
    auto Dialog = Open(Component(0, "Item"));
    EXPECT_EQ(Dialog->ComponentView->GetSelected(), nullptr);
    EXPECT_EQ(Dialog->CaptionEdit->GetText(), "");
    EXPECT_EQ(Dialog->HintEdit->GetText(), "");
  }
}

// One way of ending the dialog and what it leaves.
struct TEndCase {
  const char* Name;
  // Select is the tree text of the node chosen before ending, End is the way the dialog is ended,
  // Result the expected modal result, and Linked tells whether the item must end up linked to
  // Target.
  const char* Select; // node to select first (none: null)
  std::function<void(TSelectComponentLinkForm&)> End;
  int Result;
  bool Linked;
};

TEST_F(ComponentLinkDialog, OKEnterAndADoubleClickWriteTheLinkCancelAndEscLeaveTheItem) {
  // Current is the link the item has before each run and Target the one chosen in it.
  AddForm("Form1", "", {{"Item", "OK"}, {"Target", "Cancel"}, {"Current", "Current"}});
  const int Target = Component(0, "Target")->GetIDRef();
  const int Current = Component(0, "Current")->GetIDRef();
  using namespace ClassLib::Testing;
  const std::vector<TEndCase> Cases = {
      {"OK", "Target:TButton", [](auto& D) { ClickWithMouse(D.OKBtn); }, ClassLib::mrOk, true},
      {"Enter", "Target:TButton", [](auto& D) { PressKey(&D, ClassLib::VK_RETURN); },
       ClassLib::mrOk, true},
      {"double click", "Target:TButton",
       [](auto& D) { RaiseEvent(D.ComponentView, D.ComponentView->OnDblClick, D.ComponentView); },
       ClassLib::mrOk, true},
      {"Cancel", "Target:TButton", [](auto& D) { ClickWithMouse(D.CancelBtn); }, ClassLib::mrCancel,
       false},
      {"Esc", "Target:TButton", [](auto& D) { PressKey(&D, ClassLib::VK_ESCAPE); },
       ClassLib::mrCancel, false},
      {"close", "Target:TButton", [](auto& D) { D.Close(); }, ClassLib::mrCancel, false},
  };
  for (const TEndCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case restores the link to Current and marks the project saved, so IsModified reports
    // only what this run did.
    Translation::TComponentPointer Item = Component(0, "Item");
    Item->SetLink(Current);
    MarkSaved();
    auto Dialog = Open(Item);
    // The callback runs while the dialog named "SelectComponentLinkForm" is shown modally, and
    // decides how it ends.
    Modals->Expect("SelectComponentLinkForm", [&](TCustomForm& Form) {
      auto& D = static_cast<TSelectComponentLinkForm&>(Form);
      D.ComponentView->SetSelected(NodeWithText(D.ComponentView, Case.Select));
      RunIdle();
      EXPECT_TRUE(D.OKBtn->GetEnabled());
      Case.End(D);
    });
    EXPECT_EQ(Dialog->ShowModal(), Case.Result);
    EXPECT_EQ(Item->GetLink(), Case.Linked ? Target : Current);
    // Only the ending ways that write the link modify the project; Cancel, Esc and closing leave
    // both the link and the modified flag as they were.
    EXPECT_EQ(Project->IsModified(), Case.Linked);
  }
}

// OK writes the link even when it equals the current one, and that write alone marks the project
// modified.
TEST_F(ComponentLinkDialog, ChoosingTheCurrentTargetAgainSetsItAgain) {
  AddForm("Form1", "", {{"Item", "OK"}, {"Target", "Cancel"}});
  Translation::TComponentPointer Item = Component(0, "Item");
  Item->SetLink(Component(0, "Target")->GetIDRef());
  MarkSaved();
  auto Dialog = Open(Item);
  Modals->Expect("SelectComponentLinkForm", [](TCustomForm& Form) {
    ClassLib::Testing::ClickWithMouse(static_cast<TSelectComponentLinkForm&>(Form).OKBtn);
  });
  EXPECT_EQ(Dialog->ShowModal(), ClassLib::mrOk);
  EXPECT_EQ(Item->GetLink(), Component(0, "Target")->GetIDRef());
  EXPECT_TRUE(Project->IsModified());
}

// The handlers check the selection themselves instead of relying on OK's enabled state, which an
// idle pass updates only later.
TEST_F(ComponentLinkDialog, AFormNodeNeitherEnablesOKNorLinksEvenWhenOKWasLeftEnabled) {
  AddForm("Form1", "Main", {{"Item", "OK"}, {"Target", "Cancel"}});
  auto Dialog = Open(Component(0, "Item"));
  Modals->Expect("SelectComponentLinkForm", [](TCustomForm& Form) {
    auto& D = static_cast<TSelectComponentLinkForm&>(Form);
    ClassLib::Testing::RunIdle();
    EXPECT_FALSE(D.OKBtn->GetEnabled()) << "nothing selected";
    D.ComponentView->SetSelected(NodeWithText(D.ComponentView, "Target:TButton"));
    ClassLib::Testing::RunIdle();
    EXPECT_TRUE(D.OKBtn->GetEnabled());
    // The form node selected, before an idle pass has disabled OK.
    D.ComponentView->SetSelected(NodeWithText(D.ComponentView, "Main"));
    // Selecting a form node clears the caption edit, as it has no caption of its own.
    EXPECT_EQ(D.CaptionEdit->GetText(), "");
    // The handler is called directly, since the button is still enabled and a click would not show
    // the check.
    D.OKBtnClick(D.OKBtn);
    RaiseEvent(D.ComponentView, D.ComponentView->OnDblClick, D.ComponentView);
    EXPECT_EQ(D.GetModalResult(), ClassLib::mrNone);
    ClassLib::Testing::RunIdle();
    EXPECT_FALSE(D.OKBtn->GetEnabled());
    D.Close();
  });
  EXPECT_EQ(Dialog->ShowModal(), ClassLib::mrCancel);
  EXPECT_FALSE(Component(0, "Item")->HasLink());
}

// How one node is drawn.
struct TDrawCase {
  const char* Node;
  int Item; // whose dialog
  bool Selected;
  ClassLib::TColor Color; // 0x123456: left as it was
  bool Bold;
  bool Italic;
};

// Rules traced by the cases: a match is bold and blue, its colour kept when selected. The item's
// target is bold in clWindowText. The Off components, built with their last three flags false, are
// grey, except that an Off match is blue and an Off target is italic. The match is italic rather
// than bold. Item0's target is drawn plainly in Item1's dialog.
TEST_F(ComponentLinkDialog, DrawsMatchesBlueDisabledGreyAndTheTargetBoldOrItalic) {
  AddForm("Form1", "Main",
          {{"Item0", "Same"},
           {"Item1", "Same"},
           {"Plain", "Other"},
           {"Match", "Same"},
           {"Target", "Other 2"},
           {"OffPlain", "Other 3", "", false, false, false},
           {"OffMatch", "Same", "", false, false, false},
           {"OffTarget", "Other 4", "", false, false, false}});
  Component(0, "Item0")->SetLink(Component(0, "Target")->GetIDRef());
  Component(0, "Item1")->SetLink(Component(0, "OffTarget")->GetIDRef());
  const ClassLib::TColor Kept = 0x123456;
  const std::vector<TDrawCase> Cases = {
      {"Main", 0, false, Kept, false, false},
      {"Plain:TButton", 0, false, Kept, false, false},
      {"Match:TButton", 0, false, ClassLib::clBlue, true, false},
      {"Match:TButton", 0, true, Kept, true, false},
      {"Target:TButton", 0, false, ClassLib::clWindowText, true, false},
      {"OffPlain:TButton", 0, false, ClassLib::clGray, false, false},
      {"OffMatch:TButton", 0, false, ClassLib::clBlue, false, true},
      {"OffMatch:TButton", 0, true, Kept, false, true},
      {"OffTarget:TButton", 0, false, ClassLib::clGray, false, false},
      {"OffTarget:TButton", 1, false, ClassLib::clGray, false, true},
      {"Target:TButton", 1, false, Kept, false, false},
  };
  for (const TDrawCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Node) + " in the dialog of Item" + std::to_string(Case.Item) +
                 (Case.Selected ? ", selected" : ""));
    auto Dialog = Open(Component(0, "Item" + std::to_string(Case.Item)));
    // DrawnFont runs the form's custom draw handler on the named node, selected or not, and
    // reports the font it leaves.
    const TDrawnFont Font = DrawnFont(
        Dialog.get(), Dialog->ComponentView, &TSelectComponentLinkForm::ComponentViewCustomDrawItem,
        NodeWithText(Dialog->ComponentView, Case.Node), Case.Selected);
    EXPECT_EQ(Font.Color, Case.Color);
    EXPECT_EQ(Font.Bold, Case.Bold);
    EXPECT_EQ(Font.Italic, Case.Italic);
  }
}

TEST_F(ComponentLinkDialog, KeepsItsSizeBetweenRuns) {
  AddForm("Form1", "", {{"Item", "OK"}, {"Target", "Cancel"}});
  {
    auto Dialog = Open(Component(0, "Item"));
    // The first dialog is resized and then ends with its block. The second, opened fresh, must
    // come up 500 by 600.
    Dialog->SetBounds(40, 30, 500, 600);
  }
  auto Dialog = Open(Component(0, "Item"));
  EXPECT_EQ(Dialog->GetWidth(), 500);
  EXPECT_EQ(Dialog->GetHeight(), 600);
  // The size is kept through the form's state saver under the fixture's Key.
  EXPECT_EQ(Dialog->FormStateSaver->GetKey(), Key.get());
}

} // namespace
