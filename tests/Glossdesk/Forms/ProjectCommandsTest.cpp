// The import and export commands without a window: the files they write, as
// other programs read them, what they take into the project, and the boxes
// of each failure (a read-only folder, a full disk, a file that another
// program holds, a broken file).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/ProjectFiles.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Platform/System/Files.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/LanguageDatabase.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NameTaker.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/SmallDisk.h"

namespace MainWindowTests {
namespace {

using namespace Translation;
using Glossdesk::TExportResult;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;
using TestSupport::FileBytes::Load;
using TestSupport::FileBytes::Store;

const char* const DiskFull =
    "Not enough disk space to perform the operation, free some space and try again.";

// The languages and strings of a language database, read as the
// application that loads it would: "EN: key=text; key=text" per language on
// a line of its own. A file that such a reader refuses (signature, size,
// checksum, directory, a block out of place or with another number of
// strings than the first) gives "refused: " and why.
std::string ReadLanguageDB(const std::string& Bytes) {
  if (Bytes.size() < 99 || Bytes.compare(0, 4, "CLDB") != 0 || Load(Bytes, 4, 4) != 19762311u)
    return "refused: signature";
  if (Load(Bytes, 12, 4) != Bytes.size())
    return "refused: size";
  if (TestSupport::LanguageDatabaseCheckSum(Bytes) != Load(Bytes, 16, 8))
    return "refused: checksum";
  const std::size_t Languages = Load(Bytes, 96, 1);
  const std::size_t Strings = Load(Bytes, 97, 2);
  std::string Result;
  for (std::size_t Index = 0; Index < Languages; ++Index) {
    const std::size_t Entry = 99 + 10 * Index;
    if (Entry + 10 > Bytes.size())
      return "refused: directory";
    const std::size_t Offset = Load(Bytes, Entry + 2, 4);
    const std::size_t Size = Load(Bytes, Entry + 6, 4);
    if (Offset < 99 + 10 * Languages || Offset + Size > Bytes.size())
      return "refused: block";
    const std::string Block = Bytes.substr(Offset, Size);
    Result += Bytes.substr(Entry, 2) + ":";
    std::size_t Count = 0;
    for (std::size_t At = 0; At < Block.size();) {
      const std::size_t KeyEnd = Block.find('\0', At);
      const std::size_t TextEnd =
          KeyEnd == std::string::npos ? KeyEnd : Block.find('\0', KeyEnd + 1);
      if (TextEnd == std::string::npos)
        return "refused: string";
      Result += (Count++ == 0 ? " " : "; ") + Block.substr(At, KeyEnd - At) + "=" +
                Block.substr(KeyEnd + 1, TextEnd - KeyEnd - 1);
      At = TextEnd + 1;
    }
    if (Count != Strings)
      return "refused: count";
    Result += "\n";
  }
  return Result;
}

// The names in a folder, sorted.
std::vector<std::string> FolderContents(const std::string& Folder) {
  return FilesStartingWith(Folder, "");
}

// A file whose first project block lies outside the file, its checksum made
// to match: only reading the file finds the fault.
void BreakFirstBlock(const std::string& Path) {
  std::string Bytes = ReadWholeFile(Path);
  const std::size_t TablePosition = Load(Bytes, 103, 6);
  Store(Bytes, TablePosition + 4 + 4, Bytes.size() + 1000, 6);
  std::uint64_t Sum = 0;
  std::size_t Position = 28;
  for (; Position + 4 <= Bytes.size(); Position += 4)
    Sum += Load(Bytes, Position, 4);
  for (; Position < Bytes.size(); ++Position)
    Sum += static_cast<unsigned char>(Bytes[Position]);
  Store(Bytes, 20, Sum, 8);
  WriteWholeFile(Path, Bytes);
}

// Counts the progress changes of a command and whether it left its levels.
class TProgressCount : public Progress::ALevelChangedEvent {
public:
  void OnLevelChanged(Progress::TProgress&, std::uint32_t) override { ++Changes; }
  int Changes = 0;
};

// A project "Sales" (English, German ticked for export) with a form of the
// components A, B and C, a text list and a message list, working on its own
// file in the scratch folder.
class ProjectCommands : public TWorldTest {
protected:
  void SetUp() override {
    TWorldTest::SetUp();
    Project = std::make_unique<TTranslationProject>(Files + "/Sales.ctrprj", "EN");
    Project->SetID("Sales");
    Project->AddLanguage("DE");
    Project->AddForm("Main");
    Form = Project->GetForm("Main");
    Form->SetCaption("", "Order");
    for (const char* ID : {"A", "B", "C"}) {
      TComponent Component(ID, "TButton");
      Component.SetCaption("", std::string("Button ") + ID);
      Form->AddComponent(Component);
    }
    TText Text("Greeting");
    Text.SetText("", "Hello");
    Project->AddTextList()->Add(Text);
    TMessage Message("Saved");
    Message.SetTitle("", "Done");
    Message.SetMessage("", "The order is saved.");
    Project->AddMessageList()->Add(Message);
    Progress->ProgressChangedHandler().Add(Count);
  }
  void TearDown() override {
    Platform::Testing::ClearFileFailures();
    Project.reset();
    TWorldTest::TearDown();
  }

