#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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
  EXPECT_EQ(Faultpost::ReadParamsFile(Path).GetBuildDate(), "2026-01-02");
}

TEST(ParamsWriter, AFileThatCannotBeDeletedIsNeverPassedOffAsTheReport) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  ASSERT_EQ(mkdir(Path.c_str(), 0700), 0);
  try {
    Faultpost::WriteParamsFile(Path, MakeFullRecord());
    FAIL() << "no exception";
  } catch (const Faultpost::EParamsIOError& E) {
    EXPECT_EQ(std::string(E.what()), "Can't delete file '" + Path + "'");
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

TEST(ParamsFileName, AFolderThatCannotBeCreatedIsAnError) {
  TScratchFolder Folder;
  WriteWholeFile(Folder / "Calmora", "a file where the folder should be");
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  try {
    Faultpost::GetParamsFileName();
    FAIL() << "no exception";
  } catch (const Faultpost::EParamsIOError& E) {
    EXPECT_EQ(std::string(E.what()),
              "Was not able to create the directory '" + Folder.Path() + "/Calmora/'.");
  }
}
