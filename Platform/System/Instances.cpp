/*
 * Gives each running process a random nonzero identity and lets the processes of one user exchange
 * short datagrams through a private runtime folder. The identity is made at first use, can be
 * overridden for tests, and is reset in a child made by fork. Opening a channel binds a
 * nonblocking datagram socket inside the channel's private folder, named by the identity's 16 hex
 * digits. Broadcasting lists that folder and sends to every name except its own, and receiving
 * reads one datagram. Closing must use the same channel name and identity as opening, because the
 * socket file it removes is named after them.
 */
#include "Platform/System/Instances.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// Never destroyed, as nothing of this library is at exit.
std::string& RuntimeOverride = *new std::string;
// When nonzero, this wins over Identity and also stops OpenInstanceChannel from drawing a new
// identity on a name clash.
std::uint64_t IdentityOverride = 0;
// Made at the first use, 0 until then.
std::uint64_t Identity = 0;
// How many channels this process listens on under its identity.
int OpenChannels = 0;

// A child made by fork is another instance.
void ForgetIdentityInChild() {
  // The child's next GetInstanceIdentity draws its own number, and with no channels counted the
  // child may redraw it on a clash.
  Identity = 0;
  OpenChannels = 0;
}
// Registered during static initialisation; the int exists only so the call runs.
[[maybe_unused]] const int ForkHandler = pthread_atfork(nullptr, nullptr, &ForgetIdentityInChild);

std::uint64_t NewIdentity() {
  std::random_device Random;
  std::uint64_t Made = 0;
  // Loops because 0 means "not made yet"; two draws are combined, the first shifted into the upper
  // 32 bits.
  while (Made == 0)
    Made = (static_cast<std::uint64_t>(Random()) << 32) ^ Random();
  return Made;
}

// The name of the identity's sockets.
std::string SocketName(std::uint64_t Of) {
  // 16 hex digits plus the terminator: identity 0x2a gives "000000000000002a".
  char Name[17];
  std::snprintf(Name, sizeof Name, "%016llx", static_cast<unsigned long long>(Of));
  return Name;
}

bool IsPrivateFolder(const std::string& Path) {
  struct stat Status {};
  // lstat rejects a symbolic link to a folder; the folder must belong to the effective user with
  // no group or other permission bits.
  return lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode) &&
         Status.st_uid == geteuid() && (Status.st_mode & 077) == 0;
}

// Makes Folder (one level) private to this user, or accepts it when it is.
bool MakePrivateFolder(const std::string& Folder) {
  // An existing folder is accepted only if it passes the check below; its mode is never changed.
  if (mkdir(Folder.c_str(), 0700) == -1 && errno != EEXIST)
    return false;
  return IsPrivateFolder(Folder);
}

bool MakeSocketAddress(const std::string& Path, sockaddr_un& Address) {
  std::memset(&Address, 0, sizeof Address);
  Address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero that the memset left, so a path of exactly its
  // size is refused.
  if (Path.size() >= sizeof Address.sun_path)
    return false;
  std::memcpy(Address.sun_path, Path.c_str(), Path.size());
  return true;
}

std::string ChannelFolder(const std::string& ChannelName) {
  const std::string Runtime = GetRuntimeFolder();
  // A name containing '/' could reach outside the channels folder, so it yields no folder.
  if (Runtime.empty() || ChannelName.empty() || ChannelName.find('/') != std::string::npos)
    return std::string();
  const std::string Channels = Runtime + "calmora-channels/";
  // Both levels must be private: first the shared channels folder, then the channel's own folder.
  if (!MakePrivateFolder(Channels.substr(0, Channels.size() - 1)))
    return std::string();
  const std::string Folder = Channels + ChannelName;
  if (!MakePrivateFolder(Folder))
    return std::string();
  return Folder + "/";
}

} // namespace

std::string GetRuntimeFolder() {
  // The override is returned as set, with no check that it exists.
  if (!RuntimeOverride.empty())
    return RuntimeOverride;
  const char* Variable = std::getenv("XDG_RUNTIME_DIR");
  if (Variable != nullptr && Variable[0] == '/') {
    struct stat Status {};
    // The XDG folder is only checked to be a folder, not for its owner or mode.
    if (stat(Variable, &Status) == 0 && S_ISDIR(Status.st_mode)) {
      std::string Folder = Variable;
      if (Folder.back() != '/')
        Folder += '/';
      return Folder;
    }
  }
  // Named after the effective user id: uid 1000 gives a folder ending in "-1000" under /tmp.
  const std::string Folder = "/tmp/calmora-" + std::to_string(geteuid());
  if (!MakePrivateFolder(Folder))
    return std::string();
  return Folder + "/";
}

