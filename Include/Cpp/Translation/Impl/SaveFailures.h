#pragma once

#include <string>

#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/TranslationProject.h"

// What the user is told of a save or an export that failed on a file.
namespace TranslationImpl {

// The disk-space text for a full disk or quota; else What, with the system's
// text of Reason after it where the system gave a number.
Translation::TSaveFailure FileFailure(const FileUtils::TFileError& Reason, const std::string& What);

// A new file took the place of FileName, the user's file, but the system did
// not confirm that the change is on the disk, for Reason.
Translation::TSaveFailure UnconfirmedReplacement(const std::string& FileName,
                                                 const FileUtils::TFileError& Reason);

} // namespace TranslationImpl
