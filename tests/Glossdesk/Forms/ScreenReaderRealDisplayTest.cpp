// What a screen reader hears of the editor over the desktop's accessibility
// bus (AT-SPI): the built program, started on a private X server (Xvfb)
// under a window manager (openbox) with the sample project, tells its
// windows to a private accessibility bus, which this test reads as a screen
// reader does: the names of the tool bar's buttons and of the project page's
// fields, and the role of the search dialog that Ctrl+F opens. Skipped where
// Xvfb, xdotool, openbox, dbus-daemon or the accessibility bus's launcher
// (at-spi2-core) is missing.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Process.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ProgramWorld.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TestSupport::TAccessibleObject;
using TestSupport::TEnvironmentVariable;

class ScreenReaderOnTheBus : public TestSupport::TProgramOnADisplayTest {
protected:
  ScreenReaderOnTheBus() : TProgramOnADisplayTest("ScreenReaderRealDisplayTests") {}

  // This process's own window, the window manager's probe, is made before
  // the bus is named, and tells it nothing.
  void SetUp() override {
    TProgramOnADisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    Bus = std::make_unique<TestSupport::TAccessibilityBus>(Scratch.Path());
    if (!Bus->IsInstalled())
      GTEST_SKIP() << Bus->GetReason();
    ASSERT_TRUE(Bus->IsRunning()) << Bus->GetReason();
    // The program tells the bus whether or not a screen reader asked it to.
    SessionBus = std::make_unique<TEnvironmentVariable>("DBUS_SESSION_BUS_ADDRESS",
                                                        Bus->GetSessionAddress());
    Accessible = std::make_unique<TEnvironmentVariable>("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    Project = Scratch / "Notepad.ctrprj";
    fs::copy_file(EXAMPLE_PROJECT, Project);
  }

  // The program goes before the bus that it tells.
  void TearDown() override {
    KillProgram();
    Accessible.reset();
    SessionBus.reset();
    Bus.reset();
    TProgramOnADisplayTest::TearDown();
  }

  // Waits until Found gives an object, asking again and again; the last
  // answer.
  TAccessibleObject WaitFor(const std::function<std::vector<TAccessibleObject>()>& Found) {
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < End) {
      const std::vector<TAccessibleObject> Now = Found();
      if (!Now.empty())
        return Now.front();
      std::this_thread::sleep_for(200ms);
    }
    return {};
  }

  // The program's top-level windows of role Role whose name starts with
  // Name, as the desktop lists them.
  std::vector<TAccessibleObject> Windows(const std::string& Role, const std::string& Name) {
    std::vector<TAccessibleObject> Found;
    const TestSupport::TAtSpiReader Reader = Bus->Reader();
    for (const TAccessibleObject& Program : Reader.Children(Reader.Desktop()))
      for (const TAccessibleObject& Window : Reader.Children(Program))
        if (Reader.RoleName(Window) == Role && Reader.Name(Window).rfind(Name, 0) == 0)
          Found.push_back(Window);
    return Found;
  }

  TEnvironmentVariable NoBusAddress{"AT_SPI_BUS_ADDRESS", nullptr};
  std::unique_ptr<TestSupport::TAccessibilityBus> Bus;
  std::unique_ptr<TEnvironmentVariable> SessionBus;
  std::unique_ptr<TEnvironmentVariable> Accessible;
  std::string Project;
  int Pid = -1;
};

TEST_F(ScreenReaderOnTheBus, HearsTheToolBarThePagesFieldsAndTheSearchDialog) {
  const std::string Title = "Glossdesk v1.04 - [Notepad]";
  Pid = Platform::StartProcess(GLOSSDESK_PROGRAM, {"/NS", Project});
  ASSERT_GT(Pid, 0);
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  const TAccessibleObject Main = WaitFor([&] { return Windows("frame", Title); });
  ASSERT_FALSE(Main.Path.isEmpty()) << "no frame \"" << Title << "\" on the bus";

  // The tool bar: each button by its command, the separators as such.
  const TAccessibleObject Bar = WaitFor([&] {
    return Reader.FindShowing(Main, [&](const TAccessibleObject& Object) {
      return Reader.RoleName(Object) == "tool bar";
    });
  });
  ASSERT_FALSE(Bar.Path.isEmpty()) << "no tool bar in\n" << Reader.Outline(Main);
  std::vector<std::string> Heard;
  for (const TAccessibleObject& Button : Reader.Children(Bar))
    Heard.push_back(Reader.RoleName(Button) == "separator"
                        ? "|"
                        : Reader.RoleName(Button) + " " + Reader.Name(Button));
  EXPECT_EQ(
      Heard,
      (std::vector<std::string>{
          "push button New", "push button Open", "push button Save", "|",
          "push button Import Translator's File", "push button Export Translator's File", "|",
          "push button Export Language DB", "|", "push button Search", "|", "push button Cut",
          "push button Copy", "push button Paste", "|", "push button Expand All Nodes", "|",
          "push button Go To Previous Search Result", "push button Go To Next Search Result"}));

  // The project page that the open project shows: each field by its label,
  // and labelled by it.
  std::set<std::string> Fields;
  for (const TAccessibleObject& Field :
       Reader.FindShowing(Main, [&](const TAccessibleObject& Object) {
         return Reader.RoleName(Object) == "text";
       })) {
    const std::string Name = Reader.Name(Field);
    Fields.insert(Name);
    const std::vector<TAccessibleObject> Labels =
        Reader.Related(Field, TestSupport::AtSpiRelationLabelledBy);
    ASSERT_EQ(Labels.size(), 1u) << "the field \"" << Name << "\" has no label";
    EXPECT_EQ(Reader.RoleName(Labels[0]), "label");
    EXPECT_EQ(Reader.Name(Labels[0]), Name);
  }
  EXPECT_EQ(Fields,
            (std::set<std::string>{
                "Identifier:", "Label:", "Comment:", "Version:", "Back Version:", "Test File:",
                "Number of text strings in the project:", "Default Language:"}));

  // Ctrl+F: the search dialog, modal, its field named by its question.
  ASSERT_NE(WaitForFocus(Title), "") << "the main window never got the keyboard";
  Keys({"ctrl+f"});
  const TAccessibleObject Search = WaitFor([&] { return Windows("dialog", "Search"); });
  ASSERT_FALSE(Search.Path.isEmpty()) << "no dialog \"Search\" on the bus";
  EXPECT_TRUE(Reader.HasState(Search, TestSupport::AtSpiStateModal));
  const std::vector<TAccessibleObject> Boxes =
      Reader.FindShowing(Search, [&](const TAccessibleObject& Object) {
        return Reader.RoleName(Object) == "combo box";
      });
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Reader.Name(Boxes[0]), "Search for:");
  // What has the keyboard, the box and the field in it, is heard by the
  // question.
  std::vector<TAccessibleObject> Focused;
  WaitFor([&] {
    Focused = Reader.FindShowing(Search, [&](const TAccessibleObject& Object) {
      return Reader.HasState(Object, TestSupport::AtSpiStateFocused);
    });
    return Focused;
  });
  ASSERT_FALSE(Focused.empty()) << "nothing has the keyboard in\n" << Reader.Outline(Search);
  for (const TAccessibleObject& Object : Focused)
    EXPECT_EQ(Reader.Name(Object), "Search for:") << Reader.RoleName(Object);
  EXPECT_FALSE(Reader.HasState(Main, TestSupport::AtSpiStateModal)) << "the main window";
}

} // namespace
