// The export of a translator's file: what the file holds, read back through
// the model from the file on disk; image numbering and links; the
// preconditions; and the exports that cannot complete, which leave no file.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "Platform/System/Files.h"
#include "tests/Translation/Exchange/TranslatorsFileFixture.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using namespace TranslatorsFileTests;
using Translation::TranslatorsFile::ExportTranslatorsFile;

namespace {

std::vector<std::string> FolderContents(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

class TranslatorsFileExport : public ::testing::Test {
protected:
  TranslatorsFileExport() : Sample(Folder / "p.ctrprj") {}

  std::string Dest() const { return Folder / "t.ctrf"; }
  // Exports Language and opens the file.
  std::unique_ptr<TTranslationProject> ExportAndOpen(const std::string& Language) {
    EXPECT_TRUE(ExportTranslatorsFile(Language, *Sample.Project, Dest()));
    return std::make_unique<TTranslationProject>(Dest());
  }

  TestSupport::TScratchFolder Folder;
  TSampleProject Sample;
};

TEST_F(TranslatorsFileExport, ProjectPropertiesAndTwoLanguages) {
  ASSERT_TRUE(ExportTranslatorsFile("de", *Sample.Project, Dest()));
  // What the editor tests before it opens a returned file.
  EXPECT_TRUE(TTranslationProject::IsTranslatorsFile(Dest()));
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Dest()));
  EXPECT_TRUE(TTranslationProject::CompatibleTranslationProjectVersion(Dest()));
  EXPECT_NE(TTranslationProject::GetFileState(Dest()), Translation::INVALID);
  const auto File = std::make_unique<TTranslationProject>(Dest());
  EXPECT_EQ(File->GetType(), TTranslationProject::TRANSLATORS_FILE);
  EXPECT_EQ(File->GetDefaultLanguage(), "en");
  EXPECT_EQ(File->GetSecondLanguage(), "de");
  EXPECT_EQ(File->LanguageCount(), 1);
  EXPECT_EQ(File->GetID(), "Demo");
  EXPECT_EQ(File->GetLabel().Get(), "Demo application");
  EXPECT_EQ(File->GetComment().Get(), "For the tests");
  EXPECT_EQ(File->GetTestFile().Get(), "demo.exe");
  EXPECT_EQ(File->GetVersion(), 12);
  EXPECT_EQ(File->GetBackVersion(), 10);
  // Nothing of the project changed.
  EXPECT_EQ(Sample.Project->GetVersion(), 12);
  EXPECT_EQ(Sample.Project->LanguageCount(), 2);
}

// A new file raises its Version at its first change of content; with no label
// and no comment that change comes after the Version has been copied.
TEST_F(TranslatorsFileExport, FileCarriesTheProjectsVersionWithOrWithoutLabel) {
  struct TCase {
    const char* Label;
    const char* Comment;
  } Cases[] = {{"Label", "Comment"}, {"", "Comment"}, {"", ""}};
  for (const TCase& Case : Cases) {
    Sample.Project->SetLabel(Case.Label);
    Sample.Project->SetComment(Case.Comment);
    ASSERT_TRUE(ExportTranslatorsFile("de", *Sample.Project, Dest()));
    TTranslationProject File(Dest());
    EXPECT_EQ(File.GetVersion(), 12) << Case.Label << "/" << Case.Comment;
    EXPECT_EQ(File.GetBackVersion(), 10) << Case.Label << "/" << Case.Comment;
  }
}

