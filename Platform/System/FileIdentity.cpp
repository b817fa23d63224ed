/*
 * Fills a TFileIdentity from stat, lstat or fstat, each routed through one helper that runs the
 * given call on a zeroed stat record and copies the result out. The three public functions differ
 * only in which call they pass, so they fail, and set errno, exactly as that call does.
 */
#include "Platform/System/FileIdentity.h"

#include <sys/stat.h>

namespace Platform {

namespace {

TFileIdentity IdentityOf(const struct stat& Status) {
  TFileIdentity Identity;
  Identity.Device = static_cast<std::uint64_t>(Status.st_dev);
  Identity.Inode = static_cast<std::uint64_t>(Status.st_ino);
  Identity.Size = static_cast<std::int64_t>(Status.st_size);
  // The st_mtim and st_ctim fields keep the nanoseconds that st_mtime alone would drop.
  Identity.ModifiedSeconds = static_cast<std::int64_t>(Status.st_mtim.tv_sec);
  Identity.ModifiedNanoseconds = static_cast<std::int64_t>(Status.st_mtim.tv_nsec);
  Identity.ChangedSeconds = static_cast<std::int64_t>(Status.st_ctim.tv_sec);
  Identity.ChangedNanoseconds = static_cast<std::int64_t>(Status.st_ctim.tv_nsec);
  return Identity;
}

// Identity as Stat, a call of the stat family, tells it.
template <class TStat> bool ReadIdentity(TStat Stat, TFileIdentity& Identity) {
  struct stat Status {};
  // On failure Identity is left untouched, so a caller must check the result before using it.
  if (Stat(Status) == -1)
    return false;
  Identity = IdentityOf(Status);
  return true;
}

} // namespace

bool GetFileIdentity(const std::string& Path, TFileIdentity& Identity) {
  return ReadIdentity([&](struct stat& Status) { return stat(Path.c_str(), &Status); }, Identity);
}

bool GetNameIdentity(const std::string& Path, TFileIdentity& Identity) {
  return ReadIdentity([&](struct stat& Status) { return lstat(Path.c_str(), &Status); }, Identity);
}

bool GetOpenFileIdentity(int Fd, TFileIdentity& Identity) {
  return ReadIdentity([&](struct stat& Status) { return fstat(Fd, &Status); }, Identity);
}

} // namespace Platform
