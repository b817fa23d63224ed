// The one operation of replacing a file that the user chose: the look at the
// name, the hold, the terms given to the writer and the question asked anew.
#include "Glossdesk/Forms/AgreedReplacement.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Dialogs.h"

namespace Glossdesk {

namespace {

// How one attempt ended.
enum class TAttempt {
  WRITTEN,
  FAILED,
  // The file at the name cannot be held: told.
  REFUSED,
  // Not the file that the user agreed to replace, as it was then.
  OTHER_FILE,
  // A symbolic link stands at the name that did not then (IsNewLink).
  NEW_LINK,
  // The name leads into another folder than the one the command knows
  // (TChosenTarget::Folder).
  OTHER_FOLDER,
};

bool SameFile(const std::optional<FileUtils::TFileIdentity>& Found,
              const FileUtils::TFileIdentity& File) {
  return Found && Found->Device == File.Device && Found->Inode == File.Inode;
}

// A read-only file at the name made writable for a command, and read-only
// again where the command does not replace it, as long as it is that file
// (another program's file found there instead stays as it is).
class TWritableForNow {
public:
  explicit TWritableForNow(const FileUtils::TFileName& FileName) : MFileName(FileName) {}
  ~TWritableForNow() {
    if (MMade && !MKept && SameFile(FileUtils::GetFileIdentity(MFileName), *MMade))
      FileUtils::SetFileReadOnly(MFileName, true);
  }
  TWritableForNow(const TWritableForNow&) = delete;
  TWritableForNow& operator=(const TWritableForNow&) = delete;

