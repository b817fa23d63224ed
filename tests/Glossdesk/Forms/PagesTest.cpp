// The pages of the main window: which button tab, edit page, title and
// shortcuts each kind of node gets, and what each page shows of its item,
// linked or not, without storing anything.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/ClassLib/Menus.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/Results.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// Fixture over the project tree test; KeyOwners reads which shortcut each listed action holds
// after a selection.
class Pages : public TProjectTreeTest {
protected:
  // The actions among the 28 that UpdatePages hands keys to, by their keys;
  // two holders of one key would both be named, blank-separated.
  std::map<std::string, std::string> KeyOwners() {
    std::map<std::string, std::string> Owners;
    TAction* const Actions[] = {Window->AddFormAction,           Window->DeleteFormAction,
                                Window->MoveFormUpAction,        Window->MoveFormDownAction,
                                Window->AddComponentAction,      Window->DeleteComponentAction,
                                Window->MoveComponentUpAction,   Window->MoveComponentDownAction,
                                Window->AddTextListAction,       Window->DeleteTextListAction,
                                Window->MoveTextListUpAction,    Window->MoveTextListDownAction,
                                Window->AddTextAction,           Window->DeleteTextAction,
                                Window->MoveTextUpAction,        Window->MoveTextDownAction,
                                Window->AddMessageListAction,    Window->DeleteMessageListAction,
                                Window->MoveMessageListUpAction, Window->MoveMessageListDownAction,
                                Window->AddMessageAction,        Window->DeleteMessageAction,
                                Window->MoveMessageUpAction,     Window->MoveMessageDownAction,
                                Window->AddImageAction,          Window->DeleteImageAction,
                                Window->AddLanguageAction,       Window->DeleteLanguageAction};
    // Actions with shortcut 0 are left out, so the map holds only keys actually handed out, and
    // comparing whole maps also proves that no other action kept an old key.
    for (TAction* Action : Actions)
      if (Action->GetShortCut() != 0) {
        // operator[] makes an empty entry for the first owner; a second owner of the same key is
        // appended after a blank, so a clash changes the value and the map comparison fails.
        std::string& Owner = Owners[ShortCutToText(Action->GetShortCut())];
        Owner += (Owner.empty() ? "" : " ") + Action->GetName();
      }
    return Owners;
  }
};

