#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Dialogs.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/SmallDisk.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;

// A byte of a file's header set to Value (its checksum not mended).
void PatchFile(const std::string& Path, std::size_t Position, std::uint64_t Value, int Width) {
  std::string Bytes = ReadWholeFile(Path);
  TestSupport::FileBytes::Store(Bytes, Position, Value, Width);
  WriteWholeFile(Path, Bytes);
}

unsigned ModeOf(const std::string& Path) {
  struct stat Status {};
  stat(Path.c_str(), &Status);
  return Status.st_mode & 0777;
}

// Text that hardly compresses, so a project holding it is large.
std::string LargeText(std::size_t Size) {
  std::mt19937 Random(7);
  std::string Text(Size, ' ');
  for (char& Character : Text)
    Character = static_cast<char>('!' + Random() % 90);
  return Text;
}

using ProjectFiles = TWorldTest;

struct TOpenCheckCase {
  const char* Name;
  // Makes the file at Path fail its check; returns what to keep alive.
  std::function<std::shared_ptr<void>(const std::string& Path)> Spoil;
  const char* Text; // with %F for the file's name
};

TEST_F(ProjectFiles, EachCheckBeforeOpeningHasItsOwnMessageInItsOrder) {
  const TOpenCheckCase Cases[] = {
      {"missing",
       [](const std::string& Path) {
         fs::remove(Path);
         return nullptr;
       },
       "Cannot find the file '%F'."},
      {"locked by another instance",
       [](const std::string& Path) {
         return std::make_shared<FileUtils::TFile>(Path, FileUtils::TFile::OPEN_READ,
                                                   FileUtils::TFile::SHARE_NONE);
       },
       "The file '%F' cannot be opened because it is in use by another program."},
      {"another signature",
       [](const std::string& Path) {
         WriteWholeFile(Path, std::string(300, 'x'));
         return nullptr;
       },
       "The file '%F' is not a Calmora Translation Project."},
      {"interrupted save",
       [](const std::string& Path) {
         PatchFile(Path, 102, 2, 1);
         return nullptr;
       },
       "The translation project '%F' has been corrupted and cannot be used."},
      {"unknown state byte, checksum too",
       [](const std::string& Path) {
         PatchFile(Path, 102, 9, 1);
         PatchFile(Path, 20, 1, 8);
         return nullptr;
       },
       "The translation project '%F' has been corrupted and cannot be used."},
      {"newer format",
       [](const std::string& Path) {
         PatchFile(Path, 10, 0x7FFFFFFF, 4);
         return nullptr;
       },
       "The translation project '%F' is not compatible with this version of the program.\nYou must "
       "upgrade to a newer version of the program to be able to use this file."},
      {"checksum",
       [](const std::string& Path) {
         PatchFile(Path, 20, 12345, 8);
         return nullptr;
       },
       "The translation project '%F' has been corrupted and cannot be used."},
  };
  for (const TOpenCheckCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Path = WriteProject(Files + "/Checked.ctrprj");
    const std::shared_ptr<void> Keep = Case.Spoil(Path);
    std::string Text = Case.Text;
    Text.replace(Text.find("%F"), 2, Path);
    Boxes->Expect("Open Translation Project", Text, Utils::IDOK);
    EXPECT_FALSE(Glossdesk::CanOpenTranslationProject(Path));
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    fs::remove(Path);
  }
  const std::string Good = WriteProject(Files + "/Good.ctrprj");
  EXPECT_TRUE(Glossdesk::CanOpenTranslationProject(Good));
}

