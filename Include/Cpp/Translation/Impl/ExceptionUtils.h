#pragma once

#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/Result.h"

namespace Translation {

// A project file or translator's file that is malformed or inconsistent.
DECLARE_EXCEPTION_CLASS(EInvalidFile, "Translation::EInvalidFile");
// A disk that cannot take what the project has to write.
DECLARE_EXCEPTION_CLASS(EOutOfDiskSpace, "Translation::EOutOfDiskSpace");

// An image file that the project's image pool refuses to store, with the
// reason, so that the editor can tell the user what is wrong with the file;
// the pool is left as it was.
class EImageFileError : public ::Exceptions::EException {
public:
  static constexpr const char* ClassName = "Translation::EImageFileError";
  enum TReason {
    FILE_MISSING,     // "File doesn't exist."
    FILE_NOT_REGULAR, // "File is not a regular file."
    FILE_UNREADABLE,  // "Cannot open file."
    FILE_EMPTY,       // "File is empty."
    FILE_TOO_LARGE,   // "File is too large." (over 1,048,576 bytes)
  };
  EImageFileError(const ::Exceptions::TExceptionInfo& Info, TReason Reason)
      : ::Exceptions::EException(Info), MReason(Reason) {
    RecordExceptionName(ClassName);
  }
  TReason GetReason() const { return MReason; }

private:
  TReason MReason;
};

} // namespace Translation

namespace TranslationImpl {

// The only places that raise the two exceptions of the translation library.
[[noreturn]] void InvalidFile(const std::string& Message);
// The exception carries Reason, the system's reason of the write that failed.
[[noreturn]] void OutOfDiskSpace(const FileUtils::TFileError& Reason);
// The same when Done, the result of a write or a growth, failed.
void RequireRoom(const FileUtils::TResult<void>& Done);
// Raises Translation::EImageFileError with the reason's message; the
// exception carries Why, the system's reason where there is one.
[[noreturn]] void ImageFileError(Translation::EImageFileError::TReason Reason,
                                 const FileUtils::TFileError& Why = FileUtils::TFileError());

} // namespace TranslationImpl