// Each case selects one node by its path of child indices, with {} as the root. It then checks the
// title, the edit page, the button page or its absence, and the exact set of keys.
TEST_F(Pages, EachKindOfNodeHasItsButtonsPageTitleAndKeys) {
  OpenTreeProject();
  struct TCase {
    std::initializer_list<int> Path;
    TTabSheet* Glossdesk::TMainForm::*Buttons; // null: the column is hidden
    TTabSheet* Glossdesk::TMainForm::*Page;
    std::string Title;
    std::map<std::string, std::string> Keys;
  };
  using M = Glossdesk::TMainForm;
  // Several group nodes share GroupTab and differ only in their buttons tab and keys. The root and
  // the image list {0,0,0} show no button column.
  const TCase Cases[] = {
      {{},
       nullptr,
       &M::ProjectTab,
       "Demo",
       {{"Ctrl+I", "AddLanguageAction"}, {"Ctrl+Del", "DeleteLanguageAction"}}},
      {{0}, &M::FormGroupButtonsTab, &M::GroupTab, "Forms", {{"Ctrl+I", "AddFormAction"}}},
      {{0, 0},
       &M::FormButtonsTab,
       &M::FormTab,
       "Form",
       {{"Ctrl+Del", "DeleteFormAction"},
        {"Ctrl+Up", "MoveFormUpAction"},
        {"Ctrl+Down", "MoveFormDownAction"}}},
      {{0, 0, 0},
       nullptr,
       &M::ImageListTab,
       "Images",
       {{"Ctrl+I", "AddImageAction"}, {"Ctrl+Del", "DeleteImageAction"}}},
      {{0, 0, 1},
       &M::TextListGroupButtonsTab,
       &M::GroupTab,
       "Text Lists",
       {{"Ctrl+I", "AddTextListAction"}}},
      {{0, 0, 2},
       &M::MessageListGroupButtonsTab,
       &M::GroupTab,
       "Message Lists",
       {{"Ctrl+I", "AddMessageListAction"}}},
      {{0, 0, 3},
       &M::ComponentGroupButtonsTab,
       &M::GroupTab,
       "Components",
       {{"Ctrl+I", "AddComponentAction"}}},
      {{0, 0, 3, 0},
       &M::ComponentButtonsTab,
       &M::ComponentTab,
       "Component",
       {{"Ctrl+Del", "DeleteComponentAction"},
        {"Ctrl+Up", "MoveComponentUpAction"},
        {"Ctrl+Down", "MoveComponentDownAction"}}},
      {{1, 0},
       &M::TextListButtonsTab,
       &M::TextListTab,
       "Text List",
       {{"Ctrl+I", "AddTextAction"},
        {"Ctrl+Del", "DeleteTextListAction"},
        {"Ctrl+Up", "MoveTextListUpAction"},
        {"Ctrl+Down", "MoveTextListDownAction"}}},
      {{1, 0, 1},
       &M::TextButtonsTab,
       &M::TextTab,
       "Text",
       {{"Ctrl+I", "AddTextAction"},
        {"Ctrl+Del", "DeleteTextAction"},
        {"Ctrl+Up", "MoveTextUpAction"},
        {"Ctrl+Down", "MoveTextDownAction"}}},
      {{2, 0},
       &M::MessageListButtonsTab,
       &M::MessageListTab,
       "Message List",
       {{"Ctrl+I", "AddMessageAction"},
        {"Ctrl+Del", "DeleteMessageListAction"},
        {"Ctrl+Up", "MoveMessageListUpAction"},
        {"Ctrl+Down", "MoveMessageListDownAction"}}},
      {{2, 0, 0},
       &M::MessageButtonsTab,
       &M::MessageTab,
       "Message",
       {{"Ctrl+I", "AddMessageAction"},
        {"Ctrl+Del", "DeleteMessageAction"},
        {"Ctrl+Up", "MoveMessageUpAction"},
        {"Ctrl+Down", "MoveMessageDownAction"}}},
  };
  // The nodes are selected one after another with no reset between them, so each case also proves
  // that keys given by the previous node were taken back.
  for (const TCase& Case : Cases) {
    Select(At(Case.Path));
    SCOPED_TRACE(Case.Title);
    EXPECT_TRUE(Window->TitleGradient->GetVisible());
    EXPECT_EQ(Window->TitleLabel->GetCaption(), Case.Title);
    EXPECT_EQ(Window->EditPages->GetActivePage(), Window->*Case.Page);
    // The button column is visible exactly when the case names a buttons tab.
    EXPECT_EQ(Window->ButtonPages->GetVisible(), Case.Buttons != nullptr);
    if (Case.Buttons != nullptr) {
      EXPECT_EQ(Window->ButtonPages->GetActivePage(), Window->*Case.Buttons);
    }
    EXPECT_EQ(KeyOwners(), Case.Keys);
  }
}

