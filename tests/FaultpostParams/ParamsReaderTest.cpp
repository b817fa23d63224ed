/*
 * These tests check ReadParamsFile and ReadParams, which read a Faultpost XML params file into a
 * TParams. Each case builds its file text from the helpers (Declaration, ErrInfo, File and the
 * full ErrInfo and SysInfo pieces), writes it into a fresh scratch folder and compares all
 * thirteen getters with a TExpected through ExpectFields. A bad file must raise EParseError, whose
 * text starts with "Can't read file '<path>': " and whose recorded exception info names where it
 * was raised. A missing file raises EParamsIOError instead, and a file over MaxParamsFileSize is
 * refused. ReadParams reads the fixed place under XDG_DATA_HOME.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"

using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

using Faultpost::TParams;

namespace {

// Ends in CRLF; the hand-written case without it shows the declaration is optional.
const char* const Declaration = "<?xml version='1.0' encoding='UTF-8'?>\r\n";

// Attributes is pasted right after the tag name, so it must start with a space; an empty Contents
// gives an open and close pair, not a self-closing tag.
std::string ErrInfo(const std::string& Attributes, const std::string& Contents) {
  return "<ErrInfo" + Attributes + ">" + Contents + "</ErrInfo>";
}

// Version likewise starts with a space, e.g. " Version=\"1.03\""; an empty Version gives a root
// without that attribute.
std::string File(const std::string& Version, const std::string& Body) {
  std::string Text = Declaration;
  Text.append("<Faultpost").append(Version).append(">").append(Body).append("</Faultpost>\r\n");
  return Text;
}

// All six attributes and both child elements in CDATA. The &amp; in ReportURL must read back as a
// plain &, and the CRLF line ends in Trace must read back as LF.
const std::string FullErrInfo = ErrInfo(
    " CompanyName=\"Calmora\" ProgramName=\"Glossdesk v1.04\" BuildDate=\"2026-01-02\""
    " Email=\"support@example.com\" Language=\"deu\" ReportURL=\"https://example.com/r?a=1&amp;b\"",
    "<Trace><![CDATA[main(M@1)\r\n  InvariantTest(Main@88)\r\n]]></Trace>"
    "<Message><![CDATA[Invariant test failed: false\nx\n]]></Message>");
// Its five attributes feed the OS, OSVer, OSLanguage and two memory-status getters.
const std::string FullSysInfo =
    "<SysInfo OS=\"Linux (ID=0) Debian\" OSVer=\"6.1 build 0\" OSLanguage=\"1033\""
    " MemStatusBefore=\"Total Physical=1, Total=2, Available=3\" MemStatusAfter=\"after\"/>";

// One string per TParams getter; an empty string is what an absent element or attribute must read
// as.
struct TExpected {
  std::string Trace, Message, CompanyName, ProgramName, BuildDate, Email, Language, ReportURL, OS,
      OSVer, OSLanguage, MemStatusBefore, MemStatusAfter;
};

// What FullErrInfo plus FullSysInfo must read as: Trace with LF line ends and the address with its
// entity decoded.
const TExpected Full = {"main(M@1)\n  InvariantTest(Main@88)\n",
                        "Invariant test failed: false\nx\n",
                        "Calmora",
                        "Glossdesk v1.04",
                        "2026-01-02",
                        "support@example.com",
                        "deu",
                        "https://example.com/r?a=1&b",
                        "Linux (ID=0) Debian",
                        "6.1 build 0",
                        "1033",
                        "Total Physical=1, Total=2, Available=3",
                        "after"};

// Tags every mismatch with Case, so a failure names the table row it came from.
void ExpectFields(const TParams& Params, const TExpected& Expected, const std::string& Case) {
  EXPECT_EQ(Params.GetTrace(), Expected.Trace) << Case;
  EXPECT_EQ(Params.GetMessage(), Expected.Message) << Case;
  EXPECT_EQ(Params.GetCompanyName(), Expected.CompanyName) << Case;
  EXPECT_EQ(Params.GetProgramName(), Expected.ProgramName) << Case;
  EXPECT_EQ(Params.GetBuildDate(), Expected.BuildDate) << Case;
  EXPECT_EQ(Params.GetEmail(), Expected.Email) << Case;
  EXPECT_EQ(Params.GetLanguage(), Expected.Language) << Case;
  EXPECT_EQ(Params.GetReportURL(), Expected.ReportURL) << Case;
  EXPECT_EQ(Params.GetOS(), Expected.OS) << Case;
  EXPECT_EQ(Params.GetOSVer(), Expected.OSVer) << Case;
  EXPECT_EQ(Params.GetOSLanguage(), Expected.OSLanguage) << Case;
  EXPECT_EQ(Params.GetMemStatusBefore(), Expected.MemStatusBefore) << Case;
  EXPECT_EQ(Params.GetMemStatusAfter(), Expected.MemStatusAfter) << Case;
}

} // namespace

TEST(ParamsReader, GoodFilesAreRead) {
  TExpected NoSysInfo = Full;
  // Without SysInfo the file is still good; its five fields just read as empty.
  NoSysInfo.OS = NoSysInfo.OSVer = NoSysInfo.OSLanguage = NoSysInfo.MemStatusBefore =
      NoSysInfo.MemStatusAfter = "";
  const TExpected Nothing = {};
  TExpected OnlyMessage = Nothing;
  OnlyMessage.Message = "just this";
  TExpected PlainHttp = Nothing;
  PlainHttp.ReportURL = "http://example.com/report";
  TExpected UpperCaseScheme = Nothing;
  UpperCaseScheme.ReportURL = "HTTPS://example.com/report";

  struct TCase {
    const char* Name;
    std::string Text;
    TExpected Expected;
  } Cases[] = {
      {"version 1.03", File(" Version=\"1.03\"", FullErrInfo + FullSysInfo), Full},
      {"version 1.00", File(" Version=\"1.00\"", FullErrInfo + FullSysInfo), Full},
      {"version 1.01", File(" Version=\"1.01\"", FullErrInfo + FullSysInfo), Full},
      {"version 1.02", File(" Version=\"1.02\"", FullErrInfo + FullSysInfo), Full},
      {"without SysInfo", File(" Version=\"1.03\"", FullErrInfo), NoSysInfo},
      {"empty ErrInfo and SysInfo", File(" Version=\"1.03\"", "<ErrInfo/><SysInfo/>"), Nothing},
      {"plain text message",
       File(" Version=\"1.03\"", "<ErrInfo><Message>just this</Message></ErrInfo>"), OnlyMessage},
      {"other elements and attributes, second ErrInfo and SysInfo ignored",
       File(" Version=\"1.03\" Extra=\"x\"",
            "<Before/>" + FullErrInfo + FullSysInfo +
                ErrInfo(" CompanyName=\"Other\"", "<Message>second</Message>") +
                "<SysInfo OS=\"second\"/><After>text</After>"),
       Full},
      {"http address",
       File(" Version=\"1.03\"", ErrInfo(" ReportURL=\"http://example.com/report\"", "")),
       PlainHttp},
      {"scheme in capitals",
       File(" Version=\"1.03\"", ErrInfo(" ReportURL=\"HTTPS://example.com/report\"", "")),
       UpperCaseScheme},
      {"written by hand without declaration, LF only",
       "<Faultpost Version=\"1.03\">\n" + FullErrInfo + "\n" + FullSysInfo + "\n</Faultpost>\n",
       Full},
  };
  // A new folder per case, so no case can read a file left by another.
  for (const TCase& Case : Cases) {
    TScratchFolder Folder;
    WriteWholeFile(Folder / "Faultpost.msg", Case.Text);
    ExpectFields(Faultpost::ReadParamsFile(Folder / "Faultpost.msg"), Case.Expected, Case.Name);
  }
}

TEST(ParamsReader, BadFilesRaiseTheirErrors) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Message;
  } Cases[] = {
      {"not well-formed", File(" Version=\"1.03\"", "<ErrInfo>"),
       "Parsing failed at line 2 column 37 : mismatched tag"},
      {"empty", "", "It is empty."},
      {"not XML", "Faultpost.msg", "Parsing failed at line 1 column 0 : syntax error"},
      {"other root",
       std::string(Declaration) + "<Report Version=\"1.03\">" + FullErrInfo + "</Report>",
       "Root element!=\"Faultpost\"."},
      {"root in other case",
       std::string(Declaration) + "<faultpost Version=\"1.03\">" + FullErrInfo + "</faultpost>",
       "Root element!=\"Faultpost\"."},
      {"no version", File("", FullErrInfo), "Root element is missing attribute \"Version\"."},
      {"version in other case", File(" version=\"1.03\"", FullErrInfo),
       "Root element is missing attribute \"Version\"."},
      {"unknown version", File(" Version=\"1.04\"", FullErrInfo),
       "Wrong version (1.04), \"1.03\" expected."},
      {"version with leading blank", File(" Version=\" 1.03\"", FullErrInfo),
       "Wrong version ( 1.03), \"1.03\" expected."},
      {"version with trailing blank", File(" Version=\"1.03 \"", FullErrInfo),
       "Wrong version (1.03 ), \"1.03\" expected."},
      {"version with one decimal", File(" Version=\"1.0\"", FullErrInfo),
       "Wrong version (1.0), \"1.03\" expected."},
      {"empty version", File(" Version=\"\"", FullErrInfo), "Wrong version (), \"1.03\" expected."},
      {"no ErrInfo", File(" Version=\"1.03\"", FullSysInfo),
       "Faultpost element is missing element \"ErrInfo\"."},
      {"ErrInfo in other case", File(" Version=\"1.03\"", "<errinfo/>"),
       "Faultpost element is missing element \"ErrInfo\"."},
      {"document type declaration",
       std::string(Declaration) + "<!DOCTYPE Faultpost SYSTEM \"x.dtd\">" +
           "<Faultpost Version=\"1.03\">" + FullErrInfo + "</Faultpost>",
       "Parsing failed at line 2 column 34 : document type declaration not accepted"},
  };
  // Copied into a vector so the rejected report addresses can be appended as cases of their own.
  std::vector<TCase> AllCases(std::begin(Cases), std::end(Cases));
  // The page posts to the report address: nothing but a web address passes.
  for (const char* Address :
       {"javascript:alert(1)", "JavaScript:alert(1)", "data:text/html,x", "file:///etc/passwd",
        "ftp://example.com/", " https://example.com/", "https:example.com", "https://", "http:/x",
        "httpx://example.com", "example.com/report"})
    AllCases.push_back(
        {Address,
         File(" Version=\"1.03\"", ErrInfo(" ReportURL=\"" + std::string(Address) + "\"", "")),
         "ErrInfo element's attribute \"ReportURL\" is not an http or https "
         "address."});
  // Each case must throw EParseError; getting past the read means it was accepted, which counts as
  // a failure.
  for (const TCase& Case : AllCases) {
    TScratchFolder Folder;
    WriteWholeFile(Folder / "Faultpost.msg", Case.Text);
    try {
      Faultpost::ReadParamsFile(Folder / "Faultpost.msg");
      ADD_FAILURE() << Case.Name << ": no exception";
    } catch (const Faultpost::EParseError& E) {
      // Every text names the file it is about.
      const std::string Told = "Can't read file '" + (Folder / "Faultpost.msg") + "': ";
      // E.g. the empty case must read exactly "Can't read file '<folder>/Faultpost.msg': It is
      // empty."
      EXPECT_EQ(std::string(E.what()), Told + Case.Message) << Case.Name;
      // Every parse error is raised from the same ParseError function in ParamsIO, so the
      // exception name, function, file and line are the same for every case.
      const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
      EXPECT_EQ(Info.GetExceptionName(), "Faultpost::EParseError") << Case.Name;
      EXPECT_EQ(Info.GetFunction(), "ParseError") << Case.Name;
      EXPECT_EQ(Info.GetFile(), "Include/Cpp/FaultpostParams/ParamsIO") << Case.Name;
      EXPECT_EQ(Info.GetLine(), 66) << Case.Name;
      // Only the lengths of the compile date and time are checked, 11 and 8 characters, not their
      // values.
      EXPECT_EQ(Info.GetCompileDate().size(), 11u) << Case.Name;
      EXPECT_EQ(Info.GetCompileTime().size(), 8u) << Case.Name;
    }
  }
}

TEST(ParamsReader, AFileBeyondTheSizeBoundIsRefusedUnread) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  // A good file padded to the bound exactly is read.
  const std::string Good = File(" Version=\"1.03\"", FullErrInfo + FullSysInfo);
  // Trailing spaces after the root are allowed in XML, so the file is still good at exactly
  // MaxParamsFileSize bytes.
  WriteWholeFile(Path, Good + std::string(Faultpost::MaxParamsFileSize - Good.size(), ' '));
  ExpectFields(Faultpost::ReadParamsFile(Path), Full, "at the bound");

  // One byte more, and a sparse file of a gigabyte, are refused at once.
  for (const std::int64_t Size : {Faultpost::MaxParamsFileSize + 1, std::int64_t(1) << 30}) {
    // resize_file grows the file with zero bytes. The refusal must come from the size alone,
    // before the content is read, and the message gives the bound as 8388608.
    std::filesystem::resize_file(Path, static_cast<std::uintmax_t>(Size));
    try {
      Faultpost::ReadParamsFile(Path);
      ADD_FAILURE() << Size << ": no exception";
    } catch (const Faultpost::EParseError& E) {
      EXPECT_EQ(std::string(E.what()),
                "Can't read file '" + Path + "': It is larger than 8388608 bytes.")
          << Size;
    }
  }
}

// A file that isn't there is an I/O error, not a parse error: a different type, a "Can't find
// file" text, and InvalidOp as the raising function.
TEST(ParamsReader, AMissingFileIsAnIOError) {
  TScratchFolder Folder;
  const std::string Path = Folder / "Faultpost.msg";
  try {
    Faultpost::ReadParamsFile(Path);
    FAIL() << "no exception";
  } catch (const Faultpost::EParamsIOError& E) {
    EXPECT_EQ(std::string(E.what()), "Can't find file '" + Path + "'");
    const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
    EXPECT_EQ(Info.GetExceptionName(), "Faultpost::EParamsIOError");
    EXPECT_EQ(Info.GetFunction(), "InvalidOp");
    EXPECT_EQ(Info.GetFile(), "Include/Cpp/FaultpostParams/ParamsIO");
    EXPECT_EQ(Info.GetLine(), 61);
  }
}

TEST(ParamsReader, ReadParamsTakesTheFixedPlace) {
  TScratchFolder Folder;
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  // Before the file exists, the fixed place under the scratch folder is empty, so the read fails.
  EXPECT_THROW(Faultpost::ReadParams(), Faultpost::EParamsIOError);
  // The fixed place is XDG_DATA_HOME/Calmora/Faultpost/Faultpost.msg; once a good file is written
  // there, ReadParams reads it like ReadParamsFile.
  WriteWholeFile(Folder / "Calmora/Faultpost/Faultpost.msg",
                 File(" Version=\"1.03\"", FullErrInfo + FullSysInfo));
  ExpectFields(Faultpost::ReadParams(), Full, "ReadParams");
}
