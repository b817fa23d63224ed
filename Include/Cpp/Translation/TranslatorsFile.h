#pragma once

#include <string>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/Translation/TranslationProject.h"

namespace Translation {
class TTranslationProject;
}

// The translator's file: a two-language copy of a project (the source texts
// and one language to translate into) that goes to a human translator, and
// the return of the translator's work into the project. Items are found in a
// returned file by their string IDs: forms and components without regard to
// case, texts and messages exactly.
namespace Translation::TranslatorsFile {

// Writes a translator's file of Project for Language to Dest: every form,
// component, text list, text, message list, message and image in the
// project's order, with the source values and versions, the values, notes
// and versions of Language, and the links between the items. The file
// carries the project's identifier, label, comment, Version, Back Version
// and test file.
//
// True when the file is complete. False when the disk has no room for it or
// a file call fails (never an exception); nothing new is then left at Dest,
// and a file that was there stays as it was: the new file is written beside
// it and replaces it only when complete. Preconditions (fatal): Dest can be
// overwritten; Language is a code of two characters other than the project's
// default language.
bool ExportTranslatorsFile(const std::string& Language, const TTranslationProject& Project,
                           const FileUtils::TFileName& Dest);
// The same, telling why it failed (the disk-space text only for a full disk).
// Agreed says what the new file may replace at Dest, as for
// LanguageDBExport::ExportLanguageDB.
TSaveResult ExportTranslatorsFile(const std::string& Language, const TTranslationProject& Project,
                                  const FileUtils::TFileName& Dest,
                                  const FileUtils::TAgreedTarget& Agreed);

// False when an item of the returned file holds a lower version of its
// second language than the same item of the project: the file is older than
// what the project has received already. Items that only one side holds are
// passed over. Changes nothing. Precondition (fatal): both carry the same
// identifier.
bool ValidateTranslatorsFile(TTranslationProject& TranslationProject,
                             const TTranslationProject& TranslatorsFile);

// Takes the second language's values, notes and versions of every item of
// the returned file into the item of the project with the same ID, adding
// the language to the project when it lacks it. Nothing else of the file is
// read, and no item is created or deleted. Precondition (fatal): both carry
// the same identifier.
void ImportTranslatorsFile(TTranslationProject& TranslationProject,
                           const TTranslationProject& TranslatorsFile);

} // namespace Translation::TranslatorsFile
