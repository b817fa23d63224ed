#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/ProjectFiles.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/System/Files.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/FuseMount.h"
#include "tests/support/InPlaceWrite.h"
#include "tests/support/LongNames.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NameTaker.h"
#include "tests/support/OtherProcess.h"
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

// What a save is told of its target, as a command builds it: what the user
// chose at the name, and the file agreed to there as it was.
Glossdesk::TChosenTarget TargetOf(Glossdesk::TSaveTarget Target,
                                  std::optional<FileUtils::TFileIdentity> Agreed = std::nullopt) {
  Glossdesk::TChosenTarget Chosen;
  Chosen.Target = Target;
  Chosen.Agreed = std::move(Agreed);
  return Chosen;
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

// Every command that takes a name from the user tells it in its own box
// when the name is no file name, and takes it as it is otherwise.
TEST_F(ProjectFiles, AChosenNameThatIsNoFileNameIsToldInTheCommandsBox) {
  const std::string Bad("bad\0name.ctrprj", 15);
  FileUtils::TFileName FileName;
  Boxes->Expect("Export Exclude List", "'" + Bad + "' is not a valid file name.", Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ChosenFileName(Bad, "Export Exclude List", FileName));
  EXPECT_EQ(Boxes->GetPendingCount(), 0);

  EXPECT_TRUE(Glossdesk::ChosenFileName(Files + "/Chosen.ctrprj", "Export Exclude List", FileName));
  EXPECT_EQ(FileName.GetFileName(), Files + "/Chosen.ctrprj");
  EXPECT_EQ(Boxes->GetShown().size(), 1u) << "no box for a good name";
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
  auto Project = Glossdesk::OpenTranslationProject(WriteProject(Files + "/Work.ctrprj"));
  ASSERT_NE(Project, nullptr);
  EXPECT_EQ(Project->GetWorkingFileName().GetFileName(), Temp + "/Temp#3.~TRPRJ");
  EXPECT_EQ(Project->GetFileName().GetFileName(), Files + "/Work.ctrprj");
  EXPECT_EQ(ModeOf(Temp + "/Temp#3.~TRPRJ"), 0600u);
}

// Another editor that makes a work copy at the same moment may take the name
// this one found free, even several in a row: opening a project and a new
// project go on under the next free number, and the other editor's files
// stay as they are.
TEST_F(ProjectFiles, AWorkCopyNameTakenMeanwhileGivesTheNextNumber) {
  const std::string User = WriteProject(Files + "/User.ctrprj");
  const struct {
    const char* Name;
    std::function<std::unique_ptr<Translation::TTranslationProject>()> Make;
  } Cases[] = {
      {"open", [&] { return Glossdesk::OpenTranslationProject(User); }},
      {"new", [] { return Glossdesk::NewTranslationProject("EN"); }},
  };
  const std::vector<std::string> Taken = {Temp + "/Temp#1.~TRPRJ", Temp + "/Temp#2.~TRPRJ"};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    for (const std::string& Name : FilesStartingWith(Temp, "Temp#"))
      fs::remove(Temp + "/" + Name);
    const std::size_t Shown = Boxes->GetShown().size();
    std::unique_ptr<Translation::TTranslationProject> Project;
    {
      TestSupport::TNameTaker Other(2);
      Project = Case.Make();
      EXPECT_EQ(Other.Names(), Taken);
    }
    EXPECT_EQ(Boxes->GetShown().size(), Shown);
    if (Project == nullptr) {
      ADD_FAILURE() << "no project";
      continue;
    }
    const std::string Work = Project->GetWorkingFileName().GetFileName();
    EXPECT_EQ(Work, Temp + "/Temp#3.~TRPRJ");
    EXPECT_EQ(ModeOf(Work), 0600u);
    for (const std::string& Name : Taken)
      EXPECT_EQ(ReadWholeFile(Name), TestSupport::TNameTaker::CONTENTS) << Name;
    Project->SetComment("mine");
    ASSERT_TRUE(Glossdesk::SaveTranslationProject(
        *Project, Files + "/Saved.ctrprj", TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
    Project.reset();
    EXPECT_EQ(std::string(Translation::TTranslationProject(Files + "/Saved.ctrprj").GetComment()),
              "mine");
  }
}

// Two editors that open projects and make new ones at the same moments, round
// after round, in one temporary folder: every work copy is made, each under a
// name of its own.
TEST_F(ProjectFiles, TwoEditorsMakingWorkCopiesAtOnceEachGetTheirOwn) {
  constexpr int ROUNDS = 200;
  int Start[2];
  ASSERT_EQ(pipe(Start), 0);
  std::vector<pid_t> Editors;
  for (int Editor = 0; Editor < 2; ++Editor) {
    const std::string User = WriteProject(Files + "/User" + std::to_string(Editor) + ".ctrprj");
    const pid_t Child = fork();
    if (Child == 0) {
      close(Start[1]);
      char Byte;
      (void)!read(Start[0], &Byte, 1);
      int Failed = 0;
      for (int Round = 0; Round < ROUNDS; ++Round) {
        std::unique_ptr<Translation::TTranslationProject> Project =
            Round % 2 == 0 ? Glossdesk::OpenTranslationProject(User)
                           : Glossdesk::NewTranslationProject("EN");
        if (Project == nullptr) {
          ++Failed;
          continue;
        }
        const FileUtils::TFileName Work = Project->GetWorkingFileName();
        Project.reset();
        if (!FileUtils::DeleteFile(Work))
          ++Failed;
      }
      _exit(Failed == 0 && Boxes->GetShown().empty() ? 0 : 1);
    }
    Editors.push_back(Child);
  }
  close(Start[0]);
  close(Start[1]);
  for (const pid_t Child : Editors) {
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "editor " << Child;
  }
  EXPECT_TRUE(FilesStartingWith(Temp, "Temp#").empty());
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

// What a killed editor leaves in the temporary folder goes at the next
// start; what a running editor holds, and what is not certainly a work copy
// (a user's own file under such a name, one without a project's signature),
// stays.
TEST_F(ProjectFiles, LeftoverWorkCopiesAreRemovedAndOnlyThose) {
  const std::string Held = WriteProject(Temp + "/Temp#2.~TRPRJ");
  TestSupport::TOtherProcess Editor([&] {
    static Translation::TTranslationProject* Open = new Translation::TTranslationProject(Held);
    return Open != nullptr;
  });
  ASSERT_TRUE(Editor.BodySucceeded());
  WriteProject(Temp + "/Temp#1.~TRPRJ");
  WriteWholeFile(Temp + "/Temp#3.~TRPRJ", "");
  const std::string Kept[] = {"Temp#x.~TRPRJ", "Temp#.~TRPRJ", "Temp#4.~TRPRJ.bak",
                              "Other#5.~TRPRJ", "Temp#6.ctrprj"};
  for (const std::string& Name : Kept)
    WriteWholeFile(Temp + "/" + Name, "not a work copy");
  WriteWholeFile(Temp + "/Temp#77.~TRPRJ", "The user's own notes, kept here.\n");
  // A project's first bytes, but no project.
  WriteWholeFile(Temp + "/Temp#9.~TRPRJ", ReadWholeFile(Held).substr(0, 8) + std::string(400, 'x'));
  const std::string Target = WriteProject(Files + "/Target.ctrprj");
  fs::create_symlink(Target, Temp + "/Temp#7.~TRPRJ");
  fs::create_directory(Temp + "/Temp#8.~TRPRJ");
  Glossdesk::RemoveLeftoverWorkCopies();
  EXPECT_EQ(FilesStartingWith(Temp, "Temp#"),
            (std::vector<std::string>{"Temp#.~TRPRJ", "Temp#2.~TRPRJ", "Temp#3.~TRPRJ",
                                      "Temp#4.~TRPRJ.bak", "Temp#6.ctrprj", "Temp#7.~TRPRJ",
                                      "Temp#77.~TRPRJ", "Temp#8.~TRPRJ", "Temp#9.~TRPRJ",
                                      "Temp#x.~TRPRJ"}));
  EXPECT_TRUE(fs::exists(Temp + "/Other#5.~TRPRJ"));
  EXPECT_TRUE(fs::exists(Target));
  // Once that editor is gone, its work copy is left over too.
  Editor.Release();
  Glossdesk::RemoveLeftoverWorkCopies();
  EXPECT_FALSE(fs::exists(Held));
}

// An editor that starts while another makes a work copy passes it by: the
// copy is held from its making until the project holds it.
TEST_F(ProjectFiles, AWorkCopyInTheMakingIsNoLeftover) {
  const std::string Path = WriteProject(Files + "/Made.ctrprj");
  Platform::Testing::SetBeforeSharingCheck(&RemoveLeftoversAtEveryOpen);
  auto Project = Glossdesk::OpenTranslationProject(Path);
  Platform::Testing::SetBeforeSharingCheck(nullptr);
  ASSERT_NE(Project, nullptr);
  EXPECT_TRUE(fs::exists(Project->GetWorkingFileName().GetFileName()));
}

// Where the file system takes no locks, a running editor's hold on its work
// copy cannot be seen: nothing is removed then, not even a killed editor's.
TEST_F(ProjectFiles, WithoutLocksNoWorkCopyIsRemoved) {
  const std::string Left = WriteProject(Temp + "/Temp#1.~TRPRJ");
  Platform::Testing::SetLockingRefused(true);
  Glossdesk::RemoveLeftoverWorkCopies();
  Platform::Testing::ClearFileFailures();
  EXPECT_TRUE(fs::exists(Left));
  Glossdesk::RemoveLeftoverWorkCopies();
  EXPECT_FALSE(fs::exists(Left));
}

// An editor killed after a fresh work copy took the place of one that lost
// its name to another file: the fresh copy is named as every work copy, so
// the next start removes it; the other file stays.
TEST_F(ProjectFiles, AFreshWorkCopyOfAKilledEditorIsRemovedAtTheNextStart) {
  const std::string User = WriteProject(Files + "/User.ctrprj");
  const std::string Work = Temp + "/Temp#1.~TRPRJ";
  TestSupport::TOtherProcess Editor([&] {
    // Held until the child ends, which it does without closing anything.
    Translation::TTranslationProject* Project = Glossdesk::OpenTranslationProject(User).release();
    if (Project == nullptr || Project->GetWorkingFileName().GetFileName() != Work)
      return false;
    fs::remove(Work);
    WriteWholeFile(Work, "The user's own notes, kept here.\n");
    Project->SetComment("edited");
    return static_cast<bool>(Project->Copy(User));
  });
  ASSERT_TRUE(Editor.BodySucceeded());
  const std::vector<std::string> Made = FilesStartingWith(Temp, "Temp#");
  ASSERT_EQ(Made.size(), 2u);
  for (const std::string& Name : Made)
    EXPECT_TRUE(FileUtils::IsWorkFileName(Name)) << Name;
  Editor.Release();
  Glossdesk::RemoveLeftoverWorkCopies();
  EXPECT_EQ(FilesStartingWith(Temp, "Temp#"), std::vector<std::string>{"Temp#1.~TRPRJ"});
  EXPECT_EQ(ReadWholeFile(Work), "The user's own notes, kept here.\n");
}

// A work copy killed after it reserved its size and before its first byte
// arrived holds nothing but zeros: it goes at the next start. A file under
// such a name with anything else in it stays.
TEST_F(ProjectFiles, AWorkCopyKilledBeforeItsFirstByteIsRemovedAtTheNextStart) {
  const std::string User = WriteProject(Files + "/User.ctrprj", LargeText(100 * 1024));
  const std::string Work = Temp + "/Temp#1.~TRPRJ";
  const pid_t Child = fork();
  if (Child == 0) {
    Platform::Testing::SetFileCallObserver(
        [](Platform::Testing::TFileService Service, int, std::int64_t) {
          if (Service == Platform::Testing::TFileService::Write)
            _exit(0);
        });
    FileUtils::TDeletionHold Hold;
    // A copy that comes back, done or failed, missed its first write.
    _exit(FileUtils::CopyToWorkFile(User, Glossdesk::GetTempFolder(),
                                    Glossdesk::TSharedProgress{new Progress::TProgress}, Hold)
              ? 1
              : 2);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  const std::string Left = ReadWholeFile(Work);
  ASSERT_EQ(Left.size(), fs::file_size(User));
  ASSERT_EQ(Left, std::string(Left.size(), '\0'));
  std::string NotOnlyZeros(Left.size(), '\0');
  NotOnlyZeros.back() = 'x';
  WriteWholeFile(Temp + "/Temp#2.~TRPRJ", NotOnlyZeros);
  Glossdesk::RemoveLeftoverWorkCopies();
  EXPECT_EQ(FilesStartingWith(Temp, "Temp#"), std::vector<std::string>{"Temp#2.~TRPRJ"});
}

TEST_F(ProjectFiles, SavingCreatesOrReplacesTheTargetInOneStepAndLeavesNoTemporaryFile) {
  auto Project = Glossdesk::NewTranslationProject("EN");
  ASSERT_NE(Project, nullptr);
  const std::string Target = Files + "/Saved.ctrprj";
  ASSERT_TRUE(Glossdesk::SaveTranslationProject(
      *Project, Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
  EXPECT_EQ(Project->GetFileName().GetFileName(), Target);
  EXPECT_FALSE(Project->IsModified());
  Project->SetComment("second");
  ASSERT_TRUE(Glossdesk::SaveTranslationProject(
      *Project, Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
  EXPECT_TRUE(FilesStartingWith(Files, "Temp#").empty());
  Translation::TTranslationProject Reread(Target);
  EXPECT_EQ(std::string(Reread.GetComment()), "second");
}

TEST_F(ProjectFiles, SaveRefusesAMissingFolderAndAFileAnotherProgramHolds) {
  auto Project = Glossdesk::NewTranslationProject("EN");
  Boxes->Expect("Save Translation Project", "The path '" + Files + "/none/' does not exist.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(*Project, Files + "/none/X.ctrprj",
                                                 TargetOf(Glossdesk::TSaveTarget::FREE_NAME)));
  const std::string Held = WriteProject(Files + "/Held.ctrprj");
  const std::string Before = ReadWholeFile(Held);
  FileUtils::TFile Other(Held, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_NONE);
  Boxes->Expect(
      "Save Translation Project",
      "Was not able to overwrite the file '" + Held +
          "'.\nCheck that it is not in use by another program, or that it is not located in a "
          "network folder you don't have write access to.",
      Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(
      *Project, Held, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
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
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(
      *Project, Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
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
  ASSERT_TRUE(Glossdesk::SaveTranslationProject(
      *Project, Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
  const std::string Before = ReadWholeFile(Target);
  Project->SetComment(LargeText(600 * 1024));
  Boxes->Expect("Operation failed",
                "Not enough disk space to perform the operation, free some space and try again.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::SaveTranslationProject(
      *Project, Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT)));
  EXPECT_EQ(ReadWholeFile(Target), Before);
  EXPECT_TRUE(Project->IsModified());
  EXPECT_TRUE(FilesStartingWith(Mount, "Temp#").empty());
}

// ---- The commands of the window.

// A save and each export of a project opened from Files/<Stem>.ctrprj with
// one form imported (so that the language database has texts), each with the
// file it writes.
struct TWritingCommand {
  const char* Name;
  std::string Target;
  std::function<void(const std::string& Target)> Run;
};

class FileCommands : public TMainWindowTest {
protected:
  std::vector<TWritingCommand> OpenForWriting(const std::string& Stem) {
    const std::string Path = WriteProject(Files + "/" + Stem + ".ctrprj");
    EXPECT_TRUE(Window->OpenProject(Path));
    Project()->SetID(Stem + " project");
    const std::string Form = Files + "/" + Stem + ".dfm";
    WriteWholeFile(Form, "object MainForm: TMainForm\r\n  Caption = 'Main'\r\n"
                         "  object OkBtn: TButton\r\n    Caption = 'OK'\r\n  end\r\nend\r\n");
    std::set<std::string> NewComponents;
    const Glossdesk::TSharedProgress Progress{new Progress::TProgress};
    Glossdesk::ImportFormFiles(*Project(), NewComponents, {Form}, Progress, {});
    return {
        {"Save", Path, [this](const std::string&) { Window->SaveProject(); }},
        {"Save As", Files + "/" + Stem + "As.ctrprj",
         [this](const std::string& Target) {
           std::unique_ptr<FileUtils::TFile> Lock;
           Glossdesk::SaveTranslationProject(
               *Project(), Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT), &Lock);
         }},
        {"language database", Files + "/" + Stem + ".cldb",
         [this, Progress](const std::string& Target) {
           Glossdesk::ExportLanguageDBFile(*Project(), Target, Progress);
         }},
        {"translator's file", Files + "/" + Stem + ".ctrf",
         [this, Progress](const std::string& Target) {
           Glossdesk::ExportTranslatorsFileTo("DE", *Project(), Target, Progress);
         }},
    };
  }
};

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

// A folder so deep that no work file's name fits in a path there: the save
// tells so, and the dialog comes back.
TEST_F(FileCommands, SaveAsIntoAFolderTooDeepForAWorkFileReturnsToTheDialog) {
  NewProject();
  const std::string Refused = TestSupport::MakeDeepFolder(Files, 4085) + "/x.ctrprj";
  const std::string Accepted = Files + "/Yes.ctrprj";
  Dialogs()
      .Expect("Save Translation Project", {Refused})
      .Expect("Save Translation Project", {Accepted});
  Boxes->Expect("Save Translation Project",
                "Was not able to write the file '" + Refused + "'.\n" + std::strerror(ENAMETOOLONG),
                Utils::IDOK);
  EXPECT_TRUE(Window->SaveProjectAs());
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Accepted);
}

// ---- The lock across a save, and the refusals of a save.

namespace {

// A second process that runs the open checks of another instance on Path (the
// file is there, nobody holds it) over and over until Finish, counting the
// checks that found the project free. With Counting false it counts only
// from Start on.
class TOpenCheckPoller {
public:
  explicit TOpenCheckPoller(const std::string& Path, bool Counting = true) {
    // The counts are shared, so that the saving side can wait for the next
    // check instead of guessing how long one takes.
    void* Shared =
        mmap(nullptr, sizeof(TCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int Ready[2], Stop[2], Go[2];
    if (Shared == MAP_FAILED || pipe(Ready) != 0 || pipe(Stop) != 0 || pipe(Go) != 0) {
      ADD_FAILURE() << "mmap or pipe: " << std::strerror(errno);
      return;
    }
    MCounts = new (Shared) TCounts;
    MChild = fork();
    if (MChild == 0) {
      close(Ready[0]);
      close(Stop[1]);
      close(Go[1]);
      fcntl(Stop[0], F_SETFL, O_NONBLOCK);
      fcntl(Go[0], F_SETFL, O_NONBLOCK);
      const char Started = 'r';
      (void)!write(Ready[1], &Started, 1);
      char Byte;
      while (read(Stop[0], &Byte, 1) == -1 && errno == EAGAIN) {
        if (!Counting) {
          Counting = read(Go[0], &Byte, 1) == 1;
          continue;
        }
        if (!FileUtils::FileExists(Path) ||
            !Translation::TTranslationProject::IsTranslationProjectOpen(Path))
          ++MCounts->Free;
        ++MCounts->Checks;
      }
      _exit(0);
    }
    close(Ready[1]);
    close(Stop[0]);
    close(Go[0]);
    MStop = Stop[1];
    MGo = Go[1];
    char Started = 0;
    if (read(Ready[0], &Started, 1) != 1)
      ADD_FAILURE() << "the second process did not start";
    close(Ready[0]);
  }
  ~TOpenCheckPoller() {
    Finish();
    if (MCounts != nullptr)
      munmap(MCounts, sizeof(TCounts));
  }
  TOpenCheckPoller(const TOpenCheckPoller&) = delete;
  TOpenCheckPoller& operator=(const TOpenCheckPoller&) = delete;

  // The count begins.
  void Start() {
    if (MGo == -1)
      return;
    const char Byte = 'g';
    (void)!write(MGo, &Byte, 1);
    close(MGo);
    MGo = -1;
  }
  bool Started() const { return MGo == -1; }

  // Waits until the second process has made a check that began after this
  // call, for at most 10 s: every step of a save, however fast the build,
  // then meets a check.
  void AwaitCheck() {
    if (MChild <= 0 || MCounts == nullptr)
      return;
    const long Seen = MCounts->Checks.load();
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (MCounts->Checks.load() < Seen + 2 && std::chrono::steady_clock::now() < Until)
      sched_yield();
  }

  // Stops the checks; how many there were and how many found the file free.
  std::pair<long, long> Finish() {
    if (MChild > 0) {
      close(MStop);
      if (MGo != -1)
        close(MGo);
      MGo = -1;
      int Status = 0;
      waitpid(MChild, &Status, 0);
      MChild = -1;
    }
    if (MCounts == nullptr)
      return {0, 0};
    return {MCounts->Checks.load(), MCounts->Free.load()};
  }

private:
  struct TCounts {
    std::atomic<long> Checks{0};
    std::atomic<long> Free{0};
  };
  pid_t MChild = -1;
  int MStop = -1;
  int MGo = -1;
  TCounts* MCounts = nullptr;
};

// Another editor in a process of its own that opens Path as the window does:
// the open check, then the lock, kept until the object goes. It holds
// nothing of this process's open files.
class TSecondEditor {
public:
  explicit TSecondEditor(const std::string& Path)
      : MProcess(
            [&Path] {
              Platform::Testing::ClearFileFailures();
              try {
                if (Translation::TTranslationProject::IsTranslationProjectOpen(Path))
                  return false;
                // Held until the child ends, which it does without freeing.
                new FileUtils::TFile(Path, FileUtils::TFile::OPEN_READ,
                                     FileUtils::TFile::SHARE_NONE);
                return true;
              } catch (const std::exception&) {
                return false;
              }
            },
            TestSupport::TOtherProcess::CLOSE_INHERITED) {}

  // Whether it opened the file and holds it now.
  bool Opened() const { return MProcess.BodySucceeded(); }

private:
  TestSupport::TOtherProcess MProcess;
};

// The files that must be held at every step of a save (the project's file as
// the window knows it at that step, and the others named), and the steps at
// which a second process found one of them free.
std::vector<std::string> AlsoHeld;
std::vector<std::string> FreeAt;
long Steps = 0;

// Another instance's open checks, run in a process of its own between two
// file calls of the save: each of those files that is there must be in use.
void CheckFromAnotherProcess(Platform::Testing::TFileService Service, int, std::int64_t) {
  ++Steps;
  std::vector<std::string> Held = AlsoHeld;
  Held.push_back(Glossdesk::MainForm->GetProject()->GetFileName().GetFileName());
  const pid_t Child = fork();
  if (Child == 0) {
    Platform::Testing::ClearFileFailures();
    for (const std::string& Path : Held)
      if (FileUtils::FileExists(Path) &&
          !Translation::TTranslationProject::IsTranslationProjectOpen(Path))
        _exit(1);
    _exit(0);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    FreeAt.push_back("step " + std::to_string(Steps) + ", before a call of service " +
                     std::to_string(static_cast<int>(Service)));
}

} // namespace

// Another instance polling the open checks while the user saves again and
// again never finds the project free: the new file is held before it takes
// the name, and the old lock goes only after that.
TEST_F(FileCommands, AProcessPollingTheOpenCheckNeverFindsTheProjectFreeDuringSaves) {
  const std::string Path = WriteProject(Files + "/Polled.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Project()->SetLabel(LargeText(200 * 1024));
  TOpenCheckPoller Poller(Path);
  static TOpenCheckPoller* Polling = nullptr;
  Polling = &Poller;
  // A check between every two file calls of the saves, whatever their speed.
  Platform::Testing::SetFileCallObserver(
      [](Platform::Testing::TFileService, int, std::int64_t) { Polling->AwaitCheck(); });
  for (int Save = 0; Save < 20; ++Save) {
    Project()->SetComment("save " + std::to_string(Save));
    const bool Saved = Window->SaveProject();
    EXPECT_TRUE(Saved) << Save;
    if (!Saved)
      break;
  }
  Platform::Testing::SetFileCallObserver(nullptr);
  Polling = nullptr;
  const auto [Checks, Free] = Poller.Finish();
  EXPECT_GT(Checks, 100);
  EXPECT_EQ(Free, 0) << "of " << Checks << " checks";
  EXPECT_TRUE(Window->HasFileLock());
}

// The open checks of another instance, started between every two file calls
// of File > Save and of Save As, are refused: the project's file is held at
// every step, and so is the new file of Save As once it is there.
TEST_F(FileCommands, AnOpenCheckBetweenAnyTwoFileCallsOfASaveIsRefused) {
  const std::string Path = WriteProject(Files + "/Stepped.ctrprj");
  const std::string Other = Files + "/SteppedAs.ctrprj";
  ASSERT_TRUE(Window->OpenProject(Path));
  struct TCase {
    const char* Name;
    std::vector<std::string> AlsoHeld;
    std::function<bool()> Save;
  };
  const TCase Cases[] = {
      {"Save", {}, [&] { return Window->SaveProject(); }},
      {"Save As",
       {Other},
       [&] {
         Dialogs().Expect("Save Translation Project", {Other});
         return Window->SaveProjectAs();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Modify();
    AlsoHeld = Case.AlsoHeld;
    FreeAt.clear();
    Steps = 0;
    Platform::Testing::SetFileCallObserver(CheckFromAnotherProcess);
    const bool Saved = Case.Save();
    Platform::Testing::SetFileCallObserver(nullptr);
    EXPECT_TRUE(Saved);
    EXPECT_GT(Steps, 5);
    EXPECT_EQ(FreeAt, std::vector<std::string>());
  }
  EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Other));
  EXPECT_FALSE(Translation::TTranslationProject::IsTranslationProjectOpen(Path));
}

// The file an export is to replace, the file it was before the export, and
// the file calls of the export at which another process found it free.
std::string ExportTarget;
ino_t ExportTargetInode = 0;
long ExportSteps = 0;
std::vector<long> ExportFreeAt;

// Another instance's open check, run in a process of its own before every
// file call of the export but its first (the open that takes the hold)
// while the old file still stands at the target's name.
void CheckTheOldTargetIsHeld(Platform::Testing::TFileService, int, std::int64_t) {
  struct stat Status {};
  if (++ExportSteps == 1 || stat(ExportTarget.c_str(), &Status) != 0 ||
      Status.st_ino != ExportTargetInode)
    return;
  const pid_t Child = fork();
  if (Child == 0) {
    Platform::Testing::ClearFileFailures();
    _exit(Translation::TTranslationProject::IsTranslationProjectOpen(ExportTarget) ? 0 : 1);
  }
  int Result = 0;
  waitpid(Child, &Result, 0);
  if (!WIFEXITED(Result) || WEXITSTATUS(Result) != 0)
    ExportFreeAt.push_back(ExportSteps);
}

// An export onto a file that is there holds it, as Save As does, until the
// new file stands in its place: another editor that opened it meanwhile
// would later save over the export without a word.
TEST_F(FileCommands, AnExportHoldsTheFileItReplacesUntilTheNewOneStandsInItsPlace) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Exporting.ctrprj")));
  Project()->SetID("Exporting project");
  const std::string Form = Files + "/Exported.dfm";
  WriteWholeFile(Form, "object MainForm: TMainForm\r\n  Caption = 'Main'\r\n"
                       "  object OkBtn: TButton\r\n    Caption = 'OK'\r\n  end\r\nend\r\n");
  std::set<std::string> NewComponents;
  Glossdesk::TSharedProgress Progress{new Progress::TProgress};
  Glossdesk::ImportFormFiles(*Project(), NewComponents, {Form}, Progress, {});
  struct TCase {
    const char* Name;
    std::string Target;
    std::function<Glossdesk::TExportResult(const std::string& Target)> Export;
  };
  const TCase Cases[] = {
      {"translator's file", Files + "/Earlier.ctrf",
       [&](const std::string& Target) {
         return Glossdesk::ExportTranslatorsFileTo("DE", *Project(), Target, Progress);
       }},
      {"language database", Files + "/Earlier.cldb",
       [&](const std::string& Target) {
         return Glossdesk::ExportLanguageDBFile(*Project(), Target, Progress);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ExportTarget = WriteProject(Case.Target, "earlier");
    struct stat Status {};
    ASSERT_EQ(stat(ExportTarget.c_str(), &Status), 0);
    ExportTargetInode = Status.st_ino;
    ExportSteps = 0;
    ExportFreeAt.clear();
    Platform::Testing::SetFileCallObserver(CheckTheOldTargetIsHeld);
    const Glossdesk::TExportResult Result = Case.Export(ExportTarget);
    Platform::Testing::SetFileCallObserver(nullptr);
    EXPECT_EQ(Result, Glossdesk::TExportResult::WRITTEN);
    EXPECT_GT(ExportSteps, 3);
    EXPECT_EQ(ExportFreeAt, std::vector<long>());
    ASSERT_EQ(stat(ExportTarget.c_str(), &Status), 0);
    EXPECT_NE(Status.st_ino, ExportTargetInode) << "not replaced";
    EXPECT_FALSE(Translation::TTranslationProject::IsTranslationProjectOpen(ExportTarget));
  }
}

// A file that appears at the new name of Save As while the project is
// written there (another editor's Save As to the same name, a user's copy)
// is never replaced unasked: the question comes again. No keeps it and
// brings the dialog back; Yes replaces it, holding it as any file replaced.
std::string Appearing;

TEST_F(FileCommands, SaveAsOntoANewNameAsksAgainWhenAFileAppearsThereMeanwhile) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  for (const int Answer : {Utils::IDNO, Utils::IDYES}) {
    SCOPED_TRACE(Answer == Utils::IDYES ? "Yes" : "No");
    Appearing = Files + "/Appearing" + std::to_string(Answer) + ".ctrprj";
    Modify();
    Dialogs().Expect("Save Translation Project", {Appearing});
    if (Answer == Utils::IDNO)
      Dialogs().ExpectCancel("Save Translation Project");
    Boxes->Expect("Save Translation Project",
                  Appearing + " already exists.\nDo you want to replace it?", Answer);
    // The other program's file arrives once the new file beside the name is
    // complete, before it would take the name.
    Platform::Testing::SetFileCallObserver(
        [](Platform::Testing::TFileService Service, int Fd, std::int64_t) {
          std::error_code Error;
          const std::string Name =
              fs::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error).filename().string();
          if (Service == Platform::Testing::TFileService::Sync && !Error &&
              Name.rfind("." + fs::path(Appearing).filename().string() + ".", 0) == 0 &&
              !fs::exists(Appearing))
            WriteWholeFile(Appearing, "another program's");
        });
    const bool Saved = Window->SaveProjectAs();
    Platform::Testing::SetFileCallObserver(nullptr);
    EXPECT_EQ(Saved, Answer == Utils::IDYES);
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    EXPECT_EQ(Dialogs().GetPendingCount(), 0);
    if (Answer == Utils::IDYES) {
      EXPECT_EQ(Project()->GetFileName().GetFileName(), Appearing);
      EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Appearing));
      EXPECT_FALSE(Project()->IsModified());
    } else {
      EXPECT_EQ(ReadWholeFile(Appearing), "another program's");
      EXPECT_TRUE(Project()->IsModified());
    }
    EXPECT_TRUE(FilesStartingWith(Files, ".Appearing").empty());
  }
}

// On a file system without locks, no-replace renames or second names, Save
// As claims a new name with an empty file before it renames its file over
// it. Another editor that saves over the claim meanwhile (it found a file
// there, and its user said Yes) keeps its file, with the permissions of a
// new file: this Save As asks again, and No leaves the other file there.
Translation::TTranslationProject* OtherEditors = nullptr;

TEST_F(FileCommands, SaveAsOntoANameThatAnotherEditorSavedOverWhileItWasClaimedAsksAgain) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  Modify();
  Translation::TTranslationProject Theirs(Temp + "/Theirs.work", "EN");
  Theirs.SetLabel("theirs");
  OtherEditors = &Theirs;
  const std::string Target = Files + "/Z.ctrprj";
  Platform::Testing::SetLockingRefused(true);
  Platform::Testing::SetNoReplaceRefused(true);
  Platform::Testing::SetBeforeClaimedRename([](const std::string&, const std::string& To) {
    std::unique_ptr<FileUtils::TFile> Lock;
    EXPECT_TRUE(Glossdesk::SaveTranslationProject(
        *OtherEditors, To, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT), &Lock));
  });
  Dialogs().Expect("Save Translation Project", {Target}).ExpectCancel("Save Translation Project");
  Boxes->Expect("Save Translation Project", Target + " already exists.\nDo you want to replace it?",
                Utils::IDNO);
  const mode_t Umask = umask(022);
  const bool Saved = Window->SaveProjectAs();
  umask(Umask);
  Platform::Testing::ClearFileFailures();
  OtherEditors = nullptr;
  EXPECT_FALSE(Saved);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  EXPECT_EQ(Dialogs().GetPendingCount(), 0);
  EXPECT_EQ(Theirs.GetFileName().GetFileName(), Target);
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Files + "/Mine.ctrprj");
  EXPECT_TRUE(Project()->IsModified());
  EXPECT_EQ(ModeOf(Target), 0644u);
  EXPECT_EQ(FilesStartingWith(Files, "."), std::vector<std::string>{});
  // Read from a copy of its own, as the model's reader holds its file.
  fs::copy_file(Target, Temp + "/Read.ctrprj");
  EXPECT_EQ(Translation::TTranslationProject(Temp + "/Read.ctrprj").GetLabel().Get(), "theirs");
}

// The commands of the window beside a FUSE mount at Lockless that takes no
// locks, second names or no-replace renames; skipped where none can be
// mounted.
class LocklessFileCommands : public FileCommands {
protected:
  void SetUp() override {
    FileCommands::SetUp();
    MMount = std::make_unique<TestSupport::TFuseMount>(Lockless, Store);
    if (!MMount->Mounted())
      GTEST_SKIP() << MMount->Reason();
  }
  void TearDown() override {
    // The window's lock and the current folder, where the save dialog left
    // it, leave the mount before it goes.
    if (Window != nullptr)
      Window->ReleaseFileLock();
    (void)!chdir(Files.c_str());
    MMount.reset();
    FileCommands::TearDown();
  }

  // Each command that asks whether to replace a file that its dialog finds
  // (Save As and the exports of a language database, a translator's file
  // and an exclude list), run on the window's project, which has a form.
  struct TRoad {
    const char* Name;
    const char* Caption;
    const char* Extension;
    std::function<void()> Run;
  };
  std::vector<TRoad> AskingRoads() {
    return {
        {"Save As", "Save Translation Project", ".ctrprj",
         [this] {
           Modify();
           Window->SaveProjectAs();
         }},
        {"language database", "Export Language DB", ".cldb",
         [this] { Window->ExportLanguageDBAction->Execute(); }},
        {"translator's file", "Export Translator's File", ".ctrf",
         [this] {
           Modals->Expect("SelectExportLangForm", [](TCustomForm& Form) {
             dynamic_cast<Glossdesk::TSelectExportLangForm&>(Form).OKBtn->Click();
           });
           Window->ExportTranslatorsFileAction->Execute();
         }},
        {"exclude list", "Export Exclude List", ".excllst",
         [this] {
           for (TTreeNode* Node = Window->ProjectView->GetItems()->GetFirstNode(); Node != nullptr;
                Node = Node->GetNext())
             if (Node->GetData() != nullptr &&
                 Window->GetNodeMap()
                         .GetMappedNode(
                             static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData())))
                         .GetType() == Glossdesk::FORM_NODE) {
               Window->ProjectView->SetSelected(Node);
               break;
             }
           Testing::RunIdle();
           Window->ExportExcludeListAction->Execute();
         }},
    };
  }

  std::string Lockless = MakeFolder(Scratch / "lockless");
  // The files that the mount serves.
  std::string Store = MakeFolder(Scratch / "store");
  std::unique_ptr<TestSupport::TFuseMount> MMount;
};

// Two editors Save As to one new name. Editor B's dialog found the name free;
// just after it closed, before B writes anything, editor A saves its project
// there (its dialog found the name free too) and keeps it open. B keeps what
// its dialog asked: it asks whether to replace A's file, as it would have had
// the file been there at the dialog, on a mount without locks, second names
// or no-replace renames as on a disk with all three. No leaves A's file;
// Yes replaces it where A's hold cannot be seen, and is refused where it can.
TestSupport::TOtherProcess* EditorA = nullptr;
std::string EditorATarget;
std::string EditorAWork;
const ClassLib::Testing::TFileDialogScript* EditorBDialogs = nullptr;
std::size_t EditorBDialogsBefore = 0;

// Editor A, in a process of its own, saves its project at EditorATarget as
// its dialog found the name (Found), and keeps it open. Called by a file call
// of this process, whose observer it takes off.
void EditorASaves(Glossdesk::TSaveTarget Found) {
  Platform::Testing::SetFileCallObserver(nullptr);
  EditorA = new TestSupport::TOtherProcess(
      [Found] {
        static auto* Theirs = new Translation::TTranslationProject(EditorAWork, "EN");
        Theirs->SetLabel("theirs");
        static auto* Lock = new std::unique_ptr<FileUtils::TFile>;
        return Glossdesk::SaveTranslationProject(*Theirs, EditorATarget, TargetOf(Found), Lock);
      },
      TestSupport::TOtherProcess::CLOSE_INHERITED);
}

// At B's first file call after its dialog: A saves at a name that its dialog
// found free too.
void EditorASavesAfterTheDialog(Platform::Testing::TFileService, int, std::int64_t) {
  if (EditorBDialogs->GetShown().size() != EditorBDialogsBefore)
    EditorASaves(Glossdesk::TSaveTarget::FREE_NAME);
}

TEST_F(LocklessFileCommands, SaveAsToANameFreeAtTheDialogAsksWhenAnotherEditorSavedThereMeanwhile) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  struct TCase {
    const char* Name;
    std::string Folder;
    int Answer;
  };
  // Last, the one after which the window's project is on the mount.
  const TCase Cases[] = {{"no locks, No", Lockless, Utils::IDNO},
                         {"a disk, No", Files, Utils::IDNO},
                         {"a disk, Yes", Files, Utils::IDYES},
                         {"no locks, Yes", Lockless, Utils::IDYES}};
  int Round = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Target = Case.Folder + "/Z" + std::to_string(++Round) + ".ctrprj";
    const std::string Before = Project()->GetFileName().GetFileName();
    const bool Replaces = Case.Answer == Utils::IDYES && Case.Folder == Lockless;
    Modify();
    Dialogs().Expect("Save Translation Project", {Target});
    Boxes->Expect("Save Translation Project",
                  Target + " already exists.\nDo you want to replace it?", Case.Answer);
    if (Replaces)
      Boxes->Expect("Save Translation Project",
                    "The file '" + Target +
                        "' cannot be locked on its file system, so other editors may open and "
                        "change it while it is open here.",
                    Utils::IDOK);
    else if (Case.Answer == Utils::IDYES)
      Boxes->Expect("Save Translation Project",
                    "Was not able to overwrite the file '" + Target +
                        "'.\nCheck that it is not in use by another program, or that it is not "
                        "located in a network folder you don't have write access to.",
                    Utils::IDOK);
    if (!Replaces)
      Dialogs().ExpectCancel("Save Translation Project");
    EditorATarget = Target;
    EditorAWork = Temp + "/Theirs" + std::to_string(Round) + ".work";
    EditorBDialogs = &Dialogs();
    const std::size_t Shown = Dialogs().GetShown().size();
    EditorBDialogsBefore = Shown;
    Platform::Testing::SetFileCallObserver(EditorASavesAfterTheDialog);
    const bool Saved = Window->SaveProjectAs();
    Platform::Testing::SetFileCallObserver(nullptr);
    ASSERT_NE(EditorA, nullptr);
    EXPECT_TRUE(EditorA->BodySucceeded()) << "A saved";
    EXPECT_EQ(Dialogs().GetShown().size(), Shown + (Replaces ? 1 : 2));
    EXPECT_EQ(Saved, Replaces);
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    EXPECT_EQ(Dialogs().GetPendingCount(), 0);
    EXPECT_EQ(Project()->GetFileName().GetFileName(), Replaces ? Target : Before);
    EXPECT_EQ(Project()->IsModified(), !Replaces);
    // Read from a copy of its own, as the model's reader holds its file.
    const std::string Copy = Temp + "/Read" + std::to_string(Round) + ".ctrprj";
    fs::copy_file(Target, Copy);
    EXPECT_EQ(Translation::TTranslationProject(Copy).GetLabel().Get(),
              Replaces ? Project()->GetLabel().Get() : "theirs");
    EXPECT_EQ(FilesStartingWith(Case.Folder, "."), std::vector<std::string>{});
    delete EditorA;
    EditorA = nullptr;
  }
}

// What happens to the file that a command replaces while the command writes
// its new file: run once, at the command's first sync of that file, after
// every look at the name but the last one before the rename.
std::string WrittenTarget;
std::function<void()> WhileWriting;

void ActWhileWriting(Platform::Testing::TFileService Service, int Fd, std::int64_t) {
  std::error_code Error;
  const std::string Name =
      fs::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error).filename().string();
  if (Service != Platform::Testing::TFileService::Sync || Error ||
      Name.rfind("." + fs::path(WrittenTarget).filename().string() + ".", 0) != 0)
    return;
  Platform::Testing::SetFileCallObserver(nullptr);
  const std::function<void()> Act = std::move(WhileWriting);
  Act();
}

// Run once as the new file beside WrittenTarget is made, before it is: what
// happens then at its name's folder (WhileWriting).
void ActAsTheNewFileIsMade(const std::string& Path) {
  if (fs::path(Path).filename().string().rfind(
          "." + fs::path(WrittenTarget).filename().string() + ".", 0) != 0)
    return;
  Platform::Testing::SetBeforeCreate(nullptr);
  const std::function<void()> Act = std::move(WhileWriting);
  Act();
}

// Save As onto a file on a mount without locks, whose replacement the user
// agreed to: the file is held, but that keeps nobody out. Another editor
// saves its project over it while this one writes its new file; this save
// then finds another file in the agreed one's place and asks again, where
// it would have replaced the other editor's file unasked.
TEST_F(LocklessFileCommands, SaveAsOverAFileThatCannotBeLockedReplacesOnlyTheFileTheUserAgreedTo) {
  const std::string Target = WriteProject(Lockless + "/Z.ctrprj");
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  Modify();
  Dialogs().Expect("Save Translation Project", {Target}).ExpectCancel("Save Translation Project");
  const std::string Question = Target + " already exists.\nDo you want to replace it?";
  Boxes->Expect("Save Translation Project", Question, Utils::IDYES)
      .Expect("Save Translation Project", Question, Utils::IDNO);
  EditorATarget = Target;
  EditorAWork = Temp + "/Theirs.work";
  WrittenTarget = Target;
  WhileWriting = [] { EditorASaves(Glossdesk::TSaveTarget::AGREED_REPLACEMENT); };
  Platform::Testing::SetFileCallObserver(ActWhileWriting);
  const bool Saved = Window->SaveProjectAs();
  Platform::Testing::SetFileCallObserver(nullptr);
  ASSERT_NE(EditorA, nullptr);
  EXPECT_TRUE(EditorA->BodySucceeded()) << "A saved";
  EXPECT_FALSE(Saved);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  EXPECT_EQ(Dialogs().GetPendingCount(), 0);
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Files + "/Mine.ctrprj");
  EXPECT_TRUE(Project()->IsModified());
  fs::copy_file(Target, Temp + "/Read.ctrprj");
  EXPECT_EQ(Translation::TTranslationProject(Temp + "/Read.ctrprj").GetLabel().Get(), "theirs");
  EXPECT_EQ(FilesStartingWith(Lockless, "."), std::vector<std::string>{});
  delete EditorA;
  EditorA = nullptr;
}

