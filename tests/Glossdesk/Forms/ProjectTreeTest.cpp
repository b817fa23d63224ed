// The project tree of the main window: its shape, node kinds, pictures and
// node-map entries, the texts in both view modes, the item behind a node,
// the rebuild of a form's components, node deletion, the node index, the
// node marks when drawn and walking the tree.
#include <gtest/gtest.h>

#include <set>

#include "Glossdesk/Forms/StartUpFlag.h"
#include "Platform/ClassLib/Graphics.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/FatalStandIn.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using Glossdesk::TNodeType;

using ProjectTree = TProjectTreeTest;

// The groups, without children, are neither expanded nor collapsed: a
// screen reader would promise children.
TEST_F(ProjectTree, AnEmptyProjectShowsItsThreeEmptyGroupsWithTheProjectSelected) {
  // WriteProject writes a project with no forms, text lists or message lists, so the tree has only
  // the project node and its three groups, four rows in all.
  Open(WriteProject(Files + "/Empty.ctrprj"));
  EXPECT_EQ(Shape(), (std::vector<std::string>{"Translation Project", "  Forms", "  Text Lists",
                                               "  Message Lists"}));
  // Opening selects the project node, scrolls it to the top and shows the project's page.
  EXPECT_EQ(Tree()->GetSelected(), Root());
  EXPECT_EQ(Tree()->GetTopItem(), Root());
  EXPECT_TRUE(Root()->GetExpanded());
  // At({0}) to At({2}) are the three groups in the order Forms, Text Lists, Message Lists.
  for (TTreeNode* Node : {At({0}), At({1}), At({2})})
    EXPECT_FALSE(Node->GetExpanded()) << Node->GetText();
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->ProjectTab);
}

// The rows of a project's tree come from room the window keeps: the tree
// of the project opened next takes the rows the last one left, several
// slabs of them, and shows its own texts on them.
TEST_F(ProjectTree, TheNextProjectsTreeTakesTheRowsTheLastOneLeft) {
  // Write makes a project with one form holding Components TLabel components; each becomes a row
  // under the form's Components group, so the tree has more rows than components.
  auto Write = [this](const std::string& Name, int Components) {
    const std::string Path = Files + "/" + Name + ".ctrprj";
    Translation::TTranslationProject Project(Path, "en");
    Project.AddForm(Name + "Form");
    for (int Index = 0; Index < Components; ++Index)
      Project.GetForm(0)->AddComponent(
          Translation::TComponent(Name + std::to_string(Index), "TLabel"));
    Project.Close();
    return Path;
  };
  // Rows collects node pointers, not texts, so the checks below see whether the same row objects
  // come back.
  auto Rows = [this] {
    std::set<const TTreeNode*> Found;
    for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext())
      Found.insert(Node);
    return Found;
  };
  const std::string Large = Write("Large", 1000);
  const std::string Small = Write("Small", 700);
  // Large is opened first so the rows the window keeps outnumber what Small needs.
  Open(Large);
  const std::set<const TTreeNode*> LargeRows = Rows();
  ASSERT_GT(LargeRows.size(), 1000u);
  Open(Small);
  const std::set<const TTreeNode*> SmallRows = Rows();
  ASSERT_GT(SmallRows.size(), 700u);
  // ASSERT stops at the first foreign row instead of reporting hundreds.
  for (const TTreeNode* Row : SmallRows)
    ASSERT_EQ(LargeRows.count(Row), 1u) << "a row from new room: " << Row->GetText();
  EXPECT_EQ(At({0, 0})->GetText(), "SmallForm");
  // Path {0,0,3,699}: the Forms group, its only form, child 3 which is Components (after Images,
  // Text Lists and Message Lists), then the 700th component.
  EXPECT_EQ(At({0, 0, 3, 699})->GetText(), "Small699:TLabel");
  // Set equality shows that reopening Large adds no row and drops none.
  Open(Large);
  EXPECT_EQ(Rows(), LargeRows) << "the large tree again, in the room it had";
  EXPECT_EQ(At({0, 0, 3, 999})->GetText(), "Large999:TLabel");
}

