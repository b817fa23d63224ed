#pragma once

#include <functional>
#include <string>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"

// The program's work files: their one namer, the work copies of the user's
// files, and the removal of what a killed program left.
namespace FileUtils {

// The one namer of work files: makes a new empty work file, as
// CreateNewFile makes one (private, exclusive, never through a link), in the
// folder of FileName, named "Temp#<number>.~TRPRJ" with the first number
// whose name is free (nothing there, not even a link). The name is taken by
// that creation alone: one that another program takes between the look and
// the creation gives the next number, so two programs that look at once never
// share a name. FileName's own name plays no part, however long it is.
// Whatever it names, IsWorkFileName knows. The new file's name, or the
// system's reason (ENAMETOOLONG for a folder that no work file's name fits
// in).
TResult<TFileName> CreateWorkFile(const TFileName& FileName);
// Whether Name (without a folder) is one that CreateWorkFile gives.
bool IsWorkFileName(const std::string& Name);

// Whether a new file can be made in the folder of FileName right now (a
// work file's name is made there and removed again); the reason when not
// (ENAMETOOLONG for a folder that no work file's name fits in).
TResult<void> CanCreateFileIn(const TFileName& FileName);

// The one maker of work copies: Source copied to a new work file that
// CreateWorkFile makes in Folder (of which only the folder counts): private,
// exclusive and never through a link, since the temporary folder may be open
// to other users.
// Hold holds it from its creation on. The work copy's name; every failure of
// the system gives its reason (EIO where the system gave no number), and
// leaves no work file and no hold behind.
TResult<TFileName> CopyToWorkFile(const TFileName& Source, const TFileName& Folder,
                                  Memory::TShared<Progress::TProgress> Progress,
                                  TDeletionHold& Hold);

// Whether the file holds bytes and every one of them is zero: all that a
// copy that reserved its size and was killed before its first byte arrived
// leaves. False for an empty file and for one that cannot be read.
bool HoldsOnlyZeros(const TFileName& FileName);

// Removes from Folder the work files of programs that ended without
// removing them: this user's regular files (no links) that IsWorkFile takes
// for certain as such, and that no running program holds. Where holders
// cannot be asked (a file system without locks) nothing goes.
void RemoveLeftoverWorkFiles(const TFileName& Folder,
                             const std::function<bool(const TFileName& File)>& IsWorkFile);

} // namespace FileUtils
