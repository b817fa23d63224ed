// The item commands of the main window: which of them the selected node
// enables, the identifiers they propose, where the selection and the keyboard
// go after each, the delete question, and the model and the tree kept in step.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Testing.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/ActionTableCheck.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// Every test here starts from the project that OpenTreeProject shows. The paths rely on its shape:
// the root's children are the forms group, then the text lists group, then the message lists
// group. Each form has Images, Text Lists, Message Lists and Components below it, and each text
// list has an Images node before its texts.
class ItemCommands : public TProjectTreeTest {
protected:
  void SetUp() override {
    TProjectTreeTest::SetUp();
    // The project is opened only after the base set-up, so every test in this fixture and in those
    // derived from it begins with the same tree and an unmodified project.
    OpenTreeProject();
  }

  // The item commands, in the order of the button pages.
  std::vector<TAction*> ItemActions() const {
    // Both Enabled and the loop that runs disabled handlers go through this list. A command left
    // out of it is neither checked for its enabling nor run while disabled.
    return {Window->AddFormAction,
            Window->DeleteFormAction,
            Window->MoveFormUpAction,
            Window->MoveFormDownAction,
            Window->AddComponentAction,
            Window->DeleteComponentAction,
            Window->MoveComponentUpAction,
            Window->MoveComponentDownAction,
            Window->AddTextListAction,
            Window->DeleteTextListAction,
            Window->MoveTextListUpAction,
            Window->MoveTextListDownAction,
            Window->AddTextAction,
            Window->InsertTextAction,
            Window->DeleteTextAction,
            Window->MoveTextUpAction,
            Window->MoveTextDownAction,
            Window->AddMessageListAction,
            Window->DeleteMessageListAction,
            Window->MoveMessageListUpAction,
            Window->MoveMessageListDownAction,
            Window->AddMessageAction,
            Window->DeleteMessageAction,
            Window->MoveMessageUpAction,
            Window->MoveMessageDownAction};
  }
  // The names of the item commands that are enabled now.
  std::set<std::string> Enabled() {
    // Idle processing runs first, so that the enabled flags follow the latest selection before
    // they are read.
    Testing::RunIdle();
    std::set<std::string> Names;
    for (TAction* Action : ItemActions())
      if (Action->GetEnabled())
        Names.insert(Action->GetName());
    return Names;
  }
  // Runs Action with its delete question answered by Answer.
  void Delete(TAction* Action, int Answer = Utils::IDYES) {
    // The expected box is keyed by the action's own caption, so each delete command must ask under
    // the same title as its action.
    Boxes->Expect(Action->GetCaption(), Answer);
    // Execute returns false for a disabled action; the message then names the command instead of
    // failing later on a missing question.
    ASSERT_TRUE(Action->Execute()) << Action->GetName() << " is disabled";
    // No pending box left means the command asked its question exactly as expected before acting
    // on the answer.
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
  }
  std::string SelectedText() const {
    // With nothing selected it yields a fixed marker instead of reading through a null node, so
    // the comparison fails readably.
    return Tree()->GetSelected() != nullptr ? Tree()->GetSelected()->GetText() : "<none>";
  }
  // The identifiers of the project's forms, and of the texts of their nodes.
  std::vector<std::string> ModelForms() const {
    // The form identifiers in model order, compared with Children of the forms group to prove that
    // the model and the tree are in step.
    std::vector<std::string> IDs;
    for (int Index = 0; Index < Project()->FormCount(); ++Index)
      IDs.push_back(Project()->GetForm(Index)->GetID());
    return IDs;
  }
  std::vector<std::string> Children(ClassLib::TTreeNode* Node) const {
    // Direct children only, in tree order; for a text list node this includes its leading "Images"
    // node.
    std::vector<std::string> Texts;
    for (int Index = 0; Index < Node->GetCount(); ++Index)
      Texts.push_back(Node->GetItem(Index)->GetText());
    return Texts;
  }
  std::vector<std::string> ModelComponents(int Form) const {
    std::vector<std::string> IDs;
    // std::as_const picks the const overload of GetForm, whose pointer type this reads through.
    Translation::TConstFormPointer Owner = std::as_const(*Project()).GetForm(Form);
    for (int Index = 0; Index < Owner->ComponentCount(); ++Index)
      IDs.push_back(Owner->GetComponent(Index)->GetID() + ":" +
                    Owner->GetComponent(Index)->GetType());
    return IDs;
  }
  void FocusTree() {
    Tree()->SetFocus();
    // Where the focus is decides the delete question's default button and where the keyboard goes
    // after a command, so the later checks need the tree to hold it for certain.
    ASSERT_EQ(Window->GetActiveControl(), Tree());
  }
};