// The commands that have buttons but no menu item show their key in the
// buttons' tool tips, the key that the selected node gives them.
TEST_F(Pages, EachButtonOfACommandWithoutAMenuItemNamesItsKey) {
  OpenTreeProject();
  struct TCase {
    std::initializer_list<int> Path;
    // Each pair names a button by member pointer and the full hint it must carry, key suffix
    // included.
    std::vector<std::pair<TSpeedButton * Glossdesk::TMainForm::*, std::string>> Hints;
  };
  using M = Glossdesk::TMainForm;
  // The key in parentheses is the one the selected node assigned, so the same button shows
  // different hints on different nodes, as TextAddTextBtn does on the text and on the component.
  const TCase Cases[] = {
      {{},
       {{&M::SpeedButton1, "Add Language... (Ctrl+I)"},
        {&M::SpeedButton2, "Delete Language (Ctrl+Del)"},
        {&M::SelectChildrenBtn, "Select all languages (Shift+Ctrl+A)"},
        {&M::DeselectChildrenBtn, "Deselect all languages (Shift+Ctrl+D)"}}},
      {{0},
       {{&M::AddFormBtn, "Add Form (Ctrl+I)"},
        {&M::ImportFormsBtn, "Import Forms... (Shift+Ctrl+F)"},
        {&M::ImportCommonFormsBtn, "Import Common Forms... (Shift+Ctrl+M)"}}},
      {{0, 0, 0},
       {{&M::AddImageBtn, "Add Image... (Ctrl+I)"},
        {&M::ReplaceImageBtn, "Replace Image... (Shift+Ctrl+R)"},
        {&M::DeleteImageBtn, "Delete Image (Ctrl+Del)"}}},
      {{1, 0, 1},
       {{&M::TextAddTextBtn, "Add Text (Ctrl+I)"},
        {&M::InsertTextBtn, "Insert Text (Shift+Ctrl+T)"},
        {&M::DeleteTxtBtn, "Delete Text (Ctrl+Del)"},
        {&M::MoveTextUpBtn, "Move Up (Ctrl+Up)"},
        {&M::MoveTextDownBtn, "Move Down (Ctrl+Down)"}}},
      // A component gives Ctrl+I to nothing: the buttons that lost their
      // keys say so.
      {{0, 0, 3, 0},
       {{&M::ComponentAddComponentBtn, "Add Component"},
        {&M::DeleteComponentBtn, "Delete Component (Ctrl+Del)"},
        {&M::TextAddTextBtn, "Add Text"}}},
  };
  for (const TCase& Case : Cases) {
    Select(At(Case.Path));
    SCOPED_TRACE(Window->TitleLabel->GetCaption());
    for (const auto& [Button, Hint] : Case.Hints)
      EXPECT_EQ((Window->*Button)->GetHint(), Hint) << (Window->*Button)->GetName();
  }
}

// Clearing the selection shows EmptyTab, hides the title bar and the buttons, and blanks the
// title. It leaves the keys the text gave out, so Ctrl+Up still belongs to MoveTextUpAction.
TEST_F(Pages, NothingSelectedShowsTheEmptyPageAndKeepsTheKeys) {
  OpenTreeProject();
  Select(At({1, 0, 1}));
  Select(nullptr);
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->EmptyTab);
  EXPECT_FALSE(Window->TitleGradient->GetVisible());
  EXPECT_FALSE(Window->ButtonPages->GetVisible());
  EXPECT_EQ(Window->TitleLabel->GetCaption(), "");
  EXPECT_EQ(KeyOwners().at("Ctrl+Up"), "MoveTextUpAction");
}

// Group nodes show their child count as text: two forms, no message lists, and three components
// under MainForm.
TEST_F(Pages, GroupsCountTheirNodesAndTheNewComponents) {
  OpenTreeProject();
  Select(At({0}));
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "2");
  Select(At({0, 0, 2}));
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "0");
  Select(At({0, 0, 3}));
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "3");
  // Of the three recorded "Form:Component" names, two start with MainForm, so the component group
  // of MainForm reads "2 new, 3 total".
  Window->GetNewComponents() = {"MainForm:OKButton", "MainForm:NameLabel",
                                "AboutForm:CancelButton"};
  // ProjectViewClick refills the page for the node still selected, so the count is computed again
  // with the new components.
  Window->ProjectViewClick(Window->ProjectView);
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "2 new, 3 total");
  // The count field is display only: it is read-only and skipped by Tab.
  EXPECT_TRUE(Window->GroupCountEdit->GetReadOnly());
  EXPECT_FALSE(Window->GroupCountEdit->GetTabStop());
}

