#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"
#include "Platform/System/Files.h"
#include "tests/support/LongNames.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

using namespace FileUtils;
using Platform::Testing::TFileService;
using TestSupport::FailureOf;
using TestSupport::ReadWholeFile;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

namespace {

class WorkFilesTest : public ::testing::Test {
protected:
  void TearDown() override { Platform::Testing::ClearFileFailures(); }
  TScratchFolder MFolder;
};

} // namespace

// The work copy of a user's project is private whatever the umask, is made
// exclusively and never through a link planted under its name: a name that
// is taken fails the copy with its reason and stays as it was.
TEST_F(WorkFilesTest, WorkCopiesArePrivateAndExclusive) {
  const std::string Source = MFolder / "user.ctrprj";
  const std::string Work = MFolder / "Temp#1.~TRPRJ";
  WriteWholeFile(Source, "project");
  Memory::TShared<Progress::TProgress> Progress;
  TDeletionHold Hold;
  const mode_t Old = umask(022);
  const bool Copied = static_cast<bool>(CopyToWorkFile(Source, Work, Progress, Hold));
  umask(Old);
  ASSERT_TRUE(Copied);
  Hold.Release();
  EXPECT_EQ(ReadWholeFile(Work), "project");
  struct stat Status {};
  ASSERT_EQ(lstat(Work.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  WriteWholeFile(Work, "another's");
  EXPECT_TRUE(FailureOf(CopyToWorkFile(Source, Work, Progress, Hold)).AlreadyExists());
  EXPECT_EQ(ReadWholeFile(Work), "another's");
  const std::string Planted = MFolder / "Temp#2.~TRPRJ";
  ASSERT_EQ(symlink((MFolder / "elsewhere").c_str(), Planted.c_str()), 0);
  EXPECT_TRUE(FailureOf(CopyToWorkFile(Source, Planted, Progress, Hold)).AlreadyExists());
  EXPECT_FALSE(Platform::Exists(MFolder / "elsewhere"));
  EXPECT_TRUE(Platform::IsSymbolicLink(Planted));
  // A source that cannot be read fails the copy as well, and leaves nothing.
  EXPECT_EQ(FailureOf(CopyToWorkFile(MFolder / "missing.ctrprj", MFolder / "Temp#3.~TRPRJ",
                                     Progress, Hold))
                .Code(),
            ENOENT);
  EXPECT_FALSE(Platform::NameExists(MFolder / "Temp#3.~TRPRJ"));
}

// A work copy held from its making cannot be deleted until it is let go,
// and the holder that then opens it alone is let in; a copy that fails lets
// it go and leaves nothing.
TEST_F(WorkFilesTest, AWorkCopyIsHeldAgainstDeletionFromItsMaking) {
  const std::string Source = MFolder / "user.ctrprj";
  const std::string Work = MFolder / "Temp#1.~TRPRJ";
  WriteWholeFile(Source, "project");
  Memory::TShared<Progress::TProgress> Progress;
  TDeletionHold Hold;
  ASSERT_TRUE(CopyToWorkFile(Source, Work, Progress, Hold));
  EXPECT_FALSE(Platform::DeleteSharedFile(Work));
  EXPECT_TRUE(CanOpenFile(Work, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
  Hold.Release();
  EXPECT_TRUE(DeleteFile(Work));
  EXPECT_FALSE(Platform::Exists(Work));

  Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
  EXPECT_TRUE(FailureOf(CopyToWorkFile(Source, Work, Progress, Hold)).IsDiskFull());
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(Platform::Exists(Work));
  // Nothing held is left: the name is free for the next copy.
  ASSERT_TRUE(CopyToWorkFile(Source, Work, Progress, Hold));
  Hold.Release();
  EXPECT_TRUE(DeleteFile(Work));
}

// A name that only a link holds is taken: a broken link or a loop would
// otherwise be named again and again, and every work copy made there fail.
// A hold to overwrite a file says how it holds it: alone, where the file
// system takes locks; only open, where it takes none and another holder
// cannot be kept out; not at all where the file is missing or held.
TEST_F(WorkFilesTest, AnOverwriteHoldTellsWhetherItKeepsOthersOut) {
  const std::string Path = MFolder / "target.ctrprj";
  WriteWholeFile(Path, "x");
  TOverwriteHold Hold;
  EXPECT_EQ(Hold.Hold(Path), TOverwriteHeld::ALONE);
  EXPECT_TRUE(Hold.Holds(Path));
  TOverwriteHold Second;
  EXPECT_EQ(Second.Hold(Path), TOverwriteHeld::NOT);
  Hold.Release();
  EXPECT_EQ(Hold.Hold(MFolder / "missing.ctrprj"), TOverwriteHeld::NOT);
  Platform::Testing::SetLockingRefused(true);
  EXPECT_EQ(Hold.Hold(Path), TOverwriteHeld::UNENFORCED);
  EXPECT_EQ(Second.Hold(Path), TOverwriteHeld::UNENFORCED);
  Platform::Testing::ClearFileFailures();
}

TEST_F(WorkFilesTest, TheWorkFileNamerPassesOverNamesThatOnlyALinkHolds) {
  const std::string Project = MFolder / "Project.ctrprj";
  WriteWholeFile(Project, "data");
  ASSERT_EQ(symlink((MFolder / "nowhere").c_str(), (MFolder / "Temp#1.~TRPRJ").c_str()), 0);
  ASSERT_EQ(symlink("Temp#2.~TRPRJ", (MFolder / "Temp#2.~TRPRJ").c_str()), 0);
  EXPECT_EQ(GetFreeWorkFileName(Project).GetFileName(), MFolder / "Temp#3.~TRPRJ");
}

// The work file's name comes from the folder alone: beside a file whose name
// leaves no room for another extension, it is still made, and a new file can
// be made there. A folder that no work file's name fits in gives its reason.
TEST_F(WorkFilesTest, BesideTheLongestNamesAWorkFileIsNamedAndMade) {
  for (const std::string& Name : TestSupport::LongestNames()) {
    SCOPED_TRACE(Name);
    const std::string User = MFolder / Name;
    WriteWholeFile(User, "data");
    EXPECT_EQ(GetFreeWorkFileName(User).GetFileName(), MFolder / "Temp#1.~TRPRJ");
    EXPECT_TRUE(CanCreateFileIn(User));
    EXPECT_EQ(TestSupport::NamesIn(MFolder.Path()), std::vector<std::string>{Name});
    ASSERT_EQ(unlink(User.c_str()), 0);
  }
  const std::string Deep = TestSupport::MakeDeepFolder(MFolder.Path(), 4085);
  EXPECT_EQ(FailureOf(CanCreateFileIn(Deep + "/x.ctrprj")).Code(), ENAMETOOLONG);
}

TEST(WorkFileNames, AreTempANumberAndTheWorkExtension) {
  const std::pair<const char*, bool> Cases[] = {
      {"Temp#1.~TRPRJ", true},  {"Temp#0077.~TRPRJ", true}, {"Temp#.~TRPRJ", false},
      {"Temp#x.~TRPRJ", false}, {"Temp#1.~trprj", false},   {"Temp#1.~TRPRJ.bak", false},
      {"temp#1.~TRPRJ", false}, {"Other#1.~TRPRJ", false},  {"Temp#1-2.~TRPRJ", false},
  };
  for (const auto& [Name, Work] : Cases)
    EXPECT_EQ(IsWorkFileName(Name), Work) << Name;
}
