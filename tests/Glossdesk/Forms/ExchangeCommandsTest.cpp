// The import and export commands of the main window, driven through its
// actions with the file dialogs, the language dialog and the message boxes
// scripted: when each is offered, what it proposes, where it goes back to its
// dialog, and that no box shows under the busy display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Platform/System/Files.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/MessageBoxRecorder.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;

// A project file "Sales" with German as a further language and, unless told
// otherwise, one text list with the text "Greeting".
std::string WriteSales(const std::string& Path, bool WithItems = true, bool WithGerman = true,
                       const std::string& ID = "Sales") {
  Translation::TTranslationProject Project(Path, "EN");
  Project.SetID(ID);
  if (WithGerman)
    Project.AddLanguage("DE");
  if (WithItems) {
    Translation::TText Text("Greeting");
    Text.SetText("", "Hello");
    Project.AddTextList()->Add(Text);
  }
  Project.Close();
  return Path;
}

// Records what each message box met: the cursor and whether the progress
// form showed. Answers the boxes with Answers in turn, then each with its
// default button, as Enter does.
class TBoxesUnderBusy : public TestSupport::TMessageBoxRecorder {
public:
  explicit TBoxesUnderBusy(TCustomForm* ProgressForm, std::vector<int> Answers = {})
      : Answers(std::move(Answers)), MProgressForm(ProgressForm) {
    PressEnter = true;
  }
  int MessageBox(const Utils::TMessageBoxRequest& Request) override {
    Hourglass.push_back(Screen->GetCursor() == crHourGlass);
    ProgressShown.push_back(MProgressForm->GetVisible());
    const int Default = TestSupport::TMessageBoxRecorder::MessageBox(Request);
    if (Boxes.size() <= Answers.size())
      return Answers[Boxes.size() - 1];
    return Default;
  }
  std::vector<int> Answers;
  std::vector<bool> Hourglass;
  std::vector<bool> ProgressShown;

private:
  TCustomForm* MProgressForm;
};

class ExchangeCommands : public TMainWindowTest {
protected:
  void Open(const std::string& Path) {
    ASSERT_TRUE(Window->OpenProject(Path));
    Testing::RunIdle();
  }
  // The translator's file for German of the open project at Path, come back
  // with the first text translated as "Hallo", version 1.
  void ReturnGerman(const std::string& Path) {
    ASSERT_EQ(Glossdesk::ExportTranslatorsFileTo(
                  "DE", *Project(), Path, Glossdesk::TSharedProgress(new Progress::TProgress)),
              Glossdesk::TExportResult::WRITTEN);
    Translation::TTranslationProject File(Path);
    File.GetTextList(0)->Get(0)->SetText("DE", "Hallo");
    File.GetTextList(0)->Get(0)->SetVersion("DE", 1);
    File.Close();
  }
  // The only way to the window's progress form is the screen's list.
  TCustomForm* FindProgressForm() {
    for (int Index = 0; Index < Screen->GetFormCount(); ++Index)
      if (Screen->GetForm(Index)->GetName() == "ProgressForm")
        return Screen->GetForm(Index);
    return nullptr;
  }
};

TEST_F(ExchangeCommands, EnablingFollowsTheProjectsListsAndLanguages) {
  struct TCase {
    const char* Name;
    bool WithItems, WithGerman;
    bool LanguageDB, ExportTranslatorsFile;
  };
  Testing::RunIdle();
  EXPECT_FALSE(Window->ExportLanguageDBAction->GetEnabled());
  EXPECT_FALSE(Window->ExportTranslatorsFileAction->GetEnabled());
  EXPECT_FALSE(Window->ImportTranslatorsFileAction->GetEnabled());
  const TCase Cases[] = {
      {"nothing to export", false, true, false, false},
      {"no further language", true, false, true, false},
      {"lists and a further language", true, true, true, true},
  };
  int Number = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Open(WriteSales(Files + "/P" + std::to_string(++Number) + ".ctrprj", Case.WithItems,
                    Case.WithGerman));
    EXPECT_EQ(Window->ExportLanguageDBAction->GetEnabled(), Case.LanguageDB);
    EXPECT_EQ(Window->ExportTranslatorsFileAction->GetEnabled(), Case.ExportTranslatorsFile);
    EXPECT_TRUE(Window->ImportTranslatorsFileAction->GetEnabled());
  }
  // A project's form counts as well.
  Project()->EraseTextList(0);
  Project()->AddForm("Main");
  Testing::RunIdle();
  EXPECT_TRUE(Window->ExportTranslatorsFileAction->GetEnabled());
}