TEST_F(ProjectTree, NodeMapIDsFollowTheOrderOfBuilding) {
  const std::string Path = Files + "/Ids.ctrprj";
  {
    Translation::TTranslationProject Project(Path, "en");
    Project.AddForm("Form1");
    Project.GetForm(0)->AddComponent(Translation::TComponent("Label1", "TLabel"));
    Translation::TTextListPointer List = Project.AddTextList();
    List->Add(Translation::TText("Text1"));
    List->Add(Translation::TText("Text2"));
    Project.Close();
  }
  // For this small project the 14 rows are numbered 1 to 14 in tree order, so the node map counts
  // from 1 and building visits nodes in the order the tree shows them.
  Open(Path);
  std::vector<int> IDs;
  std::vector<int> Kinds;
  for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext()) {
    // Each node's data holds its node-map ID as an integer cast to a pointer; this undoes the cast
    // the way the fixture's Entry does.
    IDs.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData())));
    Kinds.push_back(Kind(Node));
  }
  EXPECT_EQ(IDs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  using enum TNodeType;
  // A form's own text-list and message-list groups have the same kinds as the project-level
  // groups, and each form and text list gets an Images node as its first child.
  EXPECT_EQ(Kinds,
            (std::vector<int>{PROJECT_NODE, FORM_GROUP_NODE, FORM_NODE, IMAGE_LIST_NODE,
                              TEXT_LIST_GROUP_NODE, MESSAGE_LIST_GROUP_NODE, COMPONENT_GROUP_NODE,
                              COMPONENT_NODE, TEXT_LIST_GROUP_NODE, TEXT_LIST_NODE, IMAGE_LIST_NODE,
                              TEXT_NODE, TEXT_NODE, MESSAGE_LIST_GROUP_NODE}));
}

TEST_F(ProjectTree, EveryNodeHasItsKindsPicturesAndItemReference) {
  OpenTreeProject();
  Translation::TFormPointer Main = Project()->GetForm(0);
  Translation::TTextListPointer Errors = Project()->GetTextList(0);
  Translation::TMessageListPointer Messages = Project()->GetMessageList(0);
  struct TCase {
    std::initializer_list<int> Path;
    TNodeType Kind;
    int Image;
    int SelectedImage;
    int IDRef; // -1: the entry has no "IDREF"
  };
  using enum TNodeType;
  // Top-level groups have no IDREF, groups inside a form point at the form, and lists and items
  // point at themselves.
  const TCase Cases[] = {
      {{}, PROJECT_NODE, 0, 0, -1},
      {{0}, FORM_GROUP_NODE, 1, 2, -1},
      {{0, 0}, FORM_NODE, 3, 3, Main->GetIDRef()},
      {{0, 0, 0}, IMAGE_LIST_NODE, 5, 5, Main->GetImageList()->GetIDRef()},
      {{0, 0, 1}, TEXT_LIST_GROUP_NODE, 1, 2, Main->GetIDRef()},
      {{0, 0, 1, 0}, TEXT_LIST_NODE, 4, 4, Main->GetTextList(0)->GetIDRef()},
      {{0, 0, 2}, MESSAGE_LIST_GROUP_NODE, 1, 2, Main->GetIDRef()},
      {{0, 0, 3}, COMPONENT_GROUP_NODE, 1, 2, Main->GetIDRef()},
      {{0, 0, 3, 1}, COMPONENT_NODE, 6, 6, Main->GetComponent(1)->GetIDRef()},
      {{1}, TEXT_LIST_GROUP_NODE, 1, 2, -1},
      {{1, 0}, TEXT_LIST_NODE, 4, 4, Errors->GetIDRef()},
      {{1, 0, 0}, IMAGE_LIST_NODE, 5, 5, Errors->GetImageList()->GetIDRef()},
      {{1, 0, 2}, TEXT_NODE, 7, 7, Errors->Get(1)->GetIDRef()},
      {{2}, MESSAGE_LIST_GROUP_NODE, 1, 2, -1},
      {{2, 0}, MESSAGE_LIST_NODE, 4, 4, Messages->GetIDRef()},
      {{2, 0, 0}, MESSAGE_NODE, 8, 8, Messages->Get(0)->GetIDRef()},
  };
  for (const TCase& Case : Cases) {
    TTreeNode* Node = At(Case.Path);
    SCOPED_TRACE(Node->GetText());
    EXPECT_EQ(Kind(Node), Case.Kind);
    // Groups show picture 1, and picture 2 while selected; every other kind keeps one picture for
    // both states.
    EXPECT_EQ(Node->GetImageIndex(), Case.Image);
    EXPECT_EQ(Node->GetSelectedIndex(), Case.SelectedImage);
    // HasProperty is checked first so a node that should have no IDREF fails here rather than
    // inside GetIntProperty.
    EXPECT_EQ(Entry(Node).HasProperty("IDREF"), Case.IDRef >= 0);
    if (Case.IDRef >= 0) {
      EXPECT_EQ(Entry(Node).GetIntProperty("IDREF"), Case.IDRef);
    }
  }
  // Forms, lists and their group inside a form start collapsed.
  EXPECT_FALSE(At({0, 0})->GetExpanded());
  EXPECT_FALSE(At({1, 0})->GetExpanded());
  // Nine pictures cover the indexes 0 to 8 the cases use.
  EXPECT_EQ(Window->NodeImages->GetCount(), 9);
}

