#pragma once

#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

// While it lives, the calling thread is bound by file permissions as an
// ordinary user is: a process running as root loses the two capabilities that
// let it read and write files regardless of their mode bits (they stay
// permitted and come back at the end). For everyone else it changes nothing.
class TWithoutPermissionOverride {
public:
  TWithoutPermissionOverride() {
    if (syscall(SYS_capget, &MHeader, MSaved) != 0)
      return;
    __user_cap_data_struct Lowered[2];
    std::memcpy(Lowered, MSaved, sizeof(Lowered));
    Lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    MLowered = syscall(SYS_capset, &MHeader, Lowered) == 0;
  }
  ~TWithoutPermissionOverride() {
    if (MLowered)
      syscall(SYS_capset, &MHeader, MSaved);
  }
  TWithoutPermissionOverride(const TWithoutPermissionOverride&) = delete;
  TWithoutPermissionOverride& operator=(const TWithoutPermissionOverride&) = delete;

private:
  __user_cap_header_struct MHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct MSaved[2] = {};
  bool MLowered = false;
};

// Whether this process may not read the file at Path (what a test of a
// file that cannot be read needs to be true before it means anything).
inline bool CannotRead(const char* Path) {
  const int Fd = open(Path, O_RDONLY | O_CLOEXEC);
  if (Fd == -1)
    return true;
  close(Fd);
  return false;
}

} // namespace TestSupport
