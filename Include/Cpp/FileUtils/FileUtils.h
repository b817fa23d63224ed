#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"

// Questions to the file system about files and folders, and changes to them.
// Open and sharing modes are those of TFile.
namespace FileUtils {

DECLARE_EXCEPTION_CLASS(EFileUtilsError, "FileUtils::EFileUtilsError");

// Whether a file or folder of that full path exists.
bool FileExists(const TFileName& FileName);
// Whether the name's folder exists; true for a name without a folder.
bool PathExists(const TFileName& FileName);
// Whether the existing file could be opened with Mode and Share right now.
// Creates nothing.
bool CanOpenFile(const TFileName& FileName, int Mode, int Share);
// True for a missing file; else whether it can be opened alone for reading
// and writing.
bool CanOverwriteFile(const TFileName& FileName);

// Asks CanOverwriteFile's question of an existing file and keeps the answer
// true while it lives: the file stays open alone for reading and writing, so
// no other holder (another editor's lock) gets in until Release.
class TOverwriteHold {
public:
  TOverwriteHold() = default;
  ~TOverwriteHold();
  TOverwriteHold(const TOverwriteHold&) = delete;
  TOverwriteHold& operator=(const TOverwriteHold&) = delete;

  // Holds FileName, letting go of what was held before; false when it is
  // missing, read-only or held by another.
  bool Hold(const TFileName& FileName);
  void Release();

private:
  int MFd = -1;
};
std::int64_t FileSize(const TFileName& FileName);

// Read-only is a file without write permission; clearing gives its owner
// write permission. A missing file raises EFileUtilsError.
void ClearReadOnlyAttribute(const TFileName& FileName);
bool IsFileReadOnly(const TFileName& FileName);
// There is no hidden attribute: does nothing, but a missing file raises.
void SetHiddenAttribute(const TFileName& FileName);

// True when the file is gone afterwards; false when it stays (for instance
// while a TFile holds it open).
bool DeleteFile(const TFileName& FileName);

// The user's local application-data and documents folders; the name is
// empty, the folder ends in "/".
TFileName GetLocalAppDataFolder();
TFileName GetMyDocumentsFolder();
// The folder of the program's own path as the first command-line argument
// gives it (made absolute against the current folder); the name is empty.
// A program started by a bare name, found along PATH, has no folder there:
// then the folder of its executable.
TFileName GetProgramFolder();

// Copies Source to the new file Destination (CopyFileData). False, with the
// reason in errno, when the destination cannot take the size (a full disk:
// ENOSPC or EDQUOT) or the copy breaks off; a failed copy leaves no
// destination behind.
bool CopyFile(const TFileName& Source, const TFileName& Destination,
              Memory::TShared<Progress::TProgress> Progress);

// Keeps a file from being deleted while it lives, without reading or
// writing it and letting every open in. A work copy is held so from its
// making until the project on it has opened it: a starting editor removes
// the work copies that no running editor holds.
class TDeletionHold {
public:
  TDeletionHold() = default;
  ~TDeletionHold();
  TDeletionHold(const TDeletionHold&) = delete;
  TDeletionHold& operator=(const TDeletionHold&) = delete;

  // Holds FileName, letting go of what was held before; false (errno set)
  // when it cannot be held.
  bool Hold(const TFileName& FileName);
  void Release();

private:
  int MFd = -1;
};

// The same for the work copy of a user's project: the destination is made
// private (mode 0600), exclusively and never through a symbolic link, since
// the temporary folder may be open to other users. With Hold, the
// destination is held from its creation on (a failed copy lets it go).
bool CopyToWorkFile(const TFileName& Source, const TFileName& Destination,
                    Memory::TShared<Progress::TProgress> Progress, TDeletionHold* Hold = nullptr);

// Removes from Folder the work files of programs that ended without
// removing them: this user's regular files (no links) that IsWorkFile takes
// for certain as such, and that no running program holds. Where holders
// cannot be asked (a file system without locks) nothing goes.
void RemoveLeftoverWorkFiles(const TFileName& Folder,
                             const std::function<bool(const TFileName& File)>& IsWorkFile);

// Creates the name's folder and every missing folder above it.
void CreateDirectory(const TFileName& FileName);

std::string Int64ToString(std::int64_t Value);

} // namespace FileUtils
