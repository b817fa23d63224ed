#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/System/FileIdentity.h"
#include "Platform/System/Files.h"
#include "Platform/System/Replacement.h"
#include "tests/support/FuseMount.h"
#include "tests/support/InPlaceWrite.h"
#include "tests/support/ScratchFolder.h"

using namespace Platform;
using TestSupport::ReadWholeFile;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

namespace {

class PlatformReplacement : public ::testing::Test {
protected:
  void TearDown() override { Testing::ClearFileFailures(); }

  std::vector<std::string> Entries() const { return TestSupport::NamesIn(MFolder.Path()); }

  // Replaces Path's contents by Text as a whole.
  static bool Replace(const std::string& Path, const std::string& Text,
                      TLinkHandling Link = TLinkHandling::FOLLOW,
                      TPlacement How = TPlacement::REPLACE) {
    TReplacement Replacement(Path, Link);
    std::int64_t Done = 0;
    return Replacement.Make() &&
           WriteFileAt(Replacement.Descriptor(), 0, Text.data(),
                       static_cast<std::int64_t>(Text.size()), Done) &&
           Replacement.Place(How, TFolderSync::REPORTED);
  }

  static struct stat StatusOf(const std::string& Path) {
    struct stat Status {};
    EXPECT_EQ(stat(Path.c_str(), &Status), 0) << Path;
    return Status;
  }

  TScratchFolder MFolder;
  std::string MTarget = MFolder / "shared.bin";
};

// The new file is made beside its target under a name of its own, privately,
// and held against deletion from its making; once placed it has the target's
// permissions and its place. Where only a free name may be taken, a file at
// the name stays.
TEST_F(PlatformReplacement, TheNewFileIsPrivateHeldAndTakesTheTargetsPermissionsAndPlace) {
  WriteWholeFile(MTarget, "old");
  ASSERT_EQ(chmod(MTarget.c_str(), 0640), 0);
  TReplacement Replacement(MTarget);
  ASSERT_TRUE(Replacement.Make());
  const std::string New = Replacement.NewFile();
  EXPECT_EQ(New.rfind(MFolder / ".shared.bin.", 0), 0u) << New;
  EXPECT_TRUE(IsSiblingName(New.substr(New.rfind('/') + 1), "shared.bin"));
  struct stat Status {};
  ASSERT_EQ(lstat(New.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  EXPECT_FALSE(DeleteUnheldFile(New));
  EXPECT_EQ(errno, SHARING_VIOLATION);
  std::int64_t Done = 0;
  ASSERT_TRUE(WriteFileAt(Replacement.Descriptor(), 0, "new", 3, Done));

  EXPECT_FALSE(Replacement.Place(TPlacement::ONLY_NEW, TFolderSync::REPORTED));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(Replacement.Placed());
  EXPECT_EQ(ReadWholeFile(MTarget), "old");
  ASSERT_TRUE(Replacement.Place(TPlacement::REPLACE, TFolderSync::REPORTED));
  EXPECT_TRUE(Replacement.Placed());
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
  EXPECT_EQ(StatusOf(MTarget).st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"shared.bin"});

  // A new target takes a new file's permissions.
  const mode_t Old = umask(027);
  EXPECT_TRUE(Replace(MFolder / "fresh.bin", "fresh", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW));
  umask(Old);
  EXPECT_EQ(StatusOf(MFolder / "fresh.bin").st_mode & 0777, 0640u);
}

// The new file's record as the rename of a replacement finds it, right
// before the rename (NewFileAtRename names it).
std::string NewFileAtRename;
std::optional<TFileIdentity> AtRename;

void LookAtTheNewFileAtItsRename(Testing::TFileService Service, int, std::int64_t) {
  TFileIdentity Identity;
  if (Service == Testing::TFileService::Rename && GetNameIdentity(NewFileAtRename, Identity))
    AtRename = Identity;
}

// What the rename moves is the new file as Finish left it: written through,
// with the target's permissions, and its record unchanged from then on, so
// that a caller that takes the record after Finish has the one of the file
// that takes the name. Place then writes the file through no more.
TEST_F(PlatformReplacement, TheRenameMovesTheNewFileAsFinishLeftIt) {
  WriteWholeFile(MTarget, "old");
  ASSERT_EQ(chmod(MTarget.c_str(), 0640), 0);
  TReplacement Replacement(MTarget);
  ASSERT_TRUE(Replacement.Make());
  std::int64_t Done = 0;
  ASSERT_TRUE(WriteFileAt(Replacement.Descriptor(), 0, "new", 3, Done));
  const long Syncs = Testing::SyncCount();
  ASSERT_TRUE(Replacement.Finish());
  EXPECT_EQ(Testing::SyncCount(), Syncs + 1) << "not written through";
  EXPECT_EQ(StatusOf(Replacement.NewFile()).st_mode & 0777, 0640u);
  TFileIdentity Finished;
  ASSERT_TRUE(GetOpenFileIdentity(Replacement.Descriptor(), Finished));
  NewFileAtRename = Replacement.NewFile();
  AtRename.reset();
  Testing::SetFileCallObserver(LookAtTheNewFileAtItsRename);
  ASSERT_TRUE(Replacement.Place(TPlacement::REPLACE, TFolderSync::REPORTED));
  Testing::SetFileCallObserver(nullptr);
  EXPECT_EQ(AtRename, Finished);
  EXPECT_EQ(Testing::SyncCount(), Syncs + 2) << "the folder's sync alone after Finish";
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"shared.bin"});
}

