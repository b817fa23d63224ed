// Editing on the pages of the main window: every field of components, texts,
// forms, lists, messages and the project stores at once what is typed, with
// versions, identifier rules, tree labels, lock states and marks, and nothing
// while a page is being filled.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Glossdesk/Forms/AddLangGUI.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Platform/ClassLib/Testing.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/IdleStretch.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// Every test starts from the tree project just opened. The helpers below act on the window's own
// widgets, so each edit raises the same change event a user's typing would, and the test can then
// read the model, the tree and the field colours.
class Editing : public TProjectTreeTest {
protected:
  void SetUp() override {
    TProjectTreeTest::SetUp();
    OpenTreeProject();
    // Clearing the flag after opening means IsModified reports only the test's own edits.
    // EnteringTheLockedLabelField relies on it staying false.
    Project()->ClearModified();
  }

  // Text added at the end of a field as the user types it: one change event.
  void Append(TCustomEdit* Field, const std::string& Text) {
    // The caret goes to the end with an empty selection, so SetSelText inserts instead of
    // replacing. For example, a label "Name" with " field" appended becomes "Name field".
    Field->SetSelStart(static_cast<int>(Field->GetText().size()));
    Field->SetSelLength(0);
    Field->SetSelText(Text);
  }
  // Each character goes in as its own Append and so raises its own change event. Typing "Nam" is
  // three changes, and the tests count three version steps for it.
  void TypeEach(TCustomEdit* Field, const std::string& Text) {
    for (char Character : Text)
      Append(Field, std::string(1, Character));
  }
  // Select-all followed by an empty replacement empties the field in one change event, which
  // counts as one version step.
  void Clear(TCustomEdit* Field) {
    Field->SelectAll();
    Field->SetSelText("");
  }
  // Keys typed by the user into Field, over its whole text: letters,
  // digits and blanks.
  void Type(TWinControl* Field, const std::string& Text) {
    // Focus goes first so that the pressed keys reach this field.
    Field->SetFocus();
    // Ctrl+A selects the whole text, so the first key typed replaces it.
    ClassLib::Testing::PressKey(Window, 'A', {ssCtrl});
    for (char Character : Text) {
      // Lower-case letters are sent as the upper-case key code without Shift, and capitals with
      // Shift. Other characters, such as digits, are sent as their own character code.
      if (Character == ' ')
        ClassLib::Testing::PressKey(Window, VK_SPACE);
      else if (Character >= 'a' && Character <= 'z')
        ClassLib::Testing::PressKey(Window, static_cast<WORD>(Character - 'a' + 'A'));
      else if (Character >= 'A' && Character <= 'Z')
        ClassLib::Testing::PressKey(Window, static_cast<WORD>(Character), {ssShift});
      else
        ClassLib::Testing::PressKey(Window, static_cast<WORD>(Character));
    }
  }
  // A check box clicked by the user.
  void Toggle(TCheckBox* Box) { Box->SetChecked(!Box->GetChecked()); }
  // The upper-case mode as the identifier fields' menu sets it.
  void SetUpperCaseMode(bool On) {
    // The menu item toggles the mode, so it is clicked only when the mode differs. Calling this
    // twice with the same value leaves the mode as asked.
    if (Window->GetUpperCaseIDs() != On)
      Window->UseUpperCaseUnderscoreIDsMItem->Click();
  }

  Translation::TFormPointer MainForm() { return Project()->GetForm(0); }
  Translation::TComponentPointer Component(int Index) { return MainForm()->GetComponent(Index); }
  Translation::TTextListPointer Errors() { return Project()->GetTextList(0); }
  Translation::TMessageListPointer Messages() { return Project()->GetMessageList(0); }
  // Tree paths give one child index for each level. Components sit under child 3 of the first form
  // node.
  TTreeNode* ComponentNode(int Index) { return At({0, 0, 3, Index}); }
  // One is added to the index, so text 0 of the first list is child 1 of the list node.
  TTreeNode* ErrorNode(int Index) { return At({1, 0, Index + 1}); }
  TTreeNode* MessageNode(int Index) { return At({2, 0, Index}); }
  // A refused entry leaves its field red, so the tests compare IsRed with the negation of
  // Accepted.
  bool IsRed(TControl* Field) { return Field->GetFont()->GetColor() == clRed; }
};

// ---- Component page ------------------------------------------------------------------

TEST_F(Editing, EachTypedCaptionCharacterIsStoredAndRaisesTheSourceVersion) {
  // The caption counts as source text, so each change raises the source version ("") and leaves
  // the German one at 0.
  Select(ComponentNode(2));
  const int Version = Component(2)->GetVersion("");
  TypeEach(Window->ComponentCaptionEdit, "Nam");
  EXPECT_EQ(Component(2)->GetCaption(""), "Nam");
  // Three characters typed one by one make three changes and so three version steps.
  EXPECT_EQ(Component(2)->GetVersion(""), Version + 3);
  EXPECT_EQ(Component(2)->GetVersion("de"), 0);
  EXPECT_TRUE(Project()->IsModified());
  Clear(Window->ComponentCaptionEdit);
  EXPECT_EQ(Component(2)->GetCaption(""), "");
  // The clear is one more change, so the version is now Version + 4.
  EXPECT_EQ(Component(2)->GetVersion(""), Version + 4);
  // A two-line hint inserted in one SetSelText is a single change, so it adds exactly one version
  // step.
  Append(Window->ComponentHintEdit, "line 1\r\nline 2");
  EXPECT_EQ(Component(2)->GetHint(""), "line 1\r\nline 2");
  EXPECT_EQ(Component(2)->GetVersion(""), Version + 5);
}

