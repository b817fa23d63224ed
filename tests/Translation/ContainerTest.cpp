// The project file container: the header and the static checks, creating and
// opening files, the project information element, the item blocks and the
// checksum, and the refusal of damaged files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/Impl/CheckSum.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/ExpectRaised.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace ProjectFiles;
using Translation::TTranslationProject;

namespace {

// The uncompressed ProjectInfo text that a new project with default language "en" writes. Tests
// compare it after Compress.
const std::string EMPTY_PROJECT_INFO =
    "<?xml version='1.0'?><ProjectInfo>\n<Languages Default=\"en\"/>\n</ProjectInfo>";

// Pins a new project file byte for byte: a 256-byte header, the compressed ProjectInfo as block 1
// at offset 256, then a 19-byte table.
TEST(ProjectFileTest, NewProjectFileIsPinnedByteForByte) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = NewProjectFile(Folder);
  const std::string Bytes = TestSupport::ReadWholeFile(Path);
  const std::string Info = Compress(EMPTY_PROJECT_INFO);
  // Header, the project information at 256 as block 1, then the table.
  ASSERT_EQ(Bytes.size(), 256 + Info.size() + 19);
  std::string Header(256, '\0');
  Header.replace(0, 6, "CTRPRJ");
  // The test only pins these four-byte values at offsets 6 and 10. Later tests show they decide
  // IsTranslationProject and version compatibility.
  Store(Header, 6, 19941123, 4);
  Store(Header, 10, 200603, 4);
  // Six-byte total file size at 14; VerifyCheckSum compares it with the real size.
  Store(Header, 14, Bytes.size(), 6);
  // Eight-byte checksum at 20, summed over the bytes from offset 28 onward, so the sum field is
  // outside the bytes it covers.
  Store(Header, 20, Sum(Bytes, 28), 8);
  Store(Header, 92, 1, 4);
  Store(Header, 96, 1, 4);
  // Offsets 101 and 102 are the file type (0 for a project) and the state byte (0 for SAVED), as
  // later tests patch them.
  Header[100] = 1;
  Header[101] = 0;
  Header[102] = 0;
  // Six-byte table position, directly after the ProjectInfo block.
  Store(Header, 103, 256 + Info.size(), 6);
  // Four-byte ID of the ProjectInfo block at 109.
  Store(Header, 109, 1, 4);
  EXPECT_EQ(Bytes.substr(0, 256), Header);
  EXPECT_EQ(Bytes.substr(256, Info.size()), Info);
  // Table entry layout: 4-byte block ID, 6-byte position, 4-byte size and a final flag byte, which
  // is 0 here; setting it to 1 marks the block deleted.
  std::string TableBlock(19, '\0');
  Store(TableBlock, 0, 1, 4);
  Store(TableBlock, 4, 1, 4);
  Store(TableBlock, 8, 256, 6);
  Store(TableBlock, 14, Info.size(), 4);
  EXPECT_EQ(Bytes.substr(256 + Info.size()), TableBlock);
}

// A new private empty file at Path, open alone for reading and writing, as
// the editor makes a work file for a new project.
std::unique_ptr<FileUtils::TFile> NewOpenFile(const std::string& Path) {
  // EXPECT_TRUE lets the test go on if creation fails; the TFile constructor then reports the
  // problem.
  EXPECT_TRUE(FileUtils::CreateNewFile(Path));
  return std::make_unique<FileUtils::TFile>(Path, FileUtils::TFile::OPEN_READ_WRITE,
                                            FileUtils::TFile::SHARE_NONE);
}

