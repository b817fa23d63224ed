#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Glossdesk/Start.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Files.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Process.h"
#include "Platform/System/Registry.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/GuiTest.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/WaitForFile.h"
#include "tests/support/XServer.h"

#include <csignal>
#include <thread>

namespace {

namespace fs = std::filesystem;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;

using DesktopArea = TestSupport::TGuiTest;

TEST_F(DesktopArea, AWorkAreaOf550By333IsTheLeastTheEditorStartsOn) {
  const std::string Text =
      "The minimum desktop area is to small for running Glossdesk.\nMinimum size is 550 by "
      "333 pixels.\nTry increasing your screen resolution.";
  const struct {
    int Width, Height;
    bool Starts;
  } Cases[] = {
      {550, 333, true}, {549, 333, false}, {550, 332, false}, {1920, 1080, true}, {0, 0, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + "x" + std::to_string(Case.Height));
    if (!Case.Starts)
      Boxes->Expect("Could not start Glossdesk", Text, Utils::IDOK);
    EXPECT_EQ(Glossdesk::CheckDesktopArea(ClassLib::Bounds(10, 20, Case.Width, Case.Height)),
              Case.Starts);
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
  }
}

// While the editor runs, a program it waits for with messages leaves its
// windows' events running (a timer here); before and after, the wait lets
// nothing run.
TEST_F(DesktopArea, AWaitWithMessagesLetsTheEditorsEventsRunWhileTheHookLives) {
  TScratchFolder Folder;
  const std::string Program = Folder / "short";
  TestSupport::WriteShellScript(Program, "sleep 1\nexit 4\n");
  auto* Timer = new ClassLib::TTimer(App.get());
  Timer->SetInterval(20);
  int Ticks = 0;
  Timer->OnTimer = [&](ClassLib::TObject*) { ++Ticks; };
  EXPECT_EQ(ExecuteProcess(Program, true, true), 4);
  EXPECT_EQ(Ticks, 0) << "no handler is installed";
  {
    const Glossdesk::TApplicationMessagesHook Hook;
    EXPECT_EQ(ExecuteProcess(Program, true, true), 4);
    EXPECT_GT(Ticks, 0);
    // Without messages the wait runs nothing, the hook there or not.
    const int Before = Ticks;
    EXPECT_EQ(ExecuteProcess(Program, true, false), 4);
    EXPECT_EQ(Ticks, Before);
  }
  // The handler it replaced, none, is back.
  EXPECT_EQ(SetProcessMessagesHandler(nullptr), nullptr);
}

// The editor's start in process, its windows made as RunEditor makes them,
// with its settings notices, in a world of its own below a scratch folder.
class EditorStart : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    fs::create_directories(Registry);
    Platform::Testing::SetRegistryFolder(Registry);
    Platform::SetRuntimeFolder(Scratch.Path());
    const char* const Arguments[] = {"Glossdesk", "/NS"};
    Glossdesk::SetCommandLine(2, Arguments);
    TGuiTest::SetUp();
    Glossdesk::InstallSettingsNotices();
  }
  void TearDown() override {
    Stop();
    TGuiTest::TearDown();
    ClassLib::SetRegistryFailureHandler(nullptr);
    ClassLib::SetRegistryDamageHandler(nullptr);
    Platform::SetRuntimeFolder("");
    Platform::Testing::SetRegistryFolder("");
  }
  void Start() {
    std::unique_ptr<ClassLib::TForm, ClassLib::TComponentFree> Splash;
    Glossdesk::CreateEditorForms(*App, Splash);
  }
  // Ends the run as RunEditor does; the next start is a new run.
  void Stop() {
    if (Glossdesk::MainForm != nullptr)
      Glossdesk::MainForm->Free();
    Glossdesk::MainForm = nullptr;
    if (Glossdesk::GlobalsModule != nullptr)
      Glossdesk::GlobalsModule->Free();
    Glossdesk::GlobalsModule = nullptr;
    // The application's, which RunEditor leaves to it.
    if (Glossdesk::SearchForm != nullptr)
      Glossdesk::SearchForm->Free();
    Glossdesk::SearchForm = nullptr;
    Glossdesk::Testing::ForgetSettingsNotice();
  }

  TScratchFolder Scratch;
  const std::string Registry = Scratch / "registry";
  const std::string File = Registry + "/Registry.txt";
  TEnvironmentVariable Tmp{"TMP", Scratch.Path()};
  TEnvironmentVariable Documents{"XDG_DOCUMENTS_DIR", Scratch.Path()};
};

