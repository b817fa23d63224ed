// The language database file as the writer lays it down: the bytes of whole
// files, the limits of the format and the refusals of wrong input.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Impl/LanguageDBWriter.h"
#include "Platform/System/Files.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LanguageDatabase.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using TranslationImpl::LangDBImpl::TLanguageDBWriter;
using TranslationImpl::LangDBImpl::TLanguageStrings;

namespace {

std::string Hex(const std::string& Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (unsigned char Byte : Bytes) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}

using TestSupport::FileBytes::Load;

class LanguageDBWriter : public ::testing::Test {
protected:
  std::string Path(const std::string& Name = "db.cldb") const { return Folder / Name; }
  std::string Bytes(const std::string& Name = "db.cldb") const {
    return TestSupport::ReadWholeFile(Path(Name));
  }
  bool Exists(const std::string& Name = "db.cldb") const {
    return std::filesystem::exists(Path(Name));
  }
  // Writes the database of Writer into the new file Name, as the export
  // writes into its replacement's file; whether it went through.
  bool Commit(TLanguageDBWriter& Writer, const std::string& Name = "db.cldb") {
    FileUtils::TFile File(Path(Name), FileUtils::TFile::OPEN_READ_WRITE,
                          FileUtils::TFile::SHARE_NONE);
    return static_cast<bool>(Writer.Commit(File));
  }
  // A database of one language holding Strings, committed.
  std::string Written(const std::string& ID, const TLanguageStrings& Strings) {
    std::filesystem::remove(Path());
    TLanguageDBWriter Writer;
    Writer.SetID(ID);
    Writer.AddLanguage("EN", Strings);
    EXPECT_TRUE(Commit(Writer));
    return Bytes();
  }