// Each way of making a new file must give one that passes every static check and reopens with the
// same settings.
TEST(ProjectFileTest, NewFilesPassEveryCheck) {
  TestSupport::TScratchFolder Folder;
  // Translators files get the second language and no automatic version increment; projects get no
  // languages and automatic increment.
  struct TCase {
    bool Translators;
    bool AutoInc;
    int Languages;
    // Made in a new empty file open for the project, else under its name.
    bool InOpenFile;
  };
  for (const TCase& Case :
       {TCase{false, true, 0, false}, TCase{true, false, 1, false}, TCase{false, true, 0, true}}) {
    // Translators files use the ".ctrf" name; the two project cases use separate ".ctrprj" names
    // so they don't collide.
    const std::string Path = Folder / (Case.Translators  ? "t.ctrf"
                                       : Case.InOpenFile ? "o.ctrprj"
                                                         : "p.ctrprj");
    {
      auto Project = Case.Translators ? std::make_unique<TTranslationProject>(Path, "en", "de")
                     : Case.InOpenFile
                         ? std::make_unique<TTranslationProject>(NewOpenFile(Path), "en")
                         : std::make_unique<TTranslationProject>(Path, "en");
      EXPECT_EQ(Project->GetVersion(), 1);
      EXPECT_EQ(Project->GetBackVersion(), 1);
      EXPECT_EQ(Project->GetAutoIncVersion(), Case.AutoInc);
      EXPECT_EQ(Project->LanguageCount(), Case.Languages);
      EXPECT_FALSE(Project->IsModified());
      EXPECT_EQ(Project->GetType(), Case.Translators ? TTranslationProject::TRANSLATORS_FILE
                                                     : TTranslationProject::TRANSLATION_PROJECT);
      if (Case.Translators) {
        EXPECT_EQ(Project->GetLanguage(0), "de");
        EXPECT_EQ(Project->GetSecondLanguage(), "de");
      }
      // Close ends the session, so the static checks below see a saved, closed file.
      Project->Close();
    }
    EXPECT_TRUE(TTranslationProject::IsTranslationProject(Path));
    EXPECT_EQ(TTranslationProject::IsTranslatorsFile(Path), Case.Translators);
    EXPECT_TRUE(TTranslationProject::VerifyCheckSum(Path));
    EXPECT_TRUE(TTranslationProject::CompatibleTranslationProjectVersion(Path));
    EXPECT_EQ(TTranslationProject::GetFileState(Path), Translation::SAVED);
    // Once closed, the file no longer counts as open.
    EXPECT_FALSE(TTranslationProject::IsTranslationProjectOpen(Path));
    // Work files are the owner's alone.
    EXPECT_EQ(std::filesystem::status(Path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Reopening by name reads back the automatic-increment flag and the default language from the
    // file.
    TTranslationProject Reopened(Path);
    EXPECT_EQ(Reopened.GetAutoIncVersion(), Case.AutoInc);
    EXPECT_EQ(Reopened.GetDefaultLanguage(), "en");
  }
}

// Creating refuses a path that already exists. A dangling symbolic link also fails, and its target
// is not created.
TEST(ProjectFileTest, CreatingRefusesAnExistingNameOrLink) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = NewProjectFile(Folder);
  EXPECT_INVARIANT(TTranslationProject(Path, "en"), "!FileExists(FileName)",
                   "The file \"" + Path + "\" already exist.");
  // A dangling link is not followed to create its target.
  std::filesystem::create_symlink(Folder / "elsewhere", Folder / "link.ctrprj");
  EXPECT_ANY_THROW(TTranslationProject(Folder / "link.ctrprj", "en"));
  EXPECT_FALSE(std::filesystem::exists(Folder / "elsewhere"));
}

// Language codes are checked before anything is written. Both codes must have two characters and
// must differ when compared upper-cased.
TEST(ProjectFileTest, LanguageCodesOfNewFilesAreChecked) {
  TestSupport::TScratchFolder Folder;
  EXPECT_INVARIANT(TTranslationProject(Folder / "a", "eng"), "DefaultLang.length()==2",
                   "'eng' is an invalid language code.");
  EXPECT_INVARIANT(TTranslationProject(Folder / "b", "en", "d"), "SecondLang.length()==2",
                   "'d' is an invalid language code.");
  EXPECT_INVARIANT(TTranslationProject(Folder / "c", "en", "EN"),
                   "UpperCase(SecondLang)!=UpperCase(DefaultLang)",
                   "DefaultLang and SecondLang has to be different.");
  // The failed constructor leaves no file "c" behind, so the checks run before creation.
  EXPECT_FALSE(std::filesystem::exists(Folder / "c"));
}

// IsTranslationProject needs at least 129 bytes, the exact-case "CTRPRJ" signature and the
// expected value at offset 6. The other static checks read single header fields.
TEST(ProjectFileTest, StaticChecksReadTheHeader) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = NewProjectFile(Folder);
  const std::string Bytes = TestSupport::ReadWholeFile(Path);
  struct TCase {
    std::string Name;
    std::string Contents;
    bool IsProject;
  };
  std::string Lower = Bytes;
  Lower.replace(0, 6, "ctrprj");
  std::string BadMagic = Bytes;
  Store(BadMagic, 6, 19941124, 4);
  // 128 bytes fail and 129 pass, so 129 is the shortest file the check accepts.
  std::string Exact = Bytes.substr(0, 129);
  const std::vector<TCase> Cases = {{"128 bytes", Bytes.substr(0, 128), false},
                                    {"129 bytes", Exact, true},
                                    {"lower case", Lower, false},
                                    {"magic", BadMagic, false},
                                    {"empty", "", false}};
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "x", Case.Contents);
    EXPECT_EQ(TTranslationProject::IsTranslationProject(Folder / "x"), Case.IsProject) << Case.Name;
  }
  // The state byte: 0, 1 and 3 as they stand, anything else INVALID.
  for (const auto& [Byte, State] :
       std::vector<std::pair<int, Translation::TFileState>>{{0, Translation::SAVED},
                                                            {1, Translation::MODIFIED},
                                                            {2, Translation::INVALID},
                                                            {3, Translation::UNSAVED},
                                                            {4, Translation::INVALID},
                                                            {255, Translation::INVALID}}) {
    TestSupport::WriteWholeFile(Folder / "x", Bytes);
    Patch(Folder / "x", 102, Byte, 1);
    EXPECT_EQ(TTranslationProject::GetFileState(Folder / "x"), State) << Byte;
  }
  // Only 200601 to 200603 are compatible; the neighbours 200600 and 200604 are not.
  for (const auto& [Version, Compatible] : std::vector<std::pair<int, bool>>{
           {200600, false}, {200601, true}, {200602, true}, {200603, true}, {200604, false}}) {
    TestSupport::WriteWholeFile(Folder / "x", Bytes);
    Patch(Folder / "x", 10, Version, 4);
    EXPECT_EQ(TTranslationProject::CompatibleTranslationProjectVersion(Folder / "x"), Compatible)
        << Version;
  }
  // For a file that is no project at all, GetFileState fails the IsTranslationProject invariant
  // instead of returning INVALID.
  TestSupport::WriteWholeFile(Folder / "x",
                              "not a project at all, but long enough " + std::string(200, 'x'));
  EXPECT_INVARIANT(TTranslationProject::GetFileState(Folder / "x"), "IsTranslationProject(File)",
                   "The file \"" + Folder / "x" + "\" is not a translation project file.");
}

