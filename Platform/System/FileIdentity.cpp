#include "Platform/System/FileIdentity.h"

#include <sys/stat.h>

namespace Platform {

namespace {

TFileIdentity IdentityOf(const struct stat& Status) {
  TFileIdentity Identity;
  Identity.Device = static_cast<std::uint64_t>(Status.st_dev);
  Identity.Inode = static_cast<std::uint64_t>(Status.st_ino);
  Identity.Size = static_cast<std::int64_t>(Status.st_size);
  Identity.ModifiedSeconds = static_cast<std::int64_t>(Status.st_mtim.tv_sec);
  Identity.ModifiedNanoseconds = static_cast<std::int64_t>(Status.st_mtim.tv_nsec);
  return Identity;
}

} // namespace

bool GetFileIdentity(const std::string& Path, TFileIdentity& Identity) {
  struct stat Status {};
  if (stat(Path.c_str(), &Status) == -1)
    return false;
  Identity = IdentityOf(Status);
  return true;
}

bool GetNameIdentity(const std::string& Path, TFileIdentity& Identity) {
  struct stat Status {};
  if (lstat(Path.c_str(), &Status) == -1)
    return false;
  Identity = IdentityOf(Status);
  return true;
}

bool GetOpenFileIdentity(int Fd, TFileIdentity& Identity) {
  struct stat Status {};
  if (fstat(Fd, &Status) == -1)
    return false;
  Identity = IdentityOf(Status);
  return true;
}

} // namespace Platform
