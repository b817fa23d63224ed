// Links between items in the main window: typed into a link field, key by
// key, or chosen in the link dialogs; what they store, refuse, lock and show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "Platform/ClassLib/Testing.h"
#include "tests/Glossdesk/Forms/LinkDialogFixture.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/FatalStandIn.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// One entry typed into a link field and what the item then holds: the
// identifier of its target ("" for none) and the field's colour.
struct TTyped {
  // The exact string passed to SetText, surrounding blanks included, so it is also what the field
  // must still show afterwards.
  const char* Text;
  // Compared with the GetID of whatever the item's link resolves to.
  const char* Target;
  TColor Color;
};

// Fixture over the tree project in which form 0 is MainForm and form 1, after SetUp, also holds a
// component named Target.
class Links : public TProjectTreeTest {
protected:
  // The base SetUp runs first and the project is opened before Project() is used to add the extra
  // component.
  void SetUp() override {
    TProjectTreeTest::SetUp();
    OpenTreeProject();
    // AboutForm gets a component that another form can link to.
    Translation::TComponent Target("Target", "TLabel");
    Target.SetLabel("Target label");
    Target.SetCaption("", "Target caption");
    // Form index 1 is the form the rows below address as AboutForm.
    Project()->GetForm(1)->AddComponent(Target);
  }
  Translation::TFormPointer MainForm() { return Project()->GetForm(0); }
  // Component(0, 2) is the item selected by path {0, 0, 3, 2}, whose ID field shows NameLabel.
  Translation::TComponentPointer Component(int Form, int Index) {
    return Project()->GetForm(Form)->GetComponent(Index);
  }
  // Indexes into the first message list; the tests use 0 as MsgSave and 1 as MsgQuit.
  Translation::TMessagePointer Message(int Index) {
    return Project()->GetMessageList(0)->Get(Index);
  }
  // ASSERT_TRUE in a void helper only returns from the helper, so a failed save is reported but
  // the calling test carries on.
  void MarkSaved() { ASSERT_TRUE(Window->SaveProject()); }
  // Returns "" when unlinked; otherwise it resolves the stored link through the project and
  // returns the target's identifier.
  std::string ComponentTarget(Translation::TComponentPointer Item) {
    return Item->HasLink() ? Project()->GetComponentFromIDRef(Item->GetLink())->GetID() : "";
  }
};

// Each row is typed in turn, so it starts from the state the previous row left: a refused row
// (red) keeps the last accepted link rather than clearing it. For example, "AboutForm: Target" is
// refused and the link stays on Target. A bare "Target" is refused while "AboutForm:Target" is
// accepted, and only all-blank text clears the link.
TEST_F(Links, ATypedComponentLinkNamesAComponentOfItsFormOrFormColonComponent) {
  Translation::TComponentPointer Name = Component(0, 2);
  // Selects NameLabel on MainForm's page.
  Select(At({0, 0, 3, 2}));
  const TTyped Steps[] = {
      {"okbutton", "OKButton", clWindowText},
      {" AboutForm:Target\t", "Target", clWindowText},
      {"aboutform:TARGET", "Target", clWindowText},
      // Form identifiers are held trimmed, so blanks before the colon name
      // the form all the same; blanks after it belong to the component's.
      {"AboutForm :Target", "Target", clWindowText},
      {"AboutForm: Target", "Target", clRed},
      {":", "Target", clRed},
      {"AboutForm:", "Target", clRed},
      {"AboutForm:Target:", "Target", clRed},
      {"Target", "Target", clRed},
      {"NameLabel", "Target", clRed},
      {"MainForm:NameLabel", "Target", clRed},
      {"CancelButton", "Target", clRed},
      {"MainForm:OKButton", "OKButton", clWindowText},
      {"   ", "", clWindowText},
  };
  for (const TTyped& Step : Steps) {
    SCOPED_TRACE(Step.Text);
    Window->ComponentLinkEdit->SetText(Step.Text);
    EXPECT_EQ(ComponentTarget(Name), Step.Target);
    EXPECT_EQ(Window->ComponentLinkEdit->GetFont()->GetColor(), Step.Color);
    EXPECT_EQ(Window->ComponentLinkEdit->GetText(), Step.Text) << "the typing stays";
    // The page shows the target locked, or the component itself.
    const bool Linked = *Step.Target != '\0';
    EXPECT_EQ(Window->ComponentLabelEdit->GetReadOnly(), Linked);
    EXPECT_EQ(Window->ComponentImageCB->GetEnabled(), !Linked);
    // A linked label field shows the target's label ("Target label", or "OK" for OKButton);
    // unlinked, it shows the item's own label "Name".
    EXPECT_EQ(Window->ComponentLabelEdit->GetText(), std::string(Step.Target) == "Target"
                                                         ? "Target label"
                                                     : Linked ? "OK"
                                                              : "Name");
    // Linking never changes the identifier shown for the item itself.
    EXPECT_EQ(Window->ComponentIDEdit->GetText(), "NameLabel");
  }
  // No step left the window in its page-filling state.
  EXPECT_FALSE(Window->GetFillingPage());
}