// VerifyCheckSum requires the size field to equal the file's length and the stored sum to match
// the sum from offset 28, with a stored sum of 0 accepted as "no checksum".
TEST(ProjectFileTest, VerifyCheckSumFollowsSizeAndSum) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = NewProjectFile(Folder);
  const std::string Bytes = TestSupport::ReadWholeFile(Path);
  struct TCase {
    std::string Name;
    std::string Contents;
    bool Valid;
  };
  std::string NoSum = Bytes;
  Store(NoSum, 20, 0, 8);
  std::string ChangedByte = Bytes;
  // Byte 40 is inside the summed range, so flipping one bit there breaks the sum.
  ChangedByte[40] ^= 1;
  // One extra byte breaks the size check even though the sum field is unchanged.
  std::string Longer = Bytes + "x";
  std::string SumFieldRewritten = Bytes;
  // Rewriting the same sum value leaves the file valid.
  Store(SumFieldRewritten, 20, Sum(Bytes, 28), 8);
  std::string WrongSize = Bytes;
  Store(WrongSize, 14, Bytes.size() - 1, 6);
  for (const TCase& Case : std::vector<TCase>{{"as written", Bytes, true},
                                              {"no checksum", NoSum, true},
                                              {"byte at 40", ChangedByte, false},
                                              {"one byte longer", Longer, false},
                                              {"sum field rewritten", SumFieldRewritten, true},
                                              {"size field", WrongSize, false}}) {
    TestSupport::WriteWholeFile(Folder / "x", Case.Contents);
    EXPECT_EQ(TTranslationProject::VerifyCheckSum(Folder / "x"), Case.Valid) << Case.Name;
  }
}