TEST_F(TranslatorsFileExport, FormsCarryTheSourceAndTheSecondLanguageOnly) {
  const auto File = ExportAndOpen("de");
  ASSERT_EQ(File->FormCount(), 2);
  const TConstFormPointer Main = File->GetForm(0);
  EXPECT_EQ(Main->GetID(), "MainForm");
  EXPECT_EQ(File->GetForm(1)->GetID(), "AboutForm");
  EXPECT_EQ(Main->GetLabel(), "Main window");
  EXPECT_EQ(Main->GetComment(), "The first");
  // The caption comes without its line breaks.
  EXPECT_EQ(Main->GetCaption(""), "Main window");
  EXPECT_EQ(Main->GetVersion(""), 3);
  EXPECT_EQ(Main->GetNote(""), "");
  EXPECT_EQ(Main->GetCaption("de"), "Haupt fenster");
  EXPECT_EQ(Main->GetNote("de"), "de note");
  EXPECT_EQ(Main->GetVersion("de"), 2);
  for (const char* Other : {"fr", "en"}) {
    EXPECT_EQ(Main->GetCaption(Other), "") << Other;
    EXPECT_EQ(Main->GetVersion(Other), 0) << Other;
  }
  int Left, Top, Right, Bottom;
  Main->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ(std::vector<int>({Main->GetImage(), Left, Top, Right, Bottom}),
            std::vector<int>({1, 1, 2, 30, 40}));
  EXPECT_EQ(Main->TextListCount(), 1);
  EXPECT_EQ(Main->MessageListCount(), 1);
  // A form without images and lists.
  const TConstFormPointer About = File->GetForm(1);
  EXPECT_EQ(About->GetImage(), -1);
  EXPECT_EQ(About->GetImageList()->Count(), 0);
  EXPECT_EQ(About->GetCaption(""), "About");
  EXPECT_EQ(About->TextListCount(), 0);
}

TEST_F(TranslatorsFileExport, ComponentsKeepTheirValuesFlagsAndRectangles) {
  const auto File = ExportAndOpen("de");
  const TConstFormPointer Main = File->GetForm(0);
  ASSERT_EQ(Main->ComponentCount(), 2);
  const TConstComponentPointer OK = Main->GetComponent(0);
  EXPECT_EQ(OK->GetID(), "OKBtn");
  EXPECT_EQ(OK->GetType(), "TButton");
  EXPECT_EQ(OK->GetLabel().Get(), "OK button");
  EXPECT_EQ(OK->GetComment().Get(), "Default button");
  EXPECT_EQ(OK->GetCaption("").Get(), "OK");
  EXPECT_EQ(OK->GetHint("").Get(), "Closes\r\nthe window");
  EXPECT_EQ(OK->GetNote("").Get(), "");
  EXPECT_EQ(OK->GetVersion(""), 4);
  EXPECT_EQ(OK->GetCaption("de").Get(), "Gut");
  EXPECT_EQ(OK->GetHint("de").Get(), "Schliesst\r\ndas Fenster");
  EXPECT_EQ(OK->GetNote("de").Get(), "de note");
  EXPECT_EQ(OK->GetVersion("de"), 3);
  EXPECT_EQ(OK->GetCaption("fr").Get(), "");
  EXPECT_EQ(OK->GetVersion("fr"), 0);
  EXPECT_FALSE(OK->GetShowHint());
  EXPECT_TRUE(OK->GetShowCaption());
  EXPECT_TRUE(OK->GetEnabled());
  int Left, Top, Right, Bottom;
  OK->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ(std::vector<int>({OK->GetImage(), Left, Top, Right, Bottom}),
            std::vector<int>({2, 5, 6, 7, 8}));

  const TConstComponentPointer Memo = Main->GetComponent(1);
  EXPECT_EQ(Memo->GetType(), "TMemo");
  EXPECT_TRUE(Memo->GetMultiLineCaption());
  EXPECT_FALSE(Memo->GetEnabled());
  EXPECT_FALSE(Memo->GetShowCaption());
  EXPECT_TRUE(Memo->GetHintUsesCaption());
  // A multi-line caption keeps its line breaks.
  EXPECT_EQ(Memo->GetCaption("").Get(), "Line 1\r\nLine 2");
  EXPECT_EQ(Memo->GetCaption("de").Get(), "Zeile 1\r\nZeile 2");
  EXPECT_EQ(Memo->GetImage(), -1);
  EXPECT_FALSE(Memo->HasImageRect());
}

