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

Translation::TSaveResult CommitReplacement(FileUtils::TFileReplacement& Replacement,
                                           const FileUtils::TFileName& Dest,
                                           const FileUtils::TAgreedTarget& Agreed,
                                           std::optional<FileUtils::TWrittenFile>* Written) {
  const FileUtils::TResult<void> Committed =
      Replacement.Commit(Agreed, FileUtils::TUnconfirmed::FAILURE, Written);
  if (Committed)
    return Translation::TSaveResult::Done();
  const FileUtils::TFileError& Reason = Committed.Reason();
  // Not a failure like the others, a full disk included: the file there is
  // the new one, which the user is to know.
  if (Replacement.Replaced())
    return UnconfirmedReplacement(Dest.GetFileName(), Reason);
  // Another program's file took the name, or the agreed file's place, or
  // the agreed one was written meanwhile: it is not ours to replace unasked.
  if (Agreed.Refuses(Reason))
    return Translation::TSaveFailure{Translation::TSaveFailure::TARGET_APPEARED,
                                     "The file \"" + Dest.GetFileName() + "\" already exists.",
                                     Reason};
  Translation::TSaveFailure Failure =
      FileFailure(Reason, "Could not replace the file \"" + Dest.GetFileName() + "\".");
  Failure.Reason = Replacement.Named(Failure.Reason);
  return Failure;
}

} // namespace TranslationImpl
