#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

#include "tests/support/Programs.h"

namespace TestSupport {

// A small file system of its own (tmpfs of a fixed size), so that a full disk
// is real. Mounting needs the privilege; without it Mounted() is false and
// Reason() tells why.
class TSmallDisk {
public:
  explicit TSmallDisk(const std::string& Folder, std::size_t Bytes) : MFolder(Folder) {
    const std::string Options = "size=" + std::to_string(Bytes) + ",mode=0700";
    if (mount("glossdesk-test", MFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) ==
        0)
      MMounted = true;
    else
      MReason = std::string("cannot mount a small file system here: ") + std::strerror(errno);
  }
  ~TSmallDisk() {
    if (MMounted)
      umount2(MFolder.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return MMounted; }
  const std::string& Reason() const { return MReason; }

private:
  std::string MFolder;
  bool MMounted = false;
  std::string MReason;
};

// A small ext4 file system in an image file, mounted through a loop device,
// for what only a disk-backed file system shows (tmpfs gives back a refused
// reservation by itself, ext4 keeps what it had allocated). Needs the
// privilege to mount, mkfs.ext4 and loop devices; without them Mounted() is
// false and Reason() tells why. The image lives at Image, outside Folder.
class TExt4Disk {
public:
  TExt4Disk(const std::string& Folder, const std::string& Image, std::size_t Bytes)
      : MFolder(Folder) {
    const int Fd = open(Image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd == -1 || ftruncate(Fd, static_cast<off_t>(Bytes)) != 0) {
      MReason = std::string("cannot make the image: ") + std::strerror(errno);
      if (Fd != -1)
        close(Fd);
      return;
    }
    close(Fd);
    // No blocks kept for root: the file system is full when a test fills it.
    if (!Run({"mkfs.ext4", "-q", "-F", "-m", "0", Image})) {
      MReason = "cannot make an ext4 file system (is mkfs.ext4 there?)";
      return;
    }
    // The loop device is freed again when the file system is unmounted.
    if (!Run({"mount", "-o", "loop", "-t", "ext4", Image, MFolder})) {
      MReason = "cannot mount an ext4 image here (it needs root and loop devices)";
      return;
    }
    MMounted = true;
  }
  ~TExt4Disk() {
    if (MMounted)
      umount2(MFolder.c_str(), MNT_DETACH);
  }
  TExt4Disk(const TExt4Disk&) = delete;
  TExt4Disk& operator=(const TExt4Disk&) = delete;

  bool Mounted() const { return MMounted; }
  const std::string& Reason() const { return MReason; }

private:
  // Runs a program found in PATH (or in the system folders), its output
  // discarded; whether it ended with code 0.
  static bool Run(const std::vector<std::string>& Arguments) {
    std::string Program = FindProgram(Arguments[0]);
    // Root's tools may live outside a user's PATH.
    if (Program.empty())
      Program = "/usr/sbin/" + Arguments[0];
    const std::vector<std::string> Rest(Arguments.begin() + 1, Arguments.end());
    return RunProgram(Program, Rest) == 0;
  }

  std::string MFolder;
  bool MMounted = false;
  std::string MReason;
};

} // namespace TestSupport