TEST_F(ProjectTree, NodeTextsFollowTheViewMode) {
  OpenTreeProject();
  // The fixture starts with no stored mode, so identifiers are what a first run shows.
  ASSERT_TRUE(Window->ViewIdentifiersAction->GetChecked()) << "a first run shows identifiers";
  // In identifier mode components show Name:Class, other items their identifier, the project its
  // label and the unnamed message list a fixed text.
  const std::vector<std::string> Identifiers = {"Demo",
                                                "  Forms",
                                                "    MainForm",
                                                "      Images",
                                                "      Text Lists",
                                                "        Form Texts",
                                                "          Images",
                                                "          FormText1",
                                                "      Message Lists",
                                                "      Components",
                                                "        OKButton:TButton",
                                                "        CancelButton:TButton",
                                                "        NameLabel:TLabel",
                                                "    AboutForm",
                                                "      Images",
                                                "      Text Lists",
                                                "      Message Lists",
                                                "      Components",
                                                "  Text Lists",
                                                "    Errors",
                                                "      Images",
                                                "      ErrDisk",
                                                "      ErrNet",
                                                "  Message Lists",
                                                "    Message List",
                                                "      MsgSave",
                                                "      MsgQuit"};
  EXPECT_EQ(Shape(), Identifiers);
  // RunIdle lets the actions' update step run, so their enabled and checked states match the open
  // project before Execute.
  ClassLib::Testing::RunIdle();
  Window->ViewLabelsAction->Execute();
  EXPECT_TRUE(Window->ViewLabelsAction->GetChecked());
  EXPECT_FALSE(Window->ViewIdentifiersAction->GetChecked());
  // In label mode an item without a label falls back to its identifier text, so AboutForm,
  // CancelButton, ErrNet and MsgQuit read as before.
  const std::vector<std::string> Labels = {"Demo",
                                           "  Forms",
                                           "    Main Window",
                                           "      Images",
                                           "      Text Lists",
                                           "        Form Texts",
                                           "          Images",
                                           "          Hint text",
                                           "      Message Lists",
                                           "      Components",
                                           "        OK",
                                           "        CancelButton:TButton",
                                           "        Name",
                                           "    AboutForm",
                                           "      Images",
                                           "      Text Lists",
                                           "      Message Lists",
                                           "      Components",
                                           "  Text Lists",
                                           "    Errors",
                                           "      Images",
                                           "      Disk full",
                                           "      ErrNet",
                                           "  Message Lists",
                                           "    Message List",
                                           "      Save?",
                                           "      MsgQuit"};
  EXPECT_EQ(Shape(), Labels);
  // The choice is stored at once, and a new tree takes it.
  Window->CloseProject();
  // Reopening after close builds a fresh tree, which comes up in label mode with no action run.
  Open(Files + "/Tree.ctrprj");
  EXPECT_EQ(Shape(), Labels);
  ClassLib::Testing::RunIdle();
  Window->ViewIdentifiersAction->Execute();
  EXPECT_EQ(Shape(), Identifiers);
}

TEST_F(ProjectTree, TheViewModeIsKeptInTheSettings) {
  OpenTreeProject();
  ClassLib::Testing::RunIdle();
  Window->ViewLabelsAction->Execute();
  // Freeing the window and making a new one drops everything held in memory, so the mode seen next
  // can only come from the stored settings.
  Window->Free();
  Window = nullptr;
  MakeWindow();
  EXPECT_TRUE(Window->ViewLabelsAction->GetChecked());
  EXPECT_FALSE(Window->ViewIdentifiersAction->GetChecked());
}

