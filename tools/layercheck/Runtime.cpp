// Where the build defines what the tree's objects do not: the libraries
// that its compiler links to every program, and Qt's, each read from its
// own symbol table.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "tools/layercheck/Runtime.h"

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

// What Compiler prints for Option ("-print-file-name=libc.so.6"), without
// its line's end; empty where it cannot be run.
std::string CompilerSays(const std::string& Compiler, const std::string& Option) {
  std::string Command;
  for (const std::string& Word : {Compiler, Option}) {
    Command += "'";
    for (const char C : Word)
      Command += C == '\'' ? std::string("'\\''") : std::string(1, C);
    Command += "' ";
  }
  Command += "2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), &pclose);
  if (!Pipe)
    return std::string();
  std::string Output;
  char Buffer[512];
  for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof(Buffer), Pipe.get())) > 0;)
    Output.append(Buffer, Read);
  while (!Output.empty() && (Output.back() == '\n' || Output.back() == '\r'))
    Output.pop_back();
  return Output;
}

// Where the compiler's linker finds Library, or empty: the compiler echoes
// a name that it does not find.
fs::path FoundLibrary(const std::string& Compiler, const std::string& Library) {
  const fs::path Path = CompilerSays(Compiler, "-print-file-name=" + Library);
  std::error_code Error;
  if (!Path.is_absolute() || !fs::is_regular_file(Path, Error))
    return fs::path();
  return fs::weakly_canonical(Path, Error);
}

// The libraries of a build, each with the origin of what it defines.
using TLibraries = std::vector<std::pair<fs::path, TOrigin>>;

// Each compiler of a build, and the Qt modules whose headers its commands
// include ("-isystem /usr/include/x86_64-linux-gnu/qt6/QtWidgets").
using TCompilers = std::map<std::string, std::set<std::string>>;

TCompilers CompilersOf(const std::vector<TCompiledSource>& Sources) {
  TCompilers Compilers;
  for (const TCompiledSource& Source : Sources) {
    if (Source.Command.empty())
      continue;
    std::set<std::string>& Modules = Compilers[Source.Command[0]];
    for (std::size_t Index = 1; Index < Source.Command.size(); ++Index) {
      std::string Folder = Source.Command[Index];
      if ((Folder == "-I" || Folder == "-isystem") && Index + 1 < Source.Command.size())
        Folder = Source.Command[++Index];
      else if (Folder.rfind("-I", 0) == 0)
        Folder.erase(0, 2);
      else
        continue;
      const std::string Name = fs::path(Folder).lexically_normal().filename().string();
      if (Name.size() > 2 && Name.rfind("Qt", 0) == 0 && Name[2] >= 'A' && Name[2] <= 'Z')
        Modules.insert(Name.substr(2));
    }
  }
  return Compilers;
}

TLibraries LibrariesOf(const TCompilers& Compilers, const std::vector<std::string>& Linked) {
  TLibraries Libraries;
  const auto Add = [&](const fs::path& Path, TOrigin Origin) {
    if (!Path.empty())
      Libraries.emplace_back(Path, Origin);
  };
  for (const auto& [Compiler, Modules] : Compilers) {
    // The C library and its dynamic linker; the C++ library and the
    // language's runtime, of GCC's or of LLVM's; the math library.
    for (const char* Name : {"libc.so.6", "ld-linux-x86-64.so.2"})
      Add(FoundLibrary(Compiler, Name), TOrigin::C_LIBRARY);
    for (const char* Name : {"libstdc++.so.6", "libc++.so.1", "libc++abi.so.1"})
      Add(FoundLibrary(Compiler, Name), TOrigin::CXX_RUNTIME);
    Add(FoundLibrary(Compiler, "libm.so.6"), TOrigin::MATH);
    // What the compiler adds of its own: helpers of arithmetic and
    // unwinding, and the runtimes of the sanitizers, of coverage and of
    // fuzzing, which clang keeps in a folder of its own.
    for (const char* Name : {"libgcc_s.so.1", "libgcc.a", "libasan.so", "libubsan.so", "liblsan.so",
                             "libtsan.so", "libgcov.a"})
      Add(FoundLibrary(Compiler, Name), TOrigin::COMPILER_RUNTIME);
    std::error_code Error;
    const fs::path Runtime = CompilerSays(Compiler, "-print-runtime-dir");
    if (Runtime.is_absolute() && fs::is_directory(Runtime, Error))
      for (const auto& Entry : fs::directory_iterator(Runtime, Error)) {
        const std::string Name = Entry.path().filename().string();
        if (Name.rfind("libclang_rt.", 0) == 0 && Name.ends_with(".a") &&
            Name.find("x86_64") != std::string::npos)
          Add(Entry.path(), TOrigin::COMPILER_RUNTIME);
      }
    for (const std::string& Module : Modules) {
      fs::path Qt = FoundLibrary(Compiler, "libQt6" + Module + ".so.6");
      if (Qt.empty())
        Qt = FoundLibrary(Compiler, "libQt5" + Module + ".so.5");
      Add(Qt, TOrigin::QT);
    }
    // The other libraries that the programs link: Qt's by their names, the
    // C library's parts as the C library.
    for (const std::string& Word : Linked) {
      fs::path Path = Word;
      if (Word.rfind("-l", 0) == 0) {
        Path = FoundLibrary(Compiler, "lib" + Word.substr(2) + ".so");
        if (Path.empty())
          Path = FoundLibrary(Compiler, "lib" + Word.substr(2) + ".a");
      }
      const std::string Name = LibraryName(Path.string());
      static const std::set<std::string> CLibrary = {"libc",  "libm",      "libdl",    "libpthread",
                                                     "librt", "libstdc++", "libgcc_s", "libc++"};
      if (!Path.empty() && !CLibrary.count(Name))
        Add(Path, Name.rfind("libQt", 0) == 0 ? TOrigin::QT : TOrigin::LINKED);
    }
  }
  return Libraries;
}

