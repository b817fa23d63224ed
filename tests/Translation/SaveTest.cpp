// Change tracking, the two-phase save, the copy to the user's file and the
// conversion of older formats.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/System/Files.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/LongNames.h"
#include "tests/support/NameTaker.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using namespace ProjectFiles;
using Translation::TTranslationProject;

namespace {

int State(const std::string& Path) {
  return TestSupport::ReadWholeFile(Path)[102];
}

class SaveTest : public ::testing::Test {
protected:
  SaveTest() {
    Project = std::make_unique<TTranslationProject>(Path, "en");
    Project->AddForm("Main");
    Project->GetForm(0)->AddComponent(Translation::TComponent("Button", "TButton"));
    Project->AddTextList()->Add();
    Project->GetTextList(0)->Add();
    Project->Close();
    Project->ClearModified();
  }
  ~SaveTest() override { Platform::Testing::ClearFileFailures(); }
  TranslationImpl::TTranslationProjectImpl& Impl() { return *Project->GetImpl(); }
  std::string Bytes() { return TestSupport::ReadWholeFile(Path); }

  TestSupport::TScratchFolder Folder;
  std::string Path = Folder / "work.ctrprj";
  std::unique_ptr<TTranslationProject> Project;
};

TEST_F(SaveTest, StateByteFollowsChangesAndSaves) {
  EXPECT_EQ(State(Path), Translation::SAVED);
  const int Version = Project->GetVersion();
  Project->GetTextList(0)->Get(0)->SetText("", "one");
  EXPECT_EQ(State(Path), Translation::UNSAVED);
  EXPECT_EQ(Project->GetVersion(), Version + 1);
  Project->GetTextList(0)->Get(0)->SetText("", "two");
  EXPECT_EQ(Project->GetVersion(), Version + 1);
  EXPECT_TRUE(Impl().Save());
  EXPECT_EQ(State(Path), Translation::MODIFIED);
  EXPECT_TRUE(Project->IsModified());
  Project->GetTextList(0)->Get(0)->SetText("", "three");
  EXPECT_EQ(Project->GetVersion(), Version + 2);
  EXPECT_TRUE(Impl().Save());
  Project->ClearModified();
  EXPECT_EQ(State(Path), Translation::SAVED);
  EXPECT_FALSE(Project->IsModified());
  EXPECT_INVARIANT(Impl().DecInvalid(), "MInvalidCounter>0",
                   "Tried to call DecInvalid without matching call to IncInvalid.");
}

TEST_F(SaveTest, NothingPendingWritesNothing) {
  const std::string Before = Bytes();
  EXPECT_TRUE(Impl().Save());
  EXPECT_EQ(Bytes(), Before);
  // A header field alone: modified, and the save has nothing to write.
  Project->SetID("Project");
  EXPECT_EQ(State(Path), Translation::MODIFIED);
  const std::string AfterID = Bytes();
  EXPECT_TRUE(Impl().Save());
  EXPECT_EQ(Bytes(), AfterID);
}

TEST_F(SaveTest, ChangingOneItemRewritesOnlyItsBlocks) {
  const std::string Before = Bytes();
  const auto OldTable = Table(Before);
  const int TextListBlock =
      static_cast<int>(Load(BlockBytes(Before, static_cast<int>(Load(Before, 125, 4))), 0, 4));
  const int FormBlock =
      static_cast<int>(Load(BlockBytes(Before, static_cast<int>(Load(Before, 119, 4))), 0, 4));
  Project->GetForm(0)->GetComponent(0)->SetCaption("", "OK");
  EXPECT_TRUE(Impl().Save());
  const std::string After = Bytes();
  EXPECT_EQ(BlockBytes(After, TextListBlock), BlockBytes(Before, TextListBlock));
  EXPECT_EQ(BlockBytes(After, 1), BlockBytes(Before, 1));
  EXPECT_NE(BlockText(After, FormBlock).find("OK"), std::string::npos);
}

TEST_F(SaveTest, ChecksumIsClearedByTheFirstChange) {
  Impl().CreateCheckSum();
  EXPECT_NE(Load(Bytes(), 20, 8), 0u);
  Project->SetVersion(9);
  EXPECT_EQ(Load(Bytes(), 20, 8), 0u);
  Impl().CreateCheckSum();
  Project->GetTextList(0)->Get(0)->SetText("", "x");
  EXPECT_EQ(Load(Bytes(), 20, 8), 0u);
  EXPECT_INVARIANT(Impl().CreateCheckSum(), "!MUnsaved",
                   "Cannot call CreateCheckSum before unsaved data has been saved.");
  EXPECT_INVARIANT(Project->ClearModified(), "!MUnsaved",
                   "Cannot call ClearModified before unsaved data has been saved.");
}

// A copy to a new name is the user's file, not a work file: it gets the
// permissions any new file of the user's gets.
TEST_F(SaveTest, CopyToANewNameFollowsTheUmask) {
  using std::filesystem::perms;
  const struct {
    mode_t Umask;
    perms Expected;
  } Cases[] = {
      {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {027, perms::owner_read | perms::owner_write | perms::group_read},
      {077, perms::owner_read | perms::owner_write},
  };
  int Number = 0;
  for (const auto& Case : Cases) {
    const std::string Target = Folder / ("new" + std::to_string(++Number) + ".ctrprj");
    const mode_t Old = umask(Case.Umask);
    const bool Copied = static_cast<bool>(Project->Copy(Target));
    umask(Old);
    ASSERT_TRUE(Copied);
    EXPECT_EQ(std::filesystem::status(Target).permissions() & perms::all, Case.Expected)
        << "umask " << std::oct << Case.Umask;
  }
}

TEST_F(SaveTest, CopyWritesAVerifiableFileAndReplacesTheTarget) {
  Project->GetTextList(0)->Get(0)->SetText("", "copied");
  const std::string Target = Folder / "user.ctrprj";
  TestSupport::WriteWholeFile(Target, "the user's old file");
  std::filesystem::permissions(Target, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  ASSERT_TRUE(Project->Copy(Target));
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Target));
  EXPECT_EQ(State(Target), Translation::MODIFIED);
  EXPECT_EQ(std::filesystem::status(Target).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  Project->SetFileName(Target);
  Project->ClearModified();
  EXPECT_EQ(Project->GetFileName().GetFileName(), Target);
  EXPECT_EQ(Project->GetWorkingFileName().GetFileName(), Path);
  EXPECT_EQ(State(Path), Translation::SAVED);
  EXPECT_EQ(Load(Bytes(), 20, 8), 0u);
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Target));
  // A link is followed: its target is replaced, the link stays.
  std::filesystem::create_symlink(Target, Folder / "link.ctrprj");
  ASSERT_TRUE(Project->Copy(Folder / "link.ctrprj"));
  EXPECT_TRUE(std::filesystem::is_symlink(Folder / "link.ctrprj"));
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Target));
  Project.reset();
  TTranslationProject Copy(Target);
  EXPECT_EQ(Copy.GetTextList(0)->Get(0)->GetText("").Get(), "copied");
  // Nothing but the target is left in the folder.
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
    Files += Entry.path().filename().string()[0] == '.' ? 100 : 1;
  EXPECT_EQ(Files, 3);
}

