#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/System/Files.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/FuseMount.h"
#include "tests/support/InPlaceWrite.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using namespace Platform;
using TestSupport::CannotRead;
using TestSupport::ReadWholeFile;
using TestSupport::TScratchFolder;
using TestSupport::TWithoutFilePermissionPrivileges;
using TestSupport::WriteWholeFile;

namespace {

class PlatformFiles : public ::testing::Test {
protected:
  void TearDown() override { Testing::ClearFileFailures(); }

  // Opens an existing file; -1 with errno on refusal.
  int Open(unsigned Access, unsigned Share) {
    return OpenSharedFile(MFile, Access, Share, TIfMissing::FAIL);
  }

  TScratchFolder MFolder;
  std::string MFile = MFolder / "shared.bin";
};

struct TSharingCase {
  unsigned FirstAccess, FirstShare, SecondAccess, SecondShare;
  bool SecondOpens;
};

constexpr unsigned R = ACCESS_READ, W = ACCESS_WRITE, RW = ACCESS_READ | ACCESS_WRITE;
constexpr unsigned SR = SHARE_READ, SW = SHARE_WRITE, SRW = SHARE_READ | SHARE_WRITE;

// The rule: the second holder's access must be shared by the first, and the
// first holder's access must be shared by the second.
const TSharingCase SharingCases[] = {
    {R, SHARE_NONE, R, SRW, false}, {R, SR, R, SR, true},     {R, SR, W, SRW, false},
    {R, SR, R, SW, false},          {R, SRW, RW, SRW, true},  {W, SW, W, SW, true},
    {W, SW, R, SRW, false},         {W, SRW, R, SR, false},   {RW, SRW, RW, SRW, true},
    {RW, SR, R, SRW, true},         {RW, SR, RW, SRW, false}, {R, SW, W, SW, false},
    {R, SW, W, SRW, true},
};

} // namespace

TEST_F(PlatformFiles, SharingRulesHoldBetweenTwoHoldersOfOneProcess) {
  WriteWholeFile(MFile, "data");
  for (const TSharingCase& Case : SharingCases) {
    SCOPED_TRACE(testing::Message() << Case.FirstAccess << "/" << Case.FirstShare << " then "
                                    << Case.SecondAccess << "/" << Case.SecondShare);
    const int First = Open(Case.FirstAccess, Case.FirstShare);
    ASSERT_NE(First, -1) << std::strerror(errno);
    const int Second = Open(Case.SecondAccess, Case.SecondShare);
    EXPECT_EQ(Second != -1, Case.SecondOpens);
    if (Second == -1)
      EXPECT_EQ(errno, SHARING_VIOLATION);
    else
      CloseFile(Second);
    CloseFile(First);
    // Closing releases the holder's locks: an exclusive open passes again.
    const int Alone = Open(RW, SHARE_NONE);
    EXPECT_NE(Alone, -1);
    CloseFile(Alone);
  }
}

TEST_F(PlatformFiles, AnExclusiveHolderInAnotherProcessRefusesEveryOpenUntilItCloses) {
  WriteWholeFile(MFile, "data");
  TestSupport::TOtherProcess Other([&]() { return Open(RW, SHARE_NONE) != -1; });
  ASSERT_TRUE(Other.BodySucceeded());
  EXPECT_EQ(Open(R, SRW), -1);
  EXPECT_EQ(errno, SHARING_VIOLATION);
  EXPECT_FALSE(DeleteSharedFile(MFile));
  EXPECT_EQ(errno, SHARING_VIOLATION);
  EXPECT_TRUE(Exists(MFile));
  Other.Release();
  const int Fd = Open(RW, SHARE_NONE);
  EXPECT_NE(Fd, -1);
  CloseFile(Fd);
}

TEST_F(PlatformFiles, AReaderInAnotherProcessAllowsReadersAndRefusesWriters) {
  WriteWholeFile(MFile, "data");
  TestSupport::TOtherProcess Other([&]() { return Open(R, SR) != -1; });
  ASSERT_TRUE(Other.BodySucceeded());
  const int Reader = Open(R, SRW);
  EXPECT_NE(Reader, -1);
  CloseFile(Reader);
  EXPECT_EQ(Open(RW, SRW), -1);
}

TEST_F(PlatformFiles, DeletionWaitsForEveryHolderAndSkipsTheLinkOfASymbolicLink) {
  WriteWholeFile(MFile, "data");
  const int Fd = Open(R, SRW);
  ASSERT_NE(Fd, -1);
  EXPECT_FALSE(DeleteSharedFile(MFile));
  EXPECT_EQ(errno, SHARING_VIOLATION);
  CloseFile(Fd);
  EXPECT_TRUE(DeleteSharedFile(MFile));
  EXPECT_FALSE(Exists(MFile));
  EXPECT_FALSE(DeleteSharedFile(MFile));
  EXPECT_EQ(errno, ENOENT);

  WriteWholeFile(MFile, "target");
  const std::string Link = MFolder / "link";
  ASSERT_EQ(symlink(MFile.c_str(), Link.c_str()), 0);
  EXPECT_TRUE(DeleteSharedFile(Link));
  EXPECT_TRUE(Exists(MFile));
}