// The expected values fit this rule: little-endian 4-byte words from Offset are summed into 64
// bits, and leftover bytes are added one by one. E.g. "abcdefg" gives 0x64636261 + 0x65 + 0x66 +
// 0x67 = 0x64636393.
TEST(CheckSumTest, WorkedExamples) {
  TestSupport::TScratchFolder Folder;
  struct TCase {
    std::string Bytes;
    std::int64_t Offset;
    std::uint64_t Sum;
  };
  std::string Chunk2051(2051, '\0');
  for (std::size_t Index = 0; Index < Chunk2051.size(); ++Index)
    Chunk2051[Index] = static_cast<char>(Index * 13);
  // The eight 0xFF bytes give 0xFFFFFFFF * 2 = 0x1FFFFFFFE, so the total does not wrap at 32 bits.
  // An Offset at or past the end gives 0.
  const std::vector<TCase> Cases = {
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09", 0, 0x0C0A080F},
      {"abcdefg", 0, 0x64636393},
      {std::string(8, '\xFF'), 0, 0x1FFFFFFFEull},
      {"xyzabcdefg", 3, 0x64636393},
      {"abc", 3, 0},
      {"abc", 7, 0},
      {"\x01\x02\x03", 0, 6},
      {std::string(2048, '\x01'), 0, 512ull * 0x01010101},
      {Chunk2051, 0, Sum(Chunk2051, 0)},
      {std::string(200000, '\xA5'), 1, Sum(std::string(200000, '\xA5'), 1)},
  };
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "x", Case.Bytes);
    FileUtils::TFile File(Folder / "x", FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
    EXPECT_EQ(TranslationImpl::CalculateCheckSum(File, Case.Offset), Case.Sum)
        << Case.Bytes.size() << " bytes from " << Case.Offset;
  }
  TestSupport::WriteWholeFile(Folder / "x", "abc");
  FileUtils::TFile File(Folder / "x", FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  // A negative Offset is a fatal invariant, not an empty sum.
  EXPECT_INVARIANT(TranslationImpl::CalculateCheckSum(File, -1), "Offset>=0",
                   "Offset must be a positive number.");
}

// Pins the text that is compressed: a single-quoted XML declaration, a newline after each tag, and
// self-closed empty elements.
TEST(ItemBlockTest, CompressedElementsArePinned) {
  XML::TElement TextList("TextList");
  TextList.AddAttribute("IDRef", "3");
  TextList.AddElement("ImageList")->AddAttribute("IDRef", "4");
  EXPECT_EQ(
      TranslationImpl::CompressElementToString(TextList),
      Compress(
          "<?xml version='1.0'?><TextList IDRef=\"3\">\n<ImageList IDRef=\"4\"/>\n</TextList>"));
  XML::TElement Images("Images");
  EXPECT_EQ(TranslationImpl::CompressElementToString(Images),
            Compress("<?xml version='1.0'?><Images/>"));
}

// Element text holding doubled blanks, CRLF pairs and leading or trailing blanks survives
// compression, parsing and GetStoredText unchanged.
TEST(ItemBlockTest, StoredTextsReadBackUnchanged) {
  for (const std::string& Text :
       {std::string("Hello"), std::string("two  blanks"), std::string("\r\nline\r\n"),
        std::string("\r\n"), std::string(" a "), std::string("a\r\n\r\nb")}) {
    XML::TElement Root("R");
    Root.AddElement(new XML::TElement("Comment", Text));
    const std::string Block = TranslationImpl::CompressElementToString(Root);
    // The block is decompressed with Huffman and parsed as an index, the path a reader takes to
    // get the stored text back.
    Compression::THuffman Huffman;
    XML::TParser Parser;
    XML::TElementIndex Index;
    ASSERT_TRUE(Parser.ParseIndex(Huffman.Decompress(Block), Index));
    EXPECT_EQ(
        TranslationImpl::GetStoredText(Index.GetRootElement().GetElement("Comment").GetText()),
        Text);
  }
}

