#pragma once

// The desktop's accessibility bus (AT-SPI) for one test, and what a screen
// reader reads on it. A private session bus (dbus-daemon) runs for the life
// of the object with the accessibility bus's launcher (at-spi-bus-launcher)
// on it; programs started with its address in DBUS_SESSION_BUS_ADDRESS and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 tell it their windows, which
// TAtSpiReader reads as a screen reader's library does: over D-Bus, object
// by object. Where a program is missing, or a bus does not start,
// GetReason() says why.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/Programs.h"

extern char** environ;

namespace TestSupport {

// The states and relations of AT-SPI that the tests read, by their numbers
// on the bus.
constexpr int AtSpiStateCollapsed = 5;
constexpr int AtSpiStateExpandable = 9;
constexpr int AtSpiStateExpanded = 10;
constexpr int AtSpiStateFocusable = 11;
constexpr int AtSpiStateFocused = 12;
constexpr int AtSpiStateModal = 16;
constexpr int AtSpiStateSelected = 23;
constexpr int AtSpiStateShowing = 25;
constexpr unsigned AtSpiRelationLabelFor = 1;
constexpr unsigned AtSpiRelationLabelledBy = 2;

// One object on the accessibility bus: the bus name of its program and its
// path there.
struct TAccessibleObject {
  QString Service;
  QString Path;
  bool operator==(const TAccessibleObject& Other) const {
    return Service == Other.Service && Path == Other.Path;
  }
};

// Reads the objects of the accessibility bus Bus; a question that gets no
// answer gives an empty one.
class TAtSpiReader {
public:
  explicit TAtSpiReader(const QDBusConnection& Bus) : MBus(Bus) {}