TEST_F(TranslatorsFileExport, ListsTextsAndMessages) {
  const auto File = ExportAndOpen("de");
  const TConstTextListPointer MainTexts = File->GetForm(0)->GetTextList(0);
  EXPECT_EQ(MainTexts->GetLabel().Get(), "Main texts");
  EXPECT_EQ(MainTexts->GetComment().Get(), "Texts of the main window");
  ASSERT_EQ(MainTexts->Count(), 1);
  const TConstTextPointer Greeting = MainTexts->Get(0);
  EXPECT_EQ(Greeting->GetID(), "Greeting");
  EXPECT_FALSE(Greeting->GetMultiLine());
  EXPECT_EQ(Greeting->GetText("").Get(), "Hello there");
  EXPECT_EQ(Greeting->GetVersion(""), 1);
  EXPECT_EQ(Greeting->GetText("de").Get(), "Hallo");
  EXPECT_EQ(Greeting->GetNote("de").Get(), "informal");
  EXPECT_EQ(Greeting->GetVersion("de"), 1);
  int Left, Top, Right, Bottom;
  Greeting->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ(std::vector<int>({Greeting->GetImage(), Left, Top, Right, Bottom}),
            std::vector<int>({3, 0, 0, 10, 10}));

  const TConstMessagePointer Saved = File->GetForm(0)->GetMessageList(0)->Get(0);
  EXPECT_EQ(File->GetForm(0)->GetMessageList(0)->GetLabel(), "Main messages");
  EXPECT_EQ(Saved->GetTitle("de").Get(), "Gespeichert");
  // The message keeps its line breaks; the note, like the title, loses them.
  EXPECT_EQ(Saved->GetMessage("").Get(), "The file\r\nis saved.");
  EXPECT_EQ(Saved->GetMessage("de").Get(), "Die Datei\r\nist gespeichert.");
  EXPECT_EQ(Saved->GetNote("de").Get(), "a b");
  EXPECT_EQ(Saved->GetVersion("de"), 6);
  EXPECT_EQ(Saved->GetVersion(""), 1);

  ASSERT_EQ(File->TextListCount(), 1);
  const TConstTextListPointer Texts = File->GetTextList(0);
  ASSERT_EQ(Texts->Count(), 2);
  EXPECT_EQ(Texts->Get(0)->GetID(), "Hello");
  EXPECT_EQ(Texts->Get(1)->GetID(), "Bye");
  // Bye has a French text only: nothing of it in a German file.
  EXPECT_EQ(Texts->Get(1)->GetText("fr").Get(), "");
  EXPECT_EQ(Texts->Get(1)->GetVersion("fr"), 0);
  ASSERT_EQ(File->MessageListCount(), 1);
  EXPECT_EQ(File->GetMessageList(0)->GetComment(), "Project messages");
  EXPECT_EQ(File->GetMessageList(0)->Count(), 2);
}

// Images are numbered in copy order: a form's own list, then its text lists;
// the project's text lists after every form.
TEST_F(TranslatorsFileExport, ImagesAreCopiedInOrderWithLabelsAndBytes) {
  const auto File = ExportAndOpen("de");
  const TConstImageListPointer Main = File->GetForm(0)->GetImageList();
  ASSERT_EQ(Main->Count(), 2);
  EXPECT_EQ(Main->GetID(0), 1);
  EXPECT_EQ(Main->GetID(1), 2);
  EXPECT_EQ(Main->GetLabel(0), "Main 1");
  EXPECT_EQ(Bytes(Main->GetImageData(1)), "main two");
  const TConstImageListPointer MainTexts = File->GetForm(0)->GetTextList(0)->GetImageList();
  ASSERT_EQ(MainTexts->Count(), 1);
  EXPECT_EQ(MainTexts->GetID(0), 3);
  EXPECT_EQ(Bytes(MainTexts->GetImageData(0)), "text shot");
  const TConstImageListPointer Project = File->GetTextList(0)->GetImageList();
  ASSERT_EQ(Project->Count(), 1);
  EXPECT_EQ(Project->GetID(0), 4);
  EXPECT_EQ(Project->GetLabel(0), "Project 1");
  EXPECT_EQ(Bytes(Project->GetImageData(0)), "project shot");
}