// Pins the written ProjectInfo element and checks it reads back through two save-and-reopen
// rounds.
TEST(ProjectInfoTest, ElementIsPinnedAndReadsBack) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "p.ctrprj";
  {
    TTranslationProject Project(Path, "en");
    Project.SetLabel("Label & <more>");
    Project.SetComment("First line\r\nsecond line");
    Project.SetTestFile("test.exe");
    Project.AddLanguage("de");
    Project.AddLanguage("no");
    Project.SetLanguageSelected(1, false);
    Project.Close();
  }
  const std::string Bytes = TestSupport::ReadWholeFile(Path);
  // The ProjectInfo block is found through its ID at header offset 109.
  EXPECT_EQ(BlockText(Bytes, static_cast<int>(Load(Bytes, 109, 4))),
            "<?xml version='1.0'?><ProjectInfo Label=\"Label &amp; &lt;more&gt;\" "
            "TestFile=\"test.exe\">\n<Languages Default=\"en\">\n<Lang Code=\"de\"/>\n"
            "<Lang Code=\"no\" Selected=\"FALSE\"/>\n</Languages>\n<Comment>\n"
            "<![CDATA[First line\nsecond line]]>\n</Comment>\n</ProjectInfo>");
  for (int Round = 0; Round < 2; ++Round) {
    TTranslationProject Project(Path);
    EXPECT_EQ(Project.GetLabel().Get(), "Label & <more>");
    // The comment's "\n" in the file is returned as "\r\n".
    EXPECT_EQ(Project.GetComment().Get(), "First line\r\nsecond line");
    EXPECT_EQ(Project.GetTestFile().Get(), "test.exe");
    ASSERT_EQ(Project.LanguageCount(), 2);
    EXPECT_EQ(Project.GetLanguage(1), "no");
    EXPECT_TRUE(Project.IsLanguageSelected(0));
    EXPECT_FALSE(Project.IsLanguageSelected(1));
    EXPECT_FALSE(Project.IsModified());
    // Saved again, the texts do not grow.
    Project.SetLabel(Round == 0 ? "Label & <more> " : "Label & <more>");
    Project.SetLabel("Label & <more>");
    Project.Close();
  }
}

// A file whose ProjectInfo block holds Text, for the reader's rules.
std::string WithProjectInfo(const TestSupport::TScratchFolder& Folder, const std::string& Text,
                            int Type = 0) {
  // The old file is removed so NewProjectFile can make a new one under the same name.
  std::filesystem::remove(Folder / "info.ctrprj");
  const std::string Path = NewProjectFile(Folder, "info.ctrprj");
  std::string Bytes = ReplaceBlock(TestSupport::ReadWholeFile(Path), 1, Compress(Text));
  // Type goes into the type byte at 101; 1 is the translators file the reader then expects a
  // second language for.
  Store(Bytes, 101, Type, 1);
  TestSupport::WriteWholeFile(Path, Bytes);
  return Path;
}

// One expected failure: Name labels the test output.
struct TDamage {
  std::string Name;
  std::string Message; // empty: any message
};

// Only Translation::EInvalidFile counts. Any other exception escapes and fails the test, and an
// empty Damage.Message accepts any text.
void ExpectInvalid(const std::string& Path, const TDamage& Damage) {
  bool Thrown = false;
  try {
    TTranslationProject Project(Path);
  } catch (const Translation::EInvalidFile& Error) {
    Thrown = true;
    if (!Damage.Message.empty()) {
      EXPECT_EQ(std::string(Error.what()), Damage.Message) << Damage.Name;
    }
  }
  EXPECT_TRUE(Thrown) << Damage.Name;
}

