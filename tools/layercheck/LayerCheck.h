#pragma once

// The layer check: reads the layer table of ARCHITECTURE.md and finds the
// includes of a tree that go against it.

#include <filesystem>
#include <set>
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

// Whether Name is one of the C library's or POSIX's calls that open, make,
// rename, delete or change files ("fopen", "mkstemp", "unlink", "truncate")
// or make or run a process ("fork", "execlp", "system"): file work past the
// platform, as a POSIX header's. Their headers come along with others
// (<cstdio> for snprintf, <unistd.h> through the C++ library's <memory>), so
// the calls are counted by name, not by their header.
bool IsFileCall(const std::string& Name);

// A use of one of IsFileCall's names in a source file.
struct TFileCall {
  int Line = 0;
  std::string Name;
};
// The names of IsFileCall that Source declares as its own: a member, a
// variable, a parameter or a function of that name ("bool link(",
// "int fork = 0", "bool TLinks::link(").
std::set<std::string> OwnFileCallNames(const std::string& Source);
// The uses of IsFileCall's names in Source's code, wherever they stand: called
// ("fork()", "(std::remove)(\"x\")"), their address taken or kept
// ("&std::remove", "auto F = std::fopen;"), in a macro's body; by their plain
// name, "::" or "std::". Not a member's ("File.remove()"), another scope's
// ("fs::remove(P)"), a declaration's, nor, unqualified, a name that Source or
// OwnNames (those of its module's other files) declare as the code's own;
// not remove with other than one argument or with template arguments: the
// algorithm of that name. A literal is an argument ("remove(\"x\")");
// comments, literals and includes are no code.
std::vector<TFileCall> ReadFileCalls(const std::string& Source,
                                     const std::set<std::string>& OwnNames = {});

// The names that Source declares in the namespace Namespace ("Platform"):
// its classes, enumerations, aliases, functions and variables, and those of
// a namespace within it with their scope ("Testing::SetRegistryFolder"); not
// what it only declares ahead ("class TReplacement;"), nor what stands in a
// class or a function.
std::vector<std::string> NamespaceNames(const std::string& Source, const std::string& Namespace);

// A use of a name of a namespace, with the scopes it is written in below
// the namespace ("TPlacement::REPLACE" of "Platform::TPlacement::REPLACE").
struct TNameUse {
  int Line = 0;
  std::string Name;
};
// The names of Namespace that Source's code uses: qualified by it
// ("Platform::TUserRegistryBatch", "::Platform::X", not "Other::Platform::X"),
// and every name alone within its own blocks ("namespace Platform {") and
// after "using namespace Platform;" to the end of the block that holds it. Not
// a member's ("Batch.End").
std::vector<TNameUse> ReadNamespaceUses(const std::string& Source, const std::string& Namespace);

// Whether Path is a source file that the check reads.
bool IsSourceFile(const std::filesystem::path& Path);

// Every violation of the table in the tree below Root, as
// "<file>:<line>: <what>" (line 0 for a file or a pair of libraries), sorted.
// A quoted include that names no file of the tree finds the system's header
// of that name, and is checked as one; a file call is checked as a POSIX
// header, allowed to the files of a row's folder or to the module its entry
// names; a name of the platform ("Platform::TUserRegistryBatch") is checked
// as an include of the library's header that declares it, wherever that
// header comes from. A name of IsFileCall that a module declares as its own
// is its own in every file of the module. What a row's "uses" or "POSIX" column names but no
// include or call of the row's folder reaches is a violation of the table itself, at the row's line
// of the table's file. Hidden folders and build folders at the root are not read.
std::vector<std::string> CheckTree(const std::filesystem::path& Root, const TTable& Table);

} // namespace LayerCheck
