// A translator's file from export to import, through files on disk as the
// editor and the translator use them; and returned files that are refused
// when they are opened.
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "tests/Translation/Exchange/TranslatorsFileFixture.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace TranslatorsFileTests;
using namespace Translation::TranslatorsFile;

namespace {

// The tests the editor makes of a returned file before it opens it.
void ExpectAcceptable(const std::string& Path) {
  EXPECT_TRUE(TTranslationProject::IsTranslatorsFile(Path));
  EXPECT_TRUE(TTranslationProject::CompatibleTranslationProjectVersion(Path));
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Path));
  EXPECT_NE(TTranslationProject::GetFileState(Path), Translation::INVALID);
}

// What the translator does in the file: new German values, each edit
// raising the item's German version by one as the editor does.
void Translate(TTranslationProject& File) {
  TFormPointer Main = File.GetForm(0);
  Main->SetCaption("de", "Hauptfenster");
  Main->SetVersion("de", Main->GetVersion("de") + 1);
  TComponentPointer OK = Main->GetComponent(0);
  OK->SetCaption("de", "Okay");
  OK->SetHint("de", "Schliesst das Fenster");
  OK->SetVersion("de", OK->GetVersion("de") + 1);
  TComponentPointer Memo = Main->GetComponent(1);
  Memo->SetCaption("de", "Erste Zeile\nZweite Zeile");
  Memo->SetVersion("de", Memo->GetVersion("de") + 1);
  TTextPointer Greeting = Main->GetTextList(0)->Get(0);
  Greeting->SetText("de", "Guten Tag");
  Greeting->SetNote("de", "");
  Greeting->SetVersion("de", Greeting->GetVersion("de") + 1);
  TMessagePointer NoFile = File.GetMessageList(0)->Get(0);
  NoFile->SetTitle("de", "Fehler");
  NoFile->SetMessage("de", "Keine Datei.");
  NoFile->SetNote("de", "from the translator");
  NoFile->SetVersion("de", NoFile->GetVersion("de") + 1);
}

void ExpectTranslated(TTranslationProject& Project) {
  TFormPointer Main = Project.GetForm(0);
  EXPECT_EQ(Main->GetCaption("de"), "Hauptfenster");
  EXPECT_EQ(Main->GetVersion("de"), 3);
  EXPECT_EQ(Main->GetComponent(0)->GetCaption("de").Get(), "Okay");
  EXPECT_EQ(Main->GetComponent(0)->GetHint("de").Get(), "Schliesst das Fenster");
  EXPECT_EQ(Main->GetComponent(0)->GetVersion("de"), 4);
  EXPECT_EQ(Main->GetComponent(1)->GetCaption("de").Get(), "Erste Zeile\r\nZweite Zeile");
  EXPECT_EQ(Main->GetComponent(1)->GetVersion("de"), 1);
  const TTextPointer Greeting = Main->GetTextList(0)->Get(0);
  EXPECT_EQ(Greeting->GetText("de").Get(), "Guten Tag");
  EXPECT_EQ(Greeting->GetNote("de").Get(), "");
  EXPECT_EQ(Greeting->GetVersion("de"), 2);
  const TMessagePointer NoFile = Project.GetMessageList(0)->Get(0);
  EXPECT_EQ(NoFile->GetTitle("de").Get(), "Fehler");
  EXPECT_EQ(NoFile->GetMessage("de").Get(), "Keine Datei.");
  EXPECT_EQ(NoFile->GetNote("de").Get(), "from the translator");
  EXPECT_EQ(NoFile->GetVersion("de"), 1);
  // Untouched: the source, the other languages and what the translator did
  // not change.
  EXPECT_EQ(Main->GetCaption(""), "Main window");
  EXPECT_EQ(Main->GetCaption("fr"), "Principal");
  EXPECT_EQ(Main->GetComponent(0)->GetVersion("fr"), 9);
  EXPECT_EQ(Main->GetMessageList(0)->Get(0)->GetTitle("de").Get(), "Gespeichert");
  EXPECT_EQ(Project.GetTextList(0)->Get(0)->GetText("de").Get(), "Hallo!");
}