// Each malformed ProjectInfo text is refused with EInvalidFile, and, where one is given, the exact
// message.
TEST(ProjectInfoTest, MalformedElementsAreRefused) {
  TestSupport::TScratchFolder Folder;
  struct TCase {
    std::string Text;
    int Type;
    std::string Message;
  };
  const std::string X = "<?xml version='1.0'?>";
  const std::vector<TCase> Cases = {
      {X + "<Info/>", 0, "ProjectInfo element expected, got 'Info' element."},
      {X + "<ProjectInfo/>", 0, "ProjectInfo element is missing Languages element."},
      {X + "<ProjectInfo><Languages/></ProjectInfo>", 0,
       "Languages element is missing Default attribute."},
      {X + "<ProjectInfo><Languages Default=\"ENG\"/></ProjectInfo>", 0,
       "'ENG' is an invalid language code."},
      {X + "<ProjectInfo><Languages Default=\"\"/></ProjectInfo>", 0,
       "'' is an invalid language code."},
      {X + "<ProjectInfo><Languages Default=\"en\"><Lang/></Languages></ProjectInfo>", 0,
       "Lang element is missing Code attribute."},
      {X + "<ProjectInfo><Languages Default=\"en\"><Lang Code=\"d\"/></Languages></ProjectInfo>", 0,
       "'d' is an invalid language code."},
      {X + "<ProjectInfo><Languages Default=\"EN\"/></ProjectInfo>", 1,
       "Secondary language has not been defined for translator's file."},
      {X + "<ProjectInfo><Languages", 0, ""},
      {X + "<!DOCTYPE ProjectInfo><ProjectInfo><Languages Default=\"en\"/></ProjectInfo>", 0, ""},
  };
  for (const TCase& Case : Cases)
    ExpectInvalid(WithProjectInfo(Folder, Case.Text, Case.Type), {Case.Text, Case.Message});
  // Selected reads by exact comparison; codes keep their case.
  {
    // Only the exact "FALSE" deselects, so "false" leaves "no" selected. Codes keep their case
    // ("EN"), and the unknown <Other/> child is not counted as a language.
    TTranslationProject Project(WithProjectInfo(
        Folder, X + "<ProjectInfo><Languages Default=\"EN\"><Lang Code=\"no\" Selected=\"false\"/>"
                    "<Lang Code=\"de\" Selected=\"FALSE\"/><Other/></Languages></ProjectInfo>"));
    ASSERT_EQ(Project.LanguageCount(), 2);
    EXPECT_EQ(Project.GetLanguage(0), "no");
    EXPECT_TRUE(Project.IsLanguageSelected(0));
    EXPECT_FALSE(Project.IsLanguageSelected(1));
    EXPECT_EQ(Project.GetDefaultLanguage(), "EN");
  }
}