TEST_F(ItemCommands, TheSelectedNodeEnablesTheCommandsOfItsKind) {
  struct TCase {
    const char* Where;
    // The path is a list of child indices walked down from Root. For example, {0, 0, 1, 0, 1}
    // leads to the forms group, the first form, its Text Lists group, that group's first list, and
    // that list's second child, which is its only text after "Images".
    std::vector<int> Path; // {-1}: nothing selected
    std::set<std::string> Enabled;
  };
  const TCase Cases[] = {
      {"nothing selected", {-1}, {}},
      {"project", {}, {}},
      {"forms", {0}, {"AddFormAction"}},
      {"first form", {0, 0}, {"DeleteFormAction", "MoveFormDownAction"}},
      {"last form", {0, 1}, {"DeleteFormAction", "MoveFormUpAction"}},
      {"form's images", {0, 0, 0}, {}},
      {"form's text lists", {0, 0, 1}, {"AddTextListAction"}},
      {"form's text list", {0, 0, 1, 0}, {"DeleteTextListAction", "AddTextAction"}},
      {"form's only text",
       {0, 0, 1, 0, 1},
       {"AddTextAction", "InsertTextAction", "DeleteTextAction"}},
      {"form's message lists", {0, 0, 2}, {"AddMessageListAction"}},
      {"components", {0, 0, 3}, {"AddComponentAction"}},
      {"first component",
       {0, 0, 3, 0},
       {"AddComponentAction", "DeleteComponentAction", "MoveComponentDownAction"}},
      {"middle component",
       {0, 0, 3, 1},
       {"AddComponentAction", "DeleteComponentAction", "MoveComponentUpAction",
        "MoveComponentDownAction"}},
      {"last component",
       {0, 0, 3, 2},
       {"AddComponentAction", "DeleteComponentAction", "MoveComponentUpAction"}},
      {"text lists", {1}, {"AddTextListAction"}},
      {"first text list",
       {1, 0},
       {"DeleteTextListAction", "MoveTextListDownAction", "AddTextAction"}},
      {"last text list", {1, 1}, {"DeleteTextListAction", "MoveTextListUpAction", "AddTextAction"}},
      {"text list's images", {1, 0, 0}, {}},
      {"first text",
       {1, 0, 1},
       {"AddTextAction", "InsertTextAction", "DeleteTextAction", "MoveTextDownAction"}},
      {"last text",
       {1, 0, 2},
       {"AddTextAction", "InsertTextAction", "DeleteTextAction", "MoveTextUpAction"}},
      {"message lists", {2}, {"AddMessageListAction"}},
      {"first message list",
       {2, 0},
       {"DeleteMessageListAction", "MoveMessageListDownAction", "AddMessageAction"}},
      {"last message list",
       {2, 1},
       {"DeleteMessageListAction", "MoveMessageListUpAction", "AddMessageAction"}},
      {"first message",
       {2, 0, 0},
       {"AddMessageAction", "DeleteMessageAction", "MoveMessageDownAction"}},
      {"last message",
       {2, 0, 1},
       {"AddMessageAction", "DeleteMessageAction", "MoveMessageUpAction"}},
  };
  // A second text list and message list of the project, so that the first
  // ones can move down.
  Project()->AddTextList();
  // With a second list in each project group, the first lists can move down, which the "first text
  // list" and "first message list" cases expect.
  Project()->AddMessageList();
  Window->BuildProjectView();
  // The project is saved so that it starts unmodified; the check after the loop can then prove
  // that no disabled handler changed the model.
  ASSERT_TRUE(Window->SaveProject());
  // A snapshot of the tree, compared after each case: the disabled handlers must leave it exactly
  // as it was.
  const std::vector<std::string> Before = Shape();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Where);
    // {-1} stands for no selection; any other path, including the empty one for the project node,
    // is walked from the root.
    if (Case.Path == std::vector<int>{-1}) {
      Select(nullptr);
    } else {
      ClassLib::TTreeNode* Node = Root();
      for (int Index : Case.Path)
        Node = Node->GetItem(Index);
      Select(Node);
    }
    // The sets must match exactly, so a command wrongly enabled fails as surely as one wrongly
    // disabled.
    EXPECT_EQ(Enabled(), Case.Enabled);
    // A disabled command's handler, run anyway, does nothing.
    for (TAction* Action : ItemActions())
      if (!Action->GetEnabled())
        RaiseEvent(Action, Action->OnExecute, Action);
    // Each handler runs directly through its event, past the action's own enabled check, so the
    // handler itself must refuse when its command does not apply.
    EXPECT_EQ(Shape(), Before);
  }
  // Neither a delete question nor a change came from any of the disabled handlers.
  EXPECT_EQ(Boxes->GetShown().size(), 0u);
  EXPECT_FALSE(Project()->IsModified());
  // Without a project every command is off.
  Window->CloseProject();
  // Enabled runs idle processing again, so the closed project's state is what is compared.
  EXPECT_EQ(Enabled(), std::set<std::string>{});
}

TEST_F(ItemCommands, AddFormTakesTheFirstFreeNumberInAnyCaseAndKeepsTheSelection) {
  // Both settings of the upper-case switch must give the same numbering and the same mixed-case
  // identifier.
  for (bool UpperCaseIDs : {true, false}) {
    SCOPED_TRACE(UpperCaseIDs ? "upper-case identifiers" : "as typed");
    // Clicking the menu item flips the switch, so it is clicked only when the setting differs from
    // the round's.
    if (Window->GetUpperCaseIDs() != UpperCaseIDs)
      Window->UseUpperCaseUnderscoreIDsMItem->Click();
    // The forms are emptied at the start of each round, so that the first add finds every number
    // free and proposes "Form1".
    while (Project()->FormCount() > 0)
      Project()->EraseForm(0);
    Window->BuildProjectView();
    Select(At({0}));
    FocusTree();
    ASSERT_TRUE(Window->AddFormAction->Execute());
    EXPECT_EQ(ModelForms(), std::vector<std::string>{"Form1"});
    // "FORM2" and "Form4" take 2 and 4 whatever their case, so with 1, 2 and 4 taken the next add
    // must propose "Form3", not "Form5".
    Project()->AddForm("FORM2");
    Project()->AddForm("Form4");
    Window->BuildProjectView();
    Select(At({0}));
    // The group is collapsed first, so the expanded state checked below must come from the add
    // itself.
    At({0})->Collapse(false);
    FocusTree();
    ASSERT_TRUE(Window->AddFormAction->Execute());
    // The new form is appended at the end, not sorted by its number.
    EXPECT_EQ(ModelForms(), (std::vector<std::string>{"Form1", "FORM2", "Form4", "Form3"}));
    EXPECT_EQ(Children(At({0})), (std::vector<std::string>{"Form1", "FORM2", "Form4", "Form3"}));
    // The new form's node gets the four group nodes that every form has.
    EXPECT_EQ(Children(At({0, 3})),
              (std::vector<std::string>{"Images", "Text Lists", "Message Lists", "Components"}));
    EXPECT_EQ(Tree()->GetSelected(), At({0}));
    EXPECT_TRUE(At({0})->GetExpanded());
    EXPECT_FALSE(At({0, 3})->GetExpanded()) << "one level only";
    // The group page stays selected and shows the new count.
    EXPECT_EQ(Window->GroupCountEdit->GetText(), "4");
    EXPECT_EQ(Window->GetActiveControl(), Tree());
    EXPECT_TRUE(Project()->GetForm(3)->GetLabel().empty());
    EXPECT_TRUE(Project()->IsModified());
  }
}