void SetRuntimeFolder(const std::string& Folder) {
  RuntimeOverride = Folder;
  // The slash is added so that callers can append file names directly.
  if (!RuntimeOverride.empty() && RuntimeOverride.back() != '/')
    RuntimeOverride += '/';
}

std::uint64_t GetInstanceIdentity() {
  if (IdentityOverride != 0)
    return IdentityOverride;
  if (Identity == 0)
    Identity = NewIdentity();
  return Identity;
}

void SetInstanceIdentity(std::uint64_t Value) {
  IdentityOverride = Value;
}

bool CreateRunningFlag(const std::string& Name) {
  const std::string Runtime = GetRuntimeFolder();
  if (Runtime.empty() || Name.empty())
    return false;
  std::string FileName = Name;
  for (char& Character : FileName)
    if (Character == '\\' || Character == '/')
      Character = '-';
  // Without O_EXCL an existing flag is opened as well; O_NOFOLLOW refuses a symbolic link at the
  // name, and O_CLOEXEC keeps started programs from holding the flag.
  const int Fd =
      open((Runtime + FileName).c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Kept open on purpose: the flag lasts as long as the process.
  return Fd != -1;
}

int OpenInstanceChannel(const std::string& ChannelName) {
  const std::string Folder = ChannelFolder(ChannelName);
  if (Folder.empty())
    return -1;
  // Nonblocking, so ReceiveFromInstanceChannel can poll it.
  const int Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (Socket == -1)
    return -1;
  // The bind makes the socket's name, and only where nothing has it: what
  // stands there is another process's, never replaced.
  for (int Attempt = 0; Attempt < 4; ++Attempt) {
    // Rebuilt on each attempt because the retry below may have replaced Identity.
    const std::string Path = Folder + SocketName(GetInstanceIdentity());
    sockaddr_un Address;
    if (!MakeSocketAddress(Path, Address))
      break;
    if (bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0) {
      // bind gives the socket file a mode that depends on the umask, so it is narrowed here.
      chmod(Path.c_str(), 0600);
      // Once counted, the identity is fixed, because other sockets already carry its name.
      ++OpenChannels;
      return Socket;
    }
    // Another identity only while no other channel knows this one.
    if (errno != EADDRINUSE || IdentityOverride != 0 || OpenChannels > 0)
      break;
    // There are at most four attempts in all, each with a fresh random name.
    Identity = NewIdentity();
  }
  close(Socket);
  return -1;
}

void CloseInstanceChannel(const std::string& ChannelName, int Socket) {
  if (Socket == -1)
    return;
  close(Socket);
  // The count never drops below zero, even for a socket that was never counted.
  if (OpenChannels > 0)
    --OpenChannels;
  const std::string Folder = ChannelFolder(ChannelName);
  if (!Folder.empty())
    unlink((Folder + SocketName(GetInstanceIdentity())).c_str());
}

int BroadcastOnInstanceChannel(const std::string& ChannelName, const std::string& Payload) {
  const std::string Folder = ChannelFolder(ChannelName);
  // The 4096-byte limit matches the receiver's buffer, so nothing sent is cut short.
  if (Folder.empty() || Payload.size() > 4096)
    return 0;
  std::vector<std::string> Names;
  if (DIR* Directory = opendir(Folder.c_str())) {
    // Skipping names that begin with '.' also skips "." and "..".
    while (const dirent* Entry = readdir(Directory))
      if (Entry->d_name[0] != '.')
        Names.emplace_back(Entry->d_name);
    closedir(Directory);
  }
  const std::string Own = SocketName(GetInstanceIdentity());
  // One unbound socket serves for all the sends.
  const int Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (Socket == -1)
    return 0;
  int Reached = 0;
  for (const std::string& Name : Names) {
    if (Name == Own)
      continue;
    const std::string Path = Folder + Name;
    sockaddr_un Address;
    if (!MakeSocketAddress(Path, Address))
      continue;
    // A listener whose queue is full fails with EAGAIN and is simply not counted; MSG_NOSIGNAL
    // keeps a failed send from raising SIGPIPE.
    if (sendto(Socket, Payload.data(), Payload.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&Address), sizeof Address) >= 0)
      ++Reached;
    else if (errno == ECONNREFUSED)
      unlink(Path.c_str()); // its owner has gone
  }
  close(Socket);
  return Reached;
}

bool ReceiveFromInstanceChannel(int Socket, std::string& Payload) {
  char Buffer[4096];
  // An empty datagram still returns true, with Payload empty.
  const ssize_t Count = recv(Socket, Buffer, sizeof Buffer, MSG_DONTWAIT);
  if (Count < 0)
    return false;
  Payload.assign(Buffer, static_cast<std::size_t>(Count));
  return true;
}

} // namespace Platform
