#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/mount.h>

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

} // namespace TestSupport
