// The check of a tree against the layer table: its includes, and what the
// objects of its build use.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "tools/layercheck/LayerCheck.h"

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// The module of a file: its path up to the first dot of its name
// ("Faultpost/PFile" of "Faultpost/PFile.h" and "Faultpost/PFile.cpp").
std::string ModuleOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Path.substr(0, Path.find('.', Slash == std::string::npos ? 0 : Slash + 1));
}

// What Include names: a file below the root, or empty when it names no file of
// the tree. A quoted name is looked for beside the including file, then from
// the root; an angled one from the root only. Found: the file is there.
struct TTarget {
  std::string Path;
  bool Found = false;
};

TTarget ResolveInclude(const fs::path& Root, const std::string& File, const TInclude& Include) {
  const fs::path Name(Include.Name);
  std::vector<fs::path> Candidates;
  if (!Include.Angled)
    Candidates.push_back(fs::path(File).parent_path() / Name);
  Candidates.push_back(Name);
  for (const fs::path& Candidate : Candidates) {
    const fs::path Normal = Candidate.lexically_normal();
    const std::string Text = Normal.generic_string();
    if (Text.empty() || Normal.is_absolute() || Text.rfind("..", 0) == 0)
      continue;
    std::error_code Error;
    if (fs::is_regular_file(Root / Normal, Error))
      return {Text, true};
  }
  // A quoted name from the root stands for that path even when the file is
  // missing: the compiler reports the missing file, the check its layer.
  if (!Include.Angled && !Name.is_absolute())
    return {Name.lexically_normal().generic_string(), false};
  return {};
}

struct TEdge {
  std::string Where; // "file:line" of the first include that makes it
};

// The groups of libraries that include each other (strongly connected
// components of more than one library), each sorted.
std::vector<std::vector<std::string>>
Cycles(const std::map<std::string, std::map<std::string, TEdge>>& Graph) {
  std::map<std::string, int> Index, Low;
  std::set<std::string> OnStack;
  std::vector<std::string> Stack;
  std::vector<std::vector<std::string>> Result;
  int Next = 0;
  std::function<void(const std::string&)> Visit = [&](const std::string& Node) {
    Index[Node] = Low[Node] = Next++;
    Stack.push_back(Node);
    OnStack.insert(Node);
    const auto Out = Graph.find(Node);
    if (Out != Graph.end())
      for (const auto& [Target, Edge] : Out->second) {
        if (!Index.count(Target)) {
          Visit(Target);
          Low[Node] = std::min(Low[Node], Low[Target]);
        } else if (OnStack.count(Target)) {
          Low[Node] = std::min(Low[Node], Index[Target]);
        }
      }
    if (Low[Node] == Index[Node]) {
      std::vector<std::string> Component;
      std::string Member;
      do {
        Member = Stack.back();
        Stack.pop_back();
        OnStack.erase(Member);
        Component.push_back(Member);
      } while (Member != Node);
      if (Component.size() > 1) {
        std::sort(Component.begin(), Component.end());
        Result.push_back(Component);
      }
    }
  };
  for (const auto& [Node, Edges] : Graph)
    if (!Index.count(Node))
      Visit(Node);
  return Result;
}

// Whether the check reads a file at Path below the root: not in a hidden
// folder, nor in a build folder at the root.
bool IsReadPath(const std::string& Path) {
  if (Path.rfind("build", 0) == 0 && Path.find('/') != std::string::npos)
    return false;
  return Path.rfind(".", 0) != 0 && Path.find("/.") == std::string::npos;
}