// Label, comment, type and the three flags are not source text. They are stored and mark the
// project modified, but the source version stays put.
TEST_F(Editing, ComponentFieldsWithoutSourceTextRaiseNoVersion) {
  Select(ComponentNode(2));
  const int Version = Component(2)->GetVersion("");
  Append(Window->ComponentLabelEdit, " field");
  Append(Window->ComponentCommentEdit, ", beside the edit");
  Type(Window->ComponentTypeCB, "TStaticText");
  // Each check box is paired with a pointer to its model getter, so one loop can toggle each flag
  // and read it back.
  struct TFlag {
    TCheckBox* Box;
    bool (Translation::TComponent::*Get)() const;
  };
  const TFlag Flags[] = {
      {Window->ComponentShowCaptionChk, &Translation::TComponent::GetShowCaption},
      {Window->ComponentMultiLineCaptionChk, &Translation::TComponent::GetMultiLineCaption},
      {Window->ComponentShowHintChk, &Translation::TComponent::GetShowHint}};
  for (const TFlag& Flag : Flags) {
    // The value read before the toggle is the one compared, so the check holds whichever way the
    // fixture set the flag.
    const bool Before = ((*Component(2)).*Flag.Get)();
    Toggle(Flag.Box);
    EXPECT_NE(((*Component(2)).*Flag.Get)(), Before) << Flag.Box->GetName();
  }
  // These are the fixture's label "Name" and comment "shown left" with the appended text.
  EXPECT_EQ(Component(2)->GetLabel().Get(), "Name field");
  EXPECT_EQ(Component(2)->GetComment().Get(), "shown left, beside the edit");
  EXPECT_EQ(Component(2)->GetType(), "TStaticText");
  EXPECT_EQ(Component(2)->GetVersion(""), Version);
  EXPECT_TRUE(Project()->IsModified());
  // The node shows identifier and type.
  EXPECT_EQ(ComponentNode(2)->GetText(), "NameLabel:TStaticText");
}

TEST_F(Editing, AComponentIdentifierIsUniqueInItsFormAfterTrimming) {
  // The same identifier in another form is no clash.
  Translation::TComponent Other("Elsewhere", "TLabel");
  // A component named Elsewhere is added to form 1. Elsewhere is accepted below in form 0, which
  // shows that uniqueness is checked within one form only.
  Project()->GetForm(1)->AddComponent(Other);
  Select(ComponentNode(2));
  struct TCase {
    const char* Typed;
    bool Accepted;
    const char* Stored;
  };
  // The table shows what is refused: a clash after trimming and ignoring case, the component's own
  // identifier in other letters, an empty entry, blanks including no-break spaces, and control
  // characters. Surrounding blanks are trimmed before an identifier is stored.
  const TCase Cases[] = {
      {"OKButton", false, "NameLabel"},
      {"  okbutton\t", false, "NameLabel"},
      {"NAMELABEL", false, "NameLabel"}, // its own identifier in other letters
      {"", false, "NameLabel"},
      {" \xC2\xA0 ", false, "NameLabel"},
      {"\x01\x02", false, "NameLabel"},
      // A control character the model drops: tested as the model keeps it.
      {"\x01OKButton", false, "NameLabel"},
      {"  Elsewhere \xC2\xA0", true, "Elsewhere"},
      {"Caption1", true, "Caption1"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    // SetText raises one change event for the whole entry, as a paste would.
    Window->ComponentIDEdit->SetText(Case.Typed);
    EXPECT_EQ(IsRed(Window->ComponentIDEdit), !Case.Accepted);
    EXPECT_EQ(Component(2)->GetID(), Case.Stored);
    // The node follows the stored identifier, not the typed text, so on a refusal it still reads
    // "NameLabel:TLabel".
    EXPECT_EQ(ComponentNode(2)->GetText(), std::string(Case.Stored) + ":TLabel");
    EXPECT_EQ(Window->ComponentIDEdit->GetText(), Case.Typed) << "the field keeps what was typed";
  }
  // The page shows the identifier again in black when it is filled.
  Window->ComponentIDEdit->SetText("OKButton");
  // Moving to another node and back fills the page again from the model.
  Select(ComponentNode(0));
  Select(ComponentNode(2));
  // The refill shows the stored "Caption1" in black, although "OKButton" was last refused.
  EXPECT_FALSE(IsRed(Window->ComponentIDEdit));
  EXPECT_EQ(Window->ComponentIDEdit->GetText(), "Caption1");
}

// New-component marks are kept as "Form:Component" strings. A refused identifier and a type that
// trims to empty keep the mark. An accepted rename or a flag toggle removes only that component's
// mark.
TEST_F(Editing, EditingANewComponentDropsItsMarkButARefusalOrABlankTypeKeepsIt) {
  // The reference lets the test write the window's own set and watch it change.
  std::set<std::string>& New = Window->GetNewComponents();
  New = {"MainForm:OKButton", "MainForm:NameLabel", "AboutForm:NameLabel"};
  Select(ComponentNode(2));
  Window->ComponentIDEdit->SetText("OKButton");
  Type(Window->ComponentTypeCB, "  ");
  EXPECT_EQ(Component(2)->GetType(), "TLabel");
  // The mark survives both the refused identifier and the blank type.
  EXPECT_EQ(New.count("MainForm:NameLabel"), 1u);
  Window->ComponentIDEdit->SetText("NameLabel2");
  // The AboutForm entry of the same name stays, because marks are matched by form as well.
  EXPECT_EQ(New, (std::set<std::string>{"MainForm:OKButton", "AboutForm:NameLabel"}));
  Select(ComponentNode(0));
  Toggle(Window->ComponentShowCaptionChk);
  EXPECT_EQ(New, (std::set<std::string>{"AboutForm:NameLabel"}));
}

// Clearing Enabled adds the node to the window's disabled set, and ticking it again removes it.
// The node's text stays the same either way.
TEST_F(Editing, ClearingEnabledGreysTheComponentsNodeAndTickingItAgainDoesNot) {
  Select(ComponentNode(0));
  Toggle(Window->ComponentEnabledChk);
  EXPECT_FALSE(Component(0)->GetEnabled());
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(ComponentNode(0)), 1u);
  Toggle(Window->ComponentEnabledChk);
  EXPECT_TRUE(Component(0)->GetEnabled());
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(ComponentNode(0)), 0u);
  EXPECT_EQ(ComponentNode(0)->GetText(), "OKButton:TButton");
}