  std::string ComponentIDs() const {
    std::string IDs;
    for (int Index = 0; Index < Form->ComponentCount(); ++Index)
      IDs += Form->GetComponent(Index)->GetID() + " ";
    return IDs;
  }
  // Exports the translator's file for German to Path; true when written.
  bool ExportGerman(const std::string& Path) {
    return Glossdesk::ExportTranslatorsFileTo("DE", *Project, Path, Progress) ==
           TExportResult::WRITTEN;
  }

  // The translator's file for German at Path as the translator returns it:
  // its first text says "Hallo". True when written.
  bool ExportReturnedGerman(const std::string& Path) {
    if (!ExportGerman(Path))
      return false;
    TTranslationProject File(Path);
    File.GetTextList(0)->Get(0)->SetText("DE", "Hallo");
    File.Close();
    return true;
  }

  std::unique_ptr<TTranslationProject> Project;
  TFormPointer Form;
  Glossdesk::TSharedProgress Progress{new Progress::TProgress};
  TProgressCount Count;
};

// ---------------------------------------------------------------------------
// Exclude lists

TEST_F(ProjectCommands, AnExcludeListHoldsEachIdentifierAsStoredWithCRLF) {
  const std::string Path = Files + "/Main.excllst";
  ASSERT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::WRITTEN);
  EXPECT_EQ(ReadWholeFile(Path), "A\r\nB\r\nC\r\n");

  // Bytes beyond ASCII go as the model holds them; a form without
  // components gives an empty file.
  TComponent Umlaut("Kn\xC3\xB6pfe", "TButton");
  Form->AddComponent(Umlaut);
  ASSERT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::WRITTEN);
  EXPECT_EQ(ReadWholeFile(Path), "A\r\nB\r\nC\r\nKn\xC3\xB6pfe\r\n");
  Project->AddForm("Empty");
  ASSERT_EQ(Glossdesk::WriteExcludeList(Path, Project->GetForm("Empty")), TExportResult::WRITTEN);
  EXPECT_EQ(ReadWholeFile(Path), "");
  EXPECT_EQ(FolderContents(Files), (std::vector<std::string>{"Main.excllst", "Sales.ctrprj"}));
}

TEST_F(ProjectCommands, ImportingAnExcludeListErasesTheComponentsItNames) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Left;
  };
  const TCase Cases[] = {
      {"trimmed, any case; others and empty lines passed over", " b \r\nx\r\n\r\n", "A C "},
      {"LF alone, no line end at the end", "C\na", "B "},
      {"tabs and no-break spaces",
       "\t\xC2\xA0"
       "A\xC2\xA0\t\r\n",
       "B C "},
      {"a line repeated after its component went", "B\r\nB\r\n", "A C "},
      {"empty file", "", "A B C "},
      {"the form's own list", "A\r\nB\r\nC\r\n", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Project->AddForm("Copy");
    TFormPointer Copy = Project->GetForm("Copy");
    for (const char* ID : {"A", "B", "C"})
      Copy->AddComponent(TComponent(ID, "TButton"));
    WriteWholeFile(Files + "/List.excllst", Case.Bytes);
    EXPECT_TRUE(Glossdesk::ImportExcludeList(Files + "/List.excllst", Copy, Progress));
    std::string Left;
    for (int Index = 0; Index < Copy->ComponentCount(); ++Index)
      Left += Copy->GetComponent(Index)->GetID() + " ";
    EXPECT_EQ(Left, Case.Left);
    Project->EraseForm(Project->GetFormIndex("Copy"));
  }
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(ProjectCommands, AnExcludeListWrittenAndReadBackEmptiesItsForm) {
  ASSERT_EQ(Glossdesk::WriteExcludeList(Files + "/Main.excllst", Form), TExportResult::WRITTEN);
  EXPECT_TRUE(Glossdesk::ImportExcludeList(Files + "/Main.excllst", Form, Progress));
  EXPECT_EQ(Form->ComponentCount(), 0);
}

TEST_F(ProjectCommands, AnExcludeListThatCannotBeReadIsToldAndErasesNothing) {
  const std::string Gone = Files + "/Gone.excllst";
  Boxes->Expect("Import Exclude List", Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportExcludeList(Gone, Form, Progress));
  ASSERT_EQ(Boxes->GetShown().size(), 1u);
  EXPECT_EQ(Boxes->GetShown()[0].Text.rfind("Could not read the file '" + Gone + "'.\n", 0), 0u)
      << Boxes->GetShown()[0].Text;

  // A read that fails after the first line: no line is taken.
  const std::string Path = Files + "/Main.excllst";
  WriteWholeFile(Path, "A\r\nB\r\n");
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Read, EIO, 2);
  Boxes->Expect("Import Exclude List", Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportExcludeList(Path, Form, Progress));
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(ComponentIDs(), "A B C ");
}