// Answers the boxes in turn from Answers (OK past their end), recording them,
// and runs Meanwhile once while the first is up: what another program does
// while the user reads the question.
class TAnsweringWhileAsked : public Utils::AMessageBoxHandler {
public:
  TAnsweringWhileAsked(std::vector<int> Answers, std::function<void()> Meanwhile)
      : MAnswers(std::move(Answers)), MMeanwhile(std::move(Meanwhile)),
        MPrevious(Utils::SetMessageBoxHandler(this)) {}
  ~TAnsweringWhileAsked() override { Utils::SetMessageBoxHandler(MPrevious); }
  TAnsweringWhileAsked(const TAnsweringWhileAsked&) = delete;
  TAnsweringWhileAsked& operator=(const TAnsweringWhileAsked&) = delete;

  int MessageBox(const Utils::TMessageBoxRequest& Request) override {
    Shown.emplace_back(Request.Caption, Request.Text);
    CallsAt.push_back(Platform::Testing::FileCallCount());
    if (Shown.size() == 1 && MMeanwhile)
      MMeanwhile();
    return Shown.size() <= MAnswers.size() ? MAnswers[Shown.size() - 1] : Utils::IDOK;
  }

  // Each box's caption and text.
  std::vector<std::pair<std::string, std::string>> Shown;
  // The file calls counted when each box came (Platform::Testing::FileCallCount).
  std::vector<long> CallsAt;

private:
  std::vector<int> MAnswers;
  std::function<void()> MMeanwhile;
  Utils::AMessageBoxHandler* MPrevious;
};