// A replacement that is not placed leaves nothing, whichever step failed, and
// the reason of the failure stands after it.
TEST_F(PlatformReplacement, AFailedReplacementLeavesTheTargetAndItsReason) {
  WriteWholeFile(MTarget, "old");
  const std::pair<Testing::TFileService, int> Failures[] = {
      {Testing::TFileService::Create, EROFS},
      {Testing::TFileService::Write, ENOSPC},
      {Testing::TFileService::Sync, EIO},
      {Testing::TFileService::Rename, EACCES}};
  for (const auto& [Service, Error] : Failures) {
    SCOPED_TRACE(static_cast<int>(Service));
    Testing::InjectFileFailure(Service, Error);
    EXPECT_FALSE(Replace(MTarget, "new"));
    EXPECT_EQ(errno, Error);
    Testing::ClearFileFailures();
    EXPECT_EQ(ReadWholeFile(MTarget), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"shared.bin"});
  }
}

// A file shared through its group stays with the group.
TEST_F(PlatformReplacement, TheTargetsGroupIsKept) {
  // The owner may give a file any group of its own; root any group at all.
  std::vector<gid_t> Groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  getgroups(static_cast<int>(Groups.size()), Groups.data());
  gid_t Other = getegid();
  for (const gid_t Group : Groups)
    if (Group != getegid())
      Other = Group;
  if (Other == getegid() && geteuid() == 0)
    Other = getegid() + 4321;
  if (Other == getegid())
    GTEST_SKIP() << "this user is a member of no second group";
  WriteWholeFile(MTarget, "old");
  ASSERT_EQ(chown(MTarget.c_str(), static_cast<uid_t>(-1), Other), 0) << std::strerror(errno);
  ASSERT_EQ(chmod(MTarget.c_str(), 0664), 0);
  ASSERT_TRUE(Replace(MTarget, "new"));
  const struct stat Status = StatusOf(MTarget);
  EXPECT_EQ(Status.st_gid, Other);
  EXPECT_EQ(Status.st_mode & 0777, 0664u);
}