// The export replaces an earlier list only with a complete one: a failure at
// any file call keeps the earlier list, leaves nothing beside it and is told,
// the disk-space text only for a full disk.
TEST_F(ProjectCommands, AFailedExcludeListExportKeepsTheEarlierListAndSaysWhy) {
  const std::string Path = Files + "/Main.excllst";
  TestSupport::TMessageBoxRecorder Recorder;
  for (const int Error : {EIO, ENOSPC}) {
    WriteWholeFile(Path, "earlier\r\n");
    const long First = Platform::Testing::FileCallCount();
    ASSERT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::WRITTEN);
    const long Calls = Platform::Testing::FileCallCount() - First;
    ASSERT_GT(Calls, 0);
    for (long Index = 0; Index < Calls; ++Index) {
      SCOPED_TRACE("call " + std::to_string(Index) + ", error " + std::to_string(Error));
      WriteWholeFile(Path, "earlier\r\n");
      Recorder.Boxes.clear();
      Platform::Testing::InjectFailureAtCall(Platform::Testing::FileCallCount() + Index, Error,
                                             true);
      const TExportResult Result = Glossdesk::WriteExcludeList(Path, Form);
      Platform::Testing::ClearFileFailures();
      EXPECT_EQ(Result, TExportResult::FAILED);
      EXPECT_EQ(ReadWholeFile(Path), "earlier\r\n");
      EXPECT_EQ(FolderContents(Files), (std::vector<std::string>{"Main.excllst", "Sales.ctrprj"}));
      ASSERT_EQ(Recorder.Boxes.size(), 1u);
      EXPECT_EQ(Recorder.Boxes[0].Caption, "Operation failed");
      EXPECT_EQ(Recorder.Boxes[0].Text, Error == ENOSPC ? std::string(DiskFull)
                                                        : "Was unable to write the file '" + Path +
                                                              "'.\n" + std::strerror(EIO));
    }
  }
}

TEST_F(ProjectCommands, AReadOnlyFolderIsToldWithTheSystemsReason) {
  const std::string Folder = MakeFolder(Files + "/locked");
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  const std::string Path = Folder + "/Main.excllst";
  Boxes->Expect("Operation failed",
                "Was unable to write the file '" + Path + "'.\n" + std::strerror(EACCES),
                Utils::IDOK);
  EXPECT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::FAILED);
  EXPECT_TRUE(FolderContents(Folder).empty());
}

TEST_F(ProjectCommands, AFileHeldByAnotherProgramIsNotReplaced) {
  const std::string Path = Files + "/Main.excllst";
  WriteWholeFile(Path, "earlier\r\n");
  TestSupport::TOtherProcess Other([&] {
    const int Fd = open(Path.c_str(), O_RDWR);
    return Fd != -1 && flock(Fd, LOCK_EX) == 0;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  Boxes->Expect("Operation failed", "Was unable to overwrite the file '" + Path + "'.",
                Utils::IDOK);
  EXPECT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::NOT_REPLACED);
  Other.Release();
  EXPECT_EQ(ReadWholeFile(Path), "earlier\r\n");
}

// The file that an export writes, and what another program does to it when
// the export first syncs its new file.
std::string ExportedList;
void (*WhileExported)() = nullptr;

void ActWhileExported(Platform::Testing::TFileService Service, int Fd, std::int64_t) {
  std::error_code Error;
  const std::string Name =
      fs::read_symlink("/proc/self/fd/" + std::to_string(Fd), Error).filename().string();
  if (Service == Platform::Testing::TFileService::Sync && !Error &&
      Name.rfind("." + fs::path(ExportedList).filename().string() + ".", 0) == 0) {
    Platform::Testing::SetFileCallObserver(nullptr);
    WhileExported();
  }
}

// A read-only file is replaced as deleting it first would have done, and
// stays read-only when the export fails. The export's own change of its
// mode is no change that the user did not agree to; another program's file
// put in its place meanwhile is asked about, and kept as it is, writable.
TEST_F(ProjectCommands, AReadOnlyFileIsReplacedAndStaysReadOnlyWhenTheExportFails) {
  const std::string Path = Files + "/Main.excllst";
  WriteWholeFile(Path, "earlier\r\n");
  fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read);
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO);
  Boxes->Expect("Operation failed", Utils::IDOK);
  EXPECT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::FAILED);
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(ReadWholeFile(Path), "earlier\r\n");
  EXPECT_EQ(fs::status(Path).permissions() & fs::perms::owner_write, fs::perms::none);

  EXPECT_EQ(Glossdesk::WriteExcludeList(Path, Form), TExportResult::WRITTEN);
  EXPECT_EQ(ReadWholeFile(Path), "A\r\nB\r\nC\r\n");

  // As the save dialog found it, the user agreeing to replace it.
  const auto Agreed = [&] {
    WriteWholeFile(Path, "earlier\r\n");
    fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read);
    return Glossdesk::TChosenTarget{Glossdesk::TSaveTarget::AGREED_REPLACEMENT,
                                    FileUtils::GetFileIdentity(Path),
                                    FileUtils::GetNameIdentity(Path),
                                    {},
                                    {},
                                    nullptr,
                                    {}};
  };
  EXPECT_EQ(Glossdesk::WriteExcludeList(Path, Form, Agreed()), TExportResult::WRITTEN);
  EXPECT_EQ(ReadWholeFile(Path), "A\r\nB\r\nC\r\n");

  ExportedList = Path;
  WhileExported = [] {
    const std::string Other = fs::path(ExportedList).parent_path() / "other";
    WriteWholeFile(Other, "another program's");
    fs::rename(Other, ExportedList);
  };
  Platform::Testing::SetFileCallObserver(ActWhileExported);
  Boxes->Expect("Export Exclude List", Path + " already exists.\nDo you want to replace it?",
                Utils::IDNO);
  EXPECT_EQ(Glossdesk::WriteExcludeList(Path, Form, Agreed()), TExportResult::NOT_REPLACED);
  Platform::Testing::SetFileCallObserver(nullptr);
  EXPECT_EQ(ReadWholeFile(Path), "another program's");
  EXPECT_NE(fs::status(Path).permissions() & fs::perms::owner_write, fs::perms::none);
}

