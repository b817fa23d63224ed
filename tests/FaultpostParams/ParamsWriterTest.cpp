#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Platform/System/Files.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/LineEnds.h"
#include "tests/support/ScratchFolder.h"

using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

using Faultpost::TParams;

namespace {

TParams MakeFullRecord() {
  TParams Params;
  Params.SetTrace("main(Glossdesk/Main@10)\n  InvariantTest(Glossdesk/Include/Cpp/Main@88)\n");
  Params.SetMessage("Invariant test failed: a<b && \"c\"\nx\n");
  Params.SetCompanyName("Calmora");
  Params.SetProgramName("Glossdesk v1.04");
  Params.SetBuildDate("2026-01-02");
  Params.SetEmail("support@example.com");
  Params.SetLanguage("");
  Params.SetReportURL("https://example.com/r?a=1&b=\"2\"<3>'");
  Params.SetOS("Linux (ID=0) Debian GNU/Linux 12 (bookworm)");
  Params.SetOSVer("6.1 build 0");
  Params.SetOSLanguage("1033");
  Params.SetMemStatusBefore("Total Physical=1, Total=2, Available=3");
  return Params;
}

} // namespace

TEST(ParamsRecord, StartsEmptyAndCopiesDeeply) {
  TParams Empty;
  EXPECT_EQ(Empty.GetTrace(), "");
  EXPECT_EQ(Empty.GetMemStatusAfter(), "");

  TParams Source = MakeFullRecord();
  Source.SetMemStatusAfter("after");
  TParams Copy(Source);
  TParams Assigned;
  Assigned = Source;
  Source.SetTrace("changed");
  Source.SetMemStatusAfter("changed");
  for (const TParams* Params : {&Copy, &Assigned}) {
    EXPECT_EQ(Params->GetTrace(), MakeFullRecord().GetTrace());
    EXPECT_EQ(Params->GetMessage(), MakeFullRecord().GetMessage());
    EXPECT_EQ(Params->GetCompanyName(), "Calmora");
    EXPECT_EQ(Params->GetProgramName(), "Glossdesk v1.04");
    EXPECT_EQ(Params->GetBuildDate(), "2026-01-02");
    EXPECT_EQ(Params->GetEmail(), "support@example.com");
    EXPECT_EQ(Params->GetLanguage(), "");
    EXPECT_EQ(Params->GetReportURL(), MakeFullRecord().GetReportURL());
    EXPECT_EQ(Params->GetOS(), MakeFullRecord().GetOS());
    EXPECT_EQ(Params->GetOSVer(), "6.1 build 0");
    EXPECT_EQ(Params->GetOSLanguage(), "1033");
    EXPECT_EQ(Params->GetMemStatusBefore(), MakeFullRecord().GetMemStatusBefore());
    EXPECT_EQ(Params->GetMemStatusAfter(), "after");
  }
  TParams& Same = Assigned;
  Assigned = Same;
  EXPECT_EQ(Assigned.GetCompanyName(), "Calmora");
}

TEST(ParamsWriter, EmptyRecordGivesEmptyAttributesAndEmptyElements) {
  TScratchFolder Folder;
  Faultpost::WriteParamsFile(Folder / "Faultpost.msg", TParams());
  EXPECT_EQ(ReadWholeFile(Folder / "Faultpost.msg"),
            "<?xml version='1.0' encoding='UTF-8'?>\r\n"
            "<Faultpost Version=\"1.03\">\r\n"
            "  <ErrInfo CompanyName=\"\" ProgramName=\"\" BuildDate=\"\" Email=\"\" Language=\"\" "
            "ReportURL=\"\">\r\n"
            "    <Trace/>\r\n"
            "    <Message/>\r\n"
            "  </ErrInfo>\r\n"
            "  <SysInfo OS=\"\" OSVer=\"\" OSLanguage=\"\" MemStatusBefore=\"\" "
            "MemStatusAfter=\"\"/>\r\n"
            "</Faultpost>\r\n");
}

