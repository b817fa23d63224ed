// What a screen reader hears of the editor over the desktop's accessibility
// bus (AT-SPI): the built program, started on a private X server (Xvfb)
// under a window manager (openbox) with the sample project, tells its
// windows to a private accessibility bus, which this test reads as a screen
// reader does, and whose events it listens to: the names of the tool bar's
// buttons and of the project page's fields, the role of the search dialog
// that Ctrl+F opens, the language that the new project's dialog offers as it
// moves, the labels of the export dialog's list and of the link dialog's
// tree, the focus as the keys walk the project tree across pages, and the
// place of the screenshot's cross as the arrows move it. Skipped where Xvfb,
// xdotool, openbox, dbus-daemon or the accessibility bus's launcher
// (at-spi2-core) is missing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QObject>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Process.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/Orca.h"
#include "tests/support/ProgramWorld.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"

namespace ScreenReaderBus {

using TestSupport::TAccessibleObject;

// One event of the bus as a screen reader gets it: its kind ("Focus",
// "StateChanged", "PropertyChange"), its detail ("focused",
// "accessible-description"), its first number, the text that it carries
// (empty for none) and the object it comes from.
struct TBusEvent {
  std::string Kind;
  std::string Detail;
  int Value = 0;
  std::string Text;
  TAccessibleObject Source;
};

// The events of the accessibility bus that a screen reader follows, in the
// order they come while Qt's event loop runs.
class TBusEvents : public QObject {
  Q_OBJECT

public:
  explicit TBusEvents(QDBusConnection Bus) {
    const struct {
      const char* Interface;
      const char* Kind;
    } Signals[] = {{"org.a11y.atspi.Event.Focus", "Focus"},
                   {"org.a11y.atspi.Event.Object", "StateChanged"},
                   {"org.a11y.atspi.Event.Object", "PropertyChange"}};
    for (const auto& Signal : Signals)
      Bus.connect(QString(), QString(), QString::fromLatin1(Signal.Interface),
                  QString::fromLatin1(Signal.Kind), this, SLOT(Take(QDBusMessage)));
  }