TEST_F(ItemCommands, AddComponentNumbersWithinItsFormAppendsAndGoesToTheIdentifier) {
  Translation::TFormPointer Main = Project()->GetForm(0);
  // Main holds Label1 and About holds Label2. Numbering within Main alone finds 1 taken and 2
  // free, so "Label2" proves that another form's identifiers are not counted.
  Main->AddComponent(Translation::TComponent("Label1", "TLabel"));
  Translation::TFormPointer About = Project()->GetForm(1);
  About->AddComponent(Translation::TComponent("Label2", "TLabel"));
  Window->BuildProjectView();
  for (bool UpperCaseIDs : {true, false})
    for (std::vector<int> From : {std::vector<int>{0, 0, 3}, std::vector<int>{0, 0, 3, 1}}) {
      SCOPED_TRACE(std::string(UpperCaseIDs ? "upper-case, " : "as typed, ") +
                   (From.size() == 3 ? "from the group" : "from a component"));
      if (Window->GetUpperCaseIDs() != UpperCaseIDs)
        Window->UseUpperCaseUnderscoreIDsMItem->Click();
      ClassLib::TTreeNode* Node = Root();
      for (int Index : From)
        Node = Node->GetItem(Index);
      Select(Node);
      ASSERT_TRUE(Window->AddComponentAction->Execute());
      // Last is the index of the component just appended; its node must sit at the same index
      // under the Components group.
      const int Last = Main->ComponentCount() - 1;
      EXPECT_EQ(Main->GetComponent(Last)->GetID(), "Label2")
          << "another form's Label2 does not count";
      EXPECT_EQ(Main->GetComponent(Last)->GetType(), "TLabel");
      EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 3, Last}));
      EXPECT_EQ(SelectedText(), "Label2:TLabel");
      EXPECT_EQ(Window->EditPages->GetActivePage(), Window->ComponentTab);
      EXPECT_EQ(Window->GetActiveControl(), Window->ComponentIDEdit);
      EXPECT_EQ(Window->ComponentIDEdit->GetText(), "Label2");
      // The whole identifier is selected, start 0 and length 6 for "Label2", so typing replaces
      // it.
      EXPECT_EQ(Window->ComponentIDEdit->GetSelStart(), 0);
      EXPECT_EQ(Window->ComponentIDEdit->GetSelLength(), 6);
      EXPECT_EQ(Children(At({0, 0, 3})).size(), static_cast<size_t>(Main->ComponentCount()));
      // Back to one Label2 for the next round.
      Main->EraseComponent(Last);
      Window->BuildProjectView();
    }
  // About must keep its one component through all four adds.
  EXPECT_EQ(About->ComponentCount(), 1);
}

TEST_F(ItemCommands, TheDeleteQuestionNamesTheNodeAndDefaultsToNoInAnEditField) {
  struct TCase {
    std::vector<int> Path;
    // Pointers to members let each case name the window's action and field before the window
    // exists; they are reached through Window->* at run time.
    TAction* Glossdesk::TMainForm::*Action;
    const char* Caption;
    const char* Text;
    // Focusing this field stands for a delete started while typing on the item's page.
    ClassLib::TEdit* Glossdesk::TMainForm::*Field; // an edit field of the page
  };
  using M = Glossdesk::TMainForm;
  // The texts show each question naming the node as the tree labels it, with "ID:Type" for a
  // component and the label for a list.
  const TCase Cases[] = {
      {{0, 0},
       &M::DeleteFormAction,
       "Delete Form",
       "Are you sure you want to delete the form 'MainForm'?",
       &M::FormIDEdit},
      {{0, 0, 3, 2},
       &M::DeleteComponentAction,
       "Delete Component",
       "Are you sure you want to delete the component 'NameLabel:TLabel'?",
       &M::ComponentIDEdit},
      {{1, 0},
       &M::DeleteTextListAction,
       "Delete Text List",
       "Are you sure you want to delete the text list 'Errors'?",
       &M::TextListLabelEdit},
      {{1, 0, 2},
       &M::DeleteTextAction,
       "Delete Text",
       "Are you sure you want to delete the text 'ErrNet'?",
       &M::TextIDEdit},
      {{2, 0},
       &M::DeleteMessageListAction,
       "Delete Message List",
       "Are you sure you want to delete the message list 'Message List'?",
       &M::MessageListLabelEdit},
      {{2, 0, 0},
       &M::DeleteMessageAction,
       "Delete Message",
       "Are you sure you want to delete the message 'MsgSave'?",
       &M::MessageIDEdit},
  };
  const std::vector<std::string> Before = Shape();
  for (const TCase& Case : Cases)
    for (bool InEdit : {false, true}) {
      SCOPED_TRACE(std::string(Case.Caption) + (InEdit ? " from an edit field" : " from the tree"));
      ClassLib::TTreeNode* Node = Root();
      for (int Index : Case.Path)
        Node = Node->GetItem(Index);
      Select(Node);
      // The node is selected first, so the chosen field is one on the page of that node.
      if (InEdit)
        (Window->*Case.Field)->SetFocus();
      else
        FocusTree();
      // Answering No must leave the model, the tree, the selection and the modified flag
      // untouched.
      Boxes->Expect(Case.Caption, Case.Text, Utils::IDNO);
      ASSERT_TRUE((Window->*Case.Action)->Execute());
      const Utils::TMessageBoxRequest& Box = Boxes->GetShown().back();
      EXPECT_EQ(Box.Icon, Utils::TMessageBoxIcon::Question);
      EXPECT_EQ(Box.Buttons, Utils::TMessageBoxButtons::YesNo);
      // In an edit field the default is No, so Enter keeps the item; from the tree it is Yes.
      EXPECT_EQ(Box.DefaultButton, InEdit ? 1 : 0) << "0: Yes, 1: No";
      // No keeps everything as it was.
      EXPECT_EQ(Shape(), Before);
      EXPECT_EQ(Tree()->GetSelected(), Node);
      EXPECT_EQ(ModelForms(), (std::vector<std::string>{"MainForm", "AboutForm"}));
      EXPECT_EQ(ModelComponents(0).size(), 3u);
      ASSERT_EQ(Project()->TextListCount(), 1);
      EXPECT_EQ(Project()->GetTextList(0)->Count(), 2);
      ASSERT_EQ(Project()->MessageListCount(), 1);
      EXPECT_EQ(Project()->GetMessageList(0)->Count(), 2);
      EXPECT_FALSE(Project()->IsModified());
    }
}