TEST_F(ProjectTree, ViewActionsNeedAProjectAndTheCheckedOneDoesNothing) {
  ClassLib::Testing::RunIdle();
  // With no project open the update step turns both mode actions off.
  EXPECT_FALSE(Window->ViewLabelsAction->GetEnabled());
  EXPECT_FALSE(Window->ViewIdentifiersAction->GetEnabled());
  OpenTreeProject();
  ClassLib::Testing::RunIdle();
  EXPECT_TRUE(Window->ViewLabelsAction->GetEnabled());
  // A node text set by hand stays: choosing the mode in force relabels nothing.
  At({0, 0})->SetText("by hand");
  Window->ViewIdentifiersAction->Execute();
  EXPECT_EQ(At({0, 0})->GetText(), "by hand");
}

TEST_F(ProjectTree, UpdateNodeLabelFollowsAnEditedLabel) {
  OpenTreeProject();
  // {0,0,3,0} is OKButton; editing the component's label leaves the tree alone until
  // UpdateSelectedNodeLabel runs.
  Select(At({0, 0, 3, 0}));
  Window->GetSelectedComponent()->SetLabel("Okay");
  Window->UpdateSelectedNodeLabel();
  // Identifier mode does not show labels, so the update keeps the Name:Class text.
  EXPECT_EQ(At({0, 0, 3, 0})->GetText(), "OKButton:TButton");
  ClassLib::Testing::RunIdle();
  Window->ViewLabelsAction->Execute();
  EXPECT_EQ(At({0, 0, 3, 0})->GetText(), "Okay");
  // An empty label makes label mode fall back to Name:Class, the same text identifier mode shows.
  Window->GetSelectedComponent()->SetLabel("");
  Window->UpdateSelectedNodeLabel();
  EXPECT_EQ(At({0, 0, 3, 0})->GetText(), "OKButton:TButton");
}

TEST_F(ProjectTree, DisabledComponentsAndTextsAreMarkedAndSearchHitsEmpty) {
  OpenTreeProject();
  // CancelButton and ErrNet are the project's two disabled items, and a fresh tree has no search
  // hits.
  EXPECT_EQ(Window->GetDisabledComponentNodes(),
            (std::set<TTreeNode*>{At({0, 0, 3, 1}), At({1, 0, 2})}));
  EXPECT_TRUE(Window->GetSearchResultNodes().empty());
  EXPECT_TRUE(Window->GetSearchResults().empty());
}

TEST_F(ProjectTree, AccessorsResolveNodesToTheirItems) {
  OpenTreeProject();
  Translation::TFormPointer Main = Project()->GetForm(0);
  // The form node and each of its three groups resolve to the same form, since the groups carry
  // the form's IDREF.
  for (TTreeNode* Node : {At({0, 0}), At({0, 0, 1}), At({0, 0, 2}), At({0, 0, 3})}) {
    Select(Node);
    EXPECT_EQ(Window->GetSelectedForm()->GetIDRef(), Main->GetIDRef()) << Node->GetText();
  }
  // {1,0,1} is ErrDisk because child 0 of Errors is its Images node.
  Select(At({1, 0, 1}));
  EXPECT_EQ(Window->GetSelectedText()->GetID(), "ErrDisk");
  EXPECT_EQ(Window->GetSelectedTextTextList()->GetIDRef(), Project()->GetTextList(0)->GetIDRef());
  Select(At({1, 0, 2}));
  EXPECT_EQ(Window->GetSelectedText()->GetID(), "ErrNet");
  // The same offset holds inside a form's text list: FormText1 is child 1.
  Select(At({0, 0, 1, 0, 1}));
  EXPECT_EQ(Window->GetSelectedText()->GetID(), "FormText1");
  Select(At({0, 0, 1, 0}));
  EXPECT_EQ(Window->GetSelectedTextList()->GetLabel(), "Form Texts");
  Select(At({2, 0, 0}));
  EXPECT_EQ(Window->GetSelectedMessage()->GetID(), "MsgSave");
  Select(At({2, 0}));
  EXPECT_EQ(Window->GetSelectedMessageList()->Count(), 2);
  // A component node resolves both to the component and to the form that owns it.
  Select(At({0, 0, 3, 0}));
  EXPECT_EQ(Window->GetSelectedComponent()->GetID(), "OKButton");
  EXPECT_EQ(Window->GetSelectedComponentForm()->GetID(), "MainForm");
  // An Images node resolves to the image list of the list it sits under.
  Select(At({1, 0, 0}));
  EXPECT_EQ(Window->GetSelectedImageList()->GetIDRef(),
            Project()->GetTextList(0)->GetImageList()->GetIDRef());
}