TEST_F(TranslatorsFileExport, LinksPointToTheCopiesOfTheirTargets) {
  const auto File = ExportAndOpen("de");
  const TTranslationProject& F = *File;
  const TConstComponentPointer OK = F.GetForm(0)->GetComponent(0);
  const TConstComponentPointer Close = F.GetForm(1)->GetComponent(0);
  // Across forms, and with each other.
  EXPECT_EQ(OK->GetLink(), Close->GetIDRef());
  EXPECT_EQ(Close->GetLink(), OK->GetIDRef());
  EXPECT_FALSE(F.GetForm(0)->GetComponent(1)->HasLink());
  // A text of a form's list linked to a text of a project list, and back.
  const TConstTextPointer Greeting = F.GetForm(0)->GetTextList(0)->Get(0);
  EXPECT_EQ(F.GetTextFromIDRef(Greeting->GetLink())->GetID(), "Hello");
  EXPECT_FALSE(F.GetTextList(0)->Get(0)->HasLink());
  EXPECT_EQ(F.GetTextList(0)->Get(1)->GetLink(), Greeting->GetIDRef());
  // A message link alone, and both links.
  const TConstMessagePointer NoFile = F.GetMessageList(0)->Get(0);
  const TConstMessagePointer Both = F.GetMessageList(0)->Get(1);
  const int Saved = F.GetForm(0)->GetMessageList(0)->Get(0)->GetIDRef();
  EXPECT_EQ(NoFile->GetTitleLink(), -1);
  EXPECT_EQ(NoFile->GetMessageLink(), Saved);
  EXPECT_EQ(Both->GetTitleLink(), NoFile->GetIDRef());
  EXPECT_EQ(Both->GetMessageLink(), Saved);
}

TEST_F(TranslatorsFileExport, LanguageWithoutValuesGivesNoSecondLanguageValues) {
  const auto File = ExportAndOpen("it");
  EXPECT_EQ(File->GetSecondLanguage(), "it");
  const TConstFormPointer Main = File->GetForm(0);
  EXPECT_EQ(Main->GetCaption("it"), "");
  EXPECT_EQ(Main->GetVersion("it"), 0);
  EXPECT_EQ(Main->GetComponent(0)->GetCaption("it").Get(), "");
  EXPECT_EQ(Main->GetComponent(0)->GetNote("it").Get(), "");
  EXPECT_EQ(Main->GetTextList(0)->Get(0)->GetVersion("it"), 0);
  EXPECT_EQ(File->GetMessageList(0)->Get(0)->GetTitle("it").Get(), "");
  // The source values are there all the same.
  EXPECT_EQ(Main->GetComponent(0)->GetCaption("").Get(), "OK");
}

TEST_F(TranslatorsFileExport, ProjectWithoutContentGivesPropertiesOnly) {
  TTranslationProject Empty(Folder / "empty.ctrprj", "en");
  Empty.SetID("Empty");
  ASSERT_TRUE(ExportTranslatorsFile("de", Empty, Dest()));
  TTranslationProject File(Dest());
  EXPECT_EQ(File.GetID(), "Empty");
  EXPECT_EQ(File.GetSecondLanguage(), "de");
  EXPECT_EQ(File.FormCount(), 0);
  EXPECT_EQ(File.TextListCount(), 0);
  EXPECT_EQ(File.MessageListCount(), 0);
}

TEST_F(TranslatorsFileExport, AnExistingFileIsReplaced) {
  TestSupport::WriteWholeFile(Dest(), "an older file");
  const auto File = ExportAndOpen("de");
  EXPECT_EQ(File->FormCount(), 2);
}