TEST_F(ItemCommands, CtrlDelOnAComponentAsksWithNoAsDefaultWhereTheKeysGoToTyping) {
  // The Type box is an editable combo box: there, as in an edit field,
  // Ctrl+Del may have been meant for a word, and Enter must keep the item.
  struct TCase {
    const char* Place;
    ClassLib::TWinControl* Control;
    int DefaultButton; // 0: Yes, 1: No
  };
  // NameLabel is the third component of MainForm; every case deletes it and answers No, so it is
  // still there for the next case.
  Select(At({0, 0, 3, 2}));
  const TCase Cases[] = {
      {"identifier field", Window->ComponentIDEdit, 1},
      {"Type box", Window->ComponentTypeCB, 1},
      {"tree", Tree(), 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Place);
    Case.Control->SetFocus();
    ASSERT_EQ(Window->GetActiveControl(), Case.Control);
    Boxes->Expect("Delete Component",
                  "Are you sure you want to delete the component 'NameLabel:TLabel'?", Utils::IDNO);
    // The key goes to the window, so its shortcut handling has to reach the delete command from
    // whichever control holds the focus.
    Testing::PressKey(Window, VK_DELETE, {ssCtrl});
    // A box left pending means the key never reached the command, and the default-button check
    // after it would read the wrong box.
    ASSERT_EQ(Boxes->GetPendingCount(), 0) << "Ctrl+Del asked nothing";
    EXPECT_EQ(Boxes->GetShown().back().DefaultButton, Case.DefaultButton);
    EXPECT_EQ(ModelComponents(0).size(), 3u) << "No keeps the component";
    EXPECT_EQ(SelectedText(), "NameLabel:TLabel");
  }
}

TEST_F(ItemCommands, DeletingAFormTakesItsSubtreeHitsMarksAndNewComponentsAlong) {
  // OK and Cancel are MainForm's first two components, and ErrNet is the second text of the
  // project's Errors list.
  ClassLib::TTreeNode* OK = At({0, 0, 3, 0});
  ClassLib::TTreeNode* Cancel = At({0, 0, 3, 1});
  ClassLib::TTreeNode* ErrNet = At({1, 0, 2});
  // In the fixture, the Cancel and ErrNet nodes carry the disabled mark; only Cancel's lies inside
  // the form being deleted.
  ASSERT_EQ(Window->GetDisabledComponentNodes(), (std::set<ClassLib::TTreeNode*>{Cancel, ErrNet}));
  // The search results hold nodes from the form and from elsewhere; deleting the form must drop
  // its own nodes and keep ErrNet.
  Window->GetSearchResults() = {OK, ErrNet, Cancel};
  Window->GetSearchResultNodes() = {OK, ErrNet, Cancel};
  // New components are keyed as "Form:Component", so AboutForm's OKButton must survive while
  // MainForm's entries go.
  Window->GetNewComponents() = {"MainForm:OKButton", "MainForm:NameLabel", "AboutForm:OKButton"};
  // The identifier references are read before the delete, because the form and its items are gone
  // afterwards.
  const int FormTextIDRef = Project()->GetForm(0)->GetTextList(0)->Get(0)->GetIDRef();
  const int OKIDRef = Project()->GetForm(0)->GetComponent(0)->GetIDRef();
  Select(At({0, 0}));
  Delete(Window->DeleteFormAction);
  EXPECT_EQ(Children(At({0})), std::vector<std::string>{"AboutForm"});
  EXPECT_EQ(ModelForms(), std::vector<std::string>{"AboutForm"});
  // Deleting the first of two forms selects the next one, which then sits at the deleted one's
  // index.
  EXPECT_EQ(SelectedText(), "AboutForm") << "the next form";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->FormTab);
  EXPECT_EQ(Window->FormIDEdit->GetText(), "AboutForm");
  EXPECT_FALSE(Project()->ContainsComponent(OKIDRef));
  EXPECT_FALSE(Project()->ContainsText("FormText1"));
  EXPECT_FALSE(Project()->ContainsText(FormTextIDRef));
  // The result list keeps its order while losing the deleted form's nodes.
  EXPECT_EQ(Window->GetSearchResults(), std::vector<ClassLib::TTreeNode*>{ErrNet});
  EXPECT_EQ(Window->GetSearchResultNodes(), std::set<ClassLib::TTreeNode*>{ErrNet});
  EXPECT_EQ(Window->GetDisabledComponentNodes(), std::set<ClassLib::TTreeNode*>{ErrNet});
  EXPECT_EQ(Window->GetNewComponents(), std::set<std::string>{"AboutForm:OKButton"});
  EXPECT_TRUE(Project()->IsModified());
  // A form with the deleted one's identifier starts without new components.
  Project()->AddForm("MainForm");
  Project()->GetForm(1)->AddComponent(Translation::TComponent("OKButton", "TButton"));
  Window->BuildProjectView();
  Select(At({0, 1, 3}));
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "1");
}

TEST_F(ItemCommands, DeleteSelectsTheNextItemElseTheOneBeforeElseTheGroup) {
  // The last of two forms: the one before.
  Select(At({0, 1}));
  Delete(Window->DeleteFormAction);
  EXPECT_EQ(SelectedText(), "MainForm");
  // The only form: the group, which counts none.
  Delete(Window->DeleteFormAction);
  EXPECT_EQ(Tree()->GetSelected(), At({0}));
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->GroupTab);
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "0");
  EXPECT_EQ(Project()->FormCount(), 0);
  // With no form left the command is disabled, and Execute reports that by returning false.
  EXPECT_FALSE(Window->DeleteFormAction->Execute()) << "nothing left to delete";
}

TEST_F(ItemCommands, DeletingComponentsKeepsFormAndNodesInStepAndRefillsThePage) {
  // Only MainForm entries are seeded: CancelButton goes first and takes its entry along, then
  // NameLabel does the same.
  Window->GetNewComponents() = {"MainForm:CancelButton", "MainForm:NameLabel"};
  // The middle one: the next takes its place and its page shows it.
  Select(At({0, 0, 3, 1}));
  Delete(Window->DeleteComponentAction);
  EXPECT_EQ(ModelComponents(0), (std::vector<std::string>{"OKButton:TButton", "NameLabel:TLabel"}));
  EXPECT_EQ(Children(At({0, 0, 3})),
            (std::vector<std::string>{"OKButton:TButton", "NameLabel:TLabel"}));
  EXPECT_EQ(SelectedText(), "NameLabel:TLabel");
  EXPECT_EQ(Window->ComponentIDEdit->GetText(), "NameLabel");
  EXPECT_EQ(Window->GetNewComponents(), std::set<std::string>{"MainForm:NameLabel"});
  // Cancel's mark went with its node; ErrNet's mark stays at its own node among the project's
  // texts.
  EXPECT_EQ(Window->GetDisabledComponentNodes(), std::set<ClassLib::TTreeNode*>{At({1, 0, 2})});
  // The last one: the one before.
  Delete(Window->DeleteComponentAction);
  EXPECT_EQ(SelectedText(), "OKButton:TButton");
  EXPECT_EQ(Window->ComponentIDEdit->GetText(), "OKButton");
  EXPECT_EQ(Window->GetNewComponents(), std::set<std::string>{});
  // The only one: the group, counting none.
  Delete(Window->DeleteComponentAction);
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 3}));
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->GroupTab);
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "0");
  EXPECT_EQ(Project()->GetForm(0)->ComponentCount(), 0);
  EXPECT_TRUE(Project()->IsModified());
}

