#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Include/Cpp/FileUtils/ContentsDigest.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Platform/System/Files.h"
#include "tests/support/InPlaceWrite.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

using namespace FileUtils;
using Platform::Testing::TFileService;
using TestSupport::FailureOf;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;

namespace {

class FileReplacementTest : public ::testing::Test {
protected:
  void TearDown() override { Platform::Testing::ClearFileFailures(); }

  std::vector<std::string> Entries() const { return TestSupport::NamesIn(MFolder.Path()); }

  unsigned ModeOf(const std::string& Path) const {
    struct stat Status {};
    stat(Path.c_str(), &Status);
    return Status.st_mode & 07777;
  }

  TestSupport::TScratchFolder MFolder;
  std::string MTarget = MFolder / "list.txt";
};

// Contents replaced as a whole keep the file's permissions; a failure of any
// step leaves the old contents and no new file beside them.
TEST_F(FileReplacementTest, ContentsAreReplacedAllOrNothingAndKeepThePermissions) {
  ASSERT_TRUE(ReplaceFileContents(MTarget, "first"));
  EXPECT_EQ(ReadWholeFile(MTarget), "first");
  ASSERT_EQ(chmod(MTarget.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(MTarget, "second, longer"));
  EXPECT_EQ(ReadWholeFile(MTarget), "second, longer");
  EXPECT_EQ(ModeOf(MTarget), 0640u);
  ASSERT_TRUE(ReplaceFileContents(MTarget, ""));
  EXPECT_EQ(ReadWholeFile(MTarget), "");
  ASSERT_TRUE(ReplaceFileContents(MTarget, "second, longer"));
  const std::pair<TFileService, int> Failures[] = {{TFileService::Create, EROFS},
                                                   {TFileService::Grow, ENOSPC},
                                                   {TFileService::Write, EIO},
                                                   {TFileService::Sync, EIO},
                                                   {TFileService::Rename, EIO}};
  for (const auto& [Service, Error] : Failures) {
    SCOPED_TRACE(static_cast<int>(Service));
    Platform::Testing::InjectFileFailure(Service, Error);
    const TFileError Reason = FailureOf(ReplaceFileContents(MTarget, "third"));
    Platform::Testing::ClearFileFailures();
    EXPECT_EQ(Reason.Code(), Error);
    EXPECT_EQ(ReadWholeFile(MTarget), "second, longer");
    EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
  }
}

// The new file is held alone from its making: another program's open is
// refused, and once it stands in the target's place the caller takes the
// hold over. A replacement that is not committed leaves nothing.
TEST_F(FileReplacementTest, TheNewFileIsHeldFromItsMakingUntilTheCallerTakesItOver) {
  WriteWholeFile(MTarget, "old");
  std::unique_ptr<TFile> Taken;
  {
    TFileReplacement Replacement(MTarget);
    ASSERT_TRUE(Replacement.Create());
    const TFileName New = Replacement.Path();
    EXPECT_EQ(New.GetFolder(), MFolder.FolderName());
    EXPECT_FALSE(CanOpenFile(New, TFile::OPEN_READ, TFile::SHARE_READ_WRITE));
    ASSERT_TRUE(Replacement.File().Write(0, std::string("new")));
    EXPECT_EQ(ReadWholeFile(MTarget), "old");
    ASSERT_TRUE(Replacement.Commit());
    EXPECT_TRUE(Replacement.Replaced());
    Taken = Replacement.TakePlacedFile();
  }
  ASSERT_NE(Taken, nullptr);
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
  EXPECT_FALSE(CanOpenFile(MTarget, TFile::OPEN_READ, TFile::SHARE_READ_WRITE));
  Taken.reset();
  EXPECT_TRUE(CanOpenFile(MTarget, TFile::OPEN_READ, TFile::SHARE_READ_WRITE));
  {
    TFileReplacement Dropped(MTarget);
    ASSERT_TRUE(Dropped.Create());
    ASSERT_TRUE(Dropped.File().Write(0, std::string("dropped")));
    EXPECT_EQ(Dropped.TakePlacedFile(), nullptr);
  }
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// Where only a new name may be taken, a file that appeared there meanwhile
// stays and the commit fails with a reason that says so; the new file goes.
TEST_F(FileReplacementTest, ANewNameIsTakenOnlyWhileItIsFree) {
  TFileReplacement Replacement(MTarget);
  ASSERT_TRUE(Replacement.Create());
  ASSERT_TRUE(Replacement.File().Write(0, std::string("mine")));
  WriteWholeFile(MTarget, "another program's");
  EXPECT_TRUE(FailureOf(Replacement.Commit({.How = TReplace::ONLY_NEW})).AlreadyExists());
  EXPECT_FALSE(Replacement.Replaced());
  EXPECT_EQ(ReadWholeFile(MTarget), "another program's");
}

// On terms that name the one file agreed to, as it was then (held by the
// replacement's caller, or kept open by it, as a window's lock keeps its
// project file), the new file takes the name only while that file stands
// there unchanged: another file renamed onto the name, or that one written
// in place at its size with its time put back, stays, and the terms refuse
// it; where none stands there any more, the new file goes there as a new
// one. A change of the agreed file's record alone (an attribute set, a hard
// link made, its mode changed, an identical copy renamed onto it) is refused
// by the last look too, which reads nothing: the digest of the bytes there,
// read by the holder's own open anew where the file kept open is the one
// there, tells the caller that they are the agreed ones still, and a write
// in place that they are not.
TEST_F(FileReplacementTest, OnAgreedTermsOnlyTheAgreedFileAsItWasIsReplaced) {
  enum TMeanwhile {
    UNTOUCHED,
    RENAMED_ONTO,
    WRITTEN_IN_PLACE,
    GONE,
    ATTRIBUTE_SET,
    HARD_LINK_MADE,
    MODE_CHANGED,
    IDENTICAL_COPY_RENAMED_ONTO
  };
  struct TCase {
    const char* Name;
    bool Held; // else kept open by the caller
    TMeanwhile Meanwhile;
  };
  const TCase Cases[] = {
      {"held, untouched", true, UNTOUCHED},
      {"held, another file renamed onto it", true, RENAMED_ONTO},
      {"held, written in place", true, WRITTEN_IN_PLACE},
      {"held, gone", true, GONE},
      {"kept, untouched", false, UNTOUCHED},
      {"kept, another file renamed onto it", false, RENAMED_ONTO},
      {"kept, written in place", false, WRITTEN_IN_PLACE},
      {"kept, gone", false, GONE},
      {"held, attribute set", true, ATTRIBUTE_SET},
      {"kept, attribute set", false, ATTRIBUTE_SET},
      {"held, hard link made", true, HARD_LINK_MADE},
      {"kept, hard link made", false, HARD_LINK_MADE},
      {"held, mode changed", true, MODE_CHANGED},
      {"kept, mode changed", false, MODE_CHANGED},
      {"held, an identical copy renamed onto it", true, IDENTICAL_COPY_RENAMED_ONTO},
      {"kept, an identical copy renamed onto it", false, IDENTICAL_COPY_RENAMED_ONTO},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteWholeFile(MTarget, "agreed");
    const std::optional<TFileIdentity> Agreed = GetFileIdentity(MTarget);
    ASSERT_TRUE(Agreed.has_value());
    const std::optional<TContentsDigest> AgreedBytes = DigestContentsAt(MTarget, *Agreed);
    ASSERT_TRUE(AgreedBytes.has_value());
    TOverwriteHold Hold;
    std::unique_ptr<TFile> Kept;
    TAgreedTarget Terms;
    if (Case.Held) {
      ASSERT_NE(Hold.Hold(MTarget), TOverwriteHeld::NOT);
      Terms.Held = &Hold;
    } else {
      Kept = std::make_unique<TFile>(MTarget, TFile::OPEN_READ, TFile::SHARE_NONE);
      Terms.Kept = Kept->GetIdentity();
      ASSERT_TRUE(Terms.Kept.has_value());
    }
    TFileReplacement Replacement(MTarget);
    ASSERT_TRUE(Replacement.Create());
    ASSERT_TRUE(Replacement.File().Write(0, std::string("mine")));
    // What stands there after a change of the record alone.
    std::string Theirs;
    const bool RecordOnly = Case.Meanwhile >= ATTRIBUTE_SET;
    if (RecordOnly) {
      Theirs = "agreed";
      struct stat Before {};
      TestSupport::WaitPastLastChange(MTarget, Before);
    }
    switch (Case.Meanwhile) {
    case UNTOUCHED:
      break;
    case RENAMED_ONTO:
      Theirs = "another program's";
      WriteWholeFile(MFolder / "theirs.tmp", Theirs);
      ASSERT_EQ(rename((MFolder / "theirs.tmp").c_str(), MTarget.c_str()), 0);
      break;
    case WRITTEN_IN_PLACE:
      Theirs = "AGREED";
      TestSupport::WriteInPlace(MTarget, Theirs, true);
      break;
    case GONE:
      ASSERT_EQ(unlink(MTarget.c_str()), 0);
      break;
    case ATTRIBUTE_SET:
      // A value of its own: the same value set again changes nothing.
      ASSERT_EQ(setxattr(MTarget.c_str(), "user.synced", Case.Name, std::strlen(Case.Name), 0), 0)
          << std::strerror(errno);
      break;
    case HARD_LINK_MADE:
      ASSERT_EQ(link(MTarget.c_str(), (MFolder / "list.bak").c_str()), 0);
      break;
    case MODE_CHANGED:
      ASSERT_EQ(chmod(MTarget.c_str(), ModeOf(MTarget) ^ 0040), 0);
      break;
    case IDENTICAL_COPY_RENAMED_ONTO:
      WriteWholeFile(MFolder / "copy.tmp", "agreed");
      ASSERT_EQ(rename((MFolder / "copy.tmp").c_str(), MTarget.c_str()), 0);
      break;
    }
    const std::optional<TFileIdentity> Now = GetFileIdentity(MTarget);
    const TResult<void> Committed = Replacement.Commit(Terms);
    EXPECT_EQ(static_cast<bool>(Committed), Theirs.empty());
    if (!Committed) {
      EXPECT_TRUE(Terms.Refuses(Committed.Reason()));
    }
    EXPECT_EQ(ReadWholeFile(MTarget), Theirs.empty() ? "mine" : Theirs);
    if (Committed || !Now)
      continue;
    EXPECT_NE(*Now, *Agreed) << "the record did not change";
    // The bytes there are still the agreed ones where only the record
    // changed: read by the kept file's own open anew where that is the one
    // there, which its sharing lets in (the hold, which lets no other open
    // in, is the caller's no longer).
    Hold.Release();
    EXPECT_EQ(DigestContentsAt(MTarget, *Now, Kept.get()) == AgreedBytes, RecordOnly);
    unlink((MFolder / "list.bak").c_str());
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// What comes the moment a replacement's new file took its target's name, at
// the sync of its folder, before the commit ends.
enum class TAfterTheRename { NOTHING, WRITTEN_IN_PLACE, FOLDER_NOT_WRITTEN_THROUGH };
TAfterTheRename AfterTheRename = TAfterTheRename::NOTHING;
// The target, of which another program writes the first bytes.
std::string RenamedOnto;

void ActAtTheFolderSync(TFileService Service, int Fd, std::int64_t) {
  struct stat Status {};
  if (Service != TFileService::Sync || fstat(Fd, &Status) != 0 || !S_ISDIR(Status.st_mode))
    return;
  Platform::Testing::SetFileCallObserver(nullptr);
  if (AfterTheRename == TAfterTheRename::WRITTEN_IN_PLACE)
    TestSupport::WriteInPlace(RenamedOnto, "NEW", true);
  else if (AfterTheRename == TAfterTheRename::FOLDER_NOT_WRITTEN_THROUGH)
    Platform::Testing::InjectFileFailure(Service, EIO);
}

// A caller that keeps the file it wrote is told what that file was right
// before its rename: its record and the digest of the bytes written. So
// another program's write the moment after the rename (at the folder's
// sync, before the commit ends) is a change of it, whose bytes are not the
// ones written, while the rename's own move of the change time, where the
// file system makes one, leaves the bytes as written. A new file placed
// where the folder could not be written through is told of too; one that
// did not take the name is not.
TEST_F(FileReplacementTest, ACallerIsToldTheNewFileAsItWasRightBeforeItsRename) {
  struct TCase {
    const char* Name;
    TAfterTheRename After;
    TReplace How;
  };
  const TCase Cases[] = {
      {"nothing after the rename", TAfterTheRename::NOTHING, TReplace::ALWAYS},
      {"written in place after the rename", TAfterTheRename::WRITTEN_IN_PLACE, TReplace::ALWAYS},
      {"the folder not written through", TAfterTheRename::FOLDER_NOT_WRITTEN_THROUGH,
       TReplace::ALWAYS},
      {"not placed: a file at a name taken only where free", TAfterTheRename::NOTHING,
       TReplace::ONLY_NEW},
  };
  const std::string Expected = MFolder / "expected.txt";
  WriteWholeFile(Expected, "new bytes");
  const std::optional<TContentsDigest> NewBytes =
      DigestContentsAt(Expected, GetFileIdentity(Expected).value());
  ASSERT_TRUE(NewBytes.has_value());
  ASSERT_EQ(unlink(Expected.c_str()), 0);
  RenamedOnto = MTarget;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteWholeFile(MTarget, "old bytes");
    AfterTheRename = Case.After;
    Platform::Testing::SetFileCallObserver(ActAtTheFolderSync);
    std::optional<TWrittenFile> Written;
    TFileReplacement Replacement(MTarget);
    ASSERT_TRUE(Replacement.Create());
    ASSERT_TRUE(Replacement.File().Write(0, std::string("new bytes")));
    const TResult<void> Committed =
        Replacement.Commit({.How = Case.How}, TUnconfirmed::FAILURE, &Written);
    Platform::Testing::ClearFileFailures();
    const bool Placed = Case.How == TReplace::ALWAYS;
    EXPECT_EQ(static_cast<bool>(Committed),
              Placed && Case.After != TAfterTheRename::FOLDER_NOT_WRITTEN_THROUGH);
    EXPECT_EQ(Replacement.Replaced(), Placed);
    EXPECT_EQ(Written.has_value(), Placed);
    if (!Placed || !Written)
      continue;
    EXPECT_EQ(Written->Contents, NewBytes);
    const bool Changed = Case.After == TAfterTheRename::WRITTEN_IN_PLACE;
    EXPECT_EQ(ReadWholeFile(MTarget), Changed ? "NEW bytes" : "new bytes");
    const std::optional<TFileIdentity> Now = GetFileIdentity(MTarget);
    ASSERT_TRUE(Now.has_value());
    EXPECT_EQ(std::make_pair(Now->Device, Now->Inode),
              std::make_pair(Written->Identity.Device, Written->Identity.Inode));
    // Read as a window reads the file it keeps: by its hold's open anew.
    const std::unique_ptr<TFile> Kept = Replacement.TakePlacedFile();
    ASSERT_NE(Kept, nullptr);
    EXPECT_EQ(HoldsContents(MTarget, *Now, *Written->Contents, Kept.get()), !Changed);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// A killed replacement's new file goes at the next replacement; a user's own
// files that only look alike stay.
TEST_F(FileReplacementTest, AKilledReplacementsNewFileGoesAndTheUsersLookalikesStay) {
  WriteWholeFile(MTarget, "old");
  WriteWholeFile(MFolder / ".list.txt.3141592~", "a killed replacement's");
  const std::vector<std::string> Users = {".list.txt.2024", ".list.txt.~", "list.txt.1~",
                                          ".list.txt.12x~"};
  for (const std::string& Name : Users)
    WriteWholeFile(MFolder / Name, "the user's");
  ASSERT_TRUE(ReplaceFileContents(MTarget, "new"));
  std::vector<std::string> Expected = Users;
  Expected.push_back("list.txt");
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Entries(), Expected);
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
}

// A symbolic link at the target is followed, so the file it names is
// replaced and the link stays a link; a writer that keeps the new file as
// its own closes it before the commit.
TEST_F(FileReplacementTest, TheFileALinkNamesIsReplaced) {
  const std::string Real = MFolder / "real.txt";
  WriteWholeFile(Real, "old");
  ASSERT_EQ(symlink(Real.c_str(), MTarget.c_str()), 0);
  {
    TFileReplacement Replacement(MTarget);
    ASSERT_TRUE(Replacement.Create());
    std::unique_ptr<TFile> Writer = Replacement.TakeFileToWrite();
    ASSERT_TRUE(Writer->Write(0, std::string("new")));
    Writer.reset();
    ASSERT_TRUE(Replacement.Commit());
  }
  EXPECT_TRUE(Platform::IsSymbolicLink(MTarget));
  EXPECT_EQ(ReadWholeFile(Real), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"list.txt", "real.txt"}));
}

// A new file that took the target's place while the folder could not be
// written through stays there, and the commit says so.
TEST_F(FileReplacementTest, AFolderThatCannotBeWrittenThroughLeavesTheNewFileInPlace) {
  WriteWholeFile(MTarget, "old");
  Platform::Testing::SetFileCallObserver([](TFileService Service, int Fd, std::int64_t) {
    struct stat Status {};
    if (Service == TFileService::Sync && fstat(Fd, &Status) == 0 && S_ISDIR(Status.st_mode))
      Platform::Testing::InjectFileFailure(Service, EIO);
  });
  {
    TFileReplacement Replacement(MTarget);
    ASSERT_TRUE(Replacement.Create());
    ASSERT_TRUE(Replacement.File().Write(0, std::string("new")));
    EXPECT_EQ(FailureOf(Replacement.Commit()).Code(), EIO);
    EXPECT_TRUE(Replacement.Replaced());
  }
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// Texts about the new file name the target as the caller gave it.
TEST_F(FileReplacementTest, TextsNameTheTargetAsGivenNeverTheNewFile) {
  TFileReplacement Replacement(MTarget);
  ASSERT_TRUE(Replacement.Create());
  const std::string New = Replacement.Path().GetFileName();
  EXPECT_EQ(Replacement.Named("Error occured using the file \"" + New + "\". " + New),
            "Error occured using the file \"" + MTarget + "\". " + MTarget);
  EXPECT_EQ(Replacement.Named("nothing of it"), "nothing of it");
}

} // namespace