// A translator's file goes to another person: a new one gets the
// permissions of any new file of the user's (0666 less the umask), not the
// private ones of the project's work file; a replaced one keeps its own.
TEST_F(TranslatorsFileExport, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn) {
  using std::filesystem::perms;
  struct TCase {
    mode_t Umask;
    bool Exists;
    perms Expected;
  } Cases[] = {
      {022, false, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {077, false, perms::owner_read | perms::owner_write},
      {022, true, perms::owner_read | perms::owner_write | perms::group_read},
  };
  for (const TCase& Case : Cases) {
    std::filesystem::remove(Dest());
    if (Case.Exists) {
      TestSupport::WriteWholeFile(Dest(), "an older file");
      std::filesystem::permissions(Dest(),
                                   perms::owner_read | perms::owner_write | perms::group_read);
    }
    const mode_t Old = umask(Case.Umask);
    const bool Exported = ExportTranslatorsFile("de", *Sample.Project, Dest());
    umask(Old);
    ASSERT_TRUE(Exported);
    EXPECT_EQ(std::filesystem::status(Dest()).permissions() & perms::all, Case.Expected)
        << "umask " << std::oct << Case.Umask << (Case.Exists ? ", file there" : ", new file");
  }
}

// The pool lets an item show any of the project's images; the copy of one
// that shows an image outside its own image list shows none.
TEST_F(TranslatorsFileExport, ImageOutsideTheItemsOwnListIsExportedAsNone) {
  TTranslationProject& P = *Sample.Project;
  TFormPointer About = P.GetForm(1);
  About->SetImage(Sample.T1);
  About->SetImageRect(1, 1, 2, 2);
  About->GetComponent(0)->SetImage(Sample.P1);
  P.GetTextList(0)->Get(1)->SetImage(Sample.M2);
  const auto File = ExportAndOpen("de");
  EXPECT_EQ(File->GetForm(1)->GetImage(), -1);
  EXPECT_EQ(File->GetForm(1)->GetComponent(0)->GetImage(), -1);
  EXPECT_EQ(File->GetTextList(0)->Get(1)->GetImage(), -1);
  // The images of the items' own lists are translated as ever.
  EXPECT_EQ(File->GetForm(0)->GetImage(), 1);
  EXPECT_EQ(File->GetForm(0)->GetComponent(0)->GetImage(), 2);
}

TEST_F(TranslatorsFileExport, BrokenPreconditions) {
  EXPECT_INVARIANT(ExportTranslatorsFile("EN", *Sample.Project, Dest()),
                   "UpperCase(SecondLang)!=UpperCase(DefaultLang)",
                   "DefaultLang and SecondLang has to be different.");
  EXPECT_INVARIANT(ExportTranslatorsFile("deu", *Sample.Project, Dest()), "SecondLang.length()==2",
                   "'deu' is an invalid language code.");
  EXPECT_FALSE(std::filesystem::exists(Dest()));

  TestSupport::WriteWholeFile(Dest(), "held");
  FileUtils::TFile Holder(Dest(), FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  EXPECT_INVARIANT(ExportTranslatorsFile("de", *Sample.Project, Dest()), "CanOverwriteFile(Dest)",
                   "Cannot overwrite the file '" + Dest() + "'.");
  EXPECT_EQ(TestSupport::ReadWholeFile(Dest()), "held");
}

TEST_F(TranslatorsFileExport, ConvertingAnIDRefThatIsNotMappedIsFatal) {
  using namespace Translation::TranslatorsFile;
  const IDRefMap IDRefs = {{3, 7}};
  EXPECT_EQ(ConvertIDRef(3, IDRefs), 7);
  EXPECT_INVARIANT(ConvertIDRef(5, IDRefs), "it!=IDRefMap.end()",
                   "The IDRef '5' does not exist in IDRefMap.");
}

TEST_F(TranslatorsFileExport, StepsAreTracedUnderTheirNames) {
  TTranslationProject Small(Folder / "small.ctrprj", "en");
  TFormPointer Form = AddForm(Small, "F");
  AddComponent(Form, "C");
  AddText(Form->AddTextList(), "T")->SetText("", "t");
  AddMessage(Small.AddMessageList(), "M");
  AddComponent(Form, "D")->SetLink(Form->GetComponent(0)->GetIDRef());
  MarkTrace("ExportMark");
  ASSERT_TRUE(ExportTranslatorsFile("de", Small, Dest()));
  const std::vector<std::string> Names = TracedSince("ExportMark");
  const std::vector<std::string> Steps = {
      "ExportTranslatorsFile", "CopyForm", "CopyImages",      "TranslateImageID", "CopyComponent",
      "CopyTextList",          "CopyText", "CopyMessageList", "CopyMessage"};
  for (const std::string& Step : Steps)
    EXPECT_NE(std::find(Names.begin(), Names.end(), Step), Names.end()) << Step;
  // The link conversion adds no lines.
  for (const char* Silent :
       {"ConvertLinks", "ConvertIDRef", "ConvertTextLinks", "ConvertMessageLinks"})
    EXPECT_EQ(std::find(Names.begin(), Names.end(), Silent), Names.end()) << Silent;
  EXPECT_EQ(Names.front(), "ExportTranslatorsFile");
}

// ---------------------------------------------------------------------------
// Exports that cannot complete

class TranslatorsFileExportFailure : public TranslatorsFileExport {
protected:
  ~TranslatorsFileExportFailure() override { Platform::Testing::ClearFileFailures(); }
};

// The file has room for the first form's image and two of the second form's;
// the third is refused.
TEST_F(TranslatorsFileExportFailure, RefusedImageLeavesNoFile) {
  std::filesystem::create_directory(Folder / "small");
  TestSupport::TSmallDisk Disk(Folder / "small", 1024 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  TTranslationProject Big(Folder / "big.ctrprj", "en");
  Big.SetID("Big");
  EXPECT_TRUE(AddForm(Big, "First")->GetImageList()->Add(Data(Noise(300000, 1)), "1"));
  TFormPointer Second = AddForm(Big, "Second");
  for (unsigned Seed = 2; Seed <= 4; ++Seed)
    EXPECT_TRUE(Second->GetImageList()->Add(Data(Noise(300000, Seed)), "n"));
  const std::string Small = Folder / "small/t.ctrf";
  EXPECT_FALSE(ExportTranslatorsFile("de", Big, Small));
  EXPECT_TRUE(FolderContents(Folder / "small").empty());
  // With room, the same project exports.
  EXPECT_TRUE(ExportTranslatorsFile("de", Big, Dest()));
  EXPECT_EQ(TTranslationProject(Dest()).GetForm(1)->GetImageList()->Count(), 3);
}

TEST_F(TranslatorsFileExportFailure, FullDiskAtTheSaveLeavesNoFile) {
  std::filesystem::create_directory(Folder / "small");
  TestSupport::TSmallDisk Disk(Folder / "small", 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  AddText(Sample.Project->GetTextList(0), "Long")->SetText("", Noise(200000, 7));
  EXPECT_FALSE(ExportTranslatorsFile("de", *Sample.Project, Folder / "small/t.ctrf"));
  EXPECT_TRUE(FolderContents(Folder / "small").empty());
}

// The new file is made beside the user's old one, which stays as it was
// until the new one is complete, and after every failure.
TEST_F(TranslatorsFileExportFailure, FailuresKeepTheOldFile) {
  std::filesystem::create_directory(Folder / "small");
  TestSupport::TSmallDisk Disk(Folder / "small", 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  const std::string Old = Folder / "small/t.ctrf";
  TestSupport::WriteWholeFile(Old, "the translator's file sent last week");
  AddText(Sample.Project->GetTextList(0), "Long")->SetText("", Noise(200000, 7));
  EXPECT_FALSE(ExportTranslatorsFile("de", *Sample.Project, Old));
  EXPECT_EQ(FolderContents(Folder / "small"), std::vector<std::string>{"t.ctrf"});
  EXPECT_EQ(TestSupport::ReadWholeFile(Old), "the translator's file sent last week");

  TestSupport::WriteWholeFile(Dest(), "an older file");
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, ENOSPC);
  EXPECT_FALSE(ExportTranslatorsFile("de", *Sample.Project, Dest()));
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(TestSupport::ReadWholeFile(Dest()), "an older file");
  EXPECT_EQ(FolderContents(Folder / "").size(), 3u) << "p.ctrprj, t.ctrf and small, nothing beside";
}

TEST_F(TranslatorsFileExportFailure, FileThatCannotBeMadeLeavesNoFile) {
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, ENOSPC);
  EXPECT_FALSE(ExportTranslatorsFile("de", *Sample.Project, Dest()));
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(std::filesystem::exists(Dest()));
}

// A folder that cannot take the file is told with the system's reason and
// the name the user chose; nothing is raised and nothing stays.
TEST_F(TranslatorsFileExportFailure, FileErrorsAreToldAndLeaveNoFile) {
  const std::string Missing = Folder / "missing/t.ctrf";
  const Translation::TSaveFailure Failure =
      TestSupport::FailureOf(ExportTranslatorsFile("de", *Sample.Project, Missing, {}));
  EXPECT_FALSE(std::filesystem::exists(Missing));
  EXPECT_EQ(Failure.Kind, Translation::TSaveFailure::FILE_ERROR);
  EXPECT_EQ(Failure.Reason.rfind("Error occured using the file \"" + Missing + "\". ", 0), 0u)
      << Failure.Reason;
  EXPECT_NE(Failure.Reason.find("No such file or directory"), std::string::npos) << Failure.Reason;
}

// The new file, deleted by another program before its first sync, is told
// with the system's number and its text; nothing stays.
int FdDeletedAtFirstSync = -1;
TEST_F(TranslatorsFileExportFailure, ANewFileDeletedWhileItIsWrittenIsToldWithTheSystemsReason) {
  FdDeletedAtFirstSync = 0;
  Platform::Testing::SetFileCallObserver(
      [](Platform::Testing::TFileService Service, int Fd, std::int64_t) {
        if (Service != Platform::Testing::TFileService::Sync || FdDeletedAtFirstSync != 0)
          return;
        FdDeletedAtFirstSync = Fd;
        unlink(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(Fd)).c_str());
      });
  const Translation::TSaveFailure Failure =
      TestSupport::FailureOf(ExportTranslatorsFile("de", *Sample.Project, Dest(), {}));
  Platform::Testing::SetFileCallObserver(nullptr);
  ASSERT_GT(FdDeletedAtFirstSync, 0) << "nothing was synced";
  EXPECT_EQ(Failure.Kind, Translation::TSaveFailure::FILE_ERROR);
  EXPECT_EQ(Failure.Error.Code(), ENOENT);
  EXPECT_NE(Failure.Reason.find("No such file or directory"), std::string::npos) << Failure.Reason;
  EXPECT_EQ(FolderContents(Folder / ""), std::vector<std::string>{"p.ctrprj"});
}

// A failure at every file call of an export: false or a complete file, never
// an exception; the old file stays until the new one is complete, nothing
// else stays, and the reason is the disk-space text only for a full disk.
TEST_F(TranslatorsFileExportFailure, AFailureAtEveryFileCallKeepsTheOldFile) {
  TestSupport::WriteWholeFile(Dest(), "an older file");
  for (const int Error : {EIO, ENOSPC}) {
    const long First = Platform::Testing::FileCallCount();
    ASSERT_TRUE(ExportTranslatorsFile("de", *Sample.Project, Dest()));
    const long Calls = Platform::Testing::FileCallCount() - First;
    ASSERT_GT(Calls, 10);
    for (long Index = 0; Index < Calls && !HasFailure(); ++Index) {
      TestSupport::WriteWholeFile(Dest(), "an older file");
      Platform::Testing::InjectFailureAtCall(Platform::Testing::FileCallCount() + Index, Error,
                                             Error == EIO);
      Translation::TSaveFailure Failure;
      bool Written = false;
      try {
        const Translation::TSaveResult Exported =
            ExportTranslatorsFile("de", *Sample.Project, Dest(), {});
        Written = static_cast<bool>(Exported);
        Failure = TestSupport::FailureOf(Exported);
      } catch (const std::exception& Raised) {
        ADD_FAILURE() << "call " << Index << ": " << Raised.what();
      }
      Platform::Testing::ClearFileFailures();
      EXPECT_EQ(FolderContents(Folder / "").size(), 2u) << "call " << Index;
      if (Written) {
        EXPECT_EQ(TTranslationProject(Dest()).GetID(), Sample.Project->GetID()) << Index;
      } else if (TestSupport::ReadWholeFile(Dest()) != "an older file") {
        // Replaced, but the folder could not be written through after the
        // rename: the failure says that the file there is the new one.
        EXPECT_EQ(Failure.Kind, Translation::TSaveFailure::NOT_CONFIRMED) << "call " << Index;
        EXPECT_NE(Failure.Reason.find("was replaced"), std::string::npos) << Failure.Reason;
        EXPECT_EQ(TTranslationProject(Dest()).GetID(), Sample.Project->GetID()) << Index;
      } else {
        EXPECT_EQ(Failure.Kind, Error == ENOSPC ? Translation::TSaveFailure::DISK_FULL
                                                : Translation::TSaveFailure::FILE_ERROR)
            << "call " << Index << ": " << Failure.Reason;
      }
    }
  }
}

} // namespace