TEST_F(ItemCommands, MovesKeepTheSelectionAndTheModelInTheTreesOrder) {
  FocusTree();
  Select(At({0, 0}));
  ASSERT_TRUE(Window->MoveFormDownAction->Execute());
  EXPECT_EQ(ModelForms(), (std::vector<std::string>{"AboutForm", "MainForm"}));
  EXPECT_EQ(Children(At({0})), ModelForms());
  EXPECT_EQ(SelectedText(), "MainForm");
  // The moved node is the same node, now at index 1, carrying its four groups along.
  EXPECT_EQ(Tree()->GetSelected()->GetIndex(), 1);
  EXPECT_EQ(Children(Tree()->GetSelected()),
            (std::vector<std::string>{"Images", "Text Lists", "Message Lists", "Components"}));
  // At the end of the list the move is disabled and Execute returns false without changing
  // anything.
  EXPECT_FALSE(Window->MoveFormDownAction->Execute()) << "the last form";
  ASSERT_TRUE(Window->MoveFormUpAction->Execute());
  EXPECT_EQ(ModelForms(), (std::vector<std::string>{"MainForm", "AboutForm"}));
  EXPECT_EQ(Children(At({0})), ModelForms());
  EXPECT_EQ(SelectedText(), "MainForm");
  EXPECT_EQ(Window->GetActiveControl(), Tree());

  // NameLabel, the last of three components, moves up twice to reach the top; a third move is
  // refused.
  Select(At({0, 0, 3, 2}));
  ASSERT_TRUE(Window->MoveComponentUpAction->Execute());
  ASSERT_TRUE(Window->MoveComponentUpAction->Execute());
  EXPECT_FALSE(Window->MoveComponentUpAction->Execute()) << "the first component";
  const std::vector<std::string> Expected{"NameLabel:TLabel", "OKButton:TButton",
                                          "CancelButton:TButton"};
  EXPECT_EQ(ModelComponents(0), Expected);
  EXPECT_EQ(Children(At({0, 0, 3})), Expected);
  EXPECT_EQ(SelectedText(), "NameLabel:TLabel");
  // Each node still leads to its own component, and the disabled mark
  // stayed with the cancel button's node.
  Select(At({0, 0, 3, 2}));
  EXPECT_EQ(Window->ComponentIDEdit->GetText(), "CancelButton");
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(At({0, 0, 3, 2})), 1u);
  EXPECT_FALSE(Window->MoveComponentDownAction->Execute()) << "the last component";
  EXPECT_TRUE(Project()->IsModified());
}

} // namespace
} // namespace MainWindowTests

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// Derived from ItemCommands, so each test starts from the same opened project and can use its
// helpers.
class TextItems : public ItemCommands {
protected:
  // The project's first text list, "Errors" in the fixture, holding ErrDisk and then ErrNet.
  Translation::TTextListPointer Errors() { return Project()->GetTextList(0); }
  std::vector<std::string> Texts(Translation::TTextListPointer List) {
    std::vector<std::string> IDs;
    for (int Index = 0; Index < List->Count(); ++Index)
      IDs.push_back(List->Get(Index)->GetID());
    return IDs;
  }
  // The texts of a text list's node, without its "Images" node.
  std::vector<std::string> TextNodes(ClassLib::TTreeNode* ListNode) {
    std::vector<std::string> Shown = Children(ListNode);
    // The first child must be "Images"; after it is dropped, the rest compares one for one with
    // the list's text identifiers.
    EXPECT_EQ(Shown.at(0), "Images");
    Shown.erase(Shown.begin());
    return Shown;
  }
  void ExpectNewTextSelected(const std::string& ID) {
    EXPECT_EQ(SelectedText(), ID);
    EXPECT_EQ(Window->EditPages->GetActivePage(), Window->TextTab);
    EXPECT_EQ(Window->GetActiveControl(), Window->TextIDEdit);
    EXPECT_EQ(Window->TextIDEdit->GetText(), ID);
    EXPECT_EQ(Window->TextIDEdit->GetSelStart(), 0);
    // The whole identifier is selected, so typing replaces it at once.
    EXPECT_EQ(Window->TextIDEdit->GetSelLength(), static_cast<int>(ID.size()));
    EXPECT_FALSE(Window->TextMultiLineChk->GetChecked());
  }
};

TEST_F(TextItems, AddTextListAddsToTheOwnerOfTheSelectedGroup) {
  struct TCase {
    std::vector<int> Group;
    bool ToForm;
  };
  // The form's Text Lists group and the project's text lists group each start with one list, so
  // the new list lands at index 1 in its owner.
  for (const TCase& Case : {TCase{{0, 0, 1}, true}, TCase{{1}, false}}) {
    SCOPED_TRACE(Case.ToForm ? "a form's" : "the project's");
    ClassLib::TTreeNode* Group = Root();
    for (int Index : Case.Group)
      Group = Group->GetItem(Index);
    Select(Group);
    const int FormLists = Project()->GetForm(0)->TextListCount();
    const int ProjectLists = Project()->TextListCount();
    ASSERT_TRUE(Window->AddTextListAction->Execute());
    EXPECT_EQ(Project()->GetForm(0)->TextListCount(), FormLists + (Case.ToForm ? 1 : 0));
    EXPECT_EQ(Project()->TextListCount(), ProjectLists + (Case.ToForm ? 0 : 1));
    Translation::TTextListPointer Added =
        Case.ToForm ? Project()->GetForm(0)->GetTextList(1) : Project()->GetTextList(1);
    EXPECT_EQ(Added->Count(), 0);
    EXPECT_EQ(Tree()->GetSelected(), Group->GetItem(1));
    EXPECT_EQ(SelectedText(), "Text List");
    // A new text list's node holds only its "Images" node.
    EXPECT_EQ(Children(Tree()->GetSelected()), std::vector<std::string>{"Images"});
    EXPECT_EQ(Window->EditPages->GetActivePage(), Window->TextListTab);
    EXPECT_EQ(Window->GetActiveControl(), Window->TextListLabelEdit);
    // The label field is selected for typing; a new list has no label.
    Window->TextListLabelEdit->SetSelText("Typed");
    EXPECT_EQ(Added->GetLabel().Get(), "Typed");
  }
}