// Typing a refused name and then clearing the field leaves the mark in place; only the accepted
// OKButton removes it.
TEST_F(Links, OnlyAnAcceptedComponentLinkDropsTheNewComponentMark) {
  Select(At({0, 0, 3, 2}));
  // GetNewComponents hands back a reference, so the mark is set directly, written as
  // Form:Component.
  Window->GetNewComponents() = {"MainForm:NameLabel"};
  Window->ComponentLinkEdit->SetText("Nothing");
  Window->ComponentLinkEdit->SetText("");
  EXPECT_EQ(Window->GetNewComponents().size(), 1u) << "refused and cleared";
  Window->ComponentLinkEdit->SetText("OKButton");
  EXPECT_TRUE(Window->GetNewComponents().empty());
}

// Lookup ignores case and trims blanks, the UTF-8 no-break space included. ErrDisk is refused
// because it is the item's own name. The expected colour for "" is red, yet a lone no-break space
// clears the link with the normal colour.
TEST_F(Links, ATypedTextLinkIsLookedUpAsTheProjectTestsItNoBreakSpacesIncluded) {
  // Text 0 of the first text list is the item at path {1, 0, 1}, shown with the label "Disk full".
  Translation::TTextPointer Disk = Project()->GetTextList(0)->Get(0);
  Select(At({1, 0, 1}));
  const TTyped Steps[] = {
      {"formtext1", "FormText1", clWindowText},
      {"ErrDisk", "FormText1", clRed},
      {"ErrNet", "FormText1", clRed},
      {"Nothing", "FormText1", clRed},
      {"", "", clRed},
      {"FormText1\xC2\xA0", "FormText1", clWindowText},
      {"\xC2\xA0 FormText1", "FormText1", clWindowText},
      {"\xC2\xA0", "", clWindowText},
      {"\tFORMTEXT1 ", "FormText1", clWindowText},
  };
  for (const TTyped& Step : Steps) {
    SCOPED_TRACE(Step.Text);
    Window->TextLinkEdit->SetText(Step.Text);
    EXPECT_EQ(Disk->HasLink() ? Project()->GetTextFromIDRef(Disk->GetLink())->GetID() : "",
              Step.Target);
    EXPECT_EQ(Window->TextLinkEdit->GetFont()->GetColor(), Step.Color);
    const bool Linked = *Step.Target != '\0';
    // Linked, the label field shows FormText1's "Hint text".
    EXPECT_EQ(Window->TextLabelEdit->GetText(), Linked ? "Hint text" : "Disk full");
    EXPECT_EQ(Window->TextTextEdit->GetReadOnly(), Linked);
    // The locked text field is drawn in clBtnFace.
    EXPECT_EQ(Window->TextTextEdit->GetColor(), Linked ? clBtnFace : clWindow);
    EXPECT_EQ(Window->TextEnabledChk->GetEnabled(), !Linked);
  }
}