// What a File > Save after one change gives the disk, in the order a crash
// at any moment needs: the work file marked INVALID and synced before a block
// moves; its data synced before the mark is cleared; the copy's header, the
// last of its bytes, written after that; the copy synced before its rename;
// the folder synced after it. No other sync: the clearing write needs none,
// since until it reaches the disk the work file is refused.
struct TFileCall {
  Platform::Testing::TFileService Service;
  std::string Path;
  std::int64_t Position;
  int State; // the state byte at a sync of a file, else -1
};
std::vector<TFileCall> FileCalls;

void RecordFileCall(Platform::Testing::TFileService Service, int Fd, std::int64_t Position) {
  TFileCall Call{Service, std::string(), Position, -1};
  if (Fd >= 0) {
    std::error_code Error;
    Call.Path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error).string();
    unsigned char State = 0;
    if (Service == Platform::Testing::TFileService::Sync && pread(Fd, &State, 1, 102) == 1)
      Call.State = State;
  }
  FileCalls.push_back(Call);
}

TEST_F(SaveTest, SaveAfterOneChangeReachesTheDiskInTheCrashOrder) {
  using Platform::Testing::TFileService;
  const std::string Target = Folder / "user.ctrprj";
  ASSERT_TRUE(Project->Copy(Target));
  Project->GetTextList(0)->Get(0)->SetText("", "changed");
  FileCalls.clear();
  Platform::Testing::SetFileCallObserver(RecordFileCall);
  ASSERT_TRUE(Project->Copy(Target));
  Platform::Testing::SetFileCallObserver(nullptr);

  const std::string Work = std::filesystem::canonical(Path).string();
  const std::string FolderPath = std::filesystem::canonical(Folder.Path()).string();
  const auto IsCopy = [&](const TFileCall& Call) {
    const std::string Name = std::filesystem::path(Call.Path).filename().string();
    return Call.Path.rfind(FolderPath + "/.user.ctrprj.", 0) == 0 && Name.back() == '~';
  };
  std::vector<std::size_t> WorkSyncs, CopySyncs, FolderSyncs, Renames, WorkData, CopyWrites;
  for (std::size_t Index = 0; Index < FileCalls.size(); ++Index) {
    const TFileCall& Call = FileCalls[Index];
    const bool Sync = Call.Service == TFileService::Sync;
    if (Call.Path == Work && Sync)
      WorkSyncs.push_back(Index);
    else if (Call.Path == Work && Call.Service == TFileService::Write && Call.Position != 0)
      WorkData.push_back(Index);
    else if (IsCopy(Call) && Sync)
      CopySyncs.push_back(Index);
    else if (IsCopy(Call) && Call.Service == TFileService::Write)
      CopyWrites.push_back(Index);
    else if (Call.Path == FolderPath && Sync)
      FolderSyncs.push_back(Index);
    else if (Call.Service == TFileService::Rename)
      Renames.push_back(Index);
  }
  ASSERT_EQ(WorkSyncs.size(), 2u) << "raising the mark, the data";
  ASSERT_EQ(CopySyncs.size(), 1u);
  ASSERT_EQ(FolderSyncs.size(), 1u);
  ASSERT_EQ(Renames.size(), 1u);
  ASSERT_FALSE(WorkData.empty());
  ASSERT_FALSE(CopyWrites.empty());

  // The mark is raised by a write of the header and synced before any block
  // moves.
  const TFileCall& Raised = FileCalls[WorkSyncs[0]];
  EXPECT_EQ(Raised.State, Translation::INVALID);
  EXPECT_EQ(FileCalls[WorkSyncs[0] - 1].Path, Work);
  EXPECT_EQ(FileCalls[WorkSyncs[0] - 1].Position, 0);
  EXPECT_LT(WorkSyncs[0], WorkData.front());
  // The data is synced while the mark stands.
  EXPECT_EQ(FileCalls[WorkSyncs[1]].State, Translation::INVALID);
  EXPECT_LT(WorkData.back(), WorkSyncs[1]);
  // The clearing write of the header comes after that sync.
  std::size_t Cleared = WorkSyncs[1] + 1;
  while (Cleared < FileCalls.size() &&
         !(FileCalls[Cleared].Path == Work && FileCalls[Cleared].Service == TFileService::Write &&
           FileCalls[Cleared].Position == 0))
    ++Cleared;
  ASSERT_LT(Cleared, FileCalls.size()) << "the mark is never cleared";
  // The copy's last write is its header, after the work file's data was
  // synced; then the copy is synced, renamed, and the folder synced.
  EXPECT_LT(Cleared, CopyWrites.back());
  EXPECT_EQ(FileCalls[CopyWrites.back()].Position, 0);
  EXPECT_LT(CopyWrites.back(), CopySyncs[0]);
  EXPECT_EQ(FileCalls[CopySyncs[0]].State, Translation::MODIFIED);
  EXPECT_LT(CopySyncs[0], Renames[0]);
  EXPECT_LT(Renames[0], FolderSyncs[0]);
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Target));
}

