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

// Why the file system refused a question or a change: the system's error
// number, which the functions below hand back instead of leaving it in errno.
class TFileError {
public:
  TFileError() = default;
  explicit TFileError(int Code) : MCode(Code) {}
  // errno as it stands.
  static TFileError Last();

  int Code() const { return MCode; }
  // No room left on the disk, or the user's quota used up.
  bool IsDiskFull() const;
  // Another holder's sharing forbids it.
  bool IsSharingViolation() const;
  // The system's text of it; "Unknown error." where there is no number.
  std::string Text() const;

private:
  int MCode = 0;
};

// Whether a file or folder of that full path exists.
bool FileExists(const TFileName& FileName);
// Whether the name's folder exists; true for a name without a folder.
bool PathExists(const TFileName& FileName);
// Whether the existing file could be opened with Mode and Share right now.
// Creates nothing.
bool CanOpenFile(const TFileName& FileName, int Mode, int Share);
// The same, with the reason in Reason when not.
bool CanOpenFile(const TFileName& FileName, int Mode, int Share, TFileError& Reason);
// True for a missing file; else whether it can be opened alone for reading
// and writing.
bool CanOverwriteFile(const TFileName& FileName);

// A file kept open while the hold lives, until Release; each kind of hold
// below says how it holds.
class TFileHold {
public:
  TFileHold(const TFileHold&) = delete;
  TFileHold& operator=(const TFileHold&) = delete;
  void Release();
  // Whether FileName names the file held now.
  bool Holds(const TFileName& FileName) const;

protected:
  TFileHold() = default;
  ~TFileHold();
  // Keeps the descriptor Fd (-1: none); whether something is held.
  bool Keep(int Fd);

private:
  int MFd = -1;
};

// Asks CanOverwriteFile's question of an existing file and keeps the answer
// true while it lives: the file stays open alone for reading and writing, so
// no other holder (another editor's lock) gets in until Release.
class TOverwriteHold : public TFileHold {
public:
  // Holds FileName, letting go of what was held before; false when it is
  // missing, read-only or held by another.
  bool Hold(const TFileName& FileName);
};
std::int64_t FileSize(const TFileName& FileName);
// Whether a new file can be made in the folder of FileName right now (a
// work file's name is made there and removed again); the reason in Reason
// when not.
bool CanCreateFileIn(const TFileName& FileName, TFileError& Reason);
// Whether this process may change the file: it is not read-only and the
// system would let it be opened for writing. Holders are not asked.
bool MayWriteFile(const TFileName& FileName);

// Read-only is a file without write permission; clearing gives its owner
// write permission. A missing file raises EFileUtilsError.
void ClearReadOnlyAttribute(const TFileName& FileName);
bool IsFileReadOnly(const TFileName& FileName);
// There is no hidden attribute: does nothing, but a missing file raises.
void SetHiddenAttribute(const TFileName& FileName);
// Sets or clears read-only as the two above do, without raising: false when
// the file is missing or cannot be changed.
bool SetFileReadOnly(const TFileName& FileName, bool ReadOnly);

// Replaces the file's contents as a whole: a reader sees the old contents or
// the new ones, never a part, and an existing file keeps its permissions.
// False with the reason in Reason (a full disk: IsDiskFull).
bool ReplaceFileContents(const TFileName& FileName, const std::string& Contents,
                         TFileError& Reason);

// True when the file is gone afterwards; false when it stays (for instance
// while a TFile holds it open).
bool DeleteFile(const TFileName& FileName);

// The user's local application-data and documents folders; the name is
// empty, the folder ends in "/".
TFileName GetLocalAppDataFolder();
// The system's folder of temporary files, never the current folder; the
// name is empty.
TFileName GetTemporaryFolder();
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
class TDeletionHold : public TFileHold {
public:
  // Holds FileName, letting go of what was held before; false (errno set)
  // when it cannot be held.
  bool Hold(const TFileName& FileName);
};

// Work files are named "Temp#<number>.~TRPRJ": the first free such name in
// the folder of FileName, and whether Name (without a folder) is one.
TFileName GetFreeWorkFileName(const TFileName& FileName);
bool IsWorkFileName(const std::string& Name);

// The one maker of work copies: CopyFile for the work copy of a user's file.
// The destination is made private (mode 0600), exclusively and never through
// a symbolic link, since the temporary folder may be open to other users.
// With Hold, the destination is held from its creation on (a failed copy
// lets it go). With Reason, a destination that cannot be made or held fails
// the copy as well, and Reason tells why a copy failed (EIO where the system
// gave no number).
bool CopyToWorkFile(const TFileName& Source, const TFileName& Destination,
                    Memory::TShared<Progress::TProgress> Progress, TDeletionHold* Hold = nullptr,
                    TFileError* Reason = nullptr);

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

// Creates the name's folder and every missing folder above it.
void CreateDirectory(const TFileName& FileName);

std::string Int64ToString(std::int64_t Value);

} // namespace FileUtils