TEST_F(Editing, AnEditDrawsTheRowOfTheSelectedNodeAloneAgainWithTheNextPainting) {
  struct TCase {
    const char* Name;
    TTreeNode* Node;
    std::function<void()> Edit;
  };
  const TCase Cases[] = {
      {"component enabled", ComponentNode(0), [&] { Toggle(Window->ComponentEnabledChk); }},
      {"caption", ComponentNode(2), [&] { Append(Window->ComponentCaptionEdit, "x"); }},
      {"text enabled", ErrorNode(0), [&] { Toggle(Window->TextEnabledChk); }},
  };
  // Expanding every node puts many rows in view, so a full repaint would draw far more than the
  // one row expected.
  Window->ExpandAllNodesAction->Execute(); // many rows in view
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Node);
    // Settling idle work first runs the redraws left over from the selection.
    TestSupport::SettleIdle(*App);
    // Repainting now draws the whole tree at once, so nothing is left pending before the edit.
    Tree()->Repaint(); // nothing of the tree left to draw
    std::set<TTreeNode*> Drawn;
    // The current handler is saved, then wrapped to record each drawn node. The wrapper still
    // calls the saved handler, so drawing itself is unchanged.
    const TTVCustomDrawItemEvent Draw = Tree()->OnCustomDrawItem;
    Tree()->OnCustomDrawItem = [&](TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                   bool& DefaultDraw) {
      Drawn.insert(Node);
      RaiseEvent(Sender, Draw, Sender, Node, State, DefaultDraw);
    };
    // The edit must draw nothing synchronously; the next check shows the row is drawn only once
    // messages are processed.
    Case.Edit();
    // Not at once: a key typed is not held up by a trip to the display.
    EXPECT_TRUE(Drawn.empty());
    App->ProcessMessages();
    // The handler is restored before the check, so the wrapper, which captures this iteration's
    // locals, is not called after them.
    Tree()->OnCustomDrawItem = Draw;
    // Only the edited node's row is redrawn.
    EXPECT_EQ(Drawn, std::set<TTreeNode*>{Case.Node});
  }
}

// Ticking HintUsesCaption shows the caption "OK" in the hint field. The field becomes read-only
// with the button-face colour, and ShowHint is ticked and disabled. The model's own hint stays
// "Confirms".
TEST_F(Editing, HintUsesCaptionShowsTheCaptionLockedInTheHintField) {
  Select(ComponentNode(0));
  Toggle(Window->HintUsesCaptionChk);
  EXPECT_TRUE(Component(0)->GetHintUsesCaption());
  EXPECT_EQ(Window->ComponentHintEdit->GetText(), "OK");
  EXPECT_TRUE(Window->ComponentHintEdit->GetReadOnly());
  EXPECT_EQ(Window->ComponentHintEdit->GetColor(), clBtnFace);
  EXPECT_TRUE(Window->ComponentShowHintChk->GetChecked());
  EXPECT_FALSE(Window->ComponentShowHintChk->GetEnabled());
  EXPECT_EQ(Component(0)->GetHint(""), "Confirms") << "the refill stores nothing";
  // Unticking brings back the stored hint and makes the field and ShowHint editable again.
  Toggle(Window->HintUsesCaptionChk);
  EXPECT_EQ(Window->ComponentHintEdit->GetText(), "Confirms");
  EXPECT_FALSE(Window->ComponentHintEdit->GetReadOnly());
  EXPECT_TRUE(Window->ComponentShowHintChk->GetEnabled());
  EXPECT_FALSE(Window->GetFillingPage());
}

// ---- Text page ----------------------------------------------------------------------------

