/*
 * Checks the FileUtils helpers against real files in a scratch folder: existence probes, open and
 * overwrite checks, attributes, deletion, copying with progress, folder creation, user folders,
 * the reasons results carry, and Int64ToString. Each fixture test writes only under its own
 * TScratchFolder. Error paths that a real disk rarely shows are driven by failures injected per
 * file service (Create, Grow, Write, Read), and TearDown clears them after every test. Holds taken
 * by a second process show that sharing rules and locks are seen across processes, not only inside
 * this one.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Files.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ExpectRaised.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using namespace FileUtils;
using Platform::Testing::TFileService;
using TestSupport::Pattern;
using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
  // TearDown also runs after an ASSERT has left the test early, so a failure injected by one test
  // cannot reach the next.
  void TearDown() override { Platform::Testing::ClearFileFailures(); }
  // MFolder / "name" gives a std::string path inside the scratch folder, and every test builds its
  // paths that way.
  TScratchFolder MFolder;
};

// Each FileUtils error checked here has the same kind and source path, so a test passes only the
// call and the exact message it expects.
void ExpectUtilsError(const std::function<void()>& Statement, const std::string& Message) {
  EXPECT_RAISED(Statement(), EFileUtilsError, Message, "InvalidOp",
                "Include/Cpp/FileUtils/FileUtils");
}

// Records the progress of level 1 as it changes.
class TProgressRecorder : public Progress::ALevelChangedEvent {
public:
  // Only level 1 is kept because that is where CopyFile's percentages are checked: the first
  // recorded value and the last one, which must be 100.
  void OnLevelChanged(Progress::TProgress& Progress, std::uint32_t Level) override {
    if (Level == 1)
      Values.push_back(Progress.GetLevel(1).Progress);
  }
  std::vector<int> Values;
};

// The outcome of a call that makes a file, without the file's name.
TResult<void> WithoutValue(const TResult<TFileName>& Result) {
  // A successful result becomes a plain success, and a failure passes its reason on unchanged, so
  // calls that return a file name can share one case table with calls that return nothing.
  if (Result)
    return TResult<void>::Done();
  return Result.Reason();
}

} // namespace

TEST_F(FileUtilsTest, ExistenceOfFilesAndFolders) {
  const std::string File = MFolder / "a.txt";
  WriteWholeFile(File, "x");
  EXPECT_TRUE(FileExists(File));
  EXPECT_TRUE(FileExists(MFolder.FolderName()));
  EXPECT_FALSE(FileExists(MFolder / "b.txt"));
  // An empty name never counts as an existing file.
  EXPECT_FALSE(FileExists(TFileName()));
  // PathExists judges only the folder part of the name: a bare name has no folder to miss, and a
  // missing file in a folder that exists still passes.
  EXPECT_TRUE(PathExists(TFileName("bare.txt")));
  EXPECT_TRUE(PathExists(MFolder / "missing.txt"));
  EXPECT_FALSE(PathExists(MFolder / "missing/x.txt"));
  // Here the folder part names a regular file, so the path cannot exist.
  EXPECT_FALSE(PathExists(File + "/x.txt")) << "a file is no folder";
}

// The remembered folder of a file dialog may be any text the settings hold.
TEST_F(FileUtilsTest, FolderExistsOnlyForAFolderWithOrWithoutItsSlash) {
  const std::string File = MFolder / "a.txt";
  WriteWholeFile(File, "x");
  const std::string Folder = MFolder / "sub";
  ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
  // A link to a folder must count as the folder itself.
  ASSERT_EQ(symlink(Folder.c_str(), (MFolder / "link").c_str()), 0);
  struct TCase {
    std::string Folder;
    bool Exists;
  };
  const TCase Cases[] = {
      {Folder, true},
      {Folder + "/", true},
      {MFolder / "link", true},
      {File, false},
      {File + "/", false},
      {MFolder / "missing", false},
      {"", false},
      {std::string("a\0b", 3), false},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(FolderExists(Case.Folder), Case.Exists) << Case.Folder;
}

// Neither probe may leave a file behind. A missing file cannot be opened, but it can be
// overwritten, because creating it is allowed.
TEST_F(FileUtilsTest, OpenAndOverwriteTestsAnswerForThisMomentAndCreateNothing) {
  const std::string Path = MFolder / "a.bin";
  EXPECT_FALSE(CanOpenFile(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE));
  EXPECT_FALSE(CanOpenFile(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
  EXPECT_FALSE(FileExists(Path));
  EXPECT_TRUE(CanOverwriteFile(Path));
  WriteWholeFile(Path, "data");
  EXPECT_TRUE(CanOpenFile(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
  EXPECT_TRUE(CanOverwriteFile(Path));
  {
    // While a reader that shares only reading is open, another such reader gets in, but any writer
    // and any overwrite are refused.
    TFile Holder(Path, TFile::OPEN_READ, TFile::SHARE_READ);
    EXPECT_TRUE(CanOpenFile(Path, TFile::OPEN_READ, TFile::SHARE_READ));
    EXPECT_FALSE(CanOpenFile(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_READ_WRITE));
    EXPECT_FALSE(CanOverwriteFile(Path));
  }
  // Holder has been closed by now, so the overwrite check passes again.
  EXPECT_TRUE(CanOverwriteFile(Path));
  // A read-only file can still be opened for reading, but opening it for writing or overwriting it
  // is refused.
  ASSERT_TRUE(Platform::SetReadOnly(Path, true));
  EXPECT_TRUE(CanOpenFile(Path, TFile::OPEN_READ, TFile::SHARE_NONE));
  EXPECT_FALSE(CanOpenFile(Path, TFile::OPEN_WRITE, TFile::SHARE_READ_WRITE));
  EXPECT_FALSE(CanOverwriteFile(Path));
}

TEST_F(FileUtilsTest, FileSizeReadsTheSizeAndNeverCreates) {
  const std::string Path = MFolder / "a.bin";
  WriteWholeFile(Path, std::string(1234, 'x'));
  EXPECT_EQ(FileSize(Path), 1234);
  const std::string Missing = MFolder / "missing.bin";
  try {
    FileSize(Missing);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& Error) {
    // The message is built from the path and the system's text for ENOENT, so FileSize reports the
    // open's own error instead of a message of its own.
    EXPECT_EQ(std::string(Error.what()),
              "Error occured using the file \"" + Missing + "\". " + std::strerror(ENOENT));
  }
  // FileSize opens the file only to read it, so the failed call must not create it.
  EXPECT_FALSE(FileExists(Missing));
}

TEST_F(FileUtilsTest, AttributesOfAMissingFileAreAnError) {
  const std::string Missing = MFolder / "missing.bin";
  const std::string Message = "File \"" + Missing + "\" doesn't exist.";
  // All three attribute calls check for the file first and raise the same message.
  ExpectUtilsError([&] { IsFileReadOnly(Missing); }, Message);
  ExpectUtilsError([&] { ClearReadOnlyAttribute(Missing); }, Message);
  ExpectUtilsError([&] { SetHiddenAttribute(Missing); }, Message);
}

TEST_F(FileUtilsTest, ReadOnlyIsClearedAndHiddenChangesNothing) {
  const std::string Path = MFolder / "a.bin";
  WriteWholeFile(Path, "data");
  EXPECT_FALSE(IsFileReadOnly(Path));
  ASSERT_TRUE(Platform::SetReadOnly(Path, true));
  EXPECT_TRUE(IsFileReadOnly(Path));
  ClearReadOnlyAttribute(Path);
  EXPECT_FALSE(IsFileReadOnly(Path));
  // The whole stat record is compared, so any mode bit that SetHiddenAttribute changed would show
  // up.
  struct stat Before {
  }, After{};
  ASSERT_EQ(stat(Path.c_str(), &Before), 0);
  SetHiddenAttribute(Path);
  ASSERT_EQ(stat(Path.c_str(), &After), 0);
  // Setting the hidden attribute changes neither the mode bits nor the contents here.
  EXPECT_EQ(Before.st_mode, After.st_mode);
  EXPECT_EQ(ReadWholeFile(Path), "data");
}

TEST_F(FileUtilsTest, DeleteFileRemovesUnlessAHolderKeepsTheFile) {
  const std::string Path = MFolder / "a.bin";
  EXPECT_TRUE(DeleteFile(Path)) << "a missing file is as good as deleted";
  WriteWholeFile(Path, "data");
  // A read-only file is still deleted; the read-only flag does not block DeleteFile.
  ASSERT_TRUE(Platform::SetReadOnly(Path, true));
  EXPECT_TRUE(DeleteFile(Path));
  EXPECT_FALSE(FileExists(Path));

  WriteWholeFile(Path, "data");
  {
    // A holder in this same process keeps the file even though it shares both reading and writing.
    TFile Holder(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE);
    EXPECT_FALSE(DeleteFile(Path));
    EXPECT_TRUE(FileExists(Path));
  }
  {
    // The child process opens the file and keeps the TFile alive, so the hold belongs to another
    // process.
    TestSupport::TOtherProcess Other([&] {
      try {
        new TFile(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE); // held until the child ends
        return true;
      } catch (...) {
        return false;
      }
    });
    ASSERT_TRUE(Other.BodySucceeded());
    EXPECT_FALSE(DeleteFile(Path));
    // Release lets the child end, and with it ends the child's hold, so the deletion that follows
    // succeeds.
    Other.Release();
  }
  EXPECT_TRUE(DeleteFile(Path));
  EXPECT_FALSE(FileExists(Path));

  // A link goes; its read-only target stays as it was.
  WriteWholeFile(Path, "target");
  ASSERT_TRUE(Platform::SetReadOnly(Path, true));
  const std::string Link = MFolder / "link";
  ASSERT_EQ(symlink(Path.c_str(), Link.c_str()), 0);
  EXPECT_TRUE(DeleteFile(Link));
  // IsSymbolicLink looks at the link itself, so it shows that the link is gone and not just its
  // target.
  EXPECT_FALSE(Platform::IsSymbolicLink(Link));
  EXPECT_TRUE(IsFileReadOnly(Path));
}

TEST_F(FileUtilsTest, DeleteFileRemovesABrokenLinkOrALinkLoopItself) {
  const std::string Name = MFolder / "name";
  const std::string Other = MFolder / "other";
  const std::string Missing = MFolder / "missing";
  const std::string Source = MFolder / "source";
  WriteWholeFile(Source, "source");
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links; // link, target
  };
  const TCase Cases[] = {
      {"broken", {{Name, Missing}}},
      {"loop of one", {{Name, Name}}},
      {"loop of two", {{Name, Other}, {Other, Name}}},
  };
  // Each case makes its links fresh, because symlink fails on a name that is already taken; that
  // is why the case cleans up with unlink afterwards.
  const auto MakeLinks = [](const TCase& Case) {
    for (const auto& [Link, Target] : Case.Links)
      ASSERT_EQ(symlink(Target.c_str(), Link.c_str()), 0);
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeLinks(Case);
    // A link whose target is missing, or a loop of links, leads to nothing, so FileExists sees no
    // file behind it.
    EXPECT_FALSE(FileExists(Name)) << "nothing can be reached through it";
    EXPECT_TRUE(DeleteFile(Name));
    struct stat Status {};
    // lstat does not follow links, so -1 here means the link itself was removed.
    EXPECT_EQ(lstat(Name.c_str(), &Status), -1) << "the link itself is gone";
    // The name is free: what is written there is a file of its own.
    {
      // The open creates the file; it writes at the freed name and does not go through a link.
      TFile File(Name, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      EXPECT_TRUE(File.Write(0, "x", 1));
    }
    ASSERT_EQ(lstat(Name.c_str(), &Status), 0);
    EXPECT_TRUE(S_ISREG(Status.st_mode));
    // Missing was the broken link's target. It is still absent, so nothing was created by
    // following a link.
    EXPECT_FALSE(Platform::Exists(Missing));
    // So is a copy onto the name.
    unlink(Name.c_str());
    // Other exists only in the loop-of-two case; in the other cases this unlink simply fails.
    unlink(Other.c_str());
    MakeLinks(Case);
    ASSERT_TRUE(DeleteFile(Name));
    // The copy checks that its destination is free, which it is only because the links were
    // removed.
    EXPECT_TRUE(CopyFile(Source, Name, Memory::TShared<Progress::TProgress>()));
    EXPECT_EQ(ReadWholeFile(Name), "source");
    EXPECT_FALSE(Platform::Exists(Missing));
    unlink(Name.c_str());
    unlink(Other.c_str());
  }
}

// A file of mode 0200: its owner may write it but not read it.
TEST_F(FileUtilsTest, HoldersOfAFileThatMayNotBeReadAreSeenAndShare) {
  const std::string Path = MFolder / "a.bin";
  WriteWholeFile(Path, "data");
  // Mode 0200 gives the owner write permission and no read permission.
  ASSERT_EQ(chmod(Path.c_str(), 0200), 0);
  TestSupport::TWithoutFilePermissionPrivileges Lowered;
  // The test has meaning only if the read really is refused for this process; the privileges are
  // lowered on the line above.
  ASSERT_TRUE(TestSupport::CannotRead(Path.c_str()));
  {
    TestSupport::TOtherProcess Other([&] {
      try {
        // The child holds the file for writing and shares nothing. Writing is the only way this
        // process is allowed to open it.
        new TFile(Path, TFile::OPEN_WRITE, TFile::SHARE_NONE); // held until the child ends
        return true;
      } catch (...) {
        return false;
      }
    });
    ASSERT_TRUE(Other.BodySucceeded());
    // The other process's hold is seen even though this process cannot open the file for reading.
    EXPECT_FALSE(DeleteFile(Path));
    EXPECT_TRUE(Platform::Exists(Path));
  }
  {
    // Writers that share everything open side by side; one that shares
    // nothing is refused.
    TFile First(Path, TFile::OPEN_WRITE, TFile::SHARE_READ_WRITE);
    TFile Second(Path, TFile::OPEN_WRITE, TFile::SHARE_READ_WRITE);
    EXPECT_TRUE(First.Write(0, "1", 1));
    EXPECT_TRUE(Second.Write(1, "2", 1));
    // A writer that shares nothing is refused while First and Second are open.
    EXPECT_THROW(TFile(Path, TFile::OPEN_WRITE, TFile::SHARE_NONE), EFileError);
    // Either of the two open writers is enough to keep the file from being deleted.
    EXPECT_FALSE(DeleteFile(Path));
  }
  // Both writers were closed at the end of the block above, so the deletion goes through.
  EXPECT_TRUE(DeleteFile(Path));
  EXPECT_FALSE(Platform::Exists(Path));
}

TEST_F(FileUtilsTest, AnotherProgramsFlockIsAnsweredAtOnce) {
  const std::string Path = MFolder / "a.bin";
  for (const bool Exclusive : {false, true}) {
    SCOPED_TRACE(Exclusive ? "exclusive" : "shared");
    WriteWholeFile(Path, "data");
    TestSupport::TOtherProcess Other([&] {
      // The descriptor stays open in the child, so the flock lasts for as long as the child does.
      const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
      return Fd != -1 && flock(Fd, Exclusive ? LOCK_EX : LOCK_SH) == 0;
    });
    ASSERT_TRUE(Other.BodySucceeded());
    const auto Start = std::chrono::steady_clock::now();
    // A shared flock still lets a reader that shares reading open the file; an exclusive flock
    // refuses it.
    EXPECT_EQ(static_cast<bool>(CanOpenFile(Path, TFile::OPEN_READ, TFile::SHARE_READ)),
              !Exclusive);
    if (Exclusive) {
      // FileSize has to open the file, so an exclusive flock makes it fail just as it makes the
      // open check fail.
      EXPECT_THROW(FileSize(Path), EFileError);
      EXPECT_FALSE(CanOverwriteFile(Path));
      EXPECT_FALSE(DeleteFile(Path));
    } else {
      EXPECT_EQ(FileSize(Path), 4);
      TFile Reader(Path, TFile::OPEN_READ, TFile::SHARE_READ);
      EXPECT_EQ(Reader.ReadString(0, 4), "data");
    }
    // All the calls above together must finish within a second. A call that blocked on the other
    // process's flock would run over that limit.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1))
        << "no call waits for a lock that is not ours";
  }
}

TEST_F(FileUtilsTest, CopyFileCopiesEveryByteAndReportsItsProgress) {
  // The sizes are an empty file, a small one, and one byte past 4 MiB.
  for (std::size_t Size : {std::size_t(0), std::size_t(10), std::size_t(4 * 1048576 + 1)}) {
    SCOPED_TRACE(Size);
    const std::string Source = MFolder / "source.bin";
    const std::string Destination = MFolder / "copy.bin";
    const std::string Contents = Pattern(Size);
    WriteWholeFile(Source, Contents);
    std::remove(Destination.c_str());
    // A default TShared still holds a progress object, because the test reads from it through ->.
    Memory::TShared<Progress::TProgress> Progress;
    TProgressRecorder Recorder;
    Progress->ProgressChangedHandler().Add(Recorder);
    EXPECT_TRUE(CopyFile(Source, Destination, Progress));
    EXPECT_TRUE(ReadWholeFile(Destination) == Contents);
    // After a successful copy, no progress level may be left open.
    EXPECT_FALSE(Progress->InProgress());
    if (Size > 0) {
      ASSERT_FALSE(Recorder.Values.empty());
      EXPECT_EQ(Recorder.Values.back(), 100);
      // One fifth for taking the size, the rest for reading and writing.
      EXPECT_EQ(Recorder.Values.front(), 20);
    }
    // If either file were still held, the destination could not be overwritten.
    EXPECT_TRUE(CanOverwriteFile(Destination)) << "both files are closed";
  }
}

TEST_F(FileUtilsTest, CopyFileRefusesBeforeItWritesAnything) {
  const std::string Source = MFolder / "source.bin";
  const std::string Destination = MFolder / "copy.bin";
  Memory::TShared<Progress::TProgress> Progress;
  // The negation and the cast throw the returned result away. Only the exception raised during the
  // call matters to the check.
  ExpectUtilsError([&] { static_cast<void>(!CopyFile(Source, Destination, Progress)); },
                   "The file \"" + Source + "\" does not exist.");
  WriteWholeFile(Source, "source");
  // The destination already exists, so the copy must refuse and leave "keep" in it.
  WriteWholeFile(Destination, "keep");
  ExpectUtilsError([&] { static_cast<void>(!CopyFile(Source, Destination, Progress)); },
                   "The file \"" + Destination + "\" already exists.");
  EXPECT_EQ(ReadWholeFile(Destination), "keep");
  const std::string Deep = MFolder / "no/where.bin";
  ExpectUtilsError([&] { static_cast<void>(!CopyFile(Source, Deep, Progress)); },
                   "The path \"" + MFolder / "no/" + "\" doesn't exists.");
  // A copy that is refused before it starts must still close any progress level it opened.
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(FileUtilsTest, AFailedCopyLeavesNoDestinationAndNoOpenLevel) {
  const std::string Source = MFolder / "source.bin";
  const std::string Destination = MFolder / "copy.bin";
  WriteWholeFile(Source, Pattern(3 * 1048576));
  Memory::TShared<Progress::TProgress> Progress;
  struct TCase {
    TFileService Service;
    int Error;
    int Skip;
  };
  // A full disk where the size is taken; a short write; a broken read (the
  // kernel's copy cannot tell which side broke: both give the reason).
  const TCase Cases[] = {{TFileService::Grow, ENOSPC, 0},
                         {TFileService::Write, ENOSPC, 1},
                         {TFileService::Read, EIO, 1}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(static_cast<int>(Case.Service));
    Platform::Testing::InjectFileFailure(Case.Service, Case.Error, Case.Skip);
    // FailureOf takes the failure's reason, and its code must be the error that was injected.
    EXPECT_EQ(TestSupport::FailureOf(CopyFile(Source, Destination, Progress)).Code(), Case.Error);
    // The failure is cleared before the checks, so FileExists and the next case run without it.
    Platform::Testing::ClearFileFailures();
    EXPECT_FALSE(FileExists(Destination));
    EXPECT_FALSE(Progress->InProgress());
  }
  // Once the failures are cleared, the same copy succeeds, so none of the failed copies left the
  // destination name taken.
  EXPECT_TRUE(CopyFile(Source, Destination, Progress));
}

TEST_F(FileUtilsTest, CopyFileOntoAFullSmallDiskFailsAndCleansUp) {
  const std::string Mount = MFolder / "disk";
  ASSERT_EQ(mkdir(Mount.c_str(), 0700), 0);
  // The disk is 1 MiB (1 << 20 bytes), so the 2 MiB source does not fit on it.
  TestSupport::TSmallDisk Disk(Mount, 1 << 20);
  // Without a small disk the test is skipped; the injected failures in the previous test cover the
  // same cleanup.
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason() << " (the injected failures cover the path)";
  const std::string Source = MFolder / "source.bin";
  WriteWholeFile(Source, Pattern(2 * 1048576));
  Memory::TShared<Progress::TProgress> Progress;
  // IsDiskFull must accept the reason the real file system gives.
  EXPECT_TRUE(TestSupport::FailureOf(CopyFile(Source, Mount + "/copy.bin", Progress)).IsDiskFull());
  EXPECT_FALSE(FileExists(Mount + "/copy.bin"));
  // A 500000-byte file fits, which shows that the failed copy left nothing on the disk.
  WriteWholeFile(Source, Pattern(500000));
  EXPECT_TRUE(CopyFile(Source, Mount + "/copy.bin", Progress));
  EXPECT_EQ(ReadWholeFile(Mount + "/copy.bin"), Pattern(500000));
}

TEST_F(FileUtilsTest, CreateDirectoryCreatesEveryMissingFolderFromTheTop) {
  const std::string Deep = MFolder / "A/B/C/";
  // Only the folder part is created. "file.txt" is not made, and A, A/B and A/B/C are each created
  // in turn.
  CreateDirectory(Deep + "file.txt");
  for (const std::string& Folder : {MFolder / "A/", MFolder / "A/B/", Deep})
    EXPECT_TRUE(PathExists(Folder)) << Folder;
  CreateDirectory(Deep); // exists: nothing happens
  // A bare name has no folder part, so nothing is created and no error is raised.
  CreateDirectory(TFileName("bare.txt"));
  WriteWholeFile(MFolder / "file", "");
  // The message names the first folder that cannot be made: MFolder/file/, where a regular file
  // stands in the way.
  ExpectUtilsError([&] { CreateDirectory(MFolder / "file/x/y/"); },
                   "Was not able to create the directory '" + MFolder / "file/" + "'.");
  // The system's reason travels with the exception.
  try {
    CreateDirectory(MFolder / "file/x/y/");
    ADD_FAILURE() << "no exception";
  } catch (const EFileUtilsError& Error) {
    // mkdir below a regular file fails with ENOTDIR, and the exception keeps that code.
    EXPECT_EQ(Error.GetSystemError(), ENOTDIR);
  }
}

TEST_F(FileUtilsTest, APrivateFolderIsMadeForItsOwnerAloneWhereNoneIs) {
  const std::string Made = MFolder / "made/";
  ASSERT_TRUE(CreatePrivateFolder(Made + "file.txt"));
  struct stat Status {};
  ASSERT_EQ(stat(Made.c_str(), &Status), 0);
  EXPECT_TRUE(S_ISDIR(Status.st_mode));
  // The mask keeps the set-id and sticky bits as well, so the folder must have exactly 0700 and
  // nothing more.
  EXPECT_EQ(Status.st_mode & 07777, 0700u);
  // One that is there already stays as it is.
  const std::string Open = MFolder / "open/";
  ASSERT_EQ(mkdir(Open.c_str(), 0755), 0);
  // The chmod sets 0755 even if the umask removed some of those bits when mkdir made the folder.
  ASSERT_EQ(chmod(Open.c_str(), 0755), 0);
  EXPECT_TRUE(CreatePrivateFolder(TFileName(Open)));
  ASSERT_EQ(stat(Open.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 0755u);
  WriteWholeFile(MFolder / "file", "");
  struct TCase {
    std::string Folder;
    int Error;
  };
  // Only the last folder is created: a missing parent gives ENOENT instead of being made, and a
  // file in the way gives ENOTDIR.
  const TCase Cases[] = {
      {MFolder / "missing/deeper/", ENOENT},
      {MFolder / "file/", ENOTDIR},
  };
  for (const TCase& Case : Cases) {
    const TResult<void> Made = CreatePrivateFolder(TFileName(Case.Folder));
    ASSERT_FALSE(Made) << Case.Folder;
    EXPECT_EQ(Made.Reason().Code(), Case.Error) << Case.Folder;
  }
}

TEST_F(FileUtilsTest, UserFoldersAreFoldersWithoutAName) {
  TEnvironmentVariable Data("XDG_DATA_HOME", (MFolder / "data").c_str());
  const TFileName AppData = GetLocalAppDataFolder();
  // The application data folder comes from XDG_DATA_HOME, with a trailing slash and an empty name
  // part.
  EXPECT_EQ(AppData.GetFolder(), MFolder / "data/");
  EXPECT_EQ(AppData.GetName(), "");
  // The call also creates the folder.
  EXPECT_TRUE(PathExists(AppData));

  TEnvironmentVariable Home("HOME", MFolder.FolderName().c_str());
  TEnvironmentVariable Config("XDG_CONFIG_HOME", (MFolder / "config").c_str());
  TEnvironmentVariable Documents("XDG_DOCUMENTS_DIR", nullptr);
  // With XDG_DOCUMENTS_DIR unset, the documents folder is HOME itself.
  EXPECT_EQ(GetMyDocumentsFolder().GetFileName(), MFolder.FolderName());
}

TEST_F(FileUtilsTest, AnAppDataFolderThatCannotBeMadeIsFatal) {
  // A regular file at the data path makes creating the folder fail with ENOTDIR.
  WriteWholeFile(MFolder / "blocked", "");
  TEnvironmentVariable Data("XDG_DATA_HOME", (MFolder / "blocked").c_str());
  // Failing to make the folder is a fatal invariant, not an error the caller gets back; the
  // system's text for ENOTDIR is part of the report.
  EXPECT_INVARIANT(GetLocalAppDataFolder(), "false", std::strerror(ENOTDIR));
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "GetLocalAppDataFolder");
}

// The probes and changes that the editor's file commands make hand back the
// system's reason of a refusal, and nothing when they go through.
TEST_F(FileUtilsTest, ProbesAndChangesGiveTheirReason) {
  const std::string Held = MFolder / "held.ctrprj";
  const std::string Missing = MFolder / "missing/x.ctrprj";
  WriteWholeFile(Held, "data");
  // Because this holder shares nothing, the first case sees a sharing violation.
  TFile Holder(Held, TFile::OPEN_READ, TFile::SHARE_NONE);
  struct TCase {
    const char* Name;
    std::function<TResult<void>()> Call;
    int Error; // 0: it goes through
  };
  const TCase Cases[] = {
      {"open check, held", [&] { return CanOpenFile(Held, TFile::OPEN_READ, TFile::SHARE_READ); },
       Platform::SHARING_VIOLATION},
      {"open check, missing",
       [&] { return CanOpenFile(Missing, TFile::OPEN_READ, TFile::SHARE_READ); }, ENOENT},
      {"deletion hold, missing",
       [&] {
         // The hold tries the missing file and passes the system's reason back.
         TDeletionHold Hold;
         return Hold.Hold(Missing);
       },
       ENOENT},
      {"new file in the folder", [&] { return CanCreateFileIn(Held); }, 0},
      {"new file in a missing folder", [&] { return CanCreateFileIn(Missing); }, ENOENT},
      {"contents replaced", [&] { return ReplaceFileContents(MFolder / "list.txt", "a\r\n"); }, 0},
      {"contents in a missing folder", [&] { return ReplaceFileContents(Missing, "a\r\n"); },
       ENOENT},
      {"work copy",
       [&] {
         TDeletionHold Hold;
         return WithoutValue(CopyToWorkFile(MFolder / "list.txt", Held, {}, Hold));
       },
       0},
      {"work copy on a read-only file system",
       [&] {
         // The failure is injected inside the case and cleared right after the call, so it affects
         // only this call.
         Platform::Testing::InjectFileFailure(TFileService::Create, EROFS);
         TDeletionHold Hold;
         return WithoutValue(CopyToWorkFile(MFolder / "list.txt", Held, {}, Hold));
       },
       EROFS},
      {"work copy on a full disk",
       [&] {
         Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
         TDeletionHold Hold;
         return WithoutValue(CopyToWorkFile(MFolder / "list.txt", Held, {}, Hold));
       },
       ENOSPC},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TFileError Reason = TestSupport::FailureOf(Case.Call());
    Platform::Testing::ClearFileFailures();
    EXPECT_EQ(Reason.Code(), Case.Error);
    if (Case.Error != 0) {
      // Each reason's text is the system's text for its code.
      EXPECT_EQ(Reason.Text(), std::strerror(Case.Error));
    }
  }
  // A quota that has run out counts as a full disk too.
  EXPECT_TRUE(TFileError(EDQUOT).IsDiskFull());
  EXPECT_FALSE(TFileError(EIO).IsDiskFull());
  EXPECT_EQ(TFileError().Text(), "Unknown error.");
  // Only the work copy that was made stays: the probe and the failed work
  // copies left nothing.
  EXPECT_TRUE(Platform::NameExists(MFolder / "Temp#1.~TRPRJ"));
  EXPECT_FALSE(Platform::NameExists(MFolder / "Temp#2.~TRPRJ"));
}

// LLONG_MIN is a value with no positive counterpart in std::int64_t, so its digits cannot come
// from negating it first.
TEST(Int64ToString, WritesDecimalDigitsWithASignForNegativeValues) {
  const std::pair<std::int64_t, const char*> Cases[] = {
      {0, "0"},
      {-1, "-1"},
      {1234567, "1234567"},
      {LLONG_MAX, "9223372036854775807"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  for (const auto& [Value, Text] : Cases)
    EXPECT_EQ(Int64ToString(Value), Text);
}
