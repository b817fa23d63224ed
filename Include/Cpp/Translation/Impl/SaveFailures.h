#pragma once

#include <optional>
#include <string>

#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/Translation/TranslationProject.h"

// What the user is told of a save or an export that failed on a file, and
// the one end of every save and export: its new file put in the user's
// file's place.
namespace TranslationImpl {

// The disk-space text for a full disk or quota; else What, with the system's
// text of Reason after it where the system gave a number.
Translation::TSaveFailure FileFailure(const FileUtils::TFileError& Reason, const std::string& What);

// A new file took the place of FileName, the user's file, but the system did
// not confirm that the change is on the disk, for Reason.
Translation::TSaveFailure UnconfirmedReplacement(const std::string& FileName,
                                                 const FileUtils::TFileError& Reason);

// Puts the complete new file of Replacement in the place of Dest, the user's
// file, on the terms of Agreed. Where that fails: a file at Dest that Agreed
// does not let it take stays (TSaveFailure::TARGET_APPEARED); a new file in
// Dest's place that the system did not confirm is UnconfirmedReplacement;
// any other failure names Dest, never the new file beside it. Written as
// for TFileReplacement::Commit.
Translation::TSaveResult
CommitReplacement(FileUtils::TFileReplacement& Replacement, const FileUtils::TFileName& Dest,
                  const FileUtils::TAgreedTarget& Agreed,
                  std::optional<FileUtils::TWrittenFile>* Written = nullptr);

} // namespace TranslationImpl
