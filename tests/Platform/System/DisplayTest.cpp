#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "Platform/System/Display.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XServer.h"

using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;

namespace {

// A listening socket standing in for a display server.
class TServer {
public:
  // The X server of display Number on its local abstract socket.
  static std::optional<TServer> X11(int Number) {
    const std::string Name = "/tmp/.X11-unix/X" + std::to_string(Number);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path + 1, Name.data(), Name.size());
    return Listen(AF_UNIX, reinterpret_cast<sockaddr*>(&Address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Name.size()));
  }
  // A server on the socket file Path.
  static std::optional<TServer> AtPath(const std::string& Path) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path, Path.data(), Path.size());
    return Listen(AF_UNIX, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
  }
  // The X server of display Number over the loopback network.
  static std::optional<TServer> X11OverNetwork(int Number) {
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<std::uint16_t>(6000 + Number));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Listen(AF_INET, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
  }

  TServer(TServer&& Other) noexcept : MFd(Other.MFd) { Other.MFd = -1; }
  TServer& operator=(TServer&& Other) noexcept {
    std::swap(MFd, Other.MFd);
    return *this;
  }
  ~TServer() {
    if (MFd >= 0)
      close(MFd);
  }

private:
  explicit TServer(int Fd) : MFd(Fd) {}
  static std::optional<TServer> Listen(int Family, const sockaddr* Address, socklen_t Length) {
    const int Fd = socket(Family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
      return std::nullopt;
    if (bind(Fd, Address, Length) != 0 || listen(Fd, 4) != 0) {
      close(Fd);
      return std::nullopt;
    }
    return TServer(Fd);
  }
  int MFd;
};

