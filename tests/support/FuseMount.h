#pragma once

// A FUSE file system of the tests' own, mounted over a folder of the test's:
// every file call reaches the files of a second folder, its store, but the
// file system takes no second names of files (link: EPERM), no renames that
// refuse to replace (EINVAL) and no extended attributes (EOPNOTSUPP), as
// some network and FUSE mounts do; its locks are refused as well (ENOLCK),
// or left to the kernel, which keeps them for this machine alone.
//
// The file system is served by a child process that speaks the kernel's
// FUSE protocol (linux/fuse.h) itself (FuseMount.cpp). Mounting needs the
// privilege; without it Mounted() is false and Reason() tells why.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace TestSupport {

// The locks of a TFuseMount.
enum class TFuseLocks {
  // Every lock, POSIX, OFD or flock, is refused with ENOLCK.
  REFUSED,
  // The kernel keeps them between the programs of this machine.
  LOCAL,
};

// The FUSE file system above, mounted at Folder over the files of Store
// while it lives.
class TFuseMount {
public:
  TFuseMount(const std::string& Folder, const std::string& Store,
             TFuseLocks Locks = TFuseLocks::REFUSED);
  ~TFuseMount();
  TFuseMount(const TFuseMount&) = delete;
  TFuseMount& operator=(const TFuseMount&) = delete;

  bool Mounted() const { return MMounted; }
  const std::string& Reason() const { return MReason; }

  // From now on the first write into a file (a FUSE write) is held without
  // an answer, as a hung network mount holds it: the writer waits in the
  // kernel, where no signal reaches it, and whatever else comes to the mount
  // waits behind it. The file Struck (outside the mount) is made once the
  // write is held. Thaw, or the mount's end, answers it and serves on.
  bool HoldNextWrite(const std::string& Struck);
  void Thaw();
  // From now on each write into a file is served only after Delay, as a
  // slow network mount serves it: a writer that goes on, slowly.
  bool SlowWrites(std::chrono::milliseconds Delay);

  // How a share goes away under a program that has files open on it (each
  // needs the privilege that the mount needed; false with the reason where
  // the system refused):
  // - UnmountLazily: detached from Folder as `umount -l` does, while the
  //   server goes on serving: Folder is the bare folder below it again, and
  //   files open on the mount stay usable;
  // - EndServer: the server ends cleanly, as a FUSE server asked to end
  //   does: it detaches the mount, then lets go of the kernel's connection,
  //   so that Folder is the bare folder and files still open on the mount
  //   answer "Transport endpoint is not connected";
  // - KillServer: the server is killed: the mount stays at Folder, and
  //   every look at Folder answers "Transport endpoint is not connected".
  bool UnmountLazily();
  bool EndServer();
  bool KillServer();

private:
  // Ends the server (Signal) and waits for its end.
  bool EndServerBy(int Signal);

  std::string MFolder;
  bool MMounted = false;
  // Whether the mount still stands at MFolder (not detached).
  bool MAttached = false;
  pid_t MServer = -1;
  // The end of the pipe by which the test tells the server.
  int MControl = -1;
  std::string MReason;
};

// The mount above at Folder/mount over the store Folder/store, both
// folders made first.
struct TFuseMountBelow {
  TFuseMountBelow(const std::string& Folder, TFuseLocks Locks)
      : Mounted(Made(Folder + "/mount")), Store(Made(Folder + "/store")),
        Mount(Mounted, Store, Locks) {}

  const std::string Mounted;
  const std::string Store;
  const TFuseMount Mount;

private:
  static std::string Made(const std::string& Path) {
    std::filesystem::create_directory(Path);
    return Path;
  }
};

} // namespace TestSupport
