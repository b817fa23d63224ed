#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Glossdesk/Forms/AgreedReplacement.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"

namespace Translation {
class TTranslationProject;
}

// The main window's import and export commands as far as they need no
// window: each works on the project and the chosen file, tells the user of
// every failure in a message box, and reports its progress through Progress,
// which the window follows with its progress form. The window asks for the
// file, shows its busy display around the call and puts the tree in step.
namespace Glossdesk {

using TSharedProgress = Memory::TShared<Progress::TProgress>;

// How an export ended: every export replaces the user's file through
// ReplaceAgreedFile.
using TExportResult = TReplaceResult;

// ---- Language database and translator's files.

// Writes the language database of Project to FileName. An existing file is
// replaced only by a complete new one. FAILED covers what the database
// export refuses (told with the command's caption) or cannot write (told as
// a translator's file's failure is). Chosen is what the save dialog found
// at the name (ChosenTarget): another file found there instead of the one
// the user agreed to, up to the last look before the rename, or that one
// written since, or a file where the name was free, is asked about anew.
// A read-only file is made writable for the export.
TExportResult ExportLanguageDBFile(const Translation::TTranslationProject& Project,
                                   const FileUtils::TFileName& FileName, TSharedProgress Progress,
                                   const TChosenTarget& Chosen = {});

// Whether the project has the identifier that a translator's file carries
// back; the warning of the command when not.
bool CanExportTranslatorsFile(const Translation::TTranslationProject& Project);

// Writes the translator's file of Project for Language (a further language
// of the project) to FileName, replacing an existing file only by a complete
// new one. A full disk gets the disk-space warning, any other failure the
// system's reason. Chosen as for ExportLanguageDBFile.
TExportResult ExportTranslatorsFileTo(const std::string& Language,
                                      const Translation::TTranslationProject& Project,
                                      const FileUtils::TFileName& FileName,
                                      TSharedProgress Progress, const TChosenTarget& Chosen = {});

// The checks of a translator's file before it is read, in order; the first
// that fails shows its error box and gives false.
bool CanOpenTranslatorsFile(const FileUtils::TFileName& FileName);

// Takes the translations of the returned translator's file FileName into
// Project. The file is checked, copied to a work copy and read as a whole,
// and its identifier and versions are compared with the project's, before
// the project is touched; a file found wrong on the way changes nothing. A
// file older than what the project holds is imported only when the user
// says so. True when the file was imported; false after a box (or the
// user's No), when the file dialog is to show again. The work copy is gone
// afterwards.
bool ImportTranslatorsFileFrom(Translation::TTranslationProject& Project,
                               const FileUtils::TFileName& FileName, TSharedProgress Progress);

// ---- Form imports.

// Imports the form files in the given order. A file that gives no form gets
// a warning naming it, and the next file follows; for every form imported
// Placed is called with its identifier at once, so the tree can follow.
// Components added go into NewComponents.
void ImportFormFiles(Translation::TTranslationProject& Project,
                     std::set<std::string>& NewComponents, const std::vector<std::string>& Files,
                     TSharedProgress Progress,
                     const std::function<void(const std::string& FormID)>& Placed);

// Imports one form made of the components that the files (two or more)
// share; its identifier, or the empty string after the import's warning.
std::string ImportCommonFormFiles(Translation::TTranslationProject& Project,
                                  std::set<std::string>& NewComponents,
                                  const std::vector<std::string>& Files, TSharedProgress Progress);

// ---- Exclude lists: text files of component identifiers, one a line.

// The exclude list of Form: each component's identifier as stored, followed
// by CR LF, in the form's order.
std::string MakeExcludeList(Translation::TConstFormPointer Form);

// Writes the exclude list of Form to FileName, replacing an existing file
// only by a complete new one. Chosen as for ExportLanguageDBFile.
TExportResult WriteExcludeList(const FileUtils::TFileName& FileName,
                               Translation::TConstFormPointer Form,
                               const TChosenTarget& Chosen = {});

// Erases from Form each component whose identifier a line of FileName holds
// (trimmed, without regard to case); lines that match none are passed over.
// False after a warning when the file cannot be read; nothing is erased then.
bool ImportExcludeList(const FileUtils::TFileName& FileName, Translation::TFormPointer Form,
                       TSharedProgress Progress);

} // namespace Glossdesk
