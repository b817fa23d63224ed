#pragma once

// The one way a command replaces a file that the user chose in a save dialog
// (Save As, Save, every export): what the user agreed to at the name is
// held from the command's first look until the new file stands in its
// place, the new file takes the name only on those terms at one last look
// right before the rename, and a file found there that the user did not
// agree to replace is asked about anew under the command's caption, unless
// the command knows the agreed file's bytes and the file there holds them
// still.

#include <functional>
#include <optional>
#include <string>

#include "Include/Cpp/FileUtils/ContentsDigest.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"

namespace ClassLib {
class TOpenDialog;
}

namespace Glossdesk {

// What a command may do with a file at the name it writes, as the user chose
// it.
enum class TSaveTarget {
  // The project's own file, which this window's lock holds (other editors
  // may not, where the file system takes locks; no lock keeps out a program
  // that renames or writes as it likes): replaced where it is, made anew
  // where it is gone. Given the file as it was opened or last saved, only
  // that one, unchanged, is replaced, as with AGREED_REPLACEMENT.
  LOCKED_OWN_FILE,
  // A file that the user agreed to replace: the project's own, which the
  // window holds no lock on, or one that the save dialog found there. It is
  // held from the command's look at it until the new file stands in its
  // place; where it is gone, the new file is made as at a FREE_NAME. Where
  // the command is given the file as it was at the question, only that one,
  // unchanged, is replaced: another file at the name, or that one written
  // since, brings the question anew. Without it, the file held is replaced
  // only as it was when held.
  AGREED_REPLACEMENT,
  // A name where the save dialog found no file: the new file is placed there
  // only as a new file, and one that appeared there meanwhile brings the
  // question whether to replace it.
  FREE_NAME,
};

// The name a command writes as the user chose it.
struct TChosenTarget {
  TSaveTarget Target = TSaveTarget::AGREED_REPLACEMENT;
  // The file that the user agreed to replace, taken before the question
  // (ClassLib::TOpenDialog::GetChosenFileIdentity), or the project's own
  // file as it was opened or last saved: only that one, unchanged, is
  // replaced.
  std::optional<FileUtils::TFileIdentity> Agreed;
  // With Agreed, what stood at the name itself then: a symbolic link found
  // there that was not (another one, or one where the file stood) is
  // another file, asked about anew, and never written through unasked.
  std::optional<FileUtils::TFileIdentity> AgreedName;
  // Where the agreement is no answer to a save dialog, what it dates from
  // ("it was opened or saved here"): a question asked anew then says what
  // changed since.
  std::string Since;
  // With Agreed, where known, its bytes (the project's own file as this
  // window read it, KnowContents, or wrote it, FileAsWritten): a file found
  // at the name that is not Agreed as it was but holds these same bytes
  // differs only in its record (an attribute, a name, its mode or owner
  // set, or an identical copy put in its place), and is taken as agreed to
  // without a question.
  std::optional<FileUtils::TContentsDigest> AgreedContents;
  // The file held open that may be the one at the name (a window's lock, by
  // which another open of it would be refused): its bytes are read by the
  // holder's own open anew, which its sharing lets in (a read through it
  // could still give the bytes of its open, where the file system checks
  // its cache only at an open).
  const FileUtils::TFile* Open = nullptr;
  // Where known (the project's own file as it was opened or last saved),
  // the folder that the name led to then (TargetFolder), by its device and
  // inode: a name that leads into another folder now (another file system
  // mounted at its path, or the share that was gone from there; the folder
  // renamed and another made in its place) is asked about before anything
  // is written there, and one that cannot be looked at is told with the
  // system's reason. A save dialog's answer has none: the dialog has just
  // looked at the folder.
  std::optional<FileUtils::TFileIdentity> Folder;
};

// What Dialog found at the name it gave: the file the user agreed to
// replace, or a free name.
TChosenTarget ChosenTarget(const ClassLib::TOpenDialog& Dialog);
// The file at FileName as it is now, for a later command that replaces it
// only as it is now (Since as in TChosenTarget), in the folder that its
// name leads to now.
TChosenTarget FileAsItIs(const FileUtils::TFileName& FileName, std::string Since);
// The folder that a file written at FileName goes in, as a replacement that
// follows the symbolic links at the name writes it (ending in "/"):
// FileName's own, or that of the file the links lead to.
std::string TargetFolder(const FileUtils::TFileName& FileName);
// What a command tells of Folder where it cannot be looked at for Reason:
// that the path does not exist where nothing is there, else the folder with
// the system's reason (a share that is no longer connected).
std::string UnreachableFolderText(const std::string& Folder, const FileUtils::TFileError& Reason);
// Why the file at FileName could not be held for replacing (Reason), for
// the line after a command's refusal: empty where that refusal's own text
// tells it (another program holds the file, or it may not be written),
// else what stands there where it is no regular file (a folder), or the
// system's reason.
std::string RefusalReason(const FileUtils::TFileName& FileName,
                          const FileUtils::TFileError& Reason);
// Gives Chosen the bytes of Open where that is Chosen.Agreed, unchanged from
// before their reading to after it (one reading of the whole file): the
// file that this window read, held by its lock.
void KnowContents(TChosenTarget& Chosen, FileUtils::TFile& Open);
// The file that a command wrote at FileName, as it was right before it took
// the name (Written, with its bytes), for a later command that replaces it
// only as it was written (Since as in TChosenTarget): what another program
// did to it after the rename, however soon, is asked about. A symbolic link
// at the name that the command wrote through is the one agreed to while it
// leads to that file; the folder, the one it was written in.
TChosenTarget FileAsWritten(const FileUtils::TFileName& FileName, std::string Since,
                            const FileUtils::TWrittenFile& Written);

// How a command's writing of its new file ended.
enum class TWriteAttempt {
  WRITTEN,
  // Told by the command.
  FAILED,
  // The new file did not take the name: the file there is none that the
  // terms let it replace (TAgreedTarget::Refuses).
  OTHER_FILE,
};

// How a command replaces a user's file.
struct TReplacingCommand {
  // The caption of the question asked anew.
  std::string Caption;
  // A read-only file is made writable first, as deleting it would have
  // done, and read-only again where the command does not replace it;
  // otherwise it is refused as one that cannot be held.
  bool MakesReadOnlyWritable = false;
  // Tells the user that the file at the name cannot be held, for the
  // system's Reason (another program holds it, it may not be written, it is
  // a folder: RefusalReason).
  std::function<void(const FileUtils::TFileError& Reason)> TellRefused;
  // Writes the new file and commits it on the terms given; tells its own
  // failures.
  std::function<TWriteAttempt(const FileUtils::TAgreedTarget& Terms)> Write;
};

// How the replacement of a user's file ended.
enum class TReplaceResult {
  WRITTEN,
  // The file at the name is held by another program (told), or the user
  // would not replace the file found there when asked anew, nor write into
  // another folder found at the name's folder's path.
  NOT_REPLACED,
  // Told; nothing new stays, an earlier file is as it was.
  FAILED,
};

// Writes FileName through Command as Chosen allows: the one operation of
// every command that replaces a file the user chose. Each attempt looks at
// the name, holds the file found there and writes the new file on terms
// that let it replace only that file, as it was when held (only a new file
// where none was). Where the file there is not the one the user agreed to,
// at the first look or at the last one before the rename, the user is asked
// under Command.Caption whether to replace the file there now, saying what
// changed where Chosen.Since tells since when: Yes writes again over that
// one, No keeps it; where no file is there any more, the new file goes there
// as at a free name. Where Chosen knows the agreed file's bytes, a file
// there (no new symbolic link) of their size that holds them, read once at
// that look by an open of its own, is written over unasked as it is now; a
// few times at most, after which a record that changed once more is asked
// about. Where Chosen knows the folder that the name led to, each attempt
// first looks at the folder it leads to now: another one, at the first look
// or the last, is asked about under Command.Caption (Yes makes it the
// agreed one; No writes nothing), and one that cannot be looked at is told
// (FAILED).
TReplaceResult ReplaceAgreedFile(const FileUtils::TFileName& FileName, TChosenTarget Chosen,
                                 const TReplacingCommand& Command);

} // namespace Glossdesk