// Steps alternate between the title and text link fields of MsgQuit and check both links, both
// shown fields and both lock states after each keystroke.
TEST_F(Links, TypedMessageLinksRefillTheTitleAndTextFromTheirSources) {
  // MsgOther's text links MsgSave, its title is its own.
  Translation::TMessage Other("MsgOther");
  Other.SetTitle("", "Other title");
  Other.SetMessage("", "Other text");
  Project()->GetMessageList(0)->Add(Other);
  // MsgOther becomes message 2, and its text is made a link to MsgSave.
  Message(2)->SetMessageLink(Message(0)->GetIDRef());
  Translation::TMessagePointer Quit = Message(1); // title links MsgSave
  Select(At({2, 0, 1}));
  // Both lambdas re-read the links on each call, so each step sees the current state.
  auto TitleTarget = [&] {
    return Quit->HasTitleLink() ? Project()->GetMessageFromIDRef(Quit->GetTitleLink())->GetID()
                                : "";
  };
  auto TextTarget = [&] {
    return Quit->HasMessageLink() ? Project()->GetMessageFromIDRef(Quit->GetMessageLink())->GetID()
                                  : "";
  };
  struct TStep {
    // A member pointer choosing which of the window's link edits the step types into.
    TEdit* Glossdesk::TMainForm::*Field;
    const char* Text;
    const char* TitleTarget;
    const char* TextTarget;
    TColor Color;
    const char* Title;   // what the title field shows
    const char* Message; // what the text field shows
  };
  using M = Glossdesk::TMainForm;
  // Typing MsgOther into the text field is refused, and MsgOther's text is itself a link to
  // MsgSave. MsgQuit in the title field is refused as the message's own name. The final blank
  // clears the text link too.
  const TStep Steps[] = {
      {&M::MessageTitleLinkEdit, "msgother", "MsgOther", "", clWindowText, "Other title", ""},
      {&M::MessageMessageLinkEdit, "MsgOther", "MsgOther", "", clRed, "Other title", ""},
      {&M::MessageMessageLinkEdit, "MsgSave\xC2\xA0", "MsgOther", "MsgSave", clWindowText,
       "Other title", "Save the changes?"},
      {&M::MessageTitleLinkEdit, "MsgQuit", "MsgOther", "MsgSave", clRed, "Other title",
       "Save the changes?"},
      // Cleared: the title field shows the message's own (empty) title again,
      // not the former target's, so the next keystroke there stores no
      // foreign text.
      {&M::MessageTitleLinkEdit, "", "", "MsgSave", clRed, "", "Save the changes?"},
      {&M::MessageMessageLinkEdit, " ", "", "", clWindowText, "", ""},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Text);
    (Window->*Step.Field)->SetText(Step.Text);
    EXPECT_EQ(TitleTarget(), Step.TitleTarget);
    EXPECT_EQ(TextTarget(), Step.TextTarget);
    EXPECT_EQ((Window->*Step.Field)->GetFont()->GetColor(), Step.Color);
    EXPECT_EQ(Window->MessageTitleEdit->GetText(), Step.Title);
    EXPECT_EQ(Window->MessageMessageEdit->GetText(), Step.Message);
    // Each shown field is read-only exactly while its own link is set.
    EXPECT_EQ(Window->MessageTitleEdit->GetReadOnly(), *Step.TitleTarget != '\0');
    EXPECT_EQ(Window->MessageMessageEdit->GetReadOnly(), *Step.TextTarget != '\0');
  }
  // Showing "Other title" while linked never wrote it into MsgQuit's own title.
  EXPECT_EQ(Quit->GetTitle(""), "") << "nothing stored as the message's own";
  EXPECT_FALSE(Window->GetFillingPage());
}