TEST_F(ProjectTree, CanEditOnlyWithAProjectAndASelectedNodeOutsideAFilling) {
  EXPECT_FALSE(Window->CanEdit()) << "no project";
  OpenTreeProject();
  EXPECT_TRUE(Window->CanEdit());
  Select(nullptr);
  EXPECT_FALSE(Window->CanEdit()) << "nothing selected";
  Select(At({0}));
  // Clearing the data gives ID 0, which no entry has because IDs start at 1.
  Tree()->GetSelected()->SetData(nullptr);
  EXPECT_FALSE(Window->CanEdit()) << "a node without entry";
}

TEST_F(ProjectTree, RemovingFromTheNewComponentsComparesTheWholeKey) {
  OpenTreeProject();
  std::set<std::string>& New = Window->GetNewComponents();
  // Keys are FormName:ComponentID; the lowercase and other-form variants show that only the exact,
  // case-sensitive key matches.
  New = {"MainForm:OKButton", "mainform:OKButton", "AboutForm:OKButton"};
  // CancelButton has no key in the set.
  Select(At({0, 0, 3, 1}));
  Window->RemoveFromNewComponents();
  EXPECT_EQ(New.size(), 3u) << "a component that is not new changes nothing";
  Select(At({0, 0, 3, 0}));
  Window->RemoveFromNewComponents();
  EXPECT_EQ(New, (std::set<std::string>{"mainform:OKButton", "AboutForm:OKButton"}));
}

TEST_F(ProjectTree, RebuildingAFormSelectsItsFirstNewComponentAndKeepsItsLists) {
  OpenTreeProject();
  Translation::TFormPointer Main = Project()->GetForm(0);
  // Extra goes into the model only; the tree learns of it through RebuildForm.
  Main->AddComponent(Translation::TComponent("Extra", "TPanel"));
  const int TextListsID =
      static_cast<int>(reinterpret_cast<std::intptr_t>(At({0, 0, 1})->GetData()));
  // Expanding the form's Text Lists group shows that a rebuild keeps the group's expanded state as
  // well as its node-map ID.
  At({0, 0, 1})->Expand(false);
  // The first component node's old ID is kept to show that rebuilt component nodes get fresh IDs.
  const int OldFirst =
      static_cast<int>(reinterpret_cast<std::intptr_t>(At({0, 0, 3, 0})->GetData()));
  // In component order NameLabel comes before Extra, so NameLabel is the first new one; the
  // AboutForm key belongs to another form and must not count.
  Window->GetNewComponents() = {"MainForm:NameLabel", "MainForm:Extra", "AboutForm:CancelButton"};
  // The selection starts on the project's Text Lists group so a move to a component shows.
  Select(At({1}));
  // The arguments are the Forms group node, the form, and its index 0 under that group.
  Window->RebuildForm(At({0}), Main, 0);
  TTreeNode* Components = At({0, 0, 3});
  ASSERT_EQ(Components->GetCount(), 4);
  EXPECT_EQ(Components->GetItem(3)->GetText(), "Extra:TPanel");
  // Index 2 is NameLabel, the first new component, not Extra at index 3.
  EXPECT_EQ(Tree()->GetSelected(), Components->GetItem(2));
  EXPECT_EQ(static_cast<int>(reinterpret_cast<std::intptr_t>(At({0, 0, 1})->GetData())),
            TextListsID);
  EXPECT_TRUE(At({0, 0, 1})->GetExpanded());
  // Fresh IDs are above every ID handed out when the tree was first built.
  EXPECT_GT(static_cast<int>(reinterpret_cast<std::intptr_t>(Components->GetItem(0)->GetData())),
            OldFirst);
  // The rebuilt CancelButton node is marked disabled again.
  EXPECT_EQ(Window->GetDisabledComponentNodes().count(Components->GetItem(1)), 1u);
  // The entries of the old component nodes are gone.
  EXPECT_EQ(Window->GetDisabledComponentNodes().size(), 2u);
}

TEST_F(ProjectTree, RebuildingWithoutNewComponentsLeavesTheSelection) {
  OpenTreeProject();
  // The only key belongs to AboutForm, so MainForm has no new component and the rebuild selects
  // nothing.
  Window->GetNewComponents() = {"AboutForm:OKButton"};
  Select(At({2, 0}));
  Window->RebuildForm(At({0}), Project()->GetForm(0), 0);
  EXPECT_EQ(Tree()->GetSelected(), At({2, 0}));
}

