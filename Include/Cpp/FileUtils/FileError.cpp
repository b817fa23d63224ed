/*
 * Answers questions about a failed file call by comparing the stored system error number with one
 * or more errno constants, and gives strerror's text for it.
 */
#include "Include/Cpp/FileUtils/FileError.h"

#include <cerrno>
#include <cstring>

#include "Platform/System/Files.h"

namespace FileUtils {

TFileError TFileError::Last() {
  return TFileError(errno);
}

bool TFileError::IsDiskFull() const {
  return MCode == ENOSPC || MCode == EDQUOT;
}

bool TFileError::IsSharingViolation() const {
  return MCode == Platform::SHARING_VIOLATION;
}

bool TFileError::AlreadyExists() const {
  return MCode == EEXIST;
}

bool TFileError::IsMissing() const {
  return MCode == ENOENT;
}

bool TFileError::IsFolder() const {
  return MCode == EISDIR;
}

bool TFileError::IsAccessDenied() const {
  // A read-only file system (EROFS) counts as refused access, alongside missing permission
  // (EACCES, EPERM).
  return MCode == EACCES || MCode == EPERM || MCode == EROFS;
}

std::string TFileError::Text() const {
  // Code 0 is what a default-built object holds, so it gets fixed text instead of strerror's.
  return MCode != 0 ? std::string(std::strerror(MCode)) : std::string("Unknown error.");
}

} // namespace FileUtils