  TestSupport::TScratchFolder Folder;
};

TEST_F(LanguageDBWriter, OneLanguageFileIsPinnedByteForByte) {
  TLanguageDBWriter Writer;
  Writer.SetID("DEMO");
  Writer.SetVersion(3);
  Writer.SetBackVersion(1);
  Writer.AddLanguage("EN", {{"A", "B"}});
  EXPECT_FALSE(Exists()) << "nothing is written before the commit";
  ASSERT_TRUE(Commit(Writer));

  const std::string Expected =
      std::string("CLDB") +                // signature
      std::string("\x87\x8C\x2D\x01", 4) + // magic number
      std::string("\x99\x0F\x03\x00", 4) + // format version
      std::string("\x71\x00\x00\x00", 4) + // 113 bytes
      std::string("\x97\xF8\x4D\xD6\x00\x00\x00\x00", 8) + "DEMO" + std::string(60, '\0') +
      std::string("\x03\x00\x00\x00", 4) + // version
      std::string("\x01\x00\x00\x00", 4) + // back version
      std::string("\x01", 1) +             // languages
      std::string("\x01\x00", 2) +         // strings per language
      std::string("EN\x6D\x00\x00\x00\x04\x00\x00\x00", 10) + std::string("A\0B\0", 4);
  ASSERT_EQ(Expected.size(), 113u);
  EXPECT_EQ(Hex(Bytes()), Hex(Expected));
}

TEST_F(LanguageDBWriter, TwoLanguageFileIsPinnedByteForByte) {
  TLanguageDBWriter Writer;
  Writer.SetID("Sales");
  Writer.SetVersion(7);
  Writer.SetBackVersion(2);
  Writer.AddLanguage("en", {{"#Main", "Main"}, {"Hello", "Hello!"}});
  // A later language may hold the identifiers in another order: it keeps its own.
  Writer.AddLanguage("DE", {{"Hello", "Hallo!"},
                            {"#Main", "Gr\xC3\xB6\xC3\x9F"
                                      "e"}});
  EXPECT_EQ(Writer.GetFileSize(), 170);
  ASSERT_TRUE(Commit(Writer));
  EXPECT_EQ(Hex(Bytes()),
            // signature, magic number, format version, size 170
            "434c4442"
            "878c2d01"
            "990f0300"
            "aa000000"
            // checksum 0x5E0FC01A7: a sum that does not fit 32 bits
            "a701fce005000000"
            "53616c6573" +
                std::string(118, '0') +
                // version 7, back version 2, 2 languages, 2 strings each
                "07000000"
                "02000000"
                "02"
                "0200"
                // en at 119, 24 bytes; DE (as added) at 143, 27 bytes
                "656e"
                "77000000"
                "18000000"
                "4445"
                "8f000000"
                "1b000000"
                "234d61696e00"
                "4d61696e00"
                "48656c6c6f00"
                "48656c6c6f2100"
                "48656c6c6f00"
                "48616c6c6f2100"
                "234d61696e00"
                "4772c3b6c39f6500");
}

// A later language given by its texts alone holds the first language's
// identifiers in its order: the very file of the same pairs.
TEST_F(LanguageDBWriter, TextsAloneStandUnderTheFirstLanguagesIdentifiers) {
  const TLanguageStrings First = {{"#Main", "Main"}, {"Hello", "Hello!"}, {"E", ""}};
  {
    TLanguageDBWriter Writer;
    Writer.AddLanguage("en", First);
    Writer.AddLanguage("DE", {{"#Main", "Haupt"}, {"Hello", ""}, {"E", "leer"}});
    ASSERT_TRUE(Commit(Writer, "pairs.cldb"));
  }
  TLanguageDBWriter Writer;
  Writer.AddLanguage("en", First);
  Writer.AddLanguageTexts("DE", {"Haupt", "", "leer"});
  EXPECT_EQ(Writer.GetFileSize(), static_cast<std::int64_t>(Bytes("pairs.cldb").size()));
  ASSERT_TRUE(Commit(Writer));
  EXPECT_EQ(Hex(Bytes()), Hex(Bytes("pairs.cldb")));
}

TEST_F(LanguageDBWriter, TextsAloneAreRefusedWhereThePairsWouldBe) {
  const std::string Mismatch =
      "The language strings doesn't match the language strings for the default language.";
  {
    TLanguageDBWriter Writer;
    EXPECT_INVARIANT(Writer.AddLanguageTexts("DE", {"x"}), "!MLanguages.empty()",
                     "No languages have been added.");
    Writer.AddLanguage("EN", {{"K", "1"}, {"L", "2"}});
    EXPECT_INVARIANT(Writer.AddLanguageTexts("DE", {"x"}),
                     "IsIDsEqual(MDefaultIDs,LanguageStrings)", Mismatch);
    EXPECT_INVARIANT(Writer.AddLanguageTexts("DE", {}), "!LanguageStrings.empty()",
                     "No language strings.");
    EXPECT_INVARIANT(Writer.AddLanguageTexts("en", {"x", "y"}), "!ContainsLanguage(LanguageCode)",
                     "Language en has already been added.");
  }
  // An identifier twice in the first language: no later language matches it.
  TLanguageDBWriter Writer;
  Writer.AddLanguage("EN", {{"K", "1"}, {"K", "2"}});
  EXPECT_INVARIANT(Writer.AddLanguageTexts("DE", {"x", "y"}),
                   "IsIDsEqual(MDefaultIDs,LanguageStrings)", Mismatch);
}

TEST_F(LanguageDBWriter, IdentifierFieldIsCutToSixtyFourBytes) {
  struct TCase {
    std::string ID;
    std::string Field;
  };
  const std::string Sixty(60, 'x');
  const TCase Cases[] = {
      {"", std::string(64, '\0')},
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(70, 'b'), std::string(64, 'b')},
      // The cut falls inside a two-byte character: its first byte stays.
      {std::string(63, 'c') + "\xC3\xA9", std::string(63, 'c') + "\xC3"},
      {"id", "id" + std::string(62, '\0')},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Hex(Written(Case.ID, {{"K", "V"}}).substr(24, 64)), Hex(Case.Field))
        << "ID of " << Case.ID.size() << " bytes";
}