// A symbolic link is followed as far as links lead, relative ones from their
// own folder, to a file there or none: the file the last one names is
// replaced, and every link stays. Replacing the link itself leaves the file
// it names as it was.
TEST_F(PlatformReplacement, LinksAreFollowedOrReplacedAsAsked) {
  std::filesystem::create_directory(MFolder / "dotfiles");
  const std::string Real = MFolder / "dotfiles/real.txt";
  WriteWholeFile(Real, "old");
  ASSERT_EQ(chmod(Real.c_str(), 0604), 0);
  ASSERT_EQ(symlink("dotfiles/real.txt", (MFolder / "middle").c_str()), 0);
  ASSERT_EQ(symlink((MFolder / "middle").c_str(), MTarget.c_str()), 0);
  EXPECT_EQ(ResolveLinks(MTarget), MFolder / "dotfiles/real.txt");
  ASSERT_TRUE(Replace(MTarget, "new"));
  EXPECT_TRUE(IsSymbolicLink(MTarget));
  EXPECT_TRUE(IsSymbolicLink(MFolder / "middle"));
  EXPECT_EQ(ReadWholeFile(Real), "new");
  EXPECT_EQ(StatusOf(Real).st_mode & 0777, 0604u);

  // A link to no file: the file is made where it leads.
  ASSERT_EQ(unlink(Real.c_str()), 0);
  ASSERT_TRUE(Replace(MTarget, "again"));
  EXPECT_TRUE(IsSymbolicLink(MTarget));
  EXPECT_EQ(ReadWholeFile(Real), "again");

  ASSERT_TRUE(Replace(MTarget, "mine", TLinkHandling::REPLACE));
  EXPECT_FALSE(IsSymbolicLink(MTarget));
  EXPECT_EQ(ReadWholeFile(MTarget), "mine");
  EXPECT_EQ(ReadWholeFile(Real), "again");
  // The links' loop leads nowhere: the name itself is replaced.
  ASSERT_EQ(symlink("loop", (MFolder / "loop").c_str()), 0);
  EXPECT_EQ(ResolveLinks(MFolder / "loop"), MFolder / "loop");
}

