// The search of the project tree: which nodes a text hits in each mode, the
// message about the count, and stepping through the hits.
#include <gtest/gtest.h>

#include "Glossdesk/Forms/SearchGUI.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/IdleStretch.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// Fixture for searching the project tree. Each test gets its own search dialog, and the Search
// helper drives it through the modal hook instead of user input.
class TreeSearch : public TProjectTreeTest {
protected:
  void SetUp() override {
    TProjectTreeTest::SetUp();
    // The dialog is created here because Search and the cancel test reach its controls through the
    // global Glossdesk::SearchForm.
    App->CreateForm(Glossdesk::SearchForm);
  }
  void TearDown() override {
    // The global is cleared before the base teardown, so it does not keep pointing at the dialog
    // of a finished test.
    Glossdesk::SearchForm = nullptr;
    TProjectTreeTest::TearDown();
  }

  // Searches for Text in Mode (0 to 3) and expects the result message.
  void Search(const std::string& Text, int Mode, const std::string& Message) {
    Glossdesk::TSearchForm* Form = Glossdesk::SearchForm;
    // Runs when SearchAction shows the dialog. It fills in the text, checks the radio button for
    // Mode (0 identifier, 1 text, 2 comment, 3 all) and clicks OK. A Mode outside 0 to 3 would
    // index past Modes.
    Modals->Expect("SearchForm", [&](TCustomForm&) {
      Form->SearchCB->SetText(Text);
      TRadioButton* const Modes[] = {Form->SearchIDRB, Form->SearchTextRB, Form->SearchCommentRB,
                                     Form->SearchAllRB};
      Modes[Mode]->SetChecked(true);
      Form->OKBtn->Click();
    });
    // An empty Message registers no box, for a search that is expected to show none, as with an
    // empty text.
    if (!Message.empty())
      Boxes->Expect("Search Result", Message, Utils::IDOK);
    // The idle pass brings the actions' enabled state up to date before SearchAction runs; the
    // no-project test shows SearchAction depends on it.
    ClassLib::Testing::RunIdle();
    Window->SearchAction->Execute();
    // Both counts at zero mean that every expected dialog and box was actually shown.
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    EXPECT_EQ(Modals->GetPendingCount(), 0);
  }
  // The texts of the hits, in the order the window keeps them.
  std::vector<std::string> Hits() {
    std::vector<std::string> Texts;
    for (TTreeNode* Node : Window->GetSearchResults())
      Texts.push_back(Node->GetText());
    return Texts;
  }
};

TEST_F(TreeSearch, EachModeSearchesItsFieldsOfTheSourceText) {
  OpenTreeProject();
  struct TCase {
    const char* Text;
    int Mode;
    std::vector<std::string> Hits;
  };
  // Each case gives the text, the mode, and the node texts expected as hits, in result order.
  const TCase Cases[] = {
      {"button", 0, {"OKButton:TButton", "CancelButton:TButton"}}, // type and identifier
      {"tbutton", 1, {}},                                          // texts only
      {"confirms", 1, {"OKButton:TButton"}},                       // a hint
      {"save", 1, {"MsgSave"}},                                    // title and message
      {"the ERRORS", 2, {"Errors"}},                               // a text list's comment
      {"errors", 0, {}},                                           // lists only by comment
      {"platte", 3, {}},                                           // translations never
      {"disk", 3, {"ErrDisk"}},
      {"main", 3, {"MainForm"}},               // identifier, label, caption
      {"Okconfirms", 3, {"OKButton:TButton"}}, // caption and hint joined
      {"TBUTTONOK", 3, {"OKButton:TButton"}},  // joined without separator
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const std::size_t Count = Case.Hits.size();
    // The message follows the count: 0 gives "No fields were found.", 1 gives "1 field was
    // found.", and 2 gives "2 fields were found.".
    Search(Case.Text, Case.Mode,
           Count == 0   ? "No fields were found."
           : Count == 1 ? "1 field was found."
                        : std::to_string(Count) + " fields were found.");
    EXPECT_EQ(Hits(), Case.Hits);
  }
}