// Writes a project with every project-page field set and closes it inside the block so the file is
// complete. It then opens the file in the window and reads the page.
TEST_F(Pages, TheProjectPageShowsTheProjectAndItsFurtherLanguages) {
  const std::string Path = Files + "/Full.ctrprj";
  {
    Translation::TTranslationProject Project(Path, "en");
    Project.SetID("DEMO");
    Project.SetLabel("Demo");
    Project.SetComment("line one\nline two");
    Project.SetVersion(7);
    Project.SetBackVersion(3);
    Project.SetAutoIncVersion(true);
    Project.SetTestFile("C:\\test.exe");
    Project.AddLanguage("de");
    Project.AddLanguage("fr");
    Project.SetLanguageSelected(1, true);
    Project.SetLanguageSelected(0, false);
    Project.AddForm("Main");
    Project.GetForm(0)->SetCaption("", "Main");
    Translation::TComponent Shown("Shown", "TLabel");
    Shown.SetShowCaption(true);
    Shown.SetShowHint(true);
    Project.GetForm(0)->AddComponent(Shown);
    Translation::TComponent Off("Off", "TLabel");
    Off.SetEnabled(false);
    Off.SetShowCaption(true);
    Project.GetForm(0)->AddComponent(Off);
    Project.AddTextList()->Add();
    Project.AddMessageList()->Add();
    Project.Close();
  }
  Open(Path);
  EXPECT_EQ(Window->ProjectIDEdit->GetText(), "DEMO");
  EXPECT_EQ(Window->ProjectLabelEdit->GetText(), "Demo");
  // The comment's line feed shows as CR LF in the edit.
  EXPECT_EQ(Window->ProjectCommentEdit->GetText(), "line one\r\nline two");
  EXPECT_EQ(Window->VersionEdit->GetText(), "7");
  EXPECT_EQ(Window->BackVersionEdit->GetText(), "3");
  EXPECT_TRUE(Window->AutoIncVersionChk->GetChecked());
  EXPECT_EQ(Window->TestFileEdit->GetText(), "C:\\test.exe");
  // The caption, the shown caption and hint of the enabled component, one
  // text and a message's two strings.
  EXPECT_EQ(Window->ProjectItemCountEdit->GetText(), "6");
  EXPECT_EQ(Window->DefaultLangEdit->GetText(), "en");
  // Only the two added languages are listed, not the default "en". The checks follow the
  // selections set above row for row, and the first row is chosen.
  ASSERT_EQ(Window->LanguagesLB->GetItems()->GetCount(), 2);
  EXPECT_EQ(Window->LanguagesLB->GetItems()->Get(0), "German");
  EXPECT_FALSE(Window->LanguagesLB->GetChecked(0));
  EXPECT_TRUE(Window->LanguagesLB->GetChecked(1));
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), 0);
  // A red version from an invalid entry is reset when the page fills again.
  Window->VersionEdit->GetFont()->SetColor(clRed);
  // Selecting another node and then the root again refills the project page, which sets the
  // version's font back to clWindowText.
  Select(At({0}));
  Select(Root());
  EXPECT_EQ(Window->VersionEdit->GetFont()->GetColor(), clWindowText);
  // Filling the page writes nothing back, so the opened project stays unmodified.
  EXPECT_FALSE(Project()->IsModified());
}

// After EraseLanguage(0), a refill gives an empty list with no row chosen (-1), and the default
// language shows as it was written, "EN".
TEST_F(Pages, AProjectWithoutFurtherLanguagesListsNone) {
  Open(WriteProject(Files + "/One.ctrprj"));
  Project()->EraseLanguage(0);
  Window->ProjectViewClick(Window->ProjectView);
  EXPECT_EQ(Window->LanguagesLB->GetItems()->GetCount(), 0);
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), -1);
  EXPECT_EQ(Window->DefaultLangEdit->GetText(), "EN");
}

