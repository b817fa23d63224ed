/*
 * Raises the translation library's exceptions, each helper first recording a track entry.
 * InvalidFile and OutOfDiskSpace throw through the library's macros. ImageFileError builds
 * EImageFileError by hand, so that it can attach the reason and the system error code before
 * recording and throwing it.
 */
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"

#include "Include/Cpp/Utils/Tracker.h"

namespace TranslationImpl {

void InvalidFile(const std::string& Message) {
  TRACK("InvalidFile");
  THROW_EXCEPTION(Translation::EInvalidFile, Message, "InvalidFile");
}

void OutOfDiskSpace(const FileUtils::TFileError& Reason) {
  TRACK("OutOfDiskSpace");
  THROW_SYSTEM_EXCEPTION(Translation::EOutOfDiskSpace, "Out of disk space.", "OutOfDiskSpace",
                         Reason.Code());
}

void RequireRoom(const FileUtils::TResult<void>& Done) {
  // Returns normally only when the write or growth succeeded.
  if (!Done)
    OutOfDiskSpace(Done.Reason());
}

void ImageFileError(Translation::EImageFileError::TReason Reason,
                    const FileUtils::TFileError& Why) {
  TRACK("ImageFileError");
  using Translation::EImageFileError;
  // This default stands for FILE_UNREADABLE, which leaves the switch without changing it.
  const char* Message = "Cannot open file.";
  switch (Reason) {
  case EImageFileError::FILE_MISSING:
    Message = "File doesn't exist.";
    break;
  case EImageFileError::FILE_NOT_REGULAR:
    Message = "File is not a regular file.";
    break;
  case EImageFileError::FILE_UNREADABLE:
    break;
  case EImageFileError::FILE_EMPTY:
    Message = "File is empty.";
    break;
  case EImageFileError::FILE_TOO_LARGE:
    Message = "File is too large.";
    break;
  }
  EImageFileError Exception(EXCEPTION_INFO(Message, "ImageFileError"), Reason);
  // A caller with no system reason passes a default TFileError, whose code is attached all the
  // same.
  Exception.SetSystemError(Why.Code());
  ::Exceptions::RecordThrow(EImageFileError::ClassName, SOURCE_MODULE, __LINE__);
  throw Exception;
}

} // namespace TranslationImpl