// Every way a file can be damaged ends in EInvalidFile when it is opened,
// never in a crash or a fatal error.
TEST(DamagedFileTest, EveryDamageIsAnInvalidFile) {
  TestSupport::TScratchFolder Folder;
  std::string Bytes;
  {
    const std::string Path = Folder / "good.ctrprj";
    TTranslationProject Project(Path, "en");
    Project.AddForm("Main");
    Project.GetForm(0)->AddTextList()->Add();
    Project.AddTextList()->Add();
    Project.AddMessageList()->Add();
    Project.Close();
    Bytes = TestSupport::ReadWholeFile(Path);
  }
  // Table entries, the table position (6 bytes at 103), the form list block ID (4 bytes at 119)
  // and the first form's block ID give the damage below its targets.
  const auto Entries = Table(Bytes);
  const std::size_t TablePosition = Load(Bytes, 103, 6);
  const int FormList = static_cast<int>(Load(Bytes, 119, 4));
  // The first four bytes of the form list block hold the first form's block ID.
  const int FirstForm = static_cast<int>(Load(BlockBytes(Bytes, FormList), 0, 4));
  struct TCase {
    std::string Name;
    std::string Contents;
    std::string Message;
  };
  std::vector<TCase> Cases;
  // Each case copies the good bytes, applies one change and records the expected message, where
  // empty means any.
  auto Damaged = [&](const std::string& Name, auto Change, const std::string& Message = "") {
    std::string Copy = Bytes;
    Change(Copy);
    Cases.push_back({Name, Copy, Message});
  };
  // Cuts range from just past the minimum header to inside the table and one byte short of the
  // end.
  for (std::size_t Length : {std::size_t(129), std::size_t(200), std::size_t(256), std::size_t(300),
                             Bytes.size() / 2, TablePosition, TablePosition + 3, Bytes.size() - 1})
    Damaged("cut at " + std::to_string(Length), [&](std::string& B) { B.resize(Length); });
  Damaged("signature", [](std::string& B) { B[0] = 'X'; });
  Damaged("state byte 2", [](std::string& B) { B[102] = 2; });
  Damaged("state byte 9", [](std::string& B) { B[102] = 9; });
  Damaged("version", [](std::string& B) { Store(B, 10, 200604, 4); });
  Damaged(
      "type byte", [](std::string& B) { B[101] = 2; }, "The file is of an unknown type(2).");
  // Both table counts name more entries than the file holds.
  Damaged("table count", [&](std::string& B) { Store(B, TablePosition, 0x7FFFFFFF, 4); });
  Damaged("table count one more",
          [&](std::string& B) { Store(B, TablePosition, Load(B, TablePosition, 4) + 1, 4); });
  // Position 5 puts the table inside the header; the next case puts it past the end of the file.
  Damaged("table position", [](std::string& B) { Store(B, 103, 5, 6); });
  Damaged("table position beyond", [&](std::string& B) { Store(B, 103, B.size() + 10, 6); });
  // Offset TablePosition+4+15+4 is the position field of the second entry; pointing it at the
  // first entry's block makes the two overlap.
  Damaged("overlapping blocks",
          [&](std::string& B) { Store(B, TablePosition + 4 + 15 + 4, Entries.at(1).Position, 6); });
  // TablePosition+4+10 is the first entry's size field; here a size far past the file's end.
  Damaged("block beyond the file",
          [&](std::string& B) { Store(B, TablePosition + 4 + 10, 0xFFFFFFF0, 4); });
  // A position takes six bytes: one that only its upper two make too large.
  Damaged("block position beyond 4 GiB",
          [&](std::string& B) { Store(B, TablePosition + 4 + 8, 1, 1); });
  // Offsets into the first entry: +10 is its size (set to 0) and +4 its block ID (set to 0).
  Damaged("block size 0", [&](std::string& B) { Store(B, TablePosition + 4 + 10, 0, 4); });
  Damaged("block ID 0", [&](std::string& B) { Store(B, TablePosition + 4, 0, 4); });
  // The last entry's ID is set to 0x7FFFFFFF, the same value written to offset 109 in the "is the
  // table" case below.
  Damaged("block ID of the header", [&](std::string& B) {
    Store(B, TablePosition + 4 + 15 * (Entries.size() - 1), 0x7FFFFFFF, 4);
  });
  // A ProjectInfo ID of 0 or an ID missing from the table gives a precise message.
  Damaged(
      "project information 0", [](std::string& B) { Store(B, 109, 0, 4); }, "ProjectInfoID==0.");
  Damaged(
      "project information missing", [](std::string& B) { Store(B, 109, 999, 4); },
      "Doesn't contain block with ID=999.");
  Damaged("project information is the table", [](std::string& B) { Store(B, 109, 0x7FFFFFFF, 4); });
  // Header fields: form count at 117 (2 bytes), form list ID at 119, a text list count at 123 and
  // a message list count at 129.
  Damaged(
      "form count mismatch", [](std::string& B) { Store(B, 117, 0, 2); },
      "Definition of FormCount and FormList mismatch.");
  Damaged(
      "form list mismatch", [](std::string& B) { Store(B, 119, 0, 4); },
      "Definition of FormCount and FormList mismatch.");
  // A form count of 2 against a list that holds one form is a size mismatch.
  Damaged(
      "form list size", [](std::string& B) { Store(B, 117, 2, 2); },
      "Form list is corrupt. Estimated size is different from actual size.");
  Damaged(
      "text list size", [](std::string& B) { Store(B, 123, 3, 2); },
      "TextList list is corrupt. Estimated size is different from actual size.");
  Damaged(
      "message list mismatch", [](std::string& B) { Store(B, 129, 0, 2); },
      "Definition of MessageListCount and MessageListList mismatch.");
  // ProjectInfo then names the first form's block, so one block is used twice.
  Damaged("one block named twice", [&](std::string& B) { Store(B, 109, FirstForm, 4); });
  // Byte 14 of the first form's entry is set to 1, marking that block deleted.
  Damaged("block marked deleted", [&](std::string& B) {
    const std::size_t Count = Load(B, TablePosition, 4);
    for (std::size_t Index = 0; Index < Count; ++Index)
      if (static_cast<int>(Load(B, TablePosition + 4 + 15 * Index, 4)) == FirstForm)
        B[TablePosition + 4 + 15 * Index + 14] = 1;
  });
  // Every byte of the first form's block becomes 0xFF, so its contents no longer decompress or
  // parse.
  Damaged("corrupt compressed block", [&](std::string& B) {
    const TEntry Entry = Entries.at(FirstForm);
    for (std::int64_t Index = 0; Index < Entry.Size; ++Index)
      B[static_cast<std::size_t>(Entry.Position + Index)] = '\xFF';
  });
  // The four-byte field at 92 is set to 0xFFFFFFFF.
  Damaged("version out of range", [](std::string& B) { Store(B, 92, 0xFFFFFFFF, 4); });
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "bad.ctrprj", Case.Contents);
    ExpectInvalid(Folder / "bad.ctrprj", {Case.Name, Case.Message});
  }
}