TEST_F(ProjectFiles, AFileTheUserMayNotChangeIsRefusedAsSuchNotAsInUse) {
  const std::string Path = WriteProject(Files + "/ReadOnly.ctrprj");
  fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  Boxes->Expect("Open Translation Project",
                "The file '" + Path +
                    "' cannot be opened because you do not have permission to change it.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::CanOpenTranslationProject(Path));
}

TEST_F(ProjectFiles, WorkCopiesTakeTheFirstFreeNumberAndOnlyTheirUserMayReadThem) {
  WriteWholeFile(Temp + "/Temp#1.~TRPRJ", "");
  WriteWholeFile(Temp + "/Temp#2.~TRPRJ", "");
  EXPECT_EQ(Glossdesk::GetTempFileName(Glossdesk::GetTempFolder()).GetFileName(),
            Temp + "/Temp#3.~TRPRJ");
  auto Project = Glossdesk::OpenTranslationProject(WriteProject(Files + "/Work.ctrprj"));
  ASSERT_NE(Project, nullptr);
  EXPECT_EQ(Project->GetWorkingFileName().GetFileName(), Temp + "/Temp#3.~TRPRJ");
  EXPECT_EQ(Project->GetFileName().GetFileName(), Files + "/Work.ctrprj");
  EXPECT_EQ(ModeOf(Temp + "/Temp#3.~TRPRJ"), 0600u);
}

TEST_F(ProjectFiles, ACorruptFileIsToldAndLeavesNoWorkCopy) {
  const std::string Path = WriteProject(Files + "/Corrupt.ctrprj");
  std::string Bytes = ReadWholeFile(Path);
  // The project information block's place points outside the file; the
  // checksum is made to match, so only reading finds it.
  const std::size_t TablePosition = TestSupport::FileBytes::Load(Bytes, 103, 6);
  TestSupport::FileBytes::Store(Bytes, TablePosition + 4 + 4, Bytes.size() + 1000, 6);
  std::uint64_t Sum = 0;
  std::size_t Position = 28;
  for (; Position + 4 <= Bytes.size(); Position += 4)
    Sum += TestSupport::FileBytes::Load(Bytes, Position, 4);
  for (; Position < Bytes.size(); ++Position)
    Sum += static_cast<unsigned char>(Bytes[Position]);
  TestSupport::FileBytes::Store(Bytes, 20, Sum, 8);
  WriteWholeFile(Path, Bytes);
  CollectFailures = false;
  Boxes->Expect("Corrupt file", Utils::IDOK);
  EXPECT_EQ(Glossdesk::OpenTranslationProject(Path), nullptr);
  ASSERT_EQ(Boxes->GetShown().size(), 1u);
  EXPECT_EQ(
      Boxes->GetShown()[0].Text.rfind(
          "Could not open the file because it was corrupt. It contained the following error:\n", 0),
      0u);
  EXPECT_TRUE(FilesStartingWith(Temp, "Temp#").empty());
}

TEST_F(ProjectFiles, SavingCreatesOrReplacesTheTargetInOneStepAndLeavesNoTemporaryFile) {
  auto Project = Glossdesk::NewTranslationProject("EN");
  ASSERT_NE(Project, nullptr);
  const std::string Target = Files + "/Saved.ctrprj";
  ASSERT_TRUE(Glossdesk::SaveTranslationProject(*Project, Target));
  EXPECT_EQ(Project->GetFileName().GetFileName(), Target);
  EXPECT_FALSE(Project->IsModified());
  Project->SetComment("second");
  ASSERT_TRUE(Glossdesk::SaveTranslationProject(*Project, Target));
  EXPECT_TRUE(FilesStartingWith(Files, "Temp#").empty());
  Translation::TTranslationProject Reread(Target);
  EXPECT_EQ(std::string(Reread.GetComment()), "second");
}

TEST_F(ProjectFiles, SaveRefusesAMissingFolderAndAFileAnotherProgramHolds) {
  auto Project = Glossdesk::NewTranslationProject("EN");
  Boxes->Expect("Save Translation Project", "The path '" + Files + "/none/' does not exist.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(*Project, Files + "/none/X.ctrprj"));
  const std::string Held = WriteProject(Files + "/Held.ctrprj");
  const std::string Before = ReadWholeFile(Held);
  FileUtils::TFile Other(Held, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_NONE);
  Boxes->Expect(
      "Save Translation Project",
      "Was not able to overwrite the file '" + Held +
          "'.\nCheck that it is not in use by another program, or that it is not located in a "
          "network folder you don't have write access to.",
      Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(*Project, Held));
  EXPECT_EQ(ReadWholeFile(Held), Before);
}

TEST_F(ProjectFiles, AFolderWithoutWritePermissionIsToldWithTheSystemsReason) {
  auto Project = Glossdesk::NewTranslationProject("EN");
  const std::string Folder = MakeFolder(Files + "/locked");
  const std::string Target = WriteProject(Folder + "/Old.ctrprj");
  const std::string Before = ReadWholeFile(Target);
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  Boxes->Expect("Save Translation Project",
                "Was not able to write the file '" + Target + "'.\nPermission denied", Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(*Project, Target));
  EXPECT_EQ(ReadWholeFile(Target), Before);
  EXPECT_TRUE(Project->IsModified() || Project->GetFileName() == Project->GetWorkingFileName());
}

TEST_F(ProjectFiles, AFullDiskIsToldAndTheUsersFileStaysAsItWas) {
  const std::string Mount = MakeFolder(Scratch / "small");
  TestSupport::TSmallDisk Disk(Mount, 256 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  auto Project = Glossdesk::NewTranslationProject("EN");
  const std::string Target = Mount + "/Full.ctrprj";
  ASSERT_TRUE(Glossdesk::SaveTranslationProject(*Project, Target));
  const std::string Before = ReadWholeFile(Target);
  Project->SetComment(LargeText(600 * 1024));
  Boxes->Expect("Operation failed",
                "Not enough disk space to perform the operation, free some space and try again.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(*Project, Target));
  EXPECT_EQ(ReadWholeFile(Target), Before);
  EXPECT_TRUE(Project->IsModified());
  EXPECT_TRUE(FilesStartingWith(Mount, "Temp#").empty());
}

// ---- The commands of the window.

using FileCommands = TMainWindowTest;

TEST_F(FileCommands, OpenHoldsTheUsersFileAgainstOtherInstancesAndCloseDeletesOnlyItsWorkCopy) {
  WriteWholeFile(Temp + "/Temp#1.~TRPRJ", "someone else's");
  const std::string Path = WriteProject(Files + "/Locked.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  EXPECT_TRUE(Window->HasFileLock());
  EXPECT_EQ(Project()->GetWorkingFileName().GetFileName(), Temp + "/Temp#2.~TRPRJ");
  Boxes->Expect("Open Translation Project",
                "The file '" + Path + "' cannot be opened because it is in use by another program.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::CanOpenTranslationProject(Path));
  Window->CloseProject();
  EXPECT_FALSE(Window->HasFileLock());
  EXPECT_EQ(FilesStartingWith(Temp, "Temp#"), (std::vector<std::string>{"Temp#1.~TRPRJ"}));
  EXPECT_TRUE(Glossdesk::CanOpenTranslationProject(Path));
}

// File names are compared byte for byte here: another letter case is another
// file.
TEST_F(FileCommands, OpeningTheLoadedProjectAgainDoesNothing) {
  const std::string Path = WriteProject(Files + "/Same.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  const std::string Work = Project()->GetWorkingFileName().GetFileName();
  EXPECT_TRUE(Window->OpenProject(Path));
  EXPECT_EQ(Project()->GetWorkingFileName().GetFileName(), Work);
}

TEST_F(FileCommands, AFailedOpenKeepsThePreviousProjectAndTheDialogComesBack) {
  const std::string Good = WriteProject(Files + "/Good.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Good));
  const std::string Bad = Files + "/Bad.ctrprj";
  WriteWholeFile(Bad, "not a project at all, but long enough to be looked at....................."
                      "......................................................................."
                      "......................................................................");
  Dialogs().Expect("Select file to open", {Bad}).ExpectCancel("Select file to open");
  Boxes->Expect("Open Translation Project",
                "The file '" + Bad + "' is not a Calmora Translation Project.", Utils::IDOK);
  Window->OpenAction->Execute();
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Good);
  EXPECT_TRUE(Window->HasFileLock());
  EXPECT_EQ(FilesStartingWith(Temp, "Temp#").size(), 1u);
}

TEST_F(FileCommands, NewAsksForTheDefaultLanguageAndCancelKeepsTheOpenProject) {
  const std::string Kept = WriteProject(Files + "/Kept.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Kept));
  NewProject("");
  ASSERT_NE(Project(), nullptr);
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Kept);
  NewProject("German");
  ASSERT_NE(Project(), nullptr);
  EXPECT_TRUE(Window->IsUnsaved());
  EXPECT_EQ(Project()->GetDefaultLanguage(), "DE");
  EXPECT_EQ(Modals->GetShown(),
            (std::vector<std::string>{"SelectDefaultLangForm", "SelectDefaultLangForm"}));
}

TEST_F(FileCommands, ANewProjectHasNoFileNoLockAndSaveWaitsForAChange) {
  NewProject();
  ASSERT_NE(Project(), nullptr);
  EXPECT_TRUE(Window->IsUnsaved());
  EXPECT_FALSE(Window->HasFileLock());
  Testing::RunIdle();
  EXPECT_FALSE(Window->SaveAction->GetEnabled());
  EXPECT_TRUE(Window->SaveAsAction->GetEnabled());
  Modify();
  Testing::RunIdle();
  EXPECT_TRUE(Window->SaveAction->GetEnabled());
  EXPECT_EQ(Window->GetReopenList()->Count(), 0);
}

TEST_F(FileCommands, SaveAsStartsInTheDocumentsFolderThenInTheLastOneUsed) {
  NewProject();
  const std::string Target = Files + "/First.ctrprj";
  Dialogs().Expect("Save Translation Project", {Target});
  ASSERT_TRUE(Window->SaveProjectAs());
  EXPECT_EQ(Dialogs().GetShown().back().InitialDir, Documents + "/");
  EXPECT_TRUE(Window->HasFileLock());
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [First]");
  EXPECT_EQ(Window->GetReopenList()->Item(0), Target);
  NewProject();
  Dialogs().ExpectCancel("Save Translation Project");
  EXPECT_FALSE(Window->SaveProjectAs());
  EXPECT_EQ(Dialogs().GetShown().back().InitialDir, Files);
}

TEST_F(FileCommands, SaveAsOntoTheLoadedProjectsOwnFileIsRefusedAndTheDialogComesBack) {
  const std::string Path = WriteProject(Files + "/Own.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  Dialogs().Expect("Save Translation Project", {Path}).ExpectCancel("Save Translation Project");
  Boxes
      ->Expect("Save Translation Project", Path + " already exists.\nDo you want to replace it?",
               Utils::IDYES)
      .Expect("Save Translation Project", Utils::IDOK);
  EXPECT_FALSE(Window->SaveProjectAs());
  EXPECT_EQ(Dialogs().GetShown()[0].FileName, Path);
  ASSERT_EQ(Boxes->GetShown().size(), 2u);
  EXPECT_EQ(
      Boxes->GetShown()[1].Text.rfind("Was not able to overwrite the file '" + Path + "'.", 0), 0u);
  EXPECT_TRUE(Project()->IsModified());
}

TEST_F(FileCommands, SaveKeepsTheLockAndTakesItOnTheNewFile) {
  const std::string Path = WriteProject(Files + "/Kept.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  Window->SaveAction->Execute();
  EXPECT_FALSE(Project()->IsModified());
  EXPECT_TRUE(Window->HasFileLock());
  // The lock holds the file that is there now, the saved one.
  EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Path));
  EXPECT_TRUE(FilesStartingWith(Files, "Temp#").empty());
  Window->CloseProject();
  Translation::TTranslationProject Reread(Path);
  EXPECT_EQ(std::string(Reread.GetComment()), "changed");
}

struct TQuestionCase {
  const char* Name;
  int Answer;
  bool SaveAsChoosesAFile;
  bool Continues; // what SaveChanges returns
  bool Saved;
};

TEST_F(FileCommands, TheSaveQuestionOfANewProjectAnswersYesNoAndCancel) {
  const TQuestionCase Cases[] = {
      {"Cancel", IDCANCEL, false, false, false},
      {"No", Utils::IDNO, false, true, false},
      {"Yes, a file chosen", Utils::IDYES, true, true, true},
      {"Yes, the dialog cancelled", Utils::IDYES, false, false, false},
  };
  int Number = 0;
  for (const TQuestionCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Window->CloseProject();
    NewProject();
    Modify();
    const std::string Target = Files + "/Asked" + std::to_string(++Number) + ".ctrprj";
    Boxes->Expect("Save changes?", "Do you want to save the translation project?", Case.Answer);
    if (Case.Answer == Utils::IDYES) {
      if (Case.SaveAsChoosesAFile)
        Dialogs().Expect("Save Translation Project", {Target});
      else
        Dialogs().ExpectCancel("Save Translation Project");
    }
    EXPECT_EQ(Window->SaveChanges(), Case.Continues);
    EXPECT_EQ(fs::exists(Target), Case.Saved);
  }
}

TEST_F(FileCommands, TheSaveQuestionOfAProjectWithAFileNamesIt) {
  const std::string Path = WriteProject(Files + "/Named.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  Boxes->Expect("Save changes?", "Do you want to save the changes you made to '" + Path + "'?",
                Utils::IDYES);
  EXPECT_TRUE(Window->SaveChanges());
  EXPECT_FALSE(Project()->IsModified());
}

TEST_F(FileCommands, AFullDiskDuringSaveIsToldAndTheEditorGoesOn) {
  const std::string Mount = MakeFolder(Scratch / "small");
  TestSupport::TSmallDisk Disk(Mount, 256 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  NewProject();
  const std::string Target = Mount + "/OnSmall.ctrprj";
  Dialogs().Expect("Save Translation Project", {Target});
  ASSERT_TRUE(Window->SaveProjectAs());
  const std::string Before = ReadWholeFile(Target);
  Project()->SetComment(LargeText(600 * 1024));
  // The warning belongs to the main window, shown without the busy display
  // (the progress form would be the active window then).
  struct TAtTheBox : Utils::AMessageBoxHandler {
    int MessageBox(const Utils::TMessageBoxRequest& Request) override {
      Captions.push_back(Request.Caption);
      Owner = ClassLib::MessageBoxOwner();
      Busy = ClassLib::Screen->GetCursor() == ClassLib::crHourGlass;
      for (int Index = 0; Index < ClassLib::Screen->GetFormCount(); ++Index)
        if (ClassLib::Screen->GetForm(Index)->GetName() == "ProgressForm")
          Busy = Busy || ClassLib::Screen->GetForm(Index)->GetVisible();
      return Utils::IDOK;
    }
    std::vector<std::string> Captions;
    ClassLib::TCustomForm* Owner = nullptr;
    bool Busy = true;
  } AtTheBox;
  Utils::AMessageBoxHandler* Script = Utils::SetMessageBoxHandler(&AtTheBox);
  EXPECT_FALSE(Window->SaveProject());
  Utils::SetMessageBoxHandler(Script);
  EXPECT_EQ(AtTheBox.Captions, std::vector<std::string>{"Operation failed"});
  EXPECT_EQ(AtTheBox.Owner, Window);
  EXPECT_FALSE(AtTheBox.Busy);
  EXPECT_EQ(ReadWholeFile(Target), Before);
  EXPECT_TRUE(Project()->IsModified());
  EXPECT_TRUE(Window->HasFileLock());
  EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Target));
}

TEST_F(FileCommands, SaveAsIntoAFolderWithoutWritePermissionReturnsToTheDialog) {
  NewProject();
  const std::string Folder = MakeFolder(Files + "/readonly");
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  const std::string Refused = Folder + "/No.ctrprj";
  const std::string Accepted = Files + "/Yes.ctrprj";
  Dialogs()
      .Expect("Save Translation Project", {Refused})
      .Expect("Save Translation Project", {Accepted});
  Boxes->Expect("Save Translation Project",
                "Was not able to write the file '" + Refused + "'.\nPermission denied",
                Utils::IDOK);
  EXPECT_TRUE(Window->SaveProjectAs());
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Accepted);
}

} // namespace
} // namespace MainWindowTests