// ---------------------------------------------------------------------------
// Language database

TEST_F(ProjectCommands, TheLanguageDatabaseHoldsTheDefaultAndTheTickedLanguages) {
  Project->AddLanguage("FR");
  Project->SetLanguageSelected(1, false);
  Form->GetComponent(0)->SetCaption("DE", "Knopf A");
  const std::string Path = Files + "/Sales.cldb";
  WriteWholeFile(Path, "the database shipped last month");
  ASSERT_EQ(Glossdesk::ExportLanguageDBFile(*Project, Path, Progress), TExportResult::WRITTEN);
  EXPECT_EQ(
      ReadLanguageDB(ReadWholeFile(Path)),
      "EN: #Main=Order; #Main:A$C=Button A; #Main:B$C=Button B; #Main:C$C=Button C; "
      "Greeting=Hello; "
      "!Saved$T=Done; !Saved$M=The order is saved.\n"
      "DE: #Main=Order; #Main:A$C=Knopf A; #Main:B$C=Button B; #Main:C$C=Button C; Greeting=Hello; "
      "!Saved$T=Done; !Saved$M=The order is saved.\n");
  EXPECT_GT(Count.Changes, 0);
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(ProjectCommands, ALanguageDatabaseThatCannotBeWrittenKeepsTheEarlierOne) {
  const std::string Path = Files + "/Sales.cldb";
  WriteWholeFile(Path, "the database shipped last month");
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO);
  Boxes->Expect("Operation failed", Utils::IDOK);
  EXPECT_EQ(Glossdesk::ExportLanguageDBFile(*Project, Path, Progress), TExportResult::FAILED);
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(ReadWholeFile(Path), "the database shipped last month");
  EXPECT_EQ(FolderContents(Files), (std::vector<std::string>{"Sales.cldb", "Sales.ctrprj"}));
  EXPECT_NE(Boxes->GetShown().back().Text.find(Path), std::string::npos)
      << Boxes->GetShown().back().Text;
  EXPECT_EQ(Boxes->GetShown().back().Text.find(DiskFull), std::string::npos);

  TestSupport::TOtherProcess Other([&] {
    const int Fd = open(Path.c_str(), O_RDWR);
    return Fd != -1 && flock(Fd, LOCK_EX) == 0;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  Boxes->Expect("Operation failed", "Was unable to overwrite the file '" + Path + "'.",
                Utils::IDOK);
  EXPECT_EQ(Glossdesk::ExportLanguageDBFile(*Project, Path, Progress), TExportResult::NOT_REPLACED);
}

// A project that makes no database is told under the command's own caption,
// and no file is touched.
TEST_F(ProjectCommands, AProjectThatMakesNoLanguageDatabaseIsToldUnderTheCommandsCaption) {
  Project = std::make_unique<TTranslationProject>(Files + "/Empty.ctrprj", "EN");
  const std::string Path = Files + "/Empty.cldb";
  Boxes->Expect("Export Language DB",
                "The language database was not exported because the translation project holds "
                "no text to export.",
                Utils::IDOK);
  EXPECT_EQ(Glossdesk::ExportLanguageDBFile(*Project, Path, Progress), TExportResult::FAILED);
  EXPECT_FALSE(fs::exists(Path));
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(ProjectCommands, ALanguageDatabaseOnAFullDiskIsToldAsSuch) {
  const std::string Mount = MakeFolder(Scratch / "small");
  TestSupport::TSmallDisk Disk(Mount, 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  Form->GetComponent(0)->SetCaption("", std::string(100 * 1024, 'x'));
  Boxes->Expect("Operation failed", DiskFull, Utils::IDOK);
  EXPECT_EQ(Glossdesk::ExportLanguageDBFile(*Project, Mount + "/Sales.cldb", Progress),
            TExportResult::FAILED);
  EXPECT_TRUE(FolderContents(Mount).empty());
}

// On real full disks, filled to many levels: each export is either written
// whole or told with the disk-space text, and the earlier database stays.
TEST_F(ProjectCommands, ALanguageDatabaseOnAFullDiskIsToldAsFullAtEveryLevel) {
  Form->GetComponent(0)->SetCaption("", std::string(100 * 1024, 'x'));
  int Tried = 0;
  for (const std::string Type : {"btrfs", "ext4"}) {
    SCOPED_TRACE(Type);
    const std::string Mount = MakeFolder(Scratch / ("disk-" + Type));
    // The smallest btrfs that mounts is 16 MiB.
    TestSupport::TImageDisk Disk(Mount, Scratch / (Type + ".img"),
                                 (Type == "btrfs" ? 16 : 2) * 1024 * 1024, Type);
    if (!Disk.Mounted())
      continue;
    fs::remove_all(Mount + "/lost+found");
    ++Tried;
    const std::string Path = Mount + "/Sales.cldb";
    int Written = 0;
    int Full = 0;
    // btrfs keeps room for its own records, which a new file needs first,
    // and reports free space coarsely.
    const std::int64_t Most = Type == "btrfs" ? 10 << 20 : 600 * 1024;
    for (std::int64_t Left = 0; Left < Most; Left += 32 * 1024 + Left / 4) {
      WriteWholeFile(Path, "the database shipped last month");
      TestSupport::FillDisk(Mount, Left);
      TestSupport::TMessageBoxRecorder Shown;
      const TExportResult Result = Glossdesk::ExportLanguageDBFile(*Project, Path, Progress);
      fs::remove(Mount + "/filler");
      if (Result == TExportResult::WRITTEN) {
        ++Written;
        EXPECT_TRUE(Shown.Boxes.empty()) << "left " << Left;
        EXPECT_NE(ReadWholeFile(Path), "the database shipped last month") << "left " << Left;
      } else {
        ++Full;
        ASSERT_EQ(Shown.Boxes.size(), 1u) << "left " << Left;
        EXPECT_EQ(Shown.Boxes[0].Text, DiskFull) << "left " << Left;
        EXPECT_EQ(ReadWholeFile(Path), "the database shipped last month") << "left " << Left;
      }
      EXPECT_EQ(FolderContents(Mount), (std::vector<std::string>{"Sales.cldb"})) << "left " << Left;
    }
    EXPECT_GT(Written, 0);
    EXPECT_GT(Full, 0);
  }
  if (Tried == 0)
    GTEST_SKIP() << "no disk image can be mounted here";
}

// ---------------------------------------------------------------------------
// Translator's files out

TEST_F(ProjectCommands, ATranslatorsFileIsReadBackAsOneForItsLanguage) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportGerman(Path));
  EXPECT_TRUE(Glossdesk::CanOpenTranslatorsFile(Path));
  TTranslationProject File(Path);
  EXPECT_EQ(File.GetType(), TTranslationProject::TRANSLATORS_FILE);
  EXPECT_EQ(File.GetID(), "Sales");
  EXPECT_EQ(File.GetDefaultLanguage(), "EN");
  EXPECT_EQ(File.GetSecondLanguage(), "DE");
  ASSERT_EQ(File.FormCount(), 1);
  EXPECT_EQ(File.GetForm(0)->ComponentCount(), 3);
  EXPECT_EQ(File.GetTextList(0)->Get(0)->GetText("").Get(), "Hello");
  EXPECT_GT(Count.Changes, 0);
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(ProjectCommands, OnlyAProjectWithAnIdentifierExportsTranslatorsFiles) {
  Project->SetID(" \t ");
  Boxes->Expect(
      "Export Translator's File",
      "The translation project has to have an identifier before you can export translator's files.",
      Utils::IDOK);
  EXPECT_FALSE(Glossdesk::CanExportTranslatorsFile(*Project));
  Project->SetID("Sales");
  EXPECT_TRUE(Glossdesk::CanExportTranslatorsFile(*Project));
}

// Every failure of the export keeps the translator's file sent earlier and
// leaves nothing beside it; a full disk gets the disk-space text, any other
// failure the system's reason and the file's name.
TEST_F(ProjectCommands, AFailedTranslatorsFileExportKeepsTheEarlierFileAndSaysWhy) {
  const std::string Path = Files + "/Sales_German.ctrf";
  TestSupport::TMessageBoxRecorder Recorder;
  for (const int Error : {EIO, ENOSPC}) {
    WriteWholeFile(Path, "sent last week");
    const long First = Platform::Testing::FileCallCount();
    ASSERT_TRUE(ExportGerman(Path));
    const long Calls = Platform::Testing::FileCallCount() - First;
    ASSERT_GT(Calls, 10);
    for (long Index = 0; Index < Calls; ++Index) {
      SCOPED_TRACE("call " + std::to_string(Index) + ", error " + std::to_string(Error));
      WriteWholeFile(Path, "sent last week");
      Recorder.Boxes.clear();
      Platform::Testing::InjectFailureAtCall(Platform::Testing::FileCallCount() + Index, Error,
                                             Error == EIO);
      const TExportResult Result =
          Glossdesk::ExportTranslatorsFileTo("DE", *Project, Path, Progress);
      Platform::Testing::ClearFileFailures();
      EXPECT_EQ(FolderContents(Files),
                (std::vector<std::string>{"Sales.ctrprj", "Sales_German.ctrf"}));
      if (Result == TExportResult::WRITTEN) {
        // A failed call that the export could go round.
        EXPECT_TRUE(Recorder.Boxes.empty());
        EXPECT_EQ(TTranslationProject(Path).GetID(), "Sales");
        continue;
      }
      EXPECT_EQ(Result, TExportResult::FAILED);
      ASSERT_EQ(Recorder.Boxes.size(), 1u);
      EXPECT_EQ(Recorder.Boxes[0].Caption, "Operation failed");
      const std::string Text = Recorder.Boxes[0].Text;
      if (ReadWholeFile(Path) != "sent last week") {
        // Replaced, but the folder could not be written through after the
        // rename: the box says that the file there is the new one.
        EXPECT_NE(Text.find("\"" + Path + "\" was replaced"), std::string::npos) << Text;
        EXPECT_EQ(TTranslationProject(Path).GetID(), "Sales");
        continue;
      }
      if (Error == ENOSPC)
        EXPECT_EQ(Text, DiskFull);
      else {
        EXPECT_NE(Text.find(Path), std::string::npos) << Text;
        EXPECT_NE(Text.find(std::strerror(EIO)), std::string::npos) << Text;
      }
    }
  }
}

TEST_F(ProjectCommands, ATranslatorsFileInAReadOnlyFolderIsToldWithTheSystemsReason) {
  const std::string Folder = MakeFolder(Files + "/locked");
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  const std::string Path = Folder + "/Sales_German.ctrf";
  Boxes->Expect("Operation failed", Utils::IDOK);
  EXPECT_EQ(Glossdesk::ExportTranslatorsFileTo("DE", *Project, Path, Progress),
            TExportResult::FAILED);
  ASSERT_EQ(Boxes->GetShown().size(), 1u);
  const std::string Text = Boxes->GetShown()[0].Text;
  EXPECT_NE(Text.find(Path), std::string::npos) << Text;
  EXPECT_NE(Text.find(std::strerror(EACCES)), std::string::npos) << Text;
  EXPECT_TRUE(FolderContents(Folder).empty());
}

TEST_F(ProjectCommands, ATranslatorsFileOnAFullDiskIsToldAsSuch) {
  const std::string Mount = MakeFolder(Scratch / "small");
  TestSupport::TSmallDisk Disk(Mount, 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  std::string Noise(200 * 1024, ' ');
  for (std::size_t Index = 0; Index < Noise.size(); ++Index)
    Noise[Index] = static_cast<char>('!' + (Index * 7919 + Index / 97) % 90);
  Form->GetComponent(0)->SetCaption("", Noise);
  Boxes->Expect("Operation failed", DiskFull, Utils::IDOK);
  EXPECT_EQ(Glossdesk::ExportTranslatorsFileTo("DE", *Project, Mount + "/t.ctrf", Progress),
            TExportResult::FAILED);
  EXPECT_TRUE(FolderContents(Mount).empty());
}

// ---------------------------------------------------------------------------
// Translator's files back

struct TCheckCase {
  const char* Name;
  // Makes the file at Path fail its check; returns what to keep alive.
  std::function<std::shared_ptr<void>(const std::string& Path)> Spoil;
  const char* Text; // with %F for the file's name
};

TEST_F(ProjectCommands, EachCheckOfATranslatorsFileHasItsOwnMessageInItsOrder) {
  const std::string Original = Files + "/Original.ctrf";
  ASSERT_TRUE(ExportGerman(Original));
  const TCheckCase Cases[] = {
      {"missing",
       [](const std::string& Path) {
         fs::remove(Path);
         return nullptr;
       },
       "Cannot find the file '%F'."},
      {"held by the editor that has it open",
       [](const std::string& Path) {
         return std::make_shared<FileUtils::TFile>(Path, FileUtils::TFile::OPEN_READ,
                                                   FileUtils::TFile::SHARE_NONE);
       },
       "The file '%F' cannot be opened because it is in use by another program."},
      {"a translation project",
       [](const std::string& Path) {
         fs::remove(Path);
         WriteProject(Path);
         return nullptr;
       },
       "The file '%F' is not a Calmora Translator's File."},
      {"interrupted save",
       [](const std::string& Path) {
         std::string Bytes = ReadWholeFile(Path);
         Store(Bytes, 102, 2, 1);
         WriteWholeFile(Path, Bytes);
         return nullptr;
       },
       "The translator's file '%F' has been corrupted and cannot be used."},
      {"newer format",
       [](const std::string& Path) {
         std::string Bytes = ReadWholeFile(Path);
         Store(Bytes, 10, 0x7FFFFFFF, 4);
         WriteWholeFile(Path, Bytes);
         return nullptr;
       },
       "The translator's file '%F' is not compatible with this version of the program.\nYou must "
       "upgrade to a "
       "newer version of the program to be able to use this file."},
      {"checksum",
       [](const std::string& Path) {
         std::string Bytes = ReadWholeFile(Path);
         Store(Bytes, 20, 12345, 8);
         WriteWholeFile(Path, Bytes);
         return nullptr;
       },
       "The translator's file '%F' has been corrupted and cannot be used."},
  };
  for (const TCheckCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Path = Files + "/Checked.ctrf";
    fs::copy_file(Original, Path, fs::copy_options::overwrite_existing);
    const std::shared_ptr<void> Keep = Case.Spoil(Path);
    std::string Text = Case.Text;
    Text.replace(Text.find("%F"), 2, Path);
    Boxes->Expect("Import Translator's File", Text, Utils::IDOK);
    EXPECT_FALSE(Glossdesk::CanOpenTranslatorsFile(Path));
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
  }
}

TEST_F(ProjectCommands, ATranslatorsFileHeldByAnotherProgramIsInUse) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportGerman(Path));
  TestSupport::TOtherProcess Other([&] {
    const int Fd = open(Path.c_str(), O_RDWR);
    return Fd != -1 && flock(Fd, LOCK_EX) == 0;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  Boxes->Expect("Import Translator's File",
                "The file '" + Path + "' cannot be opened because it is in use by another program.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
}

// The translator sends the file back with German texts; they arrive, with
// their versions, and the user's file is only read.
TEST_F(ProjectCommands, AReturnedTranslatorsFileBringsItsTranslations) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportGerman(Path));
  {
    TTranslationProject File(Path);
    TTextPointer Text = File.GetTextList(0)->Get(0);
    Text->SetText("DE", "Hallo");
    Text->SetVersion("DE", 1);
    File.GetForm(0)->GetComponent(1)->SetCaption("DE", "Knopf B");
    File.Close();
  }
  // Returned by mail: read-only, which an import that only reads takes.
  fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read);
  const std::string Returned = ReadWholeFile(Path);
  Project->EraseLanguage(0);
  ASSERT_FALSE(Project->ContainsLanguage("DE"));
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  EXPECT_TRUE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
  EXPECT_TRUE(Project->ContainsLanguage("DE"));
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("DE").Get(), "Hallo");
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetVersion("DE"), 1);
  EXPECT_EQ(Form->GetComponent(1)->GetCaption("DE").Get(), "Knopf B");
  EXPECT_EQ(ReadWholeFile(Path), Returned);
  EXPECT_TRUE(FilesStartingWith(Temp, "").empty()) << "the work copy is gone";
  EXPECT_GT(Count.Changes, 0);
  EXPECT_FALSE(Progress->InProgress());
}