// 4 KiB of random bytes, the same each run.
std::string RandomBytes() {
  std::mt19937 Generator(4096);
  std::string Bytes(4096, '\0');
  for (char& Byte : Bytes)
    Byte = static_cast<char>(Generator() & 0xFF);
  return Bytes;
}

// A settings file that cannot be read is told at the start, once, in the
// box of the settings: damaged bytes were kept beside and the settings
// started anew; something that is no file at all is named as such, and so
// is a file that its permissions keep from being read, which is never
// written over.
TEST_F(EditorStart, ASettingsFileThatCannotBeReadIsToldOnceAtTheStart) {
  const std::string Damaged = RandomBytes();
  const struct {
    const char* What;
    std::function<void()> Make;
    std::string Text;
    // The copy of the damaged bytes that is kept, if any.
    std::string Kept;
    // Whether the test runs as a user without root's privileges over files.
    bool AsAUser = false;
  } Cases[] = {
      {"random bytes", [&] { TestSupport::WriteWholeFile(File, Damaged); },
       "Your settings could not be read and were started anew. The damaged settings file was "
       "kept as " +
           Registry + "/Registry.damaged-1.txt.",
       Registry + "/Registry.damaged-1.txt"},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(File.c_str(), 0600), 0); },
       "Your settings could not be saved: " + File + " is not a regular file", ""},
      {"no permission to read it",
       [&] {
         TestSupport::WriteWholeFile(File, "CALMORA-REGISTRY 1\n");
         ASSERT_EQ(chmod(File.c_str(), 0200), 0);
       },
       "Your settings could not be read from " + File + ": Permission denied", "", true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    fs::remove_all(Registry);
    fs::create_directories(Registry);
    Case.Make();
    struct stat Before {};
    ASSERT_EQ(stat(File.c_str(), &Before), 0);
    std::optional<TestSupport::TWithoutFilePermissionPrivileges> AsAUser;
    if (Case.AsAUser) {
      AsAUser.emplace();
      ASSERT_TRUE(TestSupport::CannotRead(File.c_str()));
    }
    Boxes->Expect("Glossdesk", Case.Text, Utils::IDOK);
    const std::size_t Shown = Boxes->GetShown().size();
    Start();
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    EXPECT_EQ(Boxes->GetShown().size() - Shown, 1u) << "one box at the start";
    // A command that stores a setting tells nothing more.
    Glossdesk::MainForm->UseUpperCaseUnderscoreIDsMItem->Click();
    EXPECT_EQ(Boxes->GetShown().size() - Shown, 1u);
    Stop();
    AsAUser.reset();
    if (Case.Kept.empty()) {
      struct stat After {};
      ASSERT_EQ(stat(File.c_str(), &After), 0);
      EXPECT_TRUE(After.st_ino == Before.st_ino && After.st_mtim.tv_sec == Before.st_mtim.tv_sec &&
                  After.st_mtim.tv_nsec == Before.st_mtim.tv_nsec)
          << "never written over";
      continue;
    }
    EXPECT_EQ(TestSupport::ReadWholeFile(Case.Kept), Damaged);
    // The settings started anew are stored and read at the next start,
    // which tells nothing.
    ClassLib::TRegistry Settings;
    ASSERT_TRUE(Settings.OpenKey("\\Software\\Calmora\\Glossdesk\\Settings", false));
    EXPECT_EQ(Settings.ReadInteger("UppercaseIDs"), 0);
    Start();
    EXPECT_FALSE(Glossdesk::MainForm->UseUpperCaseUnderscoreIDsMItem->GetChecked());
    Stop();
    EXPECT_EQ(Boxes->GetShown().size() - Shown, 1u);
  }
}

