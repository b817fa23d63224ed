#pragma once

#include <memory>
#include <string>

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
  // Where Held holds Target without keeping others from it
  // (TOverwriteHeld::UNENFORCED): Commit with ALWAYS replaces only that file,
  // as it was when held. Another file found in its place, or that one
  // written since, fails Commit with a reason that AlreadyExists, and stays;
  // where none is, the new file goes there as with ONLY_NEW. Held must hold
  // its file until Commit.
  void ReplaceOnly(const TOverwriteHold& Held);
  // Puts the new file in Target's place as the class says. The reason when
  // that fails: the new file is then removed, or, where it took Target's
  // place (Replaced) and only the folder could not be written through, stays
  // there and may not survive a power cut.
  TResult<void> Commit(TReplace How = TReplace::ALWAYS,
                       TUnconfirmed Unconfirmed = TUnconfirmed::FAILURE);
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
// TFileReplacement. The reason when that fails; a replacement that the
// system did not confirm on the disk counts as written
// (TUnconfirmed::ACCEPTED).
TResult<void> ReplaceFileContents(const TFileName& FileName, const std::string& Contents,
                                  TLinkAtTarget Link = TLinkAtTarget::FOLLOW,
                                  TNewFileAccess Access = TNewFileAccess::AS_TARGET);

} // namespace FileUtils
