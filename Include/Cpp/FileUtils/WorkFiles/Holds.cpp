#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"

#include "Include/Cpp/FileUtils/PlatformOpens.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Files.h"

namespace FileUtils {

TFileHold::~TFileHold() {
  Release();
}

void TFileHold::Release() {
  if (MFd != -1)
    Platform::CloseFile(MFd);
  MFd = -1;
}

bool TFileHold::Holds(const TFileName& FileName) const {
  return MFd != -1 && Platform::NamesOpenFile(FileName.GetFileName(), MFd, true);
}

bool TFileHold::Keep(int Fd) {
  MFd = Fd;
  return MFd != -1;
}

bool TOverwriteHold::Hold(const TFileName& FileName, TFileError& Reason) {
  TRACK("TOverwriteHold::Hold");
  // A file held here already would refuse its own second open.
  Release();
  return Keep(OpenExisting(FileName, TOpenMode::READ_WRITE, TShareMode::NONE, Reason));
}

bool TOverwriteHold::Hold(const TFileName& FileName) {
  TFileError Reason;
  return Hold(FileName, Reason);
}

bool TDeletionHold::Hold(const TFileName& FileName, TFileError& Reason) {
  Release();
  const int Fd = Platform::HoldAgainstDeletion(FileName.GetFileName());
  if (Fd == -1)
    Reason = TFileError::Last();
  return Keep(Fd);
}

} // namespace FileUtils
