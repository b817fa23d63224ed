/*
 * Exercises a buffered file object against the real file system, checking each result both through
 * the object and through plain system calls. Each test makes a pattern file in a scratch folder,
 * opens it with a mode and a sharing level, then compares what the object returns with what
 * another descriptor sees on disk. Peek and Poke act as that other program. They are how the tests
 * tell cached or pending bytes from bytes that reached the disk. Failures of the system are
 * simulated by injecting an errno for one file service (Read, Write, Grow, Sync). TearDown clears
 * the injections. Error checks pin the exact message text, so a change of wording in the file
 * object fails these tests.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Platform/System/Files.h"
#include "tests/support/ExpectRaised.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using FileUtils::EFileError;
using FileUtils::EReadOnlyError;
using FileUtils::TFile;
using FileUtils::TFileName;
using FileUtils::TResult;
using Platform::Testing::TFileService;
using TestSupport::Pattern;
using TestSupport::ReadWholeFile;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

namespace {

// 1 << 20 is 1048576. Sizes built from it exceed the 2 * MiB pieces checked in the copy test, e.g.
// 5 * MiB + 3 needs three pieces.
constexpr std::int64_t MiB = 1 << 20;

class FileTest : public ::testing::Test {
protected:
  // Injected failures outlive the test that set them. Clearing them here keeps a test that stopped
  // at a failed ASSERT from leaving an injection active for the tests after it.
  void TearDown() override { Platform::Testing::ClearFileFailures(); }

  // A file of Size pattern bytes; its contents are kept in MContents.
  std::string Make(std::size_t Size, const std::string& Name = "file.bin") {
    // MContents is overwritten on every call, so after a second Make the tests compare only
    // against the last file made.
    const std::string Path = MFolder / Name;
    MContents = Pattern(Size);
    WriteWholeFile(Path, MContents);
    return Path;
  }

  // Bytes as another program sees them on the disk, past any cache of ours.
  std::string Peek(const std::string& Path, off_t Position, size_t n) {
    std::string Bytes(n, '\0');
    // A fresh descriptor has no share in the object's cache or pending buffer. It therefore shows
    // only bytes already handed to the system.
    const int Fd = open(Path.c_str(), O_RDONLY);
    // A short or failed read is reported as a test failure. The unread tail of Bytes stays
    // zero-filled rather than the function aborting.
    EXPECT_EQ(pread(Fd, Bytes.data(), n, Position), static_cast<ssize_t>(n));
    close(Fd);
    return Bytes;
  }

  // Writes through its own descriptor, as another program would. The object under test is not
  // told, which is how the cache tests detect stale bytes.
  void Poke(const std::string& Path, off_t Position, const std::string& Bytes) {
    const int Fd = open(Path.c_str(), O_WRONLY);
    EXPECT_EQ(pwrite(Fd, Bytes.data(), Bytes.size(), Position), static_cast<ssize_t>(Bytes.size()));
    close(Fd);
  }

  // Uses the positioned Read. The tests rely on it leaving the position at Position + n, e.g.
  // ReadAt(File, 40000, 10) leaves it at 40010.
  std::string ReadAt(TFile& File, std::int64_t Position, std::int64_t n) {
    std::string Bytes(static_cast<size_t>(n), '\0');
    File.Read(Position, Bytes.data(), n);
    return Bytes;
  }

  // Every path used by the tests is built under this folder with operator/.
  TScratchFolder MFolder;
  // Expected bytes of the file last made by Make. Some tests patch it with replace to mirror the
  // writes they make, so it stays the reference for the whole file.
  std::string MContents;
};

// Expects EFileError naming Path and ending in Text.
void ExpectFileError(const std::function<void()>& Statement, const std::string& Path,
                     const std::string& Text) {
  // The full message is assembled here, so Text must match exactly what follows the quoted path
  // and the period and space.
  EXPECT_RAISED(Statement(), EFileError, "Error occured using the file \"" + Path + "\". " + Text,
                "TFileImpl::InvalidOp", "Include/Cpp/FileUtils/File");
}

// Only EReadOnlyError is caught. An EFileError or any other exception escapes and fails the test,
// so this also checks that the read-only case is raised as its own type.
void ExpectReadOnlyError(const std::function<void()>& Statement) {
  try {
    Statement();
    // Reached only when Statement returned without throwing.
    ADD_FAILURE() << "no read-only error";
  } catch (const EReadOnlyError& Error) {
    EXPECT_STREQ(Error.what(), "Cannot write to a read-only file.");
    EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetFunction(), "TFileImpl::ReadOnlyError");
  }
}

} // namespace

// A missing file opened for reading fails with ENOENT and leaves nothing behind, while both write
// modes create an empty file.
TEST_F(FileTest, ReadingNeverCreatesWhileWritingCreatesAnEmptyFile) {
  const std::string Missing = MFolder / "missing.bin";
  ExpectFileError([&] { TFile File(Missing, TFile::OPEN_READ, TFile::SHARE_READ); }, Missing,
                  std::strerror(ENOENT));
  EXPECT_FALSE(Platform::Exists(Missing));
  // The mode's numeric value gives each round its own name, so the second open does not find the
  // file the first one created.
  for (const FileUtils::TOpenMode Mode : {TFile::OPEN_WRITE, TFile::OPEN_READ_WRITE}) {
    const std::string Path = MFolder / ("new" + std::to_string(static_cast<int>(Mode)));
    TFile File(Path, Mode, TFile::SHARE_NONE);
    EXPECT_EQ(File.GetSize(), 0);
    EXPECT_TRUE(Platform::Exists(Path));
  }
  // Creation makes no missing folders: the open fails with ENOENT for the path as given.
  const std::string NoFolder = MFolder / "no/such/file";
  ExpectFileError([&] { TFile File(NoFolder, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE); },
                  NoFolder, std::strerror(ENOENT));
  // A folder is refused with EISDIR even when only reading is asked for.
  ExpectFileError([&] { TFile File(MFolder.FolderName(), TFile::OPEN_READ, TFile::SHARE_READ); },
                  MFolder.FolderName(), std::strerror(EISDIR));
}

// A link at the name is followed unless the open refuses it; a refused one
// opens nothing, a write mode creates nothing through it either.
TEST_F(FileTest, ALinkAtTheNameIsFollowedOrRefusedAsAsked) {
  const std::string Target = Make(10);
  const std::string Link = MFolder / "link.bin";
  // The link points at an existing 10-byte file, so the default open below reads the target's size
  // through it.
  ASSERT_EQ(symlink(Target.c_str(), Link.c_str()), 0);
  {
    TFile File(Link, TFile::OPEN_READ, TFile::SHARE_READ);
    EXPECT_EQ(File.GetSize(), 10);
  }
  // With REFUSE both modes fail with ELOOP even though the target exists and could be opened.
  for (const FileUtils::TOpenMode Mode : {TFile::OPEN_READ, TFile::OPEN_READ_WRITE}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    ExpectFileError(
        [&] { TFile File(Link, Mode, TFile::SHARE_READ, FileUtils::TLinkAtName::REFUSE); }, Link,
        std::strerror(ELOOP));
  }
  const std::string Dangling = MFolder / "dangling.bin";
  // A dangling link whose target does not exist yet.
  ASSERT_EQ(symlink((MFolder / "nowhere.bin").c_str(), Dangling.c_str()), 0);
  ExpectFileError(
      [&] {
        TFile File(Dangling, TFile::OPEN_WRITE, TFile::SHARE_NONE, FileUtils::TLinkAtName::REFUSE);
      },
      Dangling, std::strerror(ELOOP));
  // A write-mode open that followed the link would have created nowhere.bin. Its absence shows the
  // refusal comes before any creation.
  EXPECT_FALSE(Platform::Exists(MFolder / "nowhere.bin"));
  // The real target is left untouched by the refused opens.
  EXPECT_EQ(ReadWholeFile(Target), MContents);
}

TEST_F(FileTest, WriteModeStartsAtTheEndAndTheOthersAtTheStart) {
  const std::string Path = Make(10);
  {
    TFile File(Path, TFile::OPEN_WRITE, TFile::SHARE_NONE);
    // OPEN_WRITE starts at the end, so the three bytes append after the ten pattern bytes.
    EXPECT_TRUE(File.Write("xyz", 3));
  }
  EXPECT_EQ(ReadWholeFile(Path), MContents + "xyz");
  {
    TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
    // Read-write starts at 0. "AB" overwrites bytes 0 and 1, and the following read at position 2
    // returns the original byte 2.
    EXPECT_TRUE(File.Write("AB", 2));
    char Byte = 0;
    File.Read(&Byte, 1);
    EXPECT_EQ(Byte, MContents[2]);
  }
  // Leaving the scope closed the object, so the two bytes are on disk.
  EXPECT_EQ(ReadWholeFile(Path).substr(0, 2), "AB");
  TFile Reader(Path, TFile::OPEN_READ, TFile::SHARE_READ);
  // The stored name is the path exactly as passed to the constructor.
  EXPECT_EQ(Reader.GetFileName().GetFileName(), Path);
  char Bytes[2];
  Reader.Read(Bytes, 2);
  EXPECT_EQ(std::string(Bytes, 2), "AB");
}

TEST_F(FileTest, CountsPositionsAndSizesOutOfBoundsAreRefused) {
  const std::string Path = Make(100);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  char Buffer[8];
  struct TCase {
    const char* What;
    std::function<void()> Statement;
    std::string Text;
  };
  // Counts must be at least 1 for every operation. Positions must lie in [0, size], with size
  // itself allowed (see SetPosition(100) below). Ranges past the end have their own messages.
  // Erase 90 + 11 = 101 > 100 names all three numbers. Read 95 + 8 = 103 is past the end.
  // LLONG_MAX as a count must still be refused as a read past the end. Copy 50 + 51 = 101 leaves
  // the source range one byte short.
  const TCase Cases[] = {
      {"Read 0", [&] { File.Read(Buffer, 0); }, "n(0) out of bounds."},
      {"Read -3", [&] { File.Read(0, Buffer, -3); }, "n(-3) out of bounds."},
      {"ReadString 0", [&] { File.ReadString(0, 0); }, "n(0) out of bounds."},
      {"Write 0", [&] { File.Write(Buffer, 0).Ignore(); }, "n(0) out of bounds."},
      {"Write empty", [&] { File.Write(0, std::string()).Ignore(); }, "n(0) out of bounds."},
      {"Insert 0", [&] { File.Insert(0, 0).Ignore(); }, "n(0) out of bounds."},
      {"Erase 0", [&] { File.Erase(0, 0); }, "n(0) out of bounds."},
      {"Copy 0", [&] { File.Copy(0, 1, 0); }, "n(0) out of bounds."},
      {"SetPosition -1", [&] { File.SetPosition(-1); }, "Position(-1) out of bounds."},
      {"SetPosition 101", [&] { File.SetPosition(101); }, "Position(101) out of bounds."},
      {"ReadString 101", [&] { File.ReadString(101, 1); }, "Position(101) out of bounds."},
      {"Insert 101", [&] { File.Insert(101, 1).Ignore(); }, "Position(101) out of bounds."},
      {"Erase -1", [&] { File.Erase(-1, 1); }, "Position(-1) out of bounds."},
      {"Copy from 101", [&] { File.Copy(101, 0, 1); }, "Position(101) out of bounds."},
      {"Copy to 101", [&] { File.Copy(0, 101, 1); }, "Position(101) out of bounds."},
      {"SetSize -1", [&] { File.SetSize(-1).Ignore(); }, "Size(-1) out of bounds."},
      {"Erase past end", [&] { File.Erase(90, 11); },
       "Trying to erase beyond end of file. Position=90, n=11, GetSize()=100."},
      {"Read past end", [&] { File.Read(95, Buffer, 8); }, "Tried to read past end of file."},
      {"ReadString past end", [&] { File.ReadString(1, LLONG_MAX); },
       "Tried to read past end of file."},
      {"Copy past end", [&] { File.Copy(50, 60, 51); }, "Tried to read past end of file."},
  };
  // Each case must raise before changing anything. The checks after the loop confirm this for size
  // and contents.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    ExpectFileError(Case.Statement, Path, Case.Text);
  }
  // The bound is inclusive: the end itself is a valid position.
  File.SetPosition(100);
  EXPECT_EQ(File.GetSize(), 100);
  EXPECT_EQ(ReadWholeFile(Path), MContents) << "refused operations change nothing";
}

TEST_F(FileTest, ModesRefuseTheOtherDirection) {
  const std::string Path = Make(100);
  const std::string ReadMode = "Not allowed to write to a file opened in READ mode.";
  const std::string WriteMode = "Not allowed to read from a file opened in WRITE mode.";
  char Buffer[4];
  {
    // SHARE_READ_WRITE lets the second open below in write mode succeed while this object is still
    // open.
    TFile File(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE);
    // READ mode refuses every operation that changes the file, including Copy, which writes its
    // destination range.
    ExpectFileError([&] { File.Write(0, "ab", 2).Ignore(); }, Path, ReadMode);
    ExpectFileError([&] { File.SetSize(1).Ignore(); }, Path, ReadMode);
    ExpectFileError([&] { File.Insert(0, 1).Ignore(); }, Path, ReadMode);
    ExpectFileError([&] { File.Erase(0, 1); }, Path, ReadMode);
    ExpectFileError([&] { File.Copy(0, 1, 1); }, Path, ReadMode);
  }
  TFile File(Path, TFile::OPEN_WRITE, TFile::SHARE_READ_WRITE);
  ExpectFileError([&] { File.Read(0, Buffer, 1); }, Path, WriteMode);
  ExpectFileError([&] { File.ReadString(0, 1); }, Path, WriteMode);
  // Moving bytes reads them: refused before the file grows.
  ExpectFileError([&] { File.Insert(10, 5).Ignore(); }, Path, WriteMode);
  // The size is unchanged, which shows the refusal came before any growth.
  EXPECT_EQ(File.GetSize(), 100);
  ExpectFileError([&] { File.Erase(10, 5); }, Path, WriteMode);
  EXPECT_EQ(File.GetSize(), 100);
  // At the end nothing has to be read.
  EXPECT_TRUE(File.Insert(100, 5));
  EXPECT_EQ(File.GetSize(), 105);
  // Erasing 101..104 leaves no bytes after the range to move down, so write mode allows it. The
  // size drops from 105 to 101.
  File.Erase(101, 4);
  EXPECT_EQ(File.GetSize(), 101);
}

TEST_F(FileTest, ShortReadsComeFromTheCacheAndLongOrLateOnesFromTheFile) {
  const std::string Path = Make(1500);
  TFile File(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE);
  EXPECT_EQ(ReadAt(File, 0, 10), MContents.substr(0, 10)); // fills the cache with 0..1023
  // Both pokes change the disk behind the object. Whether the later reads show them tells whether
  // the cache served those reads.
  Poke(Path, 100, std::string(100, 'X'));
  Poke(Path, 1490, std::string(10, 'Y'));
  EXPECT_EQ(ReadAt(File, 100, 100), MContents.substr(100, 100)) << "served from the cache";
  // 1490 + 1024 > 1500: read directly, so the new bytes show.
  EXPECT_EQ(ReadAt(File, 1490, 10), std::string(10, 'Y'));
  // Inside the window even a long read is served from the cache; beyond it,
  // 512 bytes or more are read directly.
  EXPECT_EQ(ReadAt(File, 0, 1024).substr(100, 100), MContents.substr(100, 100));
  // 1100 bytes run past the window filled at 0, so this read goes to the file and the poked X
  // bytes at 100..199 show.
  EXPECT_EQ(ReadAt(File, 0, 1100).substr(100, 100), std::string(100, 'X'));
}

TEST_F(FileTest, AWriteIntoTheCacheWindowEmptiesTheCache) {
  const std::string Path = Make(1500);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_EQ(ReadAt(File, 0, 10), MContents.substr(0, 10));
  EXPECT_TRUE(File.Write(50, std::string(100, 'w'))); // direct: 50 + 16384 > 1500
  // If the cache filled by the first read were still used, bytes 50..149 would come back as the
  // old pattern. The w bytes show the write emptied it.
  EXPECT_EQ(ReadAt(File, 40, 120),
            MContents.substr(40, 10) + std::string(100, 'w') + MContents.substr(150, 10));
  // A write that covers the whole window empties it as well.
  EXPECT_EQ(ReadAt(File, 200, 10), MContents.substr(200, 10));
  // 1300 bytes from 0 cover the window filled by the read at 200, so the next read must come from
  // the file.
  EXPECT_TRUE(File.Write(0, std::string(1300, 'c')));
  EXPECT_EQ(ReadAt(File, 205, 5), "ccccc");
}

TEST_F(FileTest, ShortWritesCollectInTheBufferUntilTheyCannotJoin) {
  const std::string Path = Make(100000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  // 8000 + 8000 bytes join into one pending run of 16000 starting at 0. That run still fits within
  // 16384, so nothing reaches the disk yet.
  EXPECT_TRUE(File.Write(0, std::string(8000, 'a')));
  EXPECT_TRUE(File.Write(8000, std::string(8000, 'b')));
  EXPECT_EQ(Peek(Path, 0, 16000), MContents.substr(0, 16000)) << "both pending";
  // 16000 + 8000 = 24000 no longer fits the window at 0. The first run is written and a new buffer
  // starts at 16000.
  EXPECT_TRUE(File.Write(16000, std::string(8000, 'c')));
  EXPECT_EQ(Peek(Path, 0, 16000), std::string(8000, 'a') + std::string(8000, 'b'));
  EXPECT_EQ(Peek(Path, 16000, 8000), MContents.substr(16000, 8000)) << "a new buffer at 16000";
  // The read spans 15990..16009. Its first ten bytes came from the flushed run and the last ten
  // from the buffer it met.
  EXPECT_EQ(ReadAt(File, 15990, 20), std::string(10, 'b') + std::string(10, 'c'))
      << "a read that meets the buffer flushes it first";
  // After that flush the buffer is empty, so this short write starts a new one at 30000 and only
  // Flush puts it on disk.
  EXPECT_TRUE(File.Write(30000, std::string(10, 'd')));
  File.Flush();
  EXPECT_EQ(Peek(Path, 30000, 10), std::string(10, 'd'));
  EXPECT_EQ(File.GetSize(), 100000) << "buffered bytes never change the size";
  // Near the end there is no room for a buffer window: written at once.
  EXPECT_TRUE(File.Write(99990, std::string(10, 'e')));
  EXPECT_EQ(Peek(Path, 99990, 10), std::string(10, 'e'));
}

TEST_F(FileTest, AppendingWritesGrowTheFileAtOnce) {
  const std::string Path = Make(100);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  // A write that starts at the end grows the file on disk at once. stat sees 150 with no flush in
  // between.
  EXPECT_TRUE(File.Write(100, std::string(50, 'z')));
  EXPECT_EQ(File.GetSize(), 150);
  struct stat Status {};
  ASSERT_EQ(stat(Path.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_size, 150);
  EXPECT_TRUE(File.Write("!", 1)); // the position followed the write
  EXPECT_EQ(File.GetSize(), 151);
  EXPECT_TRUE(File.Write(200, "hole", 4)); // the system fills the hole
  EXPECT_EQ(File.GetSize(), 204);
  // Bytes 151..199 of the hole read back as zeros.
  EXPECT_EQ(File.ReadString(151, 49), std::string(49, '\0'));
}

TEST_F(FileTest, ACacheFilledBesidePendingBytesNeverServesOldBytes) {
  const std::string Path = Make(100000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_TRUE(File.Write(2000, std::string(100, 'n'))); // pending at 2000
  // [1000, 1010] does not meet the buffer window, but the refilled cache
  // 1000..2023 reaches into the pending bytes.
  EXPECT_EQ(ReadAt(File, 1000, 10), MContents.substr(1000, 10));
  EXPECT_TRUE(File.Write(50000, std::string(10, 'o'))); // flushes the buffer elsewhere
  // The n bytes reached the disk when the write at 50000 flushed the buffer. The read at 2000 must
  // return them, not the pattern kept in the cache filled at 1000.
  EXPECT_EQ(ReadAt(File, 2000, 20), std::string(20, 'n'));
}

TEST_F(FileTest, AFailedReadLeavesNeitherACacheNorAMovedPosition) {
  const std::string Path = Make(5000);
  TFile File(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE);
  File.SetPosition(5);
  char Buffer[10];
  // Only the system read fails. The check below shows the failed call kept no cache and did not
  // move the position.
  Platform::Testing::InjectFileFailure(TFileService::Read, EIO);
  ExpectFileError([&] { File.Read(Buffer, 10); }, Path, std::strerror(EIO));
  Platform::Testing::ClearFileFailures();
  // Changes the disk behind the object. A cache left by the failed read would hide these bytes.
  Poke(Path, 0, "0123456789ABCDEFGHIJ");
  File.Read(Buffer, 10);
  // "56789ABCDE" is bytes 5..14 of the poked text, so the read started at 5: the failed read did
  // not advance the position to 15.
  EXPECT_EQ(std::string(Buffer, 10), "56789ABCDE");
}

TEST_F(FileTest, SetSizeCutsAndGrowsAndKeepsThePositionInside) {
  const std::string Path = Make(50000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_TRUE(File.Write(20000, "pending", 7));
  EXPECT_EQ(ReadAt(File, 40000, 10), MContents.substr(40000, 10)); // position 40010
  // The pending bytes at 20000 lie below the cut and are written first. The position 40010, now
  // past the end, is moved to 25000.
  EXPECT_TRUE(File.SetSize(25000));
  EXPECT_EQ(File.GetSize(), 25000);
  EXPECT_EQ(Peek(Path, 20000, 7), "pending") << "the buffer was written before the cut";
  EXPECT_TRUE(File.Write("+", 1)) << "the position moved to the new end";
  EXPECT_EQ(File.GetSize(), 25001);
  // Growing from 25001 to 30000 fills bytes 25001..29999 with zeros, as the next read shows.
  EXPECT_TRUE(File.SetSize(30000));
  EXPECT_EQ(File.ReadString(25001, 4999), std::string(4999, '\0'));
  // Setting the size the file already has succeeds and changes nothing.
  EXPECT_TRUE(File.SetSize(30000));
  EXPECT_TRUE(File.SetSize(0));
  EXPECT_EQ(ReadWholeFile(Path), "");
}

TEST_F(FileTest, ACutIntoTheCacheWindowEmptiesIt) {
  const std::string Path = Make(3000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_EQ(ReadAt(File, 1000, 10), MContents.substr(1000, 10)); // caches 1000..2023
  // The cut at 1500 falls inside the cached 1000..2023, so the cache is emptied before the
  // regrowth to 3000 writes zeros at 1500..2999.
  EXPECT_TRUE(File.SetSize(1500));
  EXPECT_TRUE(File.SetSize(3000));
  // Bytes 1400..1499 keep the pattern and 1500..1599 are zeros. A cache kept across the cut would
  // have returned pattern bytes there.
  EXPECT_EQ(ReadAt(File, 1400, 200), MContents.substr(1400, 100) + std::string(100, '\0'));
}

TEST_F(FileTest, InsertOpensAGapThatKeepsTheOldBytes) {
  const std::string Path = Make(3000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_EQ(ReadAt(File, 1000, 10), MContents.substr(1000, 10));
  EXPECT_TRUE(File.Write(20, "new", 3));
  // The pending "new" at 20 and the cached 1000..2023 both lie after 10 and must move with the
  // inserted 100 bytes.
  EXPECT_TRUE(File.Insert(10, 100));
  EXPECT_EQ(File.GetSize(), 3100);
  EXPECT_TRUE(File.Write("G", 1)) << "the position is at the gap";
  // Expected follows the same steps: "new" at 20, then the gap at 10..109 holding the old bytes
  // 10..109 with everything from old 10 onward shifted to 110, then G at 10. So "new" appears at
  // 20 and at 120.
  std::string Expected = MContents;
  Expected.replace(20, 3, "new");
  Expected = Expected.substr(0, 110) + Expected.substr(10);
  Expected[10] = 'G';
  EXPECT_EQ(File.ReadString(0, 3100), Expected);
  EXPECT_TRUE(File.Insert(3100, 5)) << "at the end it only grows";
  EXPECT_EQ(File.GetSize(), 3105);
}

TEST_F(FileTest, EraseClosesTheRangeAndMovesToTheNewEnd) {
  const std::string Path = Make(3000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_EQ(ReadAt(File, 2000, 10), MContents.substr(2000, 10));
  // Removes 100..999. The 2000 bytes that follow move down, giving size 2100.
  File.Erase(100, 900);
  EXPECT_EQ(File.GetSize(), 2100);
  EXPECT_EQ(File.ReadString(0, 2100), MContents.substr(0, 100) + MContents.substr(1000));
  // Into a string that held more, and then less.
  std::string Text(3000, 'x');
  // The 3000-character string comes back exactly 20 long, so ReadString resizes its target rather
  // than writing only the front.
  File.ReadString(90, 20, Text);
  EXPECT_EQ(Text, MContents.substr(90, 10) + MContents.substr(1000, 10));
  File.ReadString(0, 2100, Text);
  EXPECT_EQ(Text, MContents.substr(0, 100) + MContents.substr(1000));
  // The erased range reaches the end, so only the size drops. The position moves to the new end
  // 2000, where "end" is appended.
  File.Erase(2000, 100);
  EXPECT_EQ(File.GetSize(), 2000);
  EXPECT_TRUE(File.Write("end", 3));
  EXPECT_EQ(File.GetSize(), 2003);
}

TEST_F(FileTest, CopyMovesOverlappingRangesOfThreeChunksInBothDirections) {
  const std::int64_t From = 1000, n = 5 * MiB;
  const std::string Path = Make(static_cast<size_t>(From + n + 1000));
  // Shifts of +1 and -1 make the source and destination overlap by all but one byte, once in each
  // direction.
  for (std::int64_t Shift : {1, -1}) {
    SCOPED_TRACE(Shift);
    // Each round starts from the original contents, because the previous round changed the file.
    WriteWholeFile(Path, MContents);
    {
      TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      File.Copy(From, From + Shift, n);
      EXPECT_TRUE(File.Write("$", 1)) << "the position is at the end";
    }
    std::string Expected = MContents;
    Expected.replace(static_cast<size_t>(From + Shift), static_cast<size_t>(n),
                     MContents.substr(static_cast<size_t>(From), static_cast<size_t>(n)));
    // EXPECT_TRUE on == keeps gtest from printing two multi-megabyte strings when they differ.
    EXPECT_TRUE(ReadWholeFile(Path) == Expected + "$");
  }
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  // Copying a range onto itself still leaves the position at the end. The # is appended, so the
  // size is the earlier size plus the $ and the #.
  File.Copy(5, 5, 10);
  EXPECT_TRUE(File.Write("#", 1));
  EXPECT_EQ(File.GetSize(), From + n + 1000 + 2);
}

TEST_F(FileTest, ALockedObjectRefusesReadsAndWritesButNotItsBookkeeping) {
  const std::string Path = Make(100);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  File.Unlock(0); // unlocking an unlocked object with key 0 does nothing
  // A nonzero key is required to unlock. Lock raises while a key is out.
  const int Key = File.Lock();
  EXPECT_NE(Key, 0);
  ExpectFileError([&] { File.Lock(); }, Path, "The file is already locked.");
  const std::string ReadLocked = "The file object cannot be read from because it is locked.";
  const std::string WriteLocked = "The file object cannot be written to because it is locked.";
  char Buffer[4];
  ExpectFileError([&] { File.Read(0, Buffer, 1); }, Path, ReadLocked);
  ExpectFileError([&] { File.ReadString(0, 1); }, Path, ReadLocked);
  ExpectFileError([&] { File.Write(0, "x", 1).Ignore(); }, Path, WriteLocked);
  ExpectFileError([&] { File.SetSize(0).Ignore(); }, Path, WriteLocked);
  ExpectFileError([&] { File.Insert(0, 1).Ignore(); }, Path, WriteLocked);
  ExpectFileError([&] { File.Erase(0, 1); }, Path, WriteLocked);
  ExpectFileError([&] { File.Copy(0, 1, 1); }, Path, WriteLocked);
  // Flush, SetPosition and GetSize still work while locked.
  File.Flush();
  File.SetPosition(50);
  EXPECT_EQ(File.GetSize(), 100);
  ExpectFileError([&] { File.Unlock(Key + 1); }, Path, "Keys doesn't match.");
  File.Unlock(Key);
  // The position 50 set while locked is kept, so this reads byte 50.
  File.Read(Buffer, 1);
  EXPECT_EQ(Buffer[0], MContents[50]);
  // Over 2000 lock and unlock rounds no key handed out is 0.
  for (int Round = 0; Round < 2000; ++Round) {
    const int Next = File.Lock();
    ASSERT_NE(Next, 0);
    File.Unlock(Next);
  }
}

TEST_F(FileTest, AReadOnlyFileOpensForReadingOnly) {
  const std::string Path = Make(10);
  ASSERT_TRUE(Platform::SetReadOnly(Path, true));
  // Both write modes are refused at the open with the read-only error, not with a system error.
  ExpectReadOnlyError([&] { TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE); });
  ExpectReadOnlyError([&] { TFile File(Path, TFile::OPEN_WRITE, TFile::SHARE_NONE); });
  TFile File(Path, TFile::OPEN_READ, TFile::SHARE_READ);
  // A file that is read-only on disk raises the read-only error here, not the message for an
  // object opened in READ mode.
  ExpectReadOnlyError([&] { File.Write(0, "x", 1).Ignore(); });
  ExpectReadOnlyError([&] { File.SetSize(0).Ignore(); });
  EXPECT_EQ(File.ReadString(0, 10), MContents);
}

TEST_F(FileTest, SharingConflictsFailInThisProcessAndAcrossProcesses) {
  const std::string Path = Make(10);
  const std::string Busy = std::strerror(Platform::SHARING_VIOLATION);
  {
    // Two readers that both share reading coexist. A writer is refused because they share only
    // reading.
    TFile Readers(Path, TFile::OPEN_READ, TFile::SHARE_READ);
    TFile SecondReader(Path, TFile::OPEN_READ, TFile::SHARE_READ);
    ExpectFileError([&] { TFile Writer(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_READ_WRITE); },
                    Path, Busy);
  }
  {
    TestSupport::TOtherProcess Other([&] {
      try {
        // The object is never deleted, so the child keeps the file open with SHARE_NONE until it
        // ends.
        new TFile(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE); // held until the child ends
        return true;
      } catch (...) {
        return false;
      }
    });
    ASSERT_TRUE(Other.BodySucceeded());
    // The sharing check reaches across processes: the parent is refused while the child holds the
    // file.
    ExpectFileError([&] { TFile File(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE); }, Path,
                    Busy);
    Other.Release();
  }
  // Once the child has ended, an exclusive open succeeds.
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_EQ(File.GetSize(), 10);
}

TEST_F(FileTest, AFailedFlushRaisesAndKeepsTheBytesWhileTheDestructorStaysQuiet) {
  const std::string Path = Make(50000);
  {
    TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
    EXPECT_TRUE(File.Write(100, "kept", 4));
    Platform::Testing::InjectFileFailure(TFileService::Write, ENOSPC);
    ExpectFileError([&] { File.Flush(); }, Path, std::strerror(ENOSPC));
    // Reading the range of the pending bytes tries the flush first and raises the same error. This
    // shows the bytes are still held.
    ExpectFileError([&] { File.ReadString(100, 4); }, Path, std::strerror(ENOSPC));
    Platform::Testing::ClearFileFailures();
    // With the failure cleared the same bytes are written, so a failed flush lost nothing.
    File.Flush();
    EXPECT_EQ(Peek(Path, 100, 4), "kept");
    EXPECT_TRUE(File.Write(200, "lost", 4));
    Platform::Testing::InjectFileFailure(TFileService::Write, EIO);
  } // the destructor's flush fails without throwing
  // The destructor's failed flush leaves the disk with the old pattern at 200..203.
  EXPECT_EQ(Peek(Path, 200, 4), MContents.substr(200, 4));

  // Nor does it overwrite the record of an exception on its way out.
  try {
    TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
    EXPECT_TRUE(File.Write(300, "lost", 4));
    Platform::Testing::InjectFileFailure(TFileService::Write, EIO);
    // An unlock with a key other than 0 on an unlocked object is expected to raise. Unwinding then
    // runs the destructor, whose failing flush must leave the recorded exception as this one.
    File.Unlock(1);
  } catch (const EFileError& Error) {
    EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetMessage(), Error.what());
    EXPECT_EQ(Exceptions::GetLastExceptionMessage(), Error.what());
  }
}

TEST_F(FileTest, TheDestructorWritesWhatIsStillInTheBuffer) {
  const std::string Path = Make(100000);
  {
    TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
    EXPECT_TRUE(File.Write(5000, "abc", 3));
    // The position follows the first write to 5003, so "de" joins the pending run and 5000..5004
    // stay unwritten until the destructor.
    EXPECT_TRUE(File.Write("de", 2));
    EXPECT_EQ(Peek(Path, 5000, 5), MContents.substr(5000, 5)) << "still pending";
  }
  EXPECT_EQ(Peek(Path, 5000, 5), "abcde");
  // Writing the pending bytes inside the file does not change its size.
  EXPECT_EQ(ReadWholeFile(Path).size(), 100000u);
}

TEST_F(FileTest, AFileThatLostItsLastNameReportsTheLossOnWritesAndFlush) {
  const std::string Other = MFolder / "other.bin";
  struct TCase {
    const char* Name;
    std::function<void(const std::string& Path)> Change; // what another program does
    bool Lost;
  };
  // In the first two cases no name reaches the open file anymore. In the last two the file keeps a
  // name, so writes must still land in it.
  const TCase Cases[] = {
      {"removed", [](const std::string& Path) { unlink(Path.c_str()); }, true},
      {"replaced",
       [&](const std::string& Path) {
         WriteWholeFile(Other, "new");
         rename(Other.c_str(), Path.c_str());
       },
       true},
      {"moved", [&](const std::string& Path) { rename(Path.c_str(), Other.c_str()); }, false},
      {"second name kept",
       [&](const std::string& Path) {
         link(Path.c_str(), Other.c_str());
         unlink(Path.c_str());
       },
       false},
  };
  const std::string Lost =
      "The file was deleted or replaced while it was open, so what was written to it is lost.";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Clears the name left by the previous round, so link and rename find Other free.
    unlink(Other.c_str());
    const std::string Path = Make(100000);
    {
      TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      EXPECT_TRUE(File.Write(100, "kept", 4)); // pending in the buffer
      Case.Change(Path);
      if (Case.Lost) {
        ExpectFileError([&] { File.Flush(); }, Path, Lost);
        // Appending at the end is a direct write. It reports the loss by a false result with errno
        // ENOENT rather than raising, and leaves the size at 100000.
        EXPECT_FALSE(File.Write(100000, std::string(10000, 'x'))) << "a direct write";
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(File.GetSize(), 100000);
        ExpectFileError([&] { File.Flush(); }, Path, Lost);
        ExpectFileError([&] { File.Sync(); }, Path, Lost);
        // With the number of the direct write's failure.
        try {
          File.Flush();
          ADD_FAILURE() << "the flush did not fail";
        } catch (const EFileError& Error) {
          EXPECT_EQ(Error.GetSystemError(), ENOENT);
        }
      } else {
        // The file still has a name, so the pending bytes and the appended 10000 bytes reach it
        // through Other.
        File.Flush();
        EXPECT_TRUE(File.Write(100000, std::string(10000, 'x')));
        File.Sync();
      }
    }
    if (Case.Lost) {
      // Nothing appears at the name, and a file put there stays as it is.
      EXPECT_EQ(Platform::Exists(Path), std::string(Case.Name) == "replaced");
      if (Platform::Exists(Path)) {
        EXPECT_EQ(ReadWholeFile(Path), "new");
      }
    } else {
      EXPECT_EQ(Peek(Other, 100, 4), "kept");
      // 100000 original bytes plus the 10000 appended make 110000.
      EXPECT_EQ(ReadWholeFile(Other).size(), 110000u);
    }
  }
  // A file opened for reading only loses nothing.
  const std::string Path = Make(10);
  TFile Reader(Path, TFile::OPEN_READ, TFile::SHARE_READ_WRITE);
  // With the name gone, an object that only reads has nothing to lose: Flush does not raise and
  // the bytes stay readable.
  unlink(Path.c_str());
  Reader.Flush();
  EXPECT_EQ(Reader.ReadString(0, 10), MContents);
}

TEST_F(FileTest, AShortDirectWriteCutsTheFileBackAndKeepsThePosition) {
  const std::string Path = Make(100);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  Platform::Testing::InjectFileFailure(TFileService::Write, EIO);
  // 90 + 9000 runs past the end of 100 bytes, so the write is direct. When it fails the file is
  // cut back to its old size.
  EXPECT_FALSE(File.Write(90, std::string(9000, 'x')));
  EXPECT_EQ(File.GetSize(), 100);
  Platform::Testing::ClearFileFailures();
  struct stat Status {};
  ASSERT_EQ(stat(Path.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_size, 100);
  EXPECT_TRUE(File.Write("y", 1)) << "the position stayed at 90";
  // Bytes 88 and 89 keep the pattern, 90 is the y written at the kept position, and 91 keeps the
  // pattern.
  EXPECT_EQ(File.ReadString(88, 4), MContents.substr(88, 2) + "y" + MContents.substr(91, 1));
}

TEST_F(FileTest, AFullDiskRefusesGrowthWithSizeAndPositionUnchanged_Injected) {
  const std::string Path = Make(1000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  File.SetPosition(500);
  Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
  // Each of the three growing calls fails by its result rather than raising. The size and the
  // bytes stay as they were.
  EXPECT_FALSE(File.SetSize(1 << 20));
  EXPECT_FALSE(File.Insert(10, 100));
  EXPECT_FALSE(File.Write(900, std::string(200, 'x')));
  EXPECT_EQ(File.GetSize(), 1000);
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(ReadAt(File, 0, 1000), MContents);
}

// The reason of a failure travels with it: in the result of a call that
// reports by its result, in the exception of one that raises.
TEST_F(FileTest, TheSystemsReasonTravelsWithTheFailure) {
  const std::string Path = Make(1000);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  struct TCase {
    TFileService Service;
    int Error;
    std::function<TResult<void>()> Call;
  };
  // Every case grows the file. A Grow failure is met while room is made, and a Write failure while
  // the 20000 bytes are written past the end.
  const TCase Cases[] = {
      {TFileService::Grow, ENOSPC, [&] { return File.Write(900, std::string(20000, 'x')); }},
      {TFileService::Grow, EDQUOT, [&] { return File.SetSize(1 << 20); }},
      {TFileService::Grow, EFBIG, [&] { return File.Insert(10, 100); }},
      {TFileService::Write, EIO, [&] { return File.Write(900, std::string(20000, 'x')); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Error);
    Platform::Testing::InjectFileFailure(Case.Service, Case.Error);
    const TResult<void> Result = Case.Call();
    Platform::Testing::ClearFileFailures();
    ASSERT_FALSE(Result);
    // The errno the system gave is carried unchanged in the result.
    EXPECT_EQ(Result.Reason().Code(), Case.Error);
  }
  Platform::Testing::InjectFileFailure(TFileService::Sync, EIO);
  try {
    File.Sync();
    ADD_FAILURE() << "no exception";
  } catch (const EFileError& Error) {
    EXPECT_EQ(Error.GetSystemError(), EIO);
  }
  Platform::Testing::ClearFileFailures();
  try {
    TFile Missing(MFolder / "missing.bin", TFile::OPEN_READ, TFile::SHARE_READ);
    ADD_FAILURE() << "no exception";
  } catch (const EFileError& Error) {
    EXPECT_EQ(Error.GetSystemError(), ENOENT);
  }
  try {
    File.SetPosition(5000);
    ADD_FAILURE() << "no exception";
  } catch (const EFileError& Error) {
    // A refusal found by the object's own checks carries 0 as its system error.
    EXPECT_EQ(Error.GetSystemError(), 0) << "no failure of the system";
  }
}

TEST_F(FileTest, AFullDiskRefusesGrowthWithSizeAndPositionUnchanged_SmallDisk) {
  const std::string Mount = MFolder / "disk";
  ASSERT_EQ(mkdir(Mount.c_str(), 0700), 0);
  // A 1 MiB disk cannot take a file of 2 MiB, nor 1 MiB more on top of the 300000 bytes already
  // there.
  TestSupport::TSmallDisk Disk(Mount, 1 << 20);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason() << " (the injected variant covers the path)";
  const std::string Path = Mount + "/file.bin";
  const std::string Contents = Pattern(300000);
  WriteWholeFile(Path, Contents);
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  EXPECT_FALSE(File.SetSize(2 * MiB));
  EXPECT_FALSE(File.Insert(1000, MiB));
  EXPECT_FALSE(File.Write(300000, std::string(MiB, 'x')));
  EXPECT_EQ(File.GetSize(), 300000);
  // Reading all 300000 bytes leaves the position at the end, where the following write appends.
  EXPECT_EQ(ReadAt(File, 0, 300000), Contents);
  EXPECT_TRUE(File.Write("end", 3)) << "the position stayed where the read left it";
  EXPECT_EQ(File.GetSize(), 300003);
  // 1000 more bytes still fit on the disk, and the old contents move up behind them.
  EXPECT_TRUE(File.Insert(0, 1000)) << "what fits is still done";
  EXPECT_EQ(File.ReadString(1000, 300000), Contents);
}

TEST_F(FileTest, AnAppendNeverCutsWhatAnotherHolderAppendedMeanwhile) {
  const std::string Path = Make(100);
  TFile First(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_READ_WRITE);
  TFile Second(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_READ_WRITE);
  EXPECT_TRUE(Second.Write(100, std::string(100, 's')));
  // First still takes the size as 100, so it writes at 100..149. The file keeps 200 bytes, with
  // Second's s at 150..199.
  EXPECT_TRUE(First.Write(100, std::string(50, 'f'))); // First still thinks the size is 100
  EXPECT_EQ(First.GetSize(), 200);
  EXPECT_EQ(ReadWholeFile(Path), MContents + std::string(50, 'f') + std::string(50, 's'));
}

// A copy from file to file takes what the objects hold: bytes still pending
// in the source's buffer go along, and the destination's cache of its old
// bytes is not served afterwards. A copy past the destination's end grows it
// with the room reserved first; the pieces reported add up to the copy.
TEST_F(FileTest, ACopyBetweenFilesTakesPendingBytesAndLeavesNoStaleCache) {
  for (const bool Kernel : {true, false}) {
    SCOPED_TRACE(Kernel ? "kernel" : "buffer");
    // Runs the same copy once through the kernel copy path and once with it reported unsupported,
    // so the buffer path is also checked.
    Platform::Testing::SetKernelCopyUnsupported(!Kernel);
    // 5 * MiB + 3 is not a multiple of 2 * MiB, so the last piece is a partial one.
    const std::string From = Make(5 * MiB + 3, "from.bin");
    const std::string To = MFolder / "to.bin";
    WriteWholeFile(To, std::string(100, 'o'));
    {
      TFile Source(From, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      TFile Destination(To, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      ASSERT_TRUE(Source.Write(10, "pending", 7));
      MContents.replace(10, 7, "pending");
      char Old[4] = {};
      // Reads destination bytes 50..53, the o bytes that the copy will replace.
      Destination.Read(50, Old, 4); // now in the cache
      std::vector<std::int64_t> Pieces;
      ASSERT_TRUE(FileUtils::CopyFileData(Source, 0, Destination, 50, Source.GetSize(),
                                          [&](std::int64_t Piece) { Pieces.push_back(Piece); }));
      EXPECT_EQ(Destination.GetSize(), 50 + Source.GetSize());
      char New[4] = {};
      Destination.Read(50, New, 4);
      // The copy's first bytes show at 50, not the cached o bytes.
      EXPECT_EQ(std::string(New, 4), MContents.substr(0, 4));
      std::int64_t Sum = 0;
      for (const std::int64_t Piece : Pieces) {
        EXPECT_LE(Piece, 2 * MiB);
        Sum += Piece;
      }
      EXPECT_EQ(Sum, Source.GetSize());
      // Starting at 1 with the full size needs one byte past the source end, so the copy is
      // refused with the source's name.
      ExpectFileError(
          [&] { FileUtils::CopyFileData(Source, 1, Destination, 0, Source.GetSize()).Ignore(); },
          From, "Tried to read past end of file.");
    }
    EXPECT_TRUE(ReadWholeFile(To) == std::string(50, 'o') + MContents);
    Platform::Testing::ClearFileFailures();
  }
}

// A destination that cannot take the copy reports the system's reason and
// keeps the size it had.
TEST_F(FileTest, ACopyOntoAFullDiskTellsWhy) {
  const std::string From = Make(3 * MiB, "from.bin");
  TFile Source(From, TFile::OPEN_READ, TFile::SHARE_READ);
  TFile Destination(MFolder / "to.bin", TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  // A failure while making room and one while writing both come back as a disk-full reason.
  for (const TFileService Service : {TFileService::Grow, TFileService::Write}) {
    Platform::Testing::InjectFileFailure(Service, ENOSPC);
    const TResult<void> Copied =
        FileUtils::CopyFileData(Source, 0, Destination, 0, Source.GetSize());
    ASSERT_FALSE(Copied);
    EXPECT_TRUE(Copied.Reason().IsDiskFull());
    Platform::Testing::ClearFileFailures();
  }
  // With the failures cleared the same copy succeeds into the empty destination.
  EXPECT_TRUE(FileUtils::CopyFileData(Source, 0, Destination, 0, Source.GetSize()));
  EXPECT_EQ(Destination.GetSize(), 3 * MiB);
}
