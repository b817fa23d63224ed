// The project file commands that need no window: the checks before a file is
// opened, the work copies, the save over the user's file, and the remembered
// folders of the file dialogs.
#include "Glossdesk/Forms/ProjectFiles.h"

#include "Platform/ClassLib/Dialogs.h"

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Registry.h"

namespace Glossdesk {

namespace {

std::string LastDirKey() {
  return GlobalsModule->RegistryKey->GetKey() + "Last Dir";
}

// The error box of a project or translator's file found corrupt on reading,
// with Reason, the reading's message.
void ShowCorruptFile(const std::string& Reason) {
  ShowErrorMessage(
      "Could not open the file because it was corrupt. It contained the following error:\n" +
          Reason,
      "Corrupt file");
}

} // namespace

void ShowDiskFullError() {
  ShowWarningMessage(Translation::TSaveFailure::DISK_FULL_TEXT, "Operation failed");
}

FileUtils::TFileName GetTempFolder() {
  // Never the current folder: a work copy must not land wherever the editor
  // was started.
  return FileUtils::GetTemporaryFolder();
}

void LoadInitialDirDialog(ClassLib::TOpenDialog* Dialog, const std::string& Name) {
  TRACK("LoadInitialDirDialog");
  ClassLib::TRegistry Registry;
  std::string Folder;
  if (Registry.OpenKeyReadOnly(LastDirKey()) && Registry.ValueExists(Name))
    Folder = Registry.ReadString(Name);
  if (!FileUtils::FolderExists(Folder))
    Folder = FileUtils::GetMyDocumentsFolder().GetFolder();
  Dialog->SetInitialDir(Folder);
}

void SaveInitialDirDialog(const std::string& Name) {
  TRACK("SaveInitialDirDialog");
  std::string Folder;
  if (!FileUtils::GetCurrentFolder(Folder))
    return;
  // Kept as the folder was always written: without its closing "/".
  if (Folder.size() > 1)
    Folder.pop_back();
  RunTellingSettingsFailure([&] {
    ClassLib::TRegistry Registry;
    Registry.OpenKeyForWriting(LastDirKey());
    Registry.WriteString(Name, Folder);
  });
}

void RemoveLeftoverWorkCopies() {
  TRACK("RemoveLeftoverWorkCopies");
  // Only what is certainly a work copy goes: its name, and a project file's
  // signature or nothing but the zeros of the copy's size reservation (a
  // copy killed before its first byte). A user's own file under such a name
  // stays, and so does an empty one, which may be another editor's, made and
  // not yet held.
  FileUtils::RemoveLeftoverWorkFiles(GetTempFolder(), [](const FileUtils::TFileName& File) {
    if (!FileUtils::IsWorkFileName(File.GetNameWithExtension()))
      return false;
    try {
      return Translation::TTranslationProject::IsTranslationProject(File) ||
             FileUtils::HoldsOnlyZeros(File);
    } catch (const std::exception&) {
      // Held by a running editor, or gone meanwhile.
      return false;
    }
  });
}

bool CanOpenTranslationProject(const FileUtils::TFileName& FileName) {
  TRACK("CanOpenTranslationProject");
  const std::string F = FileName.GetFileName();
  if (!FileUtils::FileExists(FileName)) {
    ShowErrorMessage("Cannot find the file '" + F + "'.", OpenCaption);
    return false;
  }
  if (Translation::TTranslationProject::IsTranslationProjectOpen(FileName)) {
    // A file the user may read but not change is no file in use: saying so
    // would send the user looking for a program that is not there.
    if (FileUtils::CanOpenFile(FileName, FileUtils::TFile::OPEN_READ,
                               FileUtils::TFile::SHARE_READ_WRITE) &&
        !FileUtils::CanOpenFile(FileName, FileUtils::TFile::OPEN_WRITE,
                                FileUtils::TFile::SHARE_READ_WRITE))
      ShowErrorMessage("The file '" + F +
                           "' cannot be opened because you do not have permission to change it.",
                       OpenCaption);
    else
      ShowErrorMessage("The file '" + F +
                           "' cannot be opened because it is in use by another program.",
                       OpenCaption);
    return false;
  }
  if (!Translation::TTranslationProject::IsTranslationProject(FileName)) {
    ShowErrorMessage("The file '" + F + "' is not a Calmora Translation Project.", OpenCaption);
    return false;
  }
  const std::string Corrupted =
      "The translation project '" + F + "' has been corrupted and cannot be used.";
  if (Translation::TTranslationProject::GetFileState(FileName) == Translation::INVALID) {
    ShowErrorMessage(Corrupted, OpenCaption);
    return false;
  }
  if (!Translation::TTranslationProject::CompatibleTranslationProjectVersion(FileName)) {
    ShowErrorMessage(
        "The translation project '" + F +
            "' is not compatible with this version of the program.\nYou must upgrade to "
            "a newer version of the program to be able to use this file.",
        OpenCaption);
    return false;
  }
  if (!Translation::TTranslationProject::VerifyCheckSum(FileName)) {
    ShowErrorMessage(Corrupted, OpenCaption);
    return false;
  }
  return true;
}

std::optional<FileUtils::TFileName> MakeWorkTranslationProject(const FileUtils::TFileName& FileName,
                                                               FileUtils::TDeletionHold& Hold) {
  TRACK("MakeWorkTranslationProject", FileName.GetFileName());
  if (!CanOpenTranslationProject(FileName))
    return std::nullopt;
  return MakeWorkCopy(FileName, {}, Hold, OpenCaption);
}

std::optional<FileUtils::TFileName> MakeWorkCopy(const FileUtils::TFileName& FileName,
                                                 Memory::TShared<Progress::TProgress> Progress,
                                                 FileUtils::TDeletionHold& Hold,
                                                 const std::string& Caption) {
  const FileUtils::TFileName Folder = GetTempFolder();
  const FileUtils::TResult<FileUtils::TFileName> Copied =
      FileUtils::CopyToWorkFile(FileName, Folder, Progress, Hold);
  if (Copied)
    return *Copied;
  const FileUtils::TFileError& Reason = Copied.Reason();
  if (Reason.IsDiskFull())
    ShowDiskFullError();
  else
    ShowErrorMessage("Could not make a work copy of '" + FileName.GetFileName() + "' in '" +
                         Folder.GetFolder() + "'.\n" + Reason.Text(),
                     Caption);
  return std::nullopt;
}

std::unique_ptr<Translation::TTranslationProject>
ReadWorkCopy(const FileUtils::TFileName& WorkFileName, const FileUtils::TFileName& FileName,
             const std::string& Caption) {
  try {
    return std::make_unique<Translation::TTranslationProject>(WorkFileName);
  } catch (const Translation::EInvalidFile& E) {
    ShowCorruptFile(FileUtils::NamingUsersFile(E.what(), WorkFileName, FileName));
  } catch (const std::exception& E) {
    // Reading the work copy failed (a disk error, no memory): the user is
    // told, and the editor goes on with what it had.
    ShowErrorMessage("Could not open the file '" + FileName.GetFileName() + "'.\n" +
                         FileUtils::NamingUsersFile(E.what(), WorkFileName, FileName),
                     Caption);
  }
  return nullptr;
}

std::unique_ptr<Translation::TTranslationProject>
OpenTranslationProject(const FileUtils::TFileName& FileName) {
  TRACK("OpenTranslationProject", FileName.GetFileName());
  // Held until the project holds it.
  FileUtils::TDeletionHold Hold;
  const std::optional<FileUtils::TFileName> Work = MakeWorkTranslationProject(FileName, Hold);
  if (!Work)
    return nullptr;
  auto Project = ReadWorkCopy(*Work, FileName, OpenCaption);
  if (Project) {
    Project->SetFileName(FileName);
    return Project;
  }
  Hold.Release();
  FileUtils::DeleteFile(*Work);
  return nullptr;
}

std::unique_ptr<Translation::TTranslationProject>
NewTranslationProject(const std::string& DefaultLanguage) {
  TRACK("NewTranslationProject");
  const FileUtils::TFileName Folder = GetTempFolder();
  const char* const Caption = "New Translation Project";
  // The work file is made here, under a name that no other editor can take
  // meanwhile, and handed to the project open: so it is removed only when
  // it is this editor's own.
  const FileUtils::TResult<FileUtils::TFileName> Work = FileUtils::CreateWorkFile(Folder);
  if (!Work) {
    ShowErrorMessage("Could not create the translation project in '" + Folder.GetFolder() + "'.\n" +
                         Work.Reason().Text(),
                     Caption);
    return nullptr;
  }
  try {
    return std::make_unique<Translation::TTranslationProject>(
        std::make_unique<FileUtils::TFile>(*Work, FileUtils::TFile::OPEN_READ_WRITE,
                                           FileUtils::TFile::SHARE_NONE),
        DefaultLanguage);
  } catch (const Translation::EOutOfDiskSpace&) {
    FileUtils::DeleteFile(*Work);
    // There are no drives: the folder stands where the drive was named.
    ShowErrorMessage("Could not create translation project because there was not enough free disk "
                     "space on drive \"" +
                         Folder.GetFolder() + "\".",
                     Caption);
  } catch (const std::exception& E) {
    FileUtils::DeleteFile(*Work);
    ShowErrorMessage("Could not create the translation project in '" + Folder.GetFolder() + "'.\n" +
                         E.what(),
                     Caption);
  }
  return nullptr;
}

namespace {

// Where an attempt of a save failed.
enum class TSaveFailedAt {
  // The file at the name could not be held for overwriting.
  OVERWRITE,
  // The new file could not be written or put in its place (Failure).
  WRITE,
};

// The one box of an attempt of a save at the user's FileName that failed At
// a step: where the file there could not be held, for Refused, the system's
// reason unless that is one that the box's own text names (another program
// holds it, or it may not be written); a Failure of the writing with its
// reason named as the user knows the files: the disk-space warning for a
// full disk, an unconfirmed replacement's own text, else the file's failure
// with the reason.
void ShowSaveFailure(const FileUtils::TFileName& FileName, TSaveFailedAt At,
                     const Translation::TSaveFailure& Failure = {},
                     const FileUtils::TFileError& Refused = {}) {
  const std::string Name = FileName.GetFileName();
  const std::string Reason =
      At == TSaveFailedAt::OVERWRITE ? RefusalReason(FileName, Refused) : std::string();
  if (At == TSaveFailedAt::OVERWRITE && Reason.empty())
    ShowErrorMessage("Was not able to overwrite the file '" + Name +
                         "'.\nCheck that it is not in use by another program, or that it is not "
                         "located in a network folder you don't have write access to.",
                     SaveCaption);
  else if (At == TSaveFailedAt::OVERWRITE)
    ShowErrorMessage("Was not able to overwrite '" + Name + "'.\n" + Reason, SaveCaption);
  else if (Failure.Kind == Translation::TSaveFailure::DISK_FULL)
    ShowDiskFullError();
  else if (Failure.Kind == Translation::TSaveFailure::NOT_CONFIRMED)
    ShowErrorMessage(Failure.Reason, SaveCaption);
  else
    ShowErrorMessage("Was not able to write the file '" + Name + "'.\n" + Failure.Reason,
                     SaveCaption);
}

// Writes the project's copy over FileName on Terms, the save's part of
// ReplaceAgreedFile. NewLock and Written as for SaveTranslationProject.
TWriteAttempt WriteProjectCopy(Translation::TTranslationProject& Project,
                               const FileUtils::TFileName& FileName,
                               const FileUtils::TAgreedTarget& Terms,
                               std::unique_ptr<FileUtils::TFile>* NewLock,
                               std::optional<FileUtils::TWrittenFile>* Written) {
  // The new file is written beside the target: a folder that takes no new
  // file is told with the system's reason, not as a full disk.
  if (const FileUtils::TResult<void> Creatable = FileUtils::CanCreateFileIn(FileName); !Creatable) {
    ShowSaveFailure(FileName, TSaveFailedAt::WRITE,
                    {Translation::TSaveFailure::FILE_ERROR, Creatable.Reason().Text(), {}});
    return TWriteAttempt::FAILED;
  }
  // The user knows the project by the file chosen, not by its work copy,
  // which a failed save may have replaced by a fresh one.
  const FileUtils::TFileName Work = Project.GetWorkingFileName();
  auto Named = [&](const std::string& Text) {
    return FileUtils::NamingUsersFile(FileUtils::NamingUsersFile(Text, Work, FileName),
                                      Project.GetWorkingFileName(), FileName);
  };
  try {
    // The copy replaces the target in one step: the user's file is the old
    // one or the new one at every moment, and held at every moment.
    std::unique_ptr<FileUtils::TFile> Placed;
    std::optional<FileUtils::TWrittenFile> Record;
    const Translation::TSaveResult Copied =
        Project.Copy(FileName, Placed, Terms, Written != nullptr ? &Record : nullptr);
    if (NewLock != nullptr && Placed)
      *NewLock = std::move(Placed);
    if (Written != nullptr && Record)
      *Written = std::move(Record);
    if (!Copied) {
      Translation::TSaveFailure Failure = Copied.Reason();
      if (Failure.Kind == Translation::TSaveFailure::TARGET_APPEARED)
        return TWriteAttempt::OTHER_FILE;
      if (Failure.Kind != Translation::TSaveFailure::NOT_CONFIRMED)
        Failure.Reason = Named(Failure.Reason);
      ShowSaveFailure(FileName, TSaveFailedAt::WRITE, Failure);
      return TWriteAttempt::FAILED;
    }
    Project.SetFileName(FileName);
    Project.ClearModified();
  } catch (const std::exception& E) {
    ShowSaveFailure(FileName, TSaveFailedAt::WRITE,
                    {Translation::TSaveFailure::FILE_ERROR, Named(E.what()), {}});
    return TWriteAttempt::FAILED;
  }
  return TWriteAttempt::WRITTEN;
}

} // namespace

bool SaveTranslationProject(Translation::TTranslationProject& Project,
                            const FileUtils::TFileName& FileName, TChosenTarget Chosen,
                            std::unique_ptr<FileUtils::TFile>* NewLock,
                            std::optional<FileUtils::TWrittenFile>* Written) {
  TRACK("SaveTranslationProject", FileName.GetFileName());
  // The folder that the save writes in, where the name's links lead: one
  // that cannot be reached (a share no longer connected) is told so, with
  // the system's reason.
  const std::string Folder = TargetFolder(FileName);
  if (const FileUtils::TResult<FileUtils::TFileIdentity> There =
          FileUtils::GetFolderIdentity(Folder);
      !There) {
    ShowErrorMessage(UnreachableFolderText(Folder, There.Reason()), SaveCaption);
    return false;
  }
  const TReplacingCommand Save{SaveCaption,
                               // A read-only project file stays as it is.
                               false,
                               [&](const FileUtils::TFileError& Refused) {
                                 ShowSaveFailure(FileName, TSaveFailedAt::OVERWRITE, {}, Refused);
                               },
                               [&](const FileUtils::TAgreedTarget& Terms) {
                                 return WriteProjectCopy(Project, FileName, Terms, NewLock,
                                                         Written);
                               }};
  return ReplaceAgreedFile(FileName, std::move(Chosen), Save) == TReplaceResult::WRITTEN;
}

bool TryFileName(const std::string& Name, FileUtils::TFileName& FileName) {
  try {
    FileName = FileUtils::TFileName(Name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ChosenFileName(const std::string& Name, const std::string& Caption,
                    FileUtils::TFileName& FileName) {
  if (TryFileName(Name, FileName))
    return true;
  ShowErrorMessage("'" + Name + "' is not a valid file name.", Caption);
  return false;
}

} // namespace Glossdesk
