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

namespace MainWindowTests {
namespace {

using namespace ClassLib;

class ItemCommands : public TProjectTreeTest {
protected:
  void SetUp() override {
    TProjectTreeTest::SetUp();
    OpenTreeProject();
  }

  // The item commands, in the order of the button pages.
  std::vector<TAction*> ItemActions() const {
    return {Window->AddFormAction,         Window->DeleteFormAction,
            Window->MoveFormUpAction,      Window->MoveFormDownAction,
            Window->AddComponentAction,    Window->DeleteComponentAction,
            Window->MoveComponentUpAction, Window->MoveComponentDownAction};
  }
  // The names of the item commands that are enabled now.
  std::set<std::string> Enabled() {
    Testing::RunIdle();
    std::set<std::string> Names;
    for (TAction* Action : ItemActions())
      if (Action->GetEnabled())
        Names.insert(Action->GetName());
    return Names;
  }
  // Runs Action with its delete question answered by Answer.
  void Delete(TAction* Action, int Answer = Utils::IDYES) {
    Boxes->Expect(Action->GetCaption(), Answer);
    ASSERT_TRUE(Action->Execute()) << Action->GetName() << " is disabled";
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
  }
  std::string SelectedText() const {
    return Tree()->GetSelected() != nullptr ? Tree()->GetSelected()->GetText() : "<none>";
  }
  // The identifiers of the project's forms, and of the texts of their nodes.
  std::vector<std::string> ModelForms() const {
    std::vector<std::string> IDs;
    for (int Index = 0; Index < Project()->FormCount(); ++Index)
      IDs.push_back(Project()->GetForm(Index)->GetID());
    return IDs;
  }
  std::vector<std::string> Children(ClassLib::TTreeNode* Node) const {
    std::vector<std::string> Texts;
    for (int Index = 0; Index < Node->GetCount(); ++Index)
      Texts.push_back(Node->GetItem(Index)->GetText());
    return Texts;
  }
  std::vector<std::string> ModelComponents(int Form) const {
    std::vector<std::string> IDs;
    Translation::TConstFormPointer Owner = std::as_const(*Project()).GetForm(Form);
    for (int Index = 0; Index < Owner->ComponentCount(); ++Index)
      IDs.push_back(Owner->GetComponent(Index)->GetID() + ":" +
                    Owner->GetComponent(Index)->GetType());
    return IDs;
  }
  void FocusTree() {
    Tree()->SetFocus();
    ASSERT_EQ(Window->GetActiveControl(), Tree());
  }
};

TEST_F(ItemCommands, TheSelectedNodeEnablesTheCommandsOfItsKind) {
  struct TCase {
    const char* Where;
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
      {"form's text lists", {0, 0, 1}, {}},
      {"form's message lists", {0, 0, 2}, {}},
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
      {"text lists", {1}, {}},
      {"text list", {1, 0}, {}},
      {"text list's images", {1, 0, 0}, {}},
      {"first text", {1, 0, 1}, {}},
      {"message lists", {2}, {}},
      {"message list", {2, 0}, {}},
      {"first message", {2, 0, 0}, {}},
  };
  const std::vector<std::string> Before = Shape();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Where);
    if (Case.Path == std::vector<int>{-1}) {
      Select(nullptr);
    } else {
      ClassLib::TTreeNode* Node = Root();
      for (int Index : Case.Path)
        Node = Node->GetItem(Index);
      Select(Node);
    }
    EXPECT_EQ(Enabled(), Case.Enabled);
    // A disabled command's handler, run anyway, does nothing.
    for (TAction* Action : ItemActions())
      if (!Action->GetEnabled())
        Action->OnExecute(Action);
    EXPECT_EQ(Shape(), Before);
  }
  EXPECT_EQ(Boxes->GetShown().size(), 0u);
  EXPECT_FALSE(Project()->IsModified());
  // Without a project every command is off.
  Window->CloseProject();
  EXPECT_EQ(Enabled(), std::set<std::string>{});
}

