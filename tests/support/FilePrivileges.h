#pragma once

#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace TestSupport {

// Root's privileges that pass over file permissions.
constexpr unsigned FILE_PERMISSION_PRIVILEGES =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Gives up, for the calling process, the privileges that pass over file
// permissions (root's CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER),
// so a folder without write permission refuses as it does for any user.
// Meant for a child process (TOtherProcess). False when they cannot be
// given up; a process without them succeeds at once.
inline bool DropFilePermissionPrivileges() {
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &Header, Data) != 0)
    return false;
  Data[0].effective &= ~FILE_PERMISSION_PRIVILEGES;
  return syscall(SYS_capset, &Header, Data) == 0;
}

// The same for the calling thread while the object lives: the privileges stay
// permitted and come back at its end, so a test can go on as root afterwards.
// Child processes started meanwhile are without them too.
class TWithoutFilePermissionPrivileges {
public:
  TWithoutFilePermissionPrivileges() {
    if (syscall(SYS_capget, &MHeader, MSaved) != 0)
      return;
    __user_cap_data_struct Lowered[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(Lowered, MSaved, sizeof(Lowered));
    Lowered[0].effective &= ~FILE_PERMISSION_PRIVILEGES;
    MLowered = syscall(SYS_capset, &MHeader, Lowered) == 0;
  }
  ~TWithoutFilePermissionPrivileges() {
    if (MLowered)
      syscall(SYS_capset, &MHeader, MSaved);
  }
  TWithoutFilePermissionPrivileges(const TWithoutFilePermissionPrivileges&) = delete;
  TWithoutFilePermissionPrivileges& operator=(const TWithoutFilePermissionPrivileges&) = delete;

private:
  __user_cap_header_struct MHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct MSaved[_LINUX_CAPABILITY_U32S_3] = {};
  bool MLowered = false;
};

// Whether this process may not read the file at Path (what a test of a file
// that cannot be read needs before it means anything).
inline bool CannotRead(const char* Path) {
  const int Fd = open(Path, O_RDONLY | O_CLOEXEC);
  if (Fd == -1)
    return true;
  close(Fd);
  return false;
}

// A folder without write permission while the object lives, for this thread
// without the privileges that would pass over it: what is in it still reads,
// and every change of it fails with "Permission denied".
class TReadOnlyFolder {
public:
  explicit TReadOnlyFolder(std::string Folder) : MFolder(std::move(Folder)) {
    chmod(MFolder.c_str(), 0500);
  }
  ~TReadOnlyFolder() { chmod(MFolder.c_str(), 0700); }
  TReadOnlyFolder(const TReadOnlyFolder&) = delete;
  TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

private:
  std::string MFolder;
  TWithoutFilePermissionPrivileges MAsAUser;
};

} // namespace TestSupport