// An editor that starts meanwhile passes the work copy by: it is held from
// its making until the import is over.
TEST_F(ProjectCommands, TheWorkCopyOfAnImportIsNoLeftover) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportGerman(Path));
  Platform::Testing::SetBeforeSharingCheck(&RemoveLeftoversAtEveryOpen);
  const bool Imported = Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress);
  Platform::Testing::SetBeforeSharingCheck(nullptr);
  EXPECT_TRUE(Imported);
  EXPECT_TRUE(FilesStartingWith(Temp, "").empty()) << "the work copy is gone";
}

// Another editor that makes a work copy at the same moment may take the name
// this import found free: the import's copy takes the next number, and the
// other editor's file stays as it is.
TEST_F(ProjectCommands, AnImportsWorkCopyPassesOverANameTakenMeanwhile) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportReturnedGerman(Path));
  {
    TestSupport::TNameTaker Other(1);
    EXPECT_TRUE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
    EXPECT_EQ(Other.Names(), std::vector<std::string>{Temp + "/Temp#1.~TRPRJ"});
  }
  EXPECT_TRUE(Boxes->GetShown().empty());
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("DE").Get(), "Hallo");
  EXPECT_EQ(FilesStartingWith(Temp, ""), std::vector<std::string>{"Temp#1.~TRPRJ"})
      << "the import's own work copy is gone";
  EXPECT_EQ(ReadWholeFile(Temp + "/Temp#1.~TRPRJ"), TestSupport::TNameTaker::CONTENTS);
}

