#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Include/Cpp/FileUtils/ContentsDigest.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"

namespace Platform {
class TReplacement;
}

namespace FileUtils {

class TOverwriteHold;

// Where a replacement puts its new file.
enum class TReplace {
  // Over the file at the target's name, or where there is none.
  ALWAYS,
  // Only where nothing stands at the name: a file that appeared there
  // meanwhile stays, and Commit fails with a reason that AlreadyExists.
  ONLY_NEW,
};

// What a new file that took the target's place is when the folder could not
// be written through after the rename, so that the change may not survive a
// power cut.
enum class TUnconfirmed {
  // A failure of Commit, which the caller tells the user of.
  FAILURE,
  // Done: the caller takes the file as written, and the folder's sync is
  // asked for without being reported.
  ACCEPTED,
};

// A symbolic link at the target's name.
enum class TLinkAtTarget {
  // Is followed: the file it names is replaced, and the link stays.
  FOLLOW,
  // Is itself replaced; the file it names stays as it is.
  REPLACE,
};

// Who may read and write the new file.
enum class TNewFileAccess {
  // Whoever may use Target (a new file's permissions where there is none).
  AS_TARGET,
  // The user alone, whatever Target's permissions: a file that holds what
  // others must not read.
  OWNER_ONLY,
};

// What a replacement may take the place of at its target's name, as the user
// agreed to it: the editor's one operation of replacing a file that the user
// chose (Glossdesk/Forms/AgreedReplacement.h) looks at the name, holds what
// it finds there and gives these to the writer of the new file.
struct TAgreedTarget {
  // ONLY_NEW where no file stood at the name: one that appears there
  // meanwhile stays.
  TReplace How = TReplace::ALWAYS;
  // Where not null, the hold on the one file that ALWAYS may replace, and
  // only as it was when the hold took it (TOverwriteHold::HeldAs), as one
  // look right before the rename finds it: another file found in its place,
  // or that one written since (its size or times changed), stays; where
  // nothing is at the name any more, the new file goes there as with
  // ONLY_NEW. The hold holds its file until Commit.
  const TOverwriteHold* Held = nullptr;
  // Where Held is null: the one file that ALWAYS may replace, as it was then
  // (its identity), on the same terms as a held one, for a caller that keeps
  // that file open itself until Commit (a window's lock on its own project
  // file, which a hold of its own would be refused by).
  std::optional<TFileIdentity> Kept{};
  // Where given, the folder that the target's name led to (symbolic links
  // followed) when the user agreed, as GetFolderIdentity found it: the new
  // file takes the name only while the name still leads into that folder at
  // the same last look; another folder at its path (another file system
  // mounted there, or the one that was gone; a folder renamed and another
  // made in its place) is refused as another file at the name is.
  std::optional<TFileIdentity> Folder{};

  // Whether Reason, of a Commit on these terms that failed, is a file at the
  // target's name, or a folder at its folder's path, that they do not let
  // the replacement take: one for the user to be asked about.
  bool Refuses(const TFileError& Reason) const;
};

// What a replacement wrote, as its new file took the target's place: for a
// caller that keeps the file and later tells another program's change of it
// from its own (a window's project file, asked about at its next save).
struct TWrittenFile {
  // The new file's record through its own open, right before the rename,
  // once written through with its permissions and group: whatever another
  // program does to the file from then on, however soon after the rename,
  // changes it. (A file system whose rename moves the change time, as ext4,
  // changes it too: only the bytes, Contents, tell that apart.)
  TFileIdentity Identity;
  // Its bytes then, read back through that open; none where they could not
  // be read as the file Identity.
  std::optional<TContentsDigest> Contents;
  // The folder it went in, as it was then (its device and inode); none
  // where it could not be looked at.
  std::optional<TFileIdentity> Folder;
};

// The one replacement of a file, over the platform's one composition of its
// steps (Platform/System/Replacement.h): a new file that takes the place of
// Target only once it is complete. It is written under a name of its own
// beside Target (".<name>.<digits>~"), made by this program alone, never
// through a link, and held against deletion from its making; Commit writes
// it through to the device, gives it Target's permissions and group (a new
// file's permissions where there is no Target; with OWNER_ONLY it stays the
// user's alone), renames it over Target and writes the folder through. So
// the user's file is the old one or the new one at every moment, and stays
// as it was after any failure. A replacement that is not committed removes
// its new file.
//
// A killed program leaves its new file behind: every replacement first
// removes those of its target that no running program holds.
class TFileReplacement {
public:
  explicit TFileReplacement(const TFileName& Target, TLinkAtTarget Link = TLinkAtTarget::FOLLOW,
                            TNewFileAccess Access = TNewFileAccess::AS_TARGET);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Makes the new file and opens it alone for reading and writing, as File.
  // The reason when it cannot be made.
  TResult<void> Create();
  // The new file, after Create.
  TFile& File();
  // Before Commit: the new file of Create for a writer that keeps it open as
  // its own (a project made in it), which holds it from here; the writer
  // closes it before Commit, which takes whatever file is under the new
  // file's name then (a project may have rebuilt its file there).
  std::unique_ptr<TFile> TakeFileToWrite();
  // The new file's name (empty before Create).
  const TFileName& Path() const { return MPath; }

  // Writes the new file through to the device now, raising EFileError as
  // TFile::Sync does; Commit then does not again.
  void Sync();
  // Puts the new file in Target's place as the class says, on the terms of
  // Agreed. The reason when that fails (a file that Agreed does not let it
  // take: Agreed.Refuses it): the new file is then removed, or, where it
  // took Target's place (Replaced) and only the folder could not be written
  // through, stays there and may not survive a power cut. Written, where
  // given, receives the new file as it was right before the rename, once it
  // took Target's place (else none): its record, and the digest of its
  // bytes read back through File, a mebibyte a read.
  // Precondition (fatal), with Written: the new file was not taken to write
  // (TakeFileToWrite).
  TResult<void> Commit(const TAgreedTarget& Agreed = {},
                       TUnconfirmed Unconfirmed = TUnconfirmed::FAILURE,
                       std::optional<TWrittenFile>* Written = nullptr);
  // Whether the new file took Target's place (also when Commit then failed).
  bool Replaced() const;
  // After Commit: the new file of Create, still held alone, once it took
  // Target's place (else null): a caller that keeps the file from other
  // programs takes it over without a moment in which the name is free.
  std::unique_ptr<TFile> TakePlacedFile();

  // Text with the new file's name replaced by Target's as the caller gave
  // it: the user knows the file chosen, never the one written beside it.
  std::string Named(const std::string& Text) const;

private:
  TFileName MChosen; // the name as it was given
  std::unique_ptr<Platform::TReplacement> MReplacement;
  TFileName MPath;
  std::unique_ptr<TFile> MFile;
};

// The file that a replacement of FileName that follows links replaces:
// FileName, or where its symbolic links lead.
TFileName ReplacedFileName(const TFileName& FileName);

// Replaces the contents of FileName as a whole with Contents, through a
// TFileReplacement committed on the terms of Agreed. The reason when that
// fails; a replacement that the system did not confirm on the disk counts as
// written (TUnconfirmed::ACCEPTED).
TResult<void> ReplaceFileContents(const TFileName& FileName, const std::string& Contents,
                                  TLinkAtTarget Link = TLinkAtTarget::FOLLOW,
                                  TNewFileAccess Access = TNewFileAccess::AS_TARGET,
                                  const TAgreedTarget& Agreed = {});

} // namespace FileUtils