TEST_F(LanguageDBWriter, StringsAreZeroEndedAndCountedOnce) {
  // An empty text is one zero byte; an identifier given twice in the first
  // language is counted once, while the block keeps every pair.
  const std::string File = Written("", {{"K", ""}, {"K", "x"}, {"L", "y"}});
  EXPECT_EQ(Load(File, 97, 2), 2u);
  EXPECT_EQ(Load(File, 99 + 6, 4), 3u + 4u + 4u);
  EXPECT_EQ(File.substr(109), std::string("K\0\0K\0x\0L\0y\0", 11));
  EXPECT_EQ(Load(File, 12, 4), File.size());
}

// A file of several megabytes is written in pieces: texts longer than a
// piece and strings that cross from one piece into the next arrive whole, and
// the checksum counts every byte from offset 24 on, the odd end too.
TEST_F(LanguageDBWriter, LargeFileArrivesWholeWithItsCheckSum) {
  auto Varied = [](std::size_t Size, char First) {
    std::string Text(Size, ' ');
    for (std::size_t Index = 0; Index < Size; ++Index)
      Text[Index] = static_cast<char>(First + Index % 23);
    return Text;
  };
  TLanguageStrings First = {{"Big", Varied(1536 * 1024 + 3, 'a')}};
  for (int Index = 0; Index < 40000; ++Index)
    First.push_back(
        {'K' + std::to_string(Index), Varied(static_cast<std::size_t>(Index % 37), 'A')});
  TranslationImpl::LangDBImpl::TTextColumn Second;
  Second.Add(Varied(2300 * 1024 + 1, '0'));
  for (std::size_t Index = 1; Index < First.size(); ++Index)
    Second.Add(Varied(Index % 29, 'a'));
  {
    TLanguageDBWriter Writer;
    Writer.AddLanguage("EN", First);
    Writer.AddLanguageTexts("DE", Second);
    ASSERT_TRUE(Commit(Writer));
  }
  const std::string File = Bytes();
  ASSERT_GT(File.size(), std::size_t(5) << 20);
  EXPECT_EQ(Load(File, 12, 4), File.size());
  EXPECT_EQ(Load(File, 16, 8), TestSupport::LanguageDatabaseCheckSum(File));
  const std::vector<TestSupport::TLanguageTable> Tables = TestSupport::ReadLanguageDatabase(File);
  ASSERT_EQ(Tables.size(), 2u);
  ASSERT_EQ(Tables[0].Strings.size(), First.size());
  ASSERT_EQ(Tables[1].Strings.size(), First.size());
  for (std::size_t Index = 0; Index < First.size(); ++Index) {
    ASSERT_EQ(Tables[0].Strings[Index], std::make_pair(First[Index].ID, First[Index].Text));
    const std::size_t Begin = Index == 0 ? 0 : Second.End(Index - 1);
    ASSERT_EQ(Tables[1].Strings[Index],
              std::make_pair(First[Index].ID,
                             Second.Bytes().substr(Begin, Second.End(Index) - Begin - 1)));
  }
}

TEST_F(LanguageDBWriter, LaterLanguagesNeedTheDistinctCountOfTheFirst) {
  TLanguageDBWriter Writer;
  Writer.AddLanguage("EN", {{"K", "1"}, {"K", "2"}, {"L", "3"}});
  EXPECT_INVARIANT(Writer.AddLanguage("DE", {{"K", "1"}, {"K", "2"}, {"L", "3"}}),
                   "IsIDsEqual(MDefaultIDs,LanguageStrings)",
                   "The language strings doesn't match the language strings for the default "
                   "language.");
  Writer.AddLanguage("DE", {{"L", "3"}, {"K", "1"}});
  ASSERT_TRUE(Commit(Writer));
  EXPECT_EQ(Load(Bytes(), 96, 1), 2u);
}