TEST_F(ExchangeCommands, TheLanguageDatabaseIsProposedUnderTheProjectsNameAndItsFolderRemembered) {
  Open(WriteSales(Files + "/Sales.ctrprj"));
  const std::string Out = MakeFolder(Scratch / "out");
  Testing::TCursorRecorder Cursors;
  Testing::TProgressRecorder Shows("ProgressForm");
  Dialogs().Expect("Export Language DB", {Out + "/Sales.cldb"});
  Window->ExportLanguageDBAction->Execute();
  ASSERT_EQ(Dialogs().GetShown().size(), 1u);
  EXPECT_EQ(Dialogs().GetShown()[0].FileName, "Sales");
  EXPECT_EQ(Dialogs().GetShown()[0].InitialDir, Documents + "/");
  EXPECT_EQ(ReadWholeFile(Out + "/Sales.cldb").substr(0, 4), "CLDB");
  EXPECT_EQ(Cursors.GetCursors(), (std::vector<TCursor>{crHourGlass, crDefault}));
  EXPECT_EQ(Shows.GetShows(), (std::vector<bool>{true, false}));

  Dialogs().ExpectCancel("Export Language DB");
  Window->ExportLanguageDBAction->Execute();
  ASSERT_EQ(Dialogs().GetShown().size(), 2u);
  EXPECT_EQ(Dialogs().GetShown()[1].InitialDir, Out);
}

// Another program holds the database: the warning shows without the busy
// display, then the dialog again.
TEST_F(ExchangeCommands, AnExportThatCannotReplaceItsFileGoesBackToTheDialog) {
  Open(WriteSales(Files + "/Sales.ctrprj"));
  const std::string Path = Files + "/Sales.cldb";
  WriteWholeFile(Path, "the database shipped last month");
  auto Holder = std::make_unique<FileUtils::TFile>(Path, FileUtils::TFile::OPEN_READ_WRITE,
                                                   FileUtils::TFile::SHARE_NONE);
  TBoxesUnderBusy Boxes(FindProgressForm(), {Utils::IDYES});
  Dialogs().Expect("Export Language DB", {Path}).ExpectCancel("Export Language DB");
  Window->ExportLanguageDBAction->Execute();
  ASSERT_EQ(Boxes.Boxes.size(), 2u);
  EXPECT_EQ(Boxes.Boxes[0].Text, Path + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(Boxes.Boxes[1].Caption, "Operation failed");
  EXPECT_EQ(Boxes.Boxes[1].Text, "Was unable to overwrite the file '" + Path + "'.");
  EXPECT_EQ(Boxes.Hourglass, (std::vector<bool>{false, false}));
  EXPECT_EQ(Boxes.ProgressShown, (std::vector<bool>{false, false}));
  EXPECT_EQ(Dialogs().GetShown().size(), 2u);
  EXPECT_EQ(ReadWholeFile(Path), "the database shipped last month");
}

TEST_F(ExchangeCommands, ATranslatorsFileIsProposedUnderTheProjectsNameAndTheLanguage) {
  Open(WriteSales(Files + "/Sales.ctrprj"));
  Modals->Expect("SelectExportLangForm", [](TCustomForm& Form) {
    dynamic_cast<Glossdesk::TSelectExportLangForm&>(Form).OKBtn->Click();
  });
  const std::string Path = Files + "/Sales_German.ctrf";
  Dialogs().Expect("Export Translator's File", {Path});
  Window->ExportTranslatorsFileAction->Execute();
  ASSERT_EQ(Dialogs().GetShown().size(), 1u);
  EXPECT_EQ(Dialogs().GetShown()[0].FileName, "Sales_German");
  Translation::TTranslationProject File(Path);
  EXPECT_EQ(File.GetType(), Translation::TTranslationProject::TRANSLATORS_FILE);
  EXPECT_EQ(File.GetSecondLanguage(), "DE");
}

TEST_F(ExchangeCommands, ATranslatorsFileExportEndsAtTheIdentifierOrTheLanguageDialog) {
  Open(WriteSales(Files + "/Blank.ctrprj", true, true, "  "));
  Boxes->Expect(
      "Export Translator's File",
      "The translation project has to have an identifier before you can export translator's files.",
      Utils::IDOK);
  Window->ExportTranslatorsFileAction->Execute();
  EXPECT_TRUE(Modals->GetShown().empty());

  Project()->SetID("Sales");
  Modals->Expect("SelectExportLangForm", [](TCustomForm& Form) {
    dynamic_cast<Glossdesk::TSelectExportLangForm&>(Form).CancelBtn->Click();
  });
  Window->ExportTranslatorsFileAction->Execute();
  EXPECT_TRUE(Dialogs().GetShown().empty());
}

// A failure that is not about disk space is told with the system's reason,
// then the dialog shows again with the name chosen last.
TEST_F(ExchangeCommands, AFailedTranslatorsFileExportGoesBackToTheDialog) {
  Open(WriteSales(Files + "/Sales.ctrprj"));
  Modals->Expect("SelectExportLangForm", [](TCustomForm& Form) {
    dynamic_cast<Glossdesk::TSelectExportLangForm&>(Form).OKBtn->Click();
  });
  const std::string Path = Files + "/Other.ctrf";
  Dialogs().Expect("Export Translator's File", {Path}).ExpectCancel("Export Translator's File");
  TBoxesUnderBusy Boxes(FindProgressForm());
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO);
  Window->ExportTranslatorsFileAction->Execute();
  Platform::Testing::ClearFileFailures();
  // The failure meets the remembered folder's write too, which the command
  // stores after the dialog: told once, after the box of the export's
  // failure, as a setting that could not be saved.
  ASSERT_EQ(Boxes.Boxes.size(), 2u);
  EXPECT_EQ(Boxes.Boxes[0].Caption, "Operation failed");
  EXPECT_NE(Boxes.Boxes[0].Text.find(std::strerror(EIO)), std::string::npos) << Boxes.Boxes[0].Text;
  EXPECT_EQ(Boxes.Boxes[1].Text,
            "Your settings could not be saved: " + std::string(std::strerror(EIO)));
  EXPECT_EQ(Boxes.Hourglass, (std::vector<bool>{false, false}));
  ASSERT_EQ(Dialogs().GetShown().size(), 2u);
  EXPECT_EQ(Dialogs().GetShown()[1].FileName, Path);
  EXPECT_FALSE(fs::exists(Path));
}

