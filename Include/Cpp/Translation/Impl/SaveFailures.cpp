#include "Include/Cpp/Translation/Impl/SaveFailures.h"

namespace TranslationImpl {

Translation::TSaveFailure FileFailure(const FileUtils::TFileError& Reason,
                                      const std::string& What) {
  Translation::TSaveFailure Failure;
  Failure.Error = Reason;
  if (Reason.IsDiskFull()) {
    Failure.Kind = Translation::TSaveFailure::DISK_FULL;
    Failure.Reason = Translation::TSaveFailure::DISK_FULL_TEXT;
    return Failure;
  }
  Failure.Kind = Translation::TSaveFailure::FILE_ERROR;
  Failure.Reason = Reason.Code() != 0 ? What + " " + Reason.Text() : What;
  return Failure;
}

Translation::TSaveFailure UnconfirmedReplacement(const std::string& FileName,
                                                 const FileUtils::TFileError& Reason) {
  Translation::TSaveFailure Failure;
  Failure.Kind = Translation::TSaveFailure::NOT_CONFIRMED;
  Failure.Error = Reason;
  Failure.Reason = "The file \"" + FileName +
                   "\" was replaced, but the system did not confirm that the change is on the "
                   "disk, so it may not survive a power cut. " +
                   (Reason.Code() != 0 ? Reason.Text() : std::string());
  return Failure;
}

} // namespace TranslationImpl
