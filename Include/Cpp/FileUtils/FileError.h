#pragma once

#include <string>

namespace FileUtils {

// Why the file system refused a question or a change: the system's error
// number, which the file library hands back with the result of what failed
// instead of leaving it in errno.
class TFileError {
public:
  TFileError() = default;
  explicit TFileError(int Code) : MCode(Code) {}
  // errno as it stands: for the file library's own use, right after the
  // call of the platform that failed.
  static TFileError Last();

  int Code() const { return MCode; }
  // No room left on the disk, or the user's quota used up.
  bool IsDiskFull() const;
  // Another holder's sharing forbids it.
  bool IsSharingViolation() const;
  // Something is at the name already.
  bool AlreadyExists() const;
  // Nothing is at the name, or a folder on its way is missing.
  bool IsMissing() const;
  // The name stands for a folder where a file was asked for.
  bool IsFolder() const;
  // The user may not do it: no permission, a read-only file or file system.
  bool IsAccessDenied() const;
  // The system's text of it; "Unknown error." where there is no number.
  std::string Text() const;

private:
  int MCode = 0;
};

} // namespace FileUtils
