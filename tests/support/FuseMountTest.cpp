// The ways the tests' FUSE mount goes away under a program that has a file
// open on it, as a share does: unmounted lazily, its server ended, its
// server killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/FuseMount.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& Path, const std::string& Text) {
  const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_NE(Fd, -1) << Path << ": " << std::strerror(errno);
  ASSERT_EQ(write(Fd, Text.data(), Text.size()), static_cast<ssize_t>(Text.size()));
  close(Fd);
}

// The errno of a look at Path, 0 where it is there.
int LookAt(const std::string& Path) {
  struct stat Status {};
  return stat(Path.c_str(), &Status) == 0 ? 0 : errno;
}

// What a read of the open file Fd gives: its bytes, or the system's text.
std::string ReadOpen(int Fd) {
  char Buffer[64] = {};
  const ssize_t Got = pread(Fd, Buffer, sizeof Buffer, 0);
  return Got < 0 ? std::string(std::strerror(errno))
                 : std::string(Buffer, static_cast<std::size_t>(Got));
}

TEST(FuseMount, EachWayOfGoingAwayLeavesTheFolderAndTheOpenFilesAsAShareThatWentSoDoes) {
  enum TWay { UNMOUNTED_LAZILY, SERVER_ENDED, SERVER_KILLED };
  struct TCase {
    const char* Name;
    TWay Way;
    // What a look at the mount's folder, and at the bare folder's own file
    // below it, gives then (errno, 0 for found).
    int AtFolder;
    int AtBareFile;
    // What a read of the file opened on the mount before gives.
    std::string OpenReads;
  };
  const std::string NotConnected = std::strerror(ENOTCONN);
  const TCase Cases[] = {
      {"unmounted lazily", UNMOUNTED_LAZILY, 0, 0, "shared"},
      {"its server ended", SERVER_ENDED, 0, 0, NotConnected},
      {"its server killed", SERVER_KILLED, ENOTCONN, ENOTCONN, NotConnected},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TestSupport::TScratchFolder Scratch;
    const std::string Folder = Scratch / "mount";
    const std::string Store = Scratch / "store";
    fs::create_directory(Folder);
    fs::create_directory(Store);
    // The bare folder's own file, hidden while the mount stands over it.
    WriteFile(Folder + "/bare.txt", "bare");
    WriteFile(Store + "/shared.txt", "shared");
    TestSupport::TFuseMount Mount(Folder, Store);
    if (!Mount.Mounted())
      GTEST_SKIP() << Mount.Reason();
    ASSERT_EQ(LookAt(Folder + "/bare.txt"), ENOENT);
    const int Open = open((Folder + "/shared.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(Open, -1) << std::strerror(errno);
    switch (Case.Way) {
    case UNMOUNTED_LAZILY:
      ASSERT_TRUE(Mount.UnmountLazily()) << std::strerror(errno);
      break;
    case SERVER_ENDED:
      ASSERT_TRUE(Mount.EndServer()) << std::strerror(errno);
      break;
    case SERVER_KILLED:
      ASSERT_TRUE(Mount.KillServer()) << std::strerror(errno);
      break;
    }
    EXPECT_EQ(LookAt(Folder), Case.AtFolder);
    EXPECT_EQ(LookAt(Folder + "/bare.txt"), Case.AtBareFile);
    if (Case.AtFolder == 0) {
      EXPECT_EQ(LookAt(Folder + "/shared.txt"), ENOENT) << "the share is still there";
    }
    EXPECT_EQ(ReadOpen(Open), Case.OpenReads);
    close(Open);
  }
}

} // namespace
