#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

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
  const unsigned Privileges =
      (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
  Data[0].effective &= ~Privileges;
  return syscall(SYS_capset, &Header, Data) == 0;
}

} // namespace TestSupport