// Save's question, asked anew because another program renamed its file onto
// the name while the first was up, still says what changed since the
// project was opened or saved: No keeps that file.
TEST_F(LocklessFileCommands, SavesQuestionAskedAnewSaysWhatChangedSinceTheProjectWasSaved) {
  for (const bool NoLocks : {false, true}) {
    SCOPED_TRACE(NoLocks ? "no locks" : "a disk");
    const std::string Folder = NoLocks ? Lockless : Files;
    const std::string Own = WriteProject(Folder + "/Again.ctrprj", "earlier");
    {
      TAnsweringWhileAsked Opening({}, nullptr);
      ASSERT_TRUE(Window->OpenProject(Own));
    }
    Modify();
    TestSupport::WriteInPlace(Own, std::string(64, 'x'), true);
    std::string Theirs;
    TAnsweringWhileAsked Answers({Utils::IDYES, Utils::IDNO}, [&] {
      const std::string Renamed = WriteProject(Folder + "/Again.renamed", "renamed");
      Theirs = ReadWholeFile(Renamed);
      ASSERT_EQ(rename(Renamed.c_str(), Own.c_str()), 0);
    });
    EXPECT_FALSE(Window->SaveProject());
    const std::string Since = " since it was opened or saved here.\nDo you want to replace it?";
    const std::string Save = Glossdesk::SaveCaption;
    EXPECT_EQ(Answers.Shown,
              (std::vector<std::pair<std::string, std::string>>{
                  {Save, "The file '" + Own + "' has changed" + Since},
                  {Save, "The file '" + Own + "' has been replaced by another file" + Since}}));
    EXPECT_EQ(ReadWholeFile(Own), Theirs) << "the renamed file was replaced";
    EXPECT_TRUE(Project()->IsModified());
    Window->CloseProject();
    EXPECT_EQ(FilesStartingWith(Folder, "."), std::vector<std::string>{});
  }
}