// Each page shows the values of the node from the tree project; an empty label shows as an empty
// field.
TEST_F(Pages, FormAndListPagesShowTheirItems) {
  OpenTreeProject();
  Select(At({0, 0}));
  EXPECT_EQ(Window->FormIDEdit->GetText(), "MainForm");
  EXPECT_EQ(Window->FormLabelEdit->GetText(), "Main Window");
  EXPECT_EQ(Window->FormCaptionEdit->GetText(), "Main caption");
  // No image: the empty first entry, chosen.
  EXPECT_EQ(Window->FormImageCB->GetItems()->GetCount(), 1);
  EXPECT_EQ(Window->FormImageCB->GetItemIndex(), 0);
  // With no screenshot, the image and the paint box keep a 20-pixel placeholder size.
  EXPECT_EQ(Window->FormImage->GetWidth(), 20);
  EXPECT_EQ(Window->FormPB->GetHeight(), 20);
  Select(At({1, 0}));
  EXPECT_EQ(Window->TextListLabelEdit->GetText(), "Errors");
  EXPECT_EQ(Window->TextListItemCountEdit->GetText(), "2");
  EXPECT_EQ(Window->TextListCommentEdit->GetText(), "all the errors");
  // The message list's count is shown like the text list's, from its two messages.
  Select(At({2, 0}));
  EXPECT_EQ(Window->MessageListLabelEdit->GetText(), "");
  EXPECT_EQ(Window->MessageListItemCountEdit->GetText(), "2");
  EXPECT_FALSE(Project()->IsModified());
}

// Tab goes through a list page's fields as designed: the text list's label
// first, the message list's comment first.
TEST_F(Pages, TheListPagesTabInTheirDesignedOrder) {
  using M = Glossdesk::TMainForm;
  // Each case names a page by member pointer and lists the fields Tab must reach, in order.
  struct TCase {
    ClassLib::TTabSheet* M::*Page;
    std::vector<ClassLib::TWinControl*> Stops;
  };
  const TCase Cases[] = {
      {&M::TextListTab, {Window->TextListLabelEdit, Window->TextListCommentEdit}},
      {&M::MessageListTab, {Window->MessageListCommentEdit, Window->MessageListLabelEdit}},
  };
  // No project is opened: the test needs only the pages' controls.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE((Window->*Case.Page)->GetName());
    // GetTabOrderList gives every control of the page in tab order. Those without a tab stop are
    // dropped, so only the fields Tab reaches are compared.
    std::vector<ClassLib::TWinControl*> All;
    (Window->*Case.Page)->GetTabOrderList(All);
    std::vector<ClassLib::TWinControl*> Stops;
    for (ClassLib::TWinControl* Control : All)
      if (Control->GetTabStop())
        Stops.push_back(Control);
    EXPECT_EQ(Stops, Case.Stops);
  }
}

// A plain text shows its own values in editable fields painted clWindow, with an empty link and
// the image choice enabled.
TEST_F(Pages, ATextShowsItselfOrTheTextItLinksToLocked) {
  OpenTreeProject();
  Select(At({1, 0, 1}));
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ErrDisk");
  EXPECT_EQ(Window->TextLabelEdit->GetText(), "Disk full");
  EXPECT_EQ(Window->TextTextEdit->GetText(), "The disk is full");
  EXPECT_EQ(Window->TextLinkEdit->GetText(), "");
  EXPECT_TRUE(Window->TextEnabledChk->GetChecked());
  EXPECT_FALSE(Window->TextLabelEdit->GetReadOnly());
  EXPECT_EQ(Window->TextTextEdit->GetColor(), clWindow);
  EXPECT_TRUE(Window->TextImageCB->GetEnabled());
  // ErrNet links ErrDisk: the linked text's values under its own identifier.
  Select(At({1, 0, 2}));
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ErrNet");
  EXPECT_EQ(Window->TextLinkEdit->GetText(), "ErrDisk");
  EXPECT_EQ(Window->TextLabelEdit->GetText(), "Disk full");
  EXPECT_EQ(Window->TextTextEdit->GetText(), "The disk is full");
  EXPECT_TRUE(Window->TextEnabledChk->GetChecked()) << "the linked text's flag";
  // Locked means read-only and painted clBtnFace instead of clWindow, for all three edits.
  for (TCustomEdit* Locked : std::initializer_list<TCustomEdit*>{
           Window->TextLabelEdit, Window->TextTextEdit, Window->TextCommentEdit}) {
    EXPECT_TRUE(Locked->GetReadOnly()) << Locked->GetName();
    EXPECT_EQ(Locked->GetColor(), clBtnFace) << Locked->GetName();
  }
  // While linked, the flags and the image choice are disabled, but the identifier and link fields
  // stay editable.
  EXPECT_FALSE(Window->TextEnabledChk->GetEnabled());
  EXPECT_FALSE(Window->TextMultiLineChk->GetEnabled());
  EXPECT_FALSE(Window->TextImageCB->GetEnabled());
  EXPECT_FALSE(Window->TextIDEdit->GetReadOnly());
  EXPECT_FALSE(Window->TextLinkEdit->GetReadOnly());
  // A typed link is not overwritten by a refill that leaves the field alone.
  Window->TextLinkEdit->SetText("Err");
  Window->TextLinkEdit->GetFont()->SetColor(clRed);
  Window->ShowTextPage(false);
  EXPECT_EQ(Window->TextLinkEdit->GetText(), "Err");
  EXPECT_EQ(Window->TextLinkEdit->GetFont()->GetColor(), clRed);
  EXPECT_FALSE(Project()->IsModified());
  // The filling flag is cleared again once the refill ends.
  EXPECT_FALSE(Window->GetFillingPage());
}

