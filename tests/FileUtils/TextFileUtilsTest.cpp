/*
 * Checks TFileLineReader, which scans a file for line breaks when it is built and later reads
 * single lines back from the positions it found. The cases cover how a line ends, a carriage
 * return and line feed that straddle a 262144-byte mark, the buffer form of GetLine with its zero
 * byte, fatal asserts for line numbers outside the file, a file that shrank after the scan, and a
 * file that is missing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;
using TextFileUtils::TFileLineReader;
using TextFileUtils::TLinePosition;

namespace {

struct TLinesCase {
  std::string Contents;
  // Each pair gives a line's start offset in Contents and its length without the line end, so the
  // expected text is Contents.substr(start, length).
  std::vector<std::pair<std::int64_t, std::int64_t>> Lines; // start, length
};

class TLevelRecorder : public Progress::ALevelChangedEvent {
public:
  void OnLevelChanged(Progress::TProgress& Progress, std::uint32_t Level) override {
    // This recorder is added to the text handler, so it collects the title each level is given.
    Texts.push_back(Progress.GetLevel(Level).Text);
  }
  std::vector<std::string> Texts;
};

} // namespace

TEST(FileLineReader, LinesEndAtALineFeedWithOrWithoutACarriageReturn) {
  // A line feed ends a line, and a carriage return just before it is dropped; a lone carriage
  // return stays in the line. A final line feed does not start another line, so "a\n\n" gives "a"
  // and an empty line at offset 2, while an empty file still has one empty line.
  const TLinesCase Cases[] = {
      {"a\r\nb\n", {{0, 1}, {3, 1}}},
      {"a\rb", {{0, 3}}},
      {"a\r", {{0, 2}}},
      {"a\n\n", {{0, 1}, {2, 0}}},
      {"\r\n", {{0, 0}}},
      {"", {{0, 0}}},
      {"\n", {{0, 0}}},
      {"one\ntwo", {{0, 3}, {4, 3}}},
      {"\r\r\n", {{0, 1}}},
  };
  TScratchFolder Folder;
  for (const TLinesCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Contents));
    WriteWholeFile(Folder / "lines.txt", Case.Contents);
    TFileLineReader Reader(Folder / "lines.txt", Memory::TShared<Progress::TProgress>());
    ASSERT_EQ(Reader.GetLineCount(), static_cast<std::int64_t>(Case.Lines.size()));
    std::int64_t Max = 0;
    for (std::size_t Index = 0; Index < Case.Lines.size(); ++Index) {
      const auto [Start, Length] = Case.Lines[Index];
      EXPECT_EQ(Reader.GetLineLength(Index), Length);
      EXPECT_EQ(Reader.GetLine(Index), Case.Contents.substr(Start, Length));
      Max = std::max(Max, Length);
    }
    EXPECT_EQ(Reader.GetMaxLineLength(), Max);
  }
}

TEST(FileLineReader, ACarriageReturnAndLineFeedSplitBetweenChunksAreOneLineEnd) {
  TScratchFolder Folder;
  std::string Contents(262144 + 10, 'x');
  // The carriage return and line feed sit on each side of the 262144-byte mark. They must still
  // count as one line end, giving a first line of 262143 bytes.
  Contents[262143] = '\r';
  Contents[262144] = '\n';
  Contents[100] = '\0'; // bytes are bytes
  WriteWholeFile(Folder / "big.txt", Contents);
  Memory::TShared<Progress::TProgress> Progress;
  TLevelRecorder Begun;
  Progress->TextChangedHandler().Add(Begun);
  TFileLineReader Reader(Folder / "big.txt", Progress);
  ASSERT_EQ(Reader.GetLineCount(), 2);
  EXPECT_EQ(Reader.GetLineLength(0), 262143);
  EXPECT_EQ(Reader.GetLine(0), Contents.substr(0, 262143));
  // The 9 bytes after the line feed form the second line.
  EXPECT_EQ(Reader.GetLine(1), std::string(9, 'x'));
  EXPECT_EQ(Reader.GetMaxLineLength(), 262143);
  EXPECT_EQ(Reader.GetFileName().GetFileName(), Folder / "big.txt");
  // Scanning sets the level's text once, so exactly one title is recorded.
  ASSERT_EQ(Begun.Texts.size(), 1u);
  EXPECT_EQ(Begun.Texts[0], "Finding the line breaks in the file " + Folder / "big.txt");
  EXPECT_FALSE(Progress->InProgress());
}

TEST(FileLineReader, TheBufferFormAddsAZeroByte) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "lines.txt", "first\n\nlast");
  TFileLineReader Reader(Folder / "lines.txt", Memory::TShared<Progress::TProgress>());
  // The buffer holds the longest line plus its zero byte, which is the size the buffer form needs.
  std::vector<char> Buffer(Reader.GetMaxLineLength() + 1, '#');
  // GetLine returns the line's length and writes the zero byte after the text.
  EXPECT_EQ(Reader.GetLine(0, Buffer.data()), 5);
  EXPECT_STREQ(Buffer.data(), "first");
  Buffer.assign(Buffer.size(), '#');
  EXPECT_EQ(Reader.GetLine(1, Buffer.data()), 0);
  EXPECT_EQ(Buffer[0], '\0');
  EXPECT_EQ(Buffer[1], '#') << "only the zero byte is written";
  EXPECT_EQ(Reader.GetLine(2, Buffer.data()), 4);
  EXPECT_STREQ(Buffer.data(), "last");
}

TEST(FileLineReader, LineNumbersOutsideTheFileAreFatal) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "lines.txt", "a\nb\n");
  TFileLineReader Reader(Folder / "lines.txt", Memory::TShared<Progress::TProgress>());
  char Buffer[4];
  struct TCase {
    std::function<void()> Statement;
    const char* Condition;
  };
  const TCase Cases[] = {
      {[&] { Reader.GetLine(Reader.GetLineCount()); }, "LineNumber<MLinePositions.size()"},
      {[&] { Reader.GetLine(-1); }, "LineNumber>=0"},
      {[&] { Reader.GetLineLength(2); }, "LineNumber<MLinePositions.size()"},
      {[&] { Reader.GetLine(5, Buffer); }, "LineNumber<MLinePositions.size()"},
      {[&] { Reader.GetLine(0, nullptr); }, "Buffer!=NULL"},
  };
  for (const TCase& Case : Cases) {
    EXPECT_FATAL(Case.Statement());
    // Each bad call must stop at an assert whose condition matches exactly.
    EXPECT_EQ(TestSupport::LastFatalCall().Hook, "_assert");
    EXPECT_EQ(TestSupport::LastFatalCall().Condition, Case.Condition);
    EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/FileUtils/TextFileUtils");
  }
}

TEST(FileLineReader, AFileThatShrankAfterTheScanReportsTheMissingBytes) {
  TScratchFolder Folder;
  const std::string Path = Folder / "lines.txt";
  WriteWholeFile(Path, "first line\nsecond line\n");
  TFileLineReader Reader(Path, Memory::TShared<Progress::TProgress>());
  ASSERT_EQ(truncate(Path.c_str(), 12), 0); // another program cuts it
  EXPECT_EQ(Reader.GetLine(0), "first line");
  try {
    Reader.GetLine(1);
    ADD_FAILURE() << "no error";
  } catch (const FileUtils::EFileError& Error) {
    EXPECT_EQ(std::string(Error.what()),
              "Error occured using the file \"" + Path + "\". Tried to read past end of file.");
  }
}

TEST(FileLineReader, AMissingFileIsTheFilesError) {
  TScratchFolder Folder;
  // The constructor opens the file and scans it at once, so a missing file throws while the reader
  // is being built.
  EXPECT_THROW(TFileLineReader(Folder / "missing.txt", Memory::TShared<Progress::TProgress>()),
               FileUtils::EFileError);
}