  std::vector<TBusEvent> Events;

public Q_SLOTS:
  void Take(const QDBusMessage& Message) {
    TBusEvent Event;
    Event.Kind = Message.member().toStdString();
    const QList<QVariant> Arguments = Message.arguments();
    if (!Arguments.isEmpty())
      Event.Detail = Arguments.at(0).toString().toStdString();
    if (Arguments.size() > 1)
      Event.Value = Arguments.at(1).toInt();
    if (Arguments.size() > 3) {
      const QVariant Data = Arguments.at(3).value<QDBusVariant>().variant();
      if (Data.metaType() == QMetaType::fromType<QString>())
        Event.Text = Data.toString().toStdString();
    }
    Event.Source = {Message.service(), Message.path()};
    Events.push_back(Event);
  }
};

} // namespace ScreenReaderBus

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ScreenReaderBus::TBusEvent;
using ScreenReaderBus::TBusEvents;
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
  // answer. The bus's events come in meanwhile.
  TAccessibleObject WaitFor(const std::function<std::vector<TAccessibleObject>()>& Found) {
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < End) {
      const std::vector<TAccessibleObject> Now = Found();
      if (!Now.empty())
        return Now.front();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  // Waits until Holds() is true, the bus's events coming in meanwhile;
  // whether it came true.
  bool WaitUntil(const std::function<bool()>& Holds) {
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (!Holds()) {
      if (std::chrono::steady_clock::now() >= End)
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // Where the keyboard is, for a failure's message: the objects that the
  // bus tells focused, and the window to which the X server gives the keys.
  std::string WhereTheKeyboardIs() {
    const TestSupport::TAtSpiReader Reader = Bus->Reader();
    std::string Said = "the bus tells focused:";
    bool Any = false;
    for (const TAccessibleObject& Program : Reader.Children(Reader.Desktop()))
      for (const TAccessibleObject& Window : Reader.Children(Program)) {
        std::vector<TAccessibleObject> Focused =
            Reader.FindShowing(Window, [&](const TAccessibleObject& Object) {
              return Reader.HasState(Object, TestSupport::AtSpiStateFocused);
            });
        if (Reader.HasState(Window, TestSupport::AtSpiStateFocused))
          Focused.insert(Focused.begin(), Window);
        for (const TAccessibleObject& Object : Focused) {
          Any = true;
          // Appended piece by piece: GCC's Release build takes a chain of
          // + on strings for an overflow.
          Said.append(" ").append(Reader.RoleName(Object)).append(" \"");
          Said.append(Reader.Name(Object)).append("\" (").append(Object.Path.toStdString());
          Said.append(") in ").append(Reader.RoleName(Window)).append(" \"");
          Said.append(Reader.Name(Window)).append("\";");
        }
      }
    if (!Any)
      Said += " nothing;";
    const auto [Window, Title] = Focus();
    Said.append(" the X server gives the keys to ");
    if (Window.empty())
      return Said.append("no window");
    return Said.append("window ").append(Window).append(" \"").append(Title).append("\"");
  }

  // Whether Object (What, for the message) has the keyboard, or has it no
  // more where Has is false, within the limit; told with where the keyboard
  // is when not.
  ::testing::AssertionResult HoldsTheKeyboard(const TAccessibleObject& Object,
                                              const std::string& What, bool Has = true) {
    const TestSupport::TAtSpiReader Reader = Bus->Reader();
    if (WaitUntil([&] { return Reader.HasState(Object, TestSupport::AtSpiStateFocused) == Has; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << What << (Has ? " did not get the keyboard" : " kept the keyboard") << " within "
           << Limit.count() << " s; " << WhereTheKeyboardIs();
  }

  // Takes in the events that the bus has for a while: those that the
  // program sent while it handled the last keys.
  void Settle() {
    const auto End = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < End) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      std::this_thread::sleep_for(20ms);
    }
  }

  // Starts the editor with the sample project; its main window on the bus,
  // holding the keyboard.
  TAccessibleObject StartEditor() {
    Pid = Platform::StartProcess(GLOSSDESK_PROGRAM, {"/NS", Project});
    EXPECT_GT(Pid, 0);
    const TAccessibleObject Main = WaitFor([&] { return Windows("frame", Title); });
    EXPECT_FALSE(Main.Path.isEmpty()) << "no frame \"" << Title << "\" on the bus";
    EXPECT_NE(WaitForFocus(Title), "")
        << "the main window never got the keyboard; " << WhereTheKeyboardIs();
    return Main;
  }
  // Starts the editor as StartEditor does, Main its main window, and waits
  // until its project tree has the keyboard, which the window hands on after
  // it is shown; the tree, or nothing after a failure.
  TAccessibleObject StartInTheTree(TAccessibleObject& Main) {
    Main = StartEditor();
    if (Main.Path.isEmpty())
      return {};
    const TAccessibleObject Tree = Find(Main, "tree", "Project Content:");
    if (Tree.Path.isEmpty()) {
      ADD_FAILURE() << "no tree \"Project Content:\" in\n" << Bus->Reader().Outline(Main);
      return {};
    }
    if (const ::testing::AssertionResult Held = HoldsTheKeyboard(Tree, "the tree"); !Held) {
      ADD_FAILURE() << Held.message();
      return {};
    }
    return Tree;
  }

  // The first object below Root that shows, of role Role, named Name where
  // one is given.
  TAccessibleObject Find(const TAccessibleObject& Root, const std::string& Role,
                         const std::string& Name = {}) {
    const TestSupport::TAtSpiReader Reader = Bus->Reader();
    return WaitFor([&] {
      return Reader.FindShowing(Root, [&](const TAccessibleObject& Object) {
        return Reader.RoleName(Object) == Role && (Name.empty() || Reader.Name(Object) == Name);
      });
    });
  }

  // The name of the one label that Object is labelled by, a label that is
  // the label for Object alone; else what a screen reader finds instead.
  std::string LabelOf(const TAccessibleObject& Object) {
    const TestSupport::TAtSpiReader Reader = Bus->Reader();
    const std::vector<TAccessibleObject> Labels =
        Reader.Related(Object, TestSupport::AtSpiRelationLabelledBy);
    if (Labels.size() != 1)
      return std::to_string(Labels.size()) + " labels";
    if (Reader.RoleName(Labels[0]) != "label")
      return "a " + Reader.RoleName(Labels[0]) + " as the label";
    if (Reader.Related(Labels[0], TestSupport::AtSpiRelationLabelFor) !=
        std::vector<TAccessibleObject>{Object})
      return "a label for other objects";
    return Reader.Name(Labels[0]);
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

  // A click of the left button at (X, Y) of the screen.
  void Click(int X, int Y) {
    ASSERT_EQ(
        TestSupport::RunProgram(TestSupport::FindProgram("xdotool"),
                                {"mousemove", std::to_string(X), std::to_string(Y), "click", "1"}),
        0);
  }

  const std::string Title = "Glossdesk v1.04 - [Notepad]";
  TEnvironmentVariable NoBusAddress{"AT_SPI_BUS_ADDRESS", nullptr};
  std::unique_ptr<TestSupport::TAccessibilityBus> Bus;
  std::unique_ptr<TEnvironmentVariable> SessionBus;
  std::unique_ptr<TEnvironmentVariable> Accessible;
  std::string Project;
  int Pid = -1;
};

TEST_F(ScreenReaderOnTheBus, HearsTheToolBarThePagesFieldsAndTheSearchDialog) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  const TAccessibleObject Main = StartEditor();
  ASSERT_FALSE(Main.Path.isEmpty());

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
  // question, once: the field has no name of its own, and is the box's.
  std::vector<TAccessibleObject> Focused;
  WaitFor([&] {
    Focused = Reader.FindShowing(Search, [&](const TAccessibleObject& Object) {
      return Reader.HasState(Object, TestSupport::AtSpiStateFocused);
    });
    return Focused;
  });
  ASSERT_FALSE(Focused.empty()) << "nothing has the keyboard in\n" << Reader.Outline(Search);
  for (const TAccessibleObject& Object : Focused) {
    SCOPED_TRACE(Reader.RoleName(Object));
    if (Object == Boxes[0])
      continue;
    EXPECT_EQ(Reader.Name(Object), "");
    EXPECT_EQ(Reader.Parent(Object), Boxes[0]);
  }
  // The choices: radio buttons of the group "Search in".
  const TAccessibleObject Group = Find(Search, "panel", "Search in");
  ASSERT_FALSE(Group.Path.isEmpty()) << "no group of choices in\n" << Reader.Outline(Search);
  std::vector<std::string> Choices;
  for (const TAccessibleObject& Choice : Reader.Children(Group))
    Choices.push_back(Reader.RoleName(Choice) + " " + Reader.Name(Choice));
  EXPECT_EQ(Choices, (std::vector<std::string>{
                         "radio button Search in ID, Label and Type", "radio button Search in text",
                         "radio button Search in comment", "radio button Search in all fields"}));
  EXPECT_FALSE(Reader.HasState(Main, TestSupport::AtSpiStateModal)) << "the main window";
}

// Ctrl+N: the new project's language, heard as the box's text and as the
// selected item of its list, "English" first and the next language after
// Down.
TEST_F(ScreenReaderOnTheBus, HearsTheChosenLanguageOfTheNewProjectAsItMoves) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  ASSERT_FALSE(StartEditor().Path.isEmpty());
  Keys({"ctrl+n"});
  const TAccessibleObject Dialog =
      WaitFor([&] { return Windows("dialog", "Select Default Language"); });
  ASSERT_FALSE(Dialog.Path.isEmpty()) << "no dialog \"Select Default Language\" on the bus";
  const TAccessibleObject Box = Find(Dialog, "combo box");
  ASSERT_FALSE(Box.Path.isEmpty()) << Reader.Outline(Dialog);
  EXPECT_EQ(Reader.Name(Box), "Select default language for the new project:");
  const std::vector<TAccessibleObject> Lists = Reader.Children(Box);
  ASSERT_FALSE(Lists.empty()) << "the box has no list";
  const TAccessibleObject List = Lists.front();
  EXPECT_TRUE(WaitUntil([&] { return Reader.Text(Box) == "English"; })) << Reader.Text(Box);
  EXPECT_EQ(Reader.SelectedNames(List), std::vector<std::string>{"English"});
  // The language after English in the list.
  std::string Next;
  const std::vector<TAccessibleObject> Items = Reader.Children(List);
  for (std::size_t Index = 0; Index + 1 < Items.size(); ++Index)
    if (Reader.Name(Items[Index]) == "English")
      Next = Reader.Name(Items[Index + 1]);
  ASSERT_NE(Next, "");
  Keys({"Down"});
  EXPECT_TRUE(WaitUntil([&] { return Reader.Text(Box) == Next; }))
      << Reader.Text(Box) << " instead of " << Next;
  EXPECT_EQ(Reader.SelectedNames(List), std::vector<std::string>{Next});
  EXPECT_EQ(Reader.Name(Box), "Select default language for the new project:");
  Keys({"Escape"});
}

// Ctrl+E: the list of the languages to export is labelled by its label, as
// a dialog made while the reader is on makes it.
TEST_F(ScreenReaderOnTheBus, HearsTheExportDialogsListLabelledByItsLabel) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  ASSERT_FALSE(StartEditor().Path.isEmpty());
  Keys({"ctrl+e"});
  const TAccessibleObject Dialog =
      WaitFor([&] { return Windows("dialog", "Export Translator's File"); });
  ASSERT_FALSE(Dialog.Path.isEmpty()) << "no dialog \"Export Translator's File\" on the bus";
  const TAccessibleObject List = Find(Dialog, "list", "Select language to export:");
  ASSERT_FALSE(List.Path.isEmpty()) << Reader.Outline(Dialog);
  EXPECT_EQ(LabelOf(List), "Select language to export:");
  Keys({"Escape"});
}

// In a message's link field F4 opens the dialog of the messages to link to,
// whose tree is labelled by its label, as a dialog made while the reader is
// on makes it.
TEST_F(ScreenReaderOnTheBus, HearsTheLinkDialogsTreeLabelledByItsLabel) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  TAccessibleObject Main;
  const TAccessibleObject Tree = StartInTheTree(Main);
  ASSERT_FALSE(Tree.Path.isEmpty());
  // The sample has no message: Ctrl+I on the tree's last row, the group of
  // the message lists, adds a list, and again, on the list, a message, each
  // giving its first field the keyboard. The message's identifier is the
  // first field of Tab's round, its message link the last, the tree between.
  Keys({"End", "ctrl+i"});
  ASSERT_TRUE(HoldsTheKeyboard(Tree, "the tree, as a list was added,", false));
  Keys({"ctrl+i"});
  const TAccessibleObject Field = Find(Main, "text", "Message Link:");
  ASSERT_FALSE(Field.Path.isEmpty()) << Reader.Outline(Main);
  const TAccessibleObject Identifier = Find(Main, "text", "Identifier:");
  ASSERT_FALSE(Identifier.Path.isEmpty()) << Reader.Outline(Main);
  ASSERT_TRUE(HoldsTheKeyboard(Identifier, "the new message's identifier"));
  Keys({"shift+Tab"});
  ASSERT_TRUE(HoldsTheKeyboard(Tree, "the tree, back,"));
  Keys({"shift+Tab"});
  ASSERT_TRUE(HoldsTheKeyboard(Field, "the message link field"));
  Keys({"F4"});
  const TAccessibleObject Dialog =
      WaitFor([&] { return Windows("dialog", "Message Link Selection"); });
  ASSERT_FALSE(Dialog.Path.isEmpty()) << "no dialog \"Message Link Selection\" on the bus";
  const TAccessibleObject Targets = Find(Dialog, "tree", "Select message to link to:");
  ASSERT_FALSE(Targets.Path.isEmpty()) << Reader.Outline(Dialog);
  EXPECT_EQ(LabelOf(Targets), "Select message to link to:");
  Keys({"Escape"});
}