TEST_F(ItemCommands, AddFormTakesTheFirstFreeNumberInAnyCaseAndKeepsTheSelection) {
  for (bool UpperCaseIDs : {true, false}) {
    SCOPED_TRACE(UpperCaseIDs ? "upper-case identifiers" : "as typed");
    if (Window->GetUpperCaseIDs() != UpperCaseIDs)
      Window->UseUpperCaseUnderscoreIDsMItem->Click();
    while (Project()->FormCount() > 0)
      Project()->EraseForm(0);
    Window->BuildProjectView();
    Select(At({0}));
    FocusTree();
    ASSERT_TRUE(Window->AddFormAction->Execute());
    EXPECT_EQ(ModelForms(), std::vector<std::string>{"Form1"});
    Project()->AddForm("FORM2");
    Project()->AddForm("Form4");
    Window->BuildProjectView();
    Select(At({0}));
    At({0})->Collapse(false);
    FocusTree();
    ASSERT_TRUE(Window->AddFormAction->Execute());
    EXPECT_EQ(ModelForms(), (std::vector<std::string>{"Form1", "FORM2", "Form4", "Form3"}));
    EXPECT_EQ(Children(At({0})), (std::vector<std::string>{"Form1", "FORM2", "Form4", "Form3"}));
    EXPECT_EQ(Children(At({0, 3})),
              (std::vector<std::string>{"Images", "Text Lists", "Message Lists", "Components"}));
    EXPECT_EQ(Tree()->GetSelected(), At({0}));
    EXPECT_TRUE(At({0})->GetExpanded());
    EXPECT_FALSE(At({0, 3})->GetExpanded()) << "one level only";
    EXPECT_EQ(Window->GroupCountEdit->GetText(), "4");
    EXPECT_EQ(Window->GetActiveControl(), Tree());
    EXPECT_TRUE(Project()->GetForm(3)->GetLabel().empty());
    EXPECT_TRUE(Project()->IsModified());
  }
}

TEST_F(ItemCommands, AddComponentNumbersWithinItsFormAppendsAndGoesToTheIdentifier) {
  Translation::TFormPointer Main = Project()->GetForm(0);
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
      const int Last = Main->ComponentCount() - 1;
      EXPECT_EQ(Main->GetComponent(Last)->GetID(), "Label2")
          << "another form's Label2 does not count";
      EXPECT_EQ(Main->GetComponent(Last)->GetType(), "TLabel");
      EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 3, Last}));
      EXPECT_EQ(SelectedText(), "Label2:TLabel");
      EXPECT_EQ(Window->EditPages->GetActivePage(), Window->ComponentTab);
      EXPECT_EQ(Window->GetActiveControl(), Window->ComponentIDEdit);
      EXPECT_EQ(Window->ComponentIDEdit->GetText(), "Label2");
      EXPECT_EQ(Window->ComponentIDEdit->GetSelStart(), 0);
      EXPECT_EQ(Window->ComponentIDEdit->GetSelLength(), 6);
      EXPECT_EQ(Children(At({0, 0, 3})).size(), static_cast<size_t>(Main->ComponentCount()));
      // Back to one Label2 for the next round.
      Main->EraseComponent(Last);
      Window->BuildProjectView();
    }
  EXPECT_EQ(About->ComponentCount(), 1);
}