// Item blocks whose text is replaced, with the block resized in place.
TEST(DamagedFileTest, ItemBlocksThatDoNotParseAreRefused) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "p.ctrprj";
  {
    TTranslationProject Project(Path, "en");
    Project.AddForm("Main");
    Project.Close();
  }
  const std::string Bytes = TestSupport::ReadWholeFile(Path);
  // Same lookup as above: the form list ID at 119 leads to the first form's block ID.
  const int FormBlock =
      static_cast<int>(Load(BlockBytes(Bytes, static_cast<int>(Load(Bytes, 119, 4))), 0, 4));
  struct TCase {
    std::string Text;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {"<?xml version='1.0'?><Form",
       "Failed parsing XML structure for ID=" + std::to_string(FormBlock) +
           ". Parsing failed at line 1 column 21 : unclosed token."},
      {"<?xml version='1.0'?><!DOCTYPE Form SYSTEM \"x.dtd\"><Form IDRef=\"1\"/>", ""},
      {"<?xml version='1.0'?><Other/>", ""},
      {"<?xml version='1.0'?><Form/>", ""},
      {"<?xml version='1.0'?><Form IDRef=\"0\"/>", ""},
  };
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "bad.ctrprj",
                                ReplaceBlock(Bytes, FormBlock, Compress(Case.Text)));
    ExpectInvalid(Folder / "bad.ctrprj", {Case.Text, Case.Message});
  }
}

// Raising helpers record their own function name and source path. After the second one, the
// last-exception info holds the EOutOfDiskSpace type.
TEST(ExceptionsTest, RaisingFunctionsRecordThemselves) {
  EXPECT_RAISED(TranslationImpl::InvalidFile(""), Translation::EInvalidFile, "", "InvalidFile",
                "Include/Cpp/Translation/Impl/ExceptionUtils");
  EXPECT_RAISED(TranslationImpl::OutOfDiskSpace(FileUtils::TFileError(ENOSPC)),
                Translation::EOutOfDiskSpace, "Out of disk space.", "OutOfDiskSpace",
                "Include/Cpp/Translation/Impl/ExceptionUtils");
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetExceptionName(), "Translation::EOutOfDiskSpace");
}

} // namespace