TEST_F(TreeSearch, TheFirstHitIsSelectedAndShownAndTheHitsAreWalked) {
  OpenTreeProject();
  // The first hit is selected, and a hit inside a collapsed branch gets its parent expanded.
  Search("e", 0, "6 fields were found.");
  ASSERT_FALSE(Window->GetSearchResults().empty());
  TTreeNode* First = Window->GetSearchResults().front();
  EXPECT_EQ(First->GetText(), "FormText1");
  EXPECT_EQ(Tree()->GetSelected(), First);
  // A hit in a collapsed branch is made visible.
  TTreeNode* Deep = At({0, 0, 1, 0, 1});
  EXPECT_EQ(Window->GetSearchResultNodes().count(Deep), 1u);
  EXPECT_TRUE(At({0, 0, 1, 0})->GetExpanded());
  // The previous/next actions only show their enabled state after an idle pass, so one runs before
  // each check.
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Window->GoToPreviousSearchResultAction->GetEnabled());
  EXPECT_TRUE(Window->GoToNextSearchResultAction->GetEnabled());
  std::vector<std::string> Walked = {Tree()->GetSelected()->GetText()};
  // Steps forward until the next action turns off. The walked texts must equal Hits(), so stepping
  // follows the result order.
  while (Window->GoToNextSearchResultAction->GetEnabled()) {
    Window->GoToNextSearchResultAction->Execute();
    Walked.push_back(Tree()->GetSelected()->GetText());
    ClassLib::Testing::RunIdle();
  }
  EXPECT_EQ(Walked, Hits());
  // Going back from the last hit lands on the second to last.
  Window->GoToPreviousSearchResultAction->Execute();
  EXPECT_EQ(Tree()->GetSelected(),
            Window->GetSearchResults()[Window->GetSearchResults().size() - 2]);
  // From a node between hits, the nearest hit on either side.
  Select(At({1})); // "Text Lists", no hit
  ClassLib::Testing::RunIdle();
  // From "Text Lists", the next hit is ErrDisk below it and the previous one is NameLabel:TLabel
  // above it.
  Window->GoToNextSearchResultAction->Execute();
  EXPECT_EQ(Tree()->GetSelected()->GetText(), "ErrDisk");
  Select(At({1}));
  ClassLib::Testing::RunIdle();
  Window->GoToPreviousSearchResultAction->Execute();
  EXPECT_EQ(Tree()->GetSelected()->GetText(), "NameLabel:TLabel");
}

TEST_F(TreeSearch, NothingFoundKeepsTheSelectionAndEndsThePreviousHits) {
  OpenTreeProject();
  Search("ok", 0, "1 field was found.");
  Select(At({2}));
  // A search with no hits empties the node set, keeps the selected node and disables the clear
  // action.
  Search("nowhere", 3, "No fields were found.");
  EXPECT_TRUE(Window->GetSearchResultNodes().empty());
  EXPECT_EQ(Tree()->GetSelected(), At({2}));
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Window->ClearSearchResultAction->GetEnabled());
}

TEST_F(TreeSearch, CancelOrAnEmptyTextChangesNothing) {
  OpenTreeProject();
  Search("ok", 0, "1 field was found.");
  // An empty text expects no message and leaves the earlier hits in place; a cancelled dialog does
  // the same.
  Search("", 0, "");
  EXPECT_EQ(Hits(), std::vector<std::string>{"OKButton:TButton"});
  Modals->Expect("SearchForm", [](TCustomForm&) { Glossdesk::SearchForm->CancelBtn->Click(); });
  Window->SearchAction->Execute();
  EXPECT_EQ(Hits(), std::vector<std::string>{"OKButton:TButton"});
}

TEST_F(TreeSearch, ClearingForgetsTheHitsAndKeepsTheTreeAsItWas) {
  ClassLib::Testing::RunIdle();
  // Without an open project the search action is off.
  EXPECT_FALSE(Window->SearchAction->GetEnabled()) << "no project";
  OpenTreeProject();
  Search("name", 0, "1 field was found.");
  // The search expanded the branch holding the "name" hit. Clearing must leave that expansion as
  // it is.
  ASSERT_TRUE(At({0, 0})->GetExpanded());
  ClassLib::Testing::RunIdle();
  ASSERT_TRUE(Window->ClearSearchResultAction->GetEnabled());
  Window->ClearSearchResultAction->Execute();
  EXPECT_TRUE(Window->GetSearchResultNodes().empty());
  EXPECT_TRUE(Window->GetSearchResults().empty());
  EXPECT_TRUE(At({0, 0})->GetExpanded());
}