// What killed replacements leave beside their target goes at the next one;
// a new file that a running replacement holds, an empty one (made, not yet
// held), another file's, a name that is not a new file's, a link and
// anything where holders cannot be asked stay.
TEST_F(PlatformReplacement, OnlyTheLeftoversOfKilledReplacementsGo) {
  WriteWholeFile(MTarget, "target");
  TReplacement Running(MTarget);
  ASSERT_TRUE(Running.Make());
  const std::string Stale = MFolder / ".shared.bin.123456~";
  WriteWholeFile(Stale, std::string(5000, 'x'));
  std::vector<std::string> Kept = {MFolder / ".shared.bin.12ab~", MFolder / ".other.bin.123~",
                                   MFolder / ".shared.bin.2024", Running.NewFile()};
  for (std::size_t Index = 0; Index + 1 < Kept.size(); ++Index)
    WriteWholeFile(Kept[Index], std::string(100, 'k'));
  Kept.push_back(MFolder / ".shared.bin.888~");
  WriteWholeFile(Kept.back(), "");
  // An empty one that has stood a while was left by a save killed before
  // its file grew.
  const std::string StaleEmpty = MFolder / ".shared.bin.4444~";
  WriteWholeFile(StaleEmpty, "");
  const struct timeval Before[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  ASSERT_EQ(utimes(StaleEmpty.c_str(), Before), 0);
  Kept.push_back(MFolder / ".shared.bin.99~");
  ASSERT_EQ(symlink(MTarget.c_str(), Kept.back().c_str()), 0);

  Testing::SetLockingRefused(true);
  { const TReplacement Sweeping(MTarget); }
  Testing::ClearFileFailures();
  EXPECT_TRUE(std::filesystem::exists(Stale));

  ASSERT_TRUE(Replace(MTarget, "new"));
  EXPECT_FALSE(std::filesystem::exists(Stale));
  EXPECT_FALSE(std::filesystem::exists(StaleEmpty));
  for (const std::string& Name : Kept)
    EXPECT_TRUE(NameExists(Name)) << Name;
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
}

// Any name the file system takes can be replaced: where the new file's name
// would be too long, it is a shorter one, which the removal of leftovers
// knows as well and tells from another long target's.
TEST_F(PlatformReplacement, TargetsWithTheLongestNamesAreReplacedAndTheirLeftoversGo) {
  std::string Cjk; // "字" is 3 bytes
  for (int Letter = 0; Letter < 85; ++Letter)
    Cjk += "\xE5\xAD\x97";
  const std::string Names[] = {std::string(238, 'a') + ".txt", std::string(239, 'b') + ".txt",
                               std::string(251, 'c') + ".txt", Cjk.substr(0, 81 * 3),
                               Cjk.substr(0, 84 * 3) + "x",    Cjk};
  for (const std::string& Name : Names) {
    SCOPED_TRACE(Name.size());
    const std::string Target = MFolder / Name;
    WriteWholeFile(Target, "old");
    const std::string Leftover = SiblingName(Name, "4294967295");
    EXPECT_LE(Leftover.size(), 255u);
    // The same name made without allocating, as the report of a crash makes
    // its file's.
    char Put[256];
    ASSERT_TRUE(PutSiblingName(Name, 4294967295u, Put, sizeof Put));
    EXPECT_EQ(std::string(Put), Leftover);
    EXPECT_FALSE(PutSiblingName(Name, 4294967295u, Put, 100));
    EXPECT_TRUE(IsSiblingName(Leftover, Name));
    WriteWholeFile(MFolder / Leftover, "a killed save's");
    ASSERT_TRUE(Replace(Target, "new")) << std::strerror(errno);
    EXPECT_EQ(ReadWholeFile(Target), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{Name});
    ASSERT_EQ(unlink(Target.c_str()), 0);
  }
  // Two long names alike up to where they are cut.
  const std::string Other = std::string(251, 'c') + ".txu";
  EXPECT_FALSE(IsSiblingName(SiblingName(Names[2], "7"), Other));
  EXPECT_NE(SiblingName(Names[2], "7"), SiblingName(Other, "7"));
}

// Where the file system takes no rename that refuses to replace, the new
// file takes the name as a second name of its own, whose own name then goes;
// where it takes no second names either, it is renamed over a claim of the
// name. Either way it goes only where no file is, and the folder holds the
// targets alone.
TEST_F(PlatformReplacement, WithoutNoReplaceRenamesANewFileStillReplacesNothing) {
  for (void (*Refuse)(bool) : {Testing::SetNoReplaceRenameRefused, Testing::SetNoReplaceRefused}) {
    SCOPED_TRACE(Refuse == Testing::SetNoReplaceRefused ? "nor second names" : "second names");
    Refuse(true);
    const std::string Fresh = MFolder / "fresh.bin";
    ASSERT_TRUE(Replace(Fresh, "fresh", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW))
        << std::strerror(errno);
    EXPECT_EQ(ReadWholeFile(Fresh), "fresh");
    EXPECT_EQ(StatusOf(Fresh).st_nlink, 1u);
    WriteWholeFile(MTarget, "another program's");
    EXPECT_FALSE(Replace(MTarget, "new", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadWholeFile(MTarget), "another program's");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"fresh.bin", "shared.bin"}));
    Testing::ClearFileFailures();
    ASSERT_EQ(unlink(Fresh.c_str()), 0);
    ASSERT_EQ(unlink(MTarget.c_str()), 0);
  }
}