// Up and Down in the project tree fill the pages of the nodes they reach
// (the languages, the images), whose lists do not take the keyboard: the
// reader hears a focus only of the tree's rows, and a branch that Right
// opens and Left closes as its row's new state, 1 and 0.
TEST_F(ScreenReaderOnTheBus, WalkingTheTreeAcrossPagesMovesTheFocusInTheTreeAlone) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  ASSERT_TRUE(Bus->ListenTo("focus:"));
  ASSERT_TRUE(Bus->ListenTo("object:state-changed:"));
  TBusEvents Heard(Bus->Connection());
  // The keyboard in the tree, at its first row.
  TAccessibleObject Main;
  const TAccessibleObject Tree = StartInTheTree(Main);
  ASSERT_FALSE(Tree.Path.isEmpty());
  Keys({"Home"});
  Settle();
  Heard.Events.clear();
  // Down into the first form (its images, text lists, message lists and
  // components), back up to it, its branch closed, and up to the project.
  const std::vector<std::string> Walk = {"Down", "Down", "Right", "Down", "Down",
                                         "Down", "Down", "Up",    "Up",   "Up",
                                         "Up",   "Left", "Up",    "Up",   "Up"};
  int Moves = 0;
  // The expanded states that the rows told after Right and Left, each read
  // on the bus as the row holds it then.
  std::vector<std::string> States;
  for (const std::string& Key : Walk) {
    const std::size_t Before = Heard.Events.size();
    Keys({Key});
    Settle();
    Moves += Key == "Up" || Key == "Down" ? 1 : 0;
    for (std::size_t Index = Before; Index < Heard.Events.size(); ++Index) {
      const TBusEvent& Event = Heard.Events[Index];
      if (Event.Kind != "StateChanged" || Event.Detail != "expanded")
        continue;
      EXPECT_EQ(Reader.Parent(Event.Source), Tree) << Reader.RoleName(Event.Source);
      States.push_back(Key + " " + std::to_string(Event.Value) +
                       (Reader.HasState(Event.Source, TestSupport::AtSpiStateExpanded)
                            ? " expanded"
                            : " collapsed"));
    }
  }
  EXPECT_EQ(States, (std::vector<std::string>{"Right 1 expanded", "Left 0 collapsed"}));
  int Focuses = 0;
  for (const TBusEvent& Event : Heard.Events) {
    const bool Focus = Event.Kind == "Focus" || (Event.Kind == "StateChanged" &&
                                                 Event.Detail == "focused" && Event.Value == 1);
    if (!Focus)
      continue;
    ++Focuses;
    EXPECT_TRUE(Event.Source == Tree || Reader.Parent(Event.Source) == Tree)
        << Event.Kind << " from " << Reader.RoleName(Event.Source) << " \""
        << Reader.Name(Event.Source) << "\" of " << Reader.RoleName(Reader.Parent(Event.Source))
        << " \"" << Reader.Name(Reader.Parent(Event.Source)) << "\"";
  }
  EXPECT_GE(Focuses, Moves) << "the tree's rows told no focus";
}

