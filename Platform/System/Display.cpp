#include "Platform/System/Display.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

// How long a display on another host may take to answer.
constexpr int NetworkWaitMilliseconds = 2000;

std::string Variable(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

class TSocket {
public:
  explicit TSocket(int Fd) : MFd(Fd) {}
  ~TSocket() {
    if (MFd >= 0)
      close(MFd);
  }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  int Get() const { return MFd; }

private:
  int MFd;
};

// Whether a server listens on the local socket Path; an abstract name has no
// file and starts with a NUL byte in the address.
bool ConnectsLocally(const std::string& Path, bool Abstract) {
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  const std::size_t Offset = Abstract ? 1 : 0;
  if (Path.empty() || Offset + Path.size() >= sizeof(Address.sun_path))
    return false;
  std::memcpy(Address.sun_path + Offset, Path.data(), Path.size());
  const TSocket Socket(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (Socket.Get() < 0)
    return false;
  const socklen_t Length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Offset + Path.size());
  return connect(Socket.Get(), reinterpret_cast<const sockaddr*>(&Address), Length) == 0;
}

// Whether the connection under way on Fd is made, or refused, within
// Milliseconds: a signal that comes meanwhile (a child's end, a timer)
// breaks the wait, which goes on for the time that is left.
bool AnswersWithin(int Fd, int Milliseconds) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  for (;;) {
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Deadline - std::chrono::steady_clock::now());
    pollfd Poll{Fd, POLLOUT, 0};
    const int Ready = poll(&Poll, 1, static_cast<int>(std::max<long long>(Left.count(), 0)));
    if (Ready != -1 || errno != EINTR)
      return Ready == 1;
  }
}

// Whether a server answers at Host and Port within the network wait.
bool ConnectsOverNetwork(const std::string& Host, int Port) {
  addrinfo Hints{};
  Hints.ai_family = AF_UNSPEC;
  Hints.ai_socktype = SOCK_STREAM;
  addrinfo* Addresses = nullptr;
  if (getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &Hints, &Addresses) != 0)
    return false;
  bool Connected = false;
  for (const addrinfo* Address = Addresses; Address != nullptr && !Connected;
       Address = Address->ai_next) {
    const TSocket Socket(
        socket(Address->ai_family, Address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (Socket.Get() < 0)
      continue;
    if (connect(Socket.Get(), Address->ai_addr, Address->ai_addrlen) == 0) {
      Connected = true;
      break;
    }
    if (errno != EINPROGRESS)
      continue;
    int Error = 0;
    socklen_t Size = sizeof(Error);
    Connected = AnswersWithin(Socket.Get(), NetworkWaitMilliseconds) &&
                getsockopt(Socket.Get(), SOL_SOCKET, SO_ERROR, &Error, &Size) == 0 && Error == 0;
  }
  freeaddrinfo(Addresses);
  return Connected;
}

// DISPLAY is "[protocol/][host]:number[.screen]"; a local display listens on
// /tmp/.X11-unix/X<number>, under that name in the abstract namespace too.
bool ReachesX11(std::string& Reason) {
  const std::string Display = Variable("DISPLAY");
  if (Display.empty()) {
    Reason = "DISPLAY is not set";
    return false;
  }
  const std::size_t Colon = Display.rfind(':');
  std::string Host = Colon == std::string::npos ? std::string() : Display.substr(0, Colon);
  const std::string Number = Colon == std::string::npos
                                 ? std::string()
                                 : Display.substr(Colon + 1, Display.find('.', Colon) - Colon - 1);
  if (Number.empty() || Number.size() > 5 ||
      Number.find_first_not_of("0123456789") != std::string::npos) {
    Reason = "DISPLAY \"" + Display + "\" names no display";
    return false;
  }
  std::string Protocol;
  if (const std::size_t Slash = Host.find('/'); Slash != std::string::npos) {
    Protocol = Host.substr(0, Slash);
    Host = Host.substr(Slash + 1);
  }
  bool Reached;
  if (Protocol == "unix" || (Protocol.empty() && (Host.empty() || Host == "unix"))) {
    const std::string Socket = "/tmp/.X11-unix/X" + Number;
    Reached = ConnectsLocally(Socket, true) || ConnectsLocally(Socket, false);
  } else if (!Host.empty() && Host.back() == ':') {
    // Another transport than X11's own sockets: left to Qt.
    Reached = true;
  } else {
    Reached = ConnectsOverNetwork(Host, 6000 + std::atoi(Number.c_str()));
  }
  if (!Reached)
    Reason = "no X server answers at DISPLAY \"" + Display + "\"";
  return Reached;
}

bool ReachesWayland(std::string& Reason) {
  // A connection handed down by the parent.
  if (!Variable("WAYLAND_SOCKET").empty())
    return true;
  std::string Name = Variable("WAYLAND_DISPLAY");
  if (Name.empty())
    Name = "wayland-0";
  std::string Path = Name;
  if (Name.front() != '/') {
    const std::string Runtime = Variable("XDG_RUNTIME_DIR");
    if (Runtime.empty()) {
      Reason = "XDG_RUNTIME_DIR is not set, so no Wayland display can be found";
      return false;
    }
    Path = Runtime + "/" + Name;
  }
  if (ConnectsLocally(Path, false))
    return true;
  Reason = "no Wayland compositor answers at \"" + Path + "\"";
  return false;
}

// The names of the platforms Qt would try, in order.
std::vector<std::string> PlatformNames(const std::vector<std::string>& Arguments) {
  std::string List;
  for (std::size_t Index = 0; Index + 1 < Arguments.size(); ++Index)
    if (Arguments[Index] == "-platform" || Arguments[Index] == "--platform")
      List = Arguments[Index + 1];
  if (List.empty())
    List = Variable("QT_QPA_PLATFORM");
  std::vector<std::string> Names;
  std::size_t Start = 0;
  while (Start <= List.size()) {
    std::size_t End = List.find(';', Start);
    if (End == std::string::npos)
      End = List.size();
    // "xcb:option=value": the name before the options.
    std::string Name = List.substr(Start, End - Start);
    Name = Name.substr(0, Name.find(':'));
    if (!Name.empty())
      Names.push_back(Name);
    Start = End + 1;
  }
  if (Names.empty())
    Names = {"xcb", "wayland"};
  return Names;
}

} // namespace

bool IsDisplayAvailable(const std::vector<std::string>& Arguments, std::string& Reason) {
  Reason.clear();
  for (const std::string& Name : PlatformNames(Arguments)) {
    std::string Why;
    bool Reached;
    if (Name == "xcb")
      Reached = ReachesX11(Why);
    else if (Name.rfind("wayland", 0) == 0)
      Reached = ReachesWayland(Why);
    else
      Reached = true;
    if (Reached) {
      Reason.clear();
      return true;
    }
    Reason += (Reason.empty() ? "" : "; ") + Why;
  }
  return false;
}

} // namespace Platform
