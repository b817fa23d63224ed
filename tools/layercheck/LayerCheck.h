#pragma once

// The layer check: reads the layer table of ARCHITECTURE.md, and finds the
// includes of a tree and the symbols that its compiled objects use which go
// against it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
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

// A build that cannot be read: its compile commands, or an object file.
class EBuildError : public std::runtime_error {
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

// An #include (or #import) directive of a source file, as the preprocessor reads it:
// after lines spliced by a backslash, with comments as blanks, "%:" as "#".
struct TInclude {
  int Line = 0; // where the directive starts
  std::string Name;
  bool Angled = false;   // <Name> rather than "Name"
  bool Computed = false; // a macro's (#include H): Name is what follows include
};
std::vector<TInclude> ReadIncludes(const std::string& Source);

// A source's includes (ReadIncludes) and the lines where it writes assembly
// (asm, __asm__), whose calls no symbol tells, read at once.
struct TSourceReading {
  std::vector<TInclude> Includes;
  std::vector<int> Assembly;
};
TSourceReading ReadSource(const std::string& Source);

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
// a C name that not every row is given (IsComputing). Which names the C
// library has only the build's C library tells.
bool IsSystemCall(const std::string& Name);

// What Qt's classes and functions that reach past the platform reach.
enum class TQtKind { FILES, PROCESSES, ENVIRONMENT, LIBRARIES, SETTINGS, LOCKS };
// Of a Qt class or function by its name ("QFile", "QProcess", "qgetenv",
// "QLibrary"); none for the rest of Qt.
std::optional<TQtKind> QtKindOf(const std::string& Name);
// Whether QtKindOf knows Name.
bool IsQtSystemClass(const std::string& Name);

// The names that Source declares at the scope of a named namespace or the
// global one, with their namespaces: its classes, enumerations and their
// values, aliases, functions and variables ("Platform::TUserRegistryBatch",
// "Platform::Testing::SetRegistryFolder", "InvariantTest"); not what it only
// declares ahead ("class TReplacement;"), what stands in a class, a function
// or an anonymous namespace, nor what it adds to std.
std::vector<std::string> DeclaredNames(const std::string& Source);

// Whether Path is a source file that the check reads from the start; a file
// that one of them includes is read whatever its name.
bool IsSourceFile(const std::filesystem::path& Path);

// The symbols of a relocatable ELF object as the linker sees them, in their
// mangled form: those it needs from elsewhere, and those it defines for
// everyone (not weakly, as an inline function's copy is). Throws EBuildError
// for a file that is no such object.
// An object compiled for link-time optimisation (clang's bitcode, GCC's
// intermediate code) holds none of them: it is refused as well.
struct TObjectSymbols {
  std::vector<std::string> Undefined;
  std::vector<std::string> Defined;
  std::vector<std::string> Weak; // defined weakly: an inline function's or a template's copy
  // The undefined symbols that only such copies use, with the copies'
  // symbols; what the object's own code uses stands in none.
  std::map<std::string, std::vector<std::string>> HeldBy;
  // The undefined symbols that the object's own code uses, sorted; a symbol
  // in neither (one that only unnamed data uses) goes with the others.
  std::vector<std::string> OwnUses;
};
TObjectSymbols ReadObjectSymbols(const std::filesystem::path& Object);

// A symbol that a library defines for programs, with its address (0 where
// the library is an archive): names of one address are one function's.
struct TLibrarySymbol {
  std::string Name;
  std::uint64_t Address = 0;
};
// What a shared library's dynamic symbol table defines, or what an
// archive's index names. Throws EBuildError for a file that is neither.
std::vector<TLibrarySymbol> ReadLibrarySymbols(const std::filesystem::path& Library);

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

// A source file that a build compiles, and its object file.
struct TCompiledSource {
  std::filesystem::path Source;
  std::filesystem::path Object;
  std::vector<std::string> Command; // its words
};
// The sources of a build and their objects, from the compile commands that
// CMake writes into the build folder (compile_commands.json). Throws
// EBuildError where there are none or they cannot be read.
std::vector<TCompiledSource> ReadCompileCommands(const std::filesystem::path& BuildFolder);

// The words of a command line as a POSIX shell splits them.
std::vector<std::string> SplitCommand(const std::string& Command);

// Where the build defines a symbol outside the tree: the C library (with
// its dynamic linker), its math library, the C++ library and the language's
// runtime, Qt, or what the compiler adds of its own (helpers, the
// sanitizers', coverage's and fuzzing's runtimes).
enum class TOrigin { C_LIBRARY, MATH, CXX_RUNTIME, QT, COMPILER_RUNTIME };
struct TDefinition {
  TOrigin Origin;
  std::string Name;    // the interface's name of its address: "open" of "__open"
  std::string Library; // "libc.so.6"
};

// The libraries that a build's compilers link to every program, and Qt's
// of the modules whose headers its commands include, as each compiler finds
// them; each read from its own symbol table.
class TRuntime {
public:
  explicit TRuntime(const std::vector<std::pair<std::filesystem::path, TOrigin>>& Libraries);
  // Read once for each set of compilers and Qt modules.
  static std::shared_ptr<const TRuntime> Of(const std::vector<TCompiledSource>& Sources);
  // Of an unversioned name; null where none of the libraries defines it.
  const TDefinition* Find(const std::string& Symbol) const;
  // Whether the C library was found: without it nothing could be told.
  bool HasCLibrary() const { return MHasCLibrary; }

private:
  std::unordered_map<std::string, TDefinition> MSymbols;
  std::vector<std::filesystem::path> MLibraries;
  bool MHasCLibrary = false;
};

// Whether a symbol of the C or C++ runtimes (unversioned, mangled or not)
// only computes, and may be used where the column "POSIX" gives nothing:
// the one list of what every row is given of the runtimes.
bool IsComputing(const std::string& Symbol);

// What a check found: its violations, each "<file>:<line>: <what>" (without
// the line for an object's symbol or a whole file), sorted; and what it could
// not check, each a sentence.
struct TReport {
  std::vector<std::string> Violations;
  std::vector<std::string> Unchecked;
};

// Every violation of the table in the tree below Root, and, where Build
// names a build folder, in what the objects of that build use.
//
// Includes: a quoted include that names no file of the tree finds the
// system's header of that name, and is checked as one; a computed include is
// refused outside the platform; every file of the tree that a read file
// includes is read. What a row's "uses" or "POSIX" column names but no
// include or use of the row's folder reaches is a violation of the table
// itself, at the row's line of the table's file. Hidden folders and build
// folders at the root are not read.
//
// Objects: each symbol an object needs from elsewhere (its version stripped)
// is checked against the row of its source, by where the build defines it:
// a symbol that an object of the tree defines as an include of the header
// of the defining folder (or one below it) that declares it, else of the
// defining source's module header; a symbol of the C and C++ runtimes as the
// POSIX column gives it, where it is not what every row may use
// (IsComputing); Qt's as the Qt column gives it, and of Qt's way past the
// platform (QtKindOf) as the POSIX column does; what the compiler adds
// passes. A source of the build whose object is missing is a violation: the
// check reads a whole build. Throws EBuildError for a build whose objects
// cannot be read (one for link-time optimisation) or whose C library cannot
// be found. Assembly outside the platform is a violation of its file.
TReport CheckTree(const std::filesystem::path& Root, const TTable& Table,
                  const std::optional<std::filesystem::path>& Build = std::nullopt);

} // namespace LayerCheck