TEST_F(TreeSearch, AMoveAmongHitsStepsByTheTreesNewOrder) {
  OpenTreeProject();
  Search("err", 0, "2 fields were found.");
  TTreeNode* Disk = At({1, 0, 1});
  TTreeNode* Net = At({1, 0, 2});
  ASSERT_EQ(Tree()->GetSelected(), Disk);
  // The idle pass fills the node-index cache: ErrDisk before ErrNet.
  ClassLib::Testing::RunIdle();
  ASSERT_TRUE(Window->GoToNextSearchResultAction->GetEnabled());
  ASSERT_FALSE(Window->GoToPreviousSearchResultAction->GetEnabled());
  // ErrDisk moves below ErrNet and stays selected.
  Window->MoveTextDownAction->Execute();
  ASSERT_EQ(At({1, 0, 2}), Disk);
  ASSERT_EQ(Tree()->GetSelected(), Disk);
  ClassLib::Testing::RunIdle();
  EXPECT_FALSE(Window->GoToNextSearchResultAction->GetEnabled()) << "no hit below ErrDisk now";
  EXPECT_TRUE(Window->GoToPreviousSearchResultAction->GetEnabled());
  Window->GoToPreviousSearchResultAction->Execute();
  EXPECT_EQ(Tree()->GetSelected(), Net);
  ClassLib::Testing::RunIdle();
  EXPECT_TRUE(Window->GoToNextSearchResultAction->GetEnabled());
  EXPECT_FALSE(Window->GoToPreviousSearchResultAction->GetEnabled()) << "no hit above ErrNet now";
  Window->GoToNextSearchResultAction->Execute();
  EXPECT_EQ(Tree()->GetSelected(), Disk);
  // And back up: ErrDisk above ErrNet again.
  Window->MoveTextUpAction->Execute();
  ClassLib::Testing::RunIdle();
  EXPECT_TRUE(Window->GoToNextSearchResultAction->GetEnabled());
  EXPECT_FALSE(Window->GoToPreviousSearchResultAction->GetEnabled());
  Window->GoToNextSearchResultAction->Execute();
  EXPECT_EQ(Tree()->GetSelected(), Net);
}

TEST_F(TreeSearch, DeletingAHitKeepsTheOrderOfTheOthers) {
  OpenTreeProject();
  Search("e", 0, "6 fields were found.");
  std::vector<std::string> Expected = Hits();
  Expected.erase(std::find(Expected.begin(), Expected.end(), "ErrDisk"));
  // Deleting a hit removes it from both the result list and the node set, and the other hits keep
  // their order.
  Window->DeleteNode(At({1, 0, 1}));
  EXPECT_EQ(Hits(), Expected);
  EXPECT_EQ(Window->GetSearchResultNodes().size(), Expected.size());
}

TEST_F(TreeSearch, HitsOverManyRowsLeaveTheFirstHitAtTheTop) {
  // Three forms of 40 components, collapsed, the first hit in the second.
  const std::string Path = Files + "/Many.ctrprj";
  {
    Translation::TTranslationProject Project(Path, "en");
    // Form0 holds forty "Plain" labels, while Form1 and Form2 hold forty "Hit" labels each, so
    // "hit" finds 80.
    for (int Form = 0; Form < 3; ++Form) {
      Project.AddForm("Form" + std::to_string(Form));
      for (int Index = 0; Index < 40; ++Index)
        Project.GetForm(Form)->AddComponent(Translation::TComponent(
            (Form == 0 ? "Plain" : "Hit") + std::to_string(Index), "TLabel"));
    }
    Project.Close();
  }
  Open(Path);
  Search("hit", 0, "80 fields were found.");
  TTreeNode* First = At({0, 1, 3, 0});
  EXPECT_EQ(Tree()->GetSelected(), First);
  // The first hit is scrolled to the top row. Form2's component branch is expanded for its hits,
  // and Form0's stays collapsed.
  EXPECT_EQ(Tree()->GetTopItem(), First);
  EXPECT_TRUE(At({0, 2, 3})->GetExpanded());
  EXPECT_FALSE(At({0, 0})->GetExpanded()) << "no hit below it";
}

TEST_F(TreeSearch, AWindowWithHitsRestsWithoutTimersOrIdlePasses) {
  OpenTreeProject();
  Search("e", 0, "6 fields were found.");
  // Lets the work started by the search finish, so the stretch that follows counts only what the
  // resting window does.
  TestSupport::SettleIdle(*App); // what the search set off
  const TestSupport::TIdleStretchCount Counted = TestSupport::RunIdleStretch(*App, 500);
  EXPECT_EQ(Counted.TimerEvents, 0);
  EXPECT_EQ(Counted.IdlePasses, 0);
  ASSERT_TRUE(Window->GoToNextSearchResultAction->GetEnabled());
  // A key is news: the hit commands follow the selection to the last node,
  // which is no hit.
  Tree()->SetFocus();
  // End selects the last node, MsgQuit, which is no hit. With the key delivered, the actions
  // follow without a timer: next turns off and previous turns on.
  ClassLib::Testing::PressKey(Window, VK_END);
  TestSupport::SettleIdle(*App);
  EXPECT_EQ(Tree()->GetSelected()->GetText(), "MsgQuit");
  EXPECT_FALSE(Window->GoToNextSearchResultAction->GetEnabled());
  EXPECT_TRUE(Window->GoToPreviousSearchResultAction->GetEnabled());
}

} // namespace
} // namespace MainWindowTests
