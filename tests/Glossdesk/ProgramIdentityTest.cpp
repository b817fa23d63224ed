/*
 * Tests the program's identity and how it reads its command line. The build date is a
 * compiler-style date turned into year-month-day form, and the report identity repeats the title
 * and that date. SetCommandLine records arguments whose first entry is the program itself, and
 * ShowSplashScreen and GetCommandLineFiles read that record, which carries over from test to test.
 * TCurrentScratchFolder lets relative arguments resolve inside a fresh folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "tests/support/ScratchFolder.h"

namespace {

// A scratch folder that is also the current folder for the life of the object.
class TCurrentScratchFolder : public TestSupport::TScratchFolder {
public:
  // The base is built first, so Path() already names the scratch folder; the old current folder is
  // saved before it is left.
  TCurrentScratchFolder() : MOldCurrent(std::filesystem::current_path()) {
    std::filesystem::current_path(Path());
  }
  // Runs before the base's destructor, so the process has left the scratch folder by then.
  ~TCurrentScratchFolder() { std::filesystem::current_path(MOldCurrent); }
  void Touch(const std::string& Name) const { TestSupport::WriteWholeFile(*this / Name, "x"); }

private:
  std::filesystem::path MOldCurrent;
};

std::vector<std::string> Names(const std::set<FileUtils::TFileName>& Files) {
  std::vector<std::string> Result;
  for (const FileUtils::TFileName& File : Files)
    Result.push_back(File.GetFileName());
  return Result;
}

void SetArguments(std::vector<std::string> Arguments) {
  // The first argument stands for the program, so the tests pass only the real arguments.
  Arguments.insert(Arguments.begin(), "/opt/glossdesk/Glossdesk");
  std::vector<const char*> Pointers;
  for (const std::string& Argument : Arguments)
    Pointers.push_back(Argument.c_str());
  Glossdesk::SetCommandLine(static_cast<int>(Pointers.size()), Pointers.data());
}

} // namespace

TEST(ProgramIdentity, NameTitleAndBuildDate) {
  EXPECT_EQ(Glossdesk::GetProgramName(), "Glossdesk");
  EXPECT_EQ(Glossdesk::GetProgramTitle(), "Glossdesk v1.04");
  EXPECT_TRUE(
      std::regex_match(Glossdesk::GetBuildDate(), std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]")))
      << Glossdesk::GetBuildDate();
}

// A space-padded day such as "Oct  3 2007" becomes 03; a month name not matched exactly gives
// month 00.
TEST(ProgramIdentity, CompileDatesAreConverted) {
  struct TCase {
    const char* CompileDate;
    const char* BuildDate;
  } Cases[] = {
      {"Oct 23 2007", "2007-10-23"},
      {"Oct  3 2007", "2007-10-03"},
      {"Jan  1 2026", "2026-01-01"},
      {"Dec 31 1999", "1999-12-31"},
      {"May 15 2024", "2024-05-15"},
      // Unknown month names, compared case-sensitively.
      {"oct 23 2007", "2007-00-23"},
      {"Okt 23 2007", "2007-00-23"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Glossdesk::ConvertCompileDate(Case.CompileDate), Case.BuildDate) << Case.CompileDate;
}

TEST(ProgramIdentity, ReportIdentityCarriesTheBuildSettings) {
  const Faultpost::TProgramInfo Info = Glossdesk::GetProgramInfo();
  EXPECT_EQ(Info.GetCompanyName(), "Calmora");
  EXPECT_EQ(Info.GetProgramName(), "Glossdesk v1.04");
  EXPECT_EQ(Info.GetBuildDate(), Glossdesk::GetBuildDate());
  EXPECT_EQ(Info.GetEmail(), EXPECTED_SUPPORT_EMAIL);
  EXPECT_EQ(Info.GetReportURL(), EXPECTED_REPORT_URL);
  EXPECT_EQ(Info.GetLanguage(), "");
}

TEST(CommandLine, WithoutArgumentsTheSplashShowsAndNoFileIsNamed) {
  SetArguments({});
  EXPECT_TRUE(Glossdesk::ShowSplashScreen());
  EXPECT_TRUE(Glossdesk::GetCommandLineFiles().empty());
}

TEST(CommandLine, NoSplashSwitchInAnyCaseIsNeverAFile) {
  // Any letter case of /NS hides the splash, even after a file name.
  for (const char* Switch : {"/NS", "/ns", "/Ns"}) {
    SetArguments({"project.ctrprj", Switch});
    EXPECT_FALSE(Glossdesk::ShowSplashScreen()) << Switch;
  }
  // An extra letter, a missing slash or a dash makes no switch, so the splash still shows.
  SetArguments({"/NSX", "NS", "-ns"});
  EXPECT_TRUE(Glossdesk::ShowSplashScreen());
  // The program's own path is not an argument.
  const char* OnlyProgram[] = {"/NS"};
  Glossdesk::SetCommandLine(1, OnlyProgram);
  EXPECT_TRUE(Glossdesk::ShowSplashScreen());
}

TEST(CommandLine, ExistingFilesAreNamedByFullPathOnceEach) {
  TCurrentScratchFolder Folder;
  Folder.Touch("b.ctrprj");
  Folder.Touch("A.ctrprj");
  std::filesystem::create_directory(Folder / "sub");
  Folder.Touch("sub/c.ctrprj");
  // Traced: b.ctrprj, ./b.ctrprj and sub/../b.ctrprj reach one file and appear once; the folder
  // sub counts; sub//c.ctrprj is normalized; missing.ctrprj, a.ctrprj (not the A.ctrprj made), the
  // empty argument and /NS are left out.
  SetArguments({"b.ctrprj", Folder / "A.ctrprj", "./b.ctrprj", "sub/../b.ctrprj", "missing.ctrprj",
                "sub", "sub//c.ctrprj", "a.ctrprj", "", "/NS"});
  EXPECT_EQ(Names(Glossdesk::GetCommandLineFiles()),
            (std::vector<std::string>{Folder / "A.ctrprj", Folder / "b.ctrprj", Folder / "sub",
                                      Folder / "sub/c.ctrprj"}));
}

TEST(CommandLine, ArgumentsThatAreNoFileNamesAreSkipped) {
  TCurrentScratchFolder Folder;
  Folder.Touch("ok.ctrprj");
  const std::string TooLongPath(5000, 'x');
  std::string TooLongName(300, 'y');
  TooLongName += ".ctrprj";
  // The 5000-character path and the 307-character name are dropped, and ok.ctrprj is still found.
  SetArguments({TooLongPath, TooLongName, "ok.ctrprj"});
  EXPECT_EQ(Names(Glossdesk::GetCommandLineFiles()),
            (std::vector<std::string>{Folder / "ok.ctrprj"}));
}

TEST(CommandLine, WithoutRecordedArgumentsTheProcessArgumentsCount) {
  // A fresh run of this program, in which no test has recorded arguments yet:
  // what it reads must be the arguments the run was started with.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child passes only if it read its real start-up arguments: its own program path and the
  // death-test flag, with no /NS so the splash shows.
  EXPECT_EXIT(
      {
        const std::vector<std::string> Arguments = Glossdesk::GetCommandLine();
        bool StartedAsChild = false;
        for (std::size_t I = 1; I < Arguments.size(); ++I)
          StartedAsChild |= Arguments[I].rfind("--gtest_internal_run_death_test", 0) == 0;
        const bool NamesThisProgram =
            !Arguments.empty() && Arguments[0].find("GlossdeskCoreTests") != std::string::npos;
        std::_Exit(StartedAsChild && NamesThisProgram && Glossdesk::ShowSplashScreen() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