TEST_F(ProjectTree, DeletingANodeForgetsItsSubtreeEverywhere) {
  OpenTreeProject();
  TTreeNode* MainForm = At({0, 0});
  const int FormID = static_cast<int>(reinterpret_cast<std::intptr_t>(MainForm->GetData()));
  const int CancelID =
      static_cast<int>(reinterpret_cast<std::intptr_t>(At({0, 0, 3, 1})->GetData()));
  // The form's subtree holds both the form's own entry and CancelButton's disabled entry, which
  // the checks below look for.
  Window->DeleteNode(MainForm);
  EXPECT_EQ(At({0})->GetCount(), 1);
  // CancelButton's mark went with its node; ErrNet's, outside the subtree, stays.
  EXPECT_EQ(Window->GetDisabledComponentNodes(), (std::set<TTreeNode*>{At({1, 0, 2})}));
  EXPECT_TRUE(Window->GetNewComponents().empty());
  // Looking up a removed ID is fatal, so both the form's own entry and one from deep in its
  // subtree are gone.
  EXPECT_FATAL(Window->GetNodeMap().GetMappedNode(FormID));
  EXPECT_FATAL(Window->GetNodeMap().GetMappedNode(CancelID));
}

TEST_F(ProjectTree, BrokenPreconditionsAreFatal) {
  // Each call names the failed condition and the message the fatal report must carry.
  EXPECT_INVARIANT(Window->BuildFormList(nullptr), "ParentNode!=NULL", "Invalid paramter.");
  EXPECT_INVARIANT(Window->DeleteNode(nullptr), "Node!=NULL", "Invalid paramter.");
  EXPECT_INVARIANT(Window->UpdateNodeLabel(nullptr), "Node!=NULL", "Invalid node.");
  // Without a project even asking for the selected form is fatal.
  EXPECT_INVARIANT(Window->GetSelectedForm(), "!MTranslationProject.IsNull()",
                   "No translation project loaded.");
  OpenTreeProject();
  // as_const picks the const overload, giving the const text pointer InsertTextNode takes.
  Translation::TConstTextPointer Text = std::as_const(*Project()).GetTextList(0)->Get(0);
  EXPECT_INVARIANT(Window->InsertTextNode(nullptr, Text), "InsertBefore!=NULL",
                   "Invalid paramter.");
  // With a project open but nothing selected, the selection checks fail.
  Select(nullptr);
  EXPECT_INVARIANT(Window->GetSelectedText(), "ProjectView->Selected!=NULL", "Nothing selected.");
  EXPECT_INVARIANT(Window->RemoveFromNewComponents(), "ProjectView->Selected!=NULL",
                   "No node selected.");
}

TEST_F(ProjectTree, AnInsertedTextStandsBeforeItsSibling) {
  OpenTreeProject();
  Translation::TTextListPointer Errors = Project()->GetTextList(0);
  // Insert(1) adds a text at model index 1, between ErrDisk and ErrNet; in the tree that is child
  // 2, since child 0 is Images.
  Errors->Insert(1);
  // The new node goes before ErrNet's and takes its place, so At({1,0,2}) now finds it and ErrNet
  // moves to child 3.
  TTreeNode* Node = Window->InsertTextNode(At({1, 0, 2}), Errors->Get(1));
  EXPECT_EQ(Node, At({1, 0, 2}));
  // The four children are Images, ErrDisk, the new text and ErrNet.
  EXPECT_EQ(At({1, 0})->GetCount(), 4);
  Select(Node);
  EXPECT_EQ(Window->GetSelectedText()->GetIDRef(), Errors->Get(1)->GetIDRef());
}

TEST_F(ProjectTree, DeletedComponentsAreNoLongerNew) {
  OpenTreeProject();
  std::set<std::string>& New = Window->GetNewComponents();
  New = {"MainForm:OKButton", "MainForm:NameLabel", "AboutForm:NameLabel"};
  // The node is deleted while the model still holds NameLabel at index 2; the key goes with the
  // node, not with the model.
  Window->DeleteNode(At({0, 0, 3, 2}));
  Project()->GetForm(0)->EraseComponent(2);
  // Only MainForm's NameLabel key goes; the AboutForm key with the same component ID stays.
  EXPECT_EQ(New, (std::set<std::string>{"MainForm:OKButton", "AboutForm:NameLabel"}));
  // A component added later under the deleted one's identifier is not new.
  Project()->GetForm(0)->AddComponent(Translation::TComponent("NameLabel", "TLabel"));
  // BuildComponent adds a node under the Components group without putting the key back.
  Window->BuildComponent(At({0, 0, 3}), Project()->GetForm(0)->GetComponent(2));
  EXPECT_EQ(New.count("MainForm:NameLabel"), 0u);
  // A whole form takes its components' keys along, and no other form's.
  Window->DeleteNode(At({0, 0}));
  EXPECT_EQ(New, (std::set<std::string>{"AboutForm:NameLabel"}));
}