TEST(TranslatorsFileRoundTrip, ExportTranslateValidateImport) {
  TestSupport::TScratchFolder Folder;
  TSampleProject Sample(Folder / "work.ctrprj");
  TTranslationProject& Project = *Sample.Project;
  const std::string Returned = Folder / "Demo-de.ctrf";
  const std::string Older = Folder / "Demo-de-older.ctrf";

  ASSERT_TRUE(ExportTranslatorsFile("de", Project, Returned));
  std::filesystem::copy_file(Returned, Older);
  {
    TTranslationProject File(Returned);
    Translate(File);
    File.Close();
  }
  ExpectAcceptable(Returned);

  {
    TTranslationProject File(Returned);
    ASSERT_EQ(File.GetID(), Project.GetID());
    EXPECT_TRUE(ValidateTranslatorsFile(Project, File));
    ImportTranslatorsFile(Project, File);
  }
  ExpectTranslated(Project);
  EXPECT_TRUE(Project.IsModified());

  // The project keeps the translation through a save.
  ASSERT_TRUE(Project.Copy(Folder / "Demo.ctrprj"));
  Sample.Project.reset();
  TTranslationProject Saved(Folder / "Demo.ctrprj");
  ExpectTranslated(Saved);

  // The same file again has nothing older than the project.
  {
    TTranslationProject File(Returned);
    EXPECT_TRUE(ValidateTranslatorsFile(Saved, File));
  }
  // The copy from before the translation is older than what was imported;
  // taken all the same, it sets the versions back.
  {
    ExpectAcceptable(Older);
    TTranslationProject File(Older);
    EXPECT_FALSE(ValidateTranslatorsFile(Saved, File));
    ImportTranslatorsFile(Saved, File);
    EXPECT_EQ(Saved.GetForm(0)->GetVersion("de"), 2);
    EXPECT_EQ(Saved.GetForm(0)->GetCaption("de"), "Haupt fenster");
    EXPECT_EQ(Saved.GetMessageList(0)->Get(0)->GetTitle("de").Get(), "");
  }
  // A project that moved on past the returned file.
  {
    Saved.GetForm(0)->GetComponent(0)->SetVersion("de", 5);
    TTranslationProject File(Returned);
    EXPECT_FALSE(ValidateTranslatorsFile(Saved, File));
  }
}

TEST(TranslatorsFileRoundTrip, FileOfAnotherProjectIsRefused) {
  TestSupport::TScratchFolder Folder;
  TSampleProject Sample(Folder / "work.ctrprj");
  ASSERT_TRUE(ExportTranslatorsFile("de", *Sample.Project, Folder / "t.ctrf"));
  TTranslationProject File(Folder / "t.ctrf");
  Sample.Project->SetID("Demo 2");
  EXPECT_INVARIANT(ValidateTranslatorsFile(*Sample.Project, File),
                   "TranslationProject.GetID()==TranslatorsFile.GetID()",
                   "Files doesn't have a matching identifier.");
  EXPECT_INVARIANT(ImportTranslatorsFile(*Sample.Project, File),
                   "TranslationProject.GetID()==TranslatorsFile.GetID()",
                   "Files doesn't have a matching identifier.");
}

// A returned file comes from elsewhere: a file whose languages are not its
// default language and one other language code is refused when it is opened,
// before an import could meet them.
TEST(TranslatorsFileRoundTrip, FileWithLanguagesOtherThanTwoIsRefusedWhenOpened) {
  struct TCase {
    const char* Name;
    const char* Langs; // the Lang elements in the place of the one written
    const char* Message;
  } Cases[] = {
      {"none", "", "Secondary language has not been defined for translator's file."},
      {"two", "<Lang Code=\"de\"/><Lang Code=\"fr\"/>",
       "A translator's file has more than one secondary language."},
      {"not letters", "<Lang Code=\"1$\"/>", "'1$' is an invalid language code."},
      {"too long", "<Lang Code=\"deu\"/>", "'deu' is an invalid language code."},
      {"the default", "<Lang Code=\"EN\"/>", "DefaultLang and SecondLang has to be different."},
  };
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "t.ctrf";
  {
    TTranslationProject File(Path, "en", "de");
    File.SetID("Demo");
    File.Close();
  }
  const std::string Original = TestSupport::ReadWholeFile(Path);
  const int InfoID = static_cast<int>(ProjectFiles::Load(Original, 109, 4));
  const std::string Info = ProjectFiles::BlockText(Original, InfoID);
  const std::regex Lang("<Lang [^>]*/>");
  ASSERT_TRUE(std::regex_search(Info, Lang)) << Info;
  for (const TCase& Case : Cases) {
    const std::string Changed = std::regex_replace(Info, Lang, Case.Langs);
    TestSupport::WriteWholeFile(
        Path, ProjectFiles::ReplaceBlock(Original, InfoID, ProjectFiles::Compress(Changed)));
    try {
      TTranslationProject File(Path);
      ADD_FAILURE() << Case.Name << ": opened";
    } catch (const Translation::EInvalidFile& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Message) << Case.Name;
    }
  }
  // The file as written opens.
  TestSupport::WriteWholeFile(Path, Original);
  EXPECT_EQ(TTranslationProject(Path).GetSecondLanguage(), "de");
}

} // namespace
