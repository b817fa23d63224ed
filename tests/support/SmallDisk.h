#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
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

// A small disk-backed file system (ext4 or btrfs) in an image file, mounted
// through a loop device, for what only such a file system shows (tmpfs gives
// back a refused reservation by itself, ext4 keeps what it had allocated,
// btrfs writes every change to new places and runs out of metadata room of
// its own). Needs the privilege to mount, the file system's mkfs and loop
// devices; without them Mounted() is false and Reason() tells why. The image
// lives at Image, outside Folder.
class TImageDisk {
public:
  TImageDisk(const std::string& Folder, const std::string& Image, std::size_t Bytes,
             const std::string& Type = "ext4")
      : MFolder(Folder) {
    const int Fd = open(Image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd == -1 || ftruncate(Fd, static_cast<off_t>(Bytes)) != 0) {
      MReason = std::string("cannot make the image: ") + std::strerror(errno);
      if (Fd != -1)
        close(Fd);
      return;
    }
    close(Fd);
    // No blocks kept for root on ext4: the file system is full when a test
    // fills it. btrfs mixes data and metadata, as it does on small disks.
    const std::vector<std::string> Make =
        Type == "btrfs" ? std::vector<std::string>{"mkfs.btrfs", "-q", "-f", "-M", Image}
                        : std::vector<std::string>{"mkfs." + Type, "-q", "-F", "-m", "0", Image};
    if (!Run(Make)) {
      MReason = "cannot make a " + Type + " file system (is mkfs." + Type + " there?)";
      return;
    }
    // The loop device is freed again when the file system is unmounted.
    if (!Run({"mount", "-o", "loop", "-t", Type, Image, MFolder})) {
      MReason = "cannot mount a " + Type + " image here (it needs root and loop devices)";
      return;
    }
    MMounted = true;
  }
  ~TImageDisk() {
    if (MMounted)
      umount2(MFolder.c_str(), MNT_DETACH);
  }
  TImageDisk(const TImageDisk&) = delete;
  TImageDisk& operator=(const TImageDisk&) = delete;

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

// The bytes a user may still write on the file system of Folder.
inline std::int64_t FreeBytes(const std::string& Folder) {
  struct statvfs Info {};
  if (statvfs(Folder.c_str(), &Info) != 0)
    return 0;
  return static_cast<std::int64_t>(Info.f_bavail) * static_cast<std::int64_t>(Info.f_frsize);
}

// Fills the file system of Folder (with the file "filler" there) until Left
// bytes are free, as near as its pages allow. The filler is synced before the
// free space is read again: btrfs counts what is written only once it is on
// the disk.
inline void FillDisk(const std::string& Folder, std::int64_t Left) {
  const std::string Path = Folder + "/filler";
  std::ofstream Filler(Path, std::ios::binary | std::ios::trunc);
  const std::string Page(4096, 'f');
  const auto Sync = [&Filler, &Path] {
    Filler.flush();
    const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd != -1) {
      fsync(Fd);
      close(Fd);
    }
  };
  for (std::int64_t Pages = (FreeBytes(Folder) - Left) / 4096 - 1; Pages > 0 && Filler; --Pages)
    Filler.write(Page.data(), 4096);
  Sync();
  while (FreeBytes(Folder) > Left + 4096 && Filler.write(Page.data(), 4096))
    Sync();
}

// Fills the file system of Folder to its last page: FillDisk, and what it
// leaves written to the file "filler-end" there, so that every write that
// needs room fails.
inline void FillDiskUp(const std::string& Folder) {
  FillDisk(Folder, 0);
  const int Fd =
      open((Folder + "/filler-end").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (Fd == -1)
    return;
  const std::string Page(4096, 'f');
  while (write(Fd, Page.data(), Page.size()) > 0) {
  }
  close(Fd);
}

} // namespace TestSupport