// The focused screenshot tells where its cross is as the arrows move it: a
// new description that carries its text, which a reader speaks.
TEST_F(ScreenReaderOnTheBus, HearsTheScreenshotsCrossMove) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  ASSERT_TRUE(Bus->ListenTo("object:property-change:"));
  TBusEvents Heard(Bus->Connection());
  // The first form's page: the tree's third row; Tab six times from the tree
  // to the screenshot. The keys go to the tree once it has the keyboard.
  TAccessibleObject Main;
  ASSERT_FALSE(StartInTheTree(Main).Path.isEmpty());
  Keys({"Home", "Down", "Down"});
  const TAccessibleObject Screenshot = Find(Main, "graphic", "Screenshot");
  ASSERT_FALSE(Screenshot.Path.isEmpty()) << Reader.Outline(Main);
  Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
  ASSERT_TRUE(HoldsTheKeyboard(Screenshot, "the screenshot"));
  const std::string Before = Reader.Description(Screenshot);
  EXPECT_EQ(Before.rfind("Cross at 0, 0; ", 0), 0u) << Before;
  Settle();
  Heard.Events.clear();
  Keys({"Right"});
  EXPECT_TRUE(WaitUntil([&] {
    for (const TBusEvent& Event : Heard.Events)
      if (Event.Kind == "PropertyChange" && Event.Detail == "accessible-description" &&
          Event.Source == Screenshot && !Event.Text.empty())
        return true;
    return false;
  })) << "no change of the description with its text came";
  const std::string After = Reader.Description(Screenshot);
  EXPECT_EQ(After.rfind("Cross at 1, 0; ", 0), 0u) << After;
  std::vector<std::string> Told;
  for (const TBusEvent& Event : Heard.Events)
    if (Event.Kind == "PropertyChange" && Event.Detail == "accessible-description" &&
        Event.Source == Screenshot && !Event.Text.empty())
      Told.push_back(Event.Text);
  EXPECT_EQ(Told, std::vector<std::string>{After});
  EXPECT_EQ(After.substr(After.find(';')), Before.substr(Before.find(';')))
      << "the rectangle stays";
}