// The checksum is summed from the saved work file and goes with it into the
// copy: a file of several megabytes, with one to three bytes after its last
// whole word, carries the sum of all its bytes, in the copy and in the work
// file alike, whether the kernel copies it or it goes through a buffer.
TEST_F(SaveTest, ALargeCopyCarriesTheChecksumOfAllItsBytes) {
  const std::string Target = Folder / "user.ctrprj";
  Project->AddForm("Shots");
  // Images of at most 1 MiB each: the file passes 2 MiB at the third.
  for (const std::size_t Size : {0x100000, 0xFFFFF, 0x100000, 0xFFFFE}) {
    const std::string Pattern = TestSupport::Pattern(Size, static_cast<unsigned>(Size));
    Translation::TImageData Data(new FileUtils::TDataBuffer(static_cast<std::int32_t>(Size)));
    for (std::size_t Byte = 0; Byte < Size; ++Byte)
      Data->Write_uint8(static_cast<std::int32_t>(Byte), static_cast<unsigned char>(Pattern[Byte]));
    EXPECT_TRUE(Project->GetForm(1)->GetImageList()->Add(Data, "shot"));
    for (const bool KernelCopies : {true, false}) {
      SCOPED_TRACE(KernelCopies ? "copied by the kernel" : "copied through a buffer");
      Platform::Testing::SetKernelCopyUnsupported(!KernelCopies);
      const Translation::TSaveResult Saved = Project->Copy(Target);
      ASSERT_TRUE(Saved) << TestSupport::FailureOf(Saved).Reason;
      const std::string Copied = TestSupport::ReadWholeFile(Target);
      SCOPED_TRACE(Copied.size());
      EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Target));
      EXPECT_EQ(Copied, Bytes());
    }
  }
  EXPECT_GT(TestSupport::ReadWholeFile(Target).size() % 4, 0u);
}