// The source files below Root that the check reads from the start, sorted.
std::vector<std::string> SourceFiles(const fs::path& Root) {
  std::vector<std::string> Files;
  for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator();
       ++It) {
    const std::string Path = It->path().lexically_relative(Root).generic_string();
    if (It->is_directory()) {
      if (!IsReadPath(Path + "/"))
        It.disable_recursion_pending();
      continue;
    }
    if (It->is_regular_file() && IsSourceFile(It->path()))
      Files.push_back(Path);
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

// "layer 7 (Glossdesk/Forms)".
std::string Described(const TFolder& Folder) {
  return "layer " + std::to_string(Folder.Layer) + " (" + Folder.Path + ")";
}

bool OneLibrary(const TFolder& From, const TFolder& To) {
  return !From.Library.empty() && From.Library == To.Library;
}

// The folder of the platform: the one place where an include may be computed.
const std::string PlatformFolder = "Platform";

// A service of the system, by what of the tree offers it.
enum class TService {
  FILES,
  PROCESSES,
  ENVIRONMENT,
  LIBRARIES,
  MEMORY,
  SETTINGS,
  LOCKS,
  SYSTEM,
  QT
};

// What a service is called, and the folders and headers of the tree that
// offer it to the rest.
struct TOffer {
  const char* What;
  std::vector<std::string> Offerers;
};

const TOffer& OfferOf(TService Service) {
  static const std::map<TService, TOffer> Offers = {
      {TService::FILES,
       {"files and folders",
        {"Include/Cpp/FileUtils", "Include/Cpp/FileUtils/WorkFiles", "Platform/System/Files.h",
         "Platform/System/Folders.h", "Platform/System/FileIdentity.h",
         "Platform/System/Replacement.h"}}},
      {TService::PROCESSES, {"processes", {"Platform/System/Process.h"}}},
      {TService::ENVIRONMENT, {"the environment", {"Platform/System/Process.h"}}},
      {TService::LIBRARIES, {"the system's libraries", {"Platform/System"}}},
      {TService::MEMORY, {"memory pages", {"Platform/System/Memory.h"}}},
      {TService::SETTINGS, {"settings", {"Platform/ClassLib", "Platform/System/Registry.h"}}},
      {TService::LOCKS, {"locks", {"Platform/System/Files.h"}}},
      {TService::SYSTEM, {"the system", {"Platform/System"}}},
      {TService::QT, {"what Qt does", {"Platform/ClassLib"}}}};
  return Offers.at(Service);
}

// The service of a function of the C library that is not every row's, by
// its name as the interface writes it.
TService ServiceOfFunction(const std::string& Name) {
  static const std::set<std::string> Processes = {
      "fork",    "_Fork",   "vfork", "clone",   "clone3",      "daemon",       "execl",
      "execlp",  "execle",  "execv", "execvp",  "execvpe",     "execve",       "execveat",
      "fexecve", "system",  "popen", "forkpty", "posix_spawn", "posix_spawnp", "kill",
      "ptrace",  "waitpid", "wait",  "wait4",   "waitid",      "killpg",       "tgkill"};
  static const std::set<std::string> Environment = {"getenv",   "secure_getenv", "setenv",
                                                    "unsetenv", "putenv",        "clearenv",
                                                    "environ",  "__environ"};
  static const std::set<std::string> Libraries = {"dlopen",  "dlmopen", "dlsym",
                                                  "dlvsym",  "dladdr",  "dl_iterate_phdr",
                                                  "dlclose", "dlerror", "dlinfo"};
  static const std::set<std::string> Memory = {"mmap",    "mmap64", "munmap", "mprotect",
                                               "madvise", "mremap", "msync",  "mlock"};
  static const std::set<std::string> Locks = {"flock", "lockf", "fcntl", "fcntl64"};
  if (Processes.count(Name))
    return TService::PROCESSES;
  if (Environment.count(Name))
    return TService::ENVIRONMENT;
  if (Libraries.count(Name))
    return TService::LIBRARIES;
  if (Memory.count(Name))
    return TService::MEMORY;
  if (Locks.count(Name))
    return TService::LOCKS;
  // What opens, makes, renames, deletes, changes or watches files.
  static const std::set<std::string> Files = {"fopen",
                                              "freopen",
                                              "fdopen",
                                              "fopen64",
                                              "freopen64",
                                              "open",
                                              "open64",
                                              "openat",
                                              "openat64",
                                              "creat",
                                              "creat64",
                                              "open_by_handle_at",
                                              "name_to_handle_at",
                                              "tmpfile",
                                              "tmpfile64",
                                              "tmpnam",
                                              "tmpnam_r",
                                              "tempnam",
                                              "mktemp",
                                              "mkstemp",
                                              "mkstemps",
                                              "mkostemp",
                                              "mkostemps",
                                              "mkstemp64",
                                              "mkdtemp",
                                              "mkdir",
                                              "mkdirat",
                                              "mkfifo",
                                              "mkfifoat",
                                              "mknod",
                                              "mknodat",
                                              "__xmknod",
                                              "__xmknodat",
                                              "link",
                                              "linkat",
                                              "symlink",
                                              "symlinkat",
                                              "shm_open",
                                              "shm_unlink",
                                              "memfd_create",
                                              "rename",
                                              "renameat",
                                              "renameat2",
                                              "remove",
                                              "unlink",
                                              "unlinkat",
                                              "rmdir",
                                              "truncate",
                                              "truncate64",
                                              "ftruncate",
                                              "ftruncate64",
                                              "fallocate",
                                              "fallocate64",
                                              "posix_fallocate",
                                              "chmod",
                                              "fchmod",
                                              "fchmodat",
                                              "lchmod",
                                              "chown",
                                              "fchown",
                                              "lchown",
                                              "fchownat",
                                              "utime",
                                              "utimes",
                                              "lutimes",
                                              "futimes",
                                              "futimesat",
                                              "utimensat",
                                              "futimens",
                                              "setxattr",
                                              "lsetxattr",
                                              "fsetxattr",
                                              "removexattr",
                                              "inotify_init",
                                              "inotify_init1",
                                              "inotify_add_watch",
                                              "fanotify_mark",
                                              "opendir",
                                              "fdopendir",
                                              "chdir",
                                              "fchdir",
                                              "chroot",
                                              "mount",
                                              "umount"};
  if (Files.count(Name))
    return TService::FILES;
  return TService::SYSTEM;
}

// The service of a system's header, for the advice.
TService ServiceOfHeader(const std::string& Name) {
  static const std::map<std::string, TService> Headers = {
      {"filesystem", TService::FILES},  {"fstream", TService::FILES},
      {"dirent.h", TService::FILES},    {"fcntl.h", TService::FILES},
      {"sys/stat.h", TService::FILES},  {"ftw.h", TService::FILES},
      {"spawn.h", TService::PROCESSES}, {"sys/wait.h", TService::PROCESSES},
      {"dlfcn.h", TService::LIBRARIES}, {"link.h", TService::LIBRARIES},
      {"sys/mman.h", TService::MEMORY}};
  const auto Found = Headers.find(Name);
  return Found == Headers.end() ? TService::SYSTEM : Found->second;
}

TService ServiceOfQt(TQtKind Kind) {
  switch (Kind) {
  case TQtKind::FILES:
    return TService::FILES;
  case TQtKind::PROCESSES:
    return TService::PROCESSES;
  case TQtKind::ENVIRONMENT:
    return TService::ENVIRONMENT;
  case TQtKind::LIBRARIES:
    return TService::LIBRARIES;
  case TQtKind::SETTINGS:
    return TService::SETTINGS;
  case TQtKind::LOCKS:
    break;
  }
  return TService::LOCKS;
}

// A symbol of the system that an object uses: the service, the name by which
// the column "POSIX" gives it ("unlink", "QProcess", "fstream"), and whose
// it is.
struct TSystemUse {
  TService Service;
  std::string Entry;
  std::string Owner;
};

// What of Qt a symbol of Qt reaches past the platform, if anything: its
// class's or function's kind, and the images of a file named
// ("QImage::save(QString const&, char const*, int) const").
std::optional<TSystemUse> QtUseOf(const std::string& Text, const std::vector<std::string>& Scopes) {
  if (Scopes.empty())
    return std::nullopt;
  if (const std::optional<TQtKind> Kind = QtKindOf(Scopes[0]))
    return TSystemUse{ServiceOfQt(*Kind), Scopes[0], "Qt's"};
  static const std::set<std::string> Images = {"QImage",   "QPixmap", "QBitmap",
                                               "QPicture", "QIcon",   "QMovie"};
  if (Scopes.size() == 2 && Images.count(Scopes[0]) &&
      (Scopes[1] == "save" || Scopes[1] == "load" || Scopes[1] == Scopes[0])) {
    const std::size_t Open = Text.find(Scopes[0] + "::" + Scopes[1] + "(");
    const std::string Parameters =
        Open == std::string::npos ? std::string()
                                  : Text.substr(Open + Scopes[0].size() + Scopes[1].size() + 3);
    if (Parameters.starts_with("QString const&") || Parameters.starts_with("char const*"))
      return TSystemUse{TService::FILES, Scopes[0], "Qt's"};
  }
  return std::nullopt;
}

// The symbols that an object uses of one header or one service, to be told
// in one line.
struct TFinding {
  std::string Where; // the text up to the symbols
  std::string After; // the text after them
  // Ranked, so that the first is the one the code most likely wrote: a
  // function before a constructor, a destructor, an inner name ("_M_open")
  // or a vtable; a shallower name before a deeper.
  std::set<std::tuple<int, std::size_t, std::string>> Symbols;
};

// A demangled symbol as it is written: "std::string" for the C++ library's
// long form, its defaults of template arguments left out.
std::string Readable(std::string Text) {
  static const std::pair<std::string, std::string> Forms[] = {
      {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
       "std::string"},
      {"__cxx11::", ""},
      {", std::char_traits<char> >", ">"}};
  for (const auto& [Long, Short] : Forms)
    for (std::size_t At = Text.find(Long); At != std::string::npos;
         At = Text.find(Long, At + Short.size()))
      Text.replace(At, Long.size(), Short);
  return Text;
}

// How far a symbol is from what code writes: 0 for a function or variable,
// 1 for a constructor, a destructor or an inner name, 2 for a vtable, type
// information, a thunk or the like.
int Rank(const std::string& Text, const std::vector<std::string>& Scopes) {
  if (Text.find(" for ") != std::string::npos || Text.find("thunk to ") != std::string::npos)
    return 2;
  const std::string& Name = Scopes.empty() ? Text : Scopes.back();
  const bool Constructor = Scopes.size() > 1 && Name == Scopes[Scopes.size() - 2];
  return Constructor || Name.starts_with("_") || Name.starts_with("~") ? 1 : 0;
}

std::string ToldSymbols(const TFinding& Finding) {
  const std::size_t More = Finding.Symbols.size() - 1;
  return std::get<2>(*Finding.Symbols.begin()) +
         (More == 0
              ? std::string()
              : " and " + std::to_string(More) + " more symbol" + (More > 1 ? "s" : "") + " of it");
}

// The names of a symbol's scopes, the longest first: "Platform::TPlacement",
// "Platform" of {"Platform", "TPlacement"}.
std::vector<std::string> ScopedNames(const std::vector<std::string>& Scopes) {
  std::vector<std::string> Names;
  std::string Name;
  for (const std::string& Scope : Scopes)
    Names.insert(Names.begin(), Name += (Name.empty() ? "" : "::") + Scope);
  return Names;
}

// One check of a tree: its files one by one, the objects of its build, then
// what the table promises beyond them.
class TTreeCheck {
public:
  TTreeCheck(const fs::path& Root, const TTable& Table);

  void CheckFile(const std::string& File);
  void CheckBuild(const fs::path& Build);
  TReport Finish(bool Built);

  const std::map<std::string, std::vector<TInclude>>& Files() const { return MIncludes; }

private:
  // What From may use of Path, a file of the row To.
  struct TReach {
    bool Above = false;
    bool Allowed = false;
    const std::string* Entry = nullptr; // the entry of From's "uses" that gives it
  };
  TReach Reach(const TFolder& From, const std::string& Path, const TFolder& To) const;
  // Reach, with the entry that gives it marked as taken.
  TReach Take(const TFolder& From, const std::string& Path, const TFolder& To);
  // What to use instead of Path of To from From: the libraries that From
  // may use and that may use Path.
  std::string Through(const TFolder& From, const std::string& Path, const TFolder& To) const;
  // What From may use instead of the system's Service: those of its offerers
  // that From may use, else those that the table could give it.
  std::string Instead(const TFolder& From, TService Service) const;
  // Whether the include names Qt's or the system's header, which is checked
  // here; else it is a file of the tree.
  bool CheckSystemHeader(const std::string& Where, const TFolder& From, const std::string& Name);
  void CheckTreeHeader(const std::string& Where, const TFolder& From, const std::string& Path);
  void CheckObject(const std::string& File, const TObjectSymbols& Symbols);
  // What a use of Symbol by File, of the row From, goes against; Shown: how
  // the symbol is told.
  std::optional<std::pair<std::string, TFinding>>
  Judge(const std::string& File, const TFolder& From, const std::string& Symbol,
        const std::string& Text, const std::vector<std::string>& Scopes, std::string& Shown);
  // The file other than a source that holds an inline function's or a
  // template's copy (by its symbol) and that File reads; null where none.
  const std::string* HolderOf(const std::string& Copy, const std::string& File);
  // The files of the tree that File reads, through its includes.
  const std::set<std::string>& ReadBy(const std::string& File);
  // Where the tree defines a symbol (not weakly, else weakly): the headers
  // of the defining sources' folders that declare it, else their module
  // headers (or the sources). None where no object of the tree defines it.
  std::vector<std::string> HeadersOf(const std::string& Symbol,
                                     const std::vector<std::string>& Scopes) const;
  // Where no object of the build defines a symbol: the headers of the tree
  // that declare it; those of other libraries than From's where there are.
  std::vector<std::string> DeclaringHeaders(const std::vector<std::string>& Scopes,
                                            const TFolder& From) const;
  // What of the system a symbol that Runtime defines is, where it is not
  // what every row may use.
  std::optional<TSystemUse> RuntimeUse(const std::string& Symbol, const std::string& Text,
                                       const std::vector<std::string>& Scopes,
                                       const TDefinition& Definition, const TFolder& From) const;
  // A use of the tree's Headers by an object of File: the finding where
  // none is allowed, else null.
  std::optional<std::pair<std::string, TFinding>>
  TreeUse(const std::string& File, const TFolder& From, const std::vector<std::string>& Headers);
  std::optional<std::pair<std::string, TFinding>>
  SystemUse(const std::string& File, const TFolder& From, const TSystemUse& Use);
  void AddUnusedLeaves(bool Built);
  void AddCycles();

  const fs::path& MRoot;
  const TTable& MTable;
  std::map<std::string, std::vector<TInclude>> MIncludes; // every read file's
  // The names that the libraries' headers declare in their namespaces
  // ("Platform::TUserRegistryBatch"), and the headers that declare them.
  std::map<std::string, std::vector<std::string>> MDeclared;
  // The sources whose objects define a symbol, not weakly and weakly, by its
  // mangled name.
  std::unordered_map<std::string, std::vector<std::string>> MDefiners;
  std::unordered_map<std::string, std::vector<std::string>> MWeakDefiners;
  // The names that each read file other than a source declares, and the
  // files that declare them: where inline functions and templates stand.
  std::map<std::string, std::vector<std::string>> MHeld;
  std::map<std::string, std::set<std::string>> MReadBy;
  // What inline functions' and templates' copies use, by their headers.
  std::map<std::string, TFinding> MHeldFindings;
  // The libraries that the build links besides the tree.
  std::shared_ptr<const TRuntime> MRuntime;
  // The lines of each read file where it writes assembly.
  std::map<std::string, std::vector<int>> MAssembly;
  // Each symbol read so far: its demangled text and its scopes.
  std::unordered_map<std::string, std::pair<std::string, std::vector<std::string>>> MSymbols;
  std::vector<std::string> MViolations;
  std::vector<std::string> MUnchecked;
  std::map<std::string, std::map<std::string, TEdge>> MLibraries;
  // The entries of the table's "uses" and "POSIX" cells that an include or a
  // use of their row's folder reaches: row, entry.
  std::set<std::pair<std::string, std::string>> MUsedEntries;
  std::set<std::string> MRowsUsingPosix;
};

TTreeCheck::TTreeCheck(const fs::path& Root, const TTable& Table) : MRoot(Root), MTable(Table) {
  // The source files, and every file of the tree that a read file includes,
  // whatever its name.
  std::vector<std::string> Pending = SourceFiles(Root);
  while (!Pending.empty()) {
    const std::string File = Pending.back();
    Pending.pop_back();
    if (MIncludes.count(File))
      continue;
    const std::string Source = ReadFile(Root / File);
    TSourceReading Reading = ReadSource(Source);
    std::vector<TInclude>& Includes = MIncludes[File] = std::move(Reading.Includes);
    if (!Reading.Assembly.empty())
      MAssembly[File] = std::move(Reading.Assembly);
    for (const TInclude& Include : Includes) {
      const TTarget Target = Include.Computed ? TTarget() : ResolveInclude(Root, File, Include);
      if (Target.Found && IsReadPath(Target.Path) && !MIncludes.count(Target.Path))
        Pending.push_back(Target.Path);
    }
    // The headers of the libraries: what only a test declares is none of theirs.
    const TFolder* Folder = Table.FolderOf(File);
    const std::string Extension = fs::path(File).extension().string();
    const bool Header = Extension != ".cpp" && Extension != ".cc" && Extension != ".cxx";
    if (!Header)
      continue;
    const std::vector<std::string> Names = DeclaredNames(Source);
    for (const std::string& Name : Names)
      MHeld[Name].push_back(File);
    if (Folder != nullptr && !Folder->Library.empty() &&
        (Extension == ".h" || Extension == ".hh" || Extension == ".hpp"))
      for (const std::string& Name : Names)
        MDeclared[Name].push_back(File);
  }
}

void TTreeCheck::CheckFile(const std::string& File) {
  const TFolder* From = MTable.FolderOf(File);
  if (From == nullptr) {
    MViolations.push_back(File + ": is in no folder of the layer table");
    return;
  }
  // Nothing is hidden where the row may include everything (the tests).
  const bool Platform = From->Path == PlatformFolder ||
                        From->Path.rfind(PlatformFolder + "/", 0) == 0 ||
                        (From->AnyPosix && From->Qt && From->UsesAllBelow);
  const auto Assembly = MAssembly.find(File);
  if (Assembly != MAssembly.end() && !Platform)
    for (const int Line : Assembly->second)
      MViolations.push_back(File + ":" + std::to_string(Line) + ": writes assembly in " +
                            Described(*From) +
                            ", where only the platform may, as no symbol tells what it does; " +
                            Instead(*From, TService::SYSTEM));
  for (const TInclude& Include : MIncludes.at(File)) {
    const std::string Where = File + ":" + std::to_string(Include.Line);
    if (Include.Computed) {
      if (!Platform)
        MViolations.push_back(Where + ": includes by the macro " + Include.Name + " in " +
                              Described(*From) +
                              ", where only the platform may; name the header, so that its "
                              "layer can be checked");
      continue;
    }
    const TTarget Target = ResolveInclude(MRoot, File, Include);
    // A quoted name that no file of the tree answers finds the system's.
    const bool System = Include.Angled || !Target.Found;
    if (!(System && CheckSystemHeader(Where, *From, SystemHeaderName(Include.Name))) &&
        !Target.Path.empty())
      CheckTreeHeader(Where, *From, Target.Path);
  }
}

bool TTreeCheck::CheckSystemHeader(const std::string& Where, const TFolder& From,
                                   const std::string& Name) {
  if (IsQtHeader(Name)) {
    if (!From.Qt)
      MViolations.push_back(Where + ": includes the Qt header <" + Name + "> in " +
                            Described(From) + ", where Qt is not used; " +
                            Instead(From, TService::QT));
    return true;
  }
  if (!IsPosixHeader(Name))
    return false;
  const bool Given = std::find(From.PosixHeaders.begin(), From.PosixHeaders.end(), Name) !=
                     From.PosixHeaders.end();
  if (Given)
    MUsedEntries.emplace(From.Path, Name);
  MRowsUsingPosix.insert(From.Path);
  if (MTable.RulesPosix() && !From.AnyPosix && !Given)
    MViolations.push_back(Where + ": includes the POSIX header <" + Name + "> in " +
                          Described(From) + ", where the table does not allow it; " +
                          Instead(From, ServiceOfHeader(Name)));
  return true;
}

TTreeCheck::TReach TTreeCheck::Reach(const TFolder& From, const std::string& Path,
                                     const TFolder& To) const {
  if (To.Layer > From.Layer)
    return {true, false, nullptr};
  if (&To == &From || OneLibrary(From, To) || !MTable.RulesUses())
    return {false, true, nullptr};
  // The header by name, else its folder.
  const auto Entry = std::find_if(From.Uses.begin(), From.Uses.end(), [&](const std::string& Name) {
    return Name == Path || Name == To.Path;
  });
  if (Entry != From.Uses.end())
    return {false, true, &*Entry};
  return {false, From.UsesAllBelow && To.Layer < From.Layer, nullptr};
}

TTreeCheck::TReach TTreeCheck::Take(const TFolder& From, const std::string& Path,
                                    const TFolder& To) {
  const TReach Result = Reach(From, Path, To);
  if (Result.Entry != nullptr)
    MUsedEntries.emplace(From.Path, *Result.Entry);
  return Result;
}

std::string TTreeCheck::Through(const TFolder& From, const std::string& Path,
                                const TFolder& To) const {
  std::string Libraries;
  for (const TFolder& Other : MTable.GetFolders())
    if (&Other != &From && !Other.Library.empty() && !OneLibrary(From, Other) &&
        Reach(From, Other.Path, Other).Allowed && Reach(Other, Path, To).Allowed)
      Libraries += (Libraries.empty() ? "" : ", ") + Other.Path;
  if (!Libraries.empty())
    return "; of what " + From.Path + " uses, " + Libraries + " may use it";
  return "; no library that " + From.Path + " uses may use it either";
}

std::string TTreeCheck::Instead(const TFolder& From, TService Service) const {
  const TOffer& Offer = OfferOf(Service);
  std::vector<std::string> Usable, Givable;
  bool InTable = false;
  for (const std::string& Offerer : Offer.Offerers) {
    const auto Named = std::find_if(MTable.GetFolders().begin(), MTable.GetFolders().end(),
                                    [&](const TFolder& Folder) { return Folder.Path == Offerer; });
    const TFolder* To = Named != MTable.GetFolders().end() ? &*Named : MTable.FolderOf(Offerer);
    InTable = InTable || To != nullptr;
    if (To == nullptr || To == &From || OneLibrary(From, *To))
      continue;
    const TReach Reached = Reach(From, Offerer, *To);
    if (Reached.Allowed)
      Usable.push_back(Offerer);
    else if (!Reached.Above)
      Givable.push_back(Offerer);
  }
  const auto Listed = [](const std::vector<std::string>& Names, const char* Last) {
    std::string Text;
    for (std::size_t Index = 0; Index < Names.size(); ++Index)
      Text += (Index == 0 ? "" : Index + 1 == Names.size() ? Last : ", ") + Names[Index];
    return Text;
  };
  if (!Usable.empty())
    return "of what " + From.Path + " may use, " + Listed(Usable, " and ") +
           (Usable.size() > 1 ? " offer " : " offers ") + Offer.What;
  if (!Givable.empty())
    return "nothing that " + From.Path + " may use offers " + Offer.What +
           "; the table would have to give it " + Listed(Givable, " or ");
  if (!InTable)
    return "no folder of the table offers " + std::string(Offer.What);
  return "nothing that " + From.Path + " may use offers " + Offer.What +
         ", and what does stands above it: its callers do that work";
}

void TTreeCheck::CheckTreeHeader(const std::string& Where, const TFolder& From,
                                 const std::string& Path) {
  const TFolder* To = MTable.FolderOf(Path);
  if (To == nullptr)
    return;
  const TReach Reached = Take(From, Path, *To);
  if (Reached.Above)
    MViolations.push_back(Where + ": includes " + Path + " of " + Described(*To) + " from " +
                          Described(From));
  else if (!Reached.Allowed)
    MViolations.push_back(Where + ": includes " + Path + " of " + To->Path + " from " +
                          Described(From) + ", which the table does not allow" +
                          Through(From, Path, *To));
  // A private header serves the rooms of its library (the file library's
  // work files too), and the top layer, whose tests look behind it.
  if (Path.ends_with("_p.h") && To != &From && !OneLibrary(From, *To) &&
      From.Layer != MTable.GetTopLayer())
    MViolations.push_back(Where + ": includes " + Path + ", which is private to " + To->Path +
                          "; its public headers are for other libraries");
  if (!From.Library.empty() && !To->Library.empty() && From.Library != To->Library)
    MLibraries[From.Library].emplace(To->Library, TEdge{Where});
}

void TTreeCheck::CheckBuild(const fs::path& Build) {
  const fs::path Root = fs::weakly_canonical(MRoot);
  std::vector<std::pair<std::string, TObjectSymbols>> Objects;
  std::set<std::string> Compiled;
  const std::vector<TCompiledSource> Sources = ReadCompileCommands(Build);
  // A source that a test compiles again with a header of its own put before
  // it (a precompiled one) holds what that header uses: where the build
  // compiles it without, that object is the source's.
  const auto Forced = [](const TCompiledSource& Source) {
    return std::find_if(Source.Command.begin(), Source.Command.end(), [](const std::string& Word) {
             return Word == "-include" || Word == "-include-pch" || Word.starts_with("-include=");
           }) != Source.Command.end();
  };
  std::set<fs::path> CompiledPlainly;
  for (const TCompiledSource& Source : Sources)
    if (!Forced(Source))
      CompiledPlainly.insert(Source.Source);
  for (const TCompiledSource& Source : Sources) {
    const std::string File =
        fs::weakly_canonical(Source.Source).lexically_relative(Root).generic_string();
    // A source that the build makes (Qt's meta-objects) or finds elsewhere.
    if (!MIncludes.count(File) || (Forced(Source) && CompiledPlainly.count(Source.Source)))
      continue;
    Compiled.insert(File);
    std::error_code Error;
    if (!fs::is_regular_file(Source.Object, Error)) {
      MViolations.push_back(File + ": its object " + Source.Object.string() +
                            " is not built; the check reads the objects of a whole build");
      continue;
    }
    Objects.emplace_back(File, ReadObjectSymbols(Source.Object));
  }
  // Of the definitions (many in every object, most of them weak copies),
  // those that some object needs.
  std::unordered_set<std::string> Needed;
  for (const auto& [File, Symbols] : Objects)
    for (const std::string& Symbol : Symbols.Undefined)
      Needed.insert(WithoutVersion(Symbol));
  for (const auto& [File, Symbols] : Objects) {
    for (const std::string& Symbol : Symbols.Defined)
      if (Needed.count(WithoutVersion(Symbol)))
        MDefiners[WithoutVersion(Symbol)].push_back(File);
    for (const std::string& Symbol : Symbols.Weak)
      if (Needed.count(Symbol))
        MWeakDefiners[Symbol].push_back(File);
  }
  MRuntime = TRuntime::Of(Sources);
  if (!MRuntime->HasCLibrary())
    throw EBuildError(Build.string() + ": the C library that the build's compilers link cannot "
                                       "be found, so that no symbol of the system could be told");
  for (const auto& [File, Symbols] : Objects)
    CheckObject(File, Symbols);
  for (const auto& [Key, Finding] : MHeldFindings)
    MViolations.push_back(Finding.Where + ToldSymbols(Finding) + Finding.After);
  // The sources that this build does not compile (the benchmarks', say),
  // by the folders of the table.
  std::map<std::string, int> Uncompiled;
  for (const auto& [File, Includes] : MIncludes) {
    const std::string Extension = fs::path(File).extension().string();
    const TFolder* Folder = MTable.FolderOf(File);
    if ((Extension == ".cpp" || Extension == ".cc" || Extension == ".cxx") &&
        !Compiled.count(File) && Folder != nullptr)
      ++Uncompiled[Folder->Path];
  }
  std::string Folders;
  int Count = 0;
  for (const auto& [Folder, Sources] : Uncompiled) {
    Folders += (Folders.empty() ? "" : ", ") + Folder + " (" + std::to_string(Sources) + ")";
    Count += Sources;
  }
  if (Count > 0)
    MUnchecked.push_back(std::to_string(Count) + " source" + (Count > 1 ? "s" : "") +
                         " that the build does not compile, so that what they use was not "
                         "checked: " +
                         Folders);
}

std::vector<std::string> TTreeCheck::HeadersOf(const std::string& Symbol,
                                               const std::vector<std::string>& Scopes) const {
  auto Defined = MDefiners.find(Symbol);
  if (Defined == MDefiners.end()) {
    Defined = MWeakDefiners.find(Symbol);
    if (Defined == MWeakDefiners.end())
      return {};
  }
  std::set<const TFolder*> Folders;
  int Lowest = MTable.GetTopLayer() + 1;
  for (const std::string& Source : Defined->second) {
    const TFolder* Folder = MTable.FolderOf(Source);
    Folders.insert(Folder);
    if (Folder != nullptr)
      Lowest = std::min(Lowest, Folder->Layer);
  }
  // The longest of its scopes that a header of those folders declares
  // ("Platform::TPlacement" of "Platform::TPlacement::REPLACE"), or one
  // below them, as a failure hook is declared below the programs that
  // define it. A header that declares it again beside or above the
  // definition names nothing of its own.
  for (const std::string& Name : ScopedNames(Scopes)) {
    const auto Declared = MDeclared.find(Name);
    if (Declared == MDeclared.end())
      continue;
    std::vector<std::string> Headers;
    for (const std::string& Header : Declared->second)
      if (const TFolder* Folder = MTable.FolderOf(Header);
          Folders.count(Folder) || (Folder != nullptr && Folder->Layer < Lowest))
        Headers.push_back(Header);
    if (!Headers.empty())
      return Headers;
  }
  std::vector<std::string> Headers;
  for (const std::string& Source : Defined->second) {
    const std::string Header = ModuleOf(Source) + ".h";
    Headers.push_back(MIncludes.count(Header) ? Header : Source);
  }
  return Headers;
}

std::vector<std::string> TTreeCheck::DeclaringHeaders(const std::vector<std::string>& Scopes,
                                                      const TFolder& From) const {
  for (const std::string& Name : ScopedNames(Scopes)) {
    const auto Declared = MDeclared.find(Name);
    if (Declared == MDeclared.end())
      continue;
    std::vector<std::string> Others;
    for (const std::string& Header : Declared->second)
      if (const TFolder* Folder = MTable.FolderOf(Header);
          Folder != nullptr && Folder != &From && !OneLibrary(From, *Folder))
        Others.push_back(Header);
    return Others.empty() ? Declared->second : Others;
  }
  return {};
}

std::optional<TSystemUse> TTreeCheck::RuntimeUse(const std::string& Symbol, const std::string& Text,
                                                 const std::vector<std::string>& Scopes,
                                                 const TDefinition& Definition,
                                                 const TFolder& From) const {
  switch (Definition.Origin) {
  case TOrigin::MATH:
  case TOrigin::COMPILER_RUNTIME:
    return std::nullopt;
  case TOrigin::QT:
    if (!From.Qt)
      return TSystemUse{TService::QT, std::string(), "Qt's"};
    return QtUseOf(Text, Scopes);
  case TOrigin::C_LIBRARY:
  case TOrigin::CXX_RUNTIME:
    break;
  }
  if (IsComputing(Symbol) || IsComputing(Definition.Name))
    return std::nullopt;
  if (Symbol.rfind("_Z", 0) != 0) {
    // By the interface's name: open of __open and of the fortified __open_2.
    std::string Name = Definition.Name;
    if (Name.rfind("__", 0) == 0 && (Name.ends_with("_2") || Name.ends_with("_chk"))) {
      const std::string Plain = Name.substr(2, Name.size() - (Name.ends_with("_2") ? 4 : 6));
      if (const TDefinition* Own = MRuntime->Find(Plain))
        Name = Own->Name;
    }
    return TSystemUse{ServiceOfFunction(Name), Name,
                      Definition.Origin == TOrigin::C_LIBRARY ? "the C library's"
                                                              : "the C++ library's"};
  }
  // The C++ library's file system and file streams, by their headers.
  static const std::set<std::string> Streams = {"basic_filebuf", "basic_ifstream", "basic_ofstream",
                                                "basic_fstream", "__basic_file"};
  if (Scopes.size() > 1 && Scopes[0] == "std" && Scopes[1] == "filesystem")
    return TSystemUse{TService::FILES, "filesystem", "the C++ library's"};
  if (Scopes.size() > 1 && Scopes[0] == "std" && Streams.count(Scopes[1]))
    return TSystemUse{TService::FILES, "fstream", "the C++ library's"};
  return TSystemUse{TService::SYSTEM, Readable(Text), "the C++ library's"};
}

std::optional<std::pair<std::string, TFinding>>
TTreeCheck::TreeUse(const std::string& File, const TFolder& From,
                    const std::vector<std::string>& Headers) {
  const std::string* Refused = nullptr;
  const TFolder* RefusedTo = nullptr;
  bool Above = false;
  for (const std::string& Header : Headers) {
    const TFolder* To = MTable.FolderOf(Header);
    if (To == nullptr)
      return std::nullopt;
    const TReach Reached = Take(From, Header, *To);
    if (Reached.Allowed)
      return std::nullopt;
    if (Refused == nullptr) {
      Refused = &Header;
      RefusedTo = To;
      Above = Reached.Above;
    }
  }
  if (Refused == nullptr)
    return std::nullopt;
  TFinding Finding;
  Finding.Where = File + ": uses ";
  Finding.After = " of " + *Refused + " " +
                  (Above ? "of " + Described(*RefusedTo) + " from " + Described(From)
                         : "from " + Described(From) + ", which the table does not allow" +
                               Through(From, *Refused, *RefusedTo));
  return std::make_pair("header " + *Refused, Finding);
}

std::optional<std::pair<std::string, TFinding>>
TTreeCheck::SystemUse(const std::string& File, const TFolder& From, const TSystemUse& Use) {
  TFinding Finding;
  Finding.Where = File + ": uses " + Use.Owner + " ";
  if (Use.Service == TService::QT) {
    if (From.Qt)
      return std::nullopt;
    Finding.After =
        " in " + Described(From) + ", where Qt is not used; " + Instead(From, Use.Service);
    return std::make_pair(std::string("Qt"), Finding);
  }
  MRowsUsingPosix.insert(From.Path);
  // A function or class given by name, to the folder or to one module of
  // it; the C++ library's file work given by its header.
  const auto Given =
      std::find_if(From.PosixCalls.begin(), From.PosixCalls.end(), [&](const TPosixCall& Entry) {
        return Entry.Name == Use.Entry &&
               (Entry.Header.empty() || ModuleOf(Entry.Header) == ModuleOf(File));
      });
  if (Given != From.PosixCalls.end()) {
    MUsedEntries.emplace(From.Path, Given->Entry());
    return std::nullopt;
  }
  if (std::find(From.PosixHeaders.begin(), From.PosixHeaders.end(), Use.Entry) !=
      From.PosixHeaders.end())
    return std::nullopt;
  if (!MTable.RulesPosix() || From.AnyPosix)
    return std::nullopt;
  Finding.After = " in " + Described(From) + ", where the table does not allow it; " +
                  Instead(From, Use.Service);
  return std::make_pair("system " + Use.Entry, Finding);
}

std::optional<std::pair<std::string, TFinding>>
TTreeCheck::Judge(const std::string& File, const TFolder& From, const std::string& Symbol,
                  const std::string& Text, const std::vector<std::string>& Scopes,
                  std::string& Shown) {
  // Named by where the build defines it: the tree's objects, else the
  // libraries it links; what neither defines is no library's the table
  // rules (another program's, as expat's). A C name of the C library's
  // stays its own where a test's shim stands in for it.
  const TDefinition* Definition = MRuntime->Find(Symbol);
  const bool CLibrary = Definition != nullptr && Symbol.rfind("_Z", 0) != 0 &&
                        Definition->Origin != TOrigin::QT &&
                        Definition->Origin != TOrigin::COMPILER_RUNTIME;
  const std::vector<std::string> Headers =
      CLibrary ? std::vector<std::string>() : HeadersOf(Symbol, Scopes);
  if (!Headers.empty())
    return TreeUse(File, From, Headers);
  if (Definition != nullptr) {
    const std::optional<TSystemUse> Use = RuntimeUse(Symbol, Text, Scopes, *Definition, From);
    if (!Use)
      return std::nullopt;
    if (Symbol.rfind("_Z", 0) != 0 && !Use->Entry.empty())
      Shown = Use->Entry;
    return SystemUse(File, From, *Use);
  }
  // A build that holds no definition of it (a part of a build): the
  // headers that declare it.
  const std::vector<std::string> Declaring = DeclaringHeaders(Scopes, From);
  if (Declaring.empty())
    return std::nullopt;
  return TreeUse(File, From, Declaring);
}

const std::string* TTreeCheck::HolderOf(const std::string& Copy, const std::string& File) {
  const std::vector<std::string> Scopes = SymbolScopes(Demangled(Copy));
  for (const std::string& Name : ScopedNames(Scopes)) {
    const auto Declared = MHeld.find(Name);
    if (Declared == MHeld.end())
      continue;
    // Of the files that declare it, one that the source reads.
    const std::set<std::string>& Read = ReadBy(File);
    for (const std::string& Holder : Declared->second)
      if (Read.count(Holder))
        return &Holder;
    return nullptr;
  }
  return nullptr;
}

const std::set<std::string>& TTreeCheck::ReadBy(const std::string& File) {
  auto [Known, New] = MReadBy.try_emplace(File);
  if (!New)
    return Known->second;
  std::vector<std::string> Pending = {File};
  while (!Pending.empty()) {
    const std::string Next = Pending.back();
    Pending.pop_back();
    const auto Includes = MIncludes.find(Next);
    if (Includes == MIncludes.end())
      continue;
    for (const TInclude& Include : Includes->second) {
      const TTarget Target = Include.Computed ? TTarget() : ResolveInclude(MRoot, Next, Include);
      if (Target.Found && Known->second.insert(Target.Path).second)
        Pending.push_back(Target.Path);
    }
  }
  return Known->second;
}

void TTreeCheck::CheckObject(const std::string& File, const TObjectSymbols& Symbols) {
  const TFolder* From = MTable.FolderOf(File);
  if (From == nullptr)
    return;
  // Each finding with its symbols: their texts and scopes, and the files
  // that hold the inline functions' or templates' copies that use them.
  struct TUse {
    std::string Symbol;
    const std::string* Text;
    const std::vector<std::string>* Scopes;
    std::string Shown;
  };
  struct TFound {
    TFinding Finding;
    std::vector<TUse> Uses;
    std::set<const std::string*> Holders;
    bool Own = false; // some symbol is used by the object's own code
  };
  std::map<std::string, TFound> Findings;
  for (const std::string& Versioned : Symbols.Undefined) {
    const std::string Symbol = WithoutVersion(Versioned);
    // The libraries' symbols stand in many objects: each is read once.
    auto Known = MSymbols.find(Symbol);
    if (Known == MSymbols.end()) {
      std::string Demangling = Demangled(Symbol);
      std::vector<std::string> Parts = SymbolScopes(Demangling);
      Known =
          MSymbols.emplace(Symbol, std::make_pair(std::move(Demangling), std::move(Parts))).first;
    }
    const std::string& Text = Known->second.first;
    const std::vector<std::string>& Scopes = Known->second.second;
    std::string Shown = Readable(Text);
    std::optional<std::pair<std::string, TFinding>> Found =
        Judge(File, *From, Symbol, Text, Scopes, Shown);
    if (!Found)
      continue;
    TFound& Entry =
        Findings.emplace(Found->first, TFound{Found->second, {}, {}, false}).first->second;
    Entry.Finding.Symbols.emplace(Rank(Text, Scopes), Scopes.size(), Shown);
    Entry.Uses.push_back({Symbol, &Text, &Scopes, Shown});
    const auto Held = Symbols.HeldBy.find(Versioned);
    if (Held != Symbols.HeldBy.end())
      for (const std::string& Copy : Held->second)
        Entry.Holders.insert(HolderOf(Copy, File));
    else if (std::binary_search(Symbols.OwnUses.begin(), Symbols.OwnUses.end(), Versioned))
      Entry.Own = true;
  }
  for (const auto& [Key, Found] : Findings) {
    // What only an inline function's or a template's copies use is the
    // header's that holds them, told once whichever sources instantiate it,
    // and checked against that header's row.
    if (Found.Own || Found.Holders.empty() || Found.Holders.count(nullptr)) {
      MViolations.push_back(Found.Finding.Where + ToldSymbols(Found.Finding) + Found.Finding.After);
      continue;
    }
    for (const std::string* Holder : Found.Holders) {
      const TFolder* Row = MTable.FolderOf(*Holder);
      if (Row == nullptr)
        continue;
      for (const TUse& Use : Found.Uses) {
        std::string Shown = Readable(*Use.Text);
        std::optional<std::pair<std::string, TFinding>> AtHolder =
            Judge(*Holder, *Row, Use.Symbol, *Use.Text, *Use.Scopes, Shown);
        if (!AtHolder)
          continue;
        TFinding& Finding =
            MHeldFindings.emplace(*Holder + " " + AtHolder->first, AtHolder->second).first->second;
        Finding.Symbols.emplace(Rank(*Use.Text, *Use.Scopes), Use.Scopes->size(), Shown);
      }
    }
  }
}

// A leave that no include or use takes promises what the code does not do.
void TTreeCheck::AddUnusedLeaves(bool Built) {
  for (const TFolder& Folder : MTable.GetFolders()) {
    const std::string Row = MTable.GetName() + ":" + std::to_string(Folder.Line) + ": ";
    const auto Unused = [&](const std::string& Name) {
      return !MUsedEntries.count({Folder.Path, Name});
    };
    // A library's templates and inline functions may reach another's
    // through the headers they include: only the objects tell that a row
    // uses a library that none of its own includes names.
    for (const std::string& Name : Folder.Uses)
      if (Built && Unused(Name))
        MViolations.push_back(Row + Folder.Path + " may include " + Name +
                              ", which none of its includes and objects does");
    for (const std::string& Name : Folder.PosixHeaders)
      if (Unused(Name))
        MViolations.push_back(Row + Folder.Path + " may include the POSIX header <" + Name +
                              ">, which none of its includes does");
    // Only the objects tell what is called.
    for (const TPosixCall& Call : Folder.PosixCalls)
      if (Built && Unused(Call.Entry()))
        MViolations.push_back(Row + Folder.Path + " may use " + Call.Entry() +
                              ", which none of its objects does");
    if (Built && Folder.AnyPosix && !MRowsUsingPosix.count(Folder.Path))
      MViolations.push_back(Row + Folder.Path +
                            " may use the system, which none of its includes and objects does");
  }
}

void TTreeCheck::AddCycles() {
  for (const std::vector<std::string>& Cycle : Cycles(MLibraries)) {
    std::string Text;
    std::string First;
    for (const std::string& Library : Cycle)
      for (const auto& [Target, Edge] : MLibraries[Library])
        if (std::find(Cycle.begin(), Cycle.end(), Target) != Cycle.end()) {
          if (First.empty())
            First = Edge.Where;
          Text += (Text.empty() ? "" : ", ") + Library + " -> " + Target + " at " + Edge.Where;
        }
    std::string Names;
    for (std::size_t Index = 0; Index < Cycle.size(); ++Index)
      Names += (Index == 0 ? "" : Index + 1 == Cycle.size() ? " and " : ", ") + Cycle[Index];
    MViolations.push_back(First + ": the libraries " + Names + " include each other: " + Text);
  }
}

TReport TTreeCheck::Finish(bool Built) {
  AddUnusedLeaves(Built);
  AddCycles();
  if (!Built)
    MUnchecked.push_back("No build was given, so that what the objects use was not checked, nor "
                         "the functions and classes that the column POSIX gives, nor whether a "
                         "row uses each library and the system that the table gives it.");
  std::sort(MViolations.begin(), MViolations.end());
  return {std::move(MViolations), std::move(MUnchecked)};
}

} // namespace

TReport CheckTree(const fs::path& Root, const TTable& Table, const std::optional<fs::path>& Build) {
  TTreeCheck Check(Root, Table);
  std::vector<std::string> Files;
  for (const auto& [File, Includes] : Check.Files())
    Files.push_back(File);
  for (const std::string& File : Files)
    Check.CheckFile(File);
  if (Build)
    Check.CheckBuild(*Build);
  return Check.Finish(Build.has_value());
}

} // namespace LayerCheck