// The same desktop with Orca on it, the screen reader of Debian's desktops,
// whose speech is read back from its log. Skipped where Orca or unshare is
// missing besides.
class ScreenReaderSpeaking : public ScreenReaderOnTheBus {
protected:
  void SetUp() override {
    ScreenReaderOnTheBus::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    Orca = std::make_unique<TestSupport::TOrca>(*Bus, Scratch.Path(), Limit);
    if (!Orca->IsInstalled())
      GTEST_SKIP() << Orca->GetReason();
    ASSERT_TRUE(Orca->IsRunning()) << Orca->GetReason();
  }

  // The program, then the reader, before the bus. Orca's log of a failed
  // test is kept beside the test's run, named in its output.
  void TearDown() override {
    KillProgram();
    if (Orca && HasFailure()) {
      const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
      const fs::path Kept = fs::absolute(fs::path("orca-logs") /
                                         (std::string(Test->test_suite_name()) + "." +
                                          Test->name() + "." + std::to_string(getpid()) + ".log"));
      if (Orca->KeepLog(Kept.string()))
        std::cout << "Orca's log is kept as " << Kept.string() << std::endl;
      else
        std::cout << "Orca's log could not be kept as " << Kept.string() << std::endl;
    }
    Orca.reset();
    ScreenReaderOnTheBus::TearDown();
  }

  // Waits until Orca says each of Said, in their order, after what it was
  // last heard to say; whether it did, else what it said instead.
  ::testing::AssertionResult Says(const std::vector<std::string>& Said) {
    const std::size_t From = Heard;
    for (const std::string& Text : Said) {
      const std::size_t Next = Orca->WaitUntilSaid(Text, Heard, Limit);
      if (Next == 0)
        return ::testing::AssertionFailure()
               << "Orca did not say \"" << Text << "\" within " << Limit.count() << " s ("
               << Orca->LogLastMoved() << "); it said:\n"
               << Orca->SaidSince(From) << WhereTheKeyboardIs();
      Heard = Next;
    }
    return ::testing::AssertionSuccess();
  }