// Every command that asks whether to replace a file (Save As and the exports
// of a language database, a translator's file and an exclude list), on a
// mount without locks and on a disk: the user's Yes is about the file there
// at the question, as it is up to the last look before the rename. Another
// editor, asked at the same time and also answering Yes, saves its project
// over the file and keeps it open (while the user reads the question, or
// while the command writes its new file); or another program writes the
// file in place at its own size, or deletes it, or leaves it alone:
// - a file that is no longer the one agreed to is asked about again: No
//   keeps it, Yes replaces it (where the other editor's hold cannot be
//   seen);
// - on a disk, the other editor finds the file held by the command and does
//   not save, and the command writes without a second question;
// - a file gone meanwhile is written as at a free name, and one left alone
//   replaced, without a second question;
// - where the name was free at the dialog, a file that another program puts
//   there meanwhile is asked about;
// - chosen through a symbolic link, the file is asked about once and
//   replaced where the link leads, the link staying.
// (Four commands by eighteen cases, the other editor a process of its own:
// some thirty seconds under the sanitizers.)
TEST_F(LocklessFileCommands, EachCommandThatAskedToReplaceAFileReplacesOnlyThatFile) {
  // Opened again, so that the tree shows the form imported.
  const std::string Mine = OpenForWriting("Mine").front().Target;
  ASSERT_TRUE(Window->SaveProject());
  Window->CloseProject();
  ASSERT_TRUE(Window->OpenProject(Mine));
  Testing::RunIdle();
  const std::vector<TRoad> Roads = AskingRoads();
  // APPEARS: at a name free at the dialog.
  enum TMeanwhile { EDITOR_SAVES, WRITTEN_IN_PLACE, DELETED, UNTOUCHED, APPEARS };
  enum TWhen { AT_THE_QUESTION, WHILE_WRITTEN };
  struct TCase {
    const char* Name;
    bool NoLocks;
    TMeanwhile Meanwhile;
    TWhen When;
    int Again; // the answer to a second question
    bool ThroughALink;
  };
  const TCase Cases[] = {
      {"no locks, another editor at the question, No", true, EDITOR_SAVES, AT_THE_QUESTION,
       Utils::IDNO, false},
      {"a disk, another editor at the question, No", false, EDITOR_SAVES, AT_THE_QUESTION,
       Utils::IDNO, false},
      {"no locks, another editor at the question, Yes", true, EDITOR_SAVES, AT_THE_QUESTION,
       Utils::IDYES, false},
      {"no locks, another editor while written, No", true, EDITOR_SAVES, WHILE_WRITTEN, Utils::IDNO,
       false},
      {"no locks, another editor while written, Yes", true, EDITOR_SAVES, WHILE_WRITTEN,
       Utils::IDYES, false},
      {"a disk, another editor while written", false, EDITOR_SAVES, WHILE_WRITTEN, Utils::IDNO,
       false},
      {"no locks, written in place while written, No", true, WRITTEN_IN_PLACE, WHILE_WRITTEN,
       Utils::IDNO, false},
      {"a disk, written in place while written, No", false, WRITTEN_IN_PLACE, WHILE_WRITTEN,
       Utils::IDNO, false},
      {"a disk, written in place while written, Yes", false, WRITTEN_IN_PLACE, WHILE_WRITTEN,
       Utils::IDYES, false},
      {"no locks, deleted at the question", true, DELETED, AT_THE_QUESTION, Utils::IDNO, false},
      {"a disk, deleted at the question", false, DELETED, AT_THE_QUESTION, Utils::IDNO, false},
      {"no locks, deleted while written", true, DELETED, WHILE_WRITTEN, Utils::IDNO, false},
      {"a disk, deleted while written", false, DELETED, WHILE_WRITTEN, Utils::IDNO, false},
      {"no locks, left alone", true, UNTOUCHED, AT_THE_QUESTION, Utils::IDNO, false},
      {"a disk, left alone", false, UNTOUCHED, AT_THE_QUESTION, Utils::IDNO, false},
      {"a disk, left alone, chosen through a link", false, UNTOUCHED, AT_THE_QUESTION, Utils::IDNO,
       true},
      {"no locks, a file appears while written, No", true, APPEARS, WHILE_WRITTEN, Utils::IDNO,
       false},
      {"a disk, a file appears while written, Yes", false, APPEARS, WHILE_WRITTEN, Utils::IDYES,
       false},
  };
  int Round = 0;
  for (const TRoad& Road : Roads) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Road.Name) + ": " + Case.Name);
      const std::string Folder = Case.NoLocks ? Lockless : Files;
      const std::string Target = Folder + "/E" + std::to_string(++Round) + Road.Extension;
      const std::string Chosen =
          Case.ThroughALink ? Folder + "/L" + std::to_string(Round) + Road.Extension : Target;
      if (Case.ThroughALink)
        fs::create_symlink(fs::path(Target).filename(), Chosen);
      const bool FreeName = Case.Meanwhile == APPEARS;
      const std::string Earlier = FreeName ? "" : ReadWholeFile(WriteProject(Target, "earlier"));
      const std::optional<FileUtils::TFileIdentity> AskedOfOther =
          FileUtils::GetFileIdentity(Target);
      const std::string TheirWork = Temp + "/Theirs" + std::to_string(Round) + ".work";
      std::unique_ptr<TestSupport::TOtherProcess> OtherEditor;
      // What the other editor or program left at the name.
      std::string Theirs;
      const std::function<void()> Meanwhile = [&] {
        switch (Case.Meanwhile) {
        case EDITOR_SAVES:
          Platform::Testing::SetFileCallObserver(nullptr);
          OtherEditor = std::make_unique<TestSupport::TOtherProcess>(
              [&] {
                auto* Project = new Translation::TTranslationProject(TheirWork, "EN");
                Project->SetLabel("theirs");
                return Glossdesk::SaveTranslationProject(
                    *Project, Target,
                    TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT, AskedOfOther),
                    new std::unique_ptr<FileUtils::TFile>);
              },
              TestSupport::TOtherProcess::CLOSE_INHERITED);
          if (OtherEditor->BodySucceeded())
            Theirs = ReadWholeFile(Target);
          break;
        case WRITTEN_IN_PLACE: {
          Theirs = std::string(ReadWholeFile(Target).size(), 'x');
          const int Fd = open(Target.c_str(), O_WRONLY | O_CLOEXEC);
          ASSERT_NE(Fd, -1);
          ASSERT_EQ(pwrite(Fd, Theirs.data(), Theirs.size(), 0),
                    static_cast<ssize_t>(Theirs.size()));
          close(Fd);
          break;
        }
        case DELETED:
          ASSERT_EQ(unlink(Target.c_str()), 0);
          break;
        case UNTOUCHED:
          break;
        case APPEARS:
          Theirs = "another program's";
          WriteWholeFile(Target, Theirs);
          break;
        }
      };
      TAnsweringWhileAsked Answers(FreeName ? std::vector<int>{Case.Again}
                                            : std::vector<int>{Utils::IDYES, Case.Again},
                                   Case.When == AT_THE_QUESTION ? Meanwhile : nullptr);
      if (Case.When == WHILE_WRITTEN) {
        WrittenTarget = Target;
        WhileWriting = Meanwhile;
        Platform::Testing::SetFileCallObserver(ActWhileWriting);
      }
      // The other editor's Save As is refused where the command holds the
      // file; elsewhere it takes the agreed file's place.
      const bool AskedAgain =
          Case.Meanwhile == WRITTEN_IN_PLACE || FreeName ||
          (Case.Meanwhile == EDITOR_SAVES && (Case.NoLocks || Case.When == AT_THE_QUESTION));
      const bool Written = !AskedAgain || Case.Again == Utils::IDYES;
      Dialogs().Expect(Road.Caption, {Chosen});
      if (!Written)
        Dialogs().ExpectCancel(Road.Caption);
      const std::string First = Chosen + " already exists.\nDo you want to replace it?";
      std::vector<std::pair<std::string, std::string>> Expected;
      if (!FreeName)
        Expected.emplace_back(Road.Caption, First);
      if (AskedAgain)
        Expected.emplace_back(Road.Caption,
                              Target + " already exists.\nDo you want to replace it?");
      if (Written && Case.NoLocks && Road.Caption == std::string(Glossdesk::SaveCaption))
        Expected.emplace_back(Road.Caption,
                              "The file '" + Chosen +
                                  "' cannot be locked on its file system, so other editors may "
                                  "open and change it while it is open here.");
      Road.Run();
      Platform::Testing::SetFileCallObserver(nullptr);
      EXPECT_TRUE(WhileWriting == nullptr) << "the command wrote no new file";
      WhileWriting = nullptr;
      EXPECT_EQ(Answers.Shown, Expected);
      EXPECT_EQ(Dialogs().GetPendingCount(), 0);
      if (Case.Meanwhile == EDITOR_SAVES) {
        ASSERT_NE(OtherEditor, nullptr);
        EXPECT_EQ(OtherEditor->BodySucceeded(), AskedAgain) << "the other editor saved";
      }
      ASSERT_TRUE(fs::exists(Target));
      const std::string Now = ReadWholeFile(Target);
      if (Written) {
        EXPECT_NE(Now, Earlier) << "the earlier file is there";
        EXPECT_TRUE(Theirs.empty() || Now != Theirs) << "the other's file is there";
      } else {
        EXPECT_EQ(Now, Theirs) << "the other's file was replaced";
      }
      if (Case.ThroughALink) {
        EXPECT_TRUE(fs::is_symlink(Chosen));
      }
      EXPECT_EQ(FilesStartingWith(Folder, "."), std::vector<std::string>{});
    }
  }
}

// Text to write over the start of the file at Path: its first byte
// changed.
std::string OneByteChanged(const std::string& Path) {
  const std::string Bytes = ReadWholeFile(Path);
  return std::string(1, static_cast<char>(Bytes.empty() ? 'x' : Bytes[0] ^ 0x20));
}

// A program that changes the record of the file at a name again each time a
// reading of it ends, or while each reading goes on (KeepChangingAt: the
// reading's close, or its read), its mode, moving its change time on, as
// one that sets an attribute in a loop would, up to KeepChangingAtMost
// times.
std::string KeepChangingName;
Platform::Testing::TFileService KeepChangingAt = Platform::Testing::TFileService::Close;
int KeptChanging = 0;
constexpr int KeepChangingAtMost = 10;

void ChangeTheRecordAfterReading(Platform::Testing::TFileService Service, int Fd, std::int64_t) {
  struct stat Open {};
  struct stat Named {};
  if (Service != KeepChangingAt || KeptChanging == KeepChangingAtMost || fstat(Fd, &Open) != 0 ||
      stat(KeepChangingName.c_str(), &Named) != 0 || Open.st_dev != Named.st_dev ||
      Open.st_ino != Named.st_ino)
    return;
  struct stat Before {};
  TestSupport::WaitPastLastChange(KeepChangingName, Before);
  ASSERT_EQ(chmod(KeepChangingName.c_str(), (Named.st_mode & 0777) ^ 0040), 0);
  ++KeptChanging;
}

// From now on until the observer is taken off, the record of the file at
// Name changes after each reading of it, or, At its reads, while each
// reading goes on.
void KeepChangingAfterReading(const std::string& Name, Platform::Testing::TFileService At =
                                                           Platform::Testing::TFileService::Close) {
  KeepChangingName = Name;
  KeepChangingAt = At;
  KeptChanging = 0;
  Platform::Testing::SetFileCallObserver(&ChangeTheRecordAfterReading);
}