// A damaged settings file is kept once, however many starts could not write
// the settings anew: each of those tells that the settings could not be
// saved and leaves no copy, the first start that can write keeps one copy
// and names it, and the next start tells nothing. Copies already there never
// stop the settings from being saved. Thirteen starts of the editor's
// windows: some twenty seconds under the sanitizers.
TEST_F(EditorStart, ADamagedSettingsFileIsKeptAndToldOnceOverRepeatedStarts) {
  const std::string Damaged = RandomBytes();
  const auto Copy = [this](int Number) {
    return Registry + "/Registry.damaged-" + std::to_string(Number) + ".txt";
  };
  const auto DamagedNotice = [&](int Number) {
    return "Your settings could not be read and were started anew. The damaged settings file "
           "was kept as " +
           Copy(Number) + ".";
  };
  std::unique_ptr<TestSupport::TSmallDisk> Disk;
  std::string NoDisk;
  const struct {
    const char* What;
    // Makes the next starts fail to write the settings; false where it
    // cannot (the row is left out, and the test says so).
    std::function<bool()> Fail;
    std::function<void()> Mend;
    // The box of a start that could not write.
    std::string Failure;
    // The copy kept, and how many copies stand there in the end.
    int Kept;
    std::size_t Copies;
  } Cases[] = {
      {"a full disk",
       [&] {
         Disk = std::make_unique<TestSupport::TSmallDisk>(Registry, 256 * 1024);
         if (!Disk->Mounted()) {
           NoDisk = Disk->Reason();
           Disk.reset();
           return false;
         }
         TestSupport::WriteWholeFile(File, Damaged);
         TestSupport::FillDiskUp(Registry);
         return true;
       },
       [&] {
         fs::remove(Registry + "/filler");
         fs::remove(Registry + "/filler-end");
       },
       "Your settings could not be saved: No space left on device", 1, 1},
      {"the settings file's rename failing",
       [&] {
         Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Rename, EIO);
         return true;
       },
       [] { Platform::Testing::ClearFileFailures(); },
       "Your settings could not be saved: Input/output error", 1, 1},
      {"a thousand copies of other files there",
       [&] {
         for (int Number = 1; Number <= 1000; ++Number)
           TestSupport::WriteWholeFile(Copy(Number), "another\n");
         return true;
       },
       [] {}, "", 1001, 1001},
  };
  // Starts and ends the editor, as a run does; the texts of its boxes.
  const auto Run = [&](const std::vector<std::string>& Expected) {
    for (const std::string& Text : Expected)
      Boxes->Expect("Glossdesk", Text, Utils::IDOK);
    const std::size_t Shown = Boxes->GetShown().size();
    Start();
    Stop();
    std::vector<std::string> Told;
    for (std::size_t Box = Shown; Box < Boxes->GetShown().size(); ++Box)
      Told.push_back(Boxes->GetShown()[Box].Text);
    return Told;
  };
  const auto CopiesThere = [&] {
    std::size_t Count = 0;
    for (const auto& Entry : fs::directory_iterator(Registry))
      Count += Entry.path().filename().string().starts_with("Registry.damaged-") ? 1 : 0;
    return Count;
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    fs::remove_all(Registry);
    fs::create_directories(Registry);
    TestSupport::WriteWholeFile(File, Damaged);
    if (!Case.Fail())
      continue;
    const std::size_t Before = CopiesThere();
    if (!Case.Failure.empty())
      for (int Attempt = 0; Attempt < 3; ++Attempt) {
        EXPECT_EQ(Run({Case.Failure}), std::vector<std::string>{Case.Failure});
        EXPECT_EQ(CopiesThere(), Before) << "a start that could not write keeps no copy";
      }
    Case.Mend();
    EXPECT_EQ(Run({DamagedNotice(Case.Kept)}), std::vector<std::string>{DamagedNotice(Case.Kept)});
    EXPECT_TRUE(TestSupport::ReadWholeFile(Copy(Case.Kept)) == Damaged)
        << "the copy holds the damaged bytes";
    EXPECT_EQ(CopiesThere(), Case.Copies);
    EXPECT_EQ(Run({}), std::vector<std::string>{}) << "told once";
    Disk.reset();
  }
  if (!NoDisk.empty())
    GTEST_SKIP() << "the row of a full disk was left out: " << NoDisk;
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

// A private X server (Xvfb) and the program for its test input (xdotool);
// Missing() says which one is not there, or is empty.
struct TKeysOnADisplay {
  TestSupport::TXServer Server{"1280x1024x24"};
  std::string Xdotool = TestSupport::FindProgram("xdotool");
  std::string Missing() const {
    if (Server.GetDisplay().empty())
      return Server.GetReason();
    return Xdotool.empty() ? "no program for the X server's test input (xdotool) is installed" : "";
  }
};

