/*
 * Tests for finding the runtime folder, for running flags and for instance channels. A channel is
 * a folder of datagram sockets, one for each instance identity, each named by its identity in 16
 * hex digits. The fixture points the runtime folder at a scratch folder in SetUp, so every socket
 * and flag a test makes lands where that test alone looks. TearDown undoes that override and any
 * identity a test set, so later tests start from the defaults. Tests switch identities between
 * calls to act as several instances in one process, and they fork to act as separate processes.
 */
#include "Platform/System/Instances.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/support/EnvironmentVariable.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using TestSupport::TEnvironmentVariable;
using TestSupport::TOtherProcess;
using TestSupport::TScratchFolder;

// The name of an identity's socket.
std::string Name(std::uint64_t Identity) {
  // Sixteen hex digits plus the terminating zero, zero-padded so every name has the same width;
  // 1001, for example, gives "00000000000003e9".
  char Text[17];
  std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Identity));
  return Text;
}

// A private runtime folder for the test.
class InstancesTest : public ::testing::Test {
protected:
  // Every channel folder and flag the library makes goes under this scratch folder, so nothing is
  // left behind in the user's real runtime folder.
  void SetUp() override { Platform::SetRuntimeFolder(Scratch.Path()); }
  void TearDown() override {
    Platform::SetRuntimeFolder("");
    Platform::SetInstanceIdentity(0);
  }
  TScratchFolder Scratch;
};

TEST_F(InstancesTest, RuntimeFolderIsXdgRuntimeDirElseAPrivateFolderOfTheUser) {
  // Drop the fixture's override, so the lookup falls back to the environment and then to the
  // default folder.
  Platform::SetRuntimeFolder("");
  {
    TEnvironmentVariable Runtime("XDG_RUNTIME_DIR", Scratch.Path().c_str());
    // The folder from XDG_RUNTIME_DIR comes back with a slash added after it.
    EXPECT_EQ(Platform::GetRuntimeFolder(), Scratch.Path() + "/");
  }
  TEnvironmentVariable NoRuntime("XDG_RUNTIME_DIR", nullptr);
  const std::string Folder = Platform::GetRuntimeFolder();
  // Without that variable, the folder is one under /tmp named for the effective user id.
  EXPECT_EQ(Folder, "/tmp/calmora-" + std::to_string(geteuid()) + "/");
  struct stat Status {};
  ASSERT_EQ(stat(Folder.c_str(), &Status), 0);
  // Masking with 0777 keeps only the permission bits: the fallback folder must be reachable by its
  // owner alone.
  EXPECT_EQ(Status.st_mode & 0777, 0700u);
}

TEST_F(InstancesTest, RunningFlagIsAFileOnlyItsUserMayRead) {
  ASSERT_TRUE(Platform::CreateRunningFlag("Global\\SomeRunningFlag"));
  // The backslash in the flag's name becomes a dash in the file's name, so the flag is one plain
  // file directly in the runtime folder.
  const std::string Flag = Scratch.Path() + "/Global-SomeRunningFlag";
  struct stat Status {};
  ASSERT_EQ(stat(Flag.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  // A second creation, as by a second instance, succeeds too.
  EXPECT_TRUE(Platform::CreateRunningFlag("Global\\SomeRunningFlag"));
}

TEST_F(InstancesTest, BroadcastReachesEveryOtherListenerButNotTheSender) {
  Platform::SetInstanceIdentity(1001);
  // Each identity opens its own socket, so one process stands in for two instances.
  const int First = Platform::OpenInstanceChannel("test");
  ASSERT_NE(First, -1);
  Platform::SetInstanceIdentity(1002);
  const int Second = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Second, -1);

  // Sent as 1002: only 1001 hears it.
  EXPECT_EQ(Platform::BroadcastOnInstanceChannel("test", std::string("hello\0world", 11)), 1);
  std::string Payload;
  ASSERT_TRUE(Platform::ReceiveFromInstanceChannel(First, Payload));
  EXPECT_EQ(Payload, std::string("hello\0world", 11));
  // Only one datagram was sent, so a second receive returns false at once instead of waiting.
  EXPECT_FALSE(Platform::ReceiveFromInstanceChannel(First, Payload));
  EXPECT_FALSE(Platform::ReceiveFromInstanceChannel(Second, Payload));

  // Each channel is closed under the identity that opened it, so each close removes its own socket
  // file and the channel folder ends up empty.
  Platform::CloseInstanceChannel("test", Second);
  Platform::SetInstanceIdentity(1001);
  Platform::CloseInstanceChannel("test", First);
  EXPECT_TRUE(std::filesystem::is_empty(Scratch.Path() + "/calmora-channels/test"));
}

TEST_F(InstancesTest, BroadcastCrossesToAnotherProcessAndDropsTheSocketsOfGoneOnes) {
  const int Own = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Own, -1);
  // A socket whose process has gone: nobody reads it any more.
  Platform::SetInstanceIdentity(424242);
  // This socket's descriptor is closed without CloseInstanceChannel, so its file stays in the
  // folder with no reader behind it.
  const int Gone = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Gone, -1);
  close(Gone);
  Platform::SetInstanceIdentity(0);

  TOtherProcess Other(
      [] { return Platform::BroadcastOnInstanceChannel("test", "from the other") == 1; });
  EXPECT_TRUE(Other.BodySucceeded());
  std::string Payload;
  ASSERT_TRUE(Platform::ReceiveFromInstanceChannel(Own, Payload));
  EXPECT_EQ(Payload, "from the other");
  // The broadcast that failed to deliver to the abandoned socket also deleted its file.
  EXPECT_FALSE(std::filesystem::exists(Scratch.Path() + "/calmora-channels/test/" + Name(424242)));
  Platform::CloseInstanceChannel("test", Own);
}