TEST_F(ExchangeCommands, AReturnedTranslatorsFileIsImportedAndSaidSo) {
  Open(WriteSales(Files + "/Sales.ctrprj"));
  const std::string Path = Files + "/Sales_German.ctrf";
  ReturnGerman(Path);
  // A project file first: refused, and the dialog shows again.
  Dialogs()
      .Expect("Import Translator's File", {Files + "/Sales.ctrprj"})
      .Expect("Import Translator's File", {Path});
  Boxes->Expect("Import Translator's File",
                "The file '" + Files +
                    "/Sales.ctrprj' cannot be opened because it is in use by another program.",
                Utils::IDOK);
  Boxes->Expect("Import Translator's File", "The file was successfully imported.", Utils::IDOK);
  Project()->EraseLanguage(0);
  Window->UpdateLanguageList();
  ASSERT_EQ(Window->LanguagesLB->GetItems()->GetCount(), 0);
  Window->ImportTranslatorsFileAction->Execute();
  EXPECT_EQ(Project()->GetTextList(0)->Get(0)->GetText("DE").Get(), "Hallo");
  // The language came with the file, and the project page lists it.
  ASSERT_EQ(Window->LanguagesLB->GetItems()->GetCount(), 1);
  EXPECT_EQ(Window->LanguagesLB->GetItems()->Get(0), "German");
  EXPECT_TRUE(Project()->IsModified());
  EXPECT_EQ(Boxes->GetShown()[1].Icon, Utils::TMessageBoxIcon::Information);
}

// Importing only reads the translator's file, so one that the user may not
// change is taken; a project file so is refused by the open dialog, since
// the editor saves to the file it opened.
TEST_F(ExchangeCommands, AFileTheUserMayNotChangeIsImportedButNotOpened) {
  const std::string Sales = WriteSales(Files + "/Sales.ctrprj");
  Open(Sales);
  const std::string Path = Files + "/Sales_German.ctrf";
  ReturnGerman(Path);
  const std::string Other = WriteSales(Files + "/Other.ctrprj");
  for (const std::string& File : {Path, Other})
    fs::permissions(File, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  Dialogs().Expect("Import Translator's File", {Path});
  Boxes->Expect("Import Translator's File", "The file was successfully imported.", Utils::IDOK);
  Window->ImportTranslatorsFileAction->Execute();
  EXPECT_EQ(Project()->GetTextList(0)->Get(0)->GetText("DE").Get(), "Hallo");
  Dialogs().Expect("Select file to open", {Other}).ExpectCancel("Select file to open");
  Boxes->Expect("Select file to open",
                Other + "\nThis file is set to read-only.\nTry again with a different file name.",
                Utils::IDOK);
  Window->OpenAction->Execute();
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Sales);
}

// The question about an older file shows without the busy display; after
// Yes the import goes on under it.
TEST_F(ExchangeCommands, TheQuestionAboutAnOlderFileShowsWithoutTheBusyDisplay) {
  Open(WriteSales(Files + "/Sales.ctrprj"));
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_EQ(Glossdesk::ExportTranslatorsFileTo("DE", *Project(), Path,
                                               Glossdesk::TSharedProgress(new Progress::TProgress)),
            Glossdesk::TExportResult::WRITTEN);
  Project()->GetTextList(0)->Get(0)->SetVersion("DE", 3);
  Dialogs().Expect("Import Translator's File", {Path}).ExpectCancel("Import Translator's File");
  TBoxesUnderBusy Boxes(FindProgressForm());
  Testing::TProgressRecorder Shows("ProgressForm");
  Window->ImportTranslatorsFileAction->Execute();
  ASSERT_EQ(Boxes.Boxes.size(), 1u);
  EXPECT_EQ(Boxes.Boxes[0].Text, "A newer version of the file has already been imported,\ndo you "
                                 "still want to import the file?");
  EXPECT_EQ(Boxes.Boxes[0].DefaultButton, 1) << "No, as Enter answers";
  EXPECT_EQ(Boxes.Hourglass, std::vector<bool>{false});
  EXPECT_EQ(Boxes.ProgressShown, std::vector<bool>{false});
  EXPECT_EQ(Shows.GetShows(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(Dialogs().GetShown().size(), 2u) << "No: the dialog again";
  EXPECT_EQ(Project()->GetTextList(0)->Get(0)->GetVersion("DE"), 3);
}

} // namespace
} // namespace MainWindowTests
