#include <gtest/gtest.h>

#include <QAccessible>

#include <string>
#include <vector>

#include "Glossdesk/Forms/SearchGUI.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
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

// A screen reader hears the four choices as radio buttons of one named
// group: radio buttons by their role, in their order in the group "Search
// in" (the second "2 of 4"), exactly one of them checked; and the keys move
// as the reader hears them: Tab reaches the group at its checked choice and
// skips the others, between the field and the buttons, the arrows step
// round the group's choices and check the one they reach.
TEST_F(SearchDialog, TheChoicesAreRadioButtonsOfOneGroupForScreenReadersAndKeys) {
  const std::vector<TRadioButton*> Choices = {Form->SearchIDRB, Form->SearchTextRB,
                                              Form->SearchCommentRB, Form->SearchAllRB};
  // What a screen reader is told of the choices: each role and place in the
  // group, and which one is checked.
  const auto Heard = [&] {
    std::string Checked;
    for (std::size_t Place = 0; Place < Choices.size(); ++Place) {
      TRadioButton* Choice = Choices[Place];
      QAccessibleInterface* Told = QAccessible::queryAccessibleInterface(WidgetOf(Choice));
      EXPECT_NE(Told, nullptr);
      if (Told == nullptr)
        return std::string();
      EXPECT_EQ(Told->role(), QAccessible::RadioButton) << Choice->GetName();
      EXPECT_TRUE(Told->state().checkable);
      QAccessibleInterface* Group = Told->parent();
      EXPECT_EQ(Group->role(), QAccessible::Grouping);
      EXPECT_EQ(Group->text(QAccessible::Name).toStdString(), "Search in");
      EXPECT_EQ(Group->childCount(), 4);
      EXPECT_EQ(Group->indexOfChild(Told), static_cast<int>(Place));
      Checked += Told->state().checked ? 'x' : '-';
    }
    return Checked;
  };
  // The dialog's parts in the order a reader walks them: the field, the
  // group, the buttons.
  const auto Place = [&](TControl* Control) {
    return QAccessible::queryAccessibleInterface(WidgetOf(Form))
        ->indexOfChild(QAccessible::queryAccessibleInterface(WidgetOf(Control)));
  };
  EXPECT_LT(Place(Form->SearchCB), Place(Form->SearchInPanel));
  EXPECT_LT(Place(Form->SearchInPanel), Place(Form->OKBtn));
  EXPECT_LT(Place(Form->OKBtn), Place(Form->CancelBtn));
  struct TStep {
    WORD Key;
    TShiftState Shift;
    TWinControl* Focus;
    const char* Checked;
  };
  const TStep Steps[] = {
      {VK_TAB, {}, Form->SearchIDRB, "x---"},
      {VK_DOWN, {}, Form->SearchTextRB, "-x--"},
      {VK_DOWN, {}, Form->SearchCommentRB, "--x-"},
      {VK_DOWN, {}, Form->SearchAllRB, "---x"},
      {VK_DOWN, {}, Form->SearchIDRB, "x---"},
      {VK_UP, {}, Form->SearchAllRB, "---x"},
      {VK_TAB, {}, Form->OKBtn, "---x"},
      {VK_TAB, {}, Form->CancelBtn, "---x"},
      {VK_TAB, {}, Form->SearchCB, "---x"},
      {VK_TAB, {}, Form->SearchAllRB, "---x"},
      {VK_UP, {}, Form->SearchCommentRB, "--x-"},
      {VK_UP, {}, Form->SearchTextRB, "-x--"},
      {VK_TAB, {ssShift}, Form->SearchCB, "-x--"},
      {VK_TAB, {ssShift}, Form->CancelBtn, "-x--"},
      {VK_TAB, {ssShift}, Form->OKBtn, "-x--"},
      {VK_TAB, {ssShift}, Form->SearchTextRB, "-x--"},
  };
  Modals->Expect("SearchForm", [&](TCustomForm& Shown) {
    EXPECT_EQ(Heard(), "x---");
    for (const TStep& Step : Steps) {
      SCOPED_TRACE(std::to_string(&Step - Steps));
      Testing::PressKey(&Shown, Step.Key, Step.Shift);
      EXPECT_EQ(Shown.GetActiveControl(), Step.Focus);
      EXPECT_EQ(Heard(), Step.Checked);
    }
    Testing::PressKey(&Shown, VK_RETURN);
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(Form->GetSearchMode(), 1);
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