// Save over the project's own file (File > Save, or Yes to saving the
// changes before the project goes), on a mount without locks and on a disk,
// once the project was opened and saved: only the file as that save left it
// is replaced unasked. Another editor that opened it too saves over it,
// another program renames its own file onto the name, writes it in place at
// its size with its time put back, puts a symbolic link there or deletes it;
// Save then asks under its caption, saying what changed, whether to replace
// what is there: No keeps that and the unsaved work (Save As at hand), Yes
// replaces it (at a link, the file the link leads to, which the question
// names), also where the link leads to the project's file itself, moved. A
// deleted file is saved anew unasked; on a disk the other editor finds the
// project held and does not save. Where only the file's record changed (an
// attribute set, as a sync client marks a file, a hard link made beside it,
// as a backup does, its mode changed) or an identical copy was renamed onto
// it (a sync client writing the same bytes back), the bytes are those that
// the window saved: Save saves unasked. Save As, while its question is up
// and a link is put at the name, asks again the same way. Another machine
// that writes the file on the mount's store, one byte at its size (its time
// put back, or through a second mount of the store), is asked about as a
// change although the mount keeps the pages of the window's own open; a
// file of another size renamed onto the name is asked about without a
// read; a record that changes again after each reading (its mode, as a
// program at it in a loop) is read a few times, then asked about, saying
// that the contents were the same at the last reading.
TEST_F(LocklessFileCommands, SaveReplacesOnlyTheProjectFileAsItWasOpenedOrLastSaved) {
  // OPENED_THROUGH_A_LINK: nothing changes, but the project was opened
  // through a link.
  enum TMeanwhile {
    EDITOR_SAVES,
    RENAMED_ONTO,
    WRITTEN_IN_PLACE,
    LINK_PUT,
    LINK_TO_THE_MOVED_FILE_PUT,
    DELETED,
    OPENED_THROUGH_A_LINK,
    ATTRIBUTE_SET,
    HARD_LINK_MADE,
    MODE_CHANGED,
    IDENTICAL_COPY_RENAMED_ONTO,
    WRITTEN_BEHIND_THE_MOUNT,
    WRITTEN_THROUGH_A_SECOND_MOUNT,
    OTHER_SIZE_RENAMED_ONTO,
    RECORD_KEEPS_CHANGING,
    RECORD_CHANGES_WHILE_READ,
  };
  // How the command comes: File > Save (Ctrl+S, the tool button), the
  // question whether to save the changes before the project goes, or Save
  // As.
  enum TRoad { SAVE, SAVE_ON_LEAVING, SAVE_AS };
  struct TCase {
    const char* Name;
    TRoad Road;
    TMeanwhile Meanwhile;
    bool NoLocks;
    int Answer;
  };
  const TCase Cases[] = {
      {"no locks, another editor saved, No", SAVE, EDITOR_SAVES, true, Utils::IDNO},
      {"no locks, another editor saved, Yes", SAVE, EDITOR_SAVES, true, Utils::IDYES},
      {"a disk, another editor tried to save", SAVE, EDITOR_SAVES, false, Utils::IDNO},
      {"no locks, renamed onto, No", SAVE, RENAMED_ONTO, true, Utils::IDNO},
      {"no locks, renamed onto, Yes", SAVE, RENAMED_ONTO, true, Utils::IDYES},
      {"a disk, renamed onto, No", SAVE, RENAMED_ONTO, false, Utils::IDNO},
      {"a disk, renamed onto, Yes", SAVE, RENAMED_ONTO, false, Utils::IDYES},
      {"no locks, written in place, No", SAVE, WRITTEN_IN_PLACE, true, Utils::IDNO},
      {"no locks, written in place, Yes", SAVE, WRITTEN_IN_PLACE, true, Utils::IDYES},
      {"a disk, written in place, No", SAVE, WRITTEN_IN_PLACE, false, Utils::IDNO},
      {"a disk, written in place, Yes", SAVE, WRITTEN_IN_PLACE, false, Utils::IDYES},
      {"no locks, a link put, No", SAVE, LINK_PUT, true, Utils::IDNO},
      {"no locks, a link put, Yes", SAVE, LINK_PUT, true, Utils::IDYES},
      {"a disk, a link put, No", SAVE, LINK_PUT, false, Utils::IDNO},
      {"a disk, a link put, Yes", SAVE, LINK_PUT, false, Utils::IDYES},
      {"no locks, deleted", SAVE, DELETED, true, Utils::IDNO},
      {"a disk, deleted", SAVE, DELETED, false, Utils::IDNO},
      {"no locks, opened through a link", SAVE, OPENED_THROUGH_A_LINK, true, Utils::IDNO},
      {"a disk, opened through a link", SAVE, OPENED_THROUGH_A_LINK, false, Utils::IDNO},
      {"no locks, a link to the moved file put, No", SAVE, LINK_TO_THE_MOVED_FILE_PUT, true,
       Utils::IDNO},
      {"no locks, a link to the moved file put, Yes", SAVE, LINK_TO_THE_MOVED_FILE_PUT, true,
       Utils::IDYES},
      {"a disk, a link to the moved file put, No", SAVE, LINK_TO_THE_MOVED_FILE_PUT, false,
       Utils::IDNO},
      {"no locks, attribute set", SAVE, ATTRIBUTE_SET, true, Utils::IDNO},
      {"a disk, attribute set", SAVE, ATTRIBUTE_SET, false, Utils::IDNO},
      {"no locks, hard link made", SAVE, HARD_LINK_MADE, true, Utils::IDNO},
      {"a disk, hard link made", SAVE, HARD_LINK_MADE, false, Utils::IDNO},
      {"no locks, mode changed", SAVE, MODE_CHANGED, true, Utils::IDNO},
      {"a disk, mode changed", SAVE, MODE_CHANGED, false, Utils::IDNO},
      {"no locks, an identical copy renamed over", SAVE, IDENTICAL_COPY_RENAMED_ONTO, true,
       Utils::IDNO},
      {"a disk, an identical copy renamed over", SAVE, IDENTICAL_COPY_RENAMED_ONTO, false,
       Utils::IDNO},
      {"no locks, renamed onto, No, asked on leaving", SAVE_ON_LEAVING, RENAMED_ONTO, true,
       Utils::IDNO},
      {"a disk, attribute set, asked on leaving", SAVE_ON_LEAVING, ATTRIBUTE_SET, false,
       Utils::IDNO},
      {"a disk, written in place, Yes, asked on leaving", SAVE_ON_LEAVING, WRITTEN_IN_PLACE, false,
       Utils::IDYES},
      {"Save As, no locks, a link put at the question, No", SAVE_AS, LINK_PUT, true, Utils::IDNO},
      {"Save As, no locks, a link put at the question, Yes", SAVE_AS, LINK_PUT, true, Utils::IDYES},
      {"Save As, a disk, a link put at the question, No", SAVE_AS, LINK_PUT, false, Utils::IDNO},
      {"Save As, a disk, a link put at the question, Yes", SAVE_AS, LINK_PUT, false, Utils::IDYES},
      {"no locks, written behind the mount, time put back, No", SAVE, WRITTEN_BEHIND_THE_MOUNT,
       true, Utils::IDNO},
      {"no locks, written behind the mount, time put back, Yes", SAVE, WRITTEN_BEHIND_THE_MOUNT,
       true, Utils::IDYES},
      {"no locks, written through a second mount, No", SAVE, WRITTEN_THROUGH_A_SECOND_MOUNT, true,
       Utils::IDNO},
      {"no locks, a file of another size renamed over, No", SAVE, OTHER_SIZE_RENAMED_ONTO, true,
       Utils::IDNO},
      {"a disk, a file of another size renamed over, No", SAVE, OTHER_SIZE_RENAMED_ONTO, false,
       Utils::IDNO},
      {"no locks, the record changes after each reading, No", SAVE, RECORD_KEEPS_CHANGING, true,
       Utils::IDNO},
      {"a disk, the record changes after each reading, No", SAVE, RECORD_KEEPS_CHANGING, false,
       Utils::IDNO},
      {"no locks, the record changes while each reading goes on, No", SAVE,
       RECORD_CHANGES_WHILE_READ, true, Utils::IDNO},
      {"a disk, the record changes while each reading goes on, No", SAVE, RECORD_CHANGES_WHILE_READ,
       false, Utils::IDNO},
  };
  const std::string SecondMount = MakeFolder(Scratch / "second");
  const std::string Save = Glossdesk::SaveCaption;
  int Round = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Folder = Case.NoLocks ? Lockless : Files;
    const std::string Stem = Folder + "/S" + std::to_string(++Round);
    const std::string Elsewhere = WriteProject(Stem + "Elsewhere.ctrprj", "elsewhere");
    const std::string Own = Stem + ".ctrprj";
    if (Case.Meanwhile == OPENED_THROUGH_A_LINK)
      fs::create_symlink(fs::path(Elsewhere).filename(), Own);
    else
      WriteProject(Own, "earlier");
    // What Save As replaces, and where a link put at the name leads.
    const std::string Target =
        Case.Road == SAVE_AS ? WriteProject(Stem + "As.ctrprj", "earlier") : Own;
    {
      // On the mount, the box that the project cannot be locked.
      TAnsweringWhileAsked Opening({}, nullptr);
      ASSERT_TRUE(Window->OpenProject(Own));
    }
    Modify();
    ASSERT_TRUE(Window->SaveProject());
    Project()->SetLabel("mine");
    std::unique_ptr<TestSupport::TOtherProcess> OtherEditor;
    const bool RecordOnly = Case.Meanwhile == ATTRIBUTE_SET || Case.Meanwhile == HARD_LINK_MADE ||
                            Case.Meanwhile == MODE_CHANGED ||
                            Case.Meanwhile == IDENTICAL_COPY_RENAMED_ONTO;
    // Written by another machine: the window's mount is not asked to read
    // the file before the save, which would have it read the file afresh.
    const bool Behind = Case.Meanwhile == WRITTEN_BEHIND_THE_MOUNT ||
                        Case.Meanwhile == WRITTEN_THROUGH_A_SECOND_MOUNT;
    // Another program changes the record again and again.
    const bool KeepsChanging =
        Case.Meanwhile == RECORD_KEEPS_CHANGING || Case.Meanwhile == RECORD_CHANGES_WHILE_READ;
    const bool RecordChanges =
        RecordOnly || Behind || Case.Meanwhile == OTHER_SIZE_RENAMED_ONTO || KeepsChanging;
    // Where the project's file is moved to, with a link put at its name.
    const std::string Moved = Stem + "Moved.ctrprj";
    // The mount takes no attributes and no second names: the record is
    // changed at the file it serves, as the machine that holds it does.
    const std::string Stored = Store + "/" + fs::path(Own).filename().string();
    const auto OnTheFile = [&](const std::function<int(const std::string&)>& Change) {
      if (Change(Own) == 0)
        return;
      ASSERT_TRUE(Case.NoLocks && (errno == EOPNOTSUPP || errno == EPERM)) << std::strerror(errno);
      ASSERT_EQ(Change(Stored), 0) << std::strerror(errno);
    };
    const std::optional<FileUtils::TFileIdentity> AsSaved = FileUtils::GetFileIdentity(Own);
    const std::function<void()> Meanwhile = [&] {
      if (RecordOnly || KeepsChanging) {
        struct stat Before {};
        TestSupport::WaitPastLastChange(Own, Before);
      }
      switch (Case.Meanwhile) {
      case EDITOR_SAVES: {
        // It opened the project as this window's save left it.
        const std::optional<FileUtils::TFileIdentity> AsOpened = FileUtils::GetFileIdentity(Own);
        const std::string TheirWork = Temp + "/Theirs" + std::to_string(Round) + ".work";
        OtherEditor = std::make_unique<TestSupport::TOtherProcess>(
            [&] {
              // Its box of a project that it cannot hold, on a disk.
              TestSupport::TMessageBoxRecorder Told;
              auto* Theirs = new Translation::TTranslationProject(TheirWork, "EN");
              Theirs->SetLabel("theirs");
              return Glossdesk::SaveTranslationProject(
                  *Theirs, Own, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT, AsOpened),
                  new std::unique_ptr<FileUtils::TFile>);
            },
            TestSupport::TOtherProcess::CLOSE_INHERITED);
        EXPECT_EQ(OtherEditor->BodySucceeded(), Case.NoLocks) << "the other editor saved";
        break;
      }
      case RENAMED_ONTO:
        ASSERT_EQ(rename(WriteProject(Stem + ".renamed", "renamed").c_str(), Own.c_str()), 0);
        break;
      case WRITTEN_IN_PLACE:
        TestSupport::WriteInPlace(Own, std::string(64, 'x'), true);
        break;
      case LINK_PUT:
        fs::create_symlink(fs::path(Elsewhere).filename(), Stem + ".link");
        ASSERT_EQ(rename((Stem + ".link").c_str(), Target.c_str()), 0);
        break;
      case LINK_TO_THE_MOVED_FILE_PUT:
        ASSERT_EQ(rename(Own.c_str(), Moved.c_str()), 0);
        fs::create_symlink(fs::path(Moved).filename(), Stem + ".link");
        ASSERT_EQ(rename((Stem + ".link").c_str(), Own.c_str()), 0);
        break;
      case DELETED:
        ASSERT_EQ(unlink(Own.c_str()), 0);
        break;
      case OPENED_THROUGH_A_LINK:
        break;
      case ATTRIBUTE_SET:
        OnTheFile([](const std::string& Path) {
          return setxattr(Path.c_str(), "user.synced", "1", 1, 0);
        });
        break;
      case HARD_LINK_MADE:
        OnTheFile(
            [](const std::string& Path) { return link(Path.c_str(), (Path + ".bak").c_str()); });
        break;
      case MODE_CHANGED:
        ASSERT_EQ(chmod(Own.c_str(), ModeOf(Own) ^ 0040), 0);
        break;
      case IDENTICAL_COPY_RENAMED_ONTO:
        fs::copy_file(Own, Stem + ".copy");
        ASSERT_EQ(rename((Stem + ".copy").c_str(), Own.c_str()), 0);
        break;
      case WRITTEN_BEHIND_THE_MOUNT:
        TestSupport::WriteInPlace(Stored, OneByteChanged(Stored), true);
        break;
      case WRITTEN_THROUGH_A_SECOND_MOUNT: {
        const TestSupport::TFuseMount Second(SecondMount, Store);
        ASSERT_TRUE(Second.Mounted()) << Second.Reason();
        const std::string There = SecondMount + "/" + fs::path(Own).filename().string();
        TestSupport::WriteInPlace(There, OneByteChanged(There));
        break;
      }
      case OTHER_SIZE_RENAMED_ONTO:
        // The bytes saved and one more.
        WriteWholeFile(Stem + ".longer", ReadWholeFile(Own) + '\n');
        ASSERT_EQ(rename((Stem + ".longer").c_str(), Own.c_str()), 0);
        break;
      case RECORD_KEEPS_CHANGING:
      case RECORD_CHANGES_WHILE_READ:
        ASSERT_EQ(chmod(Own.c_str(), ModeOf(Own) ^ 0040), 0);
        KeepChangingAfterReading(Own, Case.Meanwhile == RECORD_KEEPS_CHANGING
                                          ? Platform::Testing::TFileService::Close
                                          : Platform::Testing::TFileService::Read);
        break;
      }
      if (RecordChanges) {
        ASSERT_NE(FileUtils::GetFileIdentity(Own), AsSaved) << "the record did not change";
      }
    };
    // Where the save writes: at a link, where the link leads.
    const bool AtALink = Case.Meanwhile == LINK_PUT || Case.Meanwhile == OPENED_THROUGH_A_LINK ||
                         Case.Meanwhile == LINK_TO_THE_MOVED_FILE_PUT;
    const std::string LinkedTo = Case.Meanwhile == LINK_TO_THE_MOVED_FILE_PUT ? Moved : Elsewhere;
    const std::string Written = AtALink ? LinkedTo : Target;
    std::string Theirs;
    std::vector<std::pair<std::string, std::string>> Expected;
    const bool Asked = Case.Meanwhile != DELETED && Case.Meanwhile != OPENED_THROUGH_A_LINK &&
                       !RecordOnly && (Case.Meanwhile != EDITOR_SAVES || Case.NoLocks);
    const bool Writes = !Asked || Case.Answer == Utils::IDYES;
    const std::string Since = " since it was opened or saved here.\nDo you want to replace ";
    bool Saved = false;
    if (Case.Road == SAVE_AS) {
      Dialogs().Expect(Save, {Target});
      if (!Writes)
        Dialogs().ExpectCancel(Save);
      Expected.emplace_back(Save, Target + " already exists.\nDo you want to replace it?");
      Expected.emplace_back(Save, Target + " is now a symbolic link to " + Elsewhere +
                                      ".\nDo you want to replace " + Elsewhere + "?");
      if (Writes && Case.NoLocks)
        Expected.emplace_back(Save, "The file '" + Target +
                                        "' cannot be locked on its file system, so other editors "
                                        "may open and change it while it is open here.");
      TAnsweringWhileAsked Answers({Utils::IDYES, Case.Answer}, [&] {
        Meanwhile();
        Theirs = ReadWholeFile(Written);
      });
      Saved = Window->SaveProjectAs();
      EXPECT_EQ(Answers.Shown, Expected);
    } else {
      Meanwhile();
      if (Case.Meanwhile != DELETED)
        Theirs = ReadWholeFile(Behind ? Stored : Written);
      const bool Changed = Case.Meanwhile == WRITTEN_IN_PLACE || Behind;
      // The bytes were the same at each reading: it says so.
      if (Case.Meanwhile == RECORD_KEEPS_CHANGING)
        Expected.emplace_back(Save, "The file '" + Own +
                                        "' has been changed since it was opened or saved here: "
                                        "its record (times, mode or links) kept changing, and its "
                                        "contents were the same at the last reading.\nDo you "
                                        "want to replace it?");
      // No reading could finish: it says that it does not know.
      else if (Case.Meanwhile == RECORD_CHANGES_WHILE_READ)
        Expected.emplace_back(Save, "The file '" + Own +
                                        "' has been changed since it was opened or saved here, "
                                        "and it kept changing while it was read, so whether its "
                                        "contents changed is not known.\nDo you want to replace "
                                        "it?");
      else if (Asked)
        Expected.emplace_back(
            Save, AtALink
                      ? "The file '" + Own + "' has been replaced by a symbolic link to '" +
                            LinkedTo + "'" + Since + "'" + LinkedTo + "'?"
                      : "The file '" + Own +
                            (Changed ? "' has changed" : "' has been replaced by another file") +
                            Since + "it?");
      std::vector<int> Given = {Case.Answer};
      if (Case.Road == SAVE_ON_LEAVING) {
        Expected.insert(
            Expected.begin(),
            {"Save changes?", "Do you want to save the changes you made to '" + Own + "'?"});
        Given.insert(Given.begin(), Utils::IDYES);
      }
      TAnsweringWhileAsked Answers(Given, nullptr);
      long CallsBefore = 0;
      if (Case.Road == SAVE_ON_LEAVING) {
        Saved = Window->SaveChanges();
      } else {
        Testing::RunIdle();
        CallsBefore = Platform::Testing::FileCallCount();
        Window->SaveAction->Execute();
        Saved = !Project()->IsModified();
      }
      Platform::Testing::SetFileCallObserver(nullptr);
      EXPECT_EQ(Answers.Shown, Expected);
      if (Case.Meanwhile == OTHER_SIZE_RENAMED_ONTO && !Answers.CallsAt.empty()) {
        EXPECT_EQ(Answers.CallsAt[0], CallsBefore) << "the file was read";
      }
      if (KeepsChanging) {
        EXPECT_GE(KeptChanging, 2) << "the bytes were read once only";
        EXPECT_LT(KeptChanging, KeepChangingAtMost) << "the readings went on";
      }
    }
    EXPECT_EQ(Dialogs().GetPendingCount(), 0);
    EXPECT_EQ(Saved, Writes);
    EXPECT_EQ(Project()->IsModified(), !Writes);
    ASSERT_TRUE(fs::exists(Written));
    if (Writes) {
      // Read from a copy of its own, as the model's reader holds its file.
      const std::string Copy = Temp + "/Read" + std::to_string(Round) + ".ctrprj";
      fs::copy_file(Written, Copy);
      EXPECT_EQ(Translation::TTranslationProject(Copy).GetLabel().Get(), "mine");
    } else {
      EXPECT_EQ(ReadWholeFile(Written), Theirs) << "the other file was replaced";
      EXPECT_EQ(Project()->GetLabel().Get(), "mine") << "the work was lost";
      Testing::RunIdle();
      EXPECT_TRUE(Window->SaveAsAction->GetEnabled());
    }
    if (AtALink) {
      EXPECT_TRUE(fs::is_symlink(Target)) << "the link stays";
    }
    Window->CloseProject();
    OtherEditor.reset();
    EXPECT_EQ(FilesStartingWith(Folder, "."), std::vector<std::string>{});
  }
}

// What another program does the moment a save's new file took its name:
// run once, at the save's sync of the folder RenamedInto, after the rename
// and before the save ends.
std::string RenamedInto;
std::function<void()> AfterTheRename;
bool ActedAfterTheRename = false;

void ActAfterTheRename(Platform::Testing::TFileService Service, int Fd, std::int64_t) {
  std::error_code Error;
  const fs::path Synced = fs::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error);
  if (Service != Platform::Testing::TFileService::Sync || Error || Synced != RenamedInto)
    return;
  Platform::Testing::SetFileCallObserver(nullptr);
  ActedAfterTheRename = true;
  const std::function<void()> Act = std::move(AfterTheRename);
  Act();
}

// Another program that writes the project's file the moment Save or Save As
// to a new name put it in place, before the command ends (a watcher of the
// folder that stamps saved files, a sync client that fetches the other
// side's change): on a disk, and on a mount without locks, where another
// machine writes one byte of the file on the mount's store, its time put
// back. The command took the record and the bytes of the file it wrote
// before the rename, so the next Save asks whether to replace the file
// changed since, and No keeps both that file and the unsaved work. A
// symbolic link put at the name then is asked about as such, and so is
// another folder put at the path of the folder that the file went in.
TEST_F(LocklessFileCommands, AChangeRightAfterTheRenameOfASaveIsAskedAboutAtTheNextSave) {
  enum TMeanwhile { BYTE_WRITTEN, LINK_PUT, FOLDER_REPLACED };
  struct TCase {
    const char* Name;
    // To a new name, else File > Save.
    bool SaveAs;
    bool NoLocks;
    TMeanwhile Meanwhile;
  };
  const TCase Cases[] = {
      {"Save, a disk, a byte written", false, false, BYTE_WRITTEN},
      {"Save, no locks, a byte written on the store", false, true, BYTE_WRITTEN},
      {"Save As, a disk, a byte written", true, false, BYTE_WRITTEN},
      {"Save As, no locks, a byte written on the store", true, true, BYTE_WRITTEN},
      {"Save, a disk, a link put", false, false, LINK_PUT},
      {"Save As, no locks, a link put", true, true, LINK_PUT},
      {"Save, a disk, the folder replaced", false, false, FOLDER_REPLACED},
      {"Save As, a disk, the folder replaced", true, false, FOLDER_REPLACED},
  };
  const std::string Save = Glossdesk::SaveCaption;
  const std::string Since = " since it was opened or saved here.\nDo you want to replace ";
  int Round = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Base = Case.NoLocks ? Lockless : Files;
    ++Round;
    // A folder of its own where it is replaced.
    const std::string Folder = Case.Meanwhile == FOLDER_REPLACED
                                   ? MakeFolder(Base + "/Folder" + std::to_string(Round))
                                   : Base;
    const std::string Moved = Folder + ".old";
    const std::string Stem = Folder + "/A" + std::to_string(Round);
    const std::string Own = WriteProject(Stem + ".ctrprj", "earlier");
    const std::string Saved = Case.SaveAs ? Stem + "As.ctrprj" : Own;
    const std::string Elsewhere = WriteProject(Stem + "Elsewhere.ctrprj", "elsewhere");
    {
      // On the mount, the box that the project cannot be locked.
      TAnsweringWhileAsked Opening({}, nullptr);
      ASSERT_TRUE(Window->OpenProject(Own));
    }
    Modify();
    // On the mount, where the machine that holds the file keeps it.
    const std::string Written =
        Case.NoLocks ? Store + "/" + fs::path(Saved).filename().string() : Saved;
    std::string Theirs;
    RenamedInto = fs::canonical(Folder).string();
    ActedAfterTheRename = false;
    AfterTheRename = [&] {
      if (Case.Meanwhile == BYTE_WRITTEN) {
        TestSupport::WriteInPlace(Written, OneByteChanged(Written), true);
        Theirs = ReadWholeFile(Written);
      } else if (Case.Meanwhile == FOLDER_REPLACED) {
        fs::rename(Folder, Moved);
        fs::create_directory(Folder);
        Theirs = ReadWholeFile(Moved + "/" + fs::path(Saved).filename().string());
      } else {
        fs::create_symlink(fs::path(Elsewhere).filename(), Stem + ".link");
        ASSERT_EQ(rename((Stem + ".link").c_str(), Saved.c_str()), 0);
        Theirs = ReadWholeFile(Elsewhere);
      }
    };
    Platform::Testing::SetFileCallObserver(ActAfterTheRename);
    {
      // On the mount, the box of Save As that the new file cannot be locked.
      TAnsweringWhileAsked Saving({}, nullptr);
      if (Case.SaveAs) {
        Dialogs().Expect(Save, {Saved});
        EXPECT_TRUE(Window->SaveProjectAs());
      } else {
        EXPECT_TRUE(Window->SaveProject());
      }
    }
    Platform::Testing::SetFileCallObserver(nullptr);
    ASSERT_TRUE(ActedAfterTheRename);
    Project()->SetLabel("mine");
    TAnsweringWhileAsked Answers({Utils::IDNO}, nullptr);
    EXPECT_FALSE(Window->SaveProject());
    const std::string Question =
        Case.Meanwhile == LINK_PUT
            ? "The file '" + Saved + "' has been replaced by a symbolic link to '" + Elsewhere +
                  "'" + Since + "'" + Elsewhere + "'?"
        : Case.Meanwhile == FOLDER_REPLACED
            ? "The folder '" + Folder + "/' is no longer the one that '" + Saved +
                  "' was in when it was opened or saved here: another folder has taken its "
                  "place.\nDo you want to save the file in that folder?"
            : "The file '" + Saved + "' has changed" + Since + "it?";
    EXPECT_EQ(Answers.Shown, (std::vector<std::pair<std::string, std::string>>{{Save, Question}}));
    if (Case.Meanwhile == FOLDER_REPLACED) {
      EXPECT_EQ(ReadWholeFile(Moved + "/" + fs::path(Saved).filename().string()), Theirs)
          << "the saved file was replaced";
      EXPECT_EQ(FilesStartingWith(Folder, ""), std::vector<std::string>{})
          << "written into the other folder unasked";
    } else {
      EXPECT_EQ(ReadWholeFile(Case.Meanwhile == LINK_PUT ? Elsewhere : Written), Theirs)
          << "the other program's file was replaced";
    }
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_EQ(Project()->GetLabel().Get(), "mine") << "the work was lost";
    Window->CloseProject();
    EXPECT_EQ(FilesStartingWith(Folder, "."), std::vector<std::string>{});
  }
}

