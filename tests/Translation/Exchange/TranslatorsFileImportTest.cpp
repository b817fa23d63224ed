// The import of a returned translator's file: what reaches the project's
// items and what does not, how items are matched, and the language.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "tests/Translation/Exchange/TranslatorsFileFixture.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace TranslatorsFileTests;
using Translation::TranslatorsFile::ExportTranslatorsFile;
using Translation::TranslatorsFile::ImportTranslatorsFile;

namespace {

// The sample project and a translator's file exported from it for Language.
class TranslatorsFileImport : public ::testing::Test {
protected:
  // Folder, Sample and Project are initialized in their order of declaration, so the scratch
  // folder exists before the sample project is built in it, and Sample's project exists before
  // Project is bound to it.
  TranslatorsFileImport() : Sample(Folder / "p.ctrprj"), Project(*Sample.Project) {}

  // Writes the translator's file for Language and reopens it from disk as a separate project in
  // File, so a test's edits reach the file side only. A second call replaces File, and the
  // returned reference is valid only until then.
  TTranslationProject& Export(const std::string& Language) {
    EXPECT_TRUE(ExportTranslatorsFile(Language, Project, Folder / "t.ctrf"));
    File = std::make_unique<TTranslationProject>(Folder / "t.ctrf");
    return *File;
  }
  // Needs a call to Export first, since it reads the file held in File.
  void Import() { ImportTranslatorsFile(Project, *File); }
  // Saves the project and starts afresh from unmodified.
  void Settle() {
    Project.Close();
    // Clearing after Close lets the next IsModified check see only what happens afterwards.
    Project.ClearModified();
  }

