#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"

#include <cerrno>

#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Files.h"
#include "Platform/System/Folders.h"

namespace FileUtils {

namespace {

// The reason an exception of the file library carries; EIO where the system
// gave none.
TFileError ReasonOf(const Exceptions::EException& Error) {
  return TFileError(Error.GetSystemError() != 0 ? Error.GetSystemError() : EIO);
}

} // namespace

TFileReplacement::TFileReplacement(const TFileName& Target)
    : MChosen(Target), MTarget(Platform::FollowLink(Target.GetFileName())) {
  TRACK("TFileReplacement::TFileReplacement", Target.GetFileName());
  Platform::RemoveStaleSiblings(MTarget);
}

TFileReplacement::~TFileReplacement() {
  MFile.reset();
  if (!MReplaced && !MPath.IsEmpty())
    DeleteFile(MPath);
}

bool TFileReplacement::Create(TFileError& Reason) {
  TRACK("TFileReplacement::Create");
  const std::string Path = Platform::NewSiblingFile(MTarget, true);
  if (Path.empty()) {
    Reason = TFileError::Last();
    return false;
  }
  MPath = TFileName(Path);
  try {
    // Held without delete sharing from before it grows until it is in
    // place: another replacement's removal of leftovers passes it by.
    MFile = std::make_unique<TFile>(MPath, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  } catch (const Exceptions::EException& Error) {
    Reason = ReasonOf(Error);
    return false;
  }
  return true;
}

TFile& TFileReplacement::File() {
  REQUIRE(MFile != nullptr, "MFile!=NULL", "The new file has not been created.",
          "TFileReplacement::File");
  return *MFile;
}

bool TFileReplacement::FindName(TFileError& Reason) {
  const std::string Path = Platform::NewSiblingFile(MTarget, false);
  if (Path.empty()) {
    Reason = TFileError::Last();
    return false;
  }
  MPath = TFileName(Path);
  return true;
}

void TFileReplacement::Sync() {
  File().Sync();
  MSynced = true;
}

bool TFileReplacement::Commit(TFileError& Reason, TReplace How, TUnconfirmed Unconfirmed) {
  TRACK("TFileReplacement::Commit");
  REQUIRE(!MPath.IsEmpty(), "!MPath.IsEmpty()", "There is no new file.",
          "TFileReplacement::Commit");
  try {
    // A writer's own file is held, without delete sharing, until it is in
    // place, as one of Create is.
    if (MFile == nullptr)
      MFile = std::make_unique<TFile>(MPath, TFile::OPEN_READ, TFile::SHARE_READ);
    if (!MSynced)
      MFile->Sync();
    MSynced = true;
  } catch (const Exceptions::EException& Error) {
    Reason = ReasonOf(Error);
    return false;
  }
  bool Renamed = false;
  const bool Placed =
      Platform::PutSiblingInPlace(MPath.GetFileName(), MTarget, How == TReplace::ONLY_NEW, Renamed);
  if (!Placed)
    Reason = TFileError::Last();
  // Once in place, the new file is no longer ours to remove.
  MReplaced = Renamed;
  if (!Placed)
    return false;
  const std::string Folder = TFileName(MTarget).GetFolder();
  if (Unconfirmed == TUnconfirmed::ACCEPTED) {
    Platform::SyncFolderQuietly(Folder);
    return true;
  }
  if (!Platform::SyncFolder(Folder)) {
    Reason = TFileError::Last();
    return false;
  }
  return true;
}

std::unique_ptr<TFile> TFileReplacement::TakeFile() {
  return MReplaced ? std::move(MFile) : nullptr;
}

std::string TFileReplacement::Named(const std::string& Text) const {
  return MPath.IsEmpty() ? Text : NamingUsersFile(Text, MPath, MChosen);
}

bool ReplaceFileContents(const TFileName& FileName, const std::string& Contents,
                         TFileError& Reason) {
  TRACK("ReplaceFileContents");
  TFileReplacement Replacement(FileName);
  if (!Replacement.Create(Reason))
    return false;
  try {
    TFile& File = Replacement.File();
    if (!Contents.empty() && !File.Write(0, Contents)) {
      Reason = File.LastFailure();
      return false;
    }
  } catch (const Exceptions::EException& Error) {
    Reason = ReasonOf(Error);
    return false;
  }
  return Replacement.Commit(Reason, TReplace::ALWAYS, TUnconfirmed::ACCEPTED);
}

} // namespace FileUtils