// Saved under a new name right after opening, the copy carries the state of
// the project (nothing changed: SAVED), not the one of the file it was
// opened from, which other readers would refuse with a checksum.
TEST_F(SaveTest, SaveAsRightAfterOpenWritesSaved) {
  Project.reset();
  for (const int Opened : {Translation::MODIFIED, Translation::UNSAVED}) {
    SCOPED_TRACE(Opened);
    std::string File = TestSupport::ReadWholeFile(Path);
    File[102] = static_cast<char>(Opened);
    const std::string Work = Folder / "opened.ctrprj";
    TestSupport::WriteWholeFile(Work, File);
    {
      TTranslationProject Opening(Work);
      ASSERT_TRUE(Opening.Copy(Folder / "saved-as.ctrprj"));
    }
    EXPECT_EQ(State(Folder / "saved-as.ctrprj"), Translation::SAVED);
    EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Folder / "saved-as.ctrprj"));
    std::filesystem::remove(Work);
  }
}

// Any name the file system takes saves, up to its longest, in any script: a
// new name and an old file's alike, leaving nothing beside them.
TEST_F(SaveTest, SaveAsTakesTheLongestNames) {
  std::string Cjk; // "字" is 3 bytes
  for (int Letter = 0; Letter < 82; ++Letter)
    Cjk += "\xE5\xAD\x97";
  std::vector<std::string> Names = TestSupport::LongestNames();
  Names.push_back(std::string(236, 'p') + ".ctrprj");
  Names.push_back(Cjk + ".ctrprj");
  const std::vector<std::string> Before = TestSupport::NamesIn(Folder.Path());
  for (const std::string& Name : Names) {
    SCOPED_TRACE(Name.size());
    const std::string Target = Folder / Name;
    for (const auto How : {FileUtils::TReplace::ONLY_NEW, FileUtils::TReplace::ALWAYS}) {
      std::unique_ptr<FileUtils::TFile> Holder;
      const Translation::TSaveResult Saved = Project->Copy(Target, Holder, {.How = How});
      ASSERT_TRUE(Saved) << TestSupport::FailureOf(Saved).Reason;
      Holder.reset();
      EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Target));
    }
    std::vector<std::string> Expected = Before;
    Expected.push_back(Name);
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(TestSupport::NamesIn(Folder.Path()), Expected);
    std::filesystem::remove(Target);
  }
}