// The preferred of two names of one address: a name of the interface
// before the C library's own ("open" before "__open", "popen" before
// "_IO_popen"), then the shorter.
bool Preferred(const std::string& Name, const std::string& Other) {
  const bool Own = Name.starts_with("_"), OtherOwn = Other.starts_with("_");
  if (Own != OtherOwn)
    return !Own;
  if (Name.size() != Other.size())
    return Name.size() < Other.size();
  return Name < Other;
}

} // namespace

std::string LibraryName(const std::string& Library) {
  const std::string Name = fs::path(Library).filename().string();
  std::size_t End = Name.find(".so");
  if (End == std::string::npos && Name.ends_with(".a"))
    End = Name.size() - 2;
  return Name.substr(0, End);
}

TRuntime::TRuntime(const std::vector<std::pair<fs::path, TOrigin>>& Libraries) {
  // The C library first, so that what a sanitizer's runtime defines in its
  // place (its interceptors) stays the C library's.
  for (const TOrigin Origin : {TOrigin::C_LIBRARY, TOrigin::MATH, TOrigin::CXX_RUNTIME, TOrigin::QT,
                               TOrigin::COMPILER_RUNTIME, TOrigin::LINKED})
    for (const auto& [Path, Of] : Libraries) {
      if (Of != Origin)
        continue;
      MLibraries.push_back(Path);
      if (Origin == TOrigin::C_LIBRARY && Path.filename() == "libc.so.6")
        MHasCLibrary = true;
      // The names of one address are one function's.
      std::map<std::uint64_t, std::string> Names;
      std::vector<TLibrarySymbol> Symbols;
      try {
        Symbols = ReadLibrarySymbols(Path);
      } catch (const EBuildError&) {
        // A library that the linker reads as a script of others ("libGL.so"
        // of some systems) names them, which the build links as well.
        if (Origin != TOrigin::LINKED)
          throw;
      }
      for (const TLibrarySymbol& Symbol : Symbols)
        if (Symbol.Address != 0) {
          auto [It, New] = Names.emplace(Symbol.Address, Symbol.Name);
          if (!New && Preferred(Symbol.Name, It->second))
            It->second = Symbol.Name;
        }
      for (const TLibrarySymbol& Symbol : Symbols) {
        const auto Named = Names.find(Symbol.Address);
        MSymbols.emplace(Symbol.Name,
                         TDefinition{Origin, Named == Names.end() ? Symbol.Name : Named->second,
                                     Path.filename().string()});
      }
    }
}

std::shared_ptr<const TRuntime> TRuntime::Of(const std::vector<TCompiledSource>& Sources,
                                             const std::vector<std::string>& Linked) {
  // A test checks many builds of one compiler: each compiler's libraries
  // are found and read once.
  static std::mutex Lock;
  static std::map<std::pair<TCompilers, std::vector<std::string>>, std::shared_ptr<const TRuntime>>
      Read;
  const TCompilers Compilers = CompilersOf(Sources);
  const std::lock_guard<std::mutex> Held(Lock);
  std::shared_ptr<const TRuntime>& Runtime = Read[{Compilers, Linked}];
  if (!Runtime)
    Runtime = std::make_shared<const TRuntime>(LibrariesOf(Compilers, Linked));
  return Runtime;
}

const TDefinition* TRuntime::Find(const std::string& Symbol) const {
  const auto Found = MSymbols.find(Symbol);
  return Found == MSymbols.end() ? nullptr : &Found->second;
}

} // namespace LayerCheck
