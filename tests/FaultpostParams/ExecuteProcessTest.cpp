/*
 * These tests check ExecuteProcess, which runs one program path, never shell text, and returns its
 * exit code when the second argument asks it to wait. It returns -1 when the program can't be
 * started, whether or not it waits, and 259 when it doesn't wait and the program is still running.
 * With the third argument set, it calls the handler installed by SetProcessMessagesHandler while
 * it waits. Each program is a shell script written into a scratch folder by MakeScript, and that
 * folder must outlive the run. A last test checks GetTypeName.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"

using TestSupport::TScratchFolder;

namespace {

// Writes Body plus a trailing newline as an executable shell script in Folder and returns its full
// path, ready to pass straight to ExecuteProcess.
std::string MakeScript(const TScratchFolder& Folder, const std::string& Name,
                       const std::string& Body) {
  const std::string Path = Folder / Name;
  TestSupport::WriteShellScript(Path, Body + "\n");
  return Path;
}

// Global counter shared by the tests; it is reset before each run it measures, because the handler
// that bumps it stays installed until restored.
int MessageCalls = 0;
void CountMessages() {
  ++MessageCalls;
}

} // namespace

TEST(ExecuteProcess, WaitingGivesTheExitCode) {
  TScratchFolder Folder;
  EXPECT_EQ(ExecuteProcess(MakeScript(Folder, "five", "exit 5"), true, false), 5);
  EXPECT_EQ(ExecuteProcess(MakeScript(Folder, "zero", "exit 0"), true, false), 0);
}

TEST(ExecuteProcess, AMissingProgramGivesMinusOne) {
  TScratchFolder Folder;
  EXPECT_EQ(ExecuteProcess(Folder / "Faultpost", false, false), -1);
  EXPECT_EQ(ExecuteProcess(Folder / "Faultpost", true, true), -1);
}

TEST(ExecuteProcess, TheCommandLineIsOnePathNeverShellText) {
  TScratchFolder Folder;
  const std::string Marker = Folder / "marker";
  // The whole string is taken as one file name, which doesn't exist, so the result is -1. Through
  // a shell, the touch would have created Marker.
  EXPECT_EQ(ExecuteProcess("/bin/true; touch " + Marker, true, false), -1);
  EXPECT_FALSE(std::filesystem::exists(Marker));
  // A name with a blank is one program.
  EXPECT_EQ(ExecuteProcess(MakeScript(Folder, "with blank", "exit 9"), true, false), 9);
}

TEST(ExecuteProcess, WithoutWaitingARunningProgramGivesStillActive) {
  TScratchFolder Folder;
  // The sleep outlasts the call, so the result comes back at once, before the script ends.
  EXPECT_EQ(ExecuteProcess(MakeScript(Folder, "runs-on", "sleep 2"), false, false), 259);
  // Let the shell open its script before the folder goes.
  usleep(300 * 1000);
}

TEST(ExecuteProcess, WaitingWithMessagesLetsTheApplicationProcessItsEvents) {
  TScratchFolder Folder;
  // SetProcessMessagesHandler returns the handler it replaces; that handler is put back at the
  // end, and the returned value proves CountMessages was installed.
  const TProcessMessagesHandler Previous = SetProcessMessagesHandler(CountMessages);
  MessageCalls = 0;
  EXPECT_EQ(ExecuteProcess(MakeScript(Folder, "short", "sleep 1; exit 2"), true, true), 2);
  // Every 200 ms while it runs, and once more at the end.
  EXPECT_GE(MessageCalls, 3);
  MessageCalls = 0;
  // The third argument is false, so the handler must not be called even though the call waits.
  EXPECT_EQ(ExecuteProcess(MakeScript(Folder, "quick", "exit 1"), true, false), 1);
  EXPECT_EQ(MessageCalls, 0);
  EXPECT_EQ(SetProcessMessagesHandler(Previous), CountMessages);
}

// Names come back as they are spelled in source, namespace included, not in mangled form.
TEST(FatalReport, TypeNamesAreQualifiedAsWritten) {
  EXPECT_EQ(Faultpost::GetTypeName(typeid(std::runtime_error)), "std::runtime_error");
  EXPECT_EQ(Faultpost::GetTypeName(typeid(Faultpost::EParamsIOError)), "Faultpost::EParamsIOError");
  EXPECT_EQ(Faultpost::GetTypeName(typeid(int)), "int");
}