TEST_F(TextItems, NewTextsTakeTheFirstFreeNumberOfTheWholeProjectInMixedCase) {
  // The switch is on, yet the new texts below come out mixed case.
  ASSERT_TRUE(Window->GetUpperCaseIDs()) << "the upper-case switch is on";
  Translation::TText One("Text1");
  // Text1 sits in the form's list and Text3 in Errors, so numbers are counted across the whole
  // project: the first add takes 2, and the next skips the taken 3 and takes 4.
  Project()->GetForm(0)->GetTextList(0)->Add(One);
  Translation::TText Three("Text3");
  Errors()->Add(Three);
  Window->BuildProjectView();
  Select(At({1, 0}));
  ASSERT_TRUE(Window->AddTextAction->Execute());
  ExpectNewTextSelected("Text2");
  // Run from the new text's node, Add still appends at the end of the list.
  ASSERT_TRUE(Window->AddTextAction->Execute()) << "again, from the new text";
  ExpectNewTextSelected("Text4");
  EXPECT_EQ(Texts(Errors()),
            (std::vector<std::string>{"ErrDisk", "ErrNet", "Text3", "Text2", "Text4"}));
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  EXPECT_FALSE(Errors()->Get(4)->GetMultiLine());
  EXPECT_TRUE(Project()->IsModified());
}

TEST_F(TextItems, AddAppendsAndInsertGoesBeforeTheSelectedText) {
  // Errors now holds ErrDisk, ErrNet and ErrMem, at nodes 1 to 3 after "Images".
  Errors()->Add(Translation::TText("ErrMem"));
  Window->BuildProjectView();
  // Add with the second of three selected: the fourth.
  Select(At({1, 0, 2}));
  ASSERT_TRUE(Window->AddTextAction->Execute());
  EXPECT_EQ(Texts(Errors()), (std::vector<std::string>{"ErrDisk", "ErrNet", "ErrMem", "Text1"}));
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  ExpectNewTextSelected("Text1");
  // Insert with the second selected: the new second.
  Select(At({1, 0, 2}));
  // Node 2 is ErrNet at this point. The new text goes to model index 1 and takes over node 2,
  // pushing ErrNet to node 3.
  ASSERT_TRUE(Window->InsertTextAction->Execute());
  EXPECT_EQ(Texts(Errors()),
            (std::vector<std::string>{"ErrDisk", "Text2", "ErrNet", "ErrMem", "Text1"}));
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0, 2}));
  ExpectNewTextSelected("Text2");
  EXPECT_FALSE(Errors()->Get(1)->GetMultiLine());
  // Insert with the first selected: first, right after "Images".
  Select(At({1, 0, 1}));
  // Node 1 is ErrDisk, the first text; the insert puts Text3 at model index 0, still after
  // "Images".
  ASSERT_TRUE(Window->InsertTextAction->Execute());
  EXPECT_EQ(Texts(Errors()).front(), "Text3");
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0, 1}));
  ExpectNewTextSelected("Text3");
  // Every node still leads to its own text: the disabled mark stayed with
  // ErrNet's node, and its page shows it.
  Select(At({1, 0, 4}));
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ErrNet");
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(At({1, 0, 4})), 1u);
}

TEST_F(TextItems, DeleteTextSelectsTheNextTextElseTheOneBeforeElseTheList) {
  // ErrNet is taken as a search hit, so the second delete must clear both result collections.
  ClassLib::TTreeNode* ErrNet = At({1, 0, 2});
  Window->GetSearchResults() = {ErrNet};
  Window->GetSearchResultNodes() = {ErrNet};
  // The first of two: the remaining one takes its place.
  Select(At({1, 0, 1}));
  Delete(Window->DeleteTextAction);
  EXPECT_EQ(Texts(Errors()), std::vector<std::string>{"ErrNet"});
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  EXPECT_EQ(SelectedText(), "ErrNet");
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ErrNet") << "the page shows the text now selected";
  EXPECT_FALSE(Project()->ContainsText("ErrDisk"));
  // Deleting ErrDisk also removes ErrNet's link to it.
  EXPECT_FALSE(Errors()->Get(0)->HasLink()) << "its link to the deleted text is gone";
  // The only one: the list, whose page counts none; its hit and mark go.
  Delete(Window->DeleteTextAction);
  EXPECT_EQ(Errors()->Count(), 0);
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0}));
  // Deleting the last text leaves the list node with its "Images" child, which is never deleted.
  EXPECT_EQ(Children(At({1, 0})), std::vector<std::string>{"Images"}) << "never the images node";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->TextListTab);
  EXPECT_EQ(Window->TextListItemCountEdit->GetText(), "0");
  EXPECT_TRUE(Window->GetSearchResults().empty());
  EXPECT_TRUE(Window->GetSearchResultNodes().empty());
  EXPECT_EQ(Window->GetDisabledComponentNodes(), std::set<ClassLib::TTreeNode*>{At({0, 0, 3, 1})})
      << "only the cancel button's mark is left";
  // The last of two: the one before.
  Errors()->Add(Translation::TText("A"));
  Errors()->Add(Translation::TText("B"));
  Window->BuildProjectView();
  Select(At({1, 0, 2}));
  Delete(Window->DeleteTextAction);
  EXPECT_EQ(SelectedText(), "A");
  EXPECT_EQ(Window->TextIDEdit->GetText(), "A");
}

TEST_F(TextItems, DeleteTextListErasesItFromItsOwnerWithItsTexts) {
  // A form's only list: the group is selected and counts none.
  Select(At({0, 0, 1, 0}));
  Delete(Window->DeleteTextListAction);
  EXPECT_EQ(Project()->GetForm(0)->TextListCount(), 0);
  EXPECT_FALSE(Project()->ContainsText("FormText1"));
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 1}));
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->GroupTab);
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "0");
  // The first of the project's two: the next one.
  Project()->AddTextList()->SetLabel("Second");
  Window->BuildProjectView();
  Select(At({1, 0}));
  Delete(Window->DeleteTextListAction);
  ASSERT_EQ(Project()->TextListCount(), 1);
  EXPECT_EQ(Project()->GetTextList(0)->GetLabel().Get(), "Second");
  EXPECT_EQ(Children(At({1})), std::vector<std::string>{"Second"});
  EXPECT_EQ(SelectedText(), "Second");
  EXPECT_FALSE(Project()->ContainsText("ErrDisk"));
  EXPECT_EQ(Window->GetDisabledComponentNodes(), std::set<ClassLib::TTreeNode*>{At({0, 0, 3, 1})})
      << "ErrNet's mark went with its node";
  EXPECT_TRUE(Project()->IsModified());
}