  // Whether the file at the name is read-only (false where none is).
  bool IsReadOnly() const {
    try {
      return FileUtils::IsFileReadOnly(MFileName);
    } catch (const std::exception&) {
      // Gone since the look: nothing to make writable.
      return false;
    }
  }
  // Makes the file writable; the file as that left it, or none where it
  // could not.
  std::optional<FileUtils::TFileIdentity> Make() {
    if (!FileUtils::SetFileReadOnly(MFileName, false))
      return std::nullopt;
    MMade = FileUtils::GetFileIdentity(MFileName);
    return MMade;
  }
  // The command replaced the file: nothing to put back.
  void Keep() { MKept = true; }

private:
  FileUtils::TFileName MFileName;
  std::optional<FileUtils::TFileIdentity> MMade;
  bool MKept = false;
};

// Whether the file at FileName is the one that the user agreed to replace,
// as it was at the question (Agreed); where Hold holds the file at the name,
// as it was when held: what came after that is the last look's to find.
bool IsAgreedFile(const FileUtils::TFileName& FileName, const FileUtils::TFileIdentity& Agreed,
                  const FileUtils::TOverwriteHold& Hold) {
  if (Hold.Holds(FileName))
    return Hold.HeldAs() == Agreed;
  return FileUtils::GetFileIdentity(FileName) == Agreed;
}

// Whether a symbolic link stands at FileName that did not when the user
// agreed to replace the file there (Chosen): the file it leads to is none
// that the user chose.
bool IsNewLink(const FileUtils::TFileName& FileName, const TChosenTarget& Chosen) {
  if (!Chosen.Agreed)
    return false;
  const FileUtils::TResult<FileUtils::TNameKind> Kind = FileUtils::GetNameKind(FileName);
  return Kind && *Kind == FileUtils::TNameKind::SYMBOLIC_LINK &&
         FileUtils::GetNameIdentity(FileName) != Chosen.AgreedName;
}

// Where Chosen knows the folder that the name led to: OTHER_FOLDER where
// the name leads into another one now, FAILED (told under Caption) where the
// folder it leads to cannot be looked at; none where it is that folder
// still.
std::optional<TAttempt> FolderMoved(const FileUtils::TFileName& FileName,
                                    const TChosenTarget& Chosen, const std::string& Caption) {
  if (!Chosen.Folder)
    return std::nullopt;
  const std::string Folder = TargetFolder(FileName);
  const FileUtils::TResult<FileUtils::TFileIdentity> Now = FileUtils::GetFolderIdentity(Folder);
  if (!Now) {
    ShowErrorMessage(UnreachableFolderText(Folder, Now.Reason()), Caption);
    return TAttempt::FAILED;
  }
  if (SameFile(*Now, *Chosen.Folder))
    return std::nullopt;
  return TAttempt::OTHER_FOLDER;
}

// One attempt of ReplaceAgreedFile: the look at the folder and at the name,
// the hold, the terms, the writing.
TAttempt ReplaceOnce(const FileUtils::TFileName& FileName, const TChosenTarget& Chosen,
                     const TReplacingCommand& Command) {
  // A share that went away leaves its mount point behind, a bare folder of
  // the local disk: nothing is written there, nor into a folder put in the
  // place of a renamed one, unasked.
  if (const std::optional<TAttempt> Moved = FolderMoved(FileName, Chosen, Command.Caption))
    return *Moved;
  // From this look on, until the new file, held from before its rename,
  // stands in its place, the file at the name is held: else another editor
  // could open it meanwhile and later save its own project over this one.
  // The new file replaces the old one by a rename, which asks only the
  // folder: the old file's own permission is asked by the hold.
  FileUtils::TOverwriteHold Hold;
  TWritableForNow Writable(FileName);
  FileUtils::TAgreedTarget Terms;
  // Up to the last look before the rename.
  Terms.Folder = Chosen.Folder;
  if (IsNewLink(FileName, Chosen))
    return TAttempt::NEW_LINK;
  // A name that the dialog found free is taken only while it stays free: a
  // file there now is not the one the user chose.
  if (Chosen.Target == TSaveTarget::FREE_NAME || !FileUtils::FileExists(FileName)) {
    Terms.How = FileUtils::TReplace::ONLY_NEW;
  } else if (Chosen.Target == TSaveTarget::LOCKED_OWN_FILE) {
    // The window's own lock is no reason against saving over its file.
    if (const FileUtils::TResult<void> May = FileUtils::MayWriteFile(FileName); !May) {
      Command.TellRefused(May.Reason());
      return TAttempt::REFUSED;
    }
    // The lock keeps other editors out, not a program that renames its own
    // file onto the name or writes this one in place: the file is replaced
    // only as it was opened or last saved, up to the last look before the
    // rename. The lock keeps it open meanwhile, as a hold would.
    if (Chosen.Agreed) {
      if (FileUtils::GetFileIdentity(FileName) != Chosen.Agreed)
        return TAttempt::OTHER_FILE;
      Terms.Kept = Chosen.Agreed;
    }
  } else {
    std::optional<FileUtils::TFileIdentity> Agreed = Chosen.Agreed;
    if (Command.MakesReadOnlyWritable && Writable.IsReadOnly()) {
      // The command's own change of the file's mode is none that the user
      // did not agree to: the agreement goes over to the file as the change
      // leaves it, once that was the agreed one.
      if (Agreed && FileUtils::GetFileIdentity(FileName) != Agreed)
        return TAttempt::OTHER_FILE;
      if (const std::optional<FileUtils::TFileIdentity> Made = Writable.Make(); Made && Agreed)
        Agreed = Made;
    }
    const bool Held = Hold.Hold(FileName) != FileUtils::TOverwriteHeld::NOT;
    const bool Exists = FileUtils::FileExists(FileName);
    // The user's Yes was about the file there at the question, as it was
    // then.
    if (Agreed && Exists && !IsAgreedFile(FileName, *Agreed, Hold))
      return TAttempt::OTHER_FILE;
    if (Held) {
      // Replaced only as it is now, whether the hold keeps others out or
      // not: a program that takes no locks may write it or put another file
      // in its place at any moment.
      Terms.Held = &Hold;
    } else if (!Exists) {
      // Gone since the look: the name is free.
      Terms.How = FileUtils::TReplace::ONLY_NEW;
    } else {
      Command.TellRefused(Hold.Refused());
      return TAttempt::REFUSED;
    }
  }
  switch (Command.Write(Terms)) {
  case TWriteAttempt::WRITTEN:
    Writable.Keep();
    return TAttempt::WRITTEN;
  case TWriteAttempt::FAILED:
    return TAttempt::FAILED;
  case TWriteAttempt::OTHER_FILE:
    break;
  }
  // The last look may have found another folder there: that is what the
  // user is asked about, not the file.
  if (const std::optional<TAttempt> Moved = FolderMoved(FileName, Chosen, Command.Caption))
    return *Moved;
  return TAttempt::OTHER_FILE;
}

// What a reading of the file found at a name, where the agreed file's
// bytes are known.
enum class TReading {
  // None was made, or it found other bytes (or another size, or nothing it
  // could read).
  NONE,
  // The agreed file's bytes.
  SAME,
  // Nothing sure: the file changed while it was read.
  CHANGING,
};

// Where Chosen knows the agreed file's bytes and the file at FileName now
// holds them (read once by an open of its own, where that file stays as it
// is through the reading; only where its size is theirs): Chosen becomes
// that file as it is now, and SAME. Only its record changed, which no
// question is about. CHANGING where the file there changed while it was
// read. A symbolic link put at the name is not read through: the question
// names it.
TReading TakeIfSameContents(const FileUtils::TFileName& FileName, TChosenTarget& Chosen) {
  if (!Chosen.Agreed || !Chosen.AgreedContents || IsNewLink(FileName, Chosen))
    return TReading::NONE;
  const std::optional<FileUtils::TFileIdentity> Now = FileUtils::GetFileIdentity(FileName);
  if (!Now || *Now == *Chosen.Agreed || Now->Size != Chosen.AgreedContents->Size)
    return TReading::NONE;
  // A link there now is the one the user agreed to (a project opened
  // through it): only that one is followed.
  const FileUtils::TResult<FileUtils::TNameKind> Kind = FileUtils::GetNameKind(FileName);
  const FileUtils::TLinkAtName Link = Kind && *Kind == FileUtils::TNameKind::SYMBOLIC_LINK
                                          ? FileUtils::TLinkAtName::FOLLOW
                                          : FileUtils::TLinkAtName::REFUSE;
  const std::optional<FileUtils::TContentsDigest> Read =
      FileUtils::DigestContentsAt(FileName, *Now, Chosen.Open, Link);
  if (!Read)
    return FileUtils::GetFileIdentity(FileName) != Now ? TReading::CHANGING : TReading::NONE;
  if (*Read != *Chosen.AgreedContents)
    return TReading::NONE;
  // An identical copy put in the window's own file's place is not the one
  // its lock holds: it is held as any agreed file.
  if (!SameFile(Now, *Chosen.Agreed))
    Chosen.Target = TSaveTarget::AGREED_REPLACEMENT;
  Chosen.Agreed = Now;
  return TReading::SAME;
}

// What the user said of a file found at a name after another question.
enum class TReplaceAnswer {
  // Replace it: Agreed is that file.
  REPLACE,
  // Keep it.
  KEEP,
  // No file is there any more: nothing was asked.
  GONE,
};

// Whether Now is the file that Was agreed to, written since.
bool WrittenInPlace(const TChosenTarget& Was, const TChosenTarget& Now) {
  return Was.Agreed && SameFile(Now.Agreed, *Was.Agreed);
}

// The question whether to replace what stands at FileName now (Now), where
// the file that the user agreed to (Was) is no longer: as the save dialogs
// ask of a file they find, or, where Was tells since when, saying what
// changed since. A link that was not there is named with where it leads,
// the file that Yes replaces. Last: what the last of the readings that the
// command made, as many as it makes, found of the file at the name, whose
// record changed again since.
std::string QuestionAnew(const FileUtils::TFileName& FileName, const TChosenTarget& Was,
                         const TChosenTarget& Now, bool NewLink, TReading Last) {
  const std::string Name = FileName.GetFileName();
  if (NewLink) {
    const std::string Target = FileUtils::ReplacedFileName(FileName).GetFileName();
    if (Was.Since.empty())
      return Name + " is now a symbolic link to " + Target + ".\nDo you want to replace " + Target +
             "?";
    return "The file '" + Name + "' has been replaced by a symbolic link to '" + Target +
           "' since " + Was.Since + ".\nDo you want to replace '" + Target + "'?";
  }
  if (Was.Since.empty())
    return Name + " already exists.\nDo you want to replace it?";
  if (Last == TReading::SAME && WrittenInPlace(Was, Now))
    return "The file '" + Name + "' has been changed since " + Was.Since +
           ": its record (times, mode or links) kept changing, and its contents were the same "
           "at the last reading.\nDo you want to replace it?";
  if (Last == TReading::CHANGING && WrittenInPlace(Was, Now))
    return "The file '" + Name + "' has been changed since " + Was.Since +
           ", and it kept changing while it was read, so whether its contents changed is not "
           "known.\nDo you want to replace it?";
  return "The file '" + Name +
         (WrittenInPlace(Was, Now) ? "' has changed since "
                                   : "' has been replaced by another file since ") +
         Was.Since + ".\nDo you want to replace it?";
}

// Asks under Caption whether to replace the file now at FileName, where the
// one that Chosen was about is no longer (QuestionAnew, Last as there):
// Chosen receives the file asked about, taken before the question.
TReplaceAnswer AskAgainToReplace(const FileUtils::TFileName& FileName, const std::string& Caption,
                                 TChosenTarget& Chosen, TReading Last) {
  const bool NewLink = IsNewLink(FileName, Chosen);
  const TChosenTarget Was = std::move(Chosen);
  // Asked anew, the question still says what changed since the file was
  // opened or saved, where that was the first one's.
  // Its bytes are none that this window knows.
  Chosen = {TSaveTarget::AGREED_REPLACEMENT,
            FileUtils::GetFileIdentity(FileName),
            FileUtils::GetNameIdentity(FileName),
            Was.Since,
            {},
            nullptr,
            Was.Folder};
  // A link that leads nowhere is asked about all the same: the file that
  // the save would make is none the user chose.
  if (!Chosen.Agreed && !NewLink)
    return TReplaceAnswer::GONE;
  // The window's own file, written in place, is still the one its lock
  // holds.
  if (Was.Target == TSaveTarget::LOCKED_OWN_FILE && !NewLink && WrittenInPlace(Was, Chosen))
    Chosen.Target = TSaveTarget::LOCKED_OWN_FILE;
  if (Utils::ApplicationMessageBox(QuestionAnew(FileName, Was, Chosen, NewLink, Last), Caption,
                                   Utils::MB_YESNO | Utils::MB_ICONWARNING |
                                       Utils::MB_DEFBUTTON2) == Utils::IDYES)
    return TReplaceAnswer::REPLACE;
  return TReplaceAnswer::KEEP;
}

// The question whether to write FileName into Folder, which its name leads
// to now (Now), where the command knew another one (Was.Folder): on another
// file system, as where a share that was mounted there is gone, or another
// folder in the same one's place.
std::string OtherFolderQuestion(const FileUtils::TFileName& FileName, const std::string& Folder,
                                const TChosenTarget& Was, const FileUtils::TFileIdentity& Now) {
  const std::string Name = FileName.GetFileName();
  const std::string What = Now.Device != Was.Folder->Device
                               ? "it is on another file system now (a share that was mounted "
                                 "there may be gone)"
                               : "another folder has taken its place";
  return "The folder '" + Folder + "' is no longer the one that '" + Name + "' was in" +
         (Was.Since.empty() ? std::string() : " when " + Was.Since) + ": " + What +
         ".\nDo you want to save the file in that folder?";
}

// Asks under Caption whether to write FileName into the folder that its name
// leads to now, where Chosen knew another one: true where the user said Yes,
// which makes that folder, as it was at the question, Chosen's; or where no
// folder can be looked at there any more, which the next look tells.
bool AskToWriteInOtherFolder(const FileUtils::TFileName& FileName, const std::string& Caption,
                             TChosenTarget& Chosen) {
  const std::string Folder = TargetFolder(FileName);
  FileUtils::TResult<FileUtils::TFileIdentity> Now = FileUtils::GetFolderIdentity(Folder);
  if (!Now)
    return true;
  if (Utils::ApplicationMessageBox(OtherFolderQuestion(FileName, Folder, Chosen, *Now), Caption,
                                   Utils::MB_YESNO | Utils::MB_ICONWARNING |
                                       Utils::MB_DEFBUTTON2) != Utils::IDYES)
    return false;
  Chosen.Folder = *Now;
  return true;
}

} // namespace

std::string TargetFolder(const FileUtils::TFileName& FileName) {
  return FileUtils::ReplacedFileName(FileName).GetFolder();
}

std::string UnreachableFolderText(const std::string& Folder, const FileUtils::TFileError& Reason) {
  if (Reason.IsMissing())
    return "The path '" + Folder + "' does not exist.";
  return "The folder '" + Folder + "' cannot be reached.\n" + Reason.Text();
}

std::string RefusalReason(const FileUtils::TFileName& FileName,
                          const FileUtils::TFileError& Reason) {
  // A folder there, whatever its open gave: one without write permission
  // is refused as read-only before it is opened.
  if (Reason.IsFolder() || FileUtils::FolderExists(FileName.GetFileName()))
    return "It is a folder, not a file.";
  if (Reason.IsSharingViolation() || Reason.IsAccessDenied())
    return {};
  if (FileUtils::FileExists(FileName) && !FileUtils::IsRegularFile(FileName))
    return "It is not a regular file.";
  return Reason.Text();
}

TChosenTarget ChosenTarget(const ClassLib::TOpenDialog& Dialog) {
  const std::optional<FileUtils::TFileIdentity>& Agreed = Dialog.GetChosenFileIdentity();
  return {Agreed ? TSaveTarget::AGREED_REPLACEMENT : TSaveTarget::FREE_NAME,
          Agreed,
          Dialog.GetChosenNameIdentity(),
          {},
          {},
          nullptr,
          {}};
}

TChosenTarget FileAsItIs(const FileUtils::TFileName& FileName, std::string Since) {
  FileUtils::TResult<FileUtils::TFileIdentity> Folder =
      FileUtils::GetFolderIdentity(TargetFolder(FileName));
  return {TSaveTarget::AGREED_REPLACEMENT,
          FileUtils::GetFileIdentity(FileName),
          FileUtils::GetNameIdentity(FileName),
          std::move(Since),
          {},
          nullptr,
          Folder ? std::optional<FileUtils::TFileIdentity>(*Folder) : std::nullopt};
}

TChosenTarget FileAsWritten(const FileUtils::TFileName& FileName, std::string Since,
                            const FileUtils::TWrittenFile& Written) {
  // What stands at the name itself: the file written, or the link that the
  // command followed to it. A link there that leads elsewhere was put there
  // since, and the next command asks of it.
  std::optional<FileUtils::TFileIdentity> Name = Written.Identity;
  const FileUtils::TResult<FileUtils::TNameKind> Kind = FileUtils::GetNameKind(FileName);
  if (Kind && *Kind == FileUtils::TNameKind::SYMBOLIC_LINK &&
      SameFile(FileUtils::GetFileIdentity(FileName), Written.Identity))
    Name = FileUtils::GetNameIdentity(FileName);
  return {TSaveTarget::AGREED_REPLACEMENT,
          Written.Identity,
          Name,
          std::move(Since),
          Written.Contents,
          nullptr,
          Written.Folder};
}

void KnowContents(TChosenTarget& Chosen, FileUtils::TFile& Open) {
  Chosen.AgreedContents.reset();
  if (Chosen.Agreed)
    Chosen.AgreedContents = FileUtils::DigestContents(Open, *Chosen.Agreed);
}

TReplaceResult ReplaceAgreedFile(const FileUtils::TFileName& FileName, TChosenTarget Chosen,
                                 const TReplacingCommand& Command) {
  TRACK("ReplaceAgreedFile", FileName.GetFileName());
  // A program that changes the record again and again (an attribute set in
  // a loop, a backup making and dropping links) would keep the command
  // reading: after this many readings that found the bytes unchanged, the
  // user is asked instead.
  constexpr int MOST_READINGS = 3;
  int Readings = 0;
  TReading Last = TReading::NONE;
  for (;;) {
    switch (ReplaceOnce(FileName, Chosen, Command)) {
    case TAttempt::WRITTEN:
      return TReplaceResult::WRITTEN;
    case TAttempt::FAILED:
      return TReplaceResult::FAILED;
    case TAttempt::REFUSED:
      return TReplaceResult::NOT_REPLACED;
    case TAttempt::OTHER_FOLDER:
      if (!AskToWriteInOtherFolder(FileName, Command.Caption, Chosen))
        return TReplaceResult::NOT_REPLACED;
      break;
    case TAttempt::OTHER_FILE:
      // Another program changed no more than the agreed file's record: an
      // attribute, a name, its mode, or an identical copy in its place.
      // A reading that the file's changes broke is made again, as many
      // times.
      if (Readings < MOST_READINGS) {
        const TReading Found = TakeIfSameContents(FileName, Chosen);
        if (Found != TReading::NONE) {
          ++Readings;
          Last = Found;
          break;
        }
        Last = TReading::NONE;
      }
      [[fallthrough]];
    case TAttempt::NEW_LINK:
      // Another program put a file there, or in the agreed one's place, or
      // wrote the agreed one, while the command looked or wrote: the user is
      // asked again about the file there now, as the file dialog asks of a
      // file it finds. Where it went meanwhile, the name is free. After the
      // last reading, the question says what it found (a question asked
      // forgets the bytes: none was read since). A folder there is no file
      // to replace, whatever the user would answer: the command tells it as
      // a file that it cannot hold, with what stands there.
      if (FileUtils::FolderExists(FileName.GetFileName())) {
        Command.TellRefused(FileUtils::TFileError(EISDIR));
        return TReplaceResult::NOT_REPLACED;
      }
      switch (AskAgainToReplace(
          FileName, Command.Caption, Chosen,
          Readings == MOST_READINGS && Chosen.AgreedContents ? Last : TReading::NONE)) {
      case TReplaceAnswer::REPLACE:
        break;
      case TReplaceAnswer::KEEP:
        return TReplaceResult::NOT_REPLACED;
      case TReplaceAnswer::GONE:
        Chosen.Target = TSaveTarget::FREE_NAME;
        break;
      }
      break;
    }
  }
}

} // namespace Glossdesk