TEST_F(Editing, ATextIdentifierStartsWithALetterAndIsUniqueInTheProject) {
  // With the upper-case mode off, typed identifiers are stored exactly as typed.
  SetUpperCaseMode(false);
  Select(ErrorNode(0));
  struct TCase {
    const char* Typed;
    bool Accepted;
    const char* Stored;
  };
  // A text identifier must start with a letter. It must also be unique in the whole project
  // without regard to case, including the texts of a form's list and the text's own identifier in
  // other letters. Surrounding blanks and no-break spaces are trimmed.
  const TCase Cases[] = {
      {"1Disk", false, "ErrDisk"},
      {"_Disk", false, "ErrDisk"},
      {"   ", false, "ErrDisk"},
      {"formtext1", false, "ErrDisk"}, // a text of a form's list, other letters
      {"ERRNET", false, "ErrDisk"},
      {"errdisk", false, "ErrDisk"},
      {"\x01"
       "ErrNet",
       false, "ErrDisk"},
      {" DiskFull \xC2\xA0", true, "DiskFull"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    Window->TextIDEdit->SetText(Case.Typed);
    EXPECT_EQ(IsRed(Window->TextIDEdit), !Case.Accepted);
    EXPECT_EQ(Errors()->Get(0)->GetID(), Case.Stored);
    EXPECT_EQ(ErrorNode(0)->GetText(), Case.Stored);
  }
  // The stored "DiskFull" is found by its lower-case spelling, and the old identifier is gone from
  // the project.
  EXPECT_TRUE(Project()->ContainsText("diskfull"));
  EXPECT_FALSE(Project()->ContainsText("ErrDisk"));
}

// In upper-case mode the typed text is rewritten with blanks turned into underscores. Inserting "
// net" after "Err" gives "ERR_NET" with the caret at 7, the end.
TEST_F(Editing, TheUpperCaseModeRewritesTypedIdentifiersAndKeepsTheCaret) {
  SetUpperCaseMode(true);
  Select(ErrorNode(0));
  Window->TextIDEdit->SetText("Err");
  Window->TextIDEdit->SetSelStart(3);
  Window->TextIDEdit->SetSelText(" net");
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ERR_NET");
  EXPECT_EQ(Window->TextIDEdit->GetSelStart(), 7);
  EXPECT_EQ(Errors()->Get(0)->GetID(), "ERR_NET");
  // In the middle: the caret stays behind the typed character.
  Window->TextIDEdit->SetSelStart(3);
  // Inserting x at position 3 gives "ERRX_NET" with the caret at 4, just behind the x.
  Window->TextIDEdit->SetSelText("x");
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ERRX_NET");
  EXPECT_EQ(Window->TextIDEdit->GetSelStart(), 4);
  // The message identifier likewise; no other identifier field.
  Select(MessageNode(0));
  // The message identifier is rewritten the same way: "not found" is stored as "NOT_FOUND".
  Window->MessageIDEdit->SetText("not found");
  EXPECT_EQ(Messages()->Get(0)->GetID(), "NOT_FOUND");
  // The rewrite leaves no-break spaces as they are: still blank, refused.
  Window->MessageIDEdit->SetText("\xC2\xA0\xC2\xA0");
  EXPECT_EQ(Window->MessageIDEdit->GetText(), "\xC2\xA0\xC2\xA0");
  EXPECT_TRUE(IsRed(Window->MessageIDEdit));
  EXPECT_EQ(Messages()->Get(0)->GetID(), "NOT_FOUND");
  Select(ComponentNode(2));
  // The component identifier field is not rewritten, so "Name label" keeps its case and its blank.
  Window->ComponentIDEdit->SetText("Name label");
  EXPECT_EQ(Component(2)->GetID(), "Name label");
  EXPECT_FALSE(Window->GetFillingPage());
}

TEST_F(Editing, TextFieldsStoreAndOnlyTheTextRaisesTheVersion) {
  // Idle processing updates the actions' enabled state first. As the Languages tests show, a
  // disabled action does nothing when executed.
  ClassLib::Testing::RunIdle();
  // With labels in view, the tree node shows the text's label, which the check on the label below
  // relies on.
  Window->ViewLabelsAction->Execute();
  Select(ErrorNode(0));
  const int Version = Errors()->Get(0)->GetVersion("");
  // Only the text raises the version: the two characters add two steps, and the German text
  // "Platte voll" is untouched.
  TypeEach(Window->TextTextEdit, "!!");
  EXPECT_EQ(Errors()->Get(0)->GetText(""), "The disk is full!!");
  EXPECT_EQ(Errors()->Get(0)->GetVersion(""), Version + 2);
  EXPECT_EQ(Errors()->Get(0)->GetText("de"), "Platte voll");
  // The label "Disk full" plus " up" renames the node at once.
  Append(Window->TextLabelEdit, " up");
  EXPECT_EQ(ErrorNode(0)->GetText(), "Disk full up");
  Append(Window->TextCommentEdit, "no room");
  const bool MultiLine = Errors()->Get(0)->GetMultiLine();
  Toggle(Window->TextMultiLineChk);
  EXPECT_EQ(Errors()->Get(0)->GetLabel().Get(), "Disk full up");
  EXPECT_EQ(Errors()->Get(0)->GetComment().Get(), "no room");
  EXPECT_EQ(Errors()->Get(0)->GetMultiLine(), !MultiLine);
  // The label, the comment and the multi-line flag leave the version where the text put it.
  EXPECT_EQ(Errors()->Get(0)->GetVersion(""), Version + 2);
  // As for components, clearing Enabled puts the text's node in the disabled set, and ticking it
  // again takes it out.
  Toggle(Window->TextEnabledChk);
  EXPECT_FALSE(Errors()->Get(0)->GetEnabled());
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(ErrorNode(0)), 1u);
  Toggle(Window->TextEnabledChk);
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(ErrorNode(0)), 0u);
}

// Entering an empty label field makes a label from the identifier. Underscores become blanks and
// words are capitalised, so "ERR_404" gives "Err 404" and "A1B" gives "A1b". "fileNotFound" is
// kept as it is, and a message adds " Message".
TEST_F(Editing, EnteringAnEmptyLabelFieldMakesTheLabelFromTheIdentifier) {
  struct TCase {
    const char* ID;
    const char* MessageLabel;
  };
  const TCase Cases[] = {{"FILE_NOT_FOUND", "File Not Found Message"},
                         {"fileNotFound", "fileNotFound Message"},
                         {"ERR_404", "Err 404 Message"},
                         {"A1B", "A1b Message"}};
  Select(MessageNode(1));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.ID);
    Messages()->Get(1)->SetID(Case.ID);
    Messages()->Get(1)->SetLabel("");
    // The enter handler is called directly. Each case empties the label first, so the label is
    // made again from the new identifier.
    Window->MessageLabelEditEnter(Window->MessageLabelEdit);
    EXPECT_EQ(Messages()->Get(1)->GetLabel().Get(), Case.MessageLabel);
    EXPECT_EQ(Window->MessageLabelEdit->GetText(), Case.MessageLabel);
    // The whole made label is selected, so the user's first key replaces it.
    EXPECT_EQ(Window->MessageLabelEdit->GetSelLength(),
              static_cast<int>(std::string(Case.MessageLabel).size()));
  }
  // A label of one blank is a label.
  Messages()->Get(1)->SetLabel(" ");
  Window->MessageLabelEditEnter(Window->MessageLabelEdit);
  EXPECT_EQ(Messages()->Get(1)->GetLabel().Get(), " ");
  // A text gets no suffix; focus reaching the field is what raises it.
  Errors()->Get(0)->SetID("MAIN_TITLE");
  Errors()->Get(0)->SetLabel("");
  Select(ErrorNode(0));
  // For a text, focus reaching the field is enough to make the label, and no suffix is added.
  Window->TextLabelEdit->SetFocus();
  EXPECT_EQ(Errors()->Get(0)->GetLabel().Get(), "Main Title");
  EXPECT_EQ(Window->TextLabelEdit->GetText(), "Main Title");
  EXPECT_FALSE(Window->GetFillingPage());
}

