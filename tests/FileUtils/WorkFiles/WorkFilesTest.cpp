#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"
#include "Platform/System/Files.h"
#include "tests/support/LongNames.h"
#include "tests/support/NameTaker.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

using namespace FileUtils;
using Platform::Testing::TFileService;
using TestSupport::FailureOf;
using TestSupport::ReadWholeFile;
using TestSupport::TScratchFolder;
using TestSupport::ValueOr;
using TestSupport::WriteWholeFile;

namespace {

// The name of the file a call made; empty where it failed.
std::string Made(TResult<TFileName> Result) {
  return ValueOr(std::move(Result), TFileName()).GetFileName();
}

class WorkFilesTest : public ::testing::Test {
protected:
  void TearDown() override { Platform::Testing::ClearFileFailures(); }
  TScratchFolder MFolder;
};

} // namespace

// The work copy of a user's project is private whatever the umask, is made
// exclusively and never through a link planted under its name: a name that
// is taken, before the look for a free one or between the look and the
// creation, is passed over and stays as it was.
TEST_F(WorkFilesTest, WorkCopiesArePrivateAndPassOverTakenNames) {
  const std::string Source = MFolder / "user.ctrprj";
  WriteWholeFile(Source, "project");
  WriteWholeFile(MFolder / "Temp#1.~TRPRJ", "another's");
  ASSERT_EQ(symlink((MFolder / "elsewhere").c_str(), (MFolder / "Temp#2.~TRPRJ").c_str()), 0);
  Memory::TShared<Progress::TProgress> Progress;
  TDeletionHold Hold;
  const mode_t Old = umask(022);
  std::string Work;
  {
    TestSupport::TNameTaker Other(1);
    Work = Made(CopyToWorkFile(Source, MFolder / "", Progress, Hold));
    EXPECT_EQ(Other.Names(), std::vector<std::string>{MFolder / "Temp#3.~TRPRJ"});
  }
  umask(Old);
  ASSERT_EQ(Work, MFolder / "Temp#4.~TRPRJ");
  Hold.Release();
  EXPECT_EQ(ReadWholeFile(Work), "project");
  struct stat Status {};
  ASSERT_EQ(lstat(Work.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadWholeFile(MFolder / "Temp#1.~TRPRJ"), "another's");
  EXPECT_TRUE(Platform::IsSymbolicLink(MFolder / "Temp#2.~TRPRJ"));
  EXPECT_FALSE(Platform::Exists(MFolder / "elsewhere"));
  EXPECT_EQ(ReadWholeFile(MFolder / "Temp#3.~TRPRJ"), TestSupport::TNameTaker::CONTENTS);
  // A source that cannot be read fails the copy as well, and leaves nothing.
  EXPECT_EQ(
      FailureOf(CopyToWorkFile(MFolder / "missing.ctrprj", MFolder / "", Progress, Hold)).Code(),
      ENOENT);
  EXPECT_FALSE(Platform::NameExists(MFolder / "Temp#5.~TRPRJ"));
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
  ASSERT_EQ(Made(CopyToWorkFile(Source, Source, Progress, Hold)), Work);
  EXPECT_FALSE(Platform::DeleteSharedFile(Work));
  EXPECT_TRUE(CanOpenFile(Work, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
  Hold.Release();
  EXPECT_TRUE(DeleteFile(Work));
  EXPECT_FALSE(Platform::Exists(Work));

  Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
  EXPECT_TRUE(FailureOf(CopyToWorkFile(Source, Source, Progress, Hold)).IsDiskFull());
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(Platform::Exists(Work));
  // Nothing held is left: the name is free for the next copy.
  ASSERT_EQ(Made(CopyToWorkFile(Source, Source, Progress, Hold)), Work);
  Hold.Release();
  EXPECT_TRUE(DeleteFile(Work));
}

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

// A name that only a link holds is taken: a broken link or a loop would
// otherwise be named again and again, and every work copy made there fail.
TEST_F(WorkFilesTest, TheWorkFileNamerPassesOverNamesThatOnlyALinkHolds) {
  const std::string Project = MFolder / "Project.ctrprj";
  WriteWholeFile(Project, "data");
  ASSERT_EQ(symlink((MFolder / "nowhere").c_str(), (MFolder / "Temp#1.~TRPRJ").c_str()), 0);
  ASSERT_EQ(symlink("Temp#2.~TRPRJ", (MFolder / "Temp#2.~TRPRJ").c_str()), 0);
  EXPECT_EQ(Made(CreateWorkFile(Project)), MFolder / "Temp#3.~TRPRJ");
  EXPECT_FALSE(Platform::Exists(MFolder / "nowhere"));
}

// The work file's name comes from the folder alone: beside a file whose name
// leaves no room for another extension, it is still made, and a new file can
// be made there. A folder that no work file's name fits in gives its reason.
TEST_F(WorkFilesTest, BesideTheLongestNamesAWorkFileIsNamedAndMade) {
  for (const std::string& Name : TestSupport::LongestNames()) {
    SCOPED_TRACE(Name);
    const std::string User = MFolder / Name;
    WriteWholeFile(User, "data");
    EXPECT_TRUE(CanCreateFileIn(User));
    EXPECT_EQ(TestSupport::NamesIn(MFolder.Path()), std::vector<std::string>{Name});
    EXPECT_EQ(Made(CreateWorkFile(User)), MFolder / "Temp#1.~TRPRJ");
    ASSERT_EQ(unlink((MFolder / "Temp#1.~TRPRJ").c_str()), 0);
    ASSERT_EQ(unlink(User.c_str()), 0);
  }
  const std::string Deep = TestSupport::MakeDeepFolder(MFolder.Path(), 4085);
  EXPECT_EQ(FailureOf(CanCreateFileIn(Deep + "/x.ctrprj")).Code(), ENAMETOOLONG);
  EXPECT_EQ(FailureOf(CreateWorkFile(Deep + "/x.ctrprj")).Code(), ENAMETOOLONG);
}

// Another program may take the free name between the look and the creation,
// as often as it likes: the next number is made. A folder that refuses the
// creation gives its reason at once.
TEST_F(WorkFilesTest, AWorkFileNameTakenMeanwhileGivesTheNextNumber) {
  {
    TestSupport::TNameTaker Other(3);
    EXPECT_EQ(Made(CreateWorkFile(MFolder / "")), MFolder / "Temp#4.~TRPRJ");
    EXPECT_EQ(Other.Names(),
              (std::vector<std::string>{MFolder / "Temp#1.~TRPRJ", MFolder / "Temp#2.~TRPRJ",
                                        MFolder / "Temp#3.~TRPRJ"}));
  }
  for (const char* Name : {"Temp#1.~TRPRJ", "Temp#2.~TRPRJ", "Temp#3.~TRPRJ"})
    EXPECT_EQ(ReadWholeFile(MFolder / Name), TestSupport::TNameTaker::CONTENTS) << Name;
  EXPECT_EQ(ReadWholeFile(MFolder / "Temp#4.~TRPRJ"), "");
  Platform::Testing::InjectFileFailure(TFileService::Create, EROFS);
  EXPECT_EQ(FailureOf(CreateWorkFile(MFolder / "")).Code(), EROFS);
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(Platform::NameExists(MFolder / "Temp#5.~TRPRJ"));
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
