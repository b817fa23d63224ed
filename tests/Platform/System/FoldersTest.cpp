/*
 * Tests the Platform folder queries against real folders, files and symbolic links built under a
 * TScratchFolder. The queries cover the temporary, local data, documents and current folders, plus
 * finding stored paths, listing folders and following links. Each test sets the environment
 * variables a query reads through TEnvironmentVariable objects, then compares the returned path
 * strings. Returned folders are expected to end in a slash. Several tests check errno after a
 * failed call, so that call must be the last thing to touch errno before the check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/System/Folders.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"

using namespace Platform;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

TEST(PlatformFolders, TemporaryFolderIsTheFirstUsableOfTmpTempTmpdirElseSlashTmp) {
  TScratchFolder Scratch;
  // A and B both exist, so each case's result depends only on the order of the variables and on
  // which values name a usable absolute folder.
  const std::string A = Scratch / "a", B = Scratch / "b";
  ASSERT_EQ(mkdir(A.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(B.c_str(), 0700), 0);
  struct TCase {
    const char* Tmp;
    const char* Temp;
    const char* Tmpdir;
    std::string Expected;
  };
  const std::string Missing = Scratch / "missing", ASlash = A + "/";
  // The cases trace the order TMP, TEMP, TMPDIR. In the first, all three name real folders and TMP
  // wins with A/. In the fourth, a relative TMP and an empty TEMP are skipped, so TMPDIR gives B/.
  // A missing folder, or no value at all, falls back to /tmp/. The third case shows that a
  // trailing slash already present is not doubled.
  const TCase Cases[] = {
      {A.c_str(), B.c_str(), B.c_str(), A + "/"},
      {nullptr, B.c_str(), A.c_str(), B + "/"},
      {nullptr, nullptr, ASlash.c_str(), A + "/"},
      {"relative", "", B.c_str(), B + "/"}, // never the current folder
      {Missing.c_str(), nullptr, nullptr, "/tmp/"},
      {nullptr, nullptr, nullptr, "/tmp/"},
  };
  for (const TCase& Case : Cases) {
    // The variables are declared inside the loop body, so all three are set afresh for every case
    // before the call.
    TEnvironmentVariable Tmp("TMP", Case.Tmp), Temp("TEMP", Case.Temp),
        Tmpdir("TMPDIR", Case.Tmpdir);
    EXPECT_EQ(GetTemporaryFolder(), Case.Expected);
  }
}

TEST(PlatformFolders, LocalAppDataFollowsXdgAndIsCreatedPrivately) {
  TScratchFolder Scratch;
  {
    // Neither data nor data/deep exists yet, so the call must create both levels before stat can
    // succeed.
    TEnvironmentVariable Data("XDG_DATA_HOME", (Scratch / "data/deep").c_str());
    std::string Folder;
    ASSERT_TRUE(GetLocalAppDataFolder(Folder));
    EXPECT_EQ(Folder, Scratch / "data/deep/");
    struct stat Status {};
    ASSERT_EQ(stat(Folder.c_str(), &Status), 0);
    // Only the permission bits are compared: the created folder must be private to its owner.
    EXPECT_EQ(Status.st_mode & 0777, 0700u);
  }
  {
    // A relative XDG_DATA_HOME is not used; the default .local/share under HOME is taken instead.
    TEnvironmentVariable Data("XDG_DATA_HOME", "relative/ignored");
    TEnvironmentVariable Home("HOME", Scratch.FolderName().c_str());
    std::string Folder;
    ASSERT_TRUE(GetLocalAppDataFolder(Folder));
    EXPECT_EQ(Folder, Scratch / ".local/share/");
  }
  {
    // A file in the way cannot become the folder.
    WriteWholeFile(Scratch / "blocked", "");
    TEnvironmentVariable Data("XDG_DATA_HOME", (Scratch / "blocked").c_str());
    std::string Folder;
    EXPECT_FALSE(GetLocalAppDataFolder(Folder));
    // The path names a regular file, so the failure is reported as ENOTDIR.
    EXPECT_EQ(errno, ENOTDIR);
    // Named, so that the failure can name it.
    EXPECT_EQ(Folder, Scratch / "blocked/");
  }
}

TEST(PlatformFolders, DocumentsComeFromUserDirsWhenTheFolderExistsElseHome) {
  TScratchFolder Scratch;
  const std::string Home = Scratch / "home";
  ASSERT_EQ(mkdir(Home.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((Home + "/Docs").c_str(), 0700), 0);
  // A folder name with embedded quotes checks that escaped quotes in user-dirs.dirs are unescaped.
  ASSERT_EQ(mkdir((Home + "/My \"Papers\"").c_str(), 0700), 0);
  const std::string Config = Scratch / "config";
  ASSERT_EQ(mkdir(Config.c_str(), 0700), 0);
  TEnvironmentVariable HomeVariable("HOME", Home.c_str());
  TEnvironmentVariable ConfigVariable("XDG_CONFIG_HOME", Config.c_str());
  // XDG_DOCUMENTS_DIR is given no value here, so the table cases depend only on the file contents.
  TEnvironmentVariable DocumentsVariable("XDG_DOCUMENTS_DIR", nullptr);
  struct TCase {
    std::string UserDirs;
    std::string Expected;
  };
  // A value is accepted only when it is quoted and names an existing folder, written either as an
  // absolute path or as $HOME followed by a slash. Leading spaces and comment lines are tolerated.
  // A missing folder, a relative path, an unquoted value, $HOME without a slash, an empty
  // remainder or another key all fall back to HOME with a slash.
  const TCase Cases[] = {
      {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", Home + "/Docs/"},
      {"  XDG_DOCUMENTS_DIR=\"" + Home + "/Docs\"", Home + "/Docs/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Papers\\\"\"\n", Home + "/My \"Papers\"/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", Home + "/"},
      {"XDG_DOCUMENTS_DIR=\"relative/Docs\"\n", Home + "/"},
      {"XDG_DOCUMENTS_DIR=$HOME/Docs\n", Home + "/"}, // unquoted: malformed
      {"XDG_DOCUMENTS_DIR=\"$HOMEDocs\"\n", Home + "/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", Home + "/"},
      {"XDG_DESKTOP_DIR=\"$HOME/Docs\"\n", Home + "/"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.UserDirs);
    // user-dirs.dirs is read from XDG_CONFIG_HOME, and each case overwrites it before the call.
    WriteWholeFile(Config + "/user-dirs.dirs", Case.UserDirs);
    std::string Folder;
    ASSERT_TRUE(GetDocumentsFolder(Folder));
    EXPECT_EQ(Folder, Case.Expected);
  }
  std::remove((Config + "/user-dirs.dirs").c_str());
  // With the file removed, the XDG_DOCUMENTS_DIR variable supplies the folder.
  TEnvironmentVariable Fallback("XDG_DOCUMENTS_DIR", (Home + "/Docs").c_str());
  std::string Folder;
  ASSERT_TRUE(GetDocumentsFolder(Folder));
  EXPECT_EQ(Folder, Home + "/Docs/");
}

TEST(PlatformFolders, TheCurrentFolderIsTheOneTheProcessStandsIn) {
  const std::filesystem::path Old = std::filesystem::current_path();
  TScratchFolder Scratch;
  const std::string Inner = Scratch / "inner";
  ASSERT_EQ(mkdir(Inner.c_str(), 0700), 0);
  std::filesystem::current_path(Inner);
  std::string Folder;
  // Results are kept in locals and checked only after the original folder is restored.
  const bool Told = GetCurrentFolder(Folder);
  // A folder removed while the process stands in it has no path to tell.
  ASSERT_EQ(rmdir(Inner.c_str()), 0);
  std::string Gone;
  // errno is zeroed so that the ENOENT seen afterwards can only come from this call.
  errno = 0;
  const bool ToldGone = GetCurrentFolder(Gone);
  const int GoneError = errno;
  std::filesystem::current_path(Old);
  EXPECT_TRUE(Told);
  EXPECT_EQ(Folder, Inner + "/");
  EXPECT_FALSE(ToldGone);
  EXPECT_EQ(GoneError, ENOENT);
}

TEST(PlatformFolders, AStoredPathIsFoundPartByPart) {
  TScratchFolder Scratch;
  const std::string Sub = Scratch / "Sub";
  ASSERT_EQ(mkdir(Sub.c_str(), 0700), 0);
  WriteWholeFile(Sub + "/File.txt", "x");
  ASSERT_EQ(symlink((Sub + "/File.txt").c_str(), (Scratch / "Link").c_str()), 0);
  ASSERT_EQ(symlink((Scratch / "missing").c_str(), (Scratch / "Dangling").c_str()), 0);
  struct TCase {
    std::string Path;
    bool Found;
  };
  // A found path must equal the input exactly, because each part is matched by its own name. A
  // link is found by its own name, wherever it points. A dangling link is not found, and a path
  // that continues below a regular file fails.
  const TCase Cases[] = {
      {"/", true},
      {Scratch.Path(), true},
      {Sub + "/File.txt", true},
      {Scratch / "Link", true}, // the link's own name, not its target's
      {Scratch / "Dangling", false},
      {Sub + "/Missing.txt", false},
      {Sub + "/File.txt/below", false},
      // This file system tells case apart: another case is another name.
      {Scratch / "SUB/File.txt", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    // Found starts stale so that a found case shows the output is overwritten; on failure its
    // content is not checked.
    std::string Found = "stale";
    EXPECT_EQ(FindStoredPath(Case.Path, Found), Case.Found);
    if (Case.Found) {
      EXPECT_EQ(Found, Case.Path);
    }
  }
}

TEST(PlatformFolders, AFolderListsItsEntriesByTheirPaths) {
  TScratchFolder Scratch;
  WriteWholeFile(Scratch / "a.txt", "a");
  ASSERT_EQ(mkdir((Scratch / "sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink("nowhere", (Scratch / "dangling").c_str()), 0);
  // With or without a trailing slash on the folder, each entry is listed as the folder and its
  // name joined by a single slash. The dangling link is listed like any other entry, and . and ..
  // do not appear.
  for (const std::string& Folder : {Scratch.Path(), Scratch.Path() + "/"}) {
    // The stale entry must be gone afterwards, so the listing replaces the vector's contents
    // rather than appending to them.
    std::vector<std::string> Paths{"stale"};
    ASSERT_TRUE(ListFolder(Folder, Paths)) << Folder;
    std::sort(Paths.begin(), Paths.end());
    const std::vector<std::string> Expected = {Scratch / "a.txt", Scratch / "dangling",
                                               Scratch / "sub"};
    EXPECT_EQ(Paths, Expected) << Folder;
  }
  std::vector<std::string> Paths{"stale"};
  errno = 0;
  EXPECT_FALSE(ListFolder(Scratch / "missing", Paths));
  EXPECT_EQ(errno, ENOENT);
  // A failed listing also leaves the vector empty.
  EXPECT_TRUE(Paths.empty());
  EXPECT_FALSE(ListFolder(Scratch / "a.txt", Paths));
  EXPECT_EQ(errno, ENOTDIR);
}

TEST(PlatformFolders, ALinkLeadsToTheFileItNamesAlongEveryLink) {
  TScratchFolder Scratch;
  // The scratch folder itself may stand behind a link (/tmp).
  const std::string Real = std::filesystem::canonical(Scratch.Path()).string();
  WriteWholeFile(Scratch / "file.txt", "x");
  ASSERT_EQ(mkdir((Scratch / "sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink("file.txt", (Scratch / "direct").c_str()), 0);
  ASSERT_EQ(symlink("direct", (Scratch / "chain").c_str()), 0);
  ASSERT_EQ(symlink("../file.txt", (Scratch / "sub/up").c_str()), 0);
  ASSERT_EQ(symlink("missing/new.txt", (Scratch / "dangling").c_str()), 0);
  struct TCase {
    std::string Path;
    std::string Expected;
  };
  // Relative targets are resolved against the link's own folder, chains are followed to their end,
  // and the result is the canonical real path. A path that does not lead through a link to an
  // existing file comes back unchanged, with .. parts left as given.
  const TCase Cases[] = {
      {Scratch / "direct", Real + "/file.txt"},
      {Scratch / "chain", Real + "/file.txt"},
      {Scratch / "sub/up", Real + "/file.txt"},
      // No link, or none that leads to a file: the path as it was given.
      {Scratch / "dangling", Scratch / "dangling"},
      {Scratch / "file.txt", Scratch / "file.txt"},
      {Scratch / "absent.txt", Scratch / "absent.txt"},
      {Scratch / "sub/../file.txt", Scratch / "sub/../file.txt"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(FollowLink(Case.Path), Case.Expected) << Case.Path;
}
