#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Glossdesk/Start.h"
#include "Platform/System/Process.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WaitForFile.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;

using DesktopArea = TestSupport::TGuiTest;

TEST_F(DesktopArea, AWorkAreaOf550By333IsTheLeastTheEditorStartsOn) {
  const std::string Text = "The minimum desktop area is to small for running Glossdesk.\nMinimum size is 550 by "
                           "333 pixels.\nTry increasing your screen resolution.";
  const struct {
    int Width, Height;
    bool Starts;
  } Cases[] = {{550, 333, true}, {549, 333, false}, {550, 332, false}, {1920, 1080, true}, {0, 0, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + "x" + std::to_string(Case.Height));
    if (!Case.Starts)
      Boxes->Expect("Could not start Glossdesk", Text, Utils::IDOK);
    EXPECT_EQ(Glossdesk::CheckDesktopArea(ClassLib::Bounds(10, 20, Case.Width, Case.Height)), Case.Starts);
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
  }
}

// The program in an environment of its own below Scratch.
int RunProgram(const TScratchFolder& Scratch, const std::string& Program,
               const std::vector<std::string>& Arguments = {}) {
  TEnvironmentVariable Data("XDG_DATA_HOME", Scratch / "data");
  TEnvironmentVariable Config("XDG_CONFIG_HOME", Scratch / "config");
  TEnvironmentVariable Runtime("XDG_RUNTIME_DIR", Scratch.Path());
  TEnvironmentVariable Record("FAULTPOST_STANDIN_RECORD", Scratch / "record");
  const int Pid = Platform::StartProcess(Program, Arguments);
  EXPECT_GT(Pid, 0);
  return Platform::WaitForProcess(Pid);
}

TEST(EditorProgram, WithoutADisplayItSaysSoAndEndsWithCode2) {
  TScratchFolder Scratch;
  TEnvironmentVariable NoDisplay("DISPLAY", nullptr);
  TEnvironmentVariable NoWayland("WAYLAND_DISPLAY", nullptr);
  TEnvironmentVariable Platform("QT_QPA_PLATFORM", "xcb");
  EXPECT_EQ(RunProgram(Scratch, GLOSSDESK_PROGRAM), 2);
}

TEST(EditorProgram, AnExceptionInAHandlerStartsTheReporterAndEndsWithCode3) {
  TScratchFolder Scratch;
  fs::create_directories(Scratch / "data");
  // The fatal road ends the process where it stands, its objects alive: no
  // leak report then.
  TEnvironmentVariable NoLeakCheck("LSAN_OPTIONS", "detect_leaks=0");
  TEnvironmentVariable Offscreen("QT_QPA_PLATFORM", "offscreen");
  EXPECT_EQ(RunProgram(Scratch, MAIN_WINDOW_FATAL_PROGRAM), 3);
  // The stand-in reporter runs on after the program: wait for its record.
  ASSERT_TRUE(TestSupport::WaitForFile(Scratch / "record", std::chrono::seconds(20)));
  const std::string Params = TestSupport::ReadWholeFile(Scratch / "record.msg");
  EXPECT_NE(Params.find("Error: The handler failed."), std::string::npos) << Params;
  EXPECT_NE(Params.find("TMainForm::ApplicationEventsException"), std::string::npos) << Params;
}

} // namespace