// The text at node 1 has no label of its own and shows the label of the text it links to, in a
// locked field.
TEST_F(Editing, EnteringTheLockedLabelFieldOfALinkedTextChangesNothing) {
  // ErrNet has no label of its own and links ErrDisk, whose label it shows.
  Select(ErrorNode(1));
  Window->TextLabelEdit->SetFocus();
  Window->TextLabelEditEnter(Window->TextLabelEdit);
  // Entering the field makes no label for the linked text and leaves the project unmodified.
  EXPECT_EQ(Errors()->Get(1)->GetLabel().Get(), "");
  EXPECT_EQ(Window->TextLabelEdit->GetText(), "Disk full");
  EXPECT_FALSE(Project()->IsModified());
}

// ---- Form page ------------------------------------------------------------------------------

TEST_F(Editing, FormIdentifiersAreTrimmedAndUniqueAndCarryTheNewComponentMarks) {
  // New-component marks are keyed by form identifier. Renaming MainForm to Dialog must carry its
  // two marks over and leave the AboutForm mark alone.
  Window->GetNewComponents() = {"MainForm:OKButton", "MainForm:NameLabel", "AboutForm:OKButton"};
  Select(At({0, 0}));
  struct TCase {
    const char* Typed;
    bool Accepted;
    const char* Stored;
  };
  // Refused: a clash with AboutForm in any case or with blanks, the form's own identifier with a
  // trailing blank, blanks and control characters, and empty. "Dialog" is accepted after its
  // blanks and no-break space are trimmed.
  const TCase Cases[] = {
      {"AboutForm", false, "MainForm"},     {"aboutform", false, "MainForm"},
      {" AboutForm ", false, "MainForm"},   {"MainForm ", false, "MainForm"},
      {"\t \x01", false, "MainForm"},       {"", false, "MainForm"},
      {"  Dialog\xC2\xA0", true, "Dialog"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    Window->FormIDEdit->SetText(Case.Typed);
    EXPECT_EQ(IsRed(Window->FormIDEdit), !Case.Accepted);
    EXPECT_EQ(MainForm()->GetID(), Case.Stored);
    EXPECT_EQ(At({0, 0})->GetText(), Case.Stored);
  }
  EXPECT_EQ(Window->GetNewComponents(),
            (std::set<std::string>{"Dialog:OKButton", "Dialog:NameLabel", "AboutForm:OKButton"}));
  // The saved project opens again with the stored identifier.
  ASSERT_TRUE(Window->SaveProject());
  Window->CloseProject();
  Open(Files + "/Tree.ctrprj");
  EXPECT_EQ(Project()->GetForm(0)->GetID(), "Dialog");
}

// The caption, counted as source text, raises the version by one for each character. Label and
// comment do not. With labels in view, the form node shows its label, and its identifier once the
// label is empty.
TEST_F(Editing, TheFormCaptionRaisesTheVersionAndTheLabelRelabels) {
  ClassLib::Testing::RunIdle();
  Window->ViewLabelsAction->Execute();
  Select(At({0, 0}));
  const int Version = MainForm()->GetVersion("");
  // The fixture caption "Main caption" gets "!?" in two changes, so the version rises by two.
  TypeEach(Window->FormCaptionEdit, "!?");
  EXPECT_EQ(MainForm()->GetCaption(""), "Main caption!?");
  EXPECT_EQ(MainForm()->GetVersion(""), Version + 2);
  Window->FormLabelEdit->SetText("Main");
  Append(Window->FormCommentEdit, "the first window");
  EXPECT_EQ(MainForm()->GetLabel(), "Main");
  EXPECT_EQ(MainForm()->GetComment(), "the first window");
  EXPECT_EQ(MainForm()->GetVersion(""), Version + 2);
  EXPECT_EQ(At({0, 0})->GetText(), "Main");
  Window->FormLabelEdit->SetText("");
  EXPECT_EQ(At({0, 0})->GetText(), "MainForm");
}

// ---- Lists and messages --------------------------------------------------------------------

TEST_F(Editing, ListLabelsRenameTheirNodesAndAnEmptyOneNamesTheKind) {
  // A list's label renames its node, and an empty label shows the kind of list instead: "Text
  // List" or "Message List".
  Select(At({1, 0}));
  Window->TextListLabelEdit->SetText("Menus");
  EXPECT_EQ(Errors()->GetLabel().Get(), "Menus");
  EXPECT_EQ(At({1, 0})->GetText(), "Menus");
  Window->TextListLabelEdit->SetText("");
  EXPECT_EQ(At({1, 0})->GetText(), "Text List");
  // Appended to the fixture comment "all the errors".
  Append(Window->TextListCommentEdit, " and more");
  EXPECT_EQ(Errors()->GetComment().Get(), "all the errors and more");
  Select(At({2, 0}));
  Window->MessageListLabelEdit->SetText("Questions");
  EXPECT_EQ(At({2, 0})->GetText(), "Questions");
  Window->MessageListLabelEdit->SetText("");
  EXPECT_EQ(At({2, 0})->GetText(), "Message List");
  Append(Window->MessageListCommentEdit, "asked on closing");
  EXPECT_EQ(Messages()->GetComment(), "asked on closing");
  EXPECT_TRUE(Project()->IsModified());
}

// A message identifier must be unique in the project without regard to case, but it may start with
// a digit. Blanks, no-break spaces and tabs around it are trimmed.
TEST_F(Editing, AMessageIdentifierIsUniqueInTheProjectAndMayStartWithAnything) {
  SetUpperCaseMode(false);
  Select(MessageNode(0));
  struct TCase {
    const char* Typed;
    bool Accepted;
    const char* Stored;
  };
  // Refused: another message's identifier in other letters, the message's own identifier in
  // capitals, only no-break spaces, and empty.
  const TCase Cases[] = {
      {"msgquit", false, "MsgSave"},
      {"MSGSAVE", false, "MsgSave"},
      {"\xC2\xA0\xC2\xA0", false, "MsgSave"},
      {"", false, "MsgSave"},
      {"404_ERROR", true, "404_ERROR"},
      {" \xC2\xA0"
       "Abc\t ",
       true, "Abc"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    Window->MessageIDEdit->SetText(Case.Typed);
    EXPECT_EQ(IsRed(Window->MessageIDEdit), !Case.Accepted);
    EXPECT_EQ(Messages()->Get(0)->GetID(), Case.Stored);
    EXPECT_EQ(MessageNode(0)->GetText(), Case.Stored);
  }
  // The other message's title link still finds its target.
  EXPECT_EQ(Messages()->Get(1)->GetTitleLink(), Messages()->Get(0)->GetIDRef());
}

// Title and message text are source text. Two title characters and one appended message make three
// version steps.
TEST_F(Editing, MessageTitleAndTextRaiseTheVersionTheOtherFieldsDoNot) {
  Select(MessageNode(0));
  const int Version = Messages()->Get(0)->GetVersion("");
  TypeEach(Window->MessageTitleEdit, "!!");
  Append(Window->MessageMessageEdit, "\r\nAll of them.");
  EXPECT_EQ(Messages()->Get(0)->GetTitle(""), "Save!!");
  EXPECT_EQ(Messages()->Get(0)->GetMessage(""), "Save the changes?\r\nAll of them.");
  EXPECT_EQ(Messages()->Get(0)->GetVersion(""), Version + 3);
  Append(Window->MessageCommentEdit, "asked once");
  Append(Window->MessageNoteEdit, "a note");
  // Comment, note and label leave the version unchanged. The label "Save?" becomes "Save?!".
  Append(Window->MessageLabelEdit, "!");
  EXPECT_EQ(Messages()->Get(0)->GetComment().Get(), "asked once");
  EXPECT_EQ(Messages()->Get(0)->GetNote(""), "a note");
  EXPECT_EQ(Messages()->Get(0)->GetLabel().Get(), "Save?!");
  EXPECT_EQ(Messages()->Get(0)->GetVersion(""), Version + 3);
}

// ---- Project page ----------------------------------------------------------------------------

TEST_F(Editing, VersionsKeepTheirOrderAndNegativeNumbersAreRefusedWithAMessage) {
  // The project starts at version 12 with back version 10. The cases run in order, each starting
  // from what the one before stored.
  Project()->SetVersion(12);
  Project()->SetBackVersion(10);
  Select(Root());
  struct TCase {
    TEdit* Glossdesk::TMainForm::*Field;
    const char* Typed;
    bool Accepted;
    int Version;
    int BackVersion;
    bool Message;
  };
  using M = Glossdesk::TMainForm;
  // Rules traced here: the version may not fall below the back version (9 < 10), and the back
  // version may not exceed the version (14 > 13). A trailing blank, empty, non-digits, "-" and
  // 2147483648 are refused silently. A leading blank or plus is accepted. Only a negative number
  // brings up a message.
  const TCase Cases[] = {
      {&M::VersionEdit, "14", true, 14, 10, false},
      {&M::VersionEdit, "9", false, 14, 10, false},
      {&M::VersionEdit, "14 ", false, 14, 10, false},
      {&M::VersionEdit, "", false, 14, 10, false},
      {&M::VersionEdit, "1x", false, 14, 10, false},
      {&M::VersionEdit, "2147483648", false, 14, 10, false},
      {&M::VersionEdit, " +13", true, 13, 10, false},
      {&M::BackVersionEdit, "11", true, 13, 11, false},
      {&M::BackVersionEdit, "14", false, 13, 11, false},
      {&M::BackVersionEdit, "-", false, 13, 11, false},
      {&M::BackVersionEdit, "-5", false, 13, 11, true},
      {&M::BackVersionEdit, "0", true, 13, 0, false},
      {&M::VersionEdit, "-1", false, 13, 0, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    // Only negative entries expect a box, and its title and text depend on the field.
    if (Case.Message)
      Boxes->Expect(Case.Field == &M::VersionEdit ? "Version" : "Back Version",
                    Case.Field == &M::VersionEdit ? "The version cannot be negative."
                                                  : "The back version cannot be negative.",
                    Utils::IDOK);
    (Window->*Case.Field)->SetText(Case.Typed);
    EXPECT_EQ(IsRed(Window->*Case.Field), !Case.Accepted);
    EXPECT_EQ(Project()->GetVersion(), Case.Version);
    EXPECT_EQ(Project()->GetBackVersion(), Case.BackVersion);
    // No box may remain pending after an edit. An expected one that did not appear would fail
    // here.
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
  }
  // Each field is coloured by its own change only.
  Window->BackVersionEdit->SetText("20");
  Window->VersionEdit->SetText("25");
  EXPECT_TRUE(IsRed(Window->BackVersionEdit));
  EXPECT_EQ(Project()->GetBackVersion(), 0);
}

// The test file is accepted when it makes a valid name below the application data folder: at most
// 255 bytes for one name and 4095 for the whole path. Backslashes, "?" and empty are accepted.
TEST_F(Editing, ATestFileIsStoredWhenItMakesAFileNameBelowTheApplicationData) {
  Select(Root());
  // The file system's limits: 255 bytes a name, 4095 a path.
  const int Room = 4095 - static_cast<int>(FileUtils::GetLocalAppDataFolder().GetFileName().size());
  std::string Long;
  // Segments of 100 x's and a slash, 101 bytes each, are added while they fit. The rest, under 101
  // bytes, is padded with y's to exactly Room bytes or one more, so only the path limit decides.
  while (static_cast<int>(Long.size()) + 101 <= Room) {
    Long.append(100, 'x');
    Long += '/';
  }
  struct TCase {
    std::string Typed;
    bool Accepted;
  };
  const TCase Cases[] = {
      {"Tests\\app.exe", true},
      {"", true},
      {"bin/app?.exe", true},
      {std::string(255, 'n'), true},
      {std::string(256, 'n'), false},
      {Long + std::string(Room - Long.size(), 'y'), true},
      {Long + std::string(Room - Long.size() + 1, 'y'), false},
  };
  // Stored follows the last accepted entry, because a refused one leaves the previous value in the
  // project.
  std::string Stored = Project()->GetTestFile();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed.substr(0, 40));
    Window->TestFileEdit->SetText(Case.Typed);
    EXPECT_EQ(IsRed(Window->TestFileEdit), !Case.Accepted);
    if (Case.Accepted)
      Stored = Case.Typed;
    EXPECT_EQ(Project()->GetTestFile().Get(), Stored);
  }
}

// Identifier and auto-increment are stored at once. After a save, with auto-increment on, a label
// change and a comment change raise the version only once together.
TEST_F(Editing, ProjectPropertiesAreStoredAndAContentsChangeRaisesTheVersionOnce) {
  Select(Root());
  Window->ProjectIDEdit->SetText("APP");
  EXPECT_EQ(Project()->GetID(), "APP");
  Window->AutoIncVersionChk->SetChecked(true);
  EXPECT_TRUE(Project()->GetAutoIncVersion());
  ASSERT_TRUE(Window->SaveProject());
  const int Version = Project()->GetVersion();
  Window->ProjectLabelEdit->SetText("Demo 2");
  Append(Window->ProjectCommentEdit, "a comment");
  EXPECT_EQ(Project()->GetLabel().Get(), "Demo 2");
  EXPECT_EQ(Project()->GetComment().Get(), "a comment");
  EXPECT_EQ(Project()->GetVersion(), Version + 1);
  // The root node keeps its text until the tree is built again.
  EXPECT_EQ(Root()->GetText(), "Demo");
}

// ---- Languages --------------------------------------------------------------------------------

class Languages : public Editing {
protected:
  // Registers a handler for the modal add-language dialog that picks Name in the combo box and
  // presses OK. The idle run before Execute gives the action its enabled state.
  void AddLanguage(const std::string& Name) {
    Modals->Expect("AddLangForm", [Name](TCustomForm& Form) {
      auto& Dialog = static_cast<Glossdesk::TAddLangForm&>(Form);
      Dialog.LangCB->SetItemIndex(Dialog.LangCB->GetItems()->IndexOf(Name));
      Dialog.OKBtn->Click();
    });
    ClassLib::Testing::RunIdle();
    Window->AddLanguageAction->Execute();
  }
  // Each list-box line with its tick mark, to compare with Codes, which lists each project code
  // with its selected state.
  std::vector<std::string> Lines() {
    std::vector<std::string> Result;
    for (int Index = 0; Index < Window->LanguagesLB->GetItems()->GetCount(); ++Index)
      Result.push_back(Window->LanguagesLB->GetItems()->Get(Index) +
                       (Window->LanguagesLB->GetChecked(Index) ? " [x]" : " [ ]"));
    return Result;
  }
  std::vector<std::string> Codes() {
    std::vector<std::string> Result;
    for (int Index = 0; Index < Project()->LanguageCount(); ++Index)
      Result.push_back(Project()->GetLanguage(Index) +
                       (Project()->IsLanguageSelected(Index) ? " [x]" : " [ ]"));
    return Result;
  }
  // Answers the delete question with the given button before the action runs.
  void Delete(int Answer) {
    Boxes->Expect("Delete Language", Answer);
    ClassLib::Testing::RunIdle();
    Window->DeleteLanguageAction->Execute();
  }
};

// Added languages are appended ticked, and the new last line is selected. The project stores codes
// such as "FR" for the names chosen.
TEST_F(Languages, AnAddedLanguageIsTheLastLineTickedAndSelected) {
  Select(Root());
  AddLanguage("French");
  AddLanguage("Italian");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"German [x]", "French [x]", "Italian [x]"}));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"de [x]", "FR [x]", "IT [x]"}));
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), 2);
  EXPECT_TRUE(Project()->IsModified());
  // Cancel adds nothing.
  Modals->Expect("AddLangForm", [](TCustomForm& Form) {
    static_cast<Glossdesk::TAddLangForm&>(Form).CancelBtn->Click();
  });
  Window->AddLanguageAction->Execute();
  EXPECT_EQ(Project()->LanguageCount(), 3);
}

