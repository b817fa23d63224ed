/*
 * Keeps files open as holds: the base class owns one descriptor, which Release or the destructor
 * closes. Each derived Hold first releases the old file. The overwrite hold opens an existing file
 * for reading and writing with no sharing, then records its identity. The deletion hold keeps
 * whatever descriptor the platform's hold against deletion returns.
 */
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"

#include "Include/Cpp/FileUtils/PlatformOpens_p.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/FileIdentity.h"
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

// The file is matched by the open descriptor, not by name: true only while one is held and
// FileName, links followed, leads to that same open file.
bool TFileHold::Holds(const TFileName& FileName) const {
  return MFd != -1 &&
         Platform::NamesOpenFile(FileName.GetFileName(), MFd, Platform::TAtLink::FOLLOW);
}

bool TFileHold::Keep(int Fd) {
  MFd = Fd;
  return MFd != -1;
}

TOverwriteHeld TOverwriteHold::Hold(const TFileName& FileName) {
  TRACK("TOverwriteHold::Hold");
  // A file held here already would refuse its own second open.
  Release();
  const TResult<int> Fd = OpenExisting(FileName, TOpenMode::READ_WRITE, TShareMode::NONE);
  if (!Fd) {
    // The reason is stored only for a failed open, so it describes the last Hold that held
    // nothing.
    MRefused = Fd.Reason();
    return TOverwriteHeld::NOT;
  }
  if (!Keep(*Fd))
    return TOverwriteHeld::NOT;
  // The identity is cleared before it is read, so a file the platform cannot describe leaves an
  // empty identity rather than the one held before.
  MHeldAs = {};
  Platform::GetOpenFileIdentity(*Fd, MHeldAs);
  // The file system decides the result: it is ALONE where sharing modes are enforced, and
  // UNENFORCED where the open succeeded but nothing is kept out.
  return Platform::SharingEnforced(*Fd) ? TOverwriteHeld::ALONE : TOverwriteHeld::UNENFORCED;
}

TResult<void> TDeletionHold::Hold(const TFileName& FileName) {
  Release();
  if (!Keep(Platform::HoldAgainstDeletion(FileName.GetFileName())))
    return TFileError::Last();
  return TResult<void>::Done();
}

} // namespace FileUtils