// Not the process id: it is shared by processes in pid namespaces of their
// own. A child made by fork is another instance.
TEST_F(InstancesTest, EachProcessHasAnIdentityOfItsOwn) {
  const std::uint64_t Own = Platform::GetInstanceIdentity();
  EXPECT_NE(Own, 0u);
  // Compared with the pid because processes in separate pid namespaces can share a pid, so the
  // identity must not be the pid.
  EXPECT_NE(Own, static_cast<std::uint64_t>(getpid()));
  EXPECT_EQ(Platform::GetInstanceIdentity(), Own) << "for the life of the process";
  TOtherProcess Child([Own] {
    const std::uint64_t Theirs = Platform::GetInstanceIdentity();
    // A forked child must get a fresh identity, or it would share its parent's socket name.
    return Theirs != 0 && Theirs != Own;
  });
  EXPECT_TRUE(Child.BodySucceeded());
}

// A channel's socket is made only where nothing stands: a socket of another
// process under this process's name stays that process's, and this process
// listens under another identity; an identity that a test gives gets none.
TEST_F(InstancesTest, ASocketsNameThatIsTakenIsNeverReplaced) {
  const std::string Folder = Scratch.Path() + "/calmora-channels/test/";
  ASSERT_TRUE(std::filesystem::create_directories(Folder));
  // The folders are made owner-only beforehand, because the last test shows that a channel folder
  // with looser modes is refused.
  std::filesystem::permissions(Scratch.Path() + "/calmora-channels",
                               std::filesystem::perms::owner_all);
  std::filesystem::permissions(Folder, std::filesystem::perms::owner_all);
  const std::uint64_t First = Platform::GetInstanceIdentity();
  const int Other = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_NE(Other, -1);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  const std::string Path = Folder + Name(First);
  ASSERT_LT(Path.size(), sizeof Address.sun_path);
  std::memcpy(Address.sun_path, Path.c_str(), Path.size());
  // A socket of this test's own now holds the name that belongs to the process's identity.
  ASSERT_EQ(bind(Other, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0);

  const int Own = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Own, -1);
  // Opening found the name taken and moved the process to another identity instead of replacing
  // the file.
  EXPECT_NE(Platform::GetInstanceIdentity(), First);
  EXPECT_EQ(Platform::BroadcastOnInstanceChannel("test", "to the other"), 1);
  char Received[32] = {};
  // Twelve is the length of "to the other" without its terminator; Received was zeroed, so the
  // string comparison below still ends properly.
  EXPECT_EQ(recv(Other, Received, sizeof Received, MSG_DONTWAIT), 12);
  EXPECT_STREQ(Received, "to the other");

  Platform::SetInstanceIdentity(First);
  // An identity the test sets gets no substitute, so a name that is already taken makes the open
  // fail.
  EXPECT_EQ(Platform::OpenInstanceChannel("test"), -1);
  Platform::SetInstanceIdentity(0);
  Platform::CloseInstanceChannel("test", Own);
  // Closing removed only this process's socket; the foreign socket file is still there.
  EXPECT_TRUE(std::filesystem::exists(Path));
  close(Other);
}

TEST_F(InstancesTest, ChannelFolderOfAnotherUsersModeIsRefused) {
  ASSERT_EQ(mkdir((Scratch.Path() + "/calmora-channels").c_str(), 0777), 0);
  // The chmod sets the full mode, because the process umask may have removed bits from what mkdir
  // asked for.
  chmod((Scratch.Path() + "/calmora-channels").c_str(), 0777);
  EXPECT_EQ(Platform::OpenInstanceChannel("test"), -1);
  // Zero listeners reached: broadcasting refuses the loose folder as well.
  EXPECT_EQ(Platform::BroadcastOnInstanceChannel("test", "x"), 0);
}

} // namespace
