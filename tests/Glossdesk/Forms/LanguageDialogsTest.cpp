/*
 * Tests the three language dialogs: choosing the default language, adding one, and choosing the
 * language to export. Each dialog test hands Modals->Expect a callback for the named form, which
 * checks the dialog while it is modal and then ends it by a key or a button; ShowModal's result
 * and GetLanguage are checked afterwards. Boxes scripts the warnings the add dialog raises, in
 * order. The free functions FillLanguageComboBox and GetComboBoxLanguage are tested directly on
 * the default language form's combo box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Glossdesk/Forms/AddLangGUI.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Include/Cpp/Language/LanguageCodes.h"
#include "tests/Glossdesk/Forms/DialogTest.h"
#include "tests/support/FatalStandIn.h"

using namespace ClassLib;
using namespace Glossdesk;
using TestSupport::TOwned;

namespace {

using LanguageDialogs = DialogTest::TDialogTest;

// Linear search of the combo box's item texts; -1 when Name is absent, otherwise its position,
// e.g. "German" in {"Danish", "German"} gives 1.
int IndexOfName(TComboBox* ComboBox, const std::string& Name) {
  const std::vector<std::string> Names = DialogTest::TDialogTest::Items(ComboBox->GetItems());
  const auto Found = std::find(Names.begin(), Names.end(), Name);
  return Found == Names.end() ? -1 : static_cast<int>(Found - Names.begin());
}

TEST_F(LanguageDialogs, TheComboBoxHoldsEveryNameSortedAndSelectsTheCodesIgnoringCase) {
  TOwned<TSelectDefaultLangForm> Form(new TSelectDefaultLangForm());
  const std::vector<std::string> Names = Items(Form->LangCB->GetItems());
  ASSERT_EQ(Names.size(), 137u);
  EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
  struct TCase {
    std::string Code;
    std::string Selected;
  };
  // A code selects its name whatever its case ("De" selects German); an unknown or empty code
  // falls back to the first name in the sorted list.
  for (const TCase& Case : std::vector<TCase>{{"EN", "English"},
                                              {"en", "English"},
                                              {"De", "German"},
                                              {"fr", "French"},
                                              {"XX", Names.front()},
                                              {"", Names.front()}}) {
    SCOPED_TRACE(Case.Code);
    FillLanguageComboBox(Form->LangCB, Case.Code);
    // The combo box is filled again on each pass, so the steady count shows that a fill replaces
    // the items rather than appending to them.
    EXPECT_EQ(Form->LangCB->GetItems()->GetCount(), 137);
    EXPECT_EQ(Form->LangCB->GetText(), Case.Selected);
  }
  // Every name reads back as the code whose name it is.
  for (int Index = 0; Index < 137; ++Index)
    EXPECT_EQ(LanguageCodes::GetLanguageName(GetComboBoxLanguage(Form->LangCB, Index)).Get(),
              Names[static_cast<std::size_t>(Index)]);
}

TEST_F(LanguageDialogs, TheDefaultLanguageDialogOffersEnglishAndReturnsTheChoice) {
  struct TCase {
    std::string Pick; // empty: keep the preselection
    WORD Key;
    int Result;
    std::string Language;
  };
  // An empty Pick keeps the English preselection, so Enter yields "EN". Escape yields mrCancel,
  // and the language is then not checked.
  for (const TCase& Case : std::vector<TCase>{{"", VK_RETURN, mrOk, "EN"},
                                              {"Japanese", VK_RETURN, mrOk, "JA"},
                                              {"German", VK_ESCAPE, mrCancel, ""}}) {
    SCOPED_TRACE(Case.Pick);
    TOwned<TSelectDefaultLangForm> Form(new TSelectDefaultLangForm());
    // The dialog is made without an owner, so TOwned alone frees it.
    EXPECT_EQ(Form->GetOwner(), nullptr);
    Modals->Expect("SelectDefaultLangForm", [&](TCustomForm& Shown) {
      EXPECT_EQ(Shown.GetCaption(), "Select Default Language");
      EXPECT_EQ(Shown.GetClientWidth(), 283);
      EXPECT_EQ(Shown.GetClientHeight(), 102);
      EXPECT_EQ(Shown.GetActiveControl(), Form->LangCB);
      EXPECT_EQ(Form->LangCB->GetText(), "English");
      if (!Case.Pick.empty())
        Form->LangCB->SetItemIndex(IndexOfName(Form->LangCB, Case.Pick));
      Testing::PressKey(&Shown, Case.Key);
    });
    EXPECT_EQ(Form->ShowModal(), Case.Result);
    if (Case.Result == mrOk) {
      EXPECT_EQ(Form->GetLanguage(), Case.Language);
    }
  }
}

TEST_F(LanguageDialogs, AddingALanguageTheProjectHoldsWarnsAndKeepsTheDialogOpen) {
  // Default language EN plus one further language DE, so both English and German must be refused.
  Translation::TTranslationProject& Project = MakeProject("EN", {"DE"});
  TOwned<TAddLangForm> Form(new TAddLangForm(Project));
  Boxes
      ->Expect("Invalid Selection", "The language 'English' already exists in the project.",
               Utils::IDOK)
      .Expect("Invalid Selection", "The language 'German' already exists in the project.",
              Utils::IDOK);
  Modals->Expect("AddLangForm", [&](TCustomForm& Shown) {
    EXPECT_EQ(Shown.GetCaption(), "Add Language");
    EXPECT_EQ(Form->Label->GetCaption(), "Select language to add:");
    EXPECT_EQ(Form->LangCB->GetText(), "English");
    // The default language, then a further one: each refused, the dialog stays.
    Form->OKBtn->Click();
    // A refused choice leaves the modal result at mrNone, which keeps the dialog open.
    EXPECT_EQ(Shown.GetModalResult(), mrNone);
    Form->LangCB->SetItemIndex(IndexOfName(Form->LangCB, "German"));
    Testing::PressKey(&Shown, VK_RETURN);
    EXPECT_EQ(Shown.GetModalResult(), mrNone);
    // Both scripted warnings have been shown by now, in the order Boxes expects them.
    EXPECT_EQ(Boxes->GetShown().size(), 2u);
    Form->LangCB->SetItemIndex(IndexOfName(Form->LangCB, "French"));
    Form->OKBtn->Click();
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(Form->GetLanguage(), "FR");
  // The dialog only reports the choice; the project still holds one further language.
  EXPECT_EQ(Project.LanguageCount(), 1);
}

TEST_F(LanguageDialogs, ALowerCaseDefaultLanguageIsStillRefused) {
  // The default code is stored in lower case, yet German is still found to be in the project, so
  // the comparison ignores case.
  Translation::TTranslationProject& Project = MakeProject("de", {});
  TOwned<TAddLangForm> Form(new TAddLangForm(Project));
  Boxes->Expect("Invalid Selection", "The language 'German' already exists in the project.",
                Utils::IDOK);
  Modals->Expect("AddLangForm", [&](TCustomForm& Shown) {
    Form->LangCB->SetItemIndex(IndexOfName(Form->LangCB, "German"));
    Form->OKBtn->Click();
    EXPECT_EQ(Shown.GetModalResult(), mrNone);
    Testing::PressKey(&Shown, VK_ESCAPE);
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(LanguageDialogs, TheExportDialogListsTheFurtherLanguagesInTheProjectsOrder) {
  Translation::TTranslationProject& Project = MakeProject("EN", {"DE", "FR", "ES"});
  struct TCase {
    int Pick; // -1: keep the preselection
    int Result;
    std::string Language;
  };
  for (const TCase& Case :
       std::vector<TCase>{{-1, mrOk, "DE"}, {2, mrOk, "ES"}, {1, mrCancel, ""}}) {
    TOwned<TSelectExportLangForm> Form(new TSelectExportLangForm(Project));
    Modals->Expect("SelectExportLangForm", [&](TCustomForm& Shown) {
      EXPECT_EQ(Shown.GetCaption(), "Export Translator's File");
      // Only the further languages are listed, without the default English, and in the order the
      // project holds them rather than sorted.
      EXPECT_EQ(Items(Form->LanguagesLB->GetItems()),
                (std::vector<std::string>{"German", "French", "Spanish"}));
      EXPECT_EQ(Form->LanguagesLB->GetItemIndex(), 0);
      // The buttons come first in the tab order, the list last.
      EXPECT_EQ(Shown.GetActiveControl(), Form->OKBtn);
      if (Case.Pick >= 0)
        Form->LanguagesLB->SetItemIndex(Case.Pick);
      (Case.Result == mrOk ? Form->OKBtn : Form->CancelBtn)->Click();
    });
    EXPECT_EQ(Form->ShowModal(), Case.Result);
    if (Case.Result == mrOk) {
      EXPECT_EQ(Form->GetLanguage(), Case.Language);
    }
  }
}

TEST_F(LanguageDialogs, WithNothingSelectedTheExportDialogTakesTheFirstLanguage) {
  Translation::TTranslationProject& Project = MakeProject("EN", {"IT", "NL"});
  TOwned<TSelectExportLangForm> Form(new TSelectExportLangForm(Project));
  // With no selection, GetLanguage falls back to the first language and selects it again.
  Form->LanguagesLB->SetItemIndex(-1);
  EXPECT_EQ(Form->GetLanguage(), "IT");
  EXPECT_EQ(Form->LanguagesLB->GetItemIndex(), 0);
}

TEST_F(LanguageDialogs, TheExportDialogOfAProjectWithoutFurtherLanguagesIsABrokenPrecondition) {
  Translation::TTranslationProject& Project = MakeProject("EN", {});
  // A project without further languages breaks the constructor's invariant; the expected text is
  // quoted exactly as the code raises it.
  EXPECT_INVARIANT(TOwned<TSelectExportLangForm>(new TSelectExportLangForm(Project)),
                   "MTranslationProject.LanguageCount()>0",
                   "No lanuages has been added to the project.");
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TSelectExportLangForm::TSelectExportLangForm");
  EXPECT_EQ(TestSupport::LastFatalCall().File, "Glossdesk/Forms/SelectExportLangGUI");
  // The failed construction leaves no form registered with Screen.
  EXPECT_EQ(Screen->GetFormCount(), 0);
}

} // namespace