// A project shared through its group stays so after a member saves it.
TEST_F(SaveTest, TheReplacedFileKeepsItsGroup) {
  const std::string Target = Folder / "shared.ctrprj";
  TestSupport::WriteWholeFile(Target, "the group's file");
  const gid_t Group = getegid() == 4242 ? 4243 : 4242;
  if (chown(Target.c_str(), static_cast<uid_t>(-1), Group) != 0)
    GTEST_SKIP() << "the test may not give a file another group: " << std::strerror(errno);
  ASSERT_EQ(chmod(Target.c_str(), 0660), 0);
  ASSERT_TRUE(Project->Copy(Target));
  struct stat Status {};
  ASSERT_EQ(stat(Target.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_gid, Group);
  EXPECT_EQ(Status.st_mode & 07777, 0660u);
}

// A kill during a copy leaves its file beside the target: the next copy
// there removes such leftovers that no process holds, and nothing else.
TEST_F(SaveTest, LeftoversOfKilledCopiesAreRemoved) {
  const std::string Target = Folder / "user.ctrprj";
  const std::string Stale = Folder / ".user.ctrprj.123456~";
  const std::string Held = Folder / ".user.ctrprj.777~";
  const std::string Empty = Folder / ".user.ctrprj.888~";
  const std::string Other = Folder / ".user.ctrprj.12ab~";
  const std::string OtherFile = Folder / ".other.ctrprj.123~";
  for (const std::string& Name : {Stale, Held, Other, OtherFile})
    TestSupport::WriteWholeFile(Name, std::string(5000, 'x'));
  TestSupport::WriteWholeFile(Empty, "");
  FileUtils::TFile Holder(Held, FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  ASSERT_TRUE(Project->Copy(Target));
  EXPECT_FALSE(std::filesystem::exists(Stale));
  for (const std::string& Name : {Held, Empty, Other, OtherFile})
    EXPECT_TRUE(std::filesystem::exists(Name)) << Name;
}

TEST_F(SaveTest, FailedWritesAreReportedAndLeaveNoCopy) {
  const std::string Target = Folder / "user.ctrprj";
  TestSupport::WriteWholeFile(Target, "old");
  Project->GetTextList(0)->Get(0)->SetText("", "x");
  ASSERT_TRUE(Impl().Save());
  // The copy's writes fail: the target keeps its old contents.
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, ENOSPC, 1);
  EXPECT_FALSE(Project->Copy(Target));
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(TestSupport::ReadWholeFile(Target), "old");
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
    (void)Entry, ++Files;
  EXPECT_EQ(Files, 2);
  EXPECT_TRUE(Project->Copy(Target));
}

TEST_F(SaveTest, SaveWithoutRoomReturnsFalseAndKeepsEverything) {
  std::string Large(100000, 'x');
  Large += "unique";
  Project->GetTextList(0)->Get(0)->SetText("", Large);
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Grow, ENOSPC);
  EXPECT_FALSE(Impl().Save());
  EXPECT_EQ(State(Path), Translation::UNSAVED);
  Platform::Testing::ClearFileFailures();
  EXPECT_TRUE(Impl().Save());
  Project->ClearModified();
  Project.reset();
  TTranslationProject Reopened(Path);
  EXPECT_EQ(Reopened.GetTextList(0)->Get(0)->GetText("").Get(), Large);
}

// A work file that another program deletes while a save writes it is told
// as what it is, with the system's number, not as a full disk.
std::string DeletedAtNextWrite;
TEST_F(SaveTest, AWorkFileDeletedDuringASaveIsToldWithItsReason) {
  Project->GetForm(0)->GetComponent(0)->SetCaption("", "moved");
  const std::string Work = Project->GetWorkingFileName().GetFileName();
  DeletedAtNextWrite = Work;
  Platform::Testing::SetFileCallObserver(
      [](Platform::Testing::TFileService Service, int, std::int64_t) {
        if (Service == Platform::Testing::TFileService::Write && !DeletedAtNextWrite.empty()) {
          unlink(DeletedAtNextWrite.c_str());
          DeletedAtNextWrite.clear();
        }
      });
  const Translation::TSaveFailure Failure = TestSupport::FailureOf(Impl().Save());
  Platform::Testing::SetFileCallObserver(nullptr);
  ASSERT_TRUE(DeletedAtNextWrite.empty()) << "the save wrote nothing";
  EXPECT_EQ(Failure.Kind, Translation::TSaveFailure::FILE_ERROR);
  EXPECT_EQ(Failure.Error.Code(), ENOENT);
  EXPECT_EQ(Failure.Reason, "Could not write the file \"" + Work + "\". " + std::strerror(ENOENT));
}

