#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Platform/System/Display.h"
#include "Platform/System/Process.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/WaitForFile.h"

using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;

// The installed pair: a program with the editor's failure hooks breaks an
// invariant, and the real reporter beside it shows the report, writes the
// page on Enter and hands it to xdg-open (a recording stand-in first on PATH).
namespace {

namespace fs = std::filesystem;

const std::string BinFolder = fs::path(REPORTER_ROAD_PROGRAM).parent_path().string();

// Runs the programs with the data folder, PATH and automation of a scratch
// folder of their own.
class EndToEnd : public testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(MFolder / "stubs");
    TestSupport::WriteArgumentRecorder(MFolder / "stubs/xdg-open", RecordPath());
  }

  // Starts Program with Arguments in that environment, on Qt's Platform, and
  // waits for it.
  int Run(const std::string& Program, const std::vector<std::string>& Arguments, const char* Keys,
          const char* Platform = "offscreen") {
    const char* Path = std::getenv("PATH");
    TEnvironmentVariable DataHome("XDG_DATA_HOME", MData);
    TEnvironmentVariable SearchPath("PATH", (MFolder / "stubs") + ":" + (Path ? Path : ""));
    TEnvironmentVariable Automation("FAULTPOST_AUTOMATION_KEYS", Keys);
    TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", Platform);
    const int Pid = Platform::StartProcess(Program, Arguments);
    EXPECT_GT(Pid, 0);
    const int ExitCode = Platform::WaitForProcess(Pid);
    if (Program == REPORTER_ROAD_PROGRAM)
      MReport = OwnReportOf(Pid);
    return ExitCode;
  }

  // The name, without ".msg", of the report that the editor of process Pid
  // gave its own: "Faultpost-<Pid>-" and its random digits.
  std::string OwnReportOf(int Pid) const {
    const std::string Start = "Faultpost-" + std::to_string(Pid) + "-";
    for (const fs::directory_entry& Entry : fs::directory_iterator(MData + "/Calmora/Faultpost")) {
      const std::string Name = Entry.path().filename().string();
      if (Name.rfind(Start, 0) == 0 && Name.ends_with(".msg"))
        return Name.substr(0, Name.size() - 4);
    }
    return "Faultpost-" + std::to_string(Pid);
  }

  // The reporter started by hand on the report of the last editor that
  // failed, as that editor hands it on.
  TEnvironmentVariable HandOnTheReport() const {
    return TEnvironmentVariable("FAULTPOST_PARAMS_FILE", MReport + ".msg");
  }

  // The stand-in runs after the programs have ended: wait for its record.
  bool WaitForRecord(std::chrono::seconds Limit) {
    return TestSupport::WaitForFile(RecordPath(), Limit);
  }

  std::string RecordPath() const { return MFolder / "opened"; }
  // The report and its page: the last failed editor's, else the one the
  // reporter takes by default.
  std::string ParamsPath() const { return MData + "/Calmora/Faultpost/" + MReport + ".msg"; }
  std::string PagePath() const { return MData + "/Calmora/Faultpost/" + MReport + ".html"; }

  TScratchFolder MFolder;
  std::string MData = MFolder / "data";
  std::string MReport = "Faultpost";
};

TEST_F(EndToEnd, ABrokenInvariantEndsInTheReportersPageOpenedInTheBrowser) {
  EXPECT_EQ(Run(REPORTER_ROAD_PROGRAM, {}, "Enter"), 3);
  ASSERT_TRUE(WaitForRecord(std::chrono::seconds(60))) << "xdg-open was not started";
  EXPECT_EQ(ReadWholeFile(RecordPath()), "file://" + PagePath() + "\n");
  const std::string Page = ReadWholeFile(PagePath());
  EXPECT_NE(Page.find("<input type=\"hidden\" name=\"Message\" value=\"Invariant test failed: "
                      "Index&gt;=0&amp;&amp;Index&lt;Count()\nIndex out of range.\n"
                      "Function=TList::Get in file List at line 42\n\" />\n"),
            std::string::npos)
      << Page;
  EXPECT_NE(Page.find("<input type=\"hidden\" name=\"ProgramName\" value=\"Glossdesk v1.04\" />"),
            std::string::npos);
  EXPECT_NE(Page.find("<form action=\"" GLOSSDESK_REPORT_URL "\" method=\"post\">"),
            std::string::npos);
  EXPECT_NE(Page.find("<title>Glossdesk v1.04 error report</title>"), std::string::npos);
  // The reporter leaves the parameters file as the editor wrote it.
  EXPECT_EQ(Faultpost::ReadParamsFile(ParamsPath()).GetMemStatusAfter(), "");
}