// A process of its own that makes ready (Prepare) at once and runs its part
// (Body) once told to Go, so that it runs at the same moment as this one,
// however long the making ready took, and reports what came of it (a byte).
class TStartedTogether {
public:
  template <class TPrepare, class TBody> TStartedTogether(TPrepare Prepare, TBody Body) {
    int ToChild[2], FromChild[2];
    if (pipe(ToChild) != 0 || pipe(FromChild) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    MChild = fork();
    if (MChild == 0) {
      close(ToChild[1]);
      close(FromChild[0]);
      Prepare();
      char Byte = 'r';
      (void)!write(FromChild[1], &Byte, 1);
      if (read(ToChild[0], &Byte, 1) == 1) {
        Byte = Body();
        (void)!write(FromChild[1], &Byte, 1);
        // Its files stay held until the test lets it end.
        (void)!read(ToChild[0], &Byte, 1);
      }
      _exit(0);
    }
    close(ToChild[0]);
    close(FromChild[1]);
    MToChild = ToChild[1];
    MFromChild = FromChild[0];
  }
  ~TStartedTogether() {
    close(MToChild);
    close(MFromChild);
    if (MChild > 0)
      waitpid(MChild, nullptr, 0);
  }
  TStartedTogether(const TStartedTogether&) = delete;
  TStartedTogether& operator=(const TStartedTogether&) = delete;

  // Once the process is ready.
  void Go() {
    char Ready = 0;
    if (read(MFromChild, &Ready, 1) == 1)
      (void)!write(MToChild, "g", 1);
  }
  // What the part gave; 0 when the process ended without a word.
  char Result() {
    char Byte = 0;
    return read(MFromChild, &Byte, 1) == 1 ? Byte : 0;
  }

private:
  pid_t MChild = -1;
  int MToChild = -1;
  int MFromChild = -1;
};

// Chooses Target once, then cancels, as a user who answers No to every
// question and then gives up.
class TChoosingOnce : public ClassLib::AFileDialogHook {
public:
  explicit TChoosingOnce(std::string Target)
      : MTarget(std::move(Target)), MPrevious(ClassLib::SetFileDialogHook(this)) {}
  ~TChoosingOnce() override { ClassLib::SetFileDialogHook(MPrevious); }
  TChoosingOnce(const TChoosingOnce&) = delete;
  TChoosingOnce& operator=(const TChoosingOnce&) = delete;

  std::optional<std::vector<std::string>>
  FileDialogShown(const ClassLib::TFileDialogRequest&) override {
    if (MChosen)
      return std::nullopt;
    MChosen = true;
    return std::vector<std::string>{MTarget};
  }

private:
  std::string MTarget;
  bool MChosen = false;
  ClassLib::AFileDialogHook* MPrevious;
};

// Another program's rename of its file RenameFrom onto RenameTo, run once
// by the hook of the creation of a file (Platform::Testing::SetBeforeCreate)
// the moment a replacement of RenameTo makes its new file beside it.
std::string RenameFrom;
std::string RenameTo;
bool Renamed = false;

void RenameAtTheNewFile(const std::string& Path) {
  // ".<target's name>.<digits>~"
  const std::string Name = fs::path(Path).filename().string();
  const std::string Target = fs::path(RenameTo).filename().string();
  if (Name.size() <= Target.size() + 2 || Name.front() != '.' ||
      Name.compare(1, Target.size(), Target) != 0 || Name[Target.size() + 1] != '.')
    return;
  Platform::Testing::SetBeforeCreate(nullptr);
  Renamed = rename(RenameFrom.c_str(), RenameTo.c_str()) == 0;
}

// Another program renames its own file onto the name that a command
// replaces, the moment the command's new file appears beside it (as a
// watcher of the folder does), on a mount without locks and on a disk: Save
// over the project's own file, Save As and each export over a file the user
// agreed to replace. Each asks again, as the file there is not the one
// agreed to, and No keeps the other program's file: none replaces it
// unasked.
TEST_F(LocklessFileCommands, AFileRenamedOntoTheNameAsTheNewFileAppearsIsNeverReplacedUnasked) {
  // Opened again, so that the tree shows the form imported.
  const std::string Mine = OpenForWriting("Mine").front().Target;
  ASSERT_TRUE(Window->SaveProject());
  Window->CloseProject();
  std::vector<TRoad> Roads = AskingRoads();
  Roads.insert(Roads.begin(), {"Save", Glossdesk::SaveCaption, ".ctrprj", [this] {
                                 Modify();
                                 Window->SaveProject();
                               }});
  int Round = 0;
  for (const TRoad& Road : Roads) {
    for (const bool NoLocks : {true, false}) {
      SCOPED_TRACE(std::string(Road.Name) + (NoLocks ? ", no locks" : ", a disk"));
      const std::string Folder = NoLocks ? Lockless : Files;
      const std::string Stem = Folder + "/N" + std::to_string(++Round);
      const std::string Target = WriteProject(Stem + Road.Extension, "earlier");
      const std::string Theirs = ReadWholeFile(WriteProject(Stem + ".theirs", "theirs"));
      const bool Save = std::string(Road.Name) == "Save";
      {
        TAnsweringWhileAsked Opening({}, nullptr);
        ASSERT_TRUE(Window->OpenProject(Save ? Target : Mine));
      }
      Testing::RunIdle();
      TChoosingOnce Choosing(Target);
      // Yes to the dialog's question, No to any asked anew.
      TAnsweringWhileAsked Answers(Save ? std::vector<int>{Utils::IDNO}
                                        : std::vector<int>{Utils::IDYES, Utils::IDNO},
                                   nullptr);
      RenameFrom = Stem + ".theirs";
      RenameTo = Target;
      Renamed = false;
      Platform::Testing::SetBeforeCreate(RenameAtTheNewFile);
      Road.Run();
      Platform::Testing::SetBeforeCreate(nullptr);
      EXPECT_TRUE(Renamed) << "the other program renamed its file";
      EXPECT_EQ(ReadWholeFile(Target), Theirs) << "the other program's file was replaced";
      const std::string Again =
          Save ? "The file '" + Target +
                     "' has been replaced by another file since it was opened or saved "
                     "here.\nDo you want to replace it?"
               : Target + " already exists.\nDo you want to replace it?";
      std::vector<std::pair<std::string, std::string>> Expected;
      if (!Save)
        Expected.emplace_back(Road.Caption,
                              Target + " already exists.\nDo you want to replace it?");
      Expected.emplace_back(Road.Caption, Again);
      EXPECT_EQ(Answers.Shown, Expected);
      Window->CloseProject();
      EXPECT_EQ(FilesStartingWith(Folder, "."), std::vector<std::string>{});
    }
  }
}

// Whether Boxes asked whether to replace Target.
bool AskedToReplace(const std::vector<Utils::TMessageBoxRequest>& Boxes,
                    const std::string& Target) {
  return std::any_of(Boxes.begin(), Boxes.end(), [&](const Utils::TMessageBoxRequest& Box) {
    return Box.Text == Target + " already exists.\nDo you want to replace it?";
  });
}

// Two editors Save As to one new name at the same moment on a mount without
// locks, second names or no-replace renames, each user answering No to any
// question, a hundred times: one of them saves, the other is asked (by its
// dialog, or by its save that found the other's file), and none replaces
// the other's file unasked. One editor is the window; the other saves in a
// process of its own through its own save dialog and the same save.
TEST_F(LocklessFileCommands,
       TwoEditorsSavingAsToOneNewNameAtOnceNeverReplaceEachOthersFileUnasked) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  Project()->SetLabel("mine");
  std::mt19937 Random(68);
  // Either editor may start up to 20 ms after the other.
  std::uniform_int_distribution<int> Lead(-20000, 20000);
  int Silent = 0, Unasked = 0, Lost = 0, WindowSaves = 0, OtherSaves = 0;
  for (int Round = 0; Round < 100; ++Round) {
    const std::string Target = Lockless + "/Both" + std::to_string(Round) + ".ctrprj";
    const std::string Work = Temp + "/Other" + std::to_string(Round) + ".work";
    const int Delay = Lead(Random);
    Modify();
    // The other editor's project, dialog and user, made before the start
    // as the window's are (its process ends without freeing them).
    Translation::TTranslationProject* Theirs = nullptr;
    TestSupport::TMessageBoxRecorder* Answered = nullptr;
    ClassLib::TSaveDialog* Dialog = nullptr;
    TStartedTogether Other(
        [&] {
          Theirs = new Translation::TTranslationProject(Work, "EN");
          Theirs->SetLabel("theirs");
          new TChoosingOnce(Target);
          Answered = new TestSupport::TMessageBoxRecorder;
          Answered->Answer = Utils::IDNO;
          Dialog = new ClassLib::TSaveDialog(nullptr);
          Dialog->SetTitle(Glossdesk::SaveCaption);
          Dialog->SetOptions({ClassLib::ofOverwritePrompt, ClassLib::ofPathMustExist});
        },
        [&]() -> char {
          if (Delay > 0)
            usleep(static_cast<useconds_t>(Delay));
          auto* Lock = new std::unique_ptr<FileUtils::TFile>;
          while (Dialog->Execute())
            if (Glossdesk::SaveTranslationProject(
                    *Theirs, Target,
                    TargetOf(Dialog->GetChosenFileExisted()
                                 ? Glossdesk::TSaveTarget::AGREED_REPLACEMENT
                                 : Glossdesk::TSaveTarget::FREE_NAME),
                    Lock))
              return AskedToReplace(Answered->Boxes, Target) ? 'q' : 's';
          return AskedToReplace(Answered->Boxes, Target) ? 'n' : 'f';
        });
    TChoosingOnce Choosing(Target);
    TestSupport::TMessageBoxRecorder Answers;
    Answers.Answer = Utils::IDNO;
    Other.Go();
    if (Delay < 0)
      usleep(static_cast<useconds_t>(-Delay));
    const bool WindowSaved = Window->SaveProjectAs();
    const char OtherResult = Other.Result();
    ASSERT_TRUE(std::string("sqnf").find(OtherResult) != std::string::npos) << int(OtherResult);
    const bool OtherSaved = OtherResult == 's' || OtherResult == 'q';
    WindowSaves += WindowSaved;
    OtherSaves += OtherSaved;
    Silent += WindowSaved && OtherSaved;
    Lost += !WindowSaved && !OtherSaved;
    Unasked += (!WindowSaved && !AskedToReplace(Answers.Boxes, Target)) ||
               (!OtherSaved && OtherResult != 'n') || OtherResult == 'q';
    if (WindowSaved != OtherSaved) {
      const std::string Copy = Temp + "/Read" + std::to_string(Round) + ".ctrprj";
      fs::copy_file(Target, Copy);
      EXPECT_EQ(Translation::TTranslationProject(Copy).GetLabel().Get(),
                WindowSaved ? "mine" : "theirs")
          << "round " << Round;
    }
  }
  EXPECT_EQ(Silent, 0) << "rounds in which one editor replaced the other's file unasked";
  EXPECT_EQ(Lost, 0) << "rounds in which neither saved";
  EXPECT_EQ(Unasked, 0) << "rounds in which an editor that did not save was not asked";
  // Both orders were met.
  EXPECT_GT(WindowSaves, 0) << OtherSaves << " rounds saved by the other editor";
  EXPECT_GT(OtherSaves, 0) << WindowSaves << " rounds saved by the window";
}

// Save As onto a file that is there: from the question whether it may be
// overwritten until the new file stands in its place, it is held.
TOpenCheckPoller* Poller = nullptr;

std::string WorkFolder;

// The save's steps slowed down. By the first write to the work copy the
// question has been asked, and the poller counts from there.
void SlowAfterTheQuestion(Platform::Testing::TFileService Service, int Fd, std::int64_t) {
  if (Service == Platform::Testing::TFileService::Write &&
      fs::read_symlink("/proc/self/fd/" + std::to_string(Fd)).string().rfind(WorkFolder, 0) == 0)
    Poller->Start();
  if (Poller->Started())
    Poller->AwaitCheck();
}

TEST_F(FileCommands, AProcessPollingTheOpenCheckNeverFindsTheTargetOfSaveAsFree) {
  const std::string Path = WriteProject(Files + "/Source.ctrprj");
  const std::string Target = WriteProject(Files + "/Existing.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Project()->SetLabel(LargeText(200 * 1024));
  TOpenCheckPoller Polling(Target, false);
  Poller = &Polling;
  WorkFolder = Temp + "/";
  Dialogs().Expect("Save Translation Project", {Target});
  Boxes->Expect("Save Translation Project", Target + " already exists.\nDo you want to replace it?",
                Utils::IDYES);
  Platform::Testing::SetFileCallObserver(SlowAfterTheQuestion);
  const bool Saved = Window->SaveProjectAs();
  Platform::Testing::SetFileCallObserver(nullptr);
  const auto [Checks, Free] = Polling.Finish();
  Poller = nullptr;
  EXPECT_TRUE(Saved);
  EXPECT_GT(Checks, 20);
  EXPECT_EQ(Free, 0) << "of " << Checks << " checks";
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Target);
  EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Target));
}

// The second editor of the test below, started at the file call numbered
// SecondAt of the Save As onto SecondTarget.
long SecondAt = 0;
long CallsSeen = 0;
std::string SecondTarget;
std::optional<TSecondEditor> Second;
ClassLib::Testing::TMessageBoxScript* SecondBoxes = nullptr;
ClassLib::Testing::TFileDialogScript* SecondDialogs = nullptr;

// Save As onto a file that is there, with a second editor started at one of
// its file calls: either the editor finds the file held, or it holds the
// file first and the Save As is refused. Never may both have the file: the
// Save As would be lost at the editor's next save.
TEST_F(FileCommands, ASecondEditorStartedAtAnyFileCallOfSaveAsOntoAFileIsRefusedOrRefusesIt) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  SecondBoxes = Boxes.get();
  SecondDialogs = &Dialogs();
  long Call = 0;
  for (;; ++Call) {
    SCOPED_TRACE("second editor at file call " + std::to_string(Call));
    SecondTarget = WriteProject(Files + "/Theirs" + std::to_string(Call) + ".ctrprj", "theirs");
    const std::string Before = ReadWholeFile(SecondTarget);
    Modify();
    SecondAt = Call;
    CallsSeen = 0;
    Dialogs().Expect("Save Translation Project", {SecondTarget});
    Boxes->Expect("Save Translation Project",
                  SecondTarget + " already exists.\nDo you want to replace it?", Utils::IDYES);
    Platform::Testing::SetFileCallObserver([](Platform::Testing::TFileService, int, std::int64_t) {
      if (CallsSeen++ != SecondAt)
        return;
      Second.emplace(SecondTarget);
      // Refused, the Save As says so and its dialog comes back.
      if (Second->Opened()) {
        SecondBoxes->Expect("Save Translation Project", Utils::IDOK);
        SecondDialogs->ExpectCancel("Save Translation Project");
      }
    });
    const bool Saved = Window->SaveProjectAs();
    Platform::Testing::SetFileCallObserver(nullptr);
    if (!Second) {
      // The Save As has fewer calls: each has had its editor.
      EXPECT_TRUE(Saved);
      break;
    }
    if (Second->Opened()) {
      EXPECT_FALSE(Saved);
      EXPECT_TRUE(ReadWholeFile(SecondTarget) == Before) << "the second editor's file replaced";
    } else {
      EXPECT_TRUE(Saved);
      EXPECT_EQ(Project()->GetFileName().GetFileName(), SecondTarget);
    }
    Second.reset();
    ASSERT_EQ(Boxes->GetPendingCount(), 0);
    ASSERT_EQ(Dialogs().GetPendingCount(), 0);
  }
  EXPECT_GT(Call, 5);
}