TEST_F(TextItems, MovesKeepTextsAndListsInTheTreesOrder) {
  Errors()->Add(Translation::TText("ErrMem"));
  Project()->AddTextList()->SetLabel("Second");
  Window->BuildProjectView();
  // Node 1 is ErrDisk. It moves down twice to the end of ErrDisk, ErrNet, ErrMem, and a third move
  // is refused.
  Select(At({1, 0, 1}));
  ASSERT_TRUE(Window->MoveTextDownAction->Execute());
  ASSERT_TRUE(Window->MoveTextDownAction->Execute());
  EXPECT_FALSE(Window->MoveTextDownAction->Execute()) << "the last text";
  EXPECT_EQ(Texts(Errors()), (std::vector<std::string>{"ErrNet", "ErrMem", "ErrDisk"}));
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  EXPECT_EQ(SelectedText(), "ErrDisk");
  ASSERT_TRUE(Window->MoveTextUpAction->Execute());
  EXPECT_EQ(Texts(Errors()), (std::vector<std::string>{"ErrNet", "ErrDisk", "ErrMem"}));
  EXPECT_EQ(TextNodes(At({1, 0})), Texts(Errors()));
  // One move up puts ErrDisk at model index 1, which is node 2 because of "Images".
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0, 2}));
  Select(At({1, 0, 1}));
  // The first text cannot move up, even though a node, "Images", stands before it.
  EXPECT_FALSE(Window->MoveTextUpAction->Execute()) << "never before the images node";
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ErrNet");

  Select(At({1, 0}));
  ASSERT_TRUE(Window->MoveTextListDownAction->Execute());
  EXPECT_EQ(Project()->GetTextList(0)->GetLabel().Get(), "Second");
  EXPECT_EQ(Project()->GetTextList(1)->GetLabel().Get(), "Errors");
  EXPECT_EQ(Children(At({1})), (std::vector<std::string>{"Second", "Errors"}));
  EXPECT_EQ(SelectedText(), "Errors");
  ASSERT_TRUE(Window->MoveTextListUpAction->Execute());
  EXPECT_EQ(Project()->GetTextList(0)->GetLabel().Get(), "Errors");
  EXPECT_EQ(Children(At({1})), (std::vector<std::string>{"Errors", "Second"}));
  // A form's lists swap in the form.
  Project()->GetForm(0)->AddTextList()->SetLabel("More");
  Window->BuildProjectView();
  Select(At({0, 0, 1, 1}));
  ASSERT_TRUE(Window->MoveTextListUpAction->Execute());
  EXPECT_EQ(Project()->GetForm(0)->GetTextList(0)->GetLabel().Get(), "More");
  EXPECT_EQ(Children(At({0, 0, 1})), (std::vector<std::string>{"More", "Form Texts"}));
  EXPECT_EQ(Project()->GetTextList(0)->GetLabel().Get(), "Errors") << "the project's stay";
}

} // namespace
} // namespace MainWindowTests

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// Message list nodes have no "Images" child, so their children compare directly with the message
// identifiers.
class MessageItems : public ItemCommands {
protected:
  // The project's first message list, labelled "Message List", holding MsgSave and then MsgQuit.
  Translation::TMessageListPointer Messages() { return Project()->GetMessageList(0); }
  std::vector<std::string> IDs(Translation::TMessageListPointer List) {
    std::vector<std::string> Result;
    for (int Index = 0; Index < List->Count(); ++Index)
      Result.push_back(List->Get(Index)->GetID());
    return Result;
  }
};

TEST_F(MessageItems, AddMessageListAddsToTheOwnerOfTheSelectedGroup) {
  struct TCase {
    std::vector<int> Group;
    bool ToForm;
  };
  for (const TCase& Case : {TCase{{0, 0, 2}, true}, TCase{{2}, false}}) {
    SCOPED_TRACE(Case.ToForm ? "a form's" : "the project's");
    ClassLib::TTreeNode* Group = Root();
    for (int Index : Case.Group)
      Group = Group->GetItem(Index);
    Select(Group);
    const int FormLists = Project()->GetForm(0)->MessageListCount();
    const int ProjectLists = Project()->MessageListCount();
    ASSERT_TRUE(Window->AddMessageListAction->Execute());
    EXPECT_EQ(Project()->GetForm(0)->MessageListCount(), FormLists + (Case.ToForm ? 1 : 0));
    EXPECT_EQ(Project()->MessageListCount(), ProjectLists + (Case.ToForm ? 0 : 1));
    // New lists are appended, so the added list sits at the owner's old count.
    Translation::TMessageListPointer Added = Case.ToForm
                                                 ? Project()->GetForm(0)->GetMessageList(FormLists)
                                                 : Project()->GetMessageList(ProjectLists);
    EXPECT_EQ(Added->Count(), 0);
    // With no "Images" node before them, a new list's node is the group's last child.
    EXPECT_EQ(Tree()->GetSelected(), Group->GetLastChild());
    EXPECT_EQ(SelectedText(), "Message List");
    EXPECT_EQ(Window->EditPages->GetActivePage(), Window->MessageListTab);
    EXPECT_EQ(Window->GetActiveControl(), Window->MessageListLabelEdit);
    Window->MessageListLabelEdit->SetSelText("Typed");
    EXPECT_EQ(Added->GetLabel(), "Typed");
  }
}