// What refuses a file before the project is touched: the project is then as
// it was, and no work copy stays.
TEST_F(ProjectCommands, ARefusedTranslatorsFileChangesNothing) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportReturnedGerman(Path));
  Project->Close();
  Project->ClearModified();

  // Another project's file: identifiers differ in case only.
  Project->SetID("SALES");
  Project->ClearModified();
  Boxes->Expect(
      "Import Translator's File",
      "Could not import the file because the ID does not match the ID in the translation project.",
      Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
  Project->SetID("Sales");
  Project->ClearModified();

  // The project holds newer German than the file, and the user says No.
  Project->GetTextList(0)->Get(0)->SetVersion("DE", 5);
  Project->Close();
  Project->ClearModified();
  Boxes->Expect("Import Translator's File",
                "A newer version of the file has already been imported,\ndo you still want to "
                "import the file?",
                Utils::IDNO);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
  EXPECT_EQ(Boxes->GetShown().back().DefaultButton, 1) << "No is the default";

  // The work copy cannot be made: the disk is full.
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Grow, ENOSPC);
  Boxes->Expect("Operation failed", DiskFull, Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
  Platform::Testing::ClearFileFailures();

  // Broken inside, with a checksum that matches.
  BreakFirstBlock(Path);
  Boxes->Expect("Corrupt file", Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
  EXPECT_EQ(
      Boxes->GetShown().back().Text.rfind(
          "Could not open the file because it was corrupt. It contained the following error:\n", 0),
      0u);

  // Cut off inside its header, its size field mended: the reading tells of
  // the file the user chose, not of the work copy it read.
  std::string Short = ReadWholeFile(Path).substr(0, 200);
  Store(Short, 14, Short.size(), 6);
  Store(Short, 20, 0, 8);
  WriteWholeFile(Path, Short);
  Boxes->Expect("Corrupt file",
                "Could not open the file because it was corrupt. It contained the following "
                "error:\nThe file \"" +
                    Path + "\" is shorter than its header.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));

  EXPECT_FALSE(Project->IsModified());
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("DE").Get(), "");
  EXPECT_TRUE(FilesStartingWith(Temp, "").empty());
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(ProjectCommands, AnOlderTranslatorsFileIsImportedWhenTheUserSaysSo) {
  const std::string Path = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportReturnedGerman(Path));
  Project->GetTextList(0)->Get(0)->SetVersion("DE", 5);
  Boxes->Expect("Import Translator's File", Utils::IDYES);
  EXPECT_TRUE(Glossdesk::ImportTranslatorsFileFrom(*Project, Path, Progress));
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("DE").Get(), "Hallo");
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetVersion("DE"), 0);
}