TEST_F(LanguageDBWriter, VersionsAreCheckedAgainstEachOther) {
  {
    TLanguageDBWriter Writer;
    EXPECT_INVARIANT(Writer.SetBackVersion(1), "BackVersion<=MVersion",
                     "BackVersion cannot be > Version");
    EXPECT_INVARIANT(Writer.SetVersion(-1), "Version>=0", "Version cannot be < 0.");
    EXPECT_INVARIANT(Writer.SetBackVersion(-1), "BackVersion>=0", "BackVersion cannot be < 0.");
    Writer.SetVersion(5);
    Writer.SetBackVersion(5);
    Writer.SetVersion(6);
    Writer.SetBackVersion(3);
    EXPECT_INVARIANT(Writer.SetVersion(2), "Version>=MBackVersion",
                     "Version cannot be < BackVersion");
    Writer.AddLanguage("EN", {{"K", "V"}});
    ASSERT_TRUE(Commit(Writer));
  }
  EXPECT_EQ(Load(Bytes(), 88, 4), 6u);
  EXPECT_EQ(Load(Bytes(), 92, 4), 3u);
}

TEST_F(LanguageDBWriter, WrongLanguagesAreRefused) {
  const TLanguageStrings One = {{"K", "V"}};
  struct TCase {
    std::string Code;
    TLanguageStrings Strings;
    std::string Condition;
    std::string Message;
  };
  const TCase Cases[] = {
      {"", One, "LanguageCode.length()==LANGUAGE_CODE_SIZE", "Invalid language code."},
      {"E", One, "LanguageCode.length()==LANGUAGE_CODE_SIZE", "Invalid language code."},
      {"ENG", One, "LanguageCode.length()==LANGUAGE_CODE_SIZE", "Invalid language code."},
      // The length counts bytes: half a character is too short, one
      // two-byte character is a code.
      {"\xC3", One, "LanguageCode.length()==LANGUAGE_CODE_SIZE", "Invalid language code."},
      {"\xC3\xA9", One, "!ContainsLanguage(LanguageCode)",
       "Language \xC3\xA9 has already been added."},
      {"FR", {}, "!LanguageStrings.empty()", "No language strings."},
      // The same code in any case is refused before its strings are looked at.
      {"de", {}, "!LanguageStrings.empty()", "No language strings."},
      {"de", One, "!ContainsLanguage(LanguageCode)", "Language de has already been added."},
      {"FR",
       {{"K", "V"}, {"X", "Y"}},
       "IsIDsEqual(MDefaultIDs,LanguageStrings)",
       "The language strings doesn't match the language strings for the default language."},
      {"FR",
       {{"X", "V"}},
       "IsIDsEqual(MDefaultIDs,LanguageStrings)",
       "The language strings doesn't match the language strings for the default language."},
      {"FR",
       {{"", "V"}},
       "IsIDsEqual(MDefaultIDs,LanguageStrings)",
       "The language strings doesn't match the language strings for the default language."},
  };
  TLanguageDBWriter Writer;
  Writer.AddLanguage("DE", One);
  Writer.AddLanguage("\xC3\xA9", One);
  for (const TCase& Case : Cases)
    EXPECT_INVARIANT(Writer.AddLanguage(Case.Code, Case.Strings), Case.Condition, Case.Message);
  ASSERT_TRUE(Commit(Writer));
  // The codes stand as they were added.
  EXPECT_EQ(Bytes().substr(99, 2), "DE");
  EXPECT_EQ(Bytes().substr(109, 2), "\xC3\xA9");
}

TEST_F(LanguageDBWriter, EmptyIdentifierInTheFirstLanguageIsRefused) {
  TLanguageDBWriter Writer;
  EXPECT_INVARIANT(Writer.AddLanguage("EN", {{"K", "V"}, {"", "W"}}),
                   "!LanguageStrings[i].ID.empty()", "Empty ID.");
}