TEST_F(MessageItems, AddMessageAppendsTheFirstFreeNumberOfTheWholeProject) {
  ASSERT_TRUE(Window->GetUpperCaseIDs()) << "the upper-case switch is on";
  // Message1 in a new list of the form and Message2 in the project's list take 1 and 2 across the
  // whole project, so the next add proposes Message3.
  Project()->GetForm(0)->AddMessageList()->Add(Translation::TMessage("Message1"));
  Messages()->Add(Translation::TMessage("Message2"));
  Window->BuildProjectView();
  // The first of three selected: the new one is the fourth.
  Select(At({2, 0, 0}));
  ASSERT_TRUE(Window->AddMessageAction->Execute());
  EXPECT_EQ(IDs(Messages()),
            (std::vector<std::string>{"MsgSave", "MsgQuit", "Message2", "Message3"}));
  EXPECT_EQ(Children(At({2, 0})), IDs(Messages()));
  EXPECT_EQ(Tree()->GetSelected(), At({2, 0, 3}));
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->MessageTab);
  EXPECT_EQ(Window->GetActiveControl(), Window->MessageIDEdit);
  EXPECT_EQ(Window->MessageIDEdit->GetText(), "Message3");
  EXPECT_EQ(Window->MessageIDEdit->GetSelStart(), 0);
  // Length 8 covers all of "Message3".
  EXPECT_EQ(Window->MessageIDEdit->GetSelLength(), 8);
  // From the list node as well.
  Select(At({2, 0}));
  // From the list node, Add appends too, and the project-wide count moves on to 4.
  ASSERT_TRUE(Window->AddMessageAction->Execute());
  EXPECT_EQ(IDs(Messages()).back(), "Message4");
  EXPECT_TRUE(Project()->IsModified());
}

TEST_F(MessageItems, DeleteMessageSelectsTheNextElseTheOneBeforeElseTheList) {
  // MsgOpen becomes the third and last message, at node 2.
  Messages()->Add(Translation::TMessage("MsgOpen"));
  Window->BuildProjectView();
  // The last of three: the second.
  Select(At({2, 0, 2}));
  Delete(Window->DeleteMessageAction);
  EXPECT_EQ(IDs(Messages()), (std::vector<std::string>{"MsgSave", "MsgQuit"}));
  EXPECT_EQ(SelectedText(), "MsgQuit");
  EXPECT_EQ(Window->MessageIDEdit->GetText(), "MsgQuit");
  // The first of two: the next, whose title link to it is gone.
  ASSERT_TRUE(Messages()->Get(1)->HasTitleLink());
  Select(At({2, 0, 0}));
  Delete(Window->DeleteMessageAction);
  EXPECT_EQ(IDs(Messages()), std::vector<std::string>{"MsgQuit"});
  EXPECT_EQ(Children(At({2, 0})), IDs(Messages()));
  EXPECT_EQ(SelectedText(), "MsgQuit");
  EXPECT_FALSE(Messages()->Get(0)->HasTitleLink());
  EXPECT_FALSE(Project()->ContainsMessage("MsgSave"));
  // The only one: the list, whose page counts none.
  Delete(Window->DeleteMessageAction);
  EXPECT_EQ(Messages()->Count(), 0);
  EXPECT_EQ(Tree()->GetSelected(), At({2, 0}));
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->MessageListTab);
  EXPECT_EQ(Window->MessageListItemCountEdit->GetText(), "0");
  EXPECT_TRUE(Project()->IsModified());
}

TEST_F(MessageItems, DeleteAndMoveOfMessageListsWorkInTheirOwner) {
  Project()->AddMessageList()->SetLabel("Second");
  Project()->GetForm(0)->AddMessageList()->SetLabel("Form's");
  Window->BuildProjectView();
  Select(At({2, 0}));
  // The project now holds Message List and Second; the move swaps them and keeps the moved list
  // selected.
  ASSERT_TRUE(Window->MoveMessageListDownAction->Execute());
  EXPECT_EQ(Project()->GetMessageList(0)->GetLabel(), "Second");
  EXPECT_EQ(Children(At({2})), (std::vector<std::string>{"Second", "Message List"}));
  EXPECT_EQ(SelectedText(), "Message List");
  ASSERT_TRUE(Window->MoveMessageListUpAction->Execute());
  EXPECT_EQ(Children(At({2})), (std::vector<std::string>{"Message List", "Second"}));
  EXPECT_EQ(Project()->GetMessageList(1)->GetLabel(), "Second");
  // The first of two goes, the next is selected.
  Delete(Window->DeleteMessageListAction);
  ASSERT_EQ(Project()->MessageListCount(), 1);
  EXPECT_EQ(Project()->GetMessageList(0)->GetLabel(), "Second");
  EXPECT_FALSE(Project()->ContainsMessage("MsgSave"));
  EXPECT_EQ(SelectedText(), "Second");
  // A form's only list: its group, counting none.
  Select(At({0, 0, 2, 0}));
  Delete(Window->DeleteMessageListAction);
  EXPECT_EQ(Project()->GetForm(0)->MessageListCount(), 0);
  EXPECT_EQ(Project()->MessageListCount(), 1) << "the project's stays";
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 2}));
  EXPECT_EQ(Window->GroupCountEdit->GetText(), "0");
}

TEST_F(MessageItems, MovesKeepTheMessagesInTheTreesOrder) {
  Messages()->Add(Translation::TMessage("MsgOpen"));
  Window->BuildProjectView();
  // Node 2 is MsgOpen. It moves up twice to the top, and a third move is refused.
  Select(At({2, 0, 2}));
  ASSERT_TRUE(Window->MoveMessageUpAction->Execute());
  ASSERT_TRUE(Window->MoveMessageUpAction->Execute());
  EXPECT_FALSE(Window->MoveMessageUpAction->Execute()) << "the first message";
  EXPECT_EQ(IDs(Messages()), (std::vector<std::string>{"MsgOpen", "MsgSave", "MsgQuit"}));
  EXPECT_EQ(Children(At({2, 0})), IDs(Messages()));
  EXPECT_EQ(Tree()->GetSelected(), At({2, 0, 0}));
  ASSERT_TRUE(Window->MoveMessageDownAction->Execute());
  EXPECT_EQ(IDs(Messages()), (std::vector<std::string>{"MsgSave", "MsgOpen", "MsgQuit"}));
  EXPECT_EQ(Children(At({2, 0})), IDs(Messages()));
  EXPECT_EQ(SelectedText(), "MsgOpen");
  Select(At({2, 0, 2}));
  EXPECT_EQ(Window->MessageIDEdit->GetText(), "MsgQuit") << "each node leads to its own message";
}

TEST_F(ItemCommands, EveryCommandHasItsHandlerAndOnlyMovesShareKeys) {
  // Every fault the table check reports must be a Ctrl shortcut shared with a Move command; any
  // other fault fails and prints itself.
  for (const std::string& Fault :
       TestSupport::ActionTableFaults(Glossdesk::TMainForm::ActionTable()))
    EXPECT_TRUE(Fault.find("Move") != std::string::npos &&
                Fault.find(": the shortcut Ctrl+") != std::string::npos &&
                Fault.find("is the one of Move") != std::string::npos)
        << Fault;
}

} // namespace
} // namespace MainWindowTests
