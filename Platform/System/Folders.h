#pragma once

#include <string>
#include <vector>

// The user's folders as the desktop names them, and the current one; the
// entries of a folder and where a path leads. Every folder is returned with
// a trailing "/".
namespace Platform {

// The first of TMP, TEMP and TMPDIR that names an existing folder by an
// absolute path, else /tmp/. Never the current folder.
std::string GetTemporaryFolder();

// The user's home folder: HOME when it is absolute, else the password entry.
// False (errno set) when there is none.
bool GetHomeFolder(std::string& Folder);

// Local application data: XDG_DATA_HOME when absolute, else ~/.local/share.
// Missing folders are created (mode 0700). False with errno when that fails;
// Folder is then the folder that could not be made, or empty where no home
// folder is known.
bool GetLocalAppDataFolder(std::string& Folder);

// Documents: the XDG documents folder (user-dirs.dirs of the XDG
// configuration folder, else the XDG_DOCUMENTS_DIR variable) when it exists,
// else the home folder.
bool GetDocumentsFolder(std::string& Folder);

// The current folder. False (errno set) when the system cannot tell it, or
// its path is longer than a path may be.
bool GetCurrentFolder(std::string& Folder);

// FullPath, an absolute path without "." and ".." and without repeated or
// trailing slashes, with each part in the case its folder stores it in: on a
// file system that ignores case the part found may be written otherwise than
// the one given. False when a part does not exist (a symbolic link counts
// as its target).
bool FindStoredPath(const std::string& FullPath, std::string& Found);

// The paths of Folder's entries, "." and ".." left out, each Folder (with a
// "/" added when it has none) followed by the entry's name, in the order the
// system lists them. An entry that cannot be read ends the list. False
// (errno set) when the folder cannot be opened.
bool ListFolder(const std::string& Folder, std::vector<std::string>& Paths);

// The file a symbolic link at Path stands for: its target, every link along
// the way followed, as an absolute path without "." and "..". Path itself
// when it is no symbolic link or its target does not exist.
std::string FollowLink(const std::string& Path);

} // namespace Platform