// A display number nobody serves locally or over the loopback network,
// claimed as an X server claims its own, by its lock file, for as long as
// the claim lives: a test run beside this one, and its X servers, then pass
// it over.
class TClaimedDisplay {
public:
  TClaimedDisplay() {
    for (int Number = 473; Number < 999 && MNumber < 0; ++Number) {
      const std::string Lock = "/tmp/.X" + std::to_string(Number) + "-lock";
      const int Fd = open(Lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (Fd < 0)
        continue;
      const bool Written = WritePid(Fd, getpid());
      close(Fd);
      const std::string Socket = "/tmp/.X11-unix/X" + std::to_string(Number);
      if (Written && TServer::X11(Number) && TServer::X11OverNetwork(Number) &&
          access(Socket.c_str(), F_OK) != 0) {
        MNumber = Number;
        MLock = Lock;
      } else {
        unlink(Lock.c_str());
      }
    }
  }
  ~TClaimedDisplay() {
    if (!MLock.empty())
      unlink(MLock.c_str());
  }
  TClaimedDisplay(const TClaimedDisplay&) = delete;
  TClaimedDisplay& operator=(const TClaimedDisplay&) = delete;

  // The number, or -1 where none was free.
  int Number() const { return MNumber; }

  // Leaves the number to an X server that the test starts: the lock names a
  // process that has ended, which a server that reads locks takes over as
  // one left behind (Xvfb with -displayfd reads none), while the claims of
  // others still pass the number over. Released instead, the number could
  // be claimed by another test before the server came. The lock is removed
  // with the claim, after the test's servers.
  bool HandToServer() {
    const pid_t Child = fork();
    if (Child == 0)
      _exit(0);
    int Status = 0;
    if (Child < 0 || waitpid(Child, &Status, 0) != Child)
      return false;
    const int Fd = open(MLock.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (Fd < 0)
      return false;
    const bool Written = WritePid(Fd, Child);
    close(Fd);
    return Written;
  }

private:
  // In the form an X server writes and reads.
  static bool WritePid(int Fd, pid_t Pid) {
    char Text[16];
    const int Length = std::snprintf(Text, sizeof Text, "%10d\n", static_cast<int>(Pid));
    return write(Fd, Text, static_cast<size_t>(Length)) == Length;
  }

  int MNumber = -1;
  std::string MLock;
};

// The environment of one case; the others' variables are cleared.
struct TEnvironment {
  const char* Platform = nullptr;
  std::string Display;
  std::string WaylandDisplay;
  std::string RuntimeFolder;
};

bool Available(const TEnvironment& Environment, const std::vector<std::string>& Arguments,
               std::string& Reason) {
  const auto OrNull = [](const std::string& Value) {
    return Value.empty() ? nullptr : Value.c_str();
  };
  TEnvironmentVariable Platform("QT_QPA_PLATFORM", Environment.Platform);
  TEnvironmentVariable Display("DISPLAY", OrNull(Environment.Display));
  TEnvironmentVariable Wayland("WAYLAND_DISPLAY", OrNull(Environment.WaylandDisplay));
  TEnvironmentVariable WaylandSocket("WAYLAND_SOCKET", nullptr);
  TEnvironmentVariable Runtime("XDG_RUNTIME_DIR", OrNull(Environment.RuntimeFolder));
  return Platform::IsDisplayAvailable(Arguments, Reason);
}

} // namespace

TEST(Display, IsFoundWhereAServerListensAndMissedWhereNoneDoes) {
  TScratchFolder Runtime;
  const TClaimedDisplay Claim;
  const int Number = Claim.Number();
  ASSERT_GE(Number, 0);
  const std::string Free = ":" + std::to_string(Number);
  const std::string Compositor = Runtime / "wayland-test";

  std::optional<TServer> X11;
  std::optional<TServer> Wayland;
  struct TCase {
    const char* Name;
    bool X11Serves;
    bool WaylandServes;
    TEnvironment Environment;
    std::vector<std::string> Arguments;
    bool Expected;
    std::string Reason;
  } Cases[] = {
      {"offscreen needs no server", false, false, {"offscreen", "", "", ""}, {}, true, ""},
      {"an argument names the platform",
       false,
       false,
       {"xcb", "", "", ""},
       {"-platform", "offscreen"},
       true,
       ""},
      {"X11 without DISPLAY", false, false, {"xcb", "", "", ""}, {}, false, "DISPLAY is not set"},
      {"X11 with a display nobody serves",
       false,
       false,
       {"xcb", Free, "", ""},
       {},
       false,
       "no X server answers at DISPLAY \"" + Free + "\""},
      {"X11 served", true, false, {"xcb", Free + ".0", "", ""}, {}, true, ""},
      {"X11 served, platform with options",
       true,
       false,
       {"xcb:dpi=96", "unix" + Free, "", ""},
       {},
       true,
       ""},
      {"DISPLAY that names no display",
       false,
       false,
       {"xcb", "nonsense", "", ""},
       {},
       false,
       "DISPLAY \"nonsense\" names no display"},
      {"Wayland by full path", false, true, {"wayland", "", Compositor, ""}, {}, true, ""},
      {"Wayland by name in the runtime folder",
       false,
       true,
       {"wayland", "", "wayland-test", Runtime.Path()},
       {},
       true,
       ""},
      {"Wayland without a compositor",
       false,
       false,
       {"wayland", "", Compositor, ""},
       {},
       false,
       "no Wayland compositor answers at \"" + Compositor + "\""},
      {"the first reachable of a list",
       true,
       false,
       {"wayland;xcb", Free, Compositor, ""},
       {},
       true,
       ""},
      {"no platform named: neither served",
       false,
       false,
       {nullptr, "", "", Runtime.Path()},
       {},
       false,
       "DISPLAY is not set; no Wayland compositor answers at \"" + Runtime.Path() + "/wayland-0\""},
      {"no platform named: X11 served", true, false, {nullptr, Free, "", ""}, {}, true, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    X11.reset();
    Wayland.reset();
    if (Case.X11Serves) {
      X11 = TServer::X11(Number);
      ASSERT_TRUE(X11);
    }
    if (Case.WaylandServes) {
      Wayland = TServer::AtPath(Compositor);
      ASSERT_TRUE(Wayland);
    }
    std::string Reason = "left over";
    EXPECT_EQ(Available(Case.Environment, Case.Arguments, Reason), Case.Expected);
    EXPECT_EQ(Reason, Case.Reason);
    Wayland.reset();
    unlink(Compositor.c_str());
  }
}

TEST(Display, AnX11DisplayOnAnotherHostIsReachedOverTheNetwork) {
  const TClaimedDisplay Claim;
  const int Number = Claim.Number();
  ASSERT_GE(Number, 0);
  const std::string Display = "127.0.0.1:" + std::to_string(Number);
  std::string Reason;
  EXPECT_FALSE(Available({"xcb", Display, "", ""}, {}, Reason));
  EXPECT_EQ(Reason, "no X server answers at DISPLAY \"" + Display + "\"");
  const std::optional<TServer> Server = TServer::X11OverNetwork(Number);
  ASSERT_TRUE(Server);
  EXPECT_TRUE(Available({"xcb", Display, "", ""}, {}, Reason)) << Reason;
}

// A display on another host that answers only after a signal came to the
// waiting program (a child's end, a timer) is reached all the same: the
// signal breaks the wait, which goes on for the time that is left. The
// server's queue of connections is full at first, so that the connection's
// first attempt goes unanswered; it takes the next one once the signal came.
TEST(Display, AnX11DisplayOnAnotherHostThatAnswersAfterASignalIsReached) {
  const TClaimedDisplay Claim;
  const int Number = Claim.Number();
  ASSERT_GE(Number, 0);
  const int Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(Listener, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(static_cast<std::uint16_t>(6000 + Number));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(Listener, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0);
  // A queue of one, taken by a first connection.
  ASSERT_EQ(listen(Listener, 0), 0);
  const int First = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(First, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0);
  // A signal whose handler breaks a wait rather than resuming it.
  struct sigaction Action {};
  struct sigaction Previous {};
  Action.sa_handler = [](int) {};
  sigemptyset(&Action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &Action, &Previous), 0);
  itimerval Timer{};
  Timer.it_value.tv_usec = 100 * 1000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &Timer, nullptr), 0);
  // Room in the queue once the signal came; the connection's next attempt,
  // a second after its first, is taken.
  std::thread Server([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int Taken = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (Taken >= 0)
      close(Taken);
  });
  std::string Reason;
  const std::string Display = "127.0.0.1:" + std::to_string(Number);
  EXPECT_TRUE(Available({"xcb", Display, "", ""}, {}, Reason)) << Reason;
  Server.join();
  sigaction(SIGALRM, &Previous, nullptr);
  close(First);
  close(Listener);
}