// A translator's file open as the project takes only its own language: one
// for another language is refused instead of ending the program.
TEST_F(ProjectCommands, ATranslatorsFileOpenAsTheProjectTakesOnlyItsOwnLanguage) {
  const std::string German = Files + "/Sales_German.ctrf";
  ASSERT_TRUE(ExportGerman(German));
  Project->AddLanguage("FR");
  const std::string French = Files + "/Sales_French.ctrf";
  ASSERT_EQ(Glossdesk::ExportTranslatorsFileTo("FR", *Project, French, Progress),
            TExportResult::WRITTEN);
  TTranslationProject Open(German);
  Boxes->Expect("Import Translator's File",
                "Could not import the file because its language (FR) is not a language of the "
                "translator's file "
                "that is open.",
                Utils::IDOK);
  EXPECT_FALSE(Glossdesk::ImportTranslatorsFileFrom(Open, French, Progress));
  EXPECT_TRUE(FilesStartingWith(Temp, "").empty());
}

// ---------------------------------------------------------------------------
// Form imports

std::string FormFile(const std::string& FormID, const std::vector<std::string>& Components) {
  std::string Text = "object " + FormID + ": T" + FormID + "\r\n  Caption = '" + FormID + "'\r\n";
  for (const std::string& Component : Components)
    Text += "  object " + Component + ": TButton\r\n    Caption = 'Press " + Component +
            "'\r\n  end\r\n";
  return Text + "end\r\n";
}

