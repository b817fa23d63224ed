#include "Platform/System/Instances.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/EnvironmentVariable.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using TestSupport::TEnvironmentVariable;
using TestSupport::TOtherProcess;
using TestSupport::TScratchFolder;

// A private runtime folder for the test.
class InstancesTest : public ::testing::Test {
protected:
  void SetUp() override { Platform::SetRuntimeFolder(Scratch.Path()); }
  void TearDown() override {
    Platform::SetRuntimeFolder("");
    Platform::SetCurrentProcessId(0);
  }
  TScratchFolder Scratch;
};

TEST_F(InstancesTest, RuntimeFolderIsXdgRuntimeDirElseAPrivateFolderOfTheUser) {
  Platform::SetRuntimeFolder("");
  {
    TEnvironmentVariable Runtime("XDG_RUNTIME_DIR", Scratch.Path().c_str());
    EXPECT_EQ(Platform::GetRuntimeFolder(), Scratch.Path() + "/");
  }
  TEnvironmentVariable NoRuntime("XDG_RUNTIME_DIR", nullptr);
  const std::string Folder = Platform::GetRuntimeFolder();
  EXPECT_EQ(Folder, "/tmp/calmora-" + std::to_string(geteuid()) + "/");
  struct stat Status {};
  ASSERT_EQ(stat(Folder.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0700u);
}

TEST_F(InstancesTest, RunningFlagIsAFileOnlyItsUserMayRead) {
  ASSERT_TRUE(Platform::CreateRunningFlag("Global\\SomeRunningFlag"));
  const std::string Flag = Scratch.Path() + "/Global-SomeRunningFlag";
  struct stat Status {};
  ASSERT_EQ(stat(Flag.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  // A second creation, as by a second instance, succeeds too.
  EXPECT_TRUE(Platform::CreateRunningFlag("Global\\SomeRunningFlag"));
}

TEST_F(InstancesTest, BroadcastReachesEveryOtherListenerButNotTheSender) {
  Platform::SetCurrentProcessId(1001);
  const int First = Platform::OpenInstanceChannel("test");
  ASSERT_NE(First, -1);
  Platform::SetCurrentProcessId(1002);
  const int Second = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Second, -1);

  // Sent as 1002: only 1001 hears it.
  EXPECT_EQ(Platform::BroadcastOnInstanceChannel("test", std::string("hello\0world", 11)), 1);
  std::string Payload;
  ASSERT_TRUE(Platform::ReceiveFromInstanceChannel(First, Payload));
  EXPECT_EQ(Payload, std::string("hello\0world", 11));
  EXPECT_FALSE(Platform::ReceiveFromInstanceChannel(First, Payload));
  EXPECT_FALSE(Platform::ReceiveFromInstanceChannel(Second, Payload));

  Platform::CloseInstanceChannel("test", Second);
  Platform::SetCurrentProcessId(1001);
  Platform::CloseInstanceChannel("test", First);
  EXPECT_TRUE(std::filesystem::is_empty(Scratch.Path() + "/calmora-channels/test"));
}

TEST_F(InstancesTest, BroadcastCrossesToAnotherProcessAndDropsTheSocketsOfGoneOnes) {
  const int Own = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Own, -1);
  // A socket whose process has gone: nobody reads it any more.
  Platform::SetCurrentProcessId(424242);
  const int Gone = Platform::OpenInstanceChannel("test");
  ASSERT_NE(Gone, -1);
  close(Gone);
  Platform::SetCurrentProcessId(0);

  TOtherProcess Other(
      [] { return Platform::BroadcastOnInstanceChannel("test", "from the other") == 1; });
  EXPECT_TRUE(Other.BodySucceeded());
  std::string Payload;
  ASSERT_TRUE(Platform::ReceiveFromInstanceChannel(Own, Payload));
  EXPECT_EQ(Payload, "from the other");
  EXPECT_FALSE(std::filesystem::exists(Scratch.Path() + "/calmora-channels/test/424242"));
  Platform::CloseInstanceChannel("test", Own);
}

TEST_F(InstancesTest, ChannelFolderOfAnotherUsersModeIsRefused) {
  ASSERT_EQ(mkdir((Scratch.Path() + "/calmora-channels").c_str(), 0777), 0);
  chmod((Scratch.Path() + "/calmora-channels").c_str(), 0777);
  EXPECT_EQ(Platform::OpenInstanceChannel("test"), -1);
  EXPECT_EQ(Platform::BroadcastOnInstanceChannel("test", "x"), 0);
}

} // namespace