// Title and message text have separate links. MsgQuit links only its title to MsgSave, so the
// title is locked and shows "Save", while its unlinked message stays empty, editable and painted
// clWindow.
TEST_F(Pages, AMessageTakesItsTitleAndTextFromItsLinksApart) {
  OpenTreeProject();
  Select(At({2, 0, 0}));
  EXPECT_EQ(Window->MessageIDEdit->GetText(), "MsgSave");
  EXPECT_EQ(Window->MessageLabelEdit->GetText(), "Save?");
  EXPECT_EQ(Window->MessageTitleEdit->GetText(), "Save");
  EXPECT_EQ(Window->MessageMessageEdit->GetText(), "Save the changes?");
  EXPECT_EQ(Window->MessageTitleLinkEdit->GetText(), "");
  EXPECT_FALSE(Window->MessageTitleEdit->GetReadOnly());
  Select(At({2, 0, 1}));
  EXPECT_EQ(Window->MessageIDEdit->GetText(), "MsgQuit");
  EXPECT_EQ(Window->MessageLabelEdit->GetText(), "");
  EXPECT_EQ(Window->MessageTitleLinkEdit->GetText(), "MsgSave");
  EXPECT_EQ(Window->MessageTitleEdit->GetText(), "Save");
  EXPECT_TRUE(Window->MessageTitleEdit->GetReadOnly());
  EXPECT_EQ(Window->MessageTitleEdit->GetColor(), clBtnFace);
  EXPECT_EQ(Window->MessageMessageLinkEdit->GetText(), "");
  EXPECT_EQ(Window->MessageMessageEdit->GetText(), "");
  EXPECT_FALSE(Window->MessageMessageEdit->GetReadOnly());
  EXPECT_EQ(Window->MessageMessageEdit->GetColor(), clWindow);
}