TEST_F(Links, AnItemsOwnIdentifierTypedIntoItsLinkFieldIsRefusedAndThePageGoesOn) {
  using M = Glossdesk::TMainForm;
  // Own lists the item's name with changed case, blanks, a form prefix or a no-break space, each
  // of which must be refused; Target reports the current link's identifier.
  struct TCase {
    const char* Field;
    std::vector<int> Path;
    TEdit* M::*Edit;
    TEdit* M::*IDEdit;
    const char* Linked; // an allowed target
    std::vector<const char*> Own;
    std::function<std::string()> Target;
  };
  const TCase Cases[] = {
      {"component",
       {0, 0, 3, 2},
       &M::ComponentLinkEdit,
       &M::ComponentIDEdit,
       "OKButton",
       {"NameLabel", "namelabel", "MainForm:NameLabel", " mainform:NameLabel\t"},
       [&] { return ComponentTarget(Component(0, 2)); }},
      {"text",
       {1, 0, 1},
       &M::TextLinkEdit,
       &M::TextIDEdit,
       "FormText1",
       {"ErrDisk", " errdisk\xC2\xA0"},
       [&] {
         // The item is fetched again on each call, not captured once.
         Translation::TTextPointer Item = Project()->GetTextList(0)->Get(0);
         return Item->HasLink() ? Project()->GetTextFromIDRef(Item->GetLink())->GetID() : "";
       }},
      {"message title",
       {2, 0, 1},
       &M::MessageTitleLinkEdit,
       &M::MessageIDEdit,
       "MsgSave",
       {"MsgQuit", "MSGQUIT "},
       [&] {
         Translation::TMessagePointer Item = Message(1);
         return Item->HasTitleLink() ? Project()->GetMessageFromIDRef(Item->GetTitleLink())->GetID()
                                     : "";
       }},
      {"message",
       {2, 0, 1},
       &M::MessageMessageLinkEdit,
       &M::MessageIDEdit,
       "MsgSave",
       {"MsgQuit", "msgquit"},
       [&] {
         Translation::TMessagePointer Item = Message(1);
         return Item->HasMessageLink()
                    ? Project()->GetMessageFromIDRef(Item->GetMessageLink())->GetID()
                    : "";
       }},
  };
  // Baseline for the count checked after all cases.
  const int FatalCalls = TestSupport::FatalCallCount();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Field);
    // The two message cases select the same item, MsgQuit, and differ only in which link field
    // they type into.
    Select(At(Case.Path));
    TEdit* Edit = Window->*Case.Edit;
    const std::string OwnID = (Window->*Case.IDEdit)->GetText();
    // Unlinked, the item's own name is refused for being its own: a linked
    // item is refused for being linked before that is asked.
    Edit->SetText("");
    // ASSERT_EQ here ends the whole test, since a case cannot go on while the item is still
    // linked.
    ASSERT_EQ(Case.Target(), "");
    for (const char* Own : Case.Own) {
      SCOPED_TRACE(Own);
      Edit->SetText(Own);
      EXPECT_EQ(Edit->GetFont()->GetColor(), clRed);
      EXPECT_EQ(Case.Target(), "") << "no link is stored";
      EXPECT_EQ(Edit->GetText(), Own) << "the typing stays";
    }
    // The page goes on: the item is still its own, and its link field
    // takes an allowed target, keeps it against the own name, and lets it go.
    EXPECT_EQ((Window->*Case.IDEdit)->GetText(), OwnID);
    Edit->SetText(Case.Linked);
    EXPECT_EQ(Case.Target(), Case.Linked);
    EXPECT_EQ(Edit->GetFont()->GetColor(), clWindowText);
    // With a link held, the own name turns the field red but does not replace or drop the stored
    // link.
    Edit->SetText(Case.Own.front());
    EXPECT_EQ(Edit->GetFont()->GetColor(), clRed);
    EXPECT_EQ(Case.Target(), Case.Linked) << "the link stays";
    // Clearing leaves the item unlinked, so the next case sharing it starts clean.
    Edit->SetText("");
    EXPECT_EQ(Case.Target(), "");
    EXPECT_FALSE(Window->GetFillingPage());
  }
  EXPECT_EQ(TestSupport::FatalCallCount(), FatalCalls) << "no check of the model failed";
}

TEST_F(Links, FillingAPageOrNoSelectionStoresNoLink) {
  // After saving, refilling the text page must not mark the project modified.
  Select(At({1, 0, 1}));
  MarkSaved();
  Window->ShowTextPage(true);
  EXPECT_FALSE(Project()->IsModified());
  // With nothing selected, typing into the link field has no item to store into.
  Select(nullptr);
  Window->TextLinkEdit->SetText("FormText1");
  EXPECT_FALSE(Project()->GetTextList(0)->Get(0)->HasLink());
  EXPECT_FALSE(Project()->IsModified());
}

