#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"
#include "Platform/System/FileIdentity.h"

// Questions to the file system about files and folders, and changes to them.
// Open and sharing modes are those of TFile. Work files, holds and the
// replacement of a file have a room of their own (WorkFiles/).
namespace FileUtils {

DECLARE_EXCEPTION_CLASS(EFileUtilsError, "FileUtils::EFileUtilsError");

// Whether a file or folder of that full path exists.
bool FileExists(const TFileName& FileName);
// Whether anything is at the name itself: a symbolic link counts, whatever
// it points at.
bool NameExists(const TFileName& FileName);
// Whether the name's folder exists; true for a name without a folder.
bool PathExists(const TFileName& FileName);
// Whether Folder, written with or without its closing "/", is an existing
// folder (a symbolic link followed). Any text may be asked: "" is none.
bool FolderExists(const std::string& Folder);
// Whether the name (a symbolic link followed) stands for a regular file, not
// a folder, a device or a pipe.
bool IsRegularFile(const TFileName& FileName);
// Whether the existing file could be opened with Mode and Share right now,
// and the reason when not. Creates nothing.
TResult<void> CanOpenFile(const TFileName& FileName, TOpenMode Mode, TShareMode Share);
// True for a missing file; else whether it can be opened alone for reading
// and writing.
bool CanOverwriteFile(const TFileName& FileName);
std::int64_t FileSize(const TFileName& FileName);
// Whether this process may change the file: it is not read-only and the
// system would let it be opened for writing; the reason when not (EACCES
// for a read-only file). Holders are not asked.
TResult<void> MayWriteFile(const TFileName& FileName);
// Which file stands at the name (a symbolic link followed) now, as a question
// about it is put to the user; none where nothing is there.
using TFileIdentity = Platform::TFileIdentity;
std::optional<TFileIdentity> GetFileIdentity(const TFileName& FileName);
// The same for what stands at the name itself, a symbolic link taken as
// itself.
std::optional<TFileIdentity> GetNameIdentity(const TFileName& FileName);
// Which folder Folder (written with its closing "/"; "" is the current one)
// is now, its symbolic links followed: of the identity only the device and
// the inode tell one folder from another, as the rest changes with every
// file made in it. The reason where it cannot be looked at: nothing there
// (IsMissing), a share that is no longer connected (ENOTCONN), no folder.
TResult<TFileIdentity> GetFolderIdentity(const std::string& Folder);

// What stands at a name itself, a symbolic link not followed.
enum class TNameKind { NOTHING, REGULAR_FILE, FOLDER, SYMBOLIC_LINK, PIPE, DEVICE, SOCKET };
// NOTHING where no entry has the name; the reason where the name cannot be
// examined (a folder on the way that may not be searched, or is no folder).
TResult<TNameKind> GetNameKind(const TFileName& FileName);

// Read-only is a file without write permission; clearing gives its owner
// write permission. A missing file raises EFileUtilsError.
void ClearReadOnlyAttribute(const TFileName& FileName);
bool IsFileReadOnly(const TFileName& FileName);
// There is no hidden attribute: does nothing, but a missing file raises.
void SetHiddenAttribute(const TFileName& FileName);
// Sets or clears read-only as the two above do, without raising: false when
// the file is missing or cannot be changed.
bool SetFileReadOnly(const TFileName& FileName, bool ReadOnly);

// Creates an empty file where nothing is at the name (else a reason that
// AlreadyExists), readable and writable by its owner only and never through
// a symbolic link: the program's own files, which the temporary folder or a
// shared folder may show to other users. Else the reason.
TResult<void> CreateNewFile(const TFileName& FileName);
// Renames From to To, replacing what is at To at once; else the reason.
TResult<void> RenameFile(const TFileName& From, const TFileName& To);
// True when the file is gone afterwards; false when it stays (for instance
// while a TFile holds it open).
bool DeleteFile(const TFileName& FileName);
// DeleteFile with the system's reason where the file stays.
TResult<void> TryDeleteFile(const TFileName& FileName);

// The user's local application-data and documents folders; the name is
// empty, the folder ends in "/".
TFileName GetLocalAppDataFolder();
// The system's folder of temporary files, never the current folder; the
// name is empty.
TFileName GetTemporaryFolder();
TFileName GetMyDocumentsFolder();
// The folder the process stands in, ending in "/". False (errno set) when
// the system cannot tell it.
bool GetCurrentFolder(std::string& Folder);
// The folder of the program's own path as the first command-line argument
// gives it (made absolute against the current folder); the name is empty.
// A program started by a bare name, found along PATH, has no folder there:
// then the folder of its executable.
TFileName GetProgramFolder();

// Copies every byte of Source into Destination, an empty file, with the
// progress of a copy: the size is reserved first, so a full disk fails
// before anything is copied. The reason when the system refuses (a full
// disk: IsDiskFull; EIO where it gave no number); Destination then holds
// what arrived.
TResult<void> CopyWholeFile(TFile& Source, TFile& Destination,
                            Memory::TShared<Progress::TProgress> Progress);
// Copies Source to the new file Destination (CopyWholeFile). The reason when
// the destination cannot take the size or the copy breaks off; a failed copy
// leaves no destination behind.
TResult<void> CopyFile(const TFileName& Source, const TFileName& Destination,
                       Memory::TShared<Progress::TProgress> Progress);

// Creates the name's folder and every missing folder above it; a failure
// raises EFileUtilsError with the system's number.
void CreateDirectory(const TFileName& FileName);
// Creates the name's folder where there is none, its parent being there,
// readable and writable by its owner only. Done when the folder is there
// afterwards, whoever made it and with whatever mode; else the reason.
TResult<void> CreatePrivateFolder(const TFileName& FileName);

// Text, telling of the file Hidden (a work copy, a new file written beside
// the user's), with every mention of it naming UsersFile instead: the name
// the user chose, never one the user has not seen.
std::string NamingUsersFile(std::string Text, const TFileName& Hidden, const TFileName& UsersFile);

std::string Int64ToString(std::int64_t Value);

} // namespace FileUtils