// While it lives, programs started show on the display of Keys, keep their
// files below Scratch and their settings in Config.
struct TProgramOnADisplay {
  TProgramOnADisplay(const TKeysOnADisplay& Keys, const TScratchFolder& Scratch,
                     const std::string& Config)
      : Display("DISPLAY", Keys.Server.GetDisplay()), ConfigHome("XDG_CONFIG_HOME", Config),
        Data("XDG_DATA_HOME", Scratch / "data"), Runtime("XDG_RUNTIME_DIR", Scratch.Path()),
        Tmp("TMP", Scratch.Path()) {}
  TEnvironmentVariable Display;
  TEnvironmentVariable Platform{"QT_QPA_PLATFORM", "xcb"};
  TEnvironmentVariable NoWayland{"WAYLAND_DISPLAY", nullptr};
  TEnvironmentVariable ConfigHome;
  TEnvironmentVariable Data;
  TEnvironmentVariable Runtime;
  TEnvironmentVariable Tmp;
  // The system's font library keeps a little until exit on a real display;
  // the leaks of the editor's own code are the in-process tests' business.
  TEnvironmentVariable NoLeakCheck{"LSAN_OPTIONS", "detect_leaks=0"};
};

TEST(EditorProgram, WithoutADisplayItSaysSoAndEndsWithCode2) {
  TScratchFolder Scratch;
  TEnvironmentVariable NoDisplay("DISPLAY", nullptr);
  TEnvironmentVariable NoWayland("WAYLAND_DISPLAY", nullptr);
  TEnvironmentVariable Platform("QT_QPA_PLATFORM", "xcb");
  EXPECT_EQ(RunProgram(Scratch, GLOSSDESK_PROGRAM), 2);
}