TEST(ParamsWriter, FullRecordIsWrittenExactlyWithCRLF) {
  TScratchFolder Folder;
  Faultpost::WriteParamsFile(Folder / "Faultpost.msg", MakeFullRecord());
  const std::string Bytes = ReadWholeFile(Folder / "Faultpost.msg");
  EXPECT_EQ(TestSupport::CheckedCRLFToLF(Bytes),
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<Faultpost Version=\"1.03\">\n"
            "  <ErrInfo CompanyName=\"Calmora\" ProgramName=\"Glossdesk v1.04\" "
            "BuildDate=\"2026-01-02\" Email=\"support@example.com\" Language=\"\" "
            "ReportURL=\"https://example.com/r?a=1&amp;b=&quot;2&quot;&lt;3&gt;'\">\n"
            "    <Trace>\n"
            "      <![CDATA[main(Glossdesk/Main@10)\n"
            "  InvariantTest(Glossdesk/Include/Cpp/Main@88)\n"
            "]]>\n"
            "    </Trace>\n"
            "    <Message>\n"
            "      <![CDATA[Invariant test failed: a<b && \"c\"\n"
            "x\n"
            "]]>\n"
            "    </Message>\n"
            "  </ErrInfo>\n"
            "  <SysInfo OS=\"Linux (ID=0) Debian GNU/Linux 12 (bookworm)\" OSVer=\"6.1 build 0\" "
            "OSLanguage=\"1033\" MemStatusBefore=\"Total Physical=1, Total=2, Available=3\" "
            "MemStatusAfter=\"\"/>\n"
            "</Faultpost>\n");
}

TEST(ParamsWriter, CarriageReturnsOfTextsAreDroppedAndEveryLineEndIsCRLF) {
  TScratchFolder Folder;
  TParams Params;
  Params.SetMessage("first\r\nsecond\r\n");
  Faultpost::WriteParamsFile(Folder / "Faultpost.msg", Params);
  const std::string Bytes = ReadWholeFile(Folder / "Faultpost.msg");
  EXPECT_NE(Bytes.find("      <![CDATA[first\r\nsecond\r\n]]>\r\n"), std::string::npos) << Bytes;
  EXPECT_EQ(Bytes.find("\r\r"), std::string::npos);
}

TEST(ParamsWriter, WrittenRecordReadsBackUnchanged) {
  TScratchFolder Folder;
  TParams Params = MakeFullRecord();
  Params.SetMessage("Cut ]]> here & <there>\nand ]]>]]> twice\n");
  Faultpost::WriteParamsFile(Folder / "Faultpost.msg", Params);
  const TParams Read = Faultpost::ReadParamsFile(Folder / "Faultpost.msg");
  EXPECT_EQ(Read.GetTrace(), Params.GetTrace());
  EXPECT_EQ(Read.GetMessage(), Params.GetMessage());
  EXPECT_EQ(Read.GetCompanyName(), Params.GetCompanyName());
  EXPECT_EQ(Read.GetProgramName(), Params.GetProgramName());
  EXPECT_EQ(Read.GetBuildDate(), Params.GetBuildDate());
  EXPECT_EQ(Read.GetEmail(), Params.GetEmail());
  EXPECT_EQ(Read.GetLanguage(), "");
  EXPECT_EQ(Read.GetReportURL(), Params.GetReportURL());
  EXPECT_EQ(Read.GetOS(), Params.GetOS());
  EXPECT_EQ(Read.GetOSVer(), Params.GetOSVer());
  EXPECT_EQ(Read.GetOSLanguage(), Params.GetOSLanguage());
  EXPECT_EQ(Read.GetMemStatusBefore(), Params.GetMemStatusBefore());
  EXPECT_EQ(Read.GetMemStatusAfter(), "");
}

TEST(ParamsWriter, ReadOnlyFileOfAnEarlierReportIsReplaced) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  WriteWholeFile(Path, "stale report");
  ASSERT_EQ(chmod(Path.c_str(), 0444), 0);
  Faultpost::WriteParamsFile(Path, MakeFullRecord());
  EXPECT_EQ(Faultpost::ReadParamsFile(Path).GetBuildDate(), "2026-01-02");
  EXPECT_NE(ReadWholeFile(Path).find("Glossdesk v1.04"), std::string::npos);
}