// A project file that the user may no longer change (made read-only while it
// is open) is not replaced by Save: the overwrite text, false, and the file
// stays as it was, held by the window.
TEST_F(FileCommands, SaveDoesNotReplaceAProjectFileMadeReadOnlyWhileOpen) {
  const std::string Path = WriteProject(Files + "/ReadOnly.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  const std::string Before = ReadWholeFile(Path);
  for (const bool AsAUser : {false, true}) {
    SCOPED_TRACE(AsAUser ? "a user" : "root");
    fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::optional<TestSupport::TWithoutFilePermissionPrivileges> User;
    if (AsAUser)
      User.emplace();
    Boxes->Expect("Save Translation Project",
                  "Was not able to overwrite the file '" + Path +
                      "'.\nCheck that it is not in use by another program, or that it is not "
                      "located in a network folder you don't have write access to.",
                  Utils::IDOK);
    EXPECT_FALSE(Window->SaveProject());
    User.reset();
    EXPECT_EQ(ReadWholeFile(Path), Before);
    EXPECT_EQ(ModeOf(Path), 0444u);
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Path));
  }
}

// Save As onto a project that its user may not change is refused with the
// overwrite text and leaves it as it was: for root, whom the file dialog
// lets choose it, and for a user, should the file turn read-only after the
// dialog.
TEST_F(FileCommands, SaveAsOntoAReadOnlyProjectDoesNotReplaceIt) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Mine.ctrprj")));
  const std::string Target = WriteProject(Files + "/ReadOnlyTarget.ctrprj", "theirs");
  fs::permissions(Target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string Before = ReadWholeFile(Target);
  const std::string Refusal =
      "Was not able to overwrite the file '" + Target +
      "'.\nCheck that it is not in use by another program, or that it is not located in a network "
      "folder you don't have write access to.";
  Modify();
  Dialogs().Expect("Save Translation Project", {Target}).ExpectCancel("Save Translation Project");
  Boxes
      ->Expect("Save Translation Project", Target + " already exists.\nDo you want to replace it?",
               Utils::IDYES)
      .Expect("Save Translation Project", Refusal, Utils::IDOK);
  EXPECT_FALSE(Window->SaveProjectAs());
  {
    TestSupport::TWithoutFilePermissionPrivileges AsAUser;
    Boxes->Expect("Save Translation Project", Refusal, Utils::IDOK);
    std::unique_ptr<FileUtils::TFile> Lock;
    EXPECT_FALSE(Glossdesk::SaveTranslationProject(
        *Project(), Target, TargetOf(Glossdesk::TSaveTarget::AGREED_REPLACEMENT), &Lock));
  }
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  EXPECT_EQ(ReadWholeFile(Target), Before);
  EXPECT_EQ(ModeOf(Target), 0444u);
  EXPECT_TRUE(Project()->IsModified());
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Files + "/Mine.ctrprj");
}

struct TSaveFailureCase {
  const char* Name;
  Platform::Testing::TFileService Service;
  int Error;
  bool DiskFull;
};

// A save that fails is told for what it is: the disk-space text for a full
// disk or quota, else the user's file and the system's reason. The user's
// file stays as it was and the project modified, for Save and Save As alike.
TEST_F(FileCommands, AFailedSaveSaysWhatIsWrong) {
  const std::string DiskFull =
      "Not enough disk space to perform the operation, free some space and try again.";
  const TSaveFailureCase Cases[] = {
      {"full disk", Platform::Testing::TFileService::Grow, ENOSPC, true},
      {"quota", Platform::Testing::TFileService::Grow, EDQUOT, true},
      {"broken sync", Platform::Testing::TFileService::Sync, EIO, false},
      {"broken write", Platform::Testing::TFileService::Write, EIO, false},
      {"read-only file system", Platform::Testing::TFileService::Create, EROFS, false},
  };
  const std::string Path = WriteProject(Files + "/Failing.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  const std::string Before = ReadWholeFile(Path);
  for (const TSaveFailureCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Modify();
    for (const bool As : {false, true}) {
      SCOPED_TRACE(As ? "Save As" : "Save");
      const std::string Target = As ? Files + "/FailingAs.ctrprj" : Path;
      const std::size_t Seen = Boxes->GetShown().size();
      if (Case.DiskFull)
        Boxes->Expect("Operation failed", DiskFull, Utils::IDOK);
      else
        Boxes->Expect("Save Translation Project", Utils::IDOK);
      if (As)
        Dialogs()
            .Expect("Save Translation Project", {Target})
            .ExpectCancel("Save Translation Project");
      Platform::Testing::InjectFileFailure(Case.Service, Case.Error);
      EXPECT_FALSE(As ? Window->SaveProjectAs() : Window->SaveProject());
      Platform::Testing::ClearFileFailures();
      ASSERT_EQ(Boxes->GetShown().size(), Seen + 1);
      if (!Case.DiskFull) {
        const std::string Text = Boxes->GetShown()[Seen].Text;
        EXPECT_EQ(Text.rfind("Was not able to write the file '" + Target + "'.\n", 0), 0u) << Text;
        EXPECT_NE(Text.find(std::strerror(Case.Error)), std::string::npos) << Text;
      }
      EXPECT_EQ(ReadWholeFile(Path), Before);
      EXPECT_FALSE(fs::exists(Files + "/FailingAs.ctrprj"));
      EXPECT_TRUE(Project()->IsModified());
      EXPECT_EQ(Project()->GetFileName().GetFileName(), Path);
      EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Path));
    }
  }
}

// The folder cannot be written through after the rename: the new file is in
// place, but may not survive a power cut. The save is told as failed, says
// that the file was replaced, and the window holds the new file.
TEST_F(FileCommands, AFolderThatCannotBeSyncedAfterTheRenameFailsTheSaveAndKeepsTheNewFileHeld) {
  const std::string Path = WriteProject(Files + "/Unsynced.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  // The sync of a folder fails, and only that one.
  Platform::Testing::SetFileCallObserver(
      [](Platform::Testing::TFileService Service, int Fd, std::int64_t) {
        struct stat Status {};
        if (Service == Platform::Testing::TFileService::Sync && fstat(Fd, &Status) == 0 &&
            S_ISDIR(Status.st_mode))
          Platform::Testing::InjectFileFailure(Service, EIO);
      });
  Boxes->Expect("Save Translation Project", Utils::IDOK);
  EXPECT_FALSE(Window->SaveProject());
  Platform::Testing::ClearFileFailures();
  ASSERT_EQ(Boxes->GetShown().size(), 1u);
  EXPECT_EQ(Boxes->GetShown()[0].Text,
            "The file \"" + Path +
                "\" was replaced, but the system did not confirm that the change is on the disk, "
                "so it may not survive a power cut. " +
                std::strerror(EIO));
  EXPECT_TRUE(Project()->IsModified());
  Translation::TTranslationProject::TType Type{};
  {
    // The new file is there, whole, and held by the window.
    EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Path));
    Window->ReleaseFileLock();
    Translation::TTranslationProject Reread(Path);
    EXPECT_EQ(std::string(Reread.GetComment()), "changed");
    Type = Reread.GetType();
  }
  EXPECT_EQ(Type, Translation::TTranslationProject::TRANSLATION_PROJECT);
}

// The folder's sync after the rename of Save As, to a new name and over a
// file that the user agreed to replace, on a disk and on a mount without
// locks (where the new name is first claimed): Save As says that it saved
// only once that sync has written the folder through, so that the new name
// survives a power cut from then on. Where the sync fails, the new file is
// in place but may not survive one: the save is told as failed with the
// system's reason, and the project keeps its file.
TEST_F(LocklessFileCommands, SaveAsSaysItSavedOnlyOnceTheFolderOfTheNewNameIsWrittenThrough) {
  const std::string Mine = WriteProject(Files + "/Mine.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Mine));
  struct TCase {
    const char* Name;
    bool NoLocks;
    bool Existing;
    bool SyncFails;
  };
  const TCase Cases[] = {
      {"a disk, a new name", false, false, false},
      {"a disk, a new name, the sync fails", false, false, true},
      {"a disk, over a file", false, true, false},
      {"a disk, over a file, the sync fails", false, true, true},
      {"no locks, a new name", true, false, false},
      {"no locks, a new name, the sync fails", true, false, true},
      {"no locks, over a file", true, true, false},
      {"no locks, over a file, the sync fails", true, true, true},
  };
  static std::vector<std::string> Calls;
  static bool SyncFails = false;
  static std::string NewFilePrefix;
  int Round = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Folder = Case.NoLocks ? Lockless : Files;
    const std::string Target = Folder + "/D" + std::to_string(++Round) + ".ctrprj";
    if (Case.Existing)
      WriteProject(Target, "earlier");
    Modify();
    Dialogs().Expect(Glossdesk::SaveCaption, {Target});
    if (Case.SyncFails)
      Dialogs().ExpectCancel(Glossdesk::SaveCaption);
    TAnsweringWhileAsked Answers({Utils::IDYES}, nullptr);
    Calls.clear();
    SyncFails = Case.SyncFails;
    NewFilePrefix = Folder + "/.D" + std::to_string(Round) + ".ctrprj.";
    // The renames and folder syncs from the sync of the new file's data on,
    // in order; the first folder sync fails where the case says so.
    Platform::Testing::SetFileCallObserver(
        [](Platform::Testing::TFileService Service, int Fd, std::int64_t) {
          struct stat Status {};
          std::error_code Error;
          if (Calls.empty()) {
            if (Service == Platform::Testing::TFileService::Sync &&
                fs::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error)
                        .string()
                        .rfind(NewFilePrefix, 0) == 0)
              Calls.emplace_back("data sync");
          } else if (Service == Platform::Testing::TFileService::Rename) {
            Calls.emplace_back("rename");
          } else if (Service == Platform::Testing::TFileService::Sync && fstat(Fd, &Status) == 0 &&
                     S_ISDIR(Status.st_mode)) {
            Calls.emplace_back("folder sync");
            if (SyncFails)
              Platform::Testing::InjectFileFailure(Service, EIO);
          }
        });
    const bool Saved = Window->SaveProjectAs();
    Platform::Testing::SetFileCallObserver(nullptr);
    Platform::Testing::ClearFileFailures();
    EXPECT_EQ(Saved, !Case.SyncFails);
    EXPECT_EQ(Dialogs().GetPendingCount(), 0);
    // The new file's rename, and then the sync of its folder, before the
    // command said anything.
    ASSERT_GE(Calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(Calls.begin(), Calls.begin() + 3),
              (std::vector<std::string>{"data sync", "rename", "folder sync"}));
    std::vector<std::pair<std::string, std::string>> Expected;
    if (Case.Existing)
      Expected.emplace_back(Glossdesk::SaveCaption,
                            Target + " already exists.\nDo you want to replace it?");
    if (Case.SyncFails)
      Expected.emplace_back(Glossdesk::SaveCaption,
                            "The file \"" + Target +
                                "\" was replaced, but the system did not confirm that the change "
                                "is on the disk, so it may not survive a power cut. " +
                                std::strerror(EIO));
    else if (Case.NoLocks)
      Expected.emplace_back(Glossdesk::SaveCaption,
                            "The file '" + Target +
                                "' cannot be locked on its file system, so other editors may "
                                "open and change it while it is open here.");
    EXPECT_EQ(Answers.Shown, Expected);
    EXPECT_EQ(Project()->GetFileName().GetFileName(), Case.SyncFails ? Mine : Target);
    EXPECT_EQ(Project()->IsModified(), Case.SyncFails);
    // The new file is in place either way.
    const std::string Copy = Temp + "/Read" + std::to_string(Round) + ".ctrprj";
    fs::copy_file(Target, Copy);
    EXPECT_EQ(std::string(Translation::TTranslationProject(Copy).GetComment()), "changed");
    if (!Case.SyncFails) {
      // Back to the project on the disk for the next case.
      Window->CloseProject();
      ASSERT_TRUE(Window->OpenProject(Mine));
    }
  }
}