TEST_F(Languages, DeletingAsksAndKeepsASelectionInPlace) {
  Select(Root());
  AddLanguage("French");
  AddLanguage("Italian");
  Window->LanguagesLB->SetItemIndex(0);
  Delete(Utils::IDNO);
  EXPECT_EQ(Project()->LanguageCount(), 3);
  const Utils::TMessageBoxRequest& Question = Boxes->GetShown().back();
  EXPECT_EQ(
      Question.Text,
      "Are you sure you want to delete the language 'German'?\nAll translated strings for the "
      "language will also be deleted if you chose to proceed.");
  // Deleted in the middle: the same line, now the next language.
  Delete(Utils::IDYES);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"French [x]", "Italian [x]"}));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"FR [x]", "IT [x]"}));
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), 0);
  // German's translated strings are removed with the language.
  EXPECT_EQ(Errors()->Get(0)->GetText("de"), "") << "the language's strings go with it";
  // The last line: the one before it.
  Window->LanguagesLB->SetItemIndex(1);
  Delete(Utils::IDYES);
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), 0);
  Delete(Utils::IDYES);
  EXPECT_EQ(Window->LanguagesLB->GetItems()->GetCount(), 0);
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), -1);
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Window->DeleteLanguageAction->GetEnabled());
  EXPECT_TRUE(Window->SelectAllLanguagesAction->GetEnabled());
}

