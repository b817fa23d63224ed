#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/ScratchFolder.h"

namespace {

// The editor shows nothing after a fatal error; a report that cannot be
// written is told on standard error, naming the file and the system's
// reason, and its exception goes on to the caller.
TEST(FatalReport, AReportThatCannotBeWrittenIsToldOnStandardError) {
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
  Faultpost::TProgramInfo Program;
  Program.SetProgramName("Glossdesk v1.04");
  testing::internal::CaptureStderr();
  EXPECT_THROW(ReportFatalError("Invariant test failed: false", Program),
               Faultpost::EParamsIOError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Glossdesk v1.04: No error report could be made: Can't write file '" + Path +
                "': Permission denied\n");
}

} // namespace