// A work copy removed under the running editor (by a cleaner of the
// temporary folder, or where locks keep nothing) is no hindrance: the
// project is whole in memory, so the first save saves, and no word of the
// work copy reaches the user.
TEST_F(FileCommands, AWorkCopyRemovedUnderTheEditorDoesNotFailTheFirstSave) {
  const std::string Path = WriteProject(Files + "/Removed.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  const std::string Form = Files + "/Main.dfm";
  WriteWholeFile(Form, "object MainForm: TMainForm\r\n  Caption = 'Main'\r\n"
                       "  object OkBtn: TButton\r\n    Caption = 'OK'\r\n  end\r\nend\r\n");
  std::set<std::string> NewComponents;
  Glossdesk::ImportFormFiles(*Project(), NewComponents, {Form},
                             Glossdesk::TSharedProgress{new Progress::TProgress}, {});
  ASSERT_EQ(Project()->FormCount(), 1);
  ASSERT_TRUE(fs::remove(Project()->GetWorkingFileName().GetFileName()));
  EXPECT_TRUE(Window->SaveProject());
  EXPECT_TRUE(Boxes->GetShown().empty());
  EXPECT_FALSE(Project()->IsModified());
  Window->CloseProject();
  Translation::TTranslationProject Reread(Path);
  ASSERT_EQ(Reread.FormCount(), 1);
  EXPECT_EQ(Reread.GetForm(0)->GetID(), "MainForm");
  EXPECT_TRUE(FilesStartingWith(Temp, "Temp#").empty());
}

// With the work copy removed and the temporary folder taking no new file,
// Save names the folder that refused, not the user's file, which is
// untouched and whose folder takes new files.
TEST_F(FileCommands, ASaveThatCannotRemakeItsWorkCopyNamesTheFolderThatRefused) {
  const std::string Path = WriteProject(Files + "/Untouched.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  const std::string Before = ReadWholeFile(Path);
  ASSERT_TRUE(fs::remove(Project()->GetWorkingFileName().GetFileName()));
  fs::permissions(Temp, fs::perms::owner_read | fs::perms::owner_exec);
  {
    TestSupport::TWithoutFilePermissionPrivileges AsAUser;
    Boxes->Expect("Save Translation Project",
                  "Was not able to write the file '" + Path +
                      "'.\nCould not create a file in the folder \"" + Temp + "/\". " +
                      std::strerror(EACCES),
                  Utils::IDOK);
    EXPECT_FALSE(Window->SaveProject());
  }
  fs::permissions(Temp, fs::perms::owner_all);
  EXPECT_EQ(ReadWholeFile(Path), Before);
  EXPECT_TRUE(Project()->IsModified());
  EXPECT_TRUE(Window->SaveProject());
}

// Whatever file call of a save or an export fails, the message names the
// user's file, never the work copy in the temporary folder nor the new file
// that is written beside the target.
TEST_F(FileCommands, EveryFailureOfASaveOrAnExportNamesTheUsersFileNeverAHiddenOne) {
  const std::vector<TWritingCommand> Cases = OpenForWriting("Named");
  TestSupport::TMessageBoxRecorder Recorder;
  for (const TWritingCommand& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Written once whole, so that each later run replaces a file.
    Modify();
    Recorder.Boxes.clear();
    const long First = Platform::Testing::FileCallCount();
    Case.Run(Case.Target);
    const long Calls = Platform::Testing::FileCallCount() - First;
    EXPECT_GT(Calls, 3);
    EXPECT_TRUE(Recorder.Boxes.empty());
    // The work copy, the one put aside when a fresh one is made, and the new
    // file beside the target; the temporary folder itself may be named.
    const std::string Hidden[] = {"/Temp#", "~TRPRJ",
                                  "/." + fs::path(Case.Target).filename().string() + "."};
    std::size_t Named = 0;
    for (long Call = 0; Call < Calls; ++Call) {
      Project()->SetComment("failing at call " + std::to_string(Call));
      Recorder.Boxes.clear();
      Platform::Testing::InjectFailureAtCall(Platform::Testing::FileCallCount() + Call, EIO, true);
      Case.Run(Case.Target);
      Platform::Testing::ClearFileFailures();
      for (const Utils::TMessageBoxRequest& Box : Recorder.Boxes) {
        const std::string& Text = Box.Text;
        for (const std::string& Name : Hidden)
          EXPECT_EQ(Text.find(Name), std::string::npos) << "call " << Call << ": " << Text;
        Named += Text.find(Case.Target) != std::string::npos;
      }
    }
    EXPECT_GT(Named, 0u);
  }
}

// A folder at the name of the file that a command replaces (put there in
// the place of the project's own file since it was opened, or where a name
// was chosen; before the command, or while it writes its new file): every
// command that replaces a user's file says so at once, where the text once
// said that another program may use it, or said nothing of why, or asked
// first whether to replace "the file" there; and nothing is written.
TEST_F(FileCommands, AFolderAtTheNameIsToldAsSuchByEveryCommandThatReplacesAFile) {
  const std::string Save = Glossdesk::SaveCaption;
  for (const bool WhileTheCommandWrites : {false, true}) {
    SCOPED_TRACE(WhileTheCommandWrites ? "made while the command writes" : "made before");
    Window->CloseProject();
    std::vector<TWritingCommand> Cases =
        OpenForWriting(WhileTheCommandWrites ? "FolderedLate" : "Foldered");
    const std::string ExcludeList = Cases.front().Target + ".excllst";
    Cases.push_back({"exclude list", ExcludeList, [this](const std::string& Target) {
                       Glossdesk::WriteExcludeList(Target, Project()->GetForm("MainForm"));
                     }});
    for (const TWritingCommand& Case : Cases) {
      SCOPED_TRACE(Case.Name);
      const bool OwnFile = std::string(Case.Name) == "Save";
      const auto PutFolder = [&] {
        // The window still holds the file it opened, which goes from the
        // name.
        if (OwnFile) {
          ASSERT_EQ(unlink(Case.Target.c_str()), 0);
        }
        fs::create_directory(Case.Target);
        WriteWholeFile(Case.Target + "/inside", "kept");
      };
      if (WhileTheCommandWrites) {
        WrittenTarget = Case.Target;
        WhileWriting = PutFolder;
        Platform::Testing::SetFileCallObserver(ActWhileWriting);
      } else {
        PutFolder();
      }
      Modify();
      const std::string Refusal =
          (Case.Name == std::string("Save") || Case.Name == std::string("Save As")
               ? "Was not able to overwrite '"
               : "Was unable to overwrite '") +
          Case.Target + "'.\nIt is a folder, not a file.";
      TAnsweringWhileAsked Answers({Utils::IDYES}, nullptr);
      Case.Run(Case.Target);
      Platform::Testing::SetFileCallObserver(nullptr);
      EXPECT_TRUE(WhileWriting == nullptr) << "the command wrote no new file";
      WhileWriting = nullptr;
      EXPECT_EQ(Answers.Shown,
                (std::vector<std::pair<std::string, std::string>>{
                    {OwnFile || Case.Name == std::string("Save As") ? Save : "Operation failed",
                     Refusal}}));
      EXPECT_TRUE(fs::is_directory(Case.Target));
      EXPECT_EQ(ReadWholeFile(Case.Target + "/inside"), "kept");
      EXPECT_TRUE(Project()->IsModified());
      EXPECT_EQ(FilesStartingWith(Files, "."), std::vector<std::string>{});
    }
  }
}

// Where the file system takes no locks (a network or FUSE mount), the
// project's file cannot be kept from other editors: the user hears so once,
// when the file is opened or saved under a new name, not at every save.
TEST_F(FileCommands, AFileThatCannotBeLockedIsToldOnceWhenItIsOpenedOrSavedUnderANewName) {
  const std::string Path = WriteProject(Files + "/Unlockable.ctrprj");
  const std::string Other = Files + "/UnlockableAs.ctrprj";
  const auto Warning = [](const std::string& File) {
    return "The file '" + File +
           "' cannot be locked on its file system, so other editors may open and change it while "
           "it is open here.";
  };
  Platform::Testing::SetLockingRefused(true);
  Boxes->Expect("Open Translation Project", Warning(Path), Utils::IDOK);
  ASSERT_TRUE(Window->OpenProject(Path));
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  Modify();
  EXPECT_TRUE(Window->SaveProject());
  Modify();
  Dialogs().Expect("Save Translation Project", {Other});
  Boxes->Expect("Save Translation Project", Warning(Other), Utils::IDOK);
  EXPECT_TRUE(Window->SaveProjectAs());
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(Boxes->GetShown().size(), 2u);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
}

// The new file beside the target of the test below (its name begins so),
// and the service that fails once a call of it reaches that file.
std::string SiblingPrefix;
Platform::Testing::TFileService FailingOnSibling{};

void FailOnTheSibling(Platform::Testing::TFileService Service, int Fd, std::int64_t) {
  if (Service != FailingOnSibling || Fd < 0)
    return;
  std::error_code Error;
  const std::string Name =
      fs::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error).filename().string();
  if (!Error && Name.rfind(SiblingPrefix, 0) == 0)
    Platform::Testing::InjectFileFailure(Service, EIO);
}

// A write or a sync of the new file written beside the target fails: the
// message names the user's file, never the new one, whose name the user has
// never seen.
TEST_F(FileCommands, AFailureOfTheNewFileBesideTheTargetNamesTheUsersFile) {
  const std::vector<TWritingCommand> Cases = OpenForWriting("Beside");
  TestSupport::TMessageBoxRecorder Recorder;
  for (const TWritingCommand& Case : Cases)
    for (const auto Service :
         {Platform::Testing::TFileService::Write, Platform::Testing::TFileService::Sync}) {
      SCOPED_TRACE(std::string(Case.Name) +
                   (Service == Platform::Testing::TFileService::Write ? ", write" : ", sync"));
      Modify();
      SiblingPrefix =
          std::string(".").append(fs::path(Case.Target).filename().string()).append(".");
      FailingOnSibling = Service;
      Recorder.Boxes.clear();
      Platform::Testing::SetFileCallObserver(FailOnTheSibling);
      Case.Run(Case.Target);
      Platform::Testing::ClearFileFailures();
      ASSERT_EQ(Recorder.Boxes.size(), 1u);
      const std::string& Text = Recorder.Boxes[0].Text;
      EXPECT_NE(Text.find(Case.Target), std::string::npos) << Text;
      EXPECT_EQ(Text.find("/" + SiblingPrefix), std::string::npos) << Text;
      EXPECT_NE(Text.find(std::strerror(EIO)), std::string::npos) << Text;
    }
}

// A window that lost its lock takes it back after a save that failed, and
// says so when it cannot.
TEST_F(FileCommands, AFailedSaveTakesTheLockBackWhenTheWindowHeldNone) {
  const std::string Path = WriteProject(Files + "/Unlocked.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Path));
  Modify();
  Window->ReleaseFileLock();
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Grow, ENOSPC);
  Boxes->Expect("Operation failed", Utils::IDOK);
  EXPECT_FALSE(Window->SaveProject());
  Platform::Testing::ClearFileFailures();
  EXPECT_TRUE(Window->HasFileLock());
  EXPECT_TRUE(Translation::TTranslationProject::IsTranslationProjectOpen(Path));

  // Another program holds the file meanwhile: the save is refused, and so
  // is the lock, which the user hears.
  Window->ReleaseFileLock();
  {
    FileUtils::TFile Other(Path, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_NONE);
    Boxes->Expect("Save Translation Project", Utils::IDOK)
        .Expect("Save Translation Project",
                "The file '" + Path +
                    "' could not be locked, so another program may open and change it while it "
                    "is open here.\nIt is in use by another program.",
                Utils::IDOK);
    EXPECT_FALSE(Window->SaveProject());
  }
  EXPECT_FALSE(Window->HasFileLock());
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
}

// The folder that the project's name leads to is no longer the one it was
// opened or saved in: the share it was on went away, leaving the bare
// mount point of the local disk at its path (unmounted lazily, or its
// server ended cleanly, which detaches it first), or its server was killed,
// so that the folder answers "Transport endpoint is not connected"; on a
// disk, the folder was renamed and another made at its path (before the
// save, or as it makes its new file or writes it, which the last look
// before the rename finds), or renamed alone. Save tells the user and writes nothing there unasked:
// another folder is asked about (No keeps the project modified, its work kept), one that cannot be
// reached is told with the system's reason. A later Save answered Yes writes there, and that folder
// is the project's from then on; Save As elsewhere writes the work, and so
// does Save As to the project's own name, into the folder that the user
// chose in its dialog, which is the project's from then on.
TEST_F(LocklessFileCommands, SaveIntoAFolderThatIsNoLongerTheProjectsTellsAndWritesNothingUnasked) {
  enum TGone {
    UNMOUNTED,
    SERVER_ENDED,
    SERVER_KILLED,
    FOLDER_REPLACED,
    FOLDER_REPLACED_AS_THE_NEW_FILE_IS_MADE,
    FOLDER_REPLACED_WHILE_WRITING,
    FOLDER_RENAMED
  };
  // What comes after the first Save: nothing more, Save again answered Yes,
  // Save As to a name elsewhere, Save As to the project's own name.
  enum TLater { NOTHING, SAVE_YES, SAVE_AS_ELSEWHERE, SAVE_AS_OWN_NAME };
  struct TCase {
    const char* Name;
    TGone Gone;
    // The answer to the first Save's question, where one is asked.
    int Answer;
    TLater Later;
  };
  const TCase Cases[] = {
      {"unmounted lazily, No, then Save As elsewhere", UNMOUNTED, Utils::IDNO, SAVE_AS_ELSEWHERE},
      {"unmounted lazily, No, then Save As onto its name", UNMOUNTED, Utils::IDNO,
       SAVE_AS_OWN_NAME},
      {"unmounted lazily, Yes", UNMOUNTED, Utils::IDYES, NOTHING},
      {"its server ended, No, then Save, Yes", SERVER_ENDED, Utils::IDNO, SAVE_YES},
      {"its server ended, No, then Save As elsewhere", SERVER_ENDED, Utils::IDNO,
       SAVE_AS_ELSEWHERE},
      {"its server killed, then Save As elsewhere", SERVER_KILLED, Utils::IDOK, SAVE_AS_ELSEWHERE},
      {"a disk, the folder replaced, No, then Save, Yes", FOLDER_REPLACED, Utils::IDNO, SAVE_YES},
      {"a disk, the folder replaced, No, then Save As elsewhere", FOLDER_REPLACED, Utils::IDNO,
       SAVE_AS_ELSEWHERE},
      {"a disk, the folder replaced, Yes", FOLDER_REPLACED, Utils::IDYES, NOTHING},
      {"a disk, the folder replaced as the new file is made, No, then Save As elsewhere",
       FOLDER_REPLACED_AS_THE_NEW_FILE_IS_MADE, Utils::IDNO, SAVE_AS_ELSEWHERE},
      {"a disk, the folder replaced while the new file is written, No, then Save, Yes",
       FOLDER_REPLACED_WHILE_WRITING, Utils::IDNO, SAVE_YES},
      {"a disk, the folder renamed, then Save As elsewhere", FOLDER_RENAMED, Utils::IDOK,
       SAVE_AS_ELSEWHERE},
  };
  const std::string Save = Glossdesk::SaveCaption;
  int Round = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ++Round;
    const bool OnAMount =
        Case.Gone == UNMOUNTED || Case.Gone == SERVER_ENDED || Case.Gone == SERVER_KILLED;
    // The project's folder: a share of its own, or a folder of the disk.
    const std::string Folder = MakeFolder(OnAMount ? Scratch / ("share" + std::to_string(Round))
                                                   : Files + "/Folder" + std::to_string(Round));
    const std::string Stored = MakeFolder(Scratch / ("shared" + std::to_string(Round)));
    std::optional<TestSupport::TFuseMount> Share;
    if (OnAMount) {
      Share.emplace(Folder, Stored);
      ASSERT_TRUE(Share->Mounted()) << Share->Reason();
    }
    const std::string Own = WriteProject(Folder + "/Project.ctrprj", "earlier");
    {
      // On the mount, the box that the project cannot be locked.
      TAnsweringWhileAsked Opening({}, nullptr);
      ASSERT_TRUE(Window->OpenProject(Own));
    }
    Project()->SetLabel("mine");
    const std::string Before = ReadWholeFile(Own);
    // Where the file as it was opened is kept: the share's store, or the
    // renamed folder.
    const std::string Kept = OnAMount ? Stored + "/Project.ctrprj" : Folder + ".old/Project.ctrprj";
    // Another folder made in the place of the project's.
    const auto ReplaceFolder = [&] {
      fs::rename(Folder, Folder + ".old");
      fs::create_directory(Folder);
    };
    switch (Case.Gone) {
    case UNMOUNTED:
      ASSERT_TRUE(Share->UnmountLazily()) << std::strerror(errno);
      break;
    case SERVER_ENDED:
      ASSERT_TRUE(Share->EndServer()) << std::strerror(errno);
      break;
    case SERVER_KILLED:
      ASSERT_TRUE(Share->KillServer()) << std::strerror(errno);
      break;
    case FOLDER_REPLACED:
      ReplaceFolder();
      break;
    case FOLDER_REPLACED_AS_THE_NEW_FILE_IS_MADE:
      WrittenTarget = Own;
      WhileWriting = ReplaceFolder;
      Platform::Testing::SetBeforeCreate(ActAsTheNewFileIsMade);
      break;
    case FOLDER_REPLACED_WHILE_WRITING:
      WrittenTarget = Own;
      WhileWriting = ReplaceFolder;
      Platform::Testing::SetFileCallObserver(ActWhileWriting);
      break;
    case FOLDER_RENAMED:
      fs::rename(Folder, Folder + ".old");
      break;
    }
    const std::string Question =
        "The folder '" + Folder + "/' is no longer the one that '" + Own +
        "' was in when it was opened or saved here: " +
        (OnAMount ? "it is on another file system now (a share that was mounted there may be gone)"
                  : "another folder has taken its place") +
        ".\nDo you want to save the file in that folder?";
    const std::string Told =
        Case.Gone == SERVER_KILLED
            ? "The folder '" + Folder + "/' cannot be reached.\n" + std::strerror(ENOTCONN)
        : Case.Gone == FOLDER_RENAMED ? "The path '" + Folder + "/' does not exist."
                                      : Question;
    const bool Writes = Case.Answer == Utils::IDYES;
    {
      TAnsweringWhileAsked Answers({Case.Answer}, nullptr);
      EXPECT_EQ(Window->SaveProject(), Writes);
      Platform::Testing::SetFileCallObserver(nullptr);
      Platform::Testing::SetBeforeCreate(nullptr);
      EXPECT_EQ(Answers.Shown, (std::vector<std::pair<std::string, std::string>>{{Save, Told}}));
    }
    EXPECT_EQ(Project()->IsModified(), !Writes);
    EXPECT_EQ(Project()->GetLabel().Get(), "mine") << "the work was lost";
    EXPECT_EQ(ReadWholeFile(Kept), Before) << "the file as it was opened";
    // Nothing was written at the folder's path unasked.
    const bool Reachable = Case.Gone != SERVER_KILLED && Case.Gone != FOLDER_RENAMED;
    if (Reachable && !Writes) {
      EXPECT_EQ(FilesStartingWith(Folder, ""), std::vector<std::string>{});
    }
    // Read from a copy of its own, as the model's reader holds its file.
    const auto LabelOf = [&](const std::string& Path) {
      const std::string Copy = Temp + "/Read" + std::to_string(Round) + ".ctrprj";
      fs::remove(Copy);
      fs::copy_file(Path, Copy);
      return Translation::TTranslationProject(Copy).GetLabel().Get();
    };
    switch (Case.Later) {
    case NOTHING:
      break;
    case SAVE_YES: {
      TAnsweringWhileAsked Answers({Utils::IDYES}, nullptr);
      EXPECT_TRUE(Window->SaveProject());
      EXPECT_EQ(Answers.Shown, (std::vector<std::pair<std::string, std::string>>{{Save, Told}}));
      break;
    }
    case SAVE_AS_ELSEWHERE: {
      const std::string Elsewhere = Files + "/Elsewhere" + std::to_string(Round) + ".ctrprj";
      Dialogs().Expect(Save, {Elsewhere});
      TAnsweringWhileAsked Answers({}, nullptr);
      EXPECT_TRUE(Window->SaveProjectAs());
      EXPECT_EQ(Answers.Shown, (std::vector<std::pair<std::string, std::string>>{}));
      EXPECT_FALSE(Project()->IsModified());
      EXPECT_EQ(LabelOf(Elsewhere), "mine");
      break;
    }
    case SAVE_AS_OWN_NAME: {
      // The dialog shows the folder at the path as it is now, where the
      // user chooses the name.
      Dialogs().Expect(Save, {Own});
      TAnsweringWhileAsked Answers({}, nullptr);
      EXPECT_TRUE(Window->SaveProjectAs());
      EXPECT_EQ(Answers.Shown, (std::vector<std::pair<std::string, std::string>>{}));
      break;
    }
    }
    EXPECT_EQ(Dialogs().GetPendingCount(), 0);
    if (Writes || Case.Later == SAVE_YES || Case.Later == SAVE_AS_OWN_NAME) {
      // Saved in the folder now at the path, which is the project's from
      // here on: a Save asks nothing more.
      EXPECT_FALSE(Project()->IsModified());
      EXPECT_EQ(LabelOf(Own), "mine");
      Modify();
      TAnsweringWhileAsked Answers({}, nullptr);
      EXPECT_TRUE(Window->SaveProject());
      EXPECT_EQ(Answers.Shown, (std::vector<std::pair<std::string, std::string>>{}));
    } else if (Reachable) {
      EXPECT_EQ(FilesStartingWith(Folder, ""), std::vector<std::string>{});
    }
    EXPECT_EQ(ReadWholeFile(Kept), Before) << "the file as it was opened";
    // The window lets go of the share before it goes.
    Window->CloseProject();
  }
}

} // namespace
} // namespace MainWindowTests