TEST_F(ProjectTree, RebuildingAFormForgetsTheKeysOfErasedComponents) {
  OpenTreeProject();
  // Gone is not in MainForm, so its key is dropped; MainFormX:Gone begins with MainForm but names
  // another form and stays, so the form part is matched up to the colon.
  Window->GetNewComponents() = {"MainForm:NameLabel", "MainForm:Gone", "MainFormX:Gone"};
  Window->RebuildForm(At({0}), Project()->GetForm(0), 0);
  EXPECT_EQ(Window->GetNewComponents(),
            (std::set<std::string>{"MainForm:NameLabel", "MainFormX:Gone"}));
}

TEST_F(ProjectTree, TheAbsoluteIndexFollowsMovesOnceTheCacheIsCleared) {
  OpenTreeProject();
  // Errors is row 19 in tree order (AboutForm is row 13, its four groups 14 to 17, Text Lists 18);
  // AboutForm and its four children are 5 rows, so after the delete the index is 14.
  TTreeNode* Errors = At({1, 0});
  const int Before = Window->GetNodeAbsoluteIndex(Errors);
  EXPECT_EQ(Before, Errors->GetAbsoluteIndex());
  // A second call gives the same value, here from the cache.
  EXPECT_EQ(Window->GetNodeAbsoluteIndex(Errors), Before);
  Window->DeleteNode(At({0, 1}));
  EXPECT_EQ(Window->GetNodeAbsoluteIndex(Errors), Before - 5);
  EXPECT_EQ(Window->GetNodeAbsoluteIndex(Root()), 0);
}

// The font a node is drawn with: the tree's own, changed by the handler.
struct TDrawn {
  TColor Color;
  bool Bold;
  bool Italic;
};

class ProjectTreeDrawing : public TProjectTreeTest {
protected:
  // Draw resets the canvas font to the plain text colour with no style so only the handler's
  // changes show, and checks that the handler leaves default drawing on.
  TDrawn Draw(TTreeNode* Node) {
    TFont* Font = Tree()->GetCanvas()->GetFont();
    Font->SetColor(clWindowText);
    Font->SetStyle({});
    bool DefaultDraw = true;
    // An empty state set is passed; the expected fonts below hold with it.
    Window->ProjectViewCustomDrawItem(Tree(), Node, {}, DefaultDraw);
    EXPECT_TRUE(DefaultDraw);
    return {Font->GetColor(), Font->GetStyle().Contains(fsBold),
            Font->GetStyle().Contains(fsItalic)};
  }
};

