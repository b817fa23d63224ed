/*
 * Writes a file's new contents beside it, then puts them at the file's name in one step.
 * TFileReplacement wraps the platform's replacement: Create makes the hidden new file and opens
 * it, and File or TakeFileToWrite let the caller write it. Commit then flushes the file and places
 * it at the target under the conditions of a TAgreedTarget. Create must come before File, Sync,
 * TakeFileToWrite and Commit. ReplaceFileContents runs the whole sequence for a string.
 */
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"

#include <cerrno>

#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Files.h"
#include "Platform/System/Replacement.h"

namespace FileUtils {

namespace {

// The reason an exception of the file library carries; EIO where the system
// gave none.
TFileError ReasonOf(const Exceptions::EException& Error) {
  // A system number of 0 becomes EIO, so the result still reads as a failure.
  return TFileError(Error.GetSystemError() != 0 ? Error.GetSystemError() : EIO);
}

Platform::TLinkHandling PlatformLink(TLinkAtTarget Link) {
  // Any value but FOLLOW makes the platform replace a symbolic link at the target instead of
  // writing through it.
  return Link == TLinkAtTarget::FOLLOW ? Platform::TLinkHandling::FOLLOW
                                       : Platform::TLinkHandling::REPLACE;
}

Platform::TPrivacy PlatformPrivacy(TNewFileAccess Access) {
  // Only OWNER_ONLY makes the new file private; otherwise its mode comes from the process umask.
  return Access == TNewFileAccess::OWNER_ONLY ? Platform::TPrivacy::PRIVATE
                                              : Platform::TPrivacy::BY_UMASK;
}

} // namespace

TFileReplacement::TFileReplacement(const TFileName& Target, TLinkAtTarget Link,
                                   TNewFileAccess Access)
    : MChosen(Target), MReplacement(std::make_unique<Platform::TReplacement>(
                           Target.GetFileName(), PlatformLink(Link), PlatformPrivacy(Access))) {
  TRACK("TFileReplacement::TFileReplacement", Target.GetFileName());
}

TFileReplacement::~TFileReplacement() {
  // Closed before the new file goes with the platform's replacement.
  MFile.reset();
}

TResult<void> TFileReplacement::Create() {
  TRACK("TFileReplacement::Create");
  // On failure, the reason is the system's last error after Make.
  if (!MReplacement->Make())
    return TFileError::Last();
  // MPath stays empty until this point, and both Commit and Named test for that.
  MPath = TFileName(MReplacement->NewFile());
  try {
    // The file is opened unshared, so nothing else can read or write the new file while it is
    // filled; a failure to open becomes the exception's reason.
    MFile = std::make_unique<TFile>(MPath, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  } catch (const Exceptions::EException& Error) {
    return ReasonOf(Error);
  }
  return TResult<void>::Done();
}

TFile& TFileReplacement::File() {
  // Fails before Create, and also once TakeFileToWrite has moved the file out.
  REQUIRE(MFile != nullptr, "MFile!=NULL", "The new file has not been created.",
          "TFileReplacement::File");
  return *MFile;
}

std::unique_ptr<TFile> TFileReplacement::TakeFileToWrite() {
  REQUIRE(MFile != nullptr, "MFile!=NULL", "The new file has not been created.",
          "TFileReplacement::TakeFileToWrite");
  // The writer's file shares no deletion: it holds it from here.
  MReplacement->HandOver();
  // After this, File fails, and so does a Commit that asks for a record; the caller now owns the
  // file.
  return std::move(MFile);
}

void TFileReplacement::Sync() {
  // What TFile still holds is written out before the platform's own Sync runs.
  File().Flush();
  if (!MReplacement->Sync()) {
    const TFileError Reason = TFileError::Last();
    // Unlike Create and Commit, this throws, with the system's number as the exception's code.
    THROW_SYSTEM_EXCEPTION(EFileError,
                           "Error occured using the file \"" + MPath.GetFileName() + "\". " +
                               Reason.Text(),
                           "TFileReplacement::Sync", Reason.Code());
  }
}

bool TAgreedTarget::Refuses(const TFileError& Reason) const {
  // Only an entry already at the name is refused, and only when the target was agreed to be new,
  // held, kept by identity or tied to a folder; any other reason is no refusal.
  return Reason.AlreadyExists() && (How == TReplace::ONLY_NEW || Held != nullptr || Kept || Folder);
}

TResult<void> TFileReplacement::Commit(const TAgreedTarget& Agreed, TUnconfirmed Unconfirmed,
                                       std::optional<TWrittenFile>* Written) {
  static constexpr char Function[] = "TFileReplacement::Commit";
  TRACK(Function);
  REQUIRE(!MPath.IsEmpty(), "!MPath.IsEmpty()", "There is no new file.", Function);
  REQUIRE(Written == nullptr || MFile != nullptr, "Written==NULL||MFile!=NULL",
          "The new file was taken to write.", Function);
  // Cleared first, so any failing return below leaves no record.
  if (Written != nullptr)
    Written->reset();
  try {
    if (MFile != nullptr)
      MFile->Flush();
  } catch (const Exceptions::EException& Error) {
    return ReasonOf(Error);
  }
  if (Agreed.Folder)
    MReplacement->OnlyInFolder(*Agreed.Folder);
  std::optional<TWrittenFile> Record;
  if (Written != nullptr) {
    // Taken before the rename, from the file as it takes the name: what
    // stands at the name once it is there may be another program's write
    // already, which the caller must not take for its own. So is the
    // folder it goes in: another one put at its path after the rename is
    // not the one written in.
    if (!MReplacement->Finish())
      return TFileError::Last();
    const std::optional<TFileIdentity> Identity = MFile->GetIdentity();
    if (!Identity)
      return TFileError::Last();
    const std::string& Target = MReplacement->Target();
    const TResult<TFileIdentity> Folder =
        GetFolderIdentity(Target.substr(0, Target.rfind('/') + 1));
    Record = TWrittenFile{*Identity, DigestContents(*MFile, *Identity),
                          Folder ? std::optional<TFileIdentity>(*Folder) : std::nullopt};
  }
  // A hold wins over a kept identity: at most one of them limits which file may be replaced.
  if (Agreed.Held != nullptr)
    MReplacement->ReplaceOnly(Agreed.Held->HeldAs());
  else if (Agreed.Kept)
    MReplacement->ReplaceOnly(*Agreed.Kept);
  // With Unconfirmed ACCEPTED the folder sync stays quiet; otherwise it is reported.
  const bool Placed =
      MReplacement->Place(Agreed.How == TReplace::ONLY_NEW ? Platform::TPlacement::ONLY_NEW
                                                           : Platform::TPlacement::REPLACE,
                          Unconfirmed == TUnconfirmed::ACCEPTED ? Platform::TFolderSync::QUIET
                                                                : Platform::TFolderSync::REPORTED);
  // The reason is read at once, before any later call can change the system's last error.
  const TFileError Reason = Placed ? TFileError() : TFileError::Last();
  // The record follows Placed(), not the return value, so a failing Commit can still hand over a
  // record when the file did take the name.
  if (Written != nullptr && MReplacement->Placed())
    *Written = std::move(Record);
  if (Placed)
    return TResult<void>::Done();
  return Reason;
}

bool TFileReplacement::Replaced() const {
  return MReplacement->Placed();
}

std::unique_ptr<TFile> TFileReplacement::TakePlacedFile() {
  // Gives null before placement, and also when the file was taken to write.
  return Replaced() ? std::move(MFile) : nullptr;
}

std::string TFileReplacement::Named(const std::string& Text) const {
  // Before Create there is no hidden name to rewrite, so Text comes back unchanged.
  return MPath.IsEmpty() ? Text : NamingUsersFile(Text, MPath, MChosen);
}

TFileName ReplacedFileName(const TFileName& FileName) {
  return TFileName(Platform::ResolveLinks(FileName.GetFileName()));
}

TResult<void> ReplaceFileContents(const TFileName& FileName, const std::string& Contents,
                                  TLinkAtTarget Link, TNewFileAccess Access,
                                  const TAgreedTarget& Agreed) {
  TRACK("ReplaceFileContents");
  TFileReplacement Replacement(FileName, Link, Access);
  if (TResult<void> Created = Replacement.Create(); !Created)
    return Created;
  try {
    // Empty contents leave the new file empty, and it is still placed.
    if (!Contents.empty()) {
      if (TResult<void> Written = Replacement.File().Write(0, Contents); !Written)
        return Written;
    }
  } catch (const Exceptions::EException& Error) {
    return ReasonOf(Error);
  }
  // No record is asked for, and a folder sync during placement stays quiet.
  return Replacement.Commit(Agreed, TUnconfirmed::ACCEPTED);
}

} // namespace FileUtils
