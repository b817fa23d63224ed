#pragma once

// The project file commands that need no window: the checks before a file is
// opened, the work copies, the save over the user's file, and the remembered
// folders of the file dialogs.

#include <memory>
#include <optional>
#include <string>

#include "Glossdesk/Forms/AgreedReplacement.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"

namespace ClassLib {
class TOpenDialog;
}

namespace Glossdesk {

// The captions of the boxes of opening and of saving a project.
inline constexpr const char* OpenCaption = "Open Translation Project";
inline constexpr const char* SaveCaption = "Save Translation Project";

// Makes FileName from a name as the user gave it (typed, dropped, chosen, on
// the reopen list); false when that is no valid file name.
bool TryFileName(const std::string& Name, FileUtils::TFileName& FileName);
// As TryFileName, for a name the user gave a command: when it is no valid
// file name, the user is told so in a box with the command's Caption.
bool ChosenFileName(const std::string& Name, const std::string& Caption,
                    FileUtils::TFileName& FileName);
// The one disk-space warning of the file commands.
void ShowDiskFullError();
// The temporary folder of the work copies; the name is empty.
FileUtils::TFileName GetTempFolder();
// Sets the dialog's initial folder to the one remembered under Name, else to
// the documents folder.
void LoadInitialDirDialog(ClassLib::TOpenDialog* Dialog, const std::string& Name);
// Remembers the current folder (the chosen file's) under Name.
void SaveInitialDirDialog(const std::string& Name);
// Copies FileName to a new work copy in the temporary folder, a private
// file named by the file library's one namer and held by Hold from its
// making; its name, or none after a box under Caption (the disk-space
// warning for a full disk) when it cannot.
std::optional<FileUtils::TFileName> MakeWorkCopy(const FileUtils::TFileName& FileName,
                                                 Memory::TShared<Progress::TProgress> Progress,
                                                 FileUtils::TDeletionHold& Hold,
                                                 const std::string& Caption);
// The project read from WorkFileName, the work copy of the user's FileName;
// null after a box under Caption when the reading fails. The box names
// FileName where the reading named the work copy, which the user never chose.
std::unique_ptr<Translation::TTranslationProject>
ReadWorkCopy(const FileUtils::TFileName& WorkFileName, const FileUtils::TFileName& FileName,
             const std::string& Caption);
// Removes the work copies in the temporary folder that an editor which ended
// without closing its project left behind: this user's regular files named
// as work copies, that no running editor holds, and that carry a project
// file's signature or hold nothing but zeros (a copy killed after it
// reserved its size). Anything else stays, an empty file too.
void RemoveLeftoverWorkCopies();
// The checks of a file before it is opened, in order; the first that fails
// shows its box and gives false.
bool CanOpenTranslationProject(const FileUtils::TFileName& FileName);
// The checks, then the work copy made as a new private file, held by Hold
// from its making: its name, or none (with a box) when either fails.
std::optional<FileUtils::TFileName> MakeWorkTranslationProject(const FileUtils::TFileName& FileName,
                                                               FileUtils::TDeletionHold& Hold);
// A project on a new work copy of FileName, or null after a box.
std::unique_ptr<Translation::TTranslationProject>
OpenTranslationProject(const FileUtils::TFileName& FileName);
// A new empty project on a new work copy, or null after a box.
std::unique_ptr<Translation::TTranslationProject>
NewTranslationProject(const std::string& DefaultLanguage);
// Writes the project over FileName (created or replaced at once) as Chosen
// allows, through ReplaceAgreedFile: the answer of a save dialog
// (ChosenTarget), or the project's own file as it was opened or last saved
// (FileAsItIs with OwnFileSince and its bytes, KnowContents, or
// FileAsWritten). False after a box when it cannot, or when the user would
// not replace a file found there. NewLock, when given, receives the new
// file, held without sharing from before it took FileName's place, whenever
// it did (also when the save is told as failed after that); Written, when
// given, receives that file as it was right before it took the place, with
// its bytes (FileUtils::TWrittenFile, for FileAsWritten).
bool SaveTranslationProject(Translation::TTranslationProject& Project,
                            const FileUtils::TFileName& FileName, TChosenTarget Chosen,
                            std::unique_ptr<FileUtils::TFile>* NewLock = nullptr,
                            std::optional<FileUtils::TWrittenFile>* Written = nullptr);
// What a question about the project's own file, found changed when it is
// saved over, dates the file it expected from.
inline constexpr const char* OwnFileSince = "it was opened or saved here";

} // namespace Glossdesk