// The tests' private X servers: where several runs share a machine, each
// takes the first free display from the number the run is given.
TEST(TestXServers, TakeTheFirstFreeDisplayFromTheNumberTheRunIsGiven) {
  if (TestSupport::FindProgram("Xvfb").empty())
    GTEST_SKIP() << "no X server for tests (Xvfb) is installed";
  TClaimedDisplay Claim;
  const int Number = Claim.Number();
  ASSERT_GE(Number, 0);
  ASSERT_TRUE(Claim.HandToServer());
  TEnvironmentVariable First("GLOSSDESK_TEST_FIRST_DISPLAY", std::to_string(Number).c_str());
  TestSupport::TXServer One;
  ASSERT_EQ(One.GetDisplay(), ":" + std::to_string(Number)) << One.GetReason();
  std::string Reason;
  EXPECT_TRUE(Available({"xcb", One.GetDisplay(), "", ""}, {}, Reason)) << Reason;
  TestSupport::TXServer Two;
  ASSERT_FALSE(Two.GetDisplay().empty()) << Two.GetReason();
  EXPECT_GT(std::stoi(Two.GetDisplay().substr(1)), Number);
  EXPECT_TRUE(Available({"xcb", Two.GetDisplay(), "", ""}, {}, Reason)) << Reason;
}

TEST(TestXServers, AFirstDisplayThatIsNoNumberStartsNoServer) {
  TEnvironmentVariable First("GLOSSDESK_TEST_FIRST_DISPLAY", "twelve");
  TestSupport::TXServer Server;
  EXPECT_EQ(Server.GetDisplay(), "");
  EXPECT_FALSE(Server.GetReason().empty());
}

// A test's server keeps what a client gave it once that client, the last
// one, has left: starting anew, it would drop the monitors set before the
// program starts, and end a window manager connecting meanwhile.
TEST(TestXServers, KeepWhatTheLastClientGaveThem) {
  if (TestSupport::FindProgram("xprop").empty())
    GTEST_SKIP() << "no program that reads windows (xprop) is installed";
  TestSupport::TXServer Server;
  ASSERT_FALSE(Server.GetDisplay().empty()) << Server.GetReason();
  TEnvironmentVariable Display("DISPLAY", Server.GetDisplay().c_str());
  ASSERT_EQ(TestSupport::RunProgram(
                TestSupport::FindProgram("xprop"),
                {"-root", "-f", "GLOSSDESK_TEST", "8s", "-set", "GLOSSDESK_TEST", "kept"}),
            0);
  std::string Read;
  if (FILE* Output = popen("xprop -root GLOSSDESK_TEST 2>/dev/null", "r")) {
    char Line[128];
    while (std::fgets(Line, sizeof Line, Output) != nullptr)
      Read += Line;
    pclose(Output);
  }
  EXPECT_EQ(Read, "GLOSSDESK_TEST(STRING) = \"kept\"\n");
}