// A parameters file kept elsewhere behind a link stays there: the link stays
// and the file it names gets the new report.
TEST(ParamsWriter, AFileThatIsALinkStaysALinkAndTheFileItNamesGetsTheReport) {
  TScratchFolder Folder;
  TScratchFolder Elsewhere;
  const std::string Path = Folder / "Faultpost.msg";
  const std::string Real = Elsewhere / "report.msg";
  WriteWholeFile(Real, "stale report");
  ASSERT_EQ(symlink(Real.c_str(), Path.c_str()), 0);
  Faultpost::WriteParamsFile(Path, MakeFullRecord());
  EXPECT_TRUE(std::filesystem::is_symlink(Path));
  EXPECT_EQ(Faultpost::ReadParamsFile(Real).GetBuildDate(), "2026-01-02");
  // The reader follows no link at a report's name.
  EXPECT_THROW(Faultpost::ReadParamsFile(Path), Faultpost::EParamsIOError);
}

TEST(ParamsWriter, AFileThatCannotBeDeletedIsNeverPassedOffAsTheReport) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  ASSERT_EQ(mkdir(Path.c_str(), 0700), 0);
  try {
    Faultpost::WriteParamsFile(Path, MakeFullRecord());
    FAIL() << "no exception";
  } catch (const Faultpost::EParamsIOError& E) {
    EXPECT_EQ(std::string(E.what()), "Can't delete file '" + Path + "': " + std::strerror(EISDIR));
  }
}

TEST(ParamsWriter, AFailedWriteLeavesNoFileBehind) {
  struct TCase {
    Platform::Testing::TFileService Service;
    int Error;
  } Cases[] = {{Platform::Testing::TFileService::Write, ENOSPC},
               {Platform::Testing::TFileService::Sync, EIO},
               {Platform::Testing::TFileService::Rename, EACCES}};
  for (const TCase& Case : Cases) {
    TScratchFolder Folder;
    const std::string Path = Folder / "Faultpost.msg";
    WriteWholeFile(Path, "stale report");
    Platform::Testing::InjectFileFailure(Case.Service, Case.Error);
    try {
      Faultpost::WriteParamsFile(Path, MakeFullRecord());
      ADD_FAILURE() << "no exception";
    } catch (const Faultpost::EParamsIOError& E) {
      EXPECT_EQ(std::string(E.what()),
                "Can't write file '" + Path + "': " + std::strerror(Case.Error));
    }
    Platform::Testing::ClearFileFailures();
    EXPECT_TRUE(std::filesystem::is_empty(Folder.Path())) << "the stale file or a part is left";
  }
}

TEST(ParamsWriter, AMissingFolderIsAWriteError) {
  TScratchFolder Folder;
  const std::string Path = Folder / "missing/Faultpost.msg";
  try {
    Faultpost::WriteParamsFile(Path, TParams());
    FAIL() << "no exception";
  } catch (const Faultpost::EParamsIOError& E) {
    EXPECT_EQ(std::string(E.what()), "Can't write file '" + Path + "': " + std::strerror(ENOENT));
    const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
    EXPECT_EQ(Info.GetExceptionName(), "Faultpost::EParamsIOError");
    EXPECT_EQ(Info.GetFunction(), "InvalidOp");
    EXPECT_EQ(Info.GetLine(), 61);
  }
}

TEST(ParamsWriter, AValueTheXMLLibraryRefusesLeavesTheOldFileAlone) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  WriteWholeFile(Path, "earlier report");
  TParams Params;
  Params.SetOS(std::string("bad\x01value"));
  EXPECT_THROW(Faultpost::WriteParamsFile(Path, Params), Exceptions::EException);
  EXPECT_EQ(ReadWholeFile(Path), "earlier report");
}