// A rename over the claim that fails leaves no claim at the name.
TEST_F(PlatformReplacement, ARenameOverTheClaimThatFailsRemovesTheClaim) {
  Testing::SetNoReplaceRefused(true);
  Testing::SetBeforeClaimedRename([](const std::string& From, const std::string&) {
    // Another program removes the new file.
    ASSERT_EQ(unlink(From.c_str()), 0);
  });
  EXPECT_FALSE(
      Replace(MFolder / "fresh.bin", "fresh", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// On a file system without locks, no-replace renames or second names, a file
// that another program puts at the name while it is claimed stays: the new
// file does not take its place (EEXIST, for the caller to ask about), and it
// has the permissions of a new file, not the claim's own.
TEST_F(PlatformReplacement, AFileThatReplacedTheClaimMeanwhileStays) {
  Testing::SetLockingRefused(true);
  Testing::SetNoReplaceRefused(true);
  Testing::SetBeforeClaimedRename([](const std::string&, const std::string& To) {
    // The other program asked whether to replace what it found, and did.
    EXPECT_TRUE(Replace(To, "theirs"));
  });
  const mode_t Old = umask(022);
  EXPECT_FALSE(Replace(MTarget, "mine", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW));
  const int Error = errno;
  umask(Old);
  EXPECT_EQ(Error, EEXIST);
  EXPECT_EQ(ReadWholeFile(MTarget), "theirs");
  EXPECT_EQ(StatusOf(MTarget).st_mode & 0777, 0644u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"shared.bin"});
}

// A caller that agreed to replace a file it could not keep others from
// replaces that file only, as it was when agreed: another file put in its
// place meanwhile stays (EEXIST), and so does the agreed one written since,
// at its own size too, and whether or not the writer put its modification
// time back; where the agreed file is gone the new one goes where nothing
// is.
TEST_F(PlatformReplacement, AReplacementOfOneFileLeavesAnotherFoundInItsPlace) {
  struct TCase {
    const char* Name;
    // What another program does between the agreement and the placement.
    std::function<void()> Meanwhile;
    int Error;
    const char* Contents;
  };
  const std::string& Target = MTarget;
  const TCase Cases[] = {
      {"still there", [] {}, 0, "new"},
      {"replaced by another file",
       [&] {
         const std::string Other = MFolder / "other";
         WriteWholeFile(Other, "another program's");
         ASSERT_EQ(rename(Other.c_str(), Target.c_str()), 0);
       },
       EEXIST, "another program's"},
      {"written in place",
       [&] {
         const int Fd = open(Target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_NE(Fd, -1);
         ASSERT_EQ(write(Fd, " and more", 9), 9);
         close(Fd);
       },
       EEXIST, "agreed and more"},
      {"written in place, same size", [&] { TestSupport::WriteInPlace(Target, "AGREED"); }, EEXIST,
       "AGREED"},
      {"written in place, same size, its time put back",
       [&] { TestSupport::WriteInPlace(Target, "AGREED", true); }, EEXIST, "AGREED"},
      {"gone", [&] { ASSERT_EQ(unlink(Target.c_str()), 0); }, 0, "new"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteWholeFile(Target, "agreed");
    const int Agreed = open(Target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(Agreed, -1);
    {
      TFileIdentity AsAgreed;
      ASSERT_TRUE(GetOpenFileIdentity(Agreed, AsAgreed));
      TReplacement Replacement(Target);
      Replacement.ReplaceOnly(AsAgreed);
      std::int64_t Done = 0;
      ASSERT_TRUE(Replacement.Make());
      ASSERT_TRUE(WriteFileAt(Replacement.Descriptor(), 0, "new", 3, Done));
      Case.Meanwhile();
      EXPECT_EQ(Replacement.Place(TPlacement::REPLACE, TFolderSync::REPORTED), Case.Error == 0);
      if (Case.Error != 0) {
        EXPECT_EQ(errno, Case.Error);
      }
    }
    close(Agreed);
    EXPECT_EQ(ReadWholeFile(Target), Case.Contents);
    EXPECT_EQ(Entries(), std::vector<std::string>{"shared.bin"});
    ASSERT_EQ(unlink(Target.c_str()), 0);
  }
}

// A caller that writes only into the folder that the target's name led to
// when the user agreed: where another folder stands at its path by the time
// the new file is made there (another one made in the place of the renamed
// folder, another file system mounted there), the placement fails with
// EEXIST and nothing is written there; the target in the folder as agreed
// stays as it was. Where the folder is still that one, it is replaced.
TEST_F(PlatformReplacement, AReplacementBoundToItsFolderTakesTheNameOnlyThere) {
  enum TMeanwhile { NOTHING, FOLDER_REPLACED, MOUNTED_OVER };
  struct TCase {
    const char* Name;
    TMeanwhile Meanwhile;
    bool Placed;
  };
  const TCase Cases[] = {
      {"the same folder", NOTHING, true},
      {"another folder in its place", FOLDER_REPLACED, false},
      {"another file system mounted over it", MOUNTED_OVER, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Folder = MFolder / "folder";
    std::filesystem::create_directory(Folder);
    const std::string Target = Folder + "/target.bin";
    WriteWholeFile(Target, "agreed");
    TFileIdentity AsAgreed;
    ASSERT_TRUE(GetFileIdentity(Folder + "/", AsAgreed));
    // Where the agreed folder's target is found afterwards.
    std::string Agreed = Target;
    std::optional<TestSupport::TFuseMount> Mount;
    switch (Case.Meanwhile) {
    case NOTHING:
      break;
    case FOLDER_REPLACED:
      ASSERT_EQ(rename(Folder.c_str(), (Folder + ".old").c_str()), 0);
      std::filesystem::create_directory(Folder);
      Agreed = Folder + ".old/target.bin";
      break;
    case MOUNTED_OVER:
      std::filesystem::create_directory(MFolder / "store");
      Mount.emplace(Folder, MFolder / "store");
      if (!Mount->Mounted())
        GTEST_SKIP() << Mount->Reason();
      break;
    }
    {
      TReplacement Replacement(Target);
      Replacement.OnlyInFolder(AsAgreed);
      std::int64_t Done = 0;
      ASSERT_TRUE(Replacement.Make()) << std::strerror(errno);
      ASSERT_TRUE(WriteFileAt(Replacement.Descriptor(), 0, "new", 3, Done));
      EXPECT_EQ(Replacement.Place(TPlacement::REPLACE, TFolderSync::REPORTED), Case.Placed);
      if (!Case.Placed) {
        EXPECT_EQ(errno, EEXIST);
      }
    }
    if (!Case.Placed) {
      EXPECT_EQ(TestSupport::NamesIn(Folder), std::vector<std::string>{}) << "written there";
    }
    Mount.reset();
    EXPECT_EQ(ReadWholeFile(Agreed), Case.Placed ? "new" : "agreed");
    std::filesystem::remove_all(Folder);
    std::filesystem::remove_all(Folder + ".old");
  }
}

// A user's empty file at the target's name is no claim, whatever its date
// (an archive or touch gives any): a claim is known by the platform's mark
// alone. Each way through a replacement leaves such a file as it is, or
// replaces it with a file that keeps its permissions; a placement of a new
// file only says that it exists.
TEST_F(PlatformReplacement, AUsersEmptyFileAtTheTargetsNameIsNoClaimWhateverItsDate) {
  struct TCase {
    const char* Name;
    std::function<bool()> Run;
    // errno of a failure, 0 where it succeeds.
    int Error;
    const char* Contents;
  };
  const std::string& Target = MTarget;
  const TCase Cases[] = {
      {"made and dropped, nothing written",
       [&] {
         TReplacement Dropped(Target);
         return Dropped.Make();
       },
       0, ""},
      {"a write that finds no space",
       [&] {
         Testing::InjectFileFailure(Testing::TFileService::Write, ENOSPC);
         return Replace(Target, "new");
       },
       ENOSPC, ""},
      {"replaced", [&] { return Replace(Target, "new"); }, 0, "new"},
      {"placed as a new file only",
       [&] { return Replace(Target, "new", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW); }, EEXIST,
       ""},
  };
  // 2000-01-01 00:00:00 UTC, whole seconds, and now.
  const struct timespec Dates[] = {{946684800, 0}, {0, UTIME_NOW}};
  for (const struct timespec& Date : Dates)
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Date.tv_nsec == UTIME_NOW ? ", dated now" : ""));
      WriteWholeFile(Target, "");
      ASSERT_EQ(chmod(Target.c_str(), 0640), 0);
      const struct timespec Times[2] = {Date, Date};
      ASSERT_EQ(utimensat(AT_FDCWD, Target.c_str(), Times, 0), 0);
      EXPECT_FALSE(IsLeftoverClaim(Target));
      errno = 0;
      const bool Done = Case.Run();
      const int Error = errno;
      Testing::ClearFileFailures();
      EXPECT_EQ(Done, Case.Error == 0);
      if (Case.Error != 0) {
        EXPECT_EQ(Error, Case.Error) << std::strerror(Error);
      }
      ASSERT_TRUE(NameExists(Target));
      EXPECT_EQ(ReadWholeFile(Target), Case.Contents);
      EXPECT_EQ(StatusOf(Target).st_mode & 07777, 0640u);
      EXPECT_EQ(Entries(), std::vector<std::string>{"shared.bin"});
      ASSERT_EQ(unlink(Target.c_str()), 0);
    }
}

// On a FUSE mount that takes no second names, no renames that refuse to
// replace and no extended attributes (its locks are the kernel's), a new file
// placed only where nothing is goes through a claim of the name. A claim
// that a killed program left there carries no mark, so nothing proves it a
// claim: it stays, and the next new file there finds the name taken, while
// the killed program's new file beside it goes.
TEST_F(PlatformReplacement, OnAMountWithoutMarksAKilledProgramsClaimStays) {
  const TestSupport::TFuseMountBelow Fuse(MFolder.Path(), TestSupport::TFuseLocks::LOCAL);
  if (!Fuse.Mount.Mounted())
    GTEST_SKIP() << Fuse.Mount.Reason();
  const std::string& Mounted = Fuse.Mounted;
  const std::string Fresh = Mounted + "/fresh.bin";
  ASSERT_TRUE(Replace(Fresh, "fresh", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW))
      << std::strerror(errno);
  EXPECT_FALSE(Replace(Fresh, "again", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadWholeFile(Fresh), "fresh");

  const std::string Killed = Mounted + "/killed.bin";
  const pid_t Child = fork();
  ASSERT_NE(Child, -1);
  if (Child == 0) {
    Testing::SetBeforeClaimedRename([](const std::string&, const std::string&) { _exit(0); });
    Replace(Killed, "killed", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW);
    _exit(1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(TestSupport::NamesIn(Mounted).size(), 3u) << "the claim and the new file beside it";
  EXPECT_FALSE(IsLeftoverClaim(Killed));
  EXPECT_FALSE(Replace(Killed, "new", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadWholeFile(Killed), "");
  EXPECT_EQ(TestSupport::NamesIn(Mounted), (std::vector<std::string>{"fresh.bin", "killed.bin"}));
}

// A program killed between its claim and the rename leaves an empty file with
// a new file's permissions, which the next replacement of that name removes;
// a claim whose maker still holds it, and an empty file of the user's own,
// stay.
TEST_F(PlatformReplacement, AClaimThatAKilledProgramLeftGoesAtTheNextReplacement) {
  const mode_t Old = umask(022);
  const pid_t Child = fork();
  ASSERT_NE(Child, -1);
  if (Child == 0) {
    Testing::SetNoReplaceRefused(true);
    Testing::SetBeforeClaimedRename([](const std::string&, const std::string&) { _exit(0); });
    Replace(MTarget, "killed", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW);
    _exit(1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  umask(Old);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(ReadWholeFile(MTarget), "");
  EXPECT_EQ(StatusOf(MTarget).st_mode & 0777, 0644u);
  EXPECT_TRUE(IsLeftoverClaim(MTarget));
  const std::string Users = MFolder / "empty.bin";
  WriteWholeFile(Users, "");
  EXPECT_FALSE(IsLeftoverClaim(Users));

  // Where holders cannot be asked, it stays, as every leftover does.
  Testing::SetLockingRefused(true);
  { const TReplacement Sweeping(MTarget); }
  Testing::SetLockingRefused(false);
  EXPECT_TRUE(IsLeftoverClaim(MTarget));

  // A claim held by its maker stays for the rename over it.
  Testing::SetNoReplaceRefused(true);
  Testing::SetBeforeClaimedRename([](const std::string&, const std::string& To) {
    { const TReplacement Sweeping(To); }
    EXPECT_TRUE(IsLeftoverClaim(To));
  });
  ASSERT_TRUE(Replace(MTarget, "new", TLinkHandling::FOLLOW, TPlacement::ONLY_NEW))
      << std::strerror(errno);
  EXPECT_EQ(ReadWholeFile(MTarget), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"empty.bin", "shared.bin"}));
  EXPECT_TRUE(Replace(Users, "mine", TLinkHandling::FOLLOW, TPlacement::REPLACE));
}

} // namespace