// Component 2 gets a caption, a different hint, ShowHint off and type TEdit, and its hint is
// marked as using the caption. Component 1 is the linked one.
TEST_F(Pages, AComponentShowsItsValuesOrItsLinksLockedInThreeStates) {
  OpenTreeProject();
  Translation::TFormPointer Main = Project()->GetForm(0);
  Main->GetComponent(2)->SetHintUsesCaption(true);
  Main->GetComponent(2)->SetCaption("", "Name:");
  Main->GetComponent(2)->SetHint("", "a different hint");
  Main->GetComponent(2)->SetShowHint(false);
  Main->GetComponent(2)->SetType("TEdit");
  // The model versions are recorded before any selection, to show at the end that filling the page
  // changed none of them.
  std::vector<int> Versions;
  for (int Index = 0; Index < 3; ++Index)
    Versions.push_back(Main->GetComponent(Index)->GetVersion(""));
  struct TState {
    int Index;
    bool Linked;
    bool HintUsesCaption;
  };
  // Three states: plain, linked, and hint using the caption. A link locks the edits and disables
  // the choices, while using the caption locks only the hint edit and the ShowHint box.
  for (const TState State :
       {TState{0, false, false}, TState{1, true, false}, TState{2, false, true}}) {
    Select(At({0, 0, 3, State.Index}));
    SCOPED_TRACE(State.Index);
    for (TCustomEdit* Field : std::initializer_list<TCustomEdit*>{Window->ComponentLabelEdit,
                                                                  Window->ComponentCaptionEdit,
                                                                  Window->ComponentCommentEdit}) {
      EXPECT_EQ(Field->GetReadOnly(), State.Linked) << Field->GetName();
      EXPECT_EQ(Field->GetColor(), State.Linked ? clBtnFace : clWindow) << Field->GetName();
    }
    // The hint edit is read-only when either the link or the caption-based hint applies.
    EXPECT_EQ(Window->ComponentHintEdit->GetReadOnly(), State.Linked || State.HintUsesCaption);
    for (TControl* Control : std::initializer_list<TControl*>{
             Window->ComponentTypeCB, Window->ComponentEnabledChk, Window->ComponentShowCaptionChk,
             Window->ComponentMultiLineCaptionChk, Window->HintUsesCaptionChk,
             Window->ComponentImageCB})
      EXPECT_EQ(Control->GetEnabled(), !State.Linked) << Control->GetName();
    // ShowHint is enabled only when there is neither a link nor a caption-based hint.
    EXPECT_EQ(Window->ComponentShowHintChk->GetEnabled(), !State.Linked && !State.HintUsesCaption);
    // The identifier stays editable in every state.
    EXPECT_FALSE(Window->ComponentIDEdit->GetReadOnly());
  }
  // The linked one shows OKButton's values under its own identifier, and the
  // target's identifier alone, as both stand in one form.
  Select(At({0, 0, 3, 1}));
  EXPECT_EQ(Window->ComponentIDEdit->GetText(), "CancelButton");
  EXPECT_EQ(Window->ComponentLinkEdit->GetText(), "OKButton");
  EXPECT_EQ(Window->ComponentLabelEdit->GetText(), "OK");
  EXPECT_EQ(Window->ComponentHintEdit->GetText(), "Confirms");
  EXPECT_TRUE(Window->ComponentEnabledChk->GetChecked()) << "OKButton is enabled";
  // The hint that uses the caption shows the caption, ticked.
  Select(At({0, 0, 3, 2}));
  // The hint edit shows the caption, and the box is ticked even though ShowHint was set false
  // above.
  EXPECT_EQ(Window->ComponentHintEdit->GetText(), "Name:");
  EXPECT_TRUE(Window->ComponentShowHintChk->GetChecked());
  EXPECT_EQ(Window->ComponentTypeCB->GetText(), "TEdit");
  // The type list holds six entries, and TEdit stands among them as the chosen text.
  EXPECT_EQ(Window->ComponentTypeCB->GetItems()->GetCount(), 6);
  EXPECT_EQ(Window->ComponentImageCB->GetItemIndex(), 0);
  EXPECT_EQ(Window->ComponentImage->GetWidth(), 20);
  // Every version is unchanged after all three selections.
  for (int Index = 0; Index < 3; ++Index)
    EXPECT_EQ(Main->GetComponent(Index)->GetVersion(""), Versions[Index])
        << "filling stored nothing";
}

// A link to a component of another form shows as "Form:Component", unlike a link within one form,
// which shows the bare identifier.
TEST_F(Pages, ALinkToAnotherFormsComponentNamesThatForm) {
  OpenTreeProject();
  Translation::TFormPointer About = Project()->GetForm(1);
  About->AddComponent(Translation::TComponent("Target", "TLabel"));
  Project()->GetForm(0)->GetComponent(0)->SetLink(About->GetComponent(0)->GetIDRef());
  Select(At({0, 0, 3, 0}));
  EXPECT_EQ(Window->ComponentLinkEdit->GetText(), "AboutForm:Target");
}