// The program as the README starts it, on a private X server (Xvfb), ended
// by keys (xdotool): File menu by Alt+F, its last item Exit. Skipped where
// either program is missing.
TEST(EditorProgram, StartsWithTheSampleOnARealDisplayAndEndsByKeys) {
  const TKeysOnADisplay Keys;
  if (!Keys.Missing().empty())
    GTEST_SKIP() << Keys.Missing();
  const std::string& Xdotool = Keys.Xdotool;
  TScratchFolder Scratch;
  const TProgramOnADisplay Environment(Keys, Scratch, Scratch / "config");
  // A work copy that a killed editor left, and one that another running
  // editor holds (each a project file): the start removes the first alone.
  fs::copy_file(EXAMPLE_PROJECT, Scratch / "Temp#5.~TRPRJ");
  fs::copy_file(EXAMPLE_PROJECT, Scratch / "Temp#6.~TRPRJ");
  TestSupport::TOtherProcess Holder([&] {
    return Platform::OpenSharedFile(Scratch / "Temp#6.~TRPRJ",
                                    Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                    Platform::SHARE_NONE, Platform::TIfMissing::FAIL) != -1;
  });
  ASSERT_TRUE(Holder.BodySucceeded());
  const int Pid = Platform::StartProcess(GLOSSDESK_PROGRAM, {EXAMPLE_PROJECT});
  ASSERT_GT(Pid, 0);
  const std::string Title = "Glossdesk v1.04 - [Notepad]";
  bool Shown = false;
  // Up to a minute: the sanitized program starts slowly on a loaded machine.
  for (int Round = 0; Round < 600 && !Shown; ++Round) {
    Shown = TestSupport::RunProgram(Xdotool, {"search", "--onlyvisible", "--name",
                                              "^Glossdesk v1\\.04 - \\[Notepad\\]$"}) == 0;
    if (!Shown)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(Shown) << "no window named " << Title;
  // The work copy stands in the temporary folder while the project is open.
  EXPECT_TRUE(fs::exists(Scratch / "Temp#1.~TRPRJ"));
  EXPECT_FALSE(fs::exists(Scratch / "Temp#5.~TRPRJ"));
  EXPECT_TRUE(fs::exists(Scratch / "Temp#6.~TRPRJ"));
  // The splash picture keeps the window disabled for its first seconds, in
  // which keys do nothing: File > Exit by keys is typed until it ends the
  // program.
  int ExitCode = 259;
  for (int Attempt = 0; Attempt < 20 && ExitCode == 259; ++Attempt) {
    if (TestSupport::RunProgram(Xdotool, {"search", "--onlyvisible", "--name", "Notepad",
                                          "windowfocus", "--sync", "%1"}) == 0)
      // Typed apart from the search: the window is gone before a chained
      // command could finish with it.
      TestSupport::RunProgram(Xdotool, {"key", "--delay", "100", "alt+f", "Up", "Return"});
    for (int Round = 0; Round < 10 && ExitCode == 259; ++Round) {
      ExitCode = Platform::PeekProcessExitCode(Pid);
      if (ExitCode == 259)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (ExitCode == 259) {
    kill(Pid, SIGKILL);
    Platform::WaitForProcess(Pid);
  }
  EXPECT_EQ(ExitCode, 0);
  EXPECT_FALSE(fs::exists(Scratch / "Temp#1.~TRPRJ"));
}

// What xdotool prints for Arguments, a line each.
std::vector<std::string> XdotoolLines(const std::string& Xdotool,
                                      const std::vector<std::string>& Arguments) {
  std::string Command = Xdotool;
  for (const std::string& Argument : Arguments)
    Command += " '" + Argument + "'";
  std::vector<std::string> Lines;
  FILE* Output = popen((Command + " 2>/dev/null").c_str(), "r");
  if (Output == nullptr)
    return Lines;
  char Buffer[256];
  while (std::fgets(Buffer, sizeof Buffer, Output) != nullptr) {
    std::string Line = Buffer;
    if (!Line.empty() && Line.back() == '\n')
      Line.pop_back();
    Lines.push_back(Line);
  }
  pclose(Output);
  return Lines;
}

// The boxes of programs started while it lives, as a screen reader reads
// them over the desktop's accessibility bus (a private one). Missing() says
// why it cannot be, or is empty.
class TBoxesOnTheBus {
public:
  explicit TBoxesOnTheBus(const std::string& Folder)
      : MRuntime("XDG_RUNTIME_DIR", Folder.c_str()), MBus(Folder) {
    if (MBus.IsRunning())
      MSessionBus.emplace("DBUS_SESSION_BUS_ADDRESS", MBus.GetSessionAddress());
  }
  // Where the bus's programs are installed, a bus that does not run is a
  // failure, not a reason to skip.
  std::string Missing() const { return MBus.IsInstalled() ? "" : MBus.GetReason(); }
  std::string Failure() const { return MBus.IsRunning() ? "" : MBus.GetReason(); }

  // The texts of the boxes titled Title that show now: a box's labels that
  // say something, joined by a line break.
  std::vector<std::string> Texts(const std::string& Title) const {
    const TestSupport::TAtSpiReader Reader = MBus.Reader();
    std::vector<std::string> Texts;
    for (const TestSupport::TAccessibleObject& Program : Reader.Children(Reader.Desktop()))
      for (const TestSupport::TAccessibleObject& Window : Reader.Children(Program)) {
        const std::string Role = Reader.RoleName(Window);
        if ((Role != "alert message" && Role != "dialog") || Reader.Name(Window) != Title ||
            !Reader.HasState(Window, TestSupport::AtSpiStateShowing))
          continue;
        std::string Text;
        for (const TestSupport::TAccessibleObject& Label :
             Reader.FindShowing(Window, [&](const TestSupport::TAccessibleObject& Object) {
               return Reader.RoleName(Object) == "label" && !Reader.Name(Object).empty();
             })) {
          if (!Text.empty())
            Text += '\n';
          Text += Reader.Name(Label);
        }
        Texts.push_back(Text);
      }
    return Texts;
  }

  // What the bus shows, for a failure's message.
  std::string Outline() const {
    const TestSupport::TAtSpiReader Reader = MBus.Reader();
    return Reader.Outline(Reader.Desktop());
  }

private:
  // The accessibility bus's own socket goes there: tests that run at once
  // each keep theirs.
  TEnvironmentVariable MRuntime;
  int MArgc = 1;
  char MName[17] = "EditorStartTests";
  char* MArgv[2] = {MName, nullptr};
  // Qt's D-Bus, by which the bus is read, needs it.
  QCoreApplication MApp{MArgc, MArgv};
  TestSupport::TAccessibilityBus MBus;
  std::optional<TEnvironmentVariable> MSessionBus;
  // The programs tell the bus whether or not a screen reader asked them to.
  TEnvironmentVariable MAccessible{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"};
  TEnvironmentVariable MNoBusAddress{"AT_SPI_BUS_ADDRESS", nullptr};
};

// Starts the editor on A, with its settings in Config, on the private X
// server of Keys: the window names the project, one box of the settings
// comes, saying Text as a screen reader reads it on the bus of Boxes, and
// is answered by Enter, and File > Exit by keys ends the editor normally:
// no fault report.
void ExpectOneSettingsBoxAndANormalEnd(const TKeysOnADisplay& Keys, const TBoxesOnTheBus& Boxes,
                                       const TScratchFolder& Scratch, const std::string& Config,
                                       const std::string& A, const std::string& Text) {
  const std::string& Xdotool = Keys.Xdotool;
  const TProgramOnADisplay Environment(Keys, Scratch, Config);
  const int Pid = Platform::StartProcess(GLOSSDESK_PROGRAM, {"/NS", A});
  ASSERT_GT(Pid, 0);
  int ExitCode = Platform::StillActiveExitCode;
  const auto Running = [&] {
    if (ExitCode == Platform::StillActiveExitCode)
      ExitCode = Platform::PeekProcessExitCode(Pid);
    return ExitCode == Platform::StillActiveExitCode;
  };
  // The editor's own windows only: the reporter's has the program's name too.
  const std::vector<std::string> Search = {
      "search", "--all", "--onlyvisible", "--pid", std::to_string(Pid), "--name"};
  const auto Shows = [&](const std::string& Title) {
    std::vector<std::string> Arguments = Search;
    Arguments.push_back(Title);
    return TestSupport::RunProgram(Xdotool, Arguments) == 0;
  };
  // Keys typed at the window titled Title. Without a window manager nothing
  // gives a new window the keyboard by itself.
  const auto Type = [&](const std::string& Title, std::vector<std::string> Keys) {
    std::vector<std::string> Arguments = Search;
    Arguments.insert(Arguments.end(), {Title, "windowfocus", "--sync", "%1"});
    TestSupport::RunProgram(Xdotool, Arguments);
    Keys.insert(Keys.begin(), {"key", "--delay", "100"});
    TestSupport::RunProgram(Xdotool, Keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  // The box's title is the program's name.
  const std::string Box = "^Glossdesk$";
  const std::string Window = "^Glossdesk v1\\.04 - \\[A\\]$";
  // A minute for each step: the sanitized program starts slowly on a loaded
  // machine.
  const auto Within = [] { return std::chrono::steady_clock::now() + std::chrono::minutes(1); };
  // Each of them shows within a minute, while the editor runs; true when
  // it did.
  const auto WaitFor = [&](const std::string& Title) {
    for (const auto End = Within(); std::chrono::steady_clock::now() < End && Running();) {
      if (Shows(Title))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  // The window names the project first (until then its title is the
  // program's name as well), then the box comes.
  EXPECT_TRUE(WaitFor(Window)) << "no project; the editor ended with " << ExitCode;
  EXPECT_TRUE(WaitFor(Box)) << "no box; the editor ended with " << ExitCode;
  // Each box that comes is read, by its window, once its text is on the bus,
  // and Enter answers it; then File > Exit by keys ends the program.
  std::map<std::string, std::string> Told;
  std::vector<std::string> FindBoxes = Search;
  FindBoxes.push_back(Box);
  for (const auto End = Within(); std::chrono::steady_clock::now() < End && Running();) {
    const std::vector<std::string> Shown = XdotoolLines(Xdotool, FindBoxes);
    if (Shown.empty())
      break;
    for (const std::string& Id : Shown) {
      if (Told.contains(Id))
        continue;
      std::vector<std::string> Texts;
      for (const auto Read = Within(); std::chrono::steady_clock::now() < Read && Texts.empty();)
        if ((Texts = Boxes.Texts("Glossdesk")).empty())
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Told[Id] = Texts.size() == 1
                     ? Texts.front()
                     : std::to_string(Texts.size()) + " boxes on the bus:\n" + Boxes.Outline();
    }
    Type(Box, {"Return"});
  }
  std::vector<std::string> Texts;
  for (const auto& [Id, Said] : Told)
    Texts.push_back(Said);
  EXPECT_EQ(Texts, std::vector<std::string>{Text}) << "one box, of the settings";
  for (const auto End = Within(); std::chrono::steady_clock::now() < End && Running();) {
    Type(Window, {"alt+f", "Up", "Return"});
    for (int Round = 0; Round < 10 && Running(); ++Round)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (Running()) {
    kill(Pid, SIGKILL);
    Platform::WaitForProcess(Pid);
  }
  EXPECT_EQ(ExitCode, 0);
  // No report of any process.
  const fs::path Reports = Scratch / "data/Calmora/Faultpost";
  EXPECT_TRUE(!fs::exists(Reports) || fs::is_empty(Reports));
}

// The editor's settings on a small file system that is full (the editor ran
// once before: B was opened last, A before it), started on A, second in the
// reopen list, on a private X server. The editor opens A, says once that
// its settings could not be saved, and goes on until File > Exit ends it
// normally: no fault report. Skipped where a file system cannot be mounted,
// or Xvfb or xdotool is missing.
TEST(EditorProgram, AFullSettingsDiskIsToldOnceAndTheEditorGoesOn) {
  TScratchFolder Scratch;
  const std::string Config = Scratch / "config";
  fs::create_directories(Config);
  TestSupport::TSmallDisk Disk(Config, 256 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  const TKeysOnADisplay Keys;
  if (!Keys.Missing().empty())
    GTEST_SKIP() << Keys.Missing();
  const std::string A = Scratch / "A.ctrprj";
  const std::string B = Scratch / "B.ctrprj";
  fs::copy_file(EXAMPLE_PROJECT, A);
  fs::copy_file(EXAMPLE_PROJECT, B);
  Platform::Testing::SetRegistryFolder(Config + "/Calmora");
  {
    ClassLib::TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("Software\\Calmora\\Glossdesk\\File History", true));
    Registry.WriteString("H0", B);
    Registry.WriteString("H1", A);
  }
  Platform::Testing::SetRegistryFolder("");
  TestSupport::FillDiskUp(Config);
  const TBoxesOnTheBus Boxes(Scratch.Path());
  if (!Boxes.Missing().empty())
    GTEST_SKIP() << Boxes.Missing();
  ASSERT_EQ(Boxes.Failure(), "");
  ExpectOneSettingsBoxAndANormalEnd(Keys, Boxes, Scratch, Config, A,
                                    "Your settings could not be saved: No space left on device");
}

// A settings file of random bytes: the editor, started on A, says once that
// its settings could not be read, naming the copy kept, and goes on; the
// bytes are kept beside, once.
TEST(EditorProgram, ADamagedSettingsFileIsToldOnceAndTheEditorGoesOn) {
  TScratchFolder Scratch;
  const std::string Config = Scratch / "config";
  fs::create_directories(Config + "/Calmora");
  TestSupport::WriteWholeFile(Config + "/Calmora/Registry.txt", RandomBytes());
  const TKeysOnADisplay Keys;
  if (!Keys.Missing().empty())
    GTEST_SKIP() << Keys.Missing();
  const TBoxesOnTheBus Boxes(Scratch.Path());
  if (!Boxes.Missing().empty())
    GTEST_SKIP() << Boxes.Missing();
  ASSERT_EQ(Boxes.Failure(), "");
  const std::string A = Scratch / "A.ctrprj";
  fs::copy_file(EXAMPLE_PROJECT, A);
  const std::string Copy = Config + "/Calmora/Registry.damaged-1.txt";
  ExpectOneSettingsBoxAndANormalEnd(Keys, Boxes, Scratch, Config, A,
                                    "Your settings could not be read and were started anew. The "
                                    "damaged settings file was kept as " +
                                        Copy + ".");
  EXPECT_TRUE(TestSupport::ReadWholeFile(Copy) == RandomBytes())
      << "the copy holds the damaged bytes";
  EXPECT_FALSE(fs::exists(Config + "/Calmora/Registry.damaged-2.txt"));
}

// Two editors, each in a pid namespace of its own (as a sandbox starts each
// instance: both have the same process id), on one HOME: the change of the
// reopen list that the second makes as it opens A reaches the first, which,
// once the second has ended, opens A as the newest of its list by Ctrl+L.
// Skipped where Xvfb or xdotool is missing or pid namespaces cannot be made
// here.
TEST(EditorProgram, TwoEditorsInPidNamespacesOfTheirOwnHearEachOther) {
  const TKeysOnADisplay Keys;
  if (!Keys.Missing().empty())
    GTEST_SKIP() << Keys.Missing();
  std::string Reason;
  const std::vector<std::string> Launch = TestSupport::InAPidNamespaceOfItsOwn(Reason);
  if (Launch.empty())
    GTEST_SKIP() << Reason;
  TScratchFolder Scratch;
  const TProgramOnADisplay Environment(Keys, Scratch, Scratch / "config");
  const std::string A = Scratch / "A.ctrprj";
  fs::copy_file(EXAMPLE_PROJECT, A);
  const std::string& Xdotool = Keys.Xdotool;
  const auto Start = [&](const std::vector<std::string>& Arguments) {
    std::vector<std::string> All(Launch.begin() + 1, Launch.end());
    All.push_back(GLOSSDESK_PROGRAM);
    All.insert(All.end(), Arguments.begin(), Arguments.end());
    return Platform::StartProcess(Launch.front(), All);
  };
  // A minute for each step: the sanitized program starts slowly on a loaded
  // machine.
  const auto Within = [] { return std::chrono::steady_clock::now() + std::chrono::minutes(1); };
  // The window titled Title (a pattern) other than Not, once one shows.
  const auto WaitForWindow = [&](const std::string& Title, const std::string& Not) {
    for (const auto End = Within(); std::chrono::steady_clock::now() < End;) {
      for (const std::string& Id :
           XdotoolLines(Xdotool, {"search", "--onlyvisible", "--name", Title}))
        if (Id != Not)
          return Id;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
  };
  const auto TitleOf = [&](const std::string& Window) {
    const std::vector<std::string> Lines = XdotoolLines(Xdotool, {"getwindowname", Window});
    return Lines.empty() ? std::string() : Lines.front();
  };
  // Keys typed at Window until Done holds (a minute at most): the first
  // keys may reach a window that is still starting.
  const auto TypeUntil = [&](const std::string& Window, const std::vector<std::string>& Names,
                             const std::function<bool()>& Done) {
    for (const auto End = Within(); std::chrono::steady_clock::now() < End;) {
      TestSupport::RunProgram(Xdotool, {"windowfocus", "--sync", Window});
      std::vector<std::string> Arguments = {"key", "--delay", "100"};
      Arguments.insert(Arguments.end(), Names.begin(), Names.end());
      TestSupport::RunProgram(Xdotool, Arguments);
      for (int Round = 0; Round < 20; ++Round) {
        if (Done())
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    return false;
  };
  // The exit codes, once the editors have ended (the look reaps them).
  std::map<int, int> ExitCodes;
  const auto Ended = [&](int Pid) {
    return [&ExitCodes, Pid] {
      if (!ExitCodes.contains(Pid)) {
        const int Code = Platform::PeekProcessExitCode(Pid);
        if (Code != Platform::StillActiveExitCode)
          ExitCodes[Pid] = Code;
      }
      return ExitCodes.contains(Pid);
    };
  };
  const int First = Start({"/NS"});
  ASSERT_GT(First, 0);
  const std::string FirstWindow = WaitForWindow("^Glossdesk v1\\.04$", "");
  const int Second = Start({"/NS", A});
  ASSERT_GT(Second, 0);
  const std::string SecondWindow = WaitForWindow("^Glossdesk v1\\.04 - \\[A\\]$", FirstWindow);
  EXPECT_FALSE(FirstWindow.empty()) << "the first editor shows no window";
  EXPECT_FALSE(SecondWindow.empty()) << "the second editor did not open A";
  if (!FirstWindow.empty() && !SecondWindow.empty()) {
    // File > Exit ends the second, which frees A.
    EXPECT_TRUE(TypeUntil(SecondWindow, {"alt+f", "Up", "Return"}, Ended(Second)));
    EXPECT_TRUE(TypeUntil(FirstWindow, {"ctrl+l"},
                          [&] { return TitleOf(FirstWindow) == "Glossdesk v1.04 - [A]"; }))
        << "the first editor did not hear of A: its title is " << TitleOf(FirstWindow);
    EXPECT_TRUE(TypeUntil(FirstWindow, {"alt+f", "Up", "Return"}, Ended(First)));
  }
  for (const int Pid : {First, Second})
    if (!Ended(Pid)()) {
      kill(Pid, SIGKILL);
      ExitCodes[Pid] = Platform::WaitForProcess(Pid);
    }
  EXPECT_EQ(ExitCodes[Second], 0);
  EXPECT_EQ(ExitCodes[First], 0);
}

} // namespace
