// The text link dialog in process: the sorted candidate list, its marks and
// drawing, the first selection and what OK and Cancel leave in the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "tests/Glossdesk/Forms/LinkDialogFixture.h"
#include "tests/support/FilePrivileges.h"

namespace {

using namespace LinkDialogTests;
using ClassLib::TCustomForm;
using Glossdesk::TSelectTextLinkForm;
using TestSupport::TOwned;

class TextLinkDialog : public TLinkDialogTestOn<> {
protected:
  // Texts of a project list and of a form's list; "Item" is the one whose
  // link is chosen.
  void SetUp() override {
    TLinkDialogTestOn::SetUp();
    // Item's text is "Save". Blank holds only whitespace, Alpha matches exactly, and Off matches
    // but is added with false as its third field.
    AddTexts({{"beta", "Other"},
              {"Blank", " \t "},
              {"Item", "Save"},
              {"Alpha", "Save"},
              {"Off", "Save", false}});
    AddForm("Form1", "", {});
    // Zed's "Save " with its trailing space and apple's "save" both differ from Item's text; Gone
    // carries false, like Off.
    AddTexts({{"Zed", "Save "}, {"Linked", "Save"}, {"apple", "save"}, {"Gone", "Other", false}},
             Project->GetForm(0));
    // Linked has a link of its own, so it is never a candidate.
    Texts["Linked"]->SetLink(Texts["beta"]->GetIDRef());
  }

  // ID names the text whose link is chosen.
  TOwned<TSelectTextLinkForm> Open(const std::string& ID = "Item") {
    return TOwned<TSelectTextLinkForm>(
        new TSelectTextLinkForm(Project.get(), Texts[ID], Key.get()));
  }
};

TEST_F(TextLinkDialog, ListsTheCandidatesOfEveryListSortedByIdentifierAndMarksTheMatches) {
  auto Dialog = Open();
  EXPECT_EQ(Dialog->GetCaption(), "Text Link Selection");
  EXPECT_FALSE(Dialog->TextView->GetShowRoot());
  // Left out are Item itself, Blank with its whitespace-only text and Linked with its link; Off
  // and Gone are listed despite their false field. Capitals sort before lower case.
  EXPECT_EQ(TreeLines(Dialog->TextView),
            (std::vector<std::string>{"Alpha", "Gone", "Off", "Zed", "apple", "beta"}));
  // Only the exact "Save" matches, so Zed's trailing space and apple's lower case do not.
  EXPECT_EQ(NodesWhere(Dialog->TextView, [&](auto* Node) { return Dialog->IsMatchingNode(Node); }),
            (std::vector<std::string>{"Alpha", "Off"}));
  EXPECT_EQ(Dialog->TextView->GetSelected(), nullptr);
  // With no selection, the edit stays empty.
  EXPECT_EQ(Dialog->TextEdit->GetText(), "");
}

TEST_F(TextLinkDialog, OpensOnTheCurrentTargetWithItsText) {
  for (int Index = 0; Index < 60; ++Index) // enough texts to scroll
    AddTexts({{"More" + std::to_string(Index), "More"}});
  Texts["Item"]->SetLink(Texts["beta"]->GetIDRef());
  auto Dialog = Open();
  ClassLib::TTreeNode* Selected = Dialog->TextView->GetSelected();
  ASSERT_NE(Selected, nullptr);
  // Even with more texts than fit, the current target beta is the one selected, and its text fills
  // the edit.
  EXPECT_EQ(Selected->GetText(), "beta");
  EXPECT_EQ(Dialog->TextEdit->GetText(), "Other");
}

TEST_F(TextLinkDialog, WithNoOtherTextTheListIsEmptyAndOKDoesNothing) {
  // A fresh project replaces the fixture's, so "Only" has no other text to link to.
  Project = std::make_unique<Translation::TTranslationProject>(Folder / "q.ctrprj", "en");
  AddTexts({{"Only", "Save"}});
  auto Dialog = Open("Only");
  EXPECT_EQ(Dialog->TextView->GetItems()->GetCount(), 0);
  // The idle pass sets OK's state before it is read.
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Dialog->OKBtn->GetEnabled());
  // Run outside ShowModal, the double click on an empty list sets no modal result and writes no
  // link.
  RaiseEvent(Dialog->TextView, Dialog->TextView->OnDblClick, Dialog->TextView);
  EXPECT_EQ(Dialog->GetModalResult(), ClassLib::mrNone);
  EXPECT_FALSE(Texts["Only"]->HasLink());
}

// One way of ending the dialog and what it leaves.
struct TEndCase {
  const char* Name;
  // Ends the dialog while it is shown.
  std::function<void(TSelectTextLinkForm&)> End;
  // The result ShowModal must return.
  int Result;
  // true: Item's link moves to Zed; false: it stays on beta.
  bool Linked;
};

