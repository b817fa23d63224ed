/*
 * Tests the reader of the binary language-text files and its helpers. TEXTS opens a file and
 * checks its header and section 0, then loads other sections on demand through pooled files; any
 * string it cannot give comes back as "**ERROR**". The pooled-file tests cover a pool that closes
 * an idle file when handles run out and reopens it on its next use, and they also cover the cursor
 * list. The fixture tests drive LoadLanguageFile, which picks the report's language file or the
 * English one and, on failure, ends the process with exit code 3 after a recorded message box.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Faultpost/Language.h"
#include "Faultpost/PFile.h"
#include "Faultpost/Texts.h"
#include "tests/Faultpost/ReporterFixture.h"

namespace {

using namespace ReporterTest;
using Faultpost::TEXTS;

// The string that TEXTS::Get and GetLanguageString return for every index or section the table
// cannot give.
const std::string Error = "**ERROR**";

// A file of three sections: section n holds the strings "n.0", "n.1", ...
BtxGen::TLanguageTexts ThreeSections() {
  // The fourth, empty section makes section 3 exist with no strings, so Get(0, 3) fails on the
  // index while Get(0, 4) fails on the section.
  return MakeTexts({{"0.0", "0.1", "0.2"}, {"1.0"}, {"2.0", "2.1"}, {}});
}

void SetByte(std::string& Bytes, std::size_t At, unsigned char Value) {
  // The cast keeps byte values above 127 intact in a std::string of char.
  Bytes[At] = static_cast<char>(Value);
}

TEST(LanguageTexts, TheBuildsFileHoldsTheTwelveStringsOfItsSource) {
  // The expected strings come from the parsed language source, so the test follows that source
  // rather than a copy of its strings.
  const BtxGen::TLanguageTexts Expected =
      BtxGen::ParseSource(ReadWholeFile(FAULTPOST_LANGUAGE_SOURCE));
  ASSERT_EQ(Expected.Sections.size(), 1u);
  ASSERT_EQ(Expected.Sections[0].size(), 12u);
  // The build's language file and its English file must both hold these strings, under version 3.
  for (const char* File : {FAULTPOST_LANGUAGE_FILE, FAULTPOST_ENGLISH_FILE}) {
    TEXTS Texts;
    Texts.Open(File);
    EXPECT_FALSE(Texts.GetError()) << File;
    EXPECT_FALSE(Texts.IsDamaged()) << File;
    EXPECT_EQ(Texts.GetVersion(), 3) << File;
    for (int Index = 0; Index < 12; ++Index)
      EXPECT_EQ(Texts.Get(Index), Expected.Sections[0][static_cast<std::size_t>(Index)]) << Index;
    // Index 12 is one past the twelve strings of section 0.
    EXPECT_EQ(Texts.Get(12), Error);
  }
}

TEST(LanguageTexts, SectionsLoadOnDemandAndOnlySectionZeroAndTheCurrentOneStay) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.btx";
  WriteLanguageFile(Path, ThreeSections());
  TEXTS Texts;
  Texts.Open(Path);
  // Get with one argument reads section 0, which is loaded at open.
  EXPECT_EQ(Texts.Get(1), std::string("0.1"));
  // Reading section 2 loads it from the file and makes it the current section.
  EXPECT_EQ(Texts.Get(1, 2), std::string("2.1"));
  // The file goes: what is loaded stays readable, nothing else loads.
  std::filesystem::remove(Path);
  // Section -1 stands for the current section, which Get(1, 2) made section 2.
  EXPECT_EQ(Texts.Get(0, -1), std::string("2.0")) << "section 2 became current";
  EXPECT_EQ(Texts.Get(2, 0), std::string("0.2")) << "section 0 stays loaded";
  EXPECT_EQ(Texts.Get(0, -1), std::string("2.0")) << "section 0 does not become current";
  EXPECT_EQ(Texts.Get(0, 1), Error) << "section 1 cannot load any more";
  EXPECT_EQ(Texts.Get(0, 2), Error) << "switching away freed section 2";
  EXPECT_EQ(Texts.Get(0, 0), std::string("0.0"));
  EXPECT_EQ(Faultpost::OpenFilePool().GetCount(), 0u) << "the file is held only while read";
}

TEST(LanguageTexts, StringsTheTableCannotGiveReadAsError) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.btx";
  WriteLanguageFile(Path, ThreeSections());
  TEXTS Texts;
  Texts.Open(Path);
  const struct {
    int Index;
    int Section;
    std::string Expected;
  } Cases[] = {
      {2, 0, "0.2"}, {3, 0, Error},    {4, 0, Error}, {-1, 0, Error}, {0, 3, Error},  {1, 3, Error},
      {0, 4, Error}, {0, 1000, Error}, {0, 1, "1.0"}, {1, 1, Error},  {0, -7, "1.0"},
  };
  // The cases run in order on one TEXTS, so each Get may change the current section. {0, 1} makes
  // section 1 current, and the later {0, -7} then gives "1.0", showing that any negative section
  // means the current one.
  for (const auto& Case : Cases)
    EXPECT_EQ(Texts.Get(Case.Index, Case.Section), Case.Expected)
        << Case.Index << " of section " << Case.Section;
}

TEST(LanguageTexts, OtherVersionsReadAsStoredWhateverTheIgnoredBytesHold) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.btx";
  // A version of -1 shows that a negative 16-bit version is read as stored; TEXTS accepts any
  // version and leaves the check to LoadLanguageFile.
  for (const std::int16_t Version : {2, 4, -1}) {
    std::string Bytes = BtxGen::BuildFile(MakeTexts({{"a"}}, Version));
    // Bytes 0 and 1 and bytes 4 to 43 get arbitrary values, while bytes 2 and 3 and everything
    // from byte 44 on stay as built; the file must still read the same.
    SetByte(Bytes, 0, 0xAB);
    SetByte(Bytes, 1, 0xCD);
    for (std::size_t At = 4; At < 44; ++At)
      SetByte(Bytes, At, static_cast<unsigned char>(At * 7));
    WriteWholeFile(Path, Bytes);
    TEXTS Texts;
    Texts.Open(Path);
    EXPECT_EQ(Texts.GetVersion(), Version);
    EXPECT_EQ(Texts.Get(0), std::string("a"));
  }
}

TEST(LanguageTexts, AMissingFileSetsTheErrorFlagAndVersionZero) {
  TScratchFolder Folder;
  TEXTS Texts;
  // A missing file is not damage: only GetError is set, and the table stays empty.
  Texts.Open(Folder / "Faultposteng.btx");
  EXPECT_TRUE(Texts.GetError());
  EXPECT_EQ(Texts.GetVersion(), 0);
  EXPECT_EQ(Texts.Get(0), Error);
}

// Each damage of a good file, and whether the file still gives its version.
TEST(LanguageTexts, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
  // Section 0 holds "first" and "second", and section 1 holds "other".
  const std::string Good = BtxGen::BuildFile(MakeTexts({{"first", "second"}, {"other"}}));
  // Header 46 bytes, directory 8, section 0 at 54: count, "first\0second\0".
  ASSERT_EQ(Good.size(), 54u + 2 + 13 + 2 + 6);
  struct TCase {
    const char* What;
    std::string Bytes;
    std::int16_t Version;
  };
  // Copies the good file and overwrites consecutive bytes from At with Values.
  auto Patched = [&](std::size_t At, std::initializer_list<unsigned char> Values) {
    std::string Bytes = Good;
    for (const unsigned char Value : Values)
      SetByte(Bytes, At++, Value);
    return Bytes;
  };
  // Cuts to 0 or 3 bytes leave no whole version and read as version 0, and every longer cut keeps
  // version 3. The patched cases change the section count at 44, section 0's directory entry at
  // 46, or section 0's string count at 54.
  const TCase Cases[] = {
      {"empty file", "", 0},
      {"cut in the version", Good.substr(0, 3), 0},
      {"cut in the unused bytes", Good.substr(0, 20), 3},
      {"cut in the section count", Good.substr(0, 45), 3},
      {"cut in the directory", Good.substr(0, 50), 3},
      {"cut before section 0", Good.substr(0, 54), 3},
      {"cut in a string", Good.substr(0, 60), 3},
      {"last string without its zero byte", Good.substr(0, 68), 3},
      {"no sections", Patched(44, {0, 0}), 3},
      {"negative section count", Patched(44, {0xFF, 0xFF}), 3},
      {"more sections than the file holds", Patched(44, {0xFF, 0x7F}), 3},
      {"section 0 beyond the end", Patched(46, {0xFF, 0xFF, 0xFF, 0xFF}), 3},
      {"section 0 in the middle of nowhere", Patched(46, {0x00, 0x00, 0x01, 0x00}), 3},
      {"negative string count", Patched(54, {0xFE, 0xFF}), 3},
      {"more strings than the section holds", Patched(54, {0xFF, 0x7F}), 3},
  };
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.btx";
  for (const TCase& Case : Cases) {
    WriteWholeFile(Path, Case.Bytes);
    TEXTS Texts;
    Texts.Open(Path);
    // Only a failed open sets the error flag, so a damaged file opens without it and is marked by
    // IsDamaged instead.
    EXPECT_FALSE(Texts.GetError()) << Case.What;
    EXPECT_TRUE(Texts.IsDamaged()) << Case.What;
    EXPECT_EQ(Texts.GetVersion(), Case.Version) << Case.What;
    // Section -1, the current one, is included, so no section at all may give a string.
    for (int Section = -1; Section < 3; ++Section)
      for (int Index = 0; Index < 3; ++Index)
        EXPECT_EQ(Texts.Get(Index, Section), Error) << Case.What;
  }
}

TEST(LanguageTexts, ADamagedLaterSectionOnlyLosesItsOwnStrings) {
  const std::string Good = BtxGen::BuildFile(MakeTexts({{"first"}, {"other", "last"}}));
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.btx";
  // Dropping the last byte removes the zero that ends "last", which damages section 1 only; open
  // checks section 0 alone, so IsDamaged stays false.
  WriteWholeFile(Path, Good.substr(0, Good.size() - 1));
  TEXTS Texts;
  Texts.Open(Path);
  EXPECT_FALSE(Texts.IsDamaged());
  EXPECT_EQ(Texts.Get(0), std::string("first"));
  // Section 1 fails only when it is loaded, and section 0 stays readable after that failure.
  EXPECT_EQ(Texts.Get(0, 1), Error);
  EXPECT_EQ(Texts.Get(0, 0), std::string("first"));
}

TEST(LanguageTexts, ReopeningReplacesTheTableAndForgetsTheOldVersion) {
  TScratchFolder Folder;
  WriteLanguageFile(Folder / "a.btx", MakeTexts({{"from a"}}, 3));
  // Two zero bytes are shorter than the version, so b.btx opens damaged with version 0.
  WriteWholeFile(Folder / "b.btx", std::string(2, '\0'));
  TEXTS Texts;
  Texts.Open(Folder / "a.btx");
  EXPECT_EQ(Texts.Get(0), std::string("from a"));
  // The second Open drops a.btx's table and its version 3, even though the new file fails.
  Texts.Open(Folder / "b.btx");
  EXPECT_EQ(Texts.GetVersion(), 0);
  EXPECT_EQ(Texts.Get(0), Error);
  // After Close, every Get gives the error string.
  Texts.Close();
  EXPECT_EQ(Texts.Get(0), Error);
}

TEST(PooledFiles, OneOpenPooledFileIsClosedOnDemandAndReopensOnItsNextUse) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "one", "first file");
  WriteWholeFile(Folder / "two", "second file");
  // The pool is process-wide and counts the open pooled files.
  auto& Pool = Faultpost::OpenFilePool();
  {
    Faultpost::BINFILE One;
    Faultpost::BINFILE Two;
    ASSERT_TRUE(One.Open((Folder / "one").c_str(), Faultpost::PFILE::ModeRead));
    ASSERT_TRUE(Two.Open((Folder / "two").c_str(), Faultpost::PFILE::ModeRead));
    EXPECT_EQ(Pool.GetCount(), 2u);
    char Buffer[6] = {};
    ASSERT_TRUE(One.Read(Buffer, 5));
    // Marking One busy leaves Two as the only file ReleaseOnePooled may close.
    One.SetBusy(true);
    Faultpost::PFILE::ReleaseOnePooled();
    EXPECT_TRUE(One.IsOpen()) << "a busy file is never closed by the pool";
    EXPECT_FALSE(Two.IsOpen());
    EXPECT_EQ(Pool.GetCount(), 1u);
    // Reading the closed Two reopens it at offset 0, not where it stood, and puts it back in the
    // pool.
    ASSERT_TRUE(Two.Read(Buffer, 6));
    EXPECT_EQ(std::string(Buffer, 6), "second") << "reopened from its start";
    EXPECT_TRUE(Two.IsOpen());
    EXPECT_EQ(Pool.GetCount(), 2u);
    // Opening the same file in the same mode again rewinds it.
    ASSERT_TRUE(One.Open((Folder / "one").c_str(), Faultpost::PFILE::ModeRead));
    EXPECT_EQ(One.Tell(), 0);
    // The repeated open of One keeps its single pool entry.
    EXPECT_EQ(Pool.GetCount(), 2u);
  }
  EXPECT_EQ(Pool.GetCount(), 0u) << "destroyed files leave the pool";
}

// With no handle left, a pooled file's open closes another pooled file and
// tries once more; a file outside the pool only fails.
TEST(PooledFiles, AnOpenWithoutAFreeHandleClosesAnotherPooledFileAndTriesOnceMore) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "one", "first file");
  WriteWholeFile(Folder / "two", "second file");
  Faultpost::BINFILE One;
  Faultpost::BINFILE Two;
  // PFILE(false) makes a file that does not belong to the pool.
  Faultpost::PFILE Outside(false);
  ASSERT_TRUE(One.Open((Folder / "one").c_str(), Faultpost::PFILE::ModeRead));
  // The lowest free handle becomes the limit: no further open succeeds until
  // a handle below it is closed.
  const int Lowest = dup(0);
  ASSERT_GE(Lowest, 0);
  close(Lowest);
  struct rlimit Old;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Old), 0);
  struct rlimit Few = Old;
  Few.rlim_cur = static_cast<rlim_t>(Lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &Few), 0);
  // All three results are taken before the old limit is restored, and the checks run afterwards
  // with handles to spare.
  const bool OutsideOpened = Outside.Open((Folder / "two").c_str(), Faultpost::PFILE::ModeRead);
  const bool OneStillOpen = One.IsOpen();
  // Two is pooled, so its failing open closes One, the pool's only other open file, and then
  // succeeds on the second try.
  const bool TwoOpened = Two.Open((Folder / "two").c_str(), Faultpost::PFILE::ModeRead);
  setrlimit(RLIMIT_NOFILE, &Old);
  EXPECT_FALSE(OutsideOpened);
  EXPECT_TRUE(OneStillOpen) << "a file outside the pool closes no other";
  EXPECT_TRUE(TwoOpened);
  EXPECT_FALSE(One.IsOpen()) << "the pool gave up its one open file";
  EXPECT_EQ(Faultpost::OpenFilePool().GetCount(), 1u);
  char Buffer[5] = {};
  ASSERT_TRUE(One.Read(Buffer, 5)) << "the closed file reopens on its next use";
  EXPECT_EQ(std::string(Buffer, 5), "first");
}

// An update opens the file as it stands, and makes it first when missing.
TEST(PooledFiles, AnUpdateCreatesAMissingFileAndKeepsAnExistingOne) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "kept", "kept bytes");
  Faultpost::BINFILE Kept;
  // ModeUpdate opens an existing file without truncating it, so its bytes can still be read.
  ASSERT_TRUE(Kept.Open((Folder / "kept").c_str(), Faultpost::PFILE::ModeUpdate));
  char Buffer[4] = {};
  ASSERT_TRUE(Kept.Read(Buffer, 4));
  EXPECT_EQ(std::string(Buffer, 4), "kept");

  Faultpost::BINFILE Made;
  ASSERT_TRUE(Made.Open((Folder / "made").c_str(), Faultpost::PFILE::ModeUpdate));
  EXPECT_TRUE(std::filesystem::is_regular_file(Folder / "made"));
  EXPECT_EQ(std::filesystem::file_size(Folder / "made"), 0u);
  // EOF from the first ReadByte shows that the new file is empty.
  EXPECT_EQ(Made.ReadByte(), EOF);

  // A missing folder makes no file and no stream.
  Faultpost::BINFILE Nowhere;
  EXPECT_FALSE(Nowhere.Open((Folder / "none/file").c_str(), Faultpost::PFILE::ModeUpdate));
}

TEST(PooledFiles, TheListKeepsItsCursorAsItsOperationsSay) {
  // The list holds pointers. RemoveCurrent hands the object back, which is why the test deletes C
  // and B itself. DeleteCurrent and Clear delete the object, which is why A, 4 and 5 are never
  // deleted here.
  Faultpost::LnkLst<int> List;
  // An empty list has no current node to remove or move from.
  EXPECT_EQ(List.RemoveCurrent(), nullptr);
  EXPECT_FALSE(List.Next());
  EXPECT_FALSE(List.Previous());
  int* A = new int(1);
  int* B = new int(2);
  int* C = new int(3);
  List.Append(A);
  EXPECT_EQ(List.GetCurrent(), A) << "the first node becomes current";
  List.Append(B);
  List.Append(C);
  EXPECT_EQ(List.GetCurrent(), A);
  ASSERT_TRUE(List.Next());
  EXPECT_EQ(List.GetCurrent(), B);
  ASSERT_TRUE(List.Previous());
  EXPECT_EQ(List.GetCurrent(), A);
  // Previous fails at the head.
  EXPECT_FALSE(List.Previous());
  ASSERT_TRUE(List.Find(C));
  EXPECT_EQ(List.RemoveCurrent(), C) << "removing the tail";
  EXPECT_EQ(List.GetCurrent(), B) << "the node before the tail becomes tail and current";
  delete C;
  int Stranger = 9;
  // A failed Find leaves no node current.
  EXPECT_FALSE(List.Find(&Stranger));
  EXPECT_EQ(List.GetCurrent(), nullptr);
  EXPECT_EQ(List.RemoveCurrent(), B) << "without a current node, the tail";
  delete B;
  ASSERT_TRUE(List.Find(A));
  List.DeleteCurrent();
  EXPECT_EQ(List.GetCount(), 0u);
  List.Append(new int(4));
  List.Append(new int(5));
  List.Clear();
  EXPECT_EQ(List.GetCount(), 0u);
  EXPECT_EQ(List.GetCurrent(), nullptr);
}

// The file choice, in a folder of the test's own.
class LanguageFileChoice : public testing::Test {
protected:
  // Each file holds the given first string and then "a%nb%n" in section 0, under the given
  // version.
  void Write(const std::string& Name, const std::string& First, std::int16_t Version = 3) {
    WriteLanguageFile(MFolder / Name, MakeTexts({{First, "a%nb%n"}}, Version));
  }
  FileUtils::TFileName Folder() const { return FileUtils::TFileName(MFolder.FolderName()); }
  // Loads, and returns the exit code, or -1 when the process did not end.
  int Load(const std::string& Code) {
    try {
      // Under MCatch, ending the process throws TProcessEnded, so the exit code arrives here
      // instead of ending the test run.
      Faultpost::LoadLanguageFile(Code, Folder());
    } catch (const TProcessEnded& Ended) {
      return Ended.ExitCode;
    }
    return -1;
  }
  void ExpectInternalError(const std::string& Message) {
    // Exactly one box must have been shown, with the internal-error caption and icon, and with the
    // message on a line of its own in its text.
    ASSERT_EQ(MBoxes.Boxes.size(), 1u);
    EXPECT_EQ(MBoxes.Boxes[0].Caption, "Internal program error in Faultpost.exe!");
    EXPECT_EQ(MBoxes.Boxes[0].Icon, Utils::TMessageBoxIcon::Error);
    EXPECT_NE(MBoxes.Boxes[0].Text.find("\nError: " + Message + "\n"), std::string::npos)
        << MBoxes.Boxes[0].Text;
  }
  // LanguageTexts is global, so closing it keeps one test's table out of the next test.
  void TearDown() override { Faultpost::LanguageTexts.Close(); }

  TScratchFolder MFolder;
  // Turns each process end into a TProcessEnded exception for the fixture's lifetime.
  TCatchProcessEnd MCatch;
  // Records the message boxes instead of showing them.
  TMessageBoxRecorder MBoxes;
};

TEST_F(LanguageFileChoice, TheReportsLanguageFirstThenEnglish) {
  Write("Faultpost.btx", "no code");
  Write("Faultposteng.btx", "eng");
  Write("Faultpostdeu.btx", "deu");
  const struct {
    const char* Code;
    const char* Expected;
  } Cases[] = {
      {"", "no code"}, {"deu", "deu"}, {"fra", "eng"}, {"eng", "eng"}, {"de", "eng"},
  };
  // The cases run in order on the one global table. An empty code reads Faultpost.btx, "deu" reads
  // its own file, and "fra", "eng" and "de" read the English file; "de" is a valid two-letter code
  // that simply has no file.
  for (const auto& Case : Cases) {
    EXPECT_EQ(Load(Case.Code), -1) << Case.Code;
    EXPECT_EQ(Faultpost::GetLanguageString(0), Case.Expected) << Case.Code;
  }
  // Falling back to English shows no box.
  EXPECT_TRUE(MBoxes.Boxes.empty());
}

TEST_F(LanguageFileChoice, ACodeThatIsNotTwoOrThreeLettersStandsForEnglish) {
  Write("Faultposteng.btx", "eng");
  // Files exist under the names that invalid codes would form, so a code that reached a file name
  // would read something other than "eng".
  std::filesystem::create_directories(MFolder / "Faultpost..");
  Write("Faultpost../x.btx", "outside");
  Write("Faultpostd1.btx", "digit");
  Write("Faultpostdeut.btx", "four letters");
  Write("Faultposte.btx", "one letter");
  Write("Faultpost%s.btx", "placeholder");
  // Each code fails IsLanguageCode: a path, a digit, four letters, one letter, a placeholder and
  // non-ASCII bytes.
  for (const char* Code : {"../x", "d1", "deut", "e", "%s", "d\xC3\xA9"}) {
    EXPECT_EQ(Load(Code), -1) << Code;
    EXPECT_EQ(Faultpost::GetLanguageString(0), "eng") << Code;
  }
}

TEST_F(LanguageFileChoice, NoFileForEitherEndsTheProgramNamingTheEnglishFile) {
  Write("Faultpostdeu.btx", "deu");
  // Neither the "fra" file nor the English file exists, and the "deu" file is never used as a
  // fallback.
  EXPECT_EQ(Load("fra"), 3);
  ExpectInternalError("Could not find the language file \"" + MFolder.Path() +
                      "/Faultposteng.btx\".");
}

TEST_F(LanguageFileChoice, AFileOfAnotherVersionOrNoFileAtAllEndsTheProgram) {
  // The load accepts version 3 only.
  Write("Faultposteng.btx", "eng", 2);
  EXPECT_EQ(Load("eng"), 3);
  ExpectInternalError("Language file is of wrong version.");
}

TEST_F(LanguageFileChoice, AFolderInPlaceOfTheFileReadsAsTheWrongVersion) {
  // A folder under the file's name is reported as the wrong version, not as a missing file.
  std::filesystem::create_directories(MFolder / "Faultposteng.btx");
  EXPECT_EQ(Load(""), 3);
  ExpectInternalError("Language file is of wrong version.");
}

TEST_F(LanguageFileChoice, ADamagedFileOfTheRightVersionEndsTheProgram) {
  const std::string Bytes = BtxGen::BuildFile(MakeTexts({{"first", "second"}}));
  // Cutting three bytes breaks "second\0" at the end of section 0, so the damage is found at open.
  WriteWholeFile(MFolder / "Faultposteng.btx", Bytes.substr(0, Bytes.size() - 3));
  EXPECT_EQ(Load("eng"), 3);
  ExpectInternalError("Language file \"" + MFolder.Path() + "/Faultposteng.btx\" is damaged.");
}

TEST_F(LanguageFileChoice, StringsComeWithTheirLineBreaksExpanded) {
  Write("Faultposteng.btx", "eng");
  ASSERT_EQ(Load("eng"), -1);
  // Each "%n" in a string becomes CR LF in what GetLanguageString gives.
  EXPECT_EQ(Faultpost::GetLanguageString(1), "a\r\nb\r\n");
  // The file loaded, so an index past its strings gives the error string without a box.
  EXPECT_EQ(Faultpost::GetLanguageString(2), Error);
  EXPECT_TRUE(MBoxes.Boxes.empty());
}

TEST_F(LanguageFileChoice, AStringAskedForAfterAFailedOpenEndsTheProgram) {
  // Opening a missing file directly sets the error flag, which GetLanguageString turns into an
  // internal error with exit code 3.
  Faultpost::LanguageTexts.Open(MFolder / "missing.btx");
  try {
    Faultpost::GetLanguageString(0);
    ADD_FAILURE() << "the process should have ended";
  } catch (const TProcessEnded& Ended) {
    EXPECT_EQ(Ended.ExitCode, 3);
  }
  ExpectInternalError("Error loading language string.");
}

TEST(LanguageStrings, LineBreaksAreExpandedFromTheLeftWithoutOverlap) {
  const struct {
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {"", ""},
      {"%", "%"},
      {"n", "n"},
      {"%n", "\r\n"},
      {"%%n", "%\r\n"},
      {"%n%n", "\r\n\r\n"},
      {"a%nb%", "a\r\nb%"},
      {"%N", "%N"},
      {"100%nice", "100\r\nice"},
  };
  // The scan runs left to right and uses each "%" once. In "%%n" the first "%" is followed by
  // another "%" and stays, while the second "%" and the "n" become CR LF. "%N" is no break, and
  // "100%nice" shows that no word boundary is needed.
  for (const auto& Case : Cases)
    EXPECT_EQ(Faultpost::ExpandNewLines(Case.Text), Case.Expected) << Case.Text;
}

TEST(LanguageStrings, ReplaceFirstReplacesOneOccurrence) {
  // Only the first match is replaced, and a text with no match is returned unchanged.
  EXPECT_EQ(Faultpost::ReplaceFirst("a %s b %s", "%s", "X"), "a X b %s");
  EXPECT_EQ(Faultpost::ReplaceFirst("none", "%s", "X"), "none");
  EXPECT_EQ(Faultpost::ReplaceFirst("one\r\ntwo\r\n", "\r\n", "<br />"), "one<br />two\r\n");
}

TEST(LanguageStrings, TextsForTheWindowAreCutAtACharacterBoundary) {
  struct TCase {
    std::string Text;
    std::size_t MaxLength;
    std::string Expected;
  } Cases[] = {
      {"short", 5, "short"},
      {"", 0, ""},
      {"longer", 3, "lon..."},
      {"longer", 0, "..."},
      // Never inside a character of two or three bytes.
      {"ab\xC3\xA9", 3, "ab..."},
      {"a\xE2\x82\xAC"
       "b",
       3, "a..."},
      {"a\xE2\x82\xAC"
       "b",
       4, "a\xE2\x82\xAC..."},
      // Never between CR and LF.
      {"one\r\ntwo", 4, "one..."},
      {"one\r\ntwo", 5, "one\r\n..."},
  };
  // MaxLength counts bytes, and "..." is added only when the text is cut. The cut backs off to the
  // last whole character: for "ab" plus a two-byte character and MaxLength 3, the third byte
  // starts that character, so only "ab" is kept. With MaxLength 4, "a" plus a three-byte character
  // fits. A cut between CR and LF backs off before the CR.
  for (const TCase& Case : Cases)
    EXPECT_EQ(Faultpost::CutForWindow(Case.Text, Case.MaxLength), Case.Expected)
        << Case.Text << " / " << Case.MaxLength;
}

TEST(LanguageStrings, PlaceholdersAreFilledInOnePassFromTheLeft) {
  const struct {
    const char* Text;
    std::vector<std::string> Values;
    const char* Expected;
  } Cases[] = {
      {"%s by %s", {"Glossdesk", "Calmora"}, "Glossdesk by Calmora"},
      {"%s by %s", {"Gloss%sdesk", "Calmora"}, "Gloss%sdesk by Calmora"},
      {"only %s", {"Glossdesk", "Calmora"}, "only Glossdesk"},
      {"none", {"Glossdesk"}, "none"},
      {"%s %s %s", {"a", "b"}, "a b %s"},
      {"%%s%", {"x"}, "%x%"},
      {"", {"x"}, ""},
  };
  // Values fill each "%s" in order, and the filled text is not scanned again. Surplus values are
  // dropped, and a "%s" without a value stays; in "%%s%" only the "%s" starting at the second "%"
  // is filled.
  for (const auto& Case : Cases)
    EXPECT_EQ(Faultpost::FillPlaceholders(Case.Text, Case.Values), Case.Expected) << Case.Text;
}

TEST(LanguageStrings, LanguageCodesAreTwoOrThreeAsciiLetters) {
  // The case of the letters does not matter.
  for (const char* Code : {"en", "eng", "DE", "Fra"})
    EXPECT_TRUE(Faultpost::IsLanguageCode(Code)) << Code;
  // Wrong length, digits, path characters, spaces, non-ASCII bytes and a trailing newline each
  // fail.
  for (const char* Code : {"", "e", "engl", "e1", "../", "e n", "\xC3\xA9n", "en\n"})
    EXPECT_FALSE(Faultpost::IsLanguageCode(Code)) << Code;
}

} // namespace