TEST_F(LanguageDBWriter, LimitsOfTheFormat) {
  TLanguageStrings Many;
  for (int Index = 0; Index < 0xFFFF; ++Index)
    Many.push_back({'k' + std::to_string(Index), ""});
  {
    TLanguageDBWriter Writer;
    Writer.AddLanguage("EN", Many);
    Many.push_back({"extra", ""});
    EXPECT_INVARIANT(Writer.AddLanguage("DE", Many), "LanguageStrings.size()<0x10000",
                     "Too many language strings.");
    ASSERT_TRUE(Commit(Writer));
    EXPECT_EQ(Load(Bytes(), 97, 2), 0xFFFFu);
  }
  {
    TLanguageDBWriter Writer;
    for (int Index = 0; Index < 255; ++Index) {
      const std::string Code = {static_cast<char>('A' + Index / 26),
                                static_cast<char>('a' + Index % 26)};
      Writer.AddLanguage(Code, {{"K", "V"}});
    }
    EXPECT_INVARIANT(Writer.AddLanguage("zz", {{"K", "V"}}), "MLanguages.size()<0xFF",
                     "Too many languages.");
    ASSERT_TRUE(Commit(Writer, "many.cldb"));
    const std::string File = Bytes("many.cldb");
    EXPECT_EQ(Load(File, 96, 1), 255u);
    EXPECT_EQ(File.size(), 99u + 10u * 255u + 4u * 255u);
  }
}

TEST_F(LanguageDBWriter, NoLanguageNothingWritten) {
  TLanguageDBWriter Writer;
  Writer.SetID("x");
  FileUtils::TFile File(Path(), FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  EXPECT_INVARIANT(static_cast<void>(Writer.Commit(File)), "!MLanguages.empty()",
                   "No languages have been added.");
  EXPECT_EQ(File.GetSize(), 0);
}

// A disk without room for the database fails the commit before anything is
// written, with the reason; once there is room the same database goes in.
TEST_F(LanguageDBWriter, AFullDiskFailsTheCommitWithItsReason) {
  std::filesystem::create_directory(Path("small"));
  TestSupport::TSmallDisk Disk(Path("small"), 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  TLanguageDBWriter Writer;
  Writer.AddLanguage("EN", {{"K", std::string(200 * 1024, 'x')}});
  {
    FileUtils::TFile File(Path("small/db.cldb"), FileUtils::TFile::OPEN_READ_WRITE,
                          FileUtils::TFile::SHARE_NONE);
    const FileUtils::TResult<void> Committed = Writer.Commit(File);
    ASSERT_FALSE(Committed);
    EXPECT_TRUE(Committed.Reason().IsDiskFull());
    EXPECT_EQ(File.GetSize(), 0);
  }
  TLanguageDBWriter Small;
  Small.AddLanguage("EN", {{"K", std::string(1024, 'x')}});
  EXPECT_TRUE(Commit(Small, "small/db.cldb"));
  EXPECT_EQ(TestSupport::ReadWholeFile(Path("small/db.cldb")).size(), 99u + 10u + 1024u + 3u);
}

// A write that fails part way, with more pieces to come, ends the commit
// with the write's reason.
TEST_F(LanguageDBWriter, AWriteThatFailsPartWayEndsTheCommitWithItsReason) {
  TLanguageDBWriter Writer;
  Writer.AddLanguage("EN", {{"K", std::string(3 << 20, 'x')}});
  FileUtils::TFile File(Path(), FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO, 1);
  const FileUtils::TResult<void> Committed = Writer.Commit(File);
  Platform::Testing::ClearFileFailures();
  ASSERT_FALSE(Committed);
  EXPECT_EQ(Committed.Reason().Code(), EIO);
}

} // namespace
