#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Glossdesk/Forms/SearchGUI.h"
#include "tests/Glossdesk/Forms/DialogTest.h"

using namespace ClassLib;
using namespace Glossdesk;

namespace {

class SearchDialog : public DialogTest::TDialogTest {
protected:
  void SetUp() override {
    TDialogTest::SetUp();
    // As the program makes it: once, owned by the application.
    App->CreateForm(Form);
  }

  // Shows the dialog, types Text into the search field and presses Key.
  int Search(const std::string& Text, WORD Key = VK_RETURN, TRadioButton* Mode = nullptr) {
    Modals->Expect("SearchForm", [&](TCustomForm& Shown) {
      EXPECT_EQ(Shown.GetActiveControl(), Form->SearchCB);
      Form->SearchCB->SetText(Text);
      if (Mode != nullptr)
        Mode->SetChecked(true);
      Testing::PressKey(&Shown, Key);
    });
    return Form->ShowModal();
  }

  TSearchForm* Form = nullptr;
};

TEST_F(SearchDialog, TheDesignAsTheUserFindsIt) {
  EXPECT_EQ(Form->GetCaption(), "Search");
  EXPECT_EQ(Form->GetClientWidth(), 228);
  EXPECT_EQ(Form->GetClientHeight(), 158);
  EXPECT_EQ(Form->SearchCB->GetStyle(), csDropDown);
  EXPECT_TRUE(Form->SearchIDRB->GetChecked());
  EXPECT_EQ(Form->GetSearchMode(), 0);
  EXPECT_EQ(Form->SearchCB->GetItems()->GetCount(), 0);
}

struct THistoryCase {
  const char* Name;
  std::vector<std::string> Searches;
  std::vector<std::string> History;
};

class SearchHistory : public SearchDialog, public ::testing::WithParamInterface<THistoryCase> {};

TEST_P(SearchHistory, KeepsTheNewestFirstAndDropsOnlyARepetition) {
  for (const std::string& Text : GetParam().Searches) {
    EXPECT_EQ(Search(Text), mrOk);
    // The caller searches for the text as typed, blanks and all.
    EXPECT_EQ(Form->GetSearchText(), Text);
  }
  EXPECT_EQ(Items(Form->SearchCB->GetItems()), GetParam().History);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchHistory,
    ::testing::Values(THistoryCase{"OneText", {"Caption"}, {"Caption"}},
                      THistoryCase{"TheSameTwice", {"A", "A"}, {"A"}},
                      THistoryCase{"AnOlderTextAgain", {"A", "B", "A"}, {"A", "B", "A"}},
                      THistoryCase{"LetterCaseCounts", {"a", "A"}, {"A", "a"}},
                      THistoryCase{"BlanksOnly", {"   ", "\t"}, {}},
                      THistoryCase{"ATrailingBlankIsKept", {"x ", "x"}, {"x", "x "}},
                      THistoryCase{"ABlankBetween", {"A", " ", "A"}, {"A"}}),
    [](const ::testing::TestParamInfo<THistoryCase>& Info) {
      return std::string(Info.param.Name);
    });

TEST_F(SearchDialog, EachRadioButtonIsItsModeAndTheModeStaysForTheNextSearch) {
  const std::vector<TRadioButton*> Buttons = {Form->SearchIDRB, Form->SearchTextRB,
                                              Form->SearchCommentRB, Form->SearchAllRB};
  for (int Mode = 0; Mode < 4; ++Mode) {
    SCOPED_TRACE(Mode);
    EXPECT_EQ(Search("text", VK_RETURN, Buttons[static_cast<std::size_t>(Mode)]), mrOk);
    EXPECT_EQ(Form->GetSearchMode(), Mode);
    for (TRadioButton* Button : Buttons)
      EXPECT_EQ(Button->GetChecked(), Button == Buttons[static_cast<std::size_t>(Mode)]);
    // Shown again, the dialog still has the mode; a cancel keeps it too.
    EXPECT_EQ(Search("other", VK_ESCAPE), mrCancel);
    EXPECT_EQ(Form->GetSearchMode(), Mode);
  }
}

TEST_F(SearchDialog, CancelRecordsNothing) {
  EXPECT_EQ(Search("kept"), mrOk);
  EXPECT_EQ(Search("dropped", VK_ESCAPE), mrCancel);
  Modals->Expect("SearchForm", [&](TCustomForm& Shown) { Form->CancelBtn->Click(); });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_EQ(Items(Form->SearchCB->GetItems()), std::vector<std::string>{"kept"});
}

TEST_F(SearchDialog, TheFieldTakesTheFocusEachTimeTheDialogShows) {
  Modals->Expect("SearchForm", [&](TCustomForm& Shown) {
    Shown.FocusControl(Form->OKBtn);
    Form->OKBtn->Click();
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(Search("again"), mrOk);
}

} // namespace
