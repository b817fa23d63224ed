#pragma once

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"

namespace Translation {
class TTranslationProject;
}

namespace Translation::LanguageDBExport {

// Writes the language database of Project to Dest: the source texts under the
// default language's code, then each language ticked for export in the
// project's order, every value under its key ("#Form", "#Form:Component$C",
// "#Form:Component$H", the text's ID, "!Message$T", "!Message$M"). A value is
// exported only when its source text is not empty; a language without its
// own text has the source text. Links are followed one step.
//
// A project that cannot make a database (nothing to export, version numbers
// out of range, more than 255 languages or 65535 strings, keys that two items
// share, 2 GB or more) gets a warning and no file; so does a disk that cannot
// take it. The new file is written beside Dest and replaces it only when it
// is complete, so a failed export leaves an old file at Dest as it was.
// True when the file was written. Dest must be free to be overwritten, or
// held by Held, the caller's hold that keeps other programs out of it until
// the new file stands in its place.
bool ExportLanguageDB(const TTranslationProject& Project, const FileUtils::TFileName& Dest,
                      const FileUtils::TOverwriteHold* Held = nullptr);

} // namespace Translation::LanguageDBExport