  // Types Names, then waits until Orca says each of Said after them.
  ::testing::AssertionResult SaysAfter(const std::vector<std::string>& Names,
                                       const std::vector<std::string>& Said) {
    Heard = Orca->Said().size();
    Keys(Names);
    return Says(Said);
  }

  // Types Names, which move a value that Read reads on the bus from Value;
  // waits until it moved and Orca says the new Value.
  ::testing::AssertionResult SaysTheMove(const std::vector<std::string>& Names,
                                         const std::function<std::string()>& Read,
                                         std::string& Value) {
    Heard = Orca->Said().size();
    Keys(Names);
    const std::string Old = Value;
    if (!WaitUntil([&] { return (Value = Read()) != Old; }))
      return ::testing::AssertionFailure() << "the value stayed \"" << Old << "\"";
    return Says({Value});
  }

  // Whether Orca said Text (with or without its full stop) once as its
  // From-th up to its To-th utterance; else what it said there.
  ::testing::AssertionResult SaidOnce(const std::string& Text, std::size_t From, std::size_t To) {
    const std::vector<std::string>& Now = Orca->Said();
    int Times = 0;
    for (std::size_t Index = From; Index < To && Index < Now.size(); ++Index)
      Times += Now[Index] == Text || Now[Index] == Text + "." ? 1 : 0;
    if (Times == 1)
      return ::testing::AssertionSuccess();
    std::string Said;
    for (std::size_t Index = From; Index < To && Index < Now.size(); ++Index)
      Said += "  \"" + Now[Index] + "\"\n";
    return ::testing::AssertionFailure() << "Orca said \"" << Text << "\" " << Times << " times:\n"
                                         << Said;
  }