// The system's number of a save that failed goes with its result to whoever
// raises it or hands it on: Close, and the repair of a damaged work file
// before an image goes in.
TEST_F(SaveTest, TheReasonOfAFailedSaveReachesCloseAndTheImageStore) {
  using Platform::Testing::TFileService;
  const struct {
    TFileService Service;
    int Error;
  } Cases[] = {
      {TFileService::Grow, ENOSPC}, {TFileService::Grow, EDQUOT}, {TFileService::Write, EIO}};
  int Round = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Error);
    // Longer each time, so that the file must grow.
    Project->GetTextList(0)->Get(0)->SetText("", std::string(100000 * ++Round, 'x'));
    Platform::Testing::InjectFileFailure(Case.Service, Case.Error);
    try {
      Project->Close();
      ADD_FAILURE() << "Close did not raise";
    } catch (const Translation::EOutOfDiskSpace& Raised) {
      EXPECT_EQ(Raised.GetSystemError(), Case.Error);
    }
    Platform::Testing::ClearFileFailures();
    Project->Close();
  }
  // A commit that fails damages the work file; the folder then refuses the
  // fresh one, and the image is refused for the folder's reason.
  Project->GetTextList(0)->Get(0)->SetText("", std::string(5000, 'y'));
  Project->GetForm(0)->GetComponent(0)->SetCaption("", "moved");
  Platform::Testing::InjectFileFailure(TFileService::Write, EIO, 1);
  EXPECT_FALSE(Impl().Save());
  Platform::Testing::ClearFileFailures();
  Platform::Testing::InjectFileFailure(TFileService::Create, EACCES);
  Translation::TImageData Data(new FileUtils::TDataBuffer(64));
  EXPECT_EQ(TestSupport::FailureOf(Project->GetForm(0)->GetImageList()->Add(Data, "shot")).Code(),
            EACCES);
  Platform::Testing::ClearFileFailures();
  EXPECT_TRUE(Project->GetForm(0)->GetImageList()->Add(Data, "shot"));
  Project->Close();
}