// A file in the making is held against deletion, in this process or
// another, while the holder that then opens it by its name shares nothing.
TEST_F(PlatformFiles, AHoldAgainstDeletionLetsEveryOpenIn) {
  WriteWholeFile(MFile, "data");
  const int Hold = HoldAgainstDeletion(MFile);
  ASSERT_NE(Hold, -1);
  const int Exclusive = Open(RW, SHARE_NONE);
  EXPECT_NE(Exclusive, -1) << "a holder that shares nothing opens beside the hold";
  EXPECT_FALSE(DeleteSharedFile(MFile));
  EXPECT_EQ(errno, SHARING_VIOLATION);
  CloseFile(Exclusive);
  {
    TestSupport::TOtherProcess Other([&] {
      const int Fd = Open(RW, SHARE_NONE);
      const bool Opened = Fd != -1;
      CloseFile(Fd);
      const bool Kept = !DeleteSharedFile(MFile) && errno == SHARING_VIOLATION;
      return Opened && Kept;
    });
    EXPECT_TRUE(Other.BodySucceeded()) << "another process opens it and cannot delete it";
  }
  EXPECT_TRUE(Exists(MFile));
  CloseFile(Hold);
  EXPECT_TRUE(DeleteSharedFile(MFile));
  EXPECT_EQ(HoldAgainstDeletion(MFile), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformFiles, OnlyRegularFilesOpenAndAFifoDoesNotBlock) {
  EXPECT_EQ(OpenSharedFile(MFolder.FolderName(), R, SRW, TIfMissing::FAIL), -1);
  EXPECT_EQ(errno, EISDIR);
  const std::string Fifo = MFolder / "fifo";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_EQ(OpenSharedFile(Fifo, R, SRW, TIfMissing::FAIL), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(OpenSharedFile(MFolder / "missing", R, SRW, TIfMissing::FAIL), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(Exists(MFolder / "missing"));
  const int Created = OpenSharedFile(MFolder / "new", RW, SHARE_NONE, TIfMissing::CREATE);
  ASSERT_NE(Created, -1);
  std::int64_t Size = -1;
  EXPECT_TRUE(GetFileEnd(Created, Size));
  EXPECT_EQ(Size, 0);
  CloseFile(Created);
}

// What stands at a name is told without following a link there, and
// without opening it; a name that cannot be looked at is an error.
TEST_F(PlatformFiles, TheKindOfANameIsWhatStandsThereItself) {
  WriteWholeFile(MFile, "x");
  ASSERT_EQ(symlink(MFile.c_str(), (MFolder / "link").c_str()), 0);
  ASSERT_EQ(symlink((MFolder / "nowhere").c_str(), (MFolder / "dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((MFolder / "fifo").c_str(), 0600), 0);
  const struct {
    std::string Path;
    TNameKind Kind;
  } Cases[] = {
      {MFile, TNameKind::REGULAR_FILE},
      {MFolder.Path(), TNameKind::FOLDER},
      {MFolder / "link", TNameKind::SYMBOLIC_LINK},
      {MFolder / "dangling", TNameKind::SYMBOLIC_LINK},
      {MFolder / "fifo", TNameKind::PIPE},
      {"/dev/null", TNameKind::DEVICE},
      {MFolder / "missing", TNameKind::NOTHING},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    TNameKind Kind = TNameKind::SOCKET;
    EXPECT_TRUE(GetNameKind(Case.Path, Kind));
    EXPECT_EQ(Kind, Case.Kind);
  }
  TNameKind Kind = TNameKind::SOCKET;
  EXPECT_FALSE(GetNameKind(MFile + "/below", Kind));
  EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(PlatformFiles, ALinkAtTheNameIsFollowedOrRefusedAsAsked) {
  WriteWholeFile(MFile, "x");
  const std::string Link = MFolder / "link";
  ASSERT_EQ(symlink(MFile.c_str(), Link.c_str()), 0);
  const int Followed = OpenSharedFile(Link, R, SRW, TIfMissing::FAIL, TAtLink::FOLLOW);
  EXPECT_NE(Followed, -1);
  CloseFile(Followed);
  EXPECT_EQ(OpenSharedFile(Link, R, SRW, TIfMissing::FAIL, TAtLink::ITSELF), -1);
  EXPECT_EQ(errno, ELOOP);
  const int Itself = OpenSharedFile(MFile, R, SRW, TIfMissing::FAIL, TAtLink::ITSELF);
  EXPECT_NE(Itself, -1);
  CloseFile(Itself);
}

// A holder that shares nothing opens its file anew by its name as its own
// open: the holder's sharing lets that in while it refuses every other
// open, and the new open keeps nothing out itself (the holder's sharing
// stays when it closes, and goes with the holder alone).
TEST_F(PlatformFiles, AHolderOpensItsFileAnewWithinItsOwnSharingAndTheNewOpenRefusesNothing) {
  WriteWholeFile(MFile, "data");
  const int Held = Open(R, SHARE_NONE);
  ASSERT_NE(Held, -1) << std::strerror(errno);
  ASSERT_EQ(Open(R, SRW), -1);
  const int Anew = OpenHeldFileAnew(Held, MFile, TAtLink::ITSELF);
  ASSERT_NE(Anew, -1) << std::strerror(errno);
  char Buffer[4] = {};
  std::int64_t Done = 0;
  EXPECT_TRUE(ReadFileAt(Anew, 0, Buffer, 4, Done));
  EXPECT_EQ(std::string(Buffer, 4), "data");
  CloseFile(Anew);
  EXPECT_EQ(Open(R, SRW), -1) << "the holder's sharing went with the open anew";
  EXPECT_EQ(errno, SHARING_VIOLATION);
  const int Again = OpenHeldFileAnew(Held, MFile, TAtLink::ITSELF);
  ASSERT_NE(Again, -1) << std::strerror(errno);
  CloseFile(Held);
  const int Exclusive = Open(RW, SHARE_NONE);
  EXPECT_NE(Exclusive, -1) << "the open anew refuses others";
  CloseFile(Exclusive);
  CloseFile(Again);
}

// The holder's open anew is of its own file at the name alone, within the
// sharing of others: another file renamed onto the name, a symbolic link
// there where links are refused, nothing there, or another holder that
// refuses readers is refused with its reason; the link where links are
// followed is opened. (The other holder stands beside a holder that writes
// and shares writing: one that reads keeps such a holder out itself.)
TEST_F(PlatformFiles, AHoldersOpenAnewIsRefusedWhereTheNameOrAnotherHolderRefusesIt) {
  const std::string Beside = MFolder / "beside.bin";
  // Another holder beside, which the holder lets in.
  const auto Another = [&](unsigned Share) {
    return [this, Share] {
      const int Fd = Open(W, Share);
      EXPECT_NE(Fd, -1) << std::strerror(errno);
      return Fd;
    };
  };
  const auto LinkPut = [&] {
    EXPECT_EQ(rename(MFile.c_str(), Beside.c_str()), 0);
    EXPECT_EQ(symlink(Beside.c_str(), MFile.c_str()), 0);
    return -1;
  };
  struct TCase {
    const char* Name;
    // The holder's.
    unsigned Access, Share;
    // What happens once the file is held: another holder's descriptor, or
    // -1.
    std::function<int()> Meanwhile;
    TAtLink Link;
    int Error; // 0: opened
  };
  const TCase Cases[] = {
      {"another file renamed onto the name", R, SHARE_NONE,
       [&] {
         WriteWholeFile(Beside, "other");
         EXPECT_EQ(rename(Beside.c_str(), MFile.c_str()), 0);
         return -1;
       },
       TAtLink::ITSELF, ESTALE},
      {"a link to the file, refused", R, SHARE_NONE, LinkPut, TAtLink::ITSELF, ELOOP},
      {"a link to the file, followed", R, SHARE_NONE, LinkPut, TAtLink::FOLLOW, 0},
      {"nothing at the name", R, SHARE_NONE,
       [&] {
         EXPECT_EQ(unlink(MFile.c_str()), 0);
         return -1;
       },
       TAtLink::ITSELF, ENOENT},
      {"another holder refuses readers", W, SW, Another(SW), TAtLink::ITSELF, SHARING_VIOLATION},
      {"another holder lets readers in", W, SRW, Another(SRW), TAtLink::ITSELF, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    unlink(MFile.c_str());
    unlink(Beside.c_str());
    WriteWholeFile(MFile, "data");
    const int Held = Open(Case.Access, Case.Share);
    ASSERT_NE(Held, -1) << std::strerror(errno);
    const int Other = Case.Meanwhile();
    const int Anew = OpenHeldFileAnew(Held, MFile, Case.Link);
    EXPECT_EQ(Anew != -1, Case.Error == 0) << std::strerror(errno);
    if (Anew == -1)
      EXPECT_EQ(errno, Case.Error) << std::strerror(errno);
    else
      CloseFile(Anew);
    if (Other != -1)
      CloseFile(Other);
    CloseFile(Held);
  }
}

// A FUSE mount keeps the pages of a file while it is open, as network
// clients do that check their cache only at an open: after another machine
// wrote the file at the store behind the mount, at its size and with its
// time put back, a holder's reads still give the bytes of its open, while
// its open anew reads what is there now.
TEST_F(PlatformFiles, OnAFuseMountAHoldersOpenAnewReadsWhatWasWrittenBehindTheMount) {
  const TestSupport::TFuseMountBelow Fuse(MFolder.Path(), TestSupport::TFuseLocks::LOCAL);
  if (!Fuse.Mount.Mounted())
    GTEST_SKIP() << Fuse.Mount.Reason();
  const std::string& Mounted = Fuse.Mounted;
  const std::string& Store = Fuse.Store;
  const std::string File = Mounted + "/file.bin";
  WriteWholeFile(File, "before");
  const int Held = OpenSharedFile(File, R, SHARE_NONE, TIfMissing::FAIL, TAtLink::ITSELF);
  ASSERT_NE(Held, -1) << std::strerror(errno);
  const auto ReadAll = [](int Fd) {
    char Buffer[6] = {};
    std::int64_t Done = 0;
    EXPECT_TRUE(ReadFileAt(Fd, 0, Buffer, 6, Done));
    return std::string(Buffer, 6);
  };
  // The mount keeps its locks: no other open gets past the holder. (Each
  // open, refused or not, has the mount read the file afresh.)
  ASSERT_TRUE(SharingEnforced(Held));
  EXPECT_EQ(OpenSharedFile(File, R, SRW, TIfMissing::FAIL), -1);
  ASSERT_EQ(ReadAll(Held), "before");
  TestSupport::WriteInPlace(Store + "/file.bin", "B", true);
  ASSERT_EQ(ReadAll(Held), "before") << "the mount read the file afresh for its holder";
  const int Anew = OpenHeldFileAnew(Held, File, TAtLink::ITSELF);
  ASSERT_NE(Anew, -1) << std::strerror(errno);
  EXPECT_EQ(ReadAll(Anew), "Before");
  CloseFile(Anew);
  CloseFile(Held);
}

TEST_F(PlatformFiles, PositionedTransfersReportTheEndAndWriteWhatTheyWereGiven) {
  const int Fd = OpenSharedFile(MFile, RW, SHARE_NONE, TIfMissing::CREATE);
  ASSERT_NE(Fd, -1);
  std::int64_t Done = 0;
  EXPECT_TRUE(WriteFileAt(Fd, 3, "abc", 3, Done));
  EXPECT_EQ(Done, 3);
  char Buffer[8] = {};
  EXPECT_TRUE(ReadFileAt(Fd, 3, Buffer, 3, Done));
  EXPECT_EQ(std::string(Buffer, 3), "abc");
  EXPECT_FALSE(ReadFileAt(Fd, 4, Buffer, 4, Done));
  EXPECT_EQ(errno, 0) << "the end of the file is not a system error";
  EXPECT_EQ(Done, 2);
  EXPECT_FALSE(ReadFileAt(Fd, -1, Buffer, 1, Done));
  EXPECT_EQ(errno, EINVAL);
  CloseFile(Fd);
  EXPECT_EQ(ReadWholeFile(MFile), std::string("\0\0\0abc", 6));
}

TEST_F(PlatformFiles, GrowthReservesZeroBytesAndShrinkingCuts) {
  for (bool Fallback : {false, true}) {
    SCOPED_TRACE(Fallback ? "zero-fill fallback" : "fallocate");
    Testing::SetReservationUnsupported(Fallback);
    WriteWholeFile(MFile, "xy");
    const int Fd = Open(RW, SHARE_NONE);
    ASSERT_NE(Fd, -1);
    EXPECT_TRUE(SetFileEnd(Fd, 200000));
    struct stat Status {};
    ASSERT_EQ(fstat(Fd, &Status), 0);
    EXPECT_EQ(Status.st_size, 200000);
    // Reserved means allocated, not a hole.
    EXPECT_GE(Status.st_blocks * 512, 200000 - 4096);
    EXPECT_TRUE(SetFileEnd(Fd, 1));
    CloseFile(Fd);
    const std::string Contents = ReadWholeFile(MFile);
    EXPECT_EQ(Contents, "x");
    Testing::ClearFileFailures();
  }
}

TEST_F(PlatformFiles, AFailedGrowthLeavesTheSizeAsItWas) {
  struct TCase {
    const char* Name;
    Testing::TFileService Service;
    int Skip;
    bool Fallback;
  };
  // Refused before anything is reserved; refused after the reservation took
  // part of the space (as ext4 does); zero bytes written part way.
  const TCase Cases[] = {{"refused", Testing::TFileService::Grow, 0, false},
                         {"part reserved", Testing::TFileService::Reserve, 0, false},
                         {"part zero-filled", Testing::TFileService::Write, 2, true}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteWholeFile(MFile, "xy");
    const int Fd = Open(RW, SHARE_NONE);
    ASSERT_NE(Fd, -1);
    Testing::SetReservationUnsupported(Case.Fallback);
    Testing::InjectFileFailure(Case.Service, ENOSPC, Case.Skip);
    EXPECT_FALSE(SetFileEnd(Fd, 1 << 20));
    EXPECT_EQ(errno, ENOSPC);
    Testing::ClearFileFailures();
    std::int64_t Size = -1;
    EXPECT_TRUE(GetFileEnd(Fd, Size));
    EXPECT_EQ(Size, 2);
    CloseFile(Fd);
    EXPECT_EQ(ReadWholeFile(MFile), "xy");
  }
}

TEST_F(PlatformFiles, OnAFullSmallDiskGrowthFailsInBothWaysAndGivesTheSpaceBack) {
  const std::string Mount = MFolder / "disk";
  ASSERT_EQ(mkdir(Mount.c_str(), 0700), 0);
  TestSupport::TSmallDisk Disk(Mount, 1 << 20);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason() << " (the injected failure above covers the path)";
  const std::string Path = Mount + "/big";
  for (bool Fallback : {false, true}) {
    SCOPED_TRACE(Fallback ? "zero-fill fallback" : "fallocate");
    Testing::SetReservationUnsupported(Fallback);
    const int Fd = OpenSharedFile(Path, RW, SHARE_NONE, TIfMissing::CREATE);
    ASSERT_NE(Fd, -1);
    EXPECT_TRUE(SetFileEnd(Fd, 4096));
    EXPECT_FALSE(SetFileEnd(Fd, 4 << 20));
    EXPECT_EQ(errno, ENOSPC);
    std::int64_t Size = -1;
    EXPECT_TRUE(GetFileEnd(Fd, Size));
    EXPECT_EQ(Size, 4096);
    // The space of the refused growth is free again.
    EXPECT_TRUE(SetFileEnd(Fd, 512 << 10));
    CloseFile(Fd);
    ASSERT_EQ(unlink(Path.c_str()), 0);
  }
}

TEST_F(PlatformFiles, OnAFullExt4DiskARefusedReservationLeavesTheOldSize) {
  // ext4 keeps what a refused fallocate had allocated, and the size with it.
  const std::string Mount = MFolder / "disk";
  ASSERT_EQ(mkdir(Mount.c_str(), 0700), 0);
  TestSupport::TImageDisk Disk(Mount, MFolder / "disk.img", 8 << 20);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason() << " (the injected part reservation covers the path)";
  const std::string Path = Mount + "/big";
  for (bool Fallback : {false, true}) {
    SCOPED_TRACE(Fallback ? "zero-fill fallback" : "fallocate");
    Testing::SetReservationUnsupported(Fallback);
    const int Fd = OpenSharedFile(Path, RW, SHARE_NONE, TIfMissing::CREATE);
    ASSERT_NE(Fd, -1);
    std::int64_t Done = 0;
    ASSERT_TRUE(WriteFileAt(Fd, 0, "xy", 2, Done));
    EXPECT_FALSE(SetFileEnd(Fd, 64 << 20));
    EXPECT_EQ(errno, ENOSPC);
    std::int64_t Size = -1;
    EXPECT_TRUE(GetFileEnd(Fd, Size));
    EXPECT_EQ(Size, 2);
    // The space of the refused growth is free again.
    EXPECT_TRUE(SetFileEnd(Fd, 4 << 20));
    CloseFile(Fd);
    ASSERT_EQ(unlink(Path.c_str()), 0);
  }
}

TEST_F(PlatformFiles, ReadOnlyIsTheLackOfEveryWriteBitAndHiddenOnlyNeedsTheFile) {
  WriteWholeFile(MFile, "data");
  bool ReadOnly = true;
  EXPECT_TRUE(IsReadOnly(MFile, ReadOnly));
  EXPECT_FALSE(ReadOnly);
  EXPECT_TRUE(SetReadOnly(MFile, true));
  struct stat Status {};
  ASSERT_EQ(stat(MFile.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0222, 0u);
  EXPECT_TRUE(IsReadOnly(MFile, ReadOnly));
  EXPECT_TRUE(ReadOnly);
  ASSERT_EQ(chmod(MFile.c_str(), 0420), 0); // a group write bit alone is not read-only
  EXPECT_TRUE(IsReadOnly(MFile, ReadOnly));
  EXPECT_FALSE(ReadOnly);
  EXPECT_TRUE(SetReadOnly(MFile, true));
  EXPECT_TRUE(SetReadOnly(MFile, false));
  ASSERT_EQ(stat(MFile.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  EXPECT_FALSE(IsReadOnly(MFolder / "missing", ReadOnly));

  EXPECT_TRUE(SetHidden(MFile));
  EXPECT_FALSE(SetHidden(MFolder / "missing"));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformFiles, WorkFilesAreCreatedExclusivelyAndPrivately) {
  const std::string Work = MFolder / "Temp#1.~TRPRJ";
  ASSERT_TRUE(CreateNewFile(Work, TPrivacy::PRIVATE));
  struct stat Status {};
  ASSERT_EQ(lstat(Work.c_str(), &Status), 0);
  EXPECT_TRUE(S_ISREG(Status.st_mode));
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  EXPECT_FALSE(CreateNewFile(Work, TPrivacy::PRIVATE));
  EXPECT_EQ(errno, EEXIST);

  // A link planted under the name is neither followed nor replaced.
  const std::string Target = MFolder / "target";
  const std::string Planted = MFolder / "Temp#2.~TRPRJ";
  ASSERT_EQ(symlink(Target.c_str(), Planted.c_str()), 0);
  EXPECT_FALSE(CreateNewFile(Planted, TPrivacy::PRIVATE));
  EXPECT_FALSE(Exists(Target));
}

namespace {

// Another program that takes the name an exclusive creation is about to make.
std::string TakenName;
void TakeTheName(const std::string& Path) {
  TakenName = Path;
  WriteWholeFile(Path, "another's");
}

} // namespace

// The hook before an exclusive creation is told the name to be made; a name
// taken there fails the creation as taken, and the taker's file stays.
TEST_F(PlatformFiles, ANameTakenJustBeforeAnExclusiveCreationFailsItAsTaken) {
  const struct {
    const char* Name;
    bool (*Create)(const std::string& Path);
  } Cases[] = {
      {"new file", [](const std::string& Path) { return CreateNewFile(Path, TPrivacy::PRIVATE); }},
      {"held file",
       [](const std::string& Path) {
         const int Fd = CreateHeldFile(Path);
         return Fd != -1 && CloseFile(Fd);
       }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Work = MFolder / (std::string(Case.Name) + ".~TRPRJ");
    TakenName.clear();
    Testing::SetBeforeCreate(TakeTheName);
    EXPECT_FALSE(Case.Create(Work));
    EXPECT_EQ(errno, EEXIST);
    Testing::SetBeforeCreate(nullptr);
    EXPECT_EQ(TakenName, Work);
    EXPECT_EQ(ReadWholeFile(Work), "another's");
  }
}

TEST_F(PlatformFiles, FoldersAreCreatedOneAtATime) {
  EXPECT_TRUE(CreateFolder(MFolder / "a", TPrivacy::PRIVATE));
  struct stat Status {};
  ASSERT_EQ(stat((MFolder / "a").c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0700u);
  EXPECT_FALSE(CreateFolder(MFolder / "a", TPrivacy::BY_UMASK));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(CreateFolder(MFolder / "x/y", TPrivacy::BY_UMASK));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(Exists(MFolder / "a/"));
  WriteWholeFile(MFile, "");
  EXPECT_FALSE(Exists(MFile + "/"));
}

TEST_F(PlatformFiles, ExclusiveOpenersInSeveralProcessesNeverHoldTheFileTogether) {
  // Openers racing for the file: each one that gets it writes its mark,
  // gives the others a moment, and finds its own mark still there.
  WriteWholeFile(MFile, "0000");
  constexpr int PROCESSES = 4;
  constexpr int ROUNDS = 150;
  std::vector<pid_t> Children;
  for (int Process = 0; Process < PROCESSES; ++Process) {
    const pid_t Child = fork();
    if (Child == 0) {
      const std::string Mark = "mrk" + std::to_string(Process);
      int Held = 0;
      for (int Round = 0; Round < ROUNDS; ++Round) {
        const int Fd = OpenSharedFile(MFile, RW, SHARE_NONE, TIfMissing::FAIL);
        if (Fd == -1) {
          if (errno != SHARING_VIOLATION)
            _exit(3);
          continue;
        }
        ++Held;
        std::int64_t Done = 0;
        char Seen[4] = {};
        WriteFileAt(Fd, 0, Mark.data(), 4, Done);
        usleep(50);
        ReadFileAt(Fd, 0, Seen, 4, Done);
        CloseFile(Fd);
        if (std::string(Seen, 4) != Mark)
          _exit(1);
      }
      _exit(Held > 0 ? 0 : 2);
    }
    ASSERT_NE(Child, -1);
    Children.push_back(Child);
  }
  for (const pid_t Child : Children) {
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    // 1: two holders at once; 2: never got the file; 3: another error.
    EXPECT_EQ(WEXITSTATUS(Status), 0);
  }
}

TEST_F(PlatformFiles, AnotherProgramsFlockIsAnsweredAtOnceAndASharedOneLetsReadersIn) {
  struct TCase {
    int Lock;
    bool Exclusive;
  };
  for (const TCase& Case : {TCase{LOCK_SH, false}, TCase{LOCK_EX, true}}) {
    SCOPED_TRACE(Case.Exclusive ? "exclusive" : "shared");
    WriteWholeFile(MFile, "data");
    TestSupport::TOtherProcess Other([&]() {
      const int Fd = open(MFile.c_str(), O_RDONLY | O_CLOEXEC);
      return Fd != -1 && flock(Fd, Case.Lock) == 0;
    });
    ASSERT_TRUE(Other.BodySucceeded());
    const auto Start = std::chrono::steady_clock::now();
    for (unsigned Share : {SR, SRW}) {
      const int Reader = Open(R, Share);
      EXPECT_EQ(Reader == -1, Case.Exclusive);
      if (Reader == -1)
        EXPECT_EQ(errno, SHARING_VIOLATION);
      else
        CloseFile(Reader);
    }
    if (Case.Exclusive) {
      // An exclusive lock holds the file as an exclusive holder of ours does.
      EXPECT_EQ(Open(RW, SRW), -1);
      EXPECT_EQ(errno, SHARING_VIOLATION);
      EXPECT_FALSE(DeleteSharedFile(MFile));
      EXPECT_EQ(errno, SHARING_VIOLATION);
      EXPECT_TRUE(Exists(MFile));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1))
        << "no call waits for a lock that is not ours";
    Other.Release();
    const int Alone = Open(RW, SHARE_NONE);
    EXPECT_NE(Alone, -1) << "the lock went with its holder";
    CloseFile(Alone);
  }
}

// The sharing rules hold for holders that may write the file but not read it
// (mode 0200), whose locks cannot be shared ones.
TEST_F(PlatformFiles, HoldersThatMayNotReadTheFileFollowTheSharingRules) {
  struct TCase {
    bool FirstMayRead; // the first holder opened the file while it could read it
    unsigned FirstAccess, FirstShare, SecondShare;
    bool SecondOpens; // the second holder writes and may not read
  };
  const TCase Cases[] = {
      {false, W, SRW, SRW, true}, {false, W, SW, SW, true},   {false, W, SR, SRW, false},
      {false, W, SRW, SR, false}, {true, RW, SRW, SRW, true}, {true, R, SRW, SW, false},
      {true, RW, SR, SRW, false}, {true, R, SRW, SRW, true},
  };
  WriteWholeFile(MFile, "data");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.FirstMayRead << " " << Case.FirstAccess << "/"
                                    << Case.FirstShare << " then " << W << "/" << Case.SecondShare);
    ASSERT_EQ(chmod(MFile.c_str(), Case.FirstMayRead ? 0600 : 0200), 0);
    int First = Case.FirstMayRead ? Open(Case.FirstAccess, Case.FirstShare) : -1;
    ASSERT_EQ(chmod(MFile.c_str(), 0200), 0);
    TWithoutFilePermissionPrivileges Lowered;
    ASSERT_TRUE(CannotRead(MFile.c_str()));
    if (!Case.FirstMayRead)
      First = Open(Case.FirstAccess, Case.FirstShare);
    ASSERT_NE(First, -1) << std::strerror(errno);
    const int Second = Open(W, Case.SecondShare);
    EXPECT_EQ(Second != -1, Case.SecondOpens);
    if (Second == -1)
      EXPECT_EQ(errno, SHARING_VIOLATION);
    else
      CloseFile(Second);
    CloseFile(First);
    const int Alone = Open(W, SHARE_NONE);
    EXPECT_NE(Alone, -1) << "closing released both holders";
    CloseFile(Alone);
  }
}

TEST_F(PlatformFiles, DeletionSeesTheHoldersOfAFileItMayNotRead) {
  struct TCase {
    const char* Name;
    bool HolderMayRead;
    bool HolderIsOtherProcess;
  };
  const TCase Cases[] = {{"reader and writer in another process", true, true},
                         {"writer in another process", false, true},
                         {"writer in this process", false, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteWholeFile(MFile, "data");
    ASSERT_EQ(chmod(MFile.c_str(), Case.HolderMayRead ? 0600 : 0200), 0);
    std::optional<TestSupport::TOtherProcess> Other;
    if (Case.HolderMayRead)
      Other.emplace([&]() { return Open(RW, SHARE_NONE) != -1; });
    ASSERT_EQ(chmod(MFile.c_str(), 0200), 0);
    TWithoutFilePermissionPrivileges Lowered;
    ASSERT_TRUE(CannotRead(MFile.c_str()));
    int Holder = -1;
    if (!Case.HolderMayRead && Case.HolderIsOtherProcess)
      Other.emplace([&]() { return Open(W, SHARE_NONE) != -1; });
    else if (!Case.HolderMayRead)
      Holder = Open(W, SHARE_NONE);
    ASSERT_TRUE(Other ? Other->BodySucceeded() : Holder != -1);
    EXPECT_FALSE(DeleteSharedFile(MFile));
    EXPECT_EQ(errno, SHARING_VIOLATION);
    EXPECT_TRUE(Exists(MFile));
    Other.reset();
    if (Holder != -1)
      CloseFile(Holder);
    EXPECT_TRUE(DeleteSharedFile(MFile)) << "without a holder it goes";
    EXPECT_FALSE(Exists(MFile));
  }

  // A file that can be neither read nor written cannot be asked about its
  // holders: it is not deleted on a guess.
  WriteWholeFile(MFile, "data");
  ASSERT_EQ(chmod(MFile.c_str(), 0), 0);
  TWithoutFilePermissionPrivileges Lowered;
  ASSERT_TRUE(CannotRead(MFile.c_str()));
  EXPECT_FALSE(DeleteSharedFile(MFile));
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(Exists(MFile));
}

namespace {

// An open made while a deletion removes the file, and what it gave.
struct TOpenDuringDeletion {
  unsigned Share;
  int Fd;
  int Error;
};
TOpenDuringDeletion OpenDuringDeletion;
void OpenWhileDeleting(const std::string& Path) {
  OpenDuringDeletion.Fd =
      OpenSharedFile(Path, ACCESS_READ | ACCESS_WRITE, OpenDuringDeletion.Share, TIfMissing::FAIL);
  OpenDuringDeletion.Error = errno;
}

} // namespace

TEST_F(PlatformFiles, AnOpenThatRefusesDeletionCannotPassWhileADeletionRemovesTheFile) {
  // The deletion has found no holder that refuses it; an opener that refuses
  // deletion comes just then. Only one of them may pass, or the opener would
  // hold a file whose name is gone and its writes would reach no file.
  const struct {
    unsigned Share;
    bool Opens;
  } Cases[] = {{SRW, false}, {SHARE_NONE, false}, {SRW | SHARE_DELETE, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Share);
    WriteWholeFile(MFile, "data");
    OpenDuringDeletion = {Case.Share, -1, 0};
    Testing::SetBeforeUnlink(OpenWhileDeleting);
    EXPECT_TRUE(DeleteSharedFile(MFile));
    Testing::SetBeforeUnlink(nullptr);
    EXPECT_FALSE(Exists(MFile));
    if (Case.Opens) {
      EXPECT_NE(OpenDuringDeletion.Fd, -1) << "it lets deletion happen";
    } else {
      EXPECT_EQ(OpenDuringDeletion.Fd, -1);
      EXPECT_EQ(OpenDuringDeletion.Error, SHARING_VIOLATION);
    }
    if (OpenDuringDeletion.Fd != -1)
      CloseFile(OpenDuringDeletion.Fd);
  }
}

namespace {

// What another holder does between an open and its sharing check.
std::string RacedPath;
int RacesLeft = 0;
void DeleteTheFile(const std::string& Path) {
  if (RacesLeft > 0 && Path == RacedPath) {
    --RacesLeft;
    DeleteSharedFile(Path);
  }
}
void ReplaceTheFile(const std::string& Path) {
  if (RacesLeft > 0 && Path == RacedPath) {
    --RacesLeft;
    WriteWholeFile(Path + ".new", "new");
    rename((Path + ".new").c_str(), Path.c_str());
  }
}

} // namespace

TEST_F(PlatformFiles, AFileDeletedOrReplacedBeforeTheSharingCheckIsOpenedAgainByItsName) {
  struct TCase {
    void (*Race)(const std::string&);
    int Races;
    TIfMissing IfMissing;
    int Error;              // of a refused open, else 0
    std::string Afterwards; // the file's contents after writing "X" at 0
  };
  const TCase Cases[] = {
      {ReplaceTheFile, 1, TIfMissing::FAIL, 0, "Xew"},
      {DeleteTheFile, 1, TIfMissing::CREATE, 0, "X"},
      {DeleteTheFile, 1, TIfMissing::FAIL, ENOENT, ""},
      {ReplaceTheFile, 1000, TIfMissing::FAIL, SHARING_VIOLATION, ""},
  };
  RacedPath = MFile;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Afterwards + "/" + std::to_string(Case.Error));
    WriteWholeFile(MFile, "old");
    RacesLeft = Case.Races;
    Testing::SetBeforeSharingCheck(Case.Race);
    const int Fd = OpenSharedFile(MFile, RW, SHARE_NONE, Case.IfMissing);
    Testing::SetBeforeSharingCheck(nullptr);
    if (Case.Error != 0) {
      EXPECT_EQ(Fd, -1);
      EXPECT_EQ(errno, Case.Error);
      continue;
    }
    ASSERT_NE(Fd, -1) << std::strerror(errno);
    std::int64_t Done = 0;
    EXPECT_TRUE(WriteFileAt(Fd, 0, "X", 1, Done));
    EXPECT_EQ(ReadWholeFile(MFile), Case.Afterwards) << "the write reached the named file";
    EXPECT_FALSE(DeleteSharedFile(MFile)) << "and the holder's locks are on it";
    CloseFile(Fd);
  }
}

// A copy between two files arrives whole at the places asked for, whether the
// kernel copies it or it goes through the buffer; the end of the source and a
// failed call are reported, not taken for a whole copy.
TEST_F(PlatformFiles, CopiesBetweenFilesArriveWholeByEitherRoad) {
  const std::string Source = MFolder / "source.bin";
  const std::string Contents = TestSupport::Pattern(3 * 262144 + 5, 11);
  WriteWholeFile(Source, Contents);
  for (const bool Kernel : {true, false}) {
    SCOPED_TRACE(Kernel ? "kernel" : "buffer");
    Testing::SetKernelCopyUnsupported(!Kernel);
    const int From = OpenSharedFile(Source, R, SR, TIfMissing::FAIL);
    const int To = OpenSharedFile(MFile, RW, SHARE_NONE, TIfMissing::CREATE);
    ASSERT_NE(From, -1);
    ASSERT_NE(To, -1);
    std::int64_t Done = 0;
    const std::int64_t Count = static_cast<std::int64_t>(Contents.size()) - 7;
    EXPECT_TRUE(CopyFileRange(From, 7, To, 3, Count, Done));
    EXPECT_EQ(Done, Count);
    EXPECT_EQ(ReadWholeFile(MFile), std::string(3, '\0') + Contents.substr(7));

    EXPECT_FALSE(CopyFileRange(From, Count, To, 0, 100, Done)) << "past the source's end";
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(Done, 7);

    for (const auto Service : {Testing::TFileService::Read, Testing::TFileService::Write}) {
      Testing::InjectFileFailure(Service, EIO);
      EXPECT_FALSE(CopyFileRange(From, 0, To, 0, 10, Done));
      EXPECT_EQ(errno, EIO);
      Testing::ClearFileFailures();
      Testing::SetKernelCopyUnsupported(!Kernel);
    }
    CloseFile(From);
    CloseFile(To);
    ASSERT_EQ(unlink(MFile.c_str()), 0);
  }
}

// Between two file systems the kernel refuses to copy (EXDEV): the copy goes
// on through the buffer, even part way.
TEST_F(PlatformFiles, ACopyToAnotherFileSystemGoesThroughTheBuffer) {
  const std::string Mount = MFolder / "disk";
  ASSERT_EQ(mkdir(Mount.c_str(), 0700), 0);
  TestSupport::TSmallDisk Disk(Mount, 4 << 20);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason() << " (the forced buffer road covers the copy)";
  const std::string Contents = TestSupport::Pattern(1 << 20, 5);
  WriteWholeFile(MFile, Contents);
  const int From = OpenSharedFile(MFile, R, SR, TIfMissing::FAIL);
  const int To = OpenSharedFile(Mount + "/copy.bin", RW, SHARE_NONE, TIfMissing::CREATE);
  ASSERT_NE(From, -1);
  ASSERT_NE(To, -1);
  std::int64_t Done = 0;
  EXPECT_TRUE(CopyFileRange(From, 0, To, 0, static_cast<std::int64_t>(Contents.size()), Done));
  CloseFile(From);
  CloseFile(To);
  EXPECT_TRUE(ReadWholeFile(Mount + "/copy.bin") == Contents);
}

// Where the file system shares blocks between files, the copy is a reflink:
// the copy's blocks are the source's.
TEST_F(PlatformFiles, OnBtrfsACopySharesTheSourcesBlocks) {
  const std::string Mount = MFolder / "disk";
  ASSERT_EQ(mkdir(Mount.c_str(), 0700), 0);
  TestSupport::TImageDisk Disk(Mount, MFolder / "disk.img", 128 << 20, "btrfs");
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  const std::string Contents = TestSupport::Pattern(1 << 20, 9);
  WriteWholeFile(Mount + "/source.bin", Contents);
  const int From = OpenSharedFile(Mount + "/source.bin", R, SR, TIfMissing::FAIL);
  const int To = OpenSharedFile(Mount + "/copy.bin", RW, SHARE_NONE, TIfMissing::CREATE);
  ASSERT_NE(From, -1);
  ASSERT_NE(To, -1);
  ASSERT_EQ(fsync(From), 0);
  std::int64_t Done = 0;
  EXPECT_TRUE(CopyFileRange(From, 0, To, 0, static_cast<std::int64_t>(Contents.size()), Done));
  // The extents of the copy, asked with its data written out.
  alignas(struct fiemap) char Space[sizeof(struct fiemap) + 8 * sizeof(struct fiemap_extent)] = {};
  auto* Map = reinterpret_cast<struct fiemap*>(Space);
  Map->fm_length = ~0ULL;
  Map->fm_flags = FIEMAP_FLAG_SYNC;
  Map->fm_extent_count = 8;
  ASSERT_EQ(ioctl(To, FS_IOC_FIEMAP, Map), 0) << std::strerror(errno);
  ASSERT_GT(Map->fm_mapped_extents, 0u);
  for (unsigned Extent = 0; Extent < Map->fm_mapped_extents; ++Extent)
    EXPECT_NE(Map->fm_extents[Extent].fe_flags & FIEMAP_EXTENT_SHARED, 0u) << Extent;
  CloseFile(From);
  CloseFile(To);
  EXPECT_TRUE(ReadWholeFile(Mount + "/copy.bin") == Contents);
}

// A folder is synced through a descriptor of its own, as a sync of its own.
TEST_F(PlatformFiles, SyncingAFolderIsASyncThatCanFail) {
  EXPECT_TRUE(SyncFolder(MFolder.FolderName()));
  Testing::InjectFileFailure(Testing::TFileService::Sync, EIO);
  EXPECT_FALSE(SyncFolder(MFolder.FolderName()));
  EXPECT_EQ(errno, EIO);
  Testing::ClearFileFailures();
  EXPECT_FALSE(SyncFolder(MFolder / "missing"));
  EXPECT_EQ(errno, ENOENT);
}

// Whether the user may change a file: not when it is read-only (root
// included), nor when the permission bits give the user no write access; an
// exclusive holder is no reason against it.
TEST_F(PlatformFiles, MayWriteFileAsksThePermissionNotTheHolders) {
  struct TCase {
    mode_t Mode;
    bool AsAUser;
    bool May;
  };
  const TCase Cases[] = {{0600, false, true},
                         {0444, false, false},
                         {0444, true, false},
                         {0420, true, false},
                         {0620, true, true}};
  WriteWholeFile(MFile, "data");
  const int Holder = Open(RW, SHARE_NONE);
  ASSERT_NE(Holder, -1);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Mode) + (Case.AsAUser ? " as a user" : ""));
    ASSERT_EQ(chmod(MFile.c_str(), Case.Mode), 0);
    std::optional<TWithoutFilePermissionPrivileges> AsAUser;
    if (Case.AsAUser)
      AsAUser.emplace();
    EXPECT_EQ(MayWriteFile(MFile), Case.May);
  }
  CloseFile(Holder);
  EXPECT_FALSE(MayWriteFile(MFolder / "missing"));
}
