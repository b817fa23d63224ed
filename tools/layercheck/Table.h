#pragma once

// The layer table of ARCHITECTURE.md, and the names of the system that its
// columns give: the bottom of the layer check, which its other parts read.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace LayerCheck {

// A service of the system that a row's column "POSIX" gives by name: one of
// the C library's functions of IsSystemCall ("fopen") or one of Qt's classes
// of IsQtSystemClass ("QProcess"); to every file of the folder, or to the
// module of one header alone ("`fopen` in `Faultpost/PFile.h`"): the files of
// the header's folder whose names start as the header's does, up to its
// first dot (PFile.h, PFile.cpp).
struct TPosixCall {
  std::string Name;
  std::string Header; // empty: every file of the folder
  // As the column writes it, without backticks: "fopen in Faultpost/PFile.h".
  std::string Entry() const { return Header.empty() ? Name : Name + " in " + Header; }
  bool operator==(const TPosixCall&) const = default;
};

// One row of the table: a folder below the root, its layer (1 is the bottom),
// the library its sources belong to (empty for tests and tools), whether it
// may include Qt headers, which of the system's headers and services it may
// use (the column "POSIX", where the table has it: "yes" for all, "no" for
// none, or the headers it may include and the functions and classes it may
// use), and what of other libraries it may include and use (the column
// "uses", where the table has it: folders of the table, single headers of a
// folder, and "below" for every folder of a lower layer; folders of one
// library use each other freely). Line is the row's line in the table's text.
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
  // and the system's services limited to the folders it lets use them.
  bool RulesPosix() const { return MRulesPosix; }
  const std::string& GetName() const { return MName; }

private:
  std::vector<TFolder> MFolders;
  std::string MName;
  int MTopLayer = 0;
  bool MRulesUses = false;
  bool MRulesPosix = false;
};

// Text without the blanks and returns at its ends.
std::string Trim(const std::string& Text);

// The system's header that an include names however it writes it:
// "fcntl.h" of "./fcntl.h", "/usr/include/fcntl.h" and "../include/fcntl.h",
// "sys/stat.h" of "x86_64-linux-gnu/sys/stat.h", "filesystem" of
// "experimental/filesystem".
std::string SystemHeaderName(const std::string& Name);

// Whether an angled include names a header of Qt ("QWidget", "QtCore/QTimer",
// "qglobal.h").
bool IsQtHeader(const std::string& Name);

// Whether an include names a header of the system's interface beyond the C
// and C++ standard libraries: POSIX's ("unistd.h", "sys/stat.h", "dirent.h",
// "signal.h"), Linux's and the C library's own ("linux/fs.h", "malloc.h"), and
// the C++ library's file system and file streams ("filesystem", "fstream"),
// which reach files past the platform as well.
bool IsPosixHeader(const std::string& Name);

// Whether the column "POSIX" may give Name as a function of the C library:
// a C name that not every row is given (IsComputing), which only the
// build's C library tells; a library that the programs link by its name
// without version ("libexpat"); or a class of the C++ library that reaches
// the system ("std::random_device", "std::locale" for a locale by name).
bool IsSystemCall(const std::string& Name);

// What Qt's classes and functions that reach past the platform reach.
enum class TQtKind { FILES, PROCESSES, ENVIRONMENT, LIBRARIES, SETTINGS, LOCKS };
// Of a Qt class or function by its name ("QFile", "QProcess", "qgetenv",
// "QLibrary"); none for the rest of Qt.
std::optional<TQtKind> QtKindOf(const std::string& Name);
// Whether a class or free function of Qt, by its name, only computes: its
// strings, containers, values, URLs, objects and meta-objects, geometry,
// assertions and messages; a row with Qt whose column "POSIX" is not "yes"
// may use only these and what that column gives by name.
bool IsComputingQt(const std::string& Name);
// Whether Name is a class or free function of Qt that the column "POSIX"
// may give by name ("QProcess", "QDesktopServices"): one beyond what
// computes.
bool IsQtSystemClass(const std::string& Name);

// Whether a symbol of the C or C++ runtimes (unversioned, mangled or not)
// only computes, and may be used where the column "POSIX" gives nothing:
// the one list of what every row is given of the runtimes.
bool IsComputing(const std::string& Symbol);

// Whether Name is a function of the C library that the C++ library's
// headers call in their own templates, which the optimiser leaves in the
// object of whatever source uses them: the futex's syscall of atomic waits,
// semaphores and stop tokens. A use of it is the source's own only where a
// file of the tree that the source reads writes the name.
bool IsCalledByLibraryHeaders(const std::string& Name);

// A symbol without the version that the C library's names carry
// ("unlink@GLIBC_2.2.5" is "unlink").
std::string WithoutVersion(const std::string& Symbol);

// A symbol as the C++ library's demangler writes it; a C name as it is.
std::string Demangled(const std::string& Symbol);

// The scopes of a demangled symbol and its name, without template
// arguments, parameters and return type: {"Platform", "TUserRegistryBatch",
// "End"} of "Platform::TUserRegistryBatch::End()", {"std", "basic_filebuf",
// "open"} of "std::basic_filebuf<char, std::char_traits<char> >::open(char
// const*, std::_Ios_Openmode)"; a vtable's or type information's the class's.
std::vector<std::string> SymbolScopes(const std::string& Demangled);

} // namespace LayerCheck
