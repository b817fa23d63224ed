#pragma once

#include <string>

// The user's folders as the desktop names them. Every folder is returned with
// a trailing "/".
namespace Platform {

// The first of TMP, TEMP and TMPDIR that names an existing folder by an
// absolute path, else /tmp/. Never the current folder.
std::string GetTemporaryFolder();

// The user's home folder: HOME when it is absolute, else the password entry.
// False (errno set) when there is none.
bool GetHomeFolder(std::string& Folder);

// Local application data: XDG_DATA_HOME when absolute, else ~/.local/share.
// Missing folders are created (mode 0700). False with errno when that fails.
bool GetLocalAppDataFolder(std::string& Folder);

// Documents: the XDG documents folder (user-dirs.dirs of the XDG
// configuration folder, else the XDG_DOCUMENTS_DIR variable) when it exists,
// else the home folder.
bool GetDocumentsFolder(std::string& Folder);

} // namespace Platform