  // Waits until Tree has the keyboard on the bus and the X server gives the
  // keys to the main window, so that keys typed next reach the tree.
  ::testing::AssertionResult InTheTree(const TAccessibleObject& Tree) {
    if (::testing::AssertionResult Held = HoldsTheKeyboard(Tree, "the tree"); !Held)
      return Held;
    if (WaitForFocus(Title).empty())
      return ::testing::AssertionFailure() << "the main window did not get the keys";
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<TestSupport::TOrca> Orca;
  // The number of Orca's utterances up to the last one that a test waited
  // for.
  std::size_t Heard = 0;
};

// What Orca speaks as the keys move a closed drop-down list (the language of
// the new project and of Add Language, the image of an item), a field
// entered, a branch of the tree opened and closed, and the screenshot's
// cross: the new choice once, whatever moved it before (a letter typed in
// the box, Enter in its open list), "(none)" for no image, the field's whole
// text, the row's new state however the keyboard came into the tree, and
// the cross's new place, with nothing of a selection, each as the program
// shows it on the bus. One editor walks all of them (a few minutes under the sanitizers):
// each start of the desktop, the reader and the editor takes long.
TEST_F(ScreenReaderSpeaking, SaysTheNewValueAsTheKeysMoveADropDownOrTheCross) {
  const TestSupport::TAtSpiReader Reader = Bus->Reader();
  TAccessibleObject Main;
  const TAccessibleObject Tree = StartInTheTree(Main);
  ASSERT_FALSE(Tree.Path.isEmpty());

  // The dialogs' languages: each key moves the choice, which Orca says
  // once; a letter chooses the next language that starts with it, and the
  // keys after it are heard as before.
  struct TDialog {
    std::vector<std::string> Keys;
    const char* Title;
    const char* Question;
  };
  const TDialog Dialogs[] = {
      {{"ctrl+n"}, "Select Default Language", "Select default language for the new project:"},
      {{"Home", "ctrl+i"}, "Add Language", "Select language to add:"},
  };
  const std::vector<std::string> Moves = {"Down", "Up", "End", "Home", "g",
                                          "Down", "Up", "End", "g"};
  for (const TDialog& Dialog : Dialogs) {
    SCOPED_TRACE(Dialog.Title);
    ASSERT_TRUE(InTheTree(Tree));
    ASSERT_TRUE(SaysAfter(Dialog.Keys, {std::string(Dialog.Question) + " combo box"}));
    const TAccessibleObject Window = WaitFor([&] { return Windows("dialog", Dialog.Title); });
    ASSERT_FALSE(Window.Path.isEmpty()) << "no dialog \"" << Dialog.Title << "\" on the bus";
    const TAccessibleObject Box = Find(Window, "combo box", Dialog.Question);
    ASSERT_FALSE(Box.Path.isEmpty()) << Reader.Outline(Window);
    const std::string First = Reader.Text(Box);
    ASSERT_TRUE(Says({First})) << "the choice as the box is entered";
    // Each move's value, and where Orca's speech after its key began.
    std::vector<std::pair<std::string, std::size_t>> Said;
    std::string Chosen = First;
    for (const std::string& Move : Moves) {
      SCOPED_TRACE(Move + " after \"" + Chosen + "\"");
      const std::size_t From = Orca->Said().size();
      ASSERT_TRUE(SaysTheMove(
          {Move}, [&] { return Reader.Text(Box); }, Chosen));
      Said.emplace_back(Chosen, From);
      if (Move == "g") {
        EXPECT_EQ(Chosen.rfind('G', 0), 0u) << Chosen;
      }
    }
    // The list opened, the next item chosen in it by Enter: heard as the
    // list's item, then once after Enter.
    const std::vector<TAccessibleObject> Lists = Reader.Children(Box);
    ASSERT_FALSE(Lists.empty()) << "the box has no list";
    std::string Next;
    const std::vector<TAccessibleObject> Items = Reader.Children(Lists.front());
    for (std::size_t Index = 0; Index + 1 < Items.size(); ++Index)
      if (Reader.Name(Items[Index]) == Chosen)
        Next = Reader.Name(Items[Index + 1]);
    ASSERT_NE(Next, "") << "no item after " << Chosen;
    ASSERT_TRUE(SaysAfter({"alt+Down", "Down"}, {Next}));
    Settle();
    const std::size_t Entered = Orca->Said().size();
    Keys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return (Chosen = Reader.Text(Box)) == Next; }))
        << "the choice is \"" << Chosen << "\"";
    ASSERT_TRUE(Says({Next}));
    Settle();
    EXPECT_TRUE(SaidOnce(Next, Entered, Orca->Said().size())) << "after Enter in the list";
    const std::size_t Left = Orca->Said().size();
    ASSERT_TRUE(SaysAfter({"Escape"}, {"Project Content: tree"}));
    for (std::size_t Index = 0; Index < Said.size(); ++Index)
      EXPECT_TRUE(SaidOnce(Said[Index].first, Said[Index].second,
                           Index + 1 < Said.size() ? Said[Index + 1].second : Left))
          << "after " << Moves[Index];
  }

  // The second form never had an image: its box says "(none)" as it is
  // entered (the fifth Tab from the tree).
  ASSERT_TRUE(InTheTree(Tree));
  ASSERT_TRUE(SaysAfter({"Home", "Down", "Down", "Down"}, {"FindForm collapsed"}));
  ASSERT_TRUE(SaysAfter({"Tab", "Tab", "Tab", "Tab", "Tab"}, {"Image: combo box", "(none)"}));
  ASSERT_TRUE(SaysAfter({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"},
                        {"Project Content: tree"}));
  ASSERT_TRUE(InTheTree(Tree));
  // The project's branch, opened and closed by the arrows and by Expand All
  // and Collapse All, however the keyboard came into the tree: Orca says the
  // row's new state. The project's first field is the first Tab from the
  // tree, its last the first Shift+Tab.
  Keys({"Home"});
  Settle();
  const TAccessibleObject Project = WaitFor([&] {
    return Reader.FindShowing(Tree, [&](const TAccessibleObject& Object) {
      return Reader.HasState(Object, TestSupport::AtSpiStateFocused);
    });
  });
  ASSERT_FALSE(Project.Path.isEmpty()) << "no row has the keyboard in\n" << Reader.Outline(Tree);
  const std::pair<int, int> Row = Reader.Middle(Project);
  struct TEntry {
    const char* Name;
    std::vector<std::string> Out;
    std::function<void()> In;
  };
  const TEntry Entries[] = {
      {"Tab", {"shift+Tab"}, [&] { Keys({"Tab"}); }},
      {"Shift+Tab", {"Tab"}, [&] { Keys({"shift+Tab"}); }},
      {"a click on the row", {"Tab"}, [&] { Click(Row.first, Row.second); }},
  };
  const std::pair<const char*, const char*> Branches[] = {{"Left", "collapsed"},
                                                          {"Right", "expanded"},
                                                          {"shift+ctrl+c", "collapsed"},
                                                          {"shift+ctrl+e", "expanded"}};
  for (const TEntry& Entry : Entries)
    for (const auto& [Key, State] : Branches) {
      SCOPED_TRACE(std::string(Key) + " after " + Entry.Name);
      Keys(Entry.Out);
      ASSERT_TRUE(HoldsTheKeyboard(Tree, "the tree", false));
      Entry.In();
      ASSERT_TRUE(InTheTree(Tree));
      Settle();
      ASSERT_TRUE(SaysAfter({Key}, {State}));
    }
  // Every branch closed, the project's and its forms' opened: the first
  // form's branch, opened and closed by the arrows on its row.
  ASSERT_TRUE(SaysAfter({"shift+ctrl+c"}, {"collapsed"}));
  ASSERT_TRUE(SaysAfter({"Right"}, {"expanded"}));
  ASSERT_TRUE(SaysAfter({"Down", "Right", "Down"}, {"NoteForm collapsed"}));
  ASSERT_TRUE(SaysAfter({"Right"}, {"expanded"}));
  ASSERT_TRUE(SaysAfter({"Left"}, {"collapsed"}));
  // Its identifier, the first Tab from the tree, is heard whole, selected
  // as it is entered.
  const TAccessibleObject Identifier = Find(Main, "text", "Identifier:");
  ASSERT_FALSE(Identifier.Path.isEmpty()) << Reader.Outline(Main);
  const std::string Name = Reader.Text(Identifier);
  EXPECT_EQ(Name, "NoteForm");
  ASSERT_TRUE(SaysAfter({"Tab"}, {"Identifier: text", Name + " selected"}));
  // Its image, the fourth Tab after it, moved away and back.
  ASSERT_TRUE(SaysAfter({"Tab", "Tab", "Tab", "Tab"}, {"Image: combo box"}));
  const TAccessibleObject ImageBox = Find(Main, "combo box", "Image:");
  ASSERT_FALSE(ImageBox.Path.isEmpty()) << Reader.Outline(Main);
  const std::string Image = Reader.Text(ImageBox);
  ASSERT_TRUE(Says({Image})) << "the image as the box is entered";
  std::string Chosen = Image;
  ASSERT_TRUE(SaysTheMove(
      {"Up"}, [&] { return Reader.Text(ImageBox); }, Chosen));
  EXPECT_EQ(Chosen, "(none)");
  ASSERT_TRUE(SaysTheMove(
      {"Down"}, [&] { return Reader.Text(ImageBox); }, Chosen));
  EXPECT_EQ(Chosen, Image);
  // No image again, then the image's first letter chooses it, and the
  // arrows after the letter are heard.
  ASSERT_FALSE(Image.empty());
  ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(Image[0]))) << Image;
  const std::string Letter(1,
                           static_cast<char>(std::tolower(static_cast<unsigned char>(Image[0]))));
  for (const std::string& Move :
       {std::string("Up"), Letter, std::string("Up"), std::string("Down")}) {
    SCOPED_TRACE(Move);
    ASSERT_TRUE(SaysTheMove(
        {Move}, [&] { return Reader.Text(ImageBox); }, Chosen));
    EXPECT_EQ(Chosen, Move == "Up" ? "(none)" : Image);
  }

  // The screenshot, the next Tab: its place as it is entered, then the
  // cross's new place after each arrow.
  ASSERT_TRUE(SaysAfter({"Tab"}, {"Screenshot image"}));
  const TAccessibleObject Screenshot = Find(Main, "graphic", "Screenshot");
  ASSERT_FALSE(Screenshot.Path.isEmpty()) << Reader.Outline(Main);
  std::string Place = Reader.Description(Screenshot);
  EXPECT_EQ(Place.rfind("Cross at 0, 0; ", 0), 0u) << Place;
  ASSERT_TRUE(Says({Place})) << "the place as it is entered";
  for (const char* Arrow : {"Right", "Down"}) {
    SCOPED_TRACE(Arrow);
    ASSERT_TRUE(SaysTheMove(
        {Arrow}, [&] { return Reader.Description(Screenshot); }, Place));
  }
  EXPECT_EQ(Place.rfind("Cross at 1, 1; ", 0), 0u) << Place;
  // Enter, a click there, makes a rectangle at the cross, Ctrl+Enter takes
  // it away: each heard once as the new place, with nothing of a selection.
  for (const char* Click : {"Return", "ctrl+Return"}) {
    SCOPED_TRACE(Click);
    const std::size_t Clicked = Orca->Said().size();
    ASSERT_TRUE(SaysTheMove(
        {Click}, [&] { return Reader.Description(Screenshot); }, Place));
    Settle();
    EXPECT_TRUE(SaidOnce(Place, Clicked, Orca->Said().size()));
    EXPECT_EQ(Orca->WaitUntilSaid("Selection deleted", Clicked, std::chrono::seconds(0)), 0u)
        << Orca->SaidSince(Clicked);
  }
}

} // namespace

#include "ScreenReaderRealDisplayTest.moc"
