#pragma once

// The layer check: reads the layer table of ARCHITECTURE.md and finds the
// includes of a tree that go against it.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace LayerCheck {

// A file call that a row's column "POSIX" allows: to every file of the
// folder ("`fopen`"), or to the module of one header alone ("`fopen` in
// `Faultpost/PFile.h`"): the files of the header's folder whose names start
// as the header's does, up to its first dot (PFile.h, PFile.cpp).
struct TPosixCall {
  std::string Name;
  std::string Header; // empty: every file of the folder
  // As the column writes it, without backticks: "fopen in Faultpost/PFile.h".
  std::string Entry() const { return Header.empty() ? Name : Name + " in " + Header; }
  bool operator==(const TPosixCall&) const = default;
};

// One row of the table: a folder below the root, its layer (1 is the bottom),
// the library its sources belong to (empty for tests and tools), whether it
// may include Qt headers, which of the system's headers and file calls it
// may use (the column "POSIX", where the table has it: "yes" for all, "no"
// for none, or the headers it may include and the calls it may make), and
// what of other libraries it may include (the
// column "uses", where the table has it: folders of the table, single
// headers of a folder, and "below" for every folder of a lower layer; folders
// of one library include each other freely). Line is the row's line in the
// table's text.
struct TFolder {
  int Layer = 0;
  std::string Path;
  std::string Library;
  bool Qt = false;
  bool AnyPosix = false;
  std::vector<std::string> PosixHeaders;
  std::vector<TPosixCall> PosixCalls;
  bool UsesAllBelow = false;
  std::vector<std::string> Uses;
  int Line = 0;
};

class ETableError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TTable {
public:
  // The first Markdown table whose header starts with the columns layer,
  // folder, library and Qt, optionally followed by "POSIX" and "uses" in any
  // order among the columns after them. FileName is the table's file, as
  // violations of the table itself name it. Throws ETableError when there is
  // no such table or a row cannot be read.
  static TTable Parse(const std::string& Markdown, const std::string& FileName = "ARCHITECTURE.md");

  const std::vector<TFolder>& GetFolders() const { return MFolders; }
  // The longest folder that holds Path ("a/b/c.h"), or null.
  const TFolder* FolderOf(const std::string& Path) const;
  int GetTopLayer() const { return MTopLayer; }
  // Whether the table has the column "uses": only then does an include of
  // another library need the table's leave.
  bool RulesUses() const { return MRulesUses; }
  // Whether the table has the column "POSIX": only then are POSIX headers
  // limited to the folders it lets include them.
  bool RulesPosix() const { return MRulesPosix; }
  const std::string& GetName() const { return MName; }

private:
  std::vector<TFolder> MFolders;
  std::string MName;
  int MTopLayer = 0;
  bool MRulesUses = false;
  bool MRulesPosix = false;
};

// An #include directive of a source file.
struct TInclude {
  int Line = 0;
  std::string Name;
  bool Angled = false; // <Name> rather than "Name"
};
std::vector<TInclude> ReadIncludes(const std::string& Source);

// Whether an angled include names a header of Qt ("QWidget", "QtCore/QTimer",
// "qglobal.h").
bool IsQtHeader(const std::string& Name);

// Whether an include names a header of the system's interface beyond the C
// and C++ standard libraries: POSIX's ("unistd.h", "sys/stat.h", "dirent.h",
// "signal.h"), Linux's and the C library's own ("linux/fs.h", "malloc.h"), and
// the C++ library's file system and file streams ("filesystem", "fstream"),
// which reach files past the platform as well.
bool IsPosixHeader(const std::string& Name);

// Whether Name is one of the C library's calls that open, make, rename or
// delete files ("fopen", "tmpfile", "mkstemp", "rename") or run a command
// that may ("popen", "system"): file work past the platform, as a POSIX
// header's. Their header, <cstdio> or <cstdlib>, is also the one of snprintf
// and stderr, so the calls are counted, not the header.
bool IsFileCall(const std::string& Name);

// A call of one of IsFileCall's functions in a source file.
struct TFileCall {
  int Line = 0;
  std::string Name;
};
// The calls of Source by their plain name, "::" or "std::", outside comments
// and literals; not a member's ("File.remove()") nor another scope's
// ("fs::remove(P)"), and remove only with one argument: the algorithm of
// that name takes more. A literal is an argument ("remove(\"x\")").
std::vector<TFileCall> ReadFileCalls(const std::string& Source);

// Whether Path is a source file that the check reads.
bool IsSourceFile(const std::filesystem::path& Path);

// Every violation of the table in the tree below Root, as
// "<file>:<line>: <what>" (line 0 for a file or a pair of libraries), sorted.
// A quoted include that names no file of the tree finds the system's header
// of that name, and is checked as one; a file call is checked as a POSIX
// header, allowed to the files of a row's folder or to the module its entry
// names. What a row's "uses" or "POSIX" column names but no include or call
// of the row's folder reaches is a violation of the table itself, at the
// row's line of the table's file. Hidden folders and build folders at the
// root are not read.
std::vector<std::string> CheckTree(const std::filesystem::path& Root, const TTable& Table);

} // namespace LayerCheck