TEST_F(EndToEnd, TheReporterEndsWithCode0AfterReportAndAfterClose) {
  EXPECT_EQ(Run(REPORTER_ROAD_PROGRAM, {}, "Esc"), 3);
  ASSERT_TRUE(fs::exists(ParamsPath()));
  // Run again, as this test's own child, so its exit code can be seen.
  const TEnvironmentVariable Report = HandOnTheReport();
  EXPECT_EQ(Run(BinFolder + "/Faultpost", {}, "Esc"), 0);
  EXPECT_FALSE(fs::exists(PagePath()));
  EXPECT_EQ(Run(BinFolder + "/Faultpost", {}, "Enter"), 0);
  ASSERT_TRUE(WaitForRecord(std::chrono::seconds(30)));
  EXPECT_EQ(ReadWholeFile(RecordPath()), "file://" + PagePath() + "\n");
}

} // namespace

namespace {

// The reporter with its standard error in the file Errors.
std::string ReporterWithErrorsIn(const TScratchFolder& Folder, const std::string& Errors) {
  const std::string Script = Folder / "reporter-with-errors";
  TestSupport::WriteShellScript(Script, "exec '" + BinFolder + "/Faultpost' 2> '" + Errors + "'\n");
  return Script;
}

} // namespace

TEST_F(EndToEnd, WithoutAReportTheReporterSaysSoAndEndsWithCode1) {
  // Without a display the window could not even be made: no platform at all.
  TEnvironmentVariable NoDisplay("DISPLAY", nullptr);
  TEnvironmentVariable Wayland("WAYLAND_DISPLAY", nullptr);
  const std::string Errors = MFolder / "errors";
  EXPECT_EQ(Run(ReporterWithErrorsIn(MFolder, Errors), {}, "Enter", "xcb"), 1);
  EXPECT_EQ(ReadWholeFile(Errors), "Faultpost: Can't find an error report in the directory '" +
                                       MData + "/Calmora/Faultpost/'.\n");
  EXPECT_FALSE(fs::exists(PagePath()));
  EXPECT_FALSE(fs::exists(RecordPath()));
  EXPECT_TRUE(fs::is_directory(MData + "/Calmora/Faultpost")) << "the folder is made at start";
}

TEST_F(EndToEnd, WithoutADisplayTheReporterSaysSoAndEndsWithADefinedCode) {
  const std::string NoDisplay =
      "Faultpost: No display is available to show the error report (DISPLAY is not set).\n";
  const std::string Errors = MFolder / "errors";
  TEnvironmentVariable Display("DISPLAY", nullptr);
  TEnvironmentVariable Wayland("WAYLAND_DISPLAY", nullptr);

  // A report to show, and nothing to show it on.
  {
    TEnvironmentVariable DataHome("XDG_DATA_HOME", MData);
    Faultpost::TParams Params;
    Params.SetMessage("Invariant test failed: false\n");
    Faultpost::WriteParams(Params);
  }
  EXPECT_EQ(Run(ReporterWithErrorsIn(MFolder, Errors), {}, nullptr, "xcb"), 2);
  EXPECT_EQ(ReadWholeFile(Errors), NoDisplay);

  // A folder that cannot be had is told all the same.
  TestSupport::WriteWholeFile(MFolder / "not a folder", "x");
  MData = MFolder / "not a folder";
  EXPECT_EQ(Run(ReporterWithErrorsIn(MFolder, MFolder / "errors-2"), {}, nullptr, "xcb"), 1);
  EXPECT_EQ(ReadWholeFile(MFolder / "errors-2"),
            "Faultpost: Was not able to create the directory '" + MData + "/'. Not a directory\n");
}

