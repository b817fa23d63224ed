// The check of a tree against the layer table: its includes, and what the
// objects of its build use.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "tools/layercheck/TreeCheck.h"

#include "tools/layercheck/Objects.h"
#include "tools/layercheck/Runtime.h"
#include "tools/layercheck/Sources.h"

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

// The C library's function that a sanitizer's interceptor stands for
// ("__interceptor_unlink" is unlink), else the symbol itself.
std::string InterceptedName(const std::string& Symbol) {
  for (const char* Prefix : {"___interceptor_", "__interceptor_trampoline_", "__interceptor_"})
    if (Symbol.rfind(Prefix, 0) == 0)
      return Symbol.substr(std::string(Prefix).size());
  return Symbol;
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
  QT,
  LINKED // a library that the programs link, offered by the rows given it
};

// What a service is called, and the folders and headers of the tree that
// offer it to the rest.
struct TOffer {
  std::string What;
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
// its name as the interface writes it: one table of names by service, each
// group's names separated by blanks; the rest is the system.
TService ServiceOfFunction(const std::string& Name) {
  static const std::pair<TService, const char*> Groups[] = {
      {TService::PROCESSES, "fork _Fork vfork clone clone3 daemon execl execlp execle execv "
                            "execvp execvpe execve execveat fexecve system popen forkpty "
                            "posix_spawn posix_spawnp kill ptrace waitpid wait wait4 waitid "
                            "killpg tgkill"},
      {TService::ENVIRONMENT, "getenv secure_getenv setenv unsetenv putenv clearenv environ "
                              "__environ"},
      {TService::LIBRARIES, "dlopen dlmopen dlsym dlvsym dladdr dl_iterate_phdr dlclose dlerror "
                            "dlinfo _dl_find_object"},
      {TService::MEMORY, "mmap mmap64 munmap mprotect madvise mremap msync mlock"},
      {TService::LOCKS, "flock lockf fcntl fcntl64"},
      // What opens, makes, renames, deletes, changes or watches files.
      {TService::FILES,
       "fopen fclose freopen fdopen fopen64 freopen64 open open64 openat openat64 creat creat64 "
       "open_by_handle_at name_to_handle_at tmpfile tmpfile64 tmpnam tmpnam_r tempnam mktemp "
       "mkstemp mkstemps mkostemp mkostemps mkstemp64 mkdtemp mkdir mkdirat mkfifo mkfifoat mknod "
       "mknodat __xmknod __xmknodat link linkat symlink symlinkat shm_open shm_unlink "
       "memfd_create rename renameat renameat2 remove unlink unlinkat rmdir truncate truncate64 "
       "ftruncate ftruncate64 fallocate fallocate64 posix_fallocate chmod fchmod fchmodat lchmod "
       "chown fchown lchown fchownat utime utimes lutimes futimes futimesat utimensat futimens "
       "setxattr lsetxattr fsetxattr removexattr inotify_init inotify_init1 inotify_add_watch "
       "fanotify_mark opendir fdopendir chdir fchdir chroot mount umount"}};
  static const std::map<std::string, TService> Services = [] {
    std::map<std::string, TService> Result;
    for (const auto& [Service, Names] : Groups) {
      std::istringstream Words(Names);
      for (std::string Word; Words >> Word;)
        Result.emplace(Word, Service);
    }
    return Result;
  }();
  const auto Found = Services.find(Name);
  return Found == Services.end() ? TService::SYSTEM : Found->second;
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
  // The rest of Qt by what it allows, as of the C library: what computes,
  // else the class or function as the column "POSIX" gives it by name.
  if (IsComputingQt(Scopes[0]))
    return std::nullopt;
  return TSystemUse{TService::QT, Scopes[0], "Qt's"};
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
  // Reads the files of Pending, and the files of the tree they include.
  void Read(std::vector<std::string> Pending);
  // The row of a file: of its folder, or of the folder whose target
  // compiles a generated source.
  const TFolder* RowOf(const std::string& File) const;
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
  std::string Instead(const TFolder& From, const TOffer& Offer) const;
  // Whether the include names Qt's or the system's header, which is checked
  // here; else it is a file of the tree.
  bool CheckSystemHeader(const std::string& Where, const TFolder& From, const std::string& Name);
  void CheckTreeHeader(const std::string& Where, const TFolder& From, const std::string& Path);
  void CheckObject(const std::string& File, const TObjectSymbols& Symbols);
  // The row of the target that compiles a source outside the tree.
  const TFolder* TargetRow(const fs::path& Build, const TCompiledSource& Source) const;
  // The objects of the build's sources, each read with its source.
  std::vector<std::pair<std::string, TObjectSymbols>>
  ReadObjects(const fs::path& Build, const std::vector<TCompiledSource>& Sources);
  // What an object defines in the runtimes' place.
  void CheckDefinitions(const std::string& File, const TObjectSymbols& Symbols);
  void TellUncompiled();
  // What a use of Symbol by File, of the row From, goes against; Shown: how
  // the symbol is told.
  std::optional<std::pair<std::string, TFinding>>
  Judge(const std::string& File, const TFolder& From, const std::string& Symbol,
        const std::string& Text, const std::vector<std::string>& Scopes, std::string& Shown);
  // Whether File, or a file of the tree that it reads, writes Name (one of
  // IsCalledByLibraryHeaders).
  bool Writes(const std::string& File, const std::string& Name);
  // Whether a generated source of Qt's resource compiler (qrc_*.cpp) calls
  // Qt to register the row's resources, which is all that it does.
  bool IsResourceRegistration(const std::string& File,
                              const std::vector<std::string>& Scopes) const;
  // The file other than a source that holds an inline function's or a
  // template's copy (by its symbol) and that File reads; null where none.
  const std::string* HolderOf(const std::string& Copy, const std::string& File);
  // The files of the tree that File reads, through its includes.
  const std::set<std::string>& ReadBy(const std::string& File);
  // Where the tree defines a symbol (not weakly, else weakly): the headers
  // of the defining sources' folders that declare it, else their module
  // headers (or the sources). None where no object of the tree defines it.
  std::vector<std::string> HeadersOf(const std::string& Symbol,
                                     const std::vector<std::string>& Scopes);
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
  // What offers a library that the programs link: the rows given it.
  TOffer OfferOfLibrary(const std::string& Library) const;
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
  // The rows whose objects use a symbol, by its name.
  std::unordered_map<std::string, std::set<const TFolder*>> MUsers;
  std::set<std::string> MCompiled;
  // The names that each read file other than a source declares, and the
  // files that declare them: where inline functions and templates stand.
  std::map<std::string, std::vector<std::string>> MHeld;
  std::map<std::string, std::set<std::string>> MReadBy;
  // What inline functions' and templates' copies use, by their headers.
  std::map<std::string, TFinding> MHeldFindings;
  // The libraries that the build links besides the tree.
  std::shared_ptr<const TRuntime> MRuntime;
  // The lines of each read file where it writes assembly, and the
  // functions of IsCalledByLibraryHeaders that it writes.
  std::map<std::string, std::vector<int>> MAssembly;
  std::map<std::string, std::vector<std::string>> MLibraryCalls;
  // The sources of the build outside the tree, or generated into the build
  // folder, each with the row of the folder whose target compiles it.
  std::map<std::string, const TFolder*> MGenerated;
  // Each symbol read so far: its demangled text and its scopes.
  std::unordered_map<std::string, std::pair<std::string, std::vector<std::string>>> MSymbols;
  std::vector<std::string> MViolations;
  std::vector<std::string> MUnchecked;
  std::map<std::string, std::map<std::string, TEdge>> MLibraries;
  // The entries of the table's "uses" and "POSIX" cells that an include or a
  // use of their row's folder reaches: row, entry.
  std::set<std::pair<std::string, std::string>> MUsedEntries;
  std::set<std::string> MRowsUsingPosix;
  // The rows of which the build leaves a source uncompiled: what their
  // objects do not take may be what the uncompiled ones take.
  std::set<std::string> MPartlyBuiltRows;
};

TTreeCheck::TTreeCheck(const fs::path& Root, const TTable& Table) : MRoot(Root), MTable(Table) {
  Read(SourceFiles(Root));
}

void TTreeCheck::Read(std::vector<std::string> Pending) {
  // The files, and every file of the tree that a read file includes,
  // whatever its name.
  while (!Pending.empty()) {
    const std::string File = Pending.back();
    Pending.pop_back();
    if (MIncludes.count(File))
      continue;
    const std::string Source = ReadFile(MRoot / File);
    TSourceReading Reading = ReadSource(Source);
    std::vector<TInclude>& Includes = MIncludes[File] = std::move(Reading.Includes);
    if (!Reading.Assembly.empty())
      MAssembly[File] = std::move(Reading.Assembly);
    if (!Reading.LibraryCalls.empty())
      MLibraryCalls[File] = std::move(Reading.LibraryCalls);
    for (const TInclude& Include : Includes) {
      const TTarget Target = Include.Computed ? TTarget() : ResolveInclude(MRoot, File, Include);
      if (Target.Found && IsReadPath(Target.Path) && !MIncludes.count(Target.Path))
        Pending.push_back(Target.Path);
    }
    // The headers of the libraries: what only a test declares is none of
    // theirs. What a header holds the body of is where its copies stand.
    if (IsCompiledFile(File) || MGenerated.count(File))
      continue;
    const TFolder* Folder = MTable.FolderOf(File);
    const std::string Extension = fs::path(File).extension().string();
    const TDeclarations Names = ReadDeclarations(Source);
    for (const std::string& Name : Names.Held)
      MHeld[Name].push_back(File);
    if (Folder != nullptr && !Folder->Library.empty() &&
        (Extension == ".h" || Extension == ".hh" || Extension == ".hpp"))
      for (const std::string& Name : Names.Declared)
        MDeclared[Name].push_back(File);
  }
}

const TFolder* TTreeCheck::RowOf(const std::string& File) const {
  const auto Generated = MGenerated.find(File);
  return Generated != MGenerated.end() ? Generated->second : MTable.FolderOf(File);
}

void TTreeCheck::CheckFile(const std::string& File) {
  const TFolder* From = RowOf(File);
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
  return Instead(From, OfferOf(Service));
}

std::string TTreeCheck::Instead(const TFolder& From, const TOffer& Offer) const {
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
    return "no folder of the table offers " + Offer.What;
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

const TFolder* TTreeCheck::TargetRow(const fs::path& Build, const TCompiledSource& Source) const {
  // The folder of the target whose object it is ("Glossdesk/Forms/CMakeFiles/
  // GlossdeskForms.dir/..."), else where it stands in the build folder.
  const fs::path Folder = fs::weakly_canonical(Build);
  std::string Path =
      fs::weakly_canonical(Source.Object).lexically_relative(Folder).generic_string();
  const std::size_t Target = Path.find("CMakeFiles/");
  if (Target != std::string::npos)
    Path.erase(Target);
  else
    Path = fs::weakly_canonical(Source.Source).lexically_relative(Folder).generic_string();
  return Path.rfind("..", 0) == 0 ? nullptr : MTable.FolderOf(Path + "/.");
}

std::vector<std::pair<std::string, TObjectSymbols>>
TTreeCheck::ReadObjects(const fs::path& Build, const std::vector<TCompiledSource>& Sources) {
  const fs::path Root = fs::weakly_canonical(MRoot);
  std::vector<std::pair<std::string, TObjectSymbols>> Objects;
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
    const fs::path Canonical = fs::weakly_canonical(Source.Source);
    std::string File = Canonical.lexically_relative(Root).generic_string();
    // A header precompiled is no object: what it holds counts in the
    // sources that include it.
    const std::string Made = Source.Object.extension().string();
    if ((Forced(Source) && CompiledPlainly.count(Source.Source)) || Made == ".pch" ||
        Made == ".gch")
      continue;
    // A source that the build makes (Qt's meta-objects and resources, what
    // a target adds of its own) or finds elsewhere, or one that the tree's
    // reading passed over: read and checked against the row of the folder
    // whose target compiles it, or its own folder's.
    if (!MIncludes.count(File) || MGenerated.count(File)) {
      const bool InTree = File.rfind("..", 0) != 0 && IsReadPath(File);
      if (!InTree)
        File = File.rfind("..", 0) == 0 ? Canonical.generic_string() : File;
      if (!MIncludes.count(File)) {
        if (!InTree)
          MGenerated.emplace(File, TargetRow(Build, Source));
        std::set<std::string> Known;
        for (const auto& [Name, Includes] : MIncludes)
          Known.insert(Name);
        Read({File});
        for (const auto& [Name, Includes] : MIncludes)
          if (!Known.count(Name))
            CheckFile(Name);
      }
    }
    MCompiled.insert(File);
    std::error_code Error;
    if (!fs::is_regular_file(Source.Object, Error)) {
      MViolations.push_back(File + ": its object " + Source.Object.string() +
                            " is not built; the check reads the objects of a whole build");
      continue;
    }
    Objects.emplace_back(File, ReadObjectSymbols(Source.Object));
  }
  return Objects;
}

void TTreeCheck::CheckBuild(const fs::path& Build) {
  const std::vector<TCompiledSource> Sources = ReadCompileCommands(Build);
  const std::vector<std::pair<std::string, TObjectSymbols>> Objects = ReadObjects(Build, Sources);
  // Of the definitions (many in every object, most of them weak copies),
  // those that some object needs; and the rows that use each.
  std::unordered_set<std::string> Needed;
  for (const auto& [File, Symbols] : Objects)
    for (const std::string& Symbol : Symbols.Undefined) {
      Needed.insert(WithoutVersion(Symbol));
      MUsers[WithoutVersion(Symbol)].insert(RowOf(File));
    }
  for (const auto& [File, Symbols] : Objects) {
    for (const std::string& Symbol : Symbols.Defined)
      if (Needed.count(WithoutVersion(Symbol)))
        MDefiners[WithoutVersion(Symbol)].push_back(File);
    for (const std::string& Symbol : Symbols.Weak)
      if (Needed.count(Symbol))
        MWeakDefiners[Symbol].push_back(File);
  }
  MRuntime = TRuntime::Of(Sources, ReadLinkedLibraries(Build));
  if (!MRuntime->HasCLibrary())
    throw EBuildError(Build.string() + ": the C library that the build's compilers link cannot "
                                       "be found, so that no symbol of the system could be told");
  for (const auto& [File, Symbols] : Objects) {
    CheckObject(File, Symbols);
    CheckDefinitions(File, Symbols);
  }
  for (const auto& [Key, Finding] : MHeldFindings)
    MViolations.push_back(Finding.Where + ToldSymbols(Finding) + Finding.After);
  TellUncompiled();
}

void TTreeCheck::CheckDefinitions(const std::string& File, const TObjectSymbols& Symbols) {
  // A global definition of a name that the C or C++ runtime defines
  // replaces the runtime's for the whole program: only the platform stands
  // in for the system. What computes (an assertion's end that a program
  // routes to its fatal report) any row may stand in for.
  const TFolder* From = RowOf(File);
  if (From == nullptr || From->AnyPosix)
    return;
  for (const std::string& Symbol : Symbols.Defined) {
    const TDefinition* Definition = MRuntime->Find(WithoutVersion(Symbol));
    if (Definition == nullptr || IsComputing(WithoutVersion(Symbol)) ||
        IsComputing(Definition->Name) ||
        (Definition->Origin != TOrigin::C_LIBRARY && Definition->Origin != TOrigin::MATH &&
         Definition->Origin != TOrigin::CXX_RUNTIME))
      continue;
    const std::string Owner =
        Definition->Origin == TOrigin::CXX_RUNTIME ? "the C++ library's " : "the C library's ";
    MViolations.push_back(File + ": defines " + Owner +
                          Readable(Demangled(WithoutVersion(Symbol))) + " in " + Described(*From) +
                          ", which replaces it for the whole program; " +
                          Instead(*From, TService::SYSTEM));
  }
}

void TTreeCheck::TellUncompiled() {
  // The sources that this build does not compile (the benchmarks', say),
  // by the folders of the table.
  std::map<std::string, int> Uncompiled;
  for (const auto& [File, Includes] : MIncludes) {
    const TFolder* Folder = MTable.FolderOf(File);
    if (IsCompiledFile(File) && !MCompiled.count(File) && Folder != nullptr)
      ++Uncompiled[Folder->Path];
  }
  std::string Folders;
  int Count = 0;
  for (const auto& [Folder, Sources] : Uncompiled) {
    MPartlyBuiltRows.insert(Folder);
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
                                               const std::vector<std::string>& Scopes) {
  auto Defined = MDefiners.find(Symbol);
  const bool Strong = Defined != MDefiners.end();
  if (!Strong) {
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
  // ("Platform::TPlacement" of "Platform::TPlacement::REPLACE") and that a
  // defining source reads (its module's, or one it includes), or one below
  // them from whose library it is called: a failure hook, declared below
  // the programs that define it for the library below to call. A header
  // that only declares it again, beside, below or above the definition,
  // names nothing of its own.
  const auto Claims = [&](const std::string& Header) {
    const TFolder* Folder = MTable.FolderOf(Header);
    if (Folder == nullptr)
      return false;
    if (Folders.count(Folder))
      return std::any_of(
          Defined->second.begin(), Defined->second.end(), [&](const std::string& Source) {
            return ModuleOf(Source) == ModuleOf(Header) || ReadBy(Source).count(Header) != 0;
          });
    if (Folder->Layer >= Lowest)
      return false;
    const auto Users = MUsers.find(Symbol);
    return !Strong ||
           (Users != MUsers.end() &&
            std::any_of(Users->second.begin(), Users->second.end(), [&](const TFolder* User) {
              return User == Folder || (User != nullptr && OneLibrary(*User, *Folder));
            }));
  };
  for (const std::string& Name : ScopedNames(Scopes)) {
    const auto Declared = MDeclared.find(Name);
    if (Declared == MDeclared.end())
      continue;
    std::vector<std::string> Headers;
    for (const std::string& Header : Declared->second)
      if (Claims(Header))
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
  case TOrigin::LINKED: {
    const std::string Library = LibraryName(Definition.Library);
    return TSystemUse{TService::LINKED, Library, Library + "'s"};
  }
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
  // Else by its class or function below std ("std::random_device"), as the
  // column "POSIX" gives it.
  std::size_t Name = 1;
  while (Name < Scopes.size() &&
         (Scopes[Name] == "__cxx11" || Scopes[Name] == "_V2" || Scopes[Name] == "__1"))
    ++Name;
  return TSystemUse{TService::SYSTEM,
                    Scopes.size() > 1 && Scopes[0] == "std" && Name < Scopes.size()
                        ? "std::" + Scopes[Name]
                        : Readable(Text),
                    "the C++ library's"};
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

TOffer TTreeCheck::OfferOfLibrary(const std::string& Library) const {
  // The rows that the table gives it, else the platform's that may use the
  // whole system.
  TOffer Offer{"what " + Library + " does", {}};
  for (const TFolder& Folder : MTable.GetFolders())
    if (std::any_of(Folder.PosixCalls.begin(), Folder.PosixCalls.end(),
                    [&](const TPosixCall& Call) { return Call.Name == Library; }))
      Offer.Offerers.push_back(Folder.Path);
  if (Offer.Offerers.empty())
    for (const TFolder& Folder : MTable.GetFolders())
      if (Folder.AnyPosix && Folder.Path.rfind(PlatformFolder + "/", 0) == 0)
        Offer.Offerers.push_back(Folder.Path);
  return Offer;
}

std::optional<std::pair<std::string, TFinding>>
TTreeCheck::SystemUse(const std::string& File, const TFolder& From, const TSystemUse& Use) {
  TFinding Finding;
  Finding.Where = File + ": uses " + Use.Owner + " ";
  if (Use.Service == TService::QT && Use.Entry.empty()) {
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
                  (Use.Service == TService::LINKED ? Instead(From, OfferOfLibrary(Use.Entry))
                                                   : Instead(From, Use.Service));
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
  // A sanitizer's interceptor is the C library's function it stands for.
  if (const std::string Called = InterceptedName(Symbol); Called != Symbol)
    if (const TDefinition* Own = MRuntime->Find(Called);
        Own != nullptr && Own->Origin == TOrigin::C_LIBRARY)
      return Judge(File, From, Called, Called, {Called}, Shown);
  // What Qt's resource compiler makes of a row's pictures registers them.
  if (IsResourceRegistration(File, Scopes))
    return std::nullopt;
  const bool CLibrary =
      Definition != nullptr && Symbol.rfind("_Z", 0) != 0 && Definition->Origin != TOrigin::QT &&
      Definition->Origin != TOrigin::COMPILER_RUNTIME && Definition->Origin != TOrigin::LINKED;
  const std::vector<std::string> Headers =
      CLibrary ? std::vector<std::string>() : HeadersOf(Symbol, Scopes);
  if (!Headers.empty())
    return TreeUse(File, From, Headers);
  if (Definition != nullptr) {
    const std::optional<TSystemUse> Use = RuntimeUse(Symbol, Text, Scopes, *Definition, From);
    if (!Use || (IsCalledByLibraryHeaders(Use->Entry) && !Writes(File, Use->Entry)))
      return std::nullopt;
    if (Symbol.rfind("_Z", 0) != 0 && !Use->Entry.empty() && Use->Service != TService::LINKED)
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

bool TTreeCheck::Writes(const std::string& File, const std::string& Name) {
  const auto WrittenIn = [&](const std::string& Read) {
    const auto Calls = MLibraryCalls.find(Read);
    return Calls != MLibraryCalls.end() &&
           std::find(Calls->second.begin(), Calls->second.end(), Name) != Calls->second.end();
  };
  const std::set<std::string>& Read = ReadBy(File);
  return WrittenIn(File) || std::any_of(Read.begin(), Read.end(), WrittenIn);
}

bool TTreeCheck::IsResourceRegistration(const std::string& File,
                                        const std::vector<std::string>& Scopes) const {
  static const std::set<std::string> Registration = {
      "qRegisterResourceData", "qUnregisterResourceData", "qResourceFeatureZstd",
      "qResourceFeatureZlib",  "qt_resourceFeatureZstd",  "qt_resourceFeatureZlib"};
  return MGenerated.count(File) && fs::path(File).filename().string().rfind("qrc_", 0) == 0 &&
         Scopes.size() == 1 && Registration.count(Scopes[0]);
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
  const TFolder* From = RowOf(File);
  if (From == nullptr)
    return;
  // Each finding with its symbols: their texts and scopes, and the files
  // that hold the inline functions' or templates' copies that use them.
  struct TUse {
    std::string Symbol;
    const std::string* Text;
    const std::vector<std::string>* Scopes;
    std::set<const std::string*> Holders; // null: a copy that no file of the tree holds
  };
  struct TFound {
    TFinding Finding;
    std::vector<TUse> Uses;
    // Some symbol is used by the object's own code, or by a copy that no
    // file of the tree holds, or no symbol by a copy.
    bool Own = false;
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
    TFound& Entry = Findings.emplace(Found->first, TFound{Found->second, {}, false}).first->second;
    Entry.Finding.Symbols.emplace(Rank(Text, Scopes), Scopes.size(), Shown);
    TUse& Use = Entry.Uses.emplace_back(TUse{Symbol, &Text, &Scopes, {}});
    // Its own code's use is the source's, though a header's copy uses it
    // too; a copy's is the header's that holds its body.
    const auto Held = Symbols.HeldBy.find(Versioned);
    if (Held != Symbols.HeldBy.end())
      for (const std::string& Copy : Held->second)
        Use.Holders.insert(HolderOf(Copy, File));
    if (Use.Holders.count(nullptr) ||
        std::binary_search(Symbols.OwnUses.begin(), Symbols.OwnUses.end(), Versioned))
      Entry.Own = true;
  }
  // What neither code nor a copy uses (only unnamed data) is the source's
  // where no copy tells otherwise.
  for (auto& [Key, Found] : Findings)
    if (std::all_of(Found.Uses.begin(), Found.Uses.end(),
                    [](const TUse& Use) { return Use.Holders.empty(); }))
      Found.Own = true;
  for (const auto& [Key, Found] : Findings) {
    // What an inline function's or a template's copies use is the header's
    // that holds them, told once whichever sources instantiate it, and
    // checked against that header's row; what the source's own code uses
    // is the source's.
    if (Found.Own)
      MViolations.push_back(Found.Finding.Where + ToldSymbols(Found.Finding) + Found.Finding.After);
    for (const TUse& Use : Found.Uses)
      for (const std::string* Holder : Use.Holders) {
        const TFolder* Row = Holder == nullptr ? nullptr : MTable.FolderOf(*Holder);
        if (Row == nullptr)
          continue;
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

// A leave that no include or use takes promises what the code does not do.
void TTreeCheck::AddUnusedLeaves(bool Built) {
  for (const TFolder& Folder : MTable.GetFolders()) {
    const std::string Row = MTable.GetName() + ":" + std::to_string(Folder.Line) + ": ";
    const auto Unused = [&](const std::string& Name) {
      return !MUsedEntries.count({Folder.Path, Name});
    };
    // Only the objects of a row's every source tell what it does not use (a
    // build without the windows compiles none of the shell's).
    const bool RowBuilt = Built && !MPartlyBuiltRows.count(Folder.Path);
    // A library's templates and inline functions may reach another's
    // through the headers they include: only the objects tell that a row
    // uses a library that none of its own includes names.
    for (const std::string& Name : Folder.Uses)
      if (RowBuilt && Unused(Name))
        MViolations.push_back(Row + Folder.Path + " may include " + Name +
                              ", which none of its includes and objects does");
    for (const std::string& Name : Folder.PosixHeaders)
      if (Unused(Name))
        MViolations.push_back(Row + Folder.Path + " may include the POSIX header <" + Name +
                              ">, which none of its includes does");
    // Only the objects tell what is called.
    for (const TPosixCall& Call : Folder.PosixCalls)
      if (RowBuilt && Unused(Call.Entry()))
        MViolations.push_back(Row + Folder.Path + " may use " + Call.Entry() +
                              ", which none of its objects does");
    if (RowBuilt && Folder.AnyPosix && !MRowsUsingPosix.count(Folder.Path))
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