  // Declared first because Sample's path lies inside it.
  TestSupport::TScratchFolder Folder;
  TSampleProject Sample;
  TTranslationProject& Project;
  // Holds the reopened export and keeps it alive until the next Export or the end of the test.
  std::unique_ptr<TTranslationProject> File;
};

// Each of the six items in the file, in both forms and the project's own lists, gets new German
// values, and each must come through to the same item of the project.
TEST_F(TranslatorsFileImport, SecondLanguageValuesNotesAndVersionsArrive) {
  TTranslationProject& F = Export("de");
  Main(F)->SetCaption("de", "Hauptfenster");
  Main(F)->SetNote("de", "neu");
  Main(F)->SetVersion("de", 7);
  OKBtn(F)->SetCaption("de", "Jawohl");
  OKBtn(F)->SetHint("de", "Schliessen\nbitte");
  OKBtn(F)->SetNote("de", "kurz");
  OKBtn(F)->SetVersion("de", 8);
  Greeting(F)->SetText("de", "Guten Tag");
  Greeting(F)->SetNote("de", "formal");
  Greeting(F)->SetVersion("de", 9);
  Saved(F)->SetTitle("de", "Fertig");
  Saved(F)->SetMessage("de", "Alles\ngespeichert.");
  Saved(F)->SetNote("de", "n");
  Saved(F)->SetVersion("de", 10);
  Hello(F)->SetText("de", "Servus");
  Hello(F)->SetVersion("de", 11);
  NoFile(F)->SetTitle("de", "Fehler");
  NoFile(F)->SetMessage("de", "Keine Datei.");
  NoFile(F)->SetVersion("de", 12);
  Import();

  TTranslationProject& P = Project;
  EXPECT_EQ(Main(P)->GetCaption("de"), "Hauptfenster");
  EXPECT_EQ(Main(P)->GetNote("de"), "neu");
  EXPECT_EQ(Main(P)->GetVersion("de"), 7);
  EXPECT_EQ(OKBtn(P)->GetCaption("de").Get(), "Jawohl");
  // The newline the file's hint holds comes back as CR LF in the project, as does the message's at
  // 347.
  EXPECT_EQ(OKBtn(P)->GetHint("de").Get(), "Schliessen\r\nbitte");
  EXPECT_EQ(OKBtn(P)->GetNote("de").Get(), "kurz");
  EXPECT_EQ(OKBtn(P)->GetVersion("de"), 8);
  EXPECT_EQ(Greeting(P)->GetText("de").Get(), "Guten Tag");
  EXPECT_EQ(Greeting(P)->GetNote("de").Get(), "formal");
  EXPECT_EQ(Greeting(P)->GetVersion("de"), 9);
  EXPECT_EQ(Saved(P)->GetTitle("de").Get(), "Fertig");
  EXPECT_EQ(Saved(P)->GetMessage("de").Get(), "Alles\r\ngespeichert.");
  EXPECT_EQ(Saved(P)->GetNote("de").Get(), "n");
  EXPECT_EQ(Saved(P)->GetVersion("de"), 10);
  EXPECT_EQ(Hello(P)->GetText("de").Get(), "Servus");
  EXPECT_EQ(Hello(P)->GetVersion("de"), 11);
  EXPECT_EQ(NoFile(P)->GetTitle("de").Get(), "Fehler");
  EXPECT_EQ(NoFile(P)->GetMessage("de").Get(), "Keine Datei.");
  EXPECT_EQ(NoFile(P)->GetVersion("de"), 12);
  // German is already a project language, so the import adds none.
  EXPECT_EQ(P.LanguageCount(), 2);
  EXPECT_TRUE(P.IsModified());
}

// Nothing but the second language's values, notes and versions is read.
TEST_F(TranslatorsFileImport, NothingElseOfTheFileIsTaken) {
  // Every edit here is to a label, a source value, the third language, a flag, an image or a link,
  // none of which the import reads.
  TTranslationProject& F = Export("de");
  F.SetLabel("Translator's label");
  Main(F)->SetLabel("changed");
  Main(F)->SetCaption("", "changed");
  Main(F)->SetCaption("fr", "changed");
  OKBtn(F)->SetCaption("", "changed");
  OKBtn(F)->SetComment("changed");
  OKBtn(F)->SetEnabled(false);
  // -1 clears the image in the file, and clears the link on the next line, yet the project keeps
  // M2 and its link.
  OKBtn(F)->SetImage(-1);
  OKBtn(F)->SetLink(-1);
  Greeting(F)->SetText("", "changed");
  Greeting(F)->SetVersion("", 99);
  Greeting(F)->SetLabel("changed");
  Saved(F)->SetTitle("fr", "changed");
  NoFile(F)->SetMessageLink(-1);
  Import();

  TTranslationProject& P = Project;
  EXPECT_EQ(P.GetLabel().Get(), "Demo application");
  EXPECT_EQ(Main(P)->GetLabel(), "Main window");
  EXPECT_EQ(Main(P)->GetCaption(""), "Main window");
  EXPECT_EQ(Main(P)->GetCaption("fr"), "Principal");
  EXPECT_EQ(OKBtn(P)->GetCaption("").Get(), "OK");
  EXPECT_EQ(OKBtn(P)->GetComment().Get(), "Default button");
  EXPECT_TRUE(OKBtn(P)->GetEnabled());
  EXPECT_EQ(OKBtn(P)->GetImage(), Sample.M2);
  EXPECT_TRUE(OKBtn(P)->HasLink());
  EXPECT_EQ(Greeting(P)->GetText("").Get(), "Hello there");
  EXPECT_EQ(Greeting(P)->GetVersion(""), 1);
  EXPECT_EQ(Greeting(P)->GetLabel().Get(), "");
  EXPECT_EQ(Saved(P)->GetTitle("fr").Get(), "");
  EXPECT_TRUE(NoFile(P)->HasMessageLink());
  // The values of the language itself come back as they went.
  EXPECT_EQ(OKBtn(P)->GetCaption("de").Get(), "Gut");
  // The sample set Greeting's German version to 1. The file sent it back unchanged, so it stays 1.
  EXPECT_EQ(Greeting(P)->GetVersion("de"), 1);
}

// Every value is set as the file has it: an emptied translation removes the
// project's, a lower version replaces a higher one.
TEST_F(TranslatorsFileImport, ValuesAndVersionsAreSetUnconditionally) {
  // Both the empty values and the lower versions are taken as they stand.
  TTranslationProject& F = Export("de");
  Greeting(F)->SetText("de", "");
  Greeting(F)->SetNote("de", "");
  // 0 is below the project's 1, and at the next line OK's 1 is below its 3. Both replace the
  // project's versions without a comparison.
  Greeting(F)->SetVersion("de", 0);
  OKBtn(F)->SetVersion("de", 1);
  Import();
  EXPECT_EQ(Greeting(Project)->GetText("de").Get(), "");
  EXPECT_EQ(Greeting(Project)->GetNote("de").Get(), "");
  EXPECT_EQ(Greeting(Project)->GetVersion("de"), 0);
  EXPECT_EQ(OKBtn(Project)->GetVersion("de"), 1);
}

TEST_F(TranslatorsFileImport, MissingLanguageIsAddedFirst) {
  // Italian is not among the project's languages (de, fr).
  TTranslationProject& F = Export("it");
  Greeting(F)->SetText("it", "Ciao");
  Greeting(F)->SetVersion("it", 1);
  Import();
  // The new language is appended after de at 0 and fr at 1, so it sits at index 2.
  ASSERT_EQ(Project.LanguageCount(), 3);
  EXPECT_EQ(Project.GetLanguage(2), "it");
  // The lookup with "IT" finds the language stored as "it", so reading ignores the case of the
  // code.
  EXPECT_EQ(Greeting(Project)->GetText("IT").Get(), "Ciao");
  EXPECT_EQ(Greeting(Project)->GetVersion("it"), 1);
}

TEST_F(TranslatorsFileImport, LanguageInOtherCaseCountsAsPresent) {
  // The file keeps the code as written. The import finds the project's "de" regardless, so the
  // count stays 2 and the stored spelling stays lower case.
  TTranslationProject& F = Export("DE");
  EXPECT_EQ(F.GetSecondLanguage(), "DE");
  Greeting(F)->SetText("DE", "Moin");
  Import();
  EXPECT_EQ(Project.LanguageCount(), 2);
  EXPECT_EQ(Project.GetLanguage(0), "de");
  EXPECT_EQ(Greeting(Project)->GetText("de").Get(), "Moin");
}

// Forms and components match without regard to case, texts and messages
// with regard to it; what has no counterpart is passed over.
TEST_F(TranslatorsFileImport, Matching) {
  // Each item is recased on the file side only. The form and component still take the new values,
  // while the text and message keep the sample's German.
  TTranslationProject& F = Export("de");
  Recase(Main(F), "MAINFORM");
  Main(F)->SetCaption("de", "by form");
  Recase(OKBtn(F), "okbtn");
  OKBtn(F)->SetCaption("de", "by component");
  Recase(Greeting(F), "GREETING");
  Greeting(F)->SetText("de", "by text");
  Recase(Saved(F), "SAVED");
  Saved(F)->SetTitle("de", "by message");
  Import();
  EXPECT_EQ(Main(Project)->GetCaption("de"), "by form");
  EXPECT_EQ(OKBtn(Project)->GetCaption("de").Get(), "by component");
  EXPECT_EQ(Greeting(Project)->GetText("de").Get(), "Hallo");
  EXPECT_EQ(Saved(Project)->GetTitle("de").Get(), "Gespeichert");
}

TEST_F(TranslatorsFileImport, ItemsWithoutCounterpartArePassedOver) {
  TTranslationProject& F = Export("de");
  // A form the project lacks: nothing of it, though its text has the ID of
  // a text of the project's own lists.
  F.GetTextList(0)->Erase(0);
  TFormPointer Extra = AddForm(F, "ExtraForm");
  // This OKBtn belongs to a form the project lacks, so MainForm's OKBtn keeps "Gut".
  AddComponent(Extra, "OKBtn")->SetCaption("de", "extra");
  AddText(Extra->AddTextList(), "Hello")->SetText("de", "extra");
  // A text of the file's own lists that the project keeps in a form, and a
  // message of a form that the project keeps in its own lists.
  Main(F)->GetTextList(0)->Erase(0);
  // After the erase, Greeting exists in the file only in its own lists, while the project keeps it
  // in MainForm. It is unmatched, so "Hallo" stays.
  AddText(F.AddTextList(), "Greeting")->SetText("de", "misplaced");
  F.GetMessageList(0)->Erase(0);
  // NoFile is moved the other way, into MainForm's list, and the project's NoFile keeps its empty
  // German title.
  AddMessage(Main(F)->GetMessageList(0), "NoFile")->SetTitle("de", "misplaced");
  // A component the project's form lacks.
  AddComponent(Main(F), "NewBtn")->SetCaption("de", "new");
  Import();
  // Neither ExtraForm nor NewBtn is added to the project.
  EXPECT_EQ(Project.FormCount(), 2);
  EXPECT_EQ(OKBtn(Project)->GetCaption("de").Get(), "Gut");
  EXPECT_EQ(Hello(Project)->GetText("de").Get(), "Hallo!");
  EXPECT_EQ(Greeting(Project)->GetText("de").Get(), "Hallo");
  EXPECT_EQ(NoFile(Project)->GetTitle("de").Get(), "");
  EXPECT_EQ(Main(Project)->ComponentCount(), 2);
  EXPECT_FALSE(Main(Project)->ContainsComponent("NewBtn"));
}

TEST_F(TranslatorsFileImport, TextMovedToAnotherListOfTheFormStillMatches) {
  TTranslationProject& F = Export("de");
  Greeting(F)->SetText("de", "moved");
  // The copy is taken before the erase. The text survives its removal from list 0 and goes into a
  // new list 1, while the file still holds Greeting in list 0.
  const TText Moved(*Greeting(Project));
  Main(Project)->GetTextList(0)->Erase(0);
  Main(Project)->AddTextList()->Add(Moved);
  Import();
  // The match is found by ID across the form's lists, not by the list's position.
  EXPECT_EQ(Main(Project)->GetTextList(1)->Get(0)->GetText("de").Get(), "moved");
}

TEST_F(TranslatorsFileImport, ImportingAgainModifiesTheProjectAgain) {
  TTranslationProject& F = Export("de");
  Greeting(F)->SetText("de", "again");
  Import();
  // Clears the modified flag, so the second import of identical values is the only thing that can
  // set it again.
  Settle();
  ASSERT_FALSE(Project.IsModified());
  Import();
  // Setting values equal to the current ones still counts as a change, because the import sets
  // values unconditionally.
  EXPECT_TRUE(Project.IsModified());
  EXPECT_EQ(Greeting(Project)->GetText("de").Get(), "again");
}

TEST_F(TranslatorsFileImport, FileWithoutListsChangesOnlyForms) {
  // A file made directly with default "en" and second "de" and no lists at all. The ID "Demo"
  // matches the project, as the import requires.
  TTranslationProject Bare(Folder / "bare.ctrf", "en", "de");
  Bare.SetID("Demo");
  AddForm(Bare, "AboutForm")->SetCaption("de", "Info");
  ImportTranslatorsFile(Project, Bare);
  // AboutForm is form 1 of the project.
  EXPECT_EQ(Project.GetForm(1)->GetCaption("de"), "Info");
  EXPECT_EQ(Hello(Project)->GetText("de").Get(), "Hallo!");
}

TEST_F(TranslatorsFileImport, FilesOfDifferentProjectsAreABrokenPrecondition) {
  TTranslationProject& F = Export("de");
  // Only the file's ID changes, which breaks the import's precondition that both IDs are equal.
  F.SetID("Other");
  EXPECT_INVARIANT(Import(), "TranslationProject.GetID()==TranslatorsFile.GetID()",
                   "Files doesn't have a matching identifier.");
  EXPECT_EQ(Project.LanguageCount(), 2);
}

TEST_F(TranslatorsFileImport, StepsAreTracedUnderTheirNames) {
  // The export runs before the mark, so its traced calls fall outside what TracedSince returns.
  Export("de");
  MarkTrace("ImportMark");
  Import();
  const std::vector<std::string> Names = TracedSince("ImportMark");
  ASSERT_FALSE(Names.empty());
  // The first entry after the mark is the outer import call itself.
  EXPECT_EQ(Names.front(), "ImportTranslatorsFile");
  // Each step need only appear at least once, in any order. Template steps are traced under their
  // names with the template parameter as written.
  for (const char* Step : {"ImportForm", "ImportComponent", "ImportTextList", "ImportMessageList",
                           "BuildTextMap<TContainer>", "BuildMessageMap<TContainer>"})
    EXPECT_NE(std::find(Names.begin(), Names.end(), Step), Names.end()) << Step;
}

} // namespace