// Cancelling keeps the project unmodified and the new-component mark. OK stores the link, writes
// the form-qualified name, resets the colour, locks the caption and drops the mark.
TEST_F(Links, TheComponentDialogsOKStoresAndShowsTheLinkItsCancelNothing) {
  Translation::TComponentPointer Name = Component(0, 2);
  Select(At({0, 0, 3, 2}));
  Window->GetNewComponents() = {"MainForm:NameLabel"};
  MarkSaved();
  // Expect queues a handler that runs on the next modal of that name, opened here by the button
  // click.
  Modals->Expect("SelectComponentLinkForm", [](TCustomForm& Form) {
    static_cast<Glossdesk::TSelectComponentLinkForm&>(Form).CancelBtn->Click();
  });
  Window->SelectComponentLinkBtn->Click();
  EXPECT_FALSE(Name->HasLink());
  EXPECT_FALSE(Project()->IsModified());
  EXPECT_EQ(Window->GetNewComponents().size(), 1u);
  // Turned red first so the later check proves OK restores the normal colour.
  Window->ComponentLinkEdit->GetFont()->SetColor(clRed);
  Modals->Expect("SelectComponentLinkForm", [](TCustomForm& Form) {
    auto& Dialog = static_cast<Glossdesk::TSelectComponentLinkForm&>(Form);
    // Nodes in the dialog are labelled as name:class.
    Dialog.ComponentView->SetSelected(
        LinkDialogTests::NodeWithText(Dialog.ComponentView, "Target:TLabel"));
    // Lets pending idle work run after the selection change and before OK is clicked.
    Testing::RunIdle();
    Dialog.OKBtn->Click();
  });
  Window->SelectComponentLinkBtn->Click();
  EXPECT_EQ(ComponentTarget(Name), "Target");
  EXPECT_EQ(Window->ComponentLinkEdit->GetText(), "AboutForm:Target");
  EXPECT_EQ(Window->ComponentLinkEdit->GetFont()->GetColor(), clWindowText);
  EXPECT_EQ(Window->ComponentLabelEdit->GetText(), "Target label");
  EXPECT_TRUE(Window->ComponentCaptionEdit->GetReadOnly());
  EXPECT_TRUE(Window->GetNewComponents().empty());
  // Every queued modal handler was consumed.
  EXPECT_EQ(Modals->GetPendingCount(), 0);
}

TEST_F(Links, TheTextAndMessageDialogsStoreTheLinkOfTheirKind) {
  // Selects FormText1, the first text of MainForm.
  Select(At({0, 0, 1, 0, 1}));
  Modals->Expect("SelectTextLinkForm", [](TCustomForm& Form) {
    auto& Dialog = static_cast<Glossdesk::TSelectTextLinkForm&>(Form);
    Dialog.TextView->SetSelected(LinkDialogTests::NodeWithText(Dialog.TextView, "ErrDisk"));
    Testing::RunIdle();
    Dialog.OKBtn->Click();
  });
  Window->SelectTextLinkBtn->Click();
  Translation::TTextPointer FormText = MainForm()->GetTextList(0)->Get(0);
  ASSERT_TRUE(FormText->HasLink());
  EXPECT_EQ(Project()->GetTextFromIDRef(FormText->GetLink())->GetID(), "ErrDisk");
  EXPECT_EQ(Window->TextLinkEdit->GetText(), "ErrDisk");
  // The locked field now shows ErrDisk's text.
  EXPECT_EQ(Window->TextTextEdit->GetText(), "The disk is full");
  EXPECT_TRUE(Window->TextTextEdit->GetReadOnly());

  // MsgQuit: its message text gets MsgSave's, its title link stays.
  Select(At({2, 0, 1}));
  Modals->Expect("SelectMessageLinkForm", [](TCustomForm& Form) {
    auto& Dialog = static_cast<Glossdesk::TSelectMessageLinkForm&>(Form);
    // The caption tells the text-link dialog from the title-link one.
    EXPECT_EQ(Dialog.GetCaption(), "Message Link Selection");
    Dialog.MessageView->SetSelected(LinkDialogTests::NodeWithText(Dialog.MessageView, "MsgSave"));
    Testing::RunIdle();
    Dialog.OKBtn->Click();
  });
  Window->SelectMessageMessageLinkBtn->Click();
  EXPECT_EQ(Message(1)->GetMessageLink(), Message(0)->GetIDRef());
  // Storing the text link left the title link, which already pointed at MsgSave.
  EXPECT_EQ(Message(1)->GetTitleLink(), Message(0)->GetIDRef());
  EXPECT_EQ(Window->MessageMessageLinkEdit->GetText(), "MsgSave");
  EXPECT_EQ(Window->MessageMessageEdit->GetText(), "Save the changes?");
  EXPECT_TRUE(Window->MessageMessageEdit->GetReadOnly());
  // The title dialog, cancelled, leaves the title link.
  Modals->Expect("SelectMessageLinkForm", [](TCustomForm& Form) {
    auto& Dialog = static_cast<Glossdesk::TSelectMessageLinkForm&>(Form);
    EXPECT_EQ(Dialog.GetCaption(), "Message Title Link Selection");
    Dialog.CancelBtn->Click();
  });
  Window->SelectMessageTitleLinkBtn->Click();
  // Cancelling the title dialog keeps the existing title link.
  EXPECT_EQ(Message(1)->GetTitleLink(), Message(0)->GetIDRef());
  EXPECT_EQ(Modals->GetPendingCount(), 0);
}

} // namespace
} // namespace MainWindowTests
