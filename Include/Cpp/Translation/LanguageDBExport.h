#pragma once

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/Translation/TranslationProject.h"

namespace Translation::LanguageDBExport {

// Writes the language database of Project to Dest: the source texts under the
// default language's code, then each language ticked for export in the
// project's order, every value under its key ("#Form", "#Form:Component$C",
// "#Form:Component$H", the text's ID, "!Message$T", "!Message$M"). A value is
// exported only when its source text is not empty; a language without its
// own text has the source text. Links are followed one step.
//
// True when the file was written. A project that cannot make a database
// (nothing to export, version numbers out of range, more than 255 languages
// or 65535 strings, keys that two items share, 2 GB or more) gives false and
// touches no file; so does a disk that cannot take it, or a file call that
// fails (never an exception). The new file is written beside Dest and
// replaces it only when it is complete, so a failed export leaves an old
// file at Dest as it was. Precondition (fatal): Dest can be overwritten
// (FileUtils::CanOverwriteFile).
bool ExportLanguageDB(const TTranslationProject& Project, const FileUtils::TFileName& Dest);
// The same, telling why it failed: TSaveFailure::REFUSED with the reason for
// a project that cannot make a database; else as a save tells a file's
// failure. Agreed says what the new file may replace at Dest (the caller's
// hold on the file there, which keeps other editors out of it until the new
// file stands in its place): a file that it does not let the export take
// stays (TSaveFailure::TARGET_APPEARED). Terms that name a hold, or a new
// file only, drop the precondition above.
TSaveResult ExportLanguageDB(const TTranslationProject& Project, const FileUtils::TFileName& Dest,
                             const FileUtils::TAgreedTarget& Agreed);

} // namespace Translation::LanguageDBExport