  // The desktop, whose children are the programs.
  static TAccessibleObject Desktop() {
    return {QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root")};
  }

  std::vector<TAccessibleObject> Children(const TAccessibleObject& Object) const {
    return ReadObjects(Answer(Object, "GetChildren"));
  }

  std::string Name(const TAccessibleObject& Object) const { return Property(Object, "Name"); }
  std::string Description(const TAccessibleObject& Object) const {
    return Property(Object, "Description");
  }
  TAccessibleObject Parent(const TAccessibleObject& Object) const {
    const QVariant Value =
        Answer(Object, "Get", "org.freedesktop.DBus.Properties",
               {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Parent")})
            .value<QDBusVariant>()
            .variant();
    if (!Value.canConvert<QDBusArgument>())
      return {};
    return ReadObject(Value.value<QDBusArgument>());
  }
  // The whole text of Object's text interface; "(no text)" without one.
  std::string Text(const TAccessibleObject& Object) const {
    const QVariant Value =
        Answer(Object, "GetText", "org.a11y.atspi.Text", {QVariant(0), QVariant(-1)});
    return Value.isValid() ? Value.toString().toStdString() : "(no text)";
  }
  // The names of Object's children that are selected.
  std::vector<std::string> SelectedNames(const TAccessibleObject& Object) const {
    std::vector<std::string> Names;
    for (const TAccessibleObject& Child : Children(Object))
      if (HasState(Child, AtSpiStateSelected))
        Names.push_back(Name(Child));
    return Names;
  }
  // The role as a screen reader names it ("push button", "dialog").
  std::string RoleName(const TAccessibleObject& Object) const {
    return Answer(Object, "GetRoleName").toString().toStdString();
  }

  // The middle of Object on the screen, as a click would reach it; (-1, -1)
  // without an answer.
  std::pair<int, int> Middle(const TAccessibleObject& Object) const {
    const QVariant Value = Answer(Object, "GetExtents", "org.a11y.atspi.Component", {QVariant(0u)});
    if (!Value.canConvert<QDBusArgument>())
      return {-1, -1};
    int X = 0, Y = 0, Width = 0, Height = 0;
    const auto Box = Value.value<QDBusArgument>();
    Box.beginStructure();
    Box >> X >> Y >> Width >> Height;
    Box.endStructure();
    return {X + Width / 2, Y + Height / 2};
  }

  bool HasState(const TAccessibleObject& Object, int State) const {
    const QVariant Value = Answer(Object, "GetState");
    return Value.isValid() && StateOf(Value, State);
  }

  // The objects that Object has the relation Kind to.
  std::vector<TAccessibleObject> Related(const TAccessibleObject& Object, unsigned Kind) const {
    std::vector<TAccessibleObject> Result;
    const QVariant Answered = Answer(Object, "GetRelationSet");
    if (!Answered.isValid())
      return Result;
    const auto Set = Answered.value<QDBusArgument>();
    Set.beginArray();
    while (!Set.atEnd()) {
      Set.beginStructure();
      uint Type = 0;
      Set >> Type;
      Set.beginArray();
      while (!Set.atEnd()) {
        const TAccessibleObject Target = ReadObject(Set);
        if (Type == Kind)
          Result.push_back(Target);
      }
      Set.endArray();
      Set.endStructure();
    }
    Set.endArray();
    return Result;
  }

  // Every object below Root that shows, depth first, for which Wanted holds.
  std::vector<TAccessibleObject>
  FindShowing(const TAccessibleObject& Root,
              const std::function<bool(const TAccessibleObject&)>& Wanted) const {
    std::vector<TAccessibleObject> Found;
    for (const TAccessibleObject& Child : Children(Root)) {
      if (!HasState(Child, AtSpiStateShowing))
        continue;
      if (Wanted(Child))
        Found.push_back(Child);
      const std::vector<TAccessibleObject> Below = FindShowing(Child, Wanted);
      Found.insert(Found.end(), Below.begin(), Below.end());
    }
    return Found;
  }

  // What shows below Root, one object a line ("role \"name\""), indented
  // by depth, for a failure's message. An object that did not answer within
  // the time of a question is marked so: a program too busy to answer is
  // told apart from one that shows nothing there.
  std::string Outline(const TAccessibleObject& Root, int Depth = 0) const {
    std::string Lines;
    const std::string Indent(2 * Depth, ' ');
    const QVariant Answered = Answer(Root, "GetChildren");
    if (!Answered.isValid())
      return Indent + "(no answer for its children)\n";
    for (const TAccessibleObject& Child : ReadObjects(Answered)) {
      const QVariant State = Answer(Child, "GetState");
      if (!State.isValid()) {
        Lines += Indent + "(no answer) " + Child.Path.toStdString() + "\n";
        continue;
      }
      if (!StateOf(State, AtSpiStateShowing))
        continue;
      Lines += Indent + RoleName(Child) + " \"" + Name(Child) + "\"\n";
      Lines += Outline(Child, Depth + 1);
    }
    return Lines;
  }

private:
  // Whether the answer Value to "GetState" holds State.
  static bool StateOf(const QVariant& Value, int State) {
    std::vector<std::uint32_t> Words;
    if (Value.canConvert<QDBusArgument>()) {
      const auto Array = Value.value<QDBusArgument>();
      Array.beginArray();
      while (!Array.atEnd()) {
        uint Word = 0;
        Array >> Word;
        Words.push_back(Word);
      }
      Array.endArray();
    } else {
      for (const QVariant& Word : Value.toList())
        Words.push_back(Word.toUInt());
    }
    const std::size_t Index = static_cast<std::size_t>(State) / 32;
    return Index < Words.size() && (Words[Index] >> (State % 32) & 1u) != 0;
  }

  // The objects of an answer to "GetChildren"; none for no answer.
  static std::vector<TAccessibleObject> ReadObjects(const QVariant& Answered) {
    std::vector<TAccessibleObject> Result;
    if (!Answered.isValid())
      return Result;
    const auto Array = Answered.value<QDBusArgument>();
    Array.beginArray();
    while (!Array.atEnd())
      Result.push_back(ReadObject(Array));
    Array.endArray();
    return Result;
  }

  static TAccessibleObject ReadObject(const QDBusArgument& Argument) {
    TAccessibleObject Object;
    QDBusObjectPath Path;
    Argument.beginStructure();
    Argument >> Object.Service >> Path;
    Argument.endStructure();
    Object.Path = Path.path();
    return Object;
  }

  // The first value that Object answers to Method, or an invalid one.
  QVariant Answer(const TAccessibleObject& Object, const char* Method,
                  const char* Interface = "org.a11y.atspi.Accessible",
                  const QList<QVariant>& Arguments = {}) const {
    QDBusMessage Message = QDBusMessage::createMethodCall(
        Object.Service, Object.Path, QString::fromLatin1(Interface), QString::fromLatin1(Method));
    Message.setArguments(Arguments);
    const QDBusMessage Reply = MBus.call(Message, QDBus::Block, 10000);
    return Reply.type() == QDBusMessage::ReplyMessage && !Reply.arguments().isEmpty()
               ? Reply.arguments().at(0)
               : QVariant();
  }

  std::string Property(const TAccessibleObject& Object, const char* Name) const {
    return Answer(Object, "Get", "org.freedesktop.DBus.Properties",
                  {QStringLiteral("org.a11y.atspi.Accessible"), QString::fromLatin1(Name)})
        .value<QDBusVariant>()
        .variant()
        .toString()
        .toStdString();
  }

  QDBusConnection MBus;
};

// A private session bus with the accessibility bus on it, for the life of
// the object; its programs stand in one process group, ended with it.
// Folder holds the session bus's socket. The application object that Qt's
// D-Bus needs must exist.
class TAccessibilityBus {
public:
  explicit TAccessibilityBus(const std::string& Folder)
      : MSessionAddress("unix:path=" + Folder + "/session-bus") {
    const std::string Daemon = FindProgram("dbus-daemon");
    if (Daemon.empty()) {
      MReason = "no D-Bus daemon (dbus-daemon) is installed";
      MMissing = true;
      return;
    }
    const std::string Launcher = FindLauncher();
    if (Launcher.empty()) {
      MReason = "no accessibility bus launcher (at-spi-bus-launcher of at-spi2-core) is installed";
      MMissing = true;
      return;
    }
    if (!StartSessionBus(Daemon) || !StartLauncher(Launcher))
      return;
    MSession = QDBusConnection::connectToBus(QString::fromStdString(MSessionAddress),
                                             QStringLiteral("test-session-bus"));
    if (!MSession.isConnected()) {
      MReason = "the session bus takes no connection";
      return;
    }
    // The launcher answers once it has the accessibility bus running.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (MAddress.empty() && std::chrono::steady_clock::now() < Deadline) {
      const QDBusMessage Reply =
          MSession.call(QDBusMessage::createMethodCall(
                            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                        QDBus::Block, 5000);
      if (Reply.type() == QDBusMessage::ReplyMessage && !Reply.arguments().isEmpty())
        MAddress = Reply.arguments().at(0).toString().toStdString();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (MAddress.empty()) {
      MReason = "the accessibility bus did not start";
      return;
    }
    MBus = QDBusConnection::connectToBus(QString::fromStdString(MAddress),
                                         QStringLiteral("test-accessibility-bus"));
    if (!MBus.isConnected())
      MReason = "the accessibility bus takes no connection";
  }

  ~TAccessibilityBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("test-accessibility-bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-session-bus"));
    if (MGroup > 0) {
      kill(-MGroup, SIGTERM);
      for (const pid_t Child : {MDaemon, MLauncher})
        EndProgram(Child);
      // What the bus started for itself (the accessibility bus, its
      // registry) goes with it.
      kill(-MGroup, SIGKILL);
    }
  }
  TAccessibilityBus(const TAccessibilityBus&) = delete;
  TAccessibilityBus& operator=(const TAccessibilityBus&) = delete;

  // Whether the bus's programs are installed; when they are, a bus that
  // does not run is a failure of the test, not a reason to skip it.
  bool IsInstalled() const { return !MMissing; }
  bool IsRunning() const { return MReason.empty(); }
  const std::string& GetReason() const { return MReason; }
  // For DBUS_SESSION_BUS_ADDRESS of the programs that tell the bus.
  const std::string& GetSessionAddress() const { return MSessionAddress; }
  TAtSpiReader Reader() const { return TAtSpiReader(MBus); }
  // The accessibility bus itself, whose signals carry the programs' events.
  QDBusConnection Connection() const { return MBus; }
  // Starts Arguments[0] as a program of the bus's, which ends with it: with
  // the bus's environment and Extra ("NAME=value") besides, its output and
  // errors going to the file Output. Its process, or -1.
  pid_t StartProgram(const std::vector<std::string>& Arguments,
                     const std::vector<std::string>& Extra, const std::string& Output) {
    return Spawn(Arguments, -1, Extra, Output);
  }
  // Asks the programs on the bus to send the events of Kind ("focus:",
  // "object:state-changed:"), as a screen reader does; whether the bus's
  // registry took the wish.
  bool ListenTo(const std::string& Kind) {
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    Call.setArguments({QString::fromStdString(Kind)});
    return MBus.call(Call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
  }

private:
  static std::string FindLauncher() {
    for (const char* Path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
      if (access(Path, X_OK) == 0)
        return Path;
    return FindProgram("at-spi-bus-launcher");
  }

  // The environment of the bus's programs: this process's, with the session
  // bus's address, and Extra ("NAME=value") besides.
  std::vector<std::string> Environment(const std::vector<std::string>& Extra = {}) const {
    std::vector<std::string> Variables;
    for (char** Each = environ; *Each != nullptr; ++Each)
      if (std::string(*Each).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 &&
          std::string(*Each).rfind("AT_SPI_BUS_ADDRESS=", 0) != 0)
        Variables.emplace_back(*Each);
    Variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + MSessionAddress);
    Variables.insert(Variables.end(), Extra.begin(), Extra.end());
    return Variables;
  }

  // Starts Arguments[0] in the bus's process group (a new one for the
  // first), with the bus's environment and Extra besides; its output goes to
  // the file Output, else is discarded, but what goes to file 3, which the
  // pipe's Write end takes when given.
  pid_t Spawn(std::vector<std::string> Arguments, int Write = -1,
              const std::vector<std::string>& Extra = {}, const std::string& Output = {}) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    if (Write >= 0)
      posix_spawn_file_actions_adddup2(&Actions, Write, 3);
    const char* Sink = Output.empty() ? "/dev/null" : Output.c_str();
    posix_spawn_file_actions_addopen(&Actions, 1, Sink, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&Attributes, MGroup > 0 ? MGroup : 0);
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
      Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    std::vector<std::string> Variables = Environment(Extra);
    std::vector<char*> Envp;
    for (std::string& Variable : Variables)
      Envp.push_back(Variable.data());
    Envp.push_back(nullptr);
    pid_t Child = -1;
    const int Error = posix_spawn(&Child, Argv[0], &Actions, &Attributes, Argv.data(), Envp.data());
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0)
      return -1;
    if (MGroup <= 0)
      MGroup = Child;
    return Child;
  }

  bool StartSessionBus(const std::string& Daemon) {
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0) {
      MReason = "no pipe";
      return false;
    }
    MDaemon = Spawn({Daemon, "--session", "--nofork", "--nopidfile", "--address=" + MSessionAddress,
                     "--print-address=3"},
                    Pipe[1]);
    close(Pipe[1]);
    // The daemon writes its address once it takes connections.
    std::string Written;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (MDaemon > 0 && std::chrono::steady_clock::now() < Deadline) {
      pollfd Poll{Pipe[0], POLLIN, 0};
      if (poll(&Poll, 1, 100) <= 0)
        continue;
      char C;
      if (read(Pipe[0], &C, 1) != 1 || C == '\n')
        break;
      Written += C;
    }
    close(Pipe[0]);
    if (Written.empty()) {
      MReason = "the session bus (dbus-daemon) did not start";
      return false;
    }
    return true;
  }

  bool StartLauncher(const std::string& Launcher) {
    MLauncher = Spawn({Launcher, "--launch-immediately"});
    if (MLauncher <= 0) {
      MReason = "the accessibility bus launcher could not be started";
      return false;
    }
    return true;
  }

  std::string MSessionAddress;
  std::string MAddress;
  std::string MReason;
  bool MMissing = false;
  pid_t MGroup = -1;
  pid_t MDaemon = -1;
  pid_t MLauncher = -1;
  QDBusConnection MSession{QString()};
  QDBusConnection MBus{QString()};
};

} // namespace TestSupport