TEST_F(ItemCommands, TheDeleteQuestionNamesTheNodeAndDefaultsToNoInAnEditField) {
  struct TCase {
    std::vector<int> Path;
    TAction* Glossdesk::TMainForm::*Action;
    const char* Caption;
    const char* Text;
  };
  using M = Glossdesk::TMainForm;
  const TCase Cases[] = {
      {{0, 0},
       &M::DeleteFormAction,
       "Delete Form",
       "Are you sure you want to delete the form 'MainForm'?"},
      {{0, 0, 3, 2},
       &M::DeleteComponentAction,
       "Delete Component",
       "Are you sure you want to delete the component 'NameLabel:TLabel'?"},
  };
  const std::vector<std::string> Before = Shape();
  for (const TCase& Case : Cases)
    for (bool InEdit : {false, true}) {
      SCOPED_TRACE(std::string(Case.Caption) + (InEdit ? " from an edit field" : " from the tree"));
      ClassLib::TTreeNode* Node = Root();
      for (int Index : Case.Path)
        Node = Node->GetItem(Index);
      Select(Node);
      if (InEdit)
        (Case.Action == &M::DeleteFormAction ? Window->FormIDEdit : Window->ComponentIDEdit)
            ->SetFocus();
      else
        FocusTree();
      Boxes->Expect(Case.Caption, Case.Text, Utils::IDNO);
      ASSERT_TRUE((Window->*Case.Action)->Execute());
      const Utils::TMessageBoxRequest& Box = Boxes->GetShown().back();
      EXPECT_EQ(Box.Icon, Utils::TMessageBoxIcon::Question);
      EXPECT_EQ(Box.Buttons, Utils::TMessageBoxButtons::YesNo);
      EXPECT_EQ(Box.DefaultButton, InEdit ? 1 : 0) << "0: Yes, 1: No";
      // No keeps everything as it was.
      EXPECT_EQ(Shape(), Before);
      EXPECT_EQ(Tree()->GetSelected(), Node);
      EXPECT_EQ(ModelForms(), (std::vector<std::string>{"MainForm", "AboutForm"}));
      EXPECT_EQ(ModelComponents(0).size(), 3u);
      EXPECT_FALSE(Project()->IsModified());
    }
}

TEST_F(ItemCommands, DeletingAFormTakesItsSubtreeHitsMarksAndNewComponentsAlong) {
  ClassLib::TTreeNode* OK = At({0, 0, 3, 0});
  ClassLib::TTreeNode* Cancel = At({0, 0, 3, 1});
  ClassLib::TTreeNode* ErrNet = At({1, 0, 2});
  ASSERT_EQ(Window->GetDisabledComponentNodes(), (std::set<ClassLib::TTreeNode*>{Cancel, ErrNet}));
  Window->GetSearchResults() = {OK, ErrNet, Cancel};
  Window->GetSearchResultNodes() = {OK, ErrNet, Cancel};
  Window->GetNewComponents() = {"MainForm:OKButton", "MainForm:NameLabel", "AboutForm:OKButton"};
  const int FormTextIDRef = Project()->GetForm(0)->GetTextList(0)->Get(0)->GetIDRef();
  const int OKIDRef = Project()->GetForm(0)->GetComponent(0)->GetIDRef();
  Select(At({0, 0}));
  Delete(Window->DeleteFormAction);
  EXPECT_EQ(Children(At({0})), std::vector<std::string>{"AboutForm"});
  EXPECT_EQ(ModelForms(), std::vector<std::string>{"AboutForm"});
  EXPECT_EQ(SelectedText(), "AboutForm") << "the next form";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->FormTab);
  EXPECT_EQ(Window->FormIDEdit->GetText(), "AboutForm");
  EXPECT_FALSE(Project()->ContainsComponent(OKIDRef));
  EXPECT_FALSE(Project()->ContainsText("FormText1"));
  EXPECT_FALSE(Project()->ContainsText(FormTextIDRef));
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
  EXPECT_FALSE(Window->DeleteFormAction->Execute()) << "nothing left to delete";
}

TEST_F(ItemCommands, DeletingComponentsKeepsFormAndNodesInStepAndRefillsThePage) {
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
  EXPECT_EQ(Tree()->GetSelected()->GetIndex(), 1);
  EXPECT_EQ(Children(Tree()->GetSelected()),
            (std::vector<std::string>{"Images", "Text Lists", "Message Lists", "Components"}));
  EXPECT_FALSE(Window->MoveFormDownAction->Execute()) << "the last form";
  ASSERT_TRUE(Window->MoveFormUpAction->Execute());
  EXPECT_EQ(ModelForms(), (std::vector<std::string>{"MainForm", "AboutForm"}));
  EXPECT_EQ(Children(At({0})), ModelForms());
  EXPECT_EQ(SelectedText(), "MainForm");
  EXPECT_EQ(Window->GetActiveControl(), Tree());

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