TEST(ParamsFileName, LivesInAPrivateFolderOfTheLocalApplicationData) {
  TScratchFolder Folder;
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  const FileUtils::TFileName Name = Faultpost::GetParamsFileName();
  EXPECT_EQ(Name.GetFileName(), Folder.Path() + "/Calmora/Faultpost/Faultpost.msg");
  for (const std::string Sub : {"/Calmora", "/Calmora/Faultpost"}) {
    struct stat Status {};
    ASSERT_EQ(stat((Folder.Path() + Sub).c_str(), &Status), 0) << Sub;
    EXPECT_TRUE(S_ISDIR(Status.st_mode));
    EXPECT_EQ(Status.st_mode & 0777, 0700u) << Sub;
  }
  // A second call finds the folders in place.
  EXPECT_EQ(Faultpost::GetParamsFileName().GetFileName(), Name.GetFileName());

  Faultpost::WriteParams(MakeFullRecord());
  EXPECT_EQ(Faultpost::ReadParams().GetProgramName(), "Glossdesk v1.04");
}

// The report's name is the one its program was given, in the report's
// folder; the default one where it was given none of the form that a
// program gives its own report.
TEST(ParamsFileName, IsTheNameGivenInTheEnvironmentElseTheDefault) {
  TScratchFolder Folder;
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  const std::string Longest = "Faultpost-" + std::string(64, '7') + ".msg";
  const std::string TooLong = "Faultpost-" + std::string(65, '7') + ".msg";
  const struct {
    const char* Given;
    const char* Name;
  } Cases[] = {
      {nullptr, "Faultpost.msg"},
      {"Faultpost-4242.msg", "Faultpost-4242.msg"},
      {"Faultpost-2-0123456789abcdef.msg", "Faultpost-2-0123456789abcdef.msg"},
      {"Faultpost-123456789012345678901234567890.msg",
       "Faultpost-123456789012345678901234567890.msg"},
      {"Faultpost--.msg", "Faultpost--.msg"},
      {Longest.c_str(), Longest.c_str()},
      {TooLong.c_str(), "Faultpost.msg"},
      {"", "Faultpost.msg"},
      {"../elsewhere.msg", "Faultpost.msg"},
      {"..", "Faultpost.msg"},
      // The page beside a report takes the report's name with ".html": a
      // report of that name would be overwritten by its own page.
      {"Faultpost-4242.html", "Faultpost.msg"},
      {"x.msg", "Faultpost.msg"},
      {"Faultpost-.msg", "Faultpost.msg"},
      {"Faultpost-42\n.msg", "Faultpost.msg"},
      {"Faultpost-2-0123456789ABCDEF.msg", "Faultpost.msg"},
      {"Faultpost-2_0.msg", "Faultpost.msg"},
      {"Faultpost-2/0.msg", "Faultpost.msg"},
      {"Faultpost-2.0.msg", "Faultpost.msg"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Given != nullptr ? Case.Given : "(none)");
    TEnvironmentVariable Given(Faultpost::ParamsFileVariable, Case.Given);
    const std::string Expected = Folder.Path() + "/Calmora/Faultpost/" + Case.Name;
    EXPECT_EQ(Faultpost::GetParamsFileName().GetFileName(), Expected);
    EXPECT_EQ(Faultpost::FindParamsPlace().FileName.GetFileName(), Expected);
  }
}

// A program that reports its own failures gives its report a name that no
// other program on the machine has: its process id and random digits, drawn
// anew each time; an inherited name (another program's report, which would
// be replaced) never stays. What it starts inherits its own.
TEST(ParamsFileName, AProgramsOwnReportHasANameOfItsOwnWhateverItInherited) {
  TScratchFolder Folder;
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  TEnvironmentVariable Inherited(Faultpost::ParamsFileVariable, "Faultpost-4242.msg");
  const std::regex OwnForm("Faultpost-" + std::to_string(getpid()) + "-[0-9a-f]{16}\\.msg");
  std::set<std::string> Names;
  for (int Round = 0; Round < 3; ++Round) {
    ASSERT_TRUE(Faultpost::UseOwnParamsFile());
    const std::string Own = std::getenv(Faultpost::ParamsFileVariable);
    EXPECT_TRUE(std::regex_match(Own, OwnForm)) << Own;
    EXPECT_EQ(Faultpost::OwnParamsFileName(), Own);
    const std::string Path = Folder.Path() + "/Calmora/Faultpost/" + Own;
    EXPECT_EQ(Faultpost::GetParamsFileName().GetFileName(), Path);
    EXPECT_EQ(Faultpost::FindOwnParamsPlace().FileName.GetFileName(), Path);
    Names.insert(Own);
  }
  EXPECT_EQ(Names.size(), 3u);
  // Whatever the environment names later, the program's own report keeps its
  // name.
  const std::string Own = Faultpost::OwnParamsFileName();
  TEnvironmentVariable Changed(Faultpost::ParamsFileVariable, "Faultpost-4242.msg");
  EXPECT_EQ(Faultpost::FindOwnParamsPlace().FileName.GetFileName(),
            Folder.Path() + "/Calmora/Faultpost/" + Own);
}