TEST_F(ProjectCommands, FormFilesAreImportedInOrderAndAFileThatFailsIsNamed) {
  const std::string One = Files + "/One.dfm", Bad = Files + "/Bad.dfm", Two = Files + "/Two.dfm";
  WriteWholeFile(One, FormFile("Options", {"OkBtn"}));
  WriteWholeFile(Bad, "this is no form");
  WriteWholeFile(Two, FormFile("Main", {"A", "B", "C", "D"}));
  std::set<std::string> NewComponents;
  std::vector<std::string> Placed;
  Boxes->Expect("Import form failed", Utils::IDOK);
  Glossdesk::ImportFormFiles(*Project, NewComponents, {One, Bad, Two}, Progress,
                             [&](const std::string& ID) { Placed.push_back(ID); });
  EXPECT_EQ(Placed, (std::vector<std::string>{"Options", "Main"}));
  ASSERT_EQ(Boxes->GetShown().size(), 1u);
  EXPECT_EQ(Boxes->GetShown()[0].Text.rfind("Was unable to import the form '" + Bad + "'", 0), 0u)
      << Boxes->GetShown()[0].Text;
  EXPECT_EQ(Project->FormCount(), 2);
  EXPECT_EQ(ComponentIDs(), "A B C D ");
  EXPECT_EQ(NewComponents, (std::set<std::string>{"Options:OkBtn", "Main:D"}));
  EXPECT_GE(Count.Changes, 3);
  EXPECT_FALSE(Progress->InProgress());
}

TEST_F(ProjectCommands, CommonFormsAreMadeOfWhatEveryFileHas) {
  const std::string First = Files + "/Dlg1.dfm", Second = Files + "/Dlg2.dfm";
  WriteWholeFile(First, FormFile("Dlg", {"Ok", "Cancel", "Help"}));
  WriteWholeFile(Second, FormFile("Dlg", {"Ok", "Cancel"}));
  std::set<std::string> NewComponents;
  Boxes->Expect("Import Forms", "You must at least select two files.", Utils::IDOK);
  EXPECT_EQ(Glossdesk::ImportCommonFormFiles(*Project, NewComponents, {First}, Progress), "");
  EXPECT_EQ(Project->FormCount(), 1);

  EXPECT_EQ(Glossdesk::ImportCommonFormFiles(*Project, NewComponents, {Second, First}, Progress),
            "Dlg");
  TFormPointer Dlg = Project->GetForm("Dlg");
  ASSERT_EQ(Dlg->ComponentCount(), 2);
  EXPECT_EQ(Dlg->GetComponent(0)->GetID(), "Ok");
  EXPECT_EQ(Dlg->GetComponent(1)->GetID(), "Cancel");
  EXPECT_EQ(NewComponents, (std::set<std::string>{"Dlg:Ok", "Dlg:Cancel"}));
}

} // namespace
} // namespace MainWindowTests