// A commit that fails leaves the work file marked INVALID for good; the next
// save writes a fresh work file from memory under the same name, goes on
// there and removes the damaged one.
TEST_F(SaveTest, ACommitThatFailsIsFollowedByAFreshWorkFile) {
  Project->GetTextList(0)->Get(0)->SetText("", std::string(5000, 'y'));
  Project->GetForm(0)->GetComponent(0)->SetCaption("", "moved");
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO, 1);
  const Translation::TSaveFailure Failure = TestSupport::FailureOf(Impl().Save());
  EXPECT_EQ(Failure.Kind, Translation::TSaveFailure::FILE_ERROR);
  EXPECT_EQ(Failure.Error.Code(), EIO);
  EXPECT_NE(Failure.Reason.find("Input/output error"), std::string::npos) << Failure.Reason;
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(State(Path), Translation::INVALID);
  EXPECT_TRUE(Impl().Save());
  const std::string Fresh = Project->GetWorkingFileName().GetFileName();
  EXPECT_EQ(Fresh, Path);
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
    (void)Entry, ++Files;
  EXPECT_EQ(Files, 1);
  struct stat Status {};
  ASSERT_EQ(stat(Fresh.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  Project->GetTextList(0)->Get(0)->SetText("", "after");
  Project->Close();
  Project->ClearModified();
  Project.reset();
  EXPECT_EQ(TTranslationProject::GetFileState(Fresh), Translation::SAVED);
  TTranslationProject Reopened(Fresh);
  EXPECT_EQ(Reopened.GetTextList(0)->Get(0)->GetText("").Get(), "after");
  EXPECT_EQ(Reopened.GetForm(0)->GetComponent(0)->GetCaption("").Get(), "moved");
}

// Another program may take the names that the making of a fresh work file
// finds free: a damaged work file goes aside under the next free work file
// name, and the fresh one, where the old name was taken (the file was
// removed), under the next free one as well. The other program's files stay
// as they are.
TEST(FreshWorkFileTest, NamesTakenMeanwhileArePassedOver) {
  const struct {
    bool Removed; // else damaged by a commit that failed
    std::vector<std::string> Taken;
    std::string Fresh;
  } Cases[] = {
      {false, {"Temp#1.~TRPRJ", "Temp#2.~TRPRJ"}, "work.ctrprj"},
      {true, {"work.ctrprj", "Temp#1.~TRPRJ"}, "Temp#2.~TRPRJ"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fresh);
    TestSupport::TScratchFolder Folder;
    const std::string Work = Folder / "work.ctrprj";
    TTranslationProject Project(Work, "en");
    Project.AddTextList()->Add();
    Project.Close();
    Project.GetTextList(0)->Get(0)->SetText("", std::string(5000, 'y'));
    if (Case.Removed) {
      std::filesystem::remove(Work);
    } else {
      Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO, 1);
      EXPECT_FALSE(Project.GetImpl()->Save());
      Platform::Testing::ClearFileFailures();
      ASSERT_EQ(State(Work), Translation::INVALID);
    }
    std::vector<std::string> Taken;
    {
      TestSupport::TNameTaker Other(static_cast<int>(Case.Taken.size()));
      const Translation::TSaveResult Saved = Project.GetImpl()->Save();
      ASSERT_TRUE(Saved) << TestSupport::FailureOf(Saved).Reason;
      Taken = Other.Names();
    }
    std::vector<std::string> Expected;
    for (const std::string& Name : Case.Taken)
      Expected.push_back(Folder / Name);
    EXPECT_EQ(Taken, Expected);
    for (const std::string& Name : Taken)
      EXPECT_EQ(TestSupport::ReadWholeFile(Name), TestSupport::TNameTaker::CONTENTS) << Name;
    const std::string Fresh = Project.GetWorkingFileName().GetFileName();
    EXPECT_EQ(Fresh, Folder / Case.Fresh);
    Expected.push_back(Fresh);
    std::sort(Expected.begin(), Expected.end());
    std::vector<std::string> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
      Files.push_back(Entry.path().string());
    std::sort(Files.begin(), Files.end());
    EXPECT_EQ(Files, Expected) << "the damaged file is gone, and nothing else";
    Project.Close();
    EXPECT_EQ(State(Fresh), Translation::MODIFIED);
  }
}

TEST_F(SaveTest, DestroyingWritesNothing) {
  Project->GetTextList(0)->Get(0)->SetText("", "lost");
  Project->SetVersion(3);
  Project->SetBackVersion(1);
  Project->GetTextList(0)->Erase(0);
  const std::string Before = Bytes();
  Project.reset();
  EXPECT_EQ(Bytes(), Before);
}

TEST_F(SaveTest, OlderFormatsAreConvertedWithoutRaisingTheVersion) {
  Project.reset();
  for (int Format : {200602, 200601}) {
    std::string File = TestSupport::ReadWholeFile(Path);
    Store(File, 10, Format, 4);
    if (Format == 200601) {
      // A header of 129 bytes: everything behind it moves 127 bytes forward.
      File.erase(129, 127);
      const std::size_t TablePosition = Load(File, 103, 6) - 127;
      Store(File, 103, TablePosition, 6);
      for (std::size_t Index = 0; Index < Load(File, TablePosition, 4); ++Index) {
        const std::size_t At = TablePosition + 4 + 15 * Index + 4;
        Store(File, At, Load(File, At, 6) - 127, 6);
      }
    }
    const std::string Old = Folder / ("old" + std::to_string(Format) + ".ctrprj");
    TestSupport::WriteWholeFile(Old, File);
    const int Version = static_cast<int>(Load(File, 92, 4));
    {
      TTranslationProject Converted(Old);
      EXPECT_FALSE(Converted.IsModified());
      EXPECT_EQ(Converted.GetVersion(), Version);
      EXPECT_EQ(Converted.GetForm(0)->ComponentCount(), 1);
    }
    const std::string Result = TestSupport::ReadWholeFile(Old);
    EXPECT_EQ(Load(Result, 10, 4), 200603u) << Format;
    EXPECT_EQ(Result[102], Translation::SAVED) << Format;
    TTranslationProject Reopened(Old);
    EXPECT_EQ(Reopened.GetTextList(0)->Count(), 2);
  }
}

} // namespace