TEST_F(TextLinkDialog, OKEnterAndADoubleClickWriteTheLinkCancelAndEscLeaveTheText) {
  using namespace ClassLib::Testing;
  // Enter acts as OK and Esc as Cancel; a double click on the selected node links it as OK does.
  const std::vector<TEndCase> Cases = {
      {"OK", [](auto& D) { ClickWithMouse(D.OKBtn); }, ClassLib::mrOk, true},
      {"Enter", [](auto& D) { PressKey(&D, ClassLib::VK_RETURN); }, ClassLib::mrOk, true},
      {"double click", [](auto& D) { RaiseEvent(D.TextView, D.TextView->OnDblClick, D.TextView); },
       ClassLib::mrOk, true},
      {"Cancel", [](auto& D) { ClickWithMouse(D.CancelBtn); }, ClassLib::mrCancel, false},
      {"Esc", [](auto& D) { PressKey(&D, ClassLib::VK_ESCAPE); }, ClassLib::mrCancel, false},
  };
  for (const TEndCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Reset each round, since an earlier case may have moved the link to Zed.
    Texts["Item"]->SetLink(Texts["beta"]->GetIDRef());
    auto Dialog = Open();
    Modals->Expect("SelectTextLinkForm", [&](TCustomForm& Form) {
      auto& D = static_cast<TSelectTextLinkForm&>(Form);
      // Selecting Zed shows its text with the trailing space.
      D.TextView->SetSelected(NodeWithText(D.TextView, "Zed"));
      EXPECT_EQ(D.TextEdit->GetText(), "Save ");
      RunIdle();
      Case.End(D);
    });
    EXPECT_EQ(Dialog->ShowModal(), Case.Result);
    EXPECT_EQ(Texts["Item"]->GetLink(), (Case.Linked ? Texts["Zed"] : Texts["beta"])->GetIDRef());
  }
}

struct TDrawCase {
  // The text whose dialog is opened.
  const char* Item;
  const char* Node;
  bool Selected;
  ClassLib::TColor Color; // 0x123456: left as it was
  bool Bold;
  bool Italic;
};

TEST_F(TextLinkDialog, DrawsMatchesBlueDisabledGreyAndTheTargetBoldOrItalic) {
  Texts["Item"]->SetLink(Texts["beta"]->GetIDRef());
  // Zed links to Gone, so Zed's dialog shows Gone as its target.
  Texts["Zed"]->SetLink(Texts["Gone"]->GetIDRef());
  const ClassLib::TColor Kept = 0x123456;
  // In Item's dialog, apple neither matches nor is the target, so it is plain. Alpha matches: blue
  // and bold, and when selected the colour is left alone. beta, the target, is bold in window
  // text. Off matches despite its false field: blue and italic, not bold. Gone has a false field
  // and no match, so it is grey. In Zed's dialog Gone is the target: grey and italic, and when
  // selected its colour is left alone.
  const std::vector<TDrawCase> Cases = {
      {"Item", "apple", false, Kept, false, false},
      {"Item", "Alpha", false, ClassLib::clBlue, true, false},
      {"Item", "Alpha", true, Kept, true, false},
      {"Item", "beta", false, ClassLib::clWindowText, true, false},
      {"Item", "Off", false, ClassLib::clBlue, false, true},
      {"Item", "Gone", false, ClassLib::clGray, false, false},
      {"Zed", "Gone", false, ClassLib::clGray, false, true},
      {"Zed", "Gone", true, Kept, false, true},
  };
  for (const TDrawCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Node) + " in the dialog of " + Case.Item +
                 (Case.Selected ? ", selected" : ""));
    // A new dialog for each case, since the chosen text varies.
    auto Dialog = Open(Case.Item);
    const TDrawnFont Font =
        DrawnFont(Dialog.get(), Dialog->TextView, &TSelectTextLinkForm::TextViewCustomDrawItem,
                  NodeWithText(Dialog->TextView, Case.Node), Case.Selected);
    EXPECT_EQ(Font.Color, Case.Color);
    EXPECT_EQ(Font.Bold, Case.Bold);
    EXPECT_EQ(Font.Italic, Case.Italic);
  }
}

// The dialog's placement is a setting: one that cannot be stored is told,
// with the system's reason, and the dialog still goes. The three link
// dialogs share this design.
TEST_F(TextLinkDialog, APlacementThatCannotBeStoredIsToldAndTheDialogGoes) {
  // The notice is told once a run; forgetting it lets this test's box appear.
  Glossdesk::Testing::ForgetSettingsNotice();
  auto Dialog = Open();
  // Moving the dialog gives it a placement to store as it goes.
  Dialog->SetBounds(20, 30, 500, 400);
  {
    // While this folder is read-only, writing the settings fails with "Permission denied".
    const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
    Boxes->Expect("Glossdesk", "Your settings could not be saved: Permission denied", Utils::IDOK);
    // Freeing the dialog inside the block stores its placement while writes still fail, which
    // brings the expected box.
    Dialog.reset();
  }
  // The box expected above came.
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  // Forgotten again so a later test sees the notice afresh.
  Glossdesk::Testing::ForgetSettingsNotice();
}

} // namespace