// Space on the focused line unticks German in the project at once. Select All and Select None set
// every line and code, and the saved file keeps the ticks.
TEST_F(Languages, TicksFollowTheListAndSelectAllOrNoneSetEveryOne) {
  Select(Root());
  AddLanguage("French");
  Window->LanguagesLB->SetFocus();
  Window->LanguagesLB->SetItemIndex(0);
  ClassLib::Testing::PressKey(Window, VK_SPACE);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"de [ ]", "FR [x]"}));
  ClassLib::Testing::RunIdle();
  Window->SelectAllLanguagesAction->Execute();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"German [x]", "French [x]"}));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"de [x]", "FR [x]"}));
  Window->DeselectAllLanguagesAction->Execute();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"German [ ]", "French [ ]"}));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"de [ ]", "FR [ ]"}));
  // Kept in the saved project.
  ASSERT_TRUE(Window->SaveProject());
  Window->CloseProject();
  Open(Files + "/Tree.ctrprj");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"German [ ]", "French [ ]"}));
}

// All four language actions are enabled only on the project's root node, and disabled on a form
// node or with no project open.
TEST_F(Languages, TheActionsWorkOnlyOnTheProjectNodeOfAProject) {
  TAction* Glossdesk::TMainForm::*const Actions[] = {
      &Glossdesk::TMainForm::AddLanguageAction, &Glossdesk::TMainForm::DeleteLanguageAction,
      &Glossdesk::TMainForm::SelectAllLanguagesAction,
      &Glossdesk::TMainForm::DeselectAllLanguagesAction};
  Select(At({0, 0}));
  ClassLib::Testing::RunIdle();
  for (auto Action : Actions)
    EXPECT_FALSE((Window->*Action)->GetEnabled()) << (Window->*Action)->GetName();
  // Not even by its key: nothing changes.
  Window->DeselectAllLanguagesAction->Execute();
  // Executing the disabled action changes nothing: German stays selected.
  EXPECT_TRUE(Project()->IsLanguageSelected(0));
  Select(Root());
  ClassLib::Testing::RunIdle();
  for (auto Action : Actions)
    EXPECT_TRUE((Window->*Action)->GetEnabled()) << (Window->*Action)->GetName();
  Window->CloseProject();
  ClassLib::Testing::RunIdle();
  for (auto Action : Actions)
    EXPECT_FALSE((Window->*Action)->GetEnabled()) << (Window->*Action)->GetName();
}