// A listener on an X display's TCP port that takes each connection and drops
// it: the look for a display finds it, Qt's start then cannot talk to it (as
// when a server goes away between the two).
class TSilentDisplay {
public:
  TSilentDisplay() {
    MSocket = socket(AF_INET, SOCK_STREAM, 0);
    for (int Number = 40; Number < 140 && MDisplay.empty(); ++Number) {
      sockaddr_in Address{};
      Address.sin_family = AF_INET;
      Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      Address.sin_port = htons(static_cast<std::uint16_t>(6000 + Number));
      if (bind(MSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0)
        MDisplay = "127.0.0.1:" + std::to_string(Number);
    }
    if (MDisplay.empty() || listen(MSocket, 16) != 0)
      return;
    MThread = std::thread([this] {
      while (true) {
        const int Connection = accept(MSocket, nullptr, nullptr);
        if (Connection < 0)
          return;
        close(Connection);
      }
    });
  }
  ~TSilentDisplay() {
    shutdown(MSocket, SHUT_RDWR);
    close(MSocket);
    if (MThread.joinable())
      MThread.join();
  }
  const std::string& Display() const { return MDisplay; }

private:
  int MSocket = -1;
  std::string MDisplay;
  std::thread MThread;
};

TEST_F(EndToEnd, ADisplayQtCannotStartOnEndsWithTheNoDisplayCode) {
  {
    TEnvironmentVariable DataHome("XDG_DATA_HOME", MData);
    Faultpost::TParams Params;
    Params.SetMessage("Invariant test failed: false\n");
    Faultpost::WriteParams(Params);
  }
  TSilentDisplay Server;
  ASSERT_FALSE(Server.Display().empty());
  TEnvironmentVariable Display("DISPLAY", Server.Display());
  TEnvironmentVariable Wayland("WAYLAND_DISPLAY", nullptr);
  std::string Reason;
  ASSERT_TRUE(Platform::IsDisplayAvailable({"-platform", "xcb"}, Reason)) << Reason;

  const std::string Errors = MFolder / "errors";
  EXPECT_EQ(Run(ReporterWithErrorsIn(MFolder, Errors), {}, nullptr, "xcb"), 2);
  const std::string Text = ReadWholeFile(Errors);
  EXPECT_NE(Text.find("Faultpost: No display is available to show the error report ("),
            std::string::npos)
      << Text;
}

TEST_F(EndToEnd, OnARealDisplayTheReporterRunsCleanUnderTheSanitizers) {
  const std::string Server = "/usr/bin/Xvfb";
  if (access(Server.c_str(), X_OK) != 0)
    GTEST_SKIP() << "no X server for tests (" << Server << ") is installed";
  EXPECT_EQ(Run(REPORTER_ROAD_PROGRAM, {}, "Esc"), 3);
  ASSERT_TRUE(fs::exists(ParamsPath()));
  const TEnvironmentVariable Report = HandOnTheReport();

  // A display number that nobody serves yet.
  std::string Display;
  std::string Reason;
  for (int Number = 91; Number < 200 && Display.empty(); ++Number) {
    TEnvironmentVariable Probe("DISPLAY", ":" + std::to_string(Number));
    if (!Platform::IsDisplayAvailable({"-platform", "xcb"}, Reason) &&
        !fs::exists("/tmp/.X" + std::to_string(Number) + "-lock"))
      Display = ":" + std::to_string(Number);
  }
  ASSERT_FALSE(Display.empty());
  const int ServerPid = Platform::StartProcess(
      "/bin/sh", {"-c", "exec " + Server + " " + Display + " -nolisten tcp 2>/dev/null"});
  ASSERT_GT(ServerPid, 0);
  TEnvironmentVariable DisplayVariable("DISPLAY", Display);
  TEnvironmentVariable Wayland("WAYLAND_DISPLAY", nullptr);
  const auto Start = std::chrono::steady_clock::now();
  while (!Platform::IsDisplayAvailable({"-platform", "xcb"}, Reason) &&
         std::chrono::steady_clock::now() - Start < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // Closed with Esc, on X11: the sanitizers find nothing to report (a leak
  // report would end the program with another code).
  const std::string Errors = MFolder / "errors";
  EXPECT_EQ(Run(ReporterWithErrorsIn(MFolder, Errors), {}, "Esc", "xcb"), 0);
  EXPECT_EQ(ReadWholeFile(Errors).find("Sanitizer"), std::string::npos) << ReadWholeFile(Errors);

  kill(ServerPid, SIGTERM);
  Platform::WaitForProcess(ServerPid);
}