TEST_F(ProjectTreeDrawing, MarksGiveColourAndStyle) {
  OpenTreeProject();
  TTreeNode* OK = At({0, 0, 3, 0});
  TTreeNode* Cancel = At({0, 0, 3, 1}); // disabled, linked
  TTreeNode* Name = At({0, 0, 3, 2});
  TTreeNode* Net = At({1, 0, 2});  // disabled, linked
  TTreeNode* Quit = At({2, 0, 1}); // title link only
  struct TCase {
    const char* What;
    TTreeNode* Node;
    std::set<std::string> New;
    std::vector<TTreeNode*> Hits;
    TColor Color;
    bool Bold;
    bool Italic;
  };
  // New gives blue; a hit gives green and bold; disabled gives gray and italic and wins over new;
  // a disabled hit turns green but stays italic and not bold; another form's key leaves the node
  // plain.
  const TCase Cases[] = {
      {"plain component", OK, {}, {}, clWindowText, false, false},
      {"new component", OK, {"MainForm:OKButton"}, {}, clBlue, false, false},
      {"new component that is a hit", OK, {"MainForm:OKButton"}, {OK}, clGreen, true, false},
      {"disabled linked component", Cancel, {}, {}, clGray, false, true},
      {"new disabled component", Cancel, {"MainForm:CancelButton"}, {}, clGray, false, true},
      {"disabled hit", Cancel, {}, {Cancel}, clGreen, false, true},
      {"other form's key", Name, {"AboutForm:NameLabel"}, {}, clWindowText, false, false},
      {"disabled linked text", Net, {}, {}, clGray, false, true},
      {"message with a title link", Quit, {}, {}, clWindowText, false, true},
      {"form that is a hit", At({0, 0}), {}, {At({0, 0})}, clGreen, true, false},
      {"text list", At({1, 0}), {}, {}, clWindowText, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Each case sets all three marks afresh so nothing carries over from the case before.
    Window->GetNewComponents() = Case.New;
    Window->GetSearchResults() = Case.Hits;
    // The list of hits and the set of hit nodes are kept in step, as the window holds both.
    Window->GetSearchResultNodes() = std::set<TTreeNode*>(Case.Hits.begin(), Case.Hits.end());
    const TDrawn Drawn = Draw(Case.Node);
    EXPECT_EQ(Drawn.Color, Case.Color);
    EXPECT_EQ(Drawn.Bold, Case.Bold);
    EXPECT_EQ(Drawn.Italic, Case.Italic);
  }
}

TEST_F(ProjectTree, NavigationWalksTheWholeTreeOrderOverCollapsedBranches) {
  OpenTreeProject();
  ClassLib::Testing::RunIdle();
  // On the project node there is no earlier node.
  EXPECT_FALSE(Window->GoToPreviousNodeAction->GetEnabled()) << "the first node";
  EXPECT_TRUE(Window->GoToNextNodeAction->GetEnabled());
  // Forms -> MainForm (collapsed) -> its first child, which then shows.
  Window->GoToNextNodeAction->Execute();
  ClassLib::Testing::RunIdle();
  Window->GoToNextNodeAction->Execute();
  ClassLib::Testing::RunIdle();
  ASSERT_EQ(Tree()->GetSelected(), At({0, 0}));
  ASSERT_FALSE(At({0, 0})->GetExpanded());
  // Going on from a collapsed node enters it: the next node is its first child, Images, and the
  // form expands to show it.
  Window->GoToNextNodeAction->Execute();
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 0}));
  EXPECT_TRUE(At({0, 0})->GetExpanded());
  // From AboutForm back to the deepest last node of MainForm's subtree.
  Select(At({0, 1}));
  ClassLib::Testing::RunIdle();
  // The node before AboutForm is the last row of MainForm's whole subtree, NameLabel, not the form
  // node.
  Window->GoToPreviousNodeAction->Execute();
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 3, 2}));
  // MsgQuit is the last row of the tree.
  Select(At({2, 0, 1}));
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Window->GoToNextNodeAction->GetEnabled()) << "the last node";
  // With no selection neither step has a starting point.
  Select(nullptr);
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Window->GoToNextNodeAction->GetEnabled());
  EXPECT_FALSE(Window->GoToPreviousNodeAction->GetEnabled());
}

// Expanding keeps the selection; collapsing everything hides it, and it
// goes to the node that still shows, the project's, with its page.
TEST_F(ProjectTree, ExpandAllKeepsTheSelectionAndCollapseAllMovesItToTheProject) {
  ClassLib::Testing::RunIdle();
  // No project means an empty tree, so both actions are off.
  EXPECT_FALSE(Window->ExpandAllNodesAction->GetEnabled()) << "an empty tree";
  EXPECT_FALSE(Window->CollapseAllNodesAction->GetEnabled());
  OpenTreeProject();
  Select(At({1, 0}));
  ClassLib::Testing::RunIdle();
  Window->ExpandAllNodesAction->Execute();
  // Only nodes with children are checked, since leaves never expand.
  for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext())
    if (Node->HasChildren()) {
      EXPECT_TRUE(Node->GetExpanded()) << Node->GetText();
    }
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0}));
  // Expanding does not scroll; the project node stays on top.
  EXPECT_EQ(Tree()->GetTopItem(), Root());
  Window->CollapseAllNodesAction->Execute();
  // After collapse all even the project node is collapsed, unlike after opening.
  for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext())
    EXPECT_FALSE(Node->GetExpanded()) << Node->GetText();
  // The collapse hides the selected Errors node, so the selection moves to the project node and
  // its page is shown.
  EXPECT_EQ(Tree()->GetSelected(), Root());
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->ProjectTab);
}

} // namespace
} // namespace MainWindowTests
