/*
 * Finds the user's standard folders on a Unix-like system (temporary, home, local application
 * data, documents, current) from the XDG environment variables, the user-dirs.dirs file and the
 * password database, and ends each returned folder in a slash. It also lists a folder's entries,
 * follows a symbolic link, and recovers the case in which each part of a path is stored. Failures
 * are reported by a false result.
 */
#include "Platform/System/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// An empty Folder becomes "/"; "/tmp" becomes "/tmp/", and "/tmp/" is left as it is.
std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

// Whether two names are equal but for the case of ASCII letters: casing is
// ASCII-only throughout.
bool SameIgnoringCase(const std::string& First, const std::string& Second) {
  // Names of different lengths never match; bytes outside ASCII letters must be equal.
  if (First.size() != Second.size())
    return false;
  for (std::size_t Index = 0; Index < First.size(); ++Index) {
    char A = First[Index], B = Second[Index];
    if (A >= 'a' && A <= 'z')
      A = static_cast<char>(A - 'a' + 'A');
    if (B >= 'a' && B <= 'z')
      B = static_cast<char>(B - 'a' + 'A');
    if (A != B)
      return false;
  }
  return true;
}

bool IsFolder(const std::string& Path) {
  struct stat Status {};
  return stat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

// An environment variable's value when it is an absolute path; the XDG rules
// ignore relative ones.
std::string AbsoluteVariable(const char* Name) {
  const char* Value = std::getenv(Name);
  if (Value == nullptr || Value[0] != '/')
    return std::string();
  return Value;
}

// Creates Folder and every missing folder above it, privately.
bool CreatePrivateFolders(const std::string& Folder) {
  // Makes each prefix ending before a slash, from the second character on. For "/a/b/" it tries
  // "/a" and then "/a/b", and stops there because that slash is the last character. EEXIST is
  // accepted for parts that already stand.
  for (std::string::size_type Slash = Folder.find('/', 1);; Slash = Folder.find('/', Slash + 1)) {
    const std::string Part = Slash == std::string::npos ? Folder : Folder.substr(0, Slash);
    if (!Part.empty() && mkdir(Part.c_str(), 0700) == -1 && errno != EEXIST)
      return false;
    if (Slash == std::string::npos || Slash + 1 >= Folder.size())
      break;
  }
  // mkdir also reports EEXIST where a file stands at Folder, so only this check tells a folder
  // from anything else there.
  if (!IsFolder(Folder)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a double-quoted
// path, absolute or starting with $HOME. Empty when absent or malformed.
std::string ReadDocumentsEntry(const std::string& File, const std::string& Home) {
  std::ifstream Stream(File);
  std::string Line, Result;
  const std::string Key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(Stream, Line)) {
    // Leading spaces and tabs are skipped; lines with other keys are ignored.
    std::string::size_type At = Line.find_first_not_of(" \t");
    if (At == std::string::npos || Line.compare(At, Key.size(), Key) != 0)
      continue;
    At += Key.size();
    if (At >= Line.size() || Line[At] != '"')
      continue;
    std::string Value;
    bool Closed = false;
    for (++At; At < Line.size(); ++At) {
      // A backslash takes the next character as it is; a backslash at the end of the line is kept
      // itself.
      if (Line[At] == '\\' && At + 1 < Line.size()) {
        Value += Line[++At];
      } else if (Line[At] == '"') {
        Closed = true;
        break;
      } else {
        Value += Line[At];
      }
    }
    // A value whose quote is never closed is dropped, and an earlier value stands.
    if (!Closed)
      continue;
    // "$HOME" counts only as a whole first part. "$HOME/Docs" becomes Home + "/Docs", while
    // "$HOMEDIR" stays and is then dropped for not being absolute.
    if (Value.compare(0, 5, "$HOME") == 0 && (Value.size() == 5 || Value[5] == '/'))
      Value = Home + Value.substr(5);
    if (!Value.empty() && Value[0] == '/')
      Result = Value; // the last assignment holds, as in the shell
  }
  return Result;
}

} // namespace

std::string GetTemporaryFolder() {
  // The first of these that is absolute and names an existing folder wins.
  for (const char* Name : {"TMP", "TEMP", "TMPDIR"}) {
    const std::string Value = AbsoluteVariable(Name);
    if (!Value.empty() && IsFolder(Value))
      return WithSlash(Value);
  }
  return "/tmp/";
}

bool GetHomeFolder(std::string& Folder) {
  std::string Home = AbsoluteVariable("HOME");
  if (Home.empty()) {
    // sysconf gives -1 where no limit is known; 16384 bytes are used then.
    long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> Buffer(Size > 0 ? static_cast<size_t>(Size) : 16384);
    struct passwd Entry {};
    struct passwd* Found = nullptr;
    const int Error = getpwuid_r(getuid(), &Entry, Buffer.data(), Buffer.size(), &Found);
    // getpwuid_r returns 0 with Found null when the user has no entry, so ENOENT is reported then.
    if (Found == nullptr || Found->pw_dir == nullptr || Found->pw_dir[0] != '/') {
      errno = Error != 0 ? Error : ENOENT;
      return false;
    }
    Home = Found->pw_dir;
  }
  Folder = WithSlash(Home);
  return true;
}

bool GetLocalAppDataFolder(std::string& Folder) {
  Folder.clear();
  std::string Data = AbsoluteVariable("XDG_DATA_HOME");
  if (Data.empty()) {
    std::string Home;
    if (!GetHomeFolder(Home))
      return false;
    // Home ends in a slash, so this gives "<home>/.local/share".
    Data = Home + ".local/share";
  }
  Folder = WithSlash(Data);
  // Folder keeps the path even when creating it fails.
  return CreatePrivateFolders(Folder);
}

bool GetDocumentsFolder(std::string& Folder) {
  std::string Home;
  if (!GetHomeFolder(Home))
    return false;
  std::string Config = AbsoluteVariable("XDG_CONFIG_HOME");
  Config = Config.empty() ? Home + ".config/" : WithSlash(Config);
  std::string Documents =
      ReadDocumentsEntry(Config + "user-dirs.dirs", Home.substr(0, Home.size() - 1));
  if (Documents.empty())
    Documents = AbsoluteVariable("XDG_DOCUMENTS_DIR");
  // Falls back on home where no entry names an existing folder, so the result is true whenever
  // home is found.
  Folder = !Documents.empty() && IsFolder(Documents) ? WithSlash(Documents) : Home;
  return true;
}

bool GetCurrentFolder(std::string& Folder) {
  // A path is at most 4095 bytes; one that is longer names no file here.
  std::string Current(4096, '\0');
  if (getcwd(Current.data(), Current.size()) == nullptr)
    return false;
  // getcwd ends the path with a NUL; the bytes after it are cut.
  Current.resize(Current.find('\0'));
  Folder = WithSlash(Current);
  return true;
}

bool FindStoredPath(const std::string& FullPath, std::string& Found) {
  Found.clear();
  // Starts after the leading slash, so FullPath must be absolute. Each part is looked up under the
  // stored path built so far. For "/Tmp/a", where the entry is stored as "tmp", Found becomes
  // "/tmp/a".
  std::size_t Start = 1;
  while (Start < FullPath.size()) {
    std::size_t End = FullPath.find('/', Start);
    if (End == std::string::npos)
      End = FullPath.size();
    const std::string Part = FullPath.substr(Start, End - Start);
    const std::string Folder = Found.empty() ? "/" : Found;
    struct stat Info {};
    const std::string Candidate = Found + "/" + Part;
    if (stat(Candidate.c_str(), &Info) != 0)
      return false;
    // The system found it; on a file system that ignores case the entry may
    // be stored in another case than the one given.
    std::string Stored = Part;
    if (DIR* Dir = opendir(Folder.c_str())) {
      bool Exact = false;
      std::string Other;
      while (const dirent* Entry = readdir(Dir)) {
        // An exact entry wins; otherwise the first case-insensitive match is used. Where the
        // folder cannot be opened, the given spelling stays.
        if (Part == Entry->d_name) {
          Exact = true;
          break;
        }
        if (Other.empty() && SameIgnoringCase(Part, Entry->d_name))
          Other = Entry->d_name;
      }
      closedir(Dir);
      if (!Exact && !Other.empty())
        Stored = Other;
    }
    Found += '/';
    Found += Stored;
    Start = End + 1;
  }
  // "/" itself, or an empty path, yields "/".
  if (Found.empty())
    Found.push_back('/');
  return true;
}

bool ListFolder(const std::string& Folder, std::vector<std::string>& Paths) {
  Paths.clear();
  DIR* Dir = opendir(Folder.c_str());
  if (Dir == nullptr)
    return false;
  const std::string Prefix = WithSlash(Folder);
  while (const dirent* Entry = readdir(Dir)) {
    const std::string Name = Entry->d_name;
    // Entries come in readdir's order, without "." and "..".
    if (Name != "." && Name != "..")
      Paths.push_back(Prefix + Name);
  }
  closedir(Dir);
  return true;
}

std::string FollowLink(const std::string& Path) {
  std::error_code Error;
  // A path that is no link, or cannot be examined, comes back unchanged.
  if (!std::filesystem::is_symlink(Path, Error))
    return Path;
  // Every link is resolved and the path normalized; the parts at the end that do not exist are
  // kept as they are written.
  const std::filesystem::path Target = std::filesystem::weakly_canonical(Path, Error);
  return Error ? Path : Target.string();
}

} // namespace Platform