TEST_F(Languages, ATranslatorsFileKeepsItsLanguagesButTakesTicks) {
  const std::string Path = Files + "/Exchange.ctrf";
  {
    // Makes the file to open, and closes it in its own block before the window opens it.
    Translation::TTranslationProject File(Path, "en", "de");
    File.Close();
  }
  Window->CloseProject();
  Open(Path);
  // The test goes on only if the file opened as a translators' file.
  ASSERT_EQ(Project()->GetType(), Translation::TTranslationProject::TRANSLATORS_FILE);
  Select(Root());
  ClassLib::Testing::RunIdle();
  // Languages cannot be added or deleted, and Select All is disabled, but Space still toggles the
  // focused tick in the list and in the project.
  EXPECT_FALSE(Window->AddLanguageAction->GetEnabled());
  EXPECT_FALSE(Window->DeleteLanguageAction->GetEnabled());
  EXPECT_FALSE(Window->SelectAllLanguagesAction->GetEnabled());
  const bool Before = Project()->IsLanguageSelected(0);
  Window->LanguagesLB->SetFocus();
  Window->LanguagesLB->SetItemIndex(0);
  ClassLib::Testing::PressKey(Window, VK_SPACE);
  EXPECT_EQ(Project()->IsLanguageSelected(0), !Before);
  EXPECT_EQ(Window->LanguagesLB->GetChecked(0), !Before);
}

// ---- The guard ---------------------------------------------------------------------------------

TEST_F(Editing, NothingIsStoredWhileAPageIsFilledOrWithoutAProject) {
  // While a page is being filled, change events store nothing. With no project open, edits to any
  // page field store nothing either.
  Select(ErrorNode(0));
  const int Version = Errors()->Get(0)->GetVersion("");
  // A filling's own writes raise change events that store nothing.
  Window->ShowTextPage(true);
  EXPECT_FALSE(Project()->IsModified());
  EXPECT_EQ(Errors()->Get(0)->GetVersion(""), Version);
  Window->CloseProject();
  Window->TextIDEdit->SetText("Other");
  Append(Window->TextTextEdit, "typed");
  Window->VersionEdit->SetText("3");
  Toggle(Window->ComponentEnabledChk);
  // The edits after closing leave the window with no project.
  EXPECT_EQ(Window->GetProject(), nullptr);
}

} // namespace
} // namespace MainWindowTests