TEST(ParamsFileName, AFolderThatCannotBeCreatedIsAnError) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "Calmora", "a file where the folder should be");
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  try {
    Faultpost::GetParamsFileName();
    FAIL() << "no exception";
  } catch (const Faultpost::EParamsIOError& E) {
    EXPECT_EQ(std::string(E.what()), "Was not able to create the directory '" + Folder.Path() +
                                         "/Calmora/'. " + std::strerror(ENOTDIR));
  }
}

namespace {

const auto Limit = static_cast<std::size_t>(Faultpost::MaxParamsFileSize);

// Lines of Width characters, each ended by a line feed, "1:", "2:", ... at
// their start so that each is known.
std::string NumberedLines(std::size_t Count, std::size_t Width) {
  std::string Text;
  Text.reserve(Count * (Width + 1));
  for (std::size_t Line = 1; Line <= Count; ++Line) {
    std::string Start = std::to_string(Line) + ":";
    Text += Start + std::string(Width - Start.size(), 'x') + "\n";
  }
  return Text;
}

// Checks that Kept is Whole cut in its middle: a head and a tail of Whole,
// and between them, on a line of its own, how many bytes were left out:
// what head and tail lack of Whole.
void ExpectCutInTheMiddle(const std::string& Kept, const std::string& Whole) {
  const std::string Opening = "[... ";
  const std::string Closing = " bytes left out ...]\n";
  const std::size_t Line = Kept.find(Opening);
  ASSERT_NE(Line, std::string::npos) << Kept.substr(0, 200);
  const std::size_t Number = Line + Opening.size();
  const std::size_t End = Kept.find(Closing, Number);
  ASSERT_NE(End, std::string::npos);
  const std::size_t LeftOut = std::stoul(Kept.substr(Number, End - Number));
  const std::string Head = Kept.substr(0, Line);
  const std::string Tail = Kept.substr(End + Closing.size());
  ASSERT_FALSE(Head.empty());
  ASSERT_FALSE(Tail.empty());
  ASSERT_EQ(Head.back(), '\n') << "the line stands on its own";
  ASSERT_LE(LeftOut + Tail.size(), Whole.size());
  // The head is the text's own, with a line feed added where it was cut
  // within a line.
  const std::size_t OwnHead = Whole.size() - LeftOut - Tail.size();
  ASSERT_TRUE(OwnHead == Head.size() || OwnHead + 1 == Head.size());
  EXPECT_EQ(Whole.compare(0, OwnHead, Head, 0, OwnHead), 0) << "the head is not the text's";
  EXPECT_TRUE(Whole.ends_with(Tail)) << "the tail is not the text's";
}

} // namespace

