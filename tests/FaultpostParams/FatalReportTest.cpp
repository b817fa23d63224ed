#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/ScratchFolder.h"

namespace {

// Text as a regular expression that matches it alone.
std::string Literally(const std::string& Text) {
  std::string Pattern;
  for (const char C : Text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(C) != std::string_view::npos)
      Pattern += '\\';
    Pattern += C;
  }
  return Pattern;
}

Faultpost::TProgramInfo Editor() {
  Faultpost::TProgramInfo Program;
  Program.SetProgramName("Glossdesk v1.04");
  return Program;
}

// The editor shows nothing after a fatal error; a report that cannot be
// written is told on standard error, naming the file and the system's
// reason, and the end is the same: exit code 3.
TEST(FatalReport, AReportThatCannotBeWrittenIsToldOnStandardErrorAndEndsWithCode3) {
  TestSupport::TScratchFolder Folder;
  TestSupport::TEnvironmentVariable DataHome("XDG_DATA_HOME", Folder.Path());
  // The folders made; the report goes under the program's own name.
  Faultpost::GetParamsFileName();
  const std::string Path = Faultpost::FindOwnParamsPlace().FileName.GetFileName();
  ASSERT_EQ(chmod((Folder / "Calmora/Faultpost").c_str(), 0500), 0);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  // Where the report could be written, the reporter beside this test would
  // be started: only a folder that refuses is a test.
  if (FILE* Probe = std::fopen((Folder / "Calmora/Faultpost/probe").c_str(), "w")) {
    std::fclose(Probe);
    GTEST_SKIP() << "the folder takes files in spite of its permissions";
  }
  // Forked where it stands: the child reports into this folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(EndWithFatalReport(
                  [] { return Faultpost::TFatalText("Invariant test failed: false"); }, &Editor),
              testing::ExitedWithCode(3),
              "^" +
                  Literally("Glossdesk v1.04: No error report could be made: Can't write file '" +
                            Path + "': Permission denied\n") +
                  "$");
}

} // namespace