class PagesWithImages : public Pages {
protected:
  // An image list with a picture of 40 x 30 and an entry whose bytes are no
  // picture, on MainForm, chosen as the form's screenshot.
  void AddImages(bool ChooseBroken) {
    const std::string Good = Files + "/shot.jpg";
    TestSupport::WriteWholeFile(Good, TestSupport::EncodeJpeg(40, 30));
    const std::string Broken = Files + "/broken.jpg";
    TestSupport::WriteWholeFile(Broken, "this is no picture");
    Translation::TFormPointer Main = Project()->GetForm(0);
    // Each Add returns a positive ID on success; ValueOr maps a failure to 0, which the ASSERTs
    // below catch.
    const int GoodID =
        TestSupport::ValueOr(Main->GetImageList()->Add(FileUtils::TFileName(Good)), 0);
    const int BrokenID =
        TestSupport::ValueOr(Main->GetImageList()->Add(FileUtils::TFileName(Broken)), 0);
    ASSERT_GT(GoodID, 0);
    ASSERT_GT(BrokenID, 0);
    // Whichever entry is chosen becomes the form's screenshot, so the form page loads it on
    // selection.
    Main->SetImage(ChooseBroken ? BrokenID : GoodID);
  }
};

// The combo box lists the empty entry and the two images in the order they were added, with the
// good one chosen at index 1. The image sits at left 5, and the paint box over it takes the
// picture's 40 x 30.
TEST_F(PagesWithImages, TheFormShowsItsScreenshotWithThePaintBoxOverIt) {
  OpenTreeProject();
  AddImages(false);
  Select(At({0, 0}));
  EXPECT_EQ(Window->FormImageCB->GetItems()->GetCount(), 3);
  EXPECT_EQ(Window->FormImageCB->GetItemIndex(), 1);
  EXPECT_EQ(Window->FormImage->GetLeft(), 5);
  EXPECT_EQ(Window->FormImage->GetWidth(), 40);
  EXPECT_EQ(Window->FormPB->GetWidth(), 40);
  EXPECT_EQ(Window->FormPB->GetHeight(), 30);
}

// Bytes that do not decode leave the image empty and the paint box at its 20-pixel placeholder
// width, on the form page as on the image list page.
TEST_F(PagesWithImages, BytesThatAreNoPictureShowTheEmptyPlace) {
  OpenTreeProject();
  AddImages(true);
  Select(At({0, 0}));
  EXPECT_EQ(Window->FormImageCB->GetItemIndex(), 2);
  EXPECT_EQ(Window->FormImage->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(Window->FormPB->GetWidth(), 20);
  Select(At({0, 0, 0}));
  ASSERT_EQ(Window->ImageListLB->GetItems()->GetCount(), 2);
  // Choosing the broken row and showing it leaves the image list's picture empty too.
  Window->ImageListLB->SetItemIndex(1);
  Window->ShowSelectedImage();
  EXPECT_EQ(Window->ImageListImage->GetPicture()->GetGraphic(), nullptr);
}

// Opening an image list selects its first row and shows its label and picture at once. The label
// "shot" is the file name without its extension.
TEST_F(PagesWithImages, TheImageListShowsItsFirstImageAtOnce) {
  OpenTreeProject();
  AddImages(false);
  Select(At({0, 0, 0}));
  EXPECT_EQ(Window->ImageListLB->GetItems()->Get(0), "shot");
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), 0);
  EXPECT_EQ(Window->ImageLabelEdit->GetText(), "shot");
  EXPECT_EQ(Window->ImageListImage->GetPicture()->GetWidth(), 40);
  // An image list without images shows nothing.
  Select(At({1, 0, 0}));
  EXPECT_EQ(Window->ImageListLB->GetItems()->GetCount(), 0);
  EXPECT_EQ(Window->ImageLabelEdit->GetText(), "");
  EXPECT_EQ(Window->ImageListImage->GetPicture()->GetGraphic(), nullptr);
}

// ClearModified comes first, then every node is visited in tree order via GetNext, so a store made
// while filling any page would show as a modification. The filling flag must end cleared.
TEST_F(Pages, BrowsingEveryPageStoresNothing) {
  OpenTreeProject();
  Project()->ClearModified();
  for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext())
    Select(Node);
  EXPECT_FALSE(Project()->IsModified());
  EXPECT_FALSE(Window->GetFillingPage());
}

} // namespace
} // namespace MainWindowTests