TEST(ParamsCut, CutsInTheMiddleSayingHowMuchWasLeftOut) {
  const struct {
    std::string Text;
    std::size_t Limit;
    std::string Kept;
  } Cases[] = {
      {"short\n", 6, "short\n"},
      {"", 0, ""},
      // Cut within a line: the line of what was left out gets one of its own.
      {"0123456789012345678901234567890123456789", 38, "0123\n[... 31 bytes left out ...]\n56789"},
      {"aaaa\nbbbb\ncccc\ndddd\neeee\nffff\ngggg\n", 34, "aa\n[... 30 bytes left out ...]\ngg\n"},
      // Cut at a line end.
      {"abc\n" + std::string(40, '-') + "\nxyz\n", 37, "abc\n[... 41 bytes left out ...]\nxyz\n"},
      // Characters of several bytes are never split: the head ends and the
      // tail starts between characters.
      {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
       39, "\xC3\xA4\xC3\xA4\n[... 32 bytes left out ...]\n\xC3\xA4\xC3\xA4"},
      // Too little room for more than the line.
      {std::string(100, 'z'), 5, "[... 100 bytes left out ...]\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Text));
    EXPECT_EQ(Faultpost::CutInTheMiddle(Case.Text, Case.Limit), Case.Kept);
  }
}

// The reader takes files up to its limit: the writer writes a file that
// reaches it whole, and cuts the message of one that would be a byte
// larger, keeping its head and tail.
TEST(ParamsWriter, AFileAtTheReadersLimitIsWholeAndOneByteMoreIsCut) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  TParams Params = MakeFullRecord();
  // Lines of 1,023 characters and a line feed, each taking a byte more in
  // the file (the line end is CR LF there), then a last line whose every
  // character is one byte of the file.
  Params.SetMessage("end\n");
  Faultpost::WriteParamsFile(Path, Params);
  const std::string Lines = NumberedLines(7000, 1023);
  const std::size_t Short = Limit - std::filesystem::file_size(Path) - Lines.size() - 7000;
  ASSERT_LT(Short, Limit / 2);
  const std::string AtTheLimit = Lines + "end" + std::string(Short, 'y') + "\n";
  Params.SetMessage(AtTheLimit);
  Faultpost::WriteParamsFile(Path, Params);
  EXPECT_EQ(std::filesystem::file_size(Path), Limit);
  EXPECT_EQ(Faultpost::ReadParamsFile(Path).GetMessage(), AtTheLimit);

  const std::string OverTheLimit = Lines + "end" + std::string(Short + 1, 'y') + "\n";
  Params.SetMessage(OverTheLimit);
  Faultpost::WriteParamsFile(Path, Params);
  EXPECT_LE(std::filesystem::file_size(Path), Limit);
  EXPECT_GT(std::filesystem::file_size(Path), Limit - 4096) << "cut far more than needed";
  const TParams Read = Faultpost::ReadParamsFile(Path);
  ExpectCutInTheMiddle(Read.GetMessage(), OverTheLimit);
  EXPECT_EQ(Read.GetTrace(), Params.GetTrace()) << "a short trace stays whole";
  EXPECT_EQ(Read.GetProgramName(), "Glossdesk v1.04");
}

// A message and a trace of 4,500 lines of 1,024 characters each, together
// more than the file may hold: each keeps about half of it, head and tail.
TEST(ParamsWriter, AMessageAndATraceTooLongTogetherAreBothCut) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  TParams Params = MakeFullRecord();
  const std::string Message = "Invariant test failed: " + NumberedLines(4500, 1024);
  const std::string Trace = NumberedLines(4500, 1024);
  Params.SetMessage(Message);
  Params.SetTrace(Trace);
  Faultpost::WriteParamsFile(Path, Params);
  EXPECT_LE(std::filesystem::file_size(Path), Limit);
  const TParams Read = Faultpost::ReadParamsFile(Path);
  ExpectCutInTheMiddle(Read.GetMessage(), Message);
  ExpectCutInTheMiddle(Read.GetTrace(), Trace);
  EXPECT_EQ(Read.GetMessage().rfind("Invariant test failed: 1:x", 0), 0u);
  EXPECT_TRUE(Read.GetMessage().ends_with("\n4500:" + std::string(1019, 'x') + "\n"));
  EXPECT_NEAR(double(Read.GetMessage().size()), double(Read.GetTrace().size()), 4096.0);
}

// Line feeds take a byte more each in the file, plain characters none: a
// cut that fits one share of them leaves the file too large for the other,
// and is taken again, smaller, until the file fits.
TEST(ParamsWriter, UnevenTextIsCutUntilTheFileFits) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  TParams Params = MakeFullRecord();
  const std::size_t MiB = std::size_t(1) << 20;
  const std::string Message =
      std::string(3 * MiB / 2, '\n') + std::string(8 * MiB, 'x') + std::string(3 * MiB / 2, '\n');
  Params.SetMessage(Message);
  Faultpost::WriteParamsFile(Path, Params);
  EXPECT_LE(std::filesystem::file_size(Path), Limit);
  ExpectCutInTheMiddle(Faultpost::ReadParamsFile(Path).GetMessage(), Message);
}
