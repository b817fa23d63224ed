#pragma once

// What the layer check reads of a build: its compile commands, and the
// symbol tables of its objects and of the libraries it links.

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace LayerCheck {

// A build that cannot be read: its compile commands, or an object file.
class EBuildError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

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
  // The undefined symbols that such copies use, with the copies' symbols.
  std::map<std::string, std::vector<std::string>> HeldBy;
  // The undefined symbols that the object's own code uses, sorted (some of
  // them in HeldBy as well); a symbol in neither (one that only unnamed
  // data uses) counts as the object's own.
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

// The libraries that a build's programs link, from its link commands
// (Ninja's build.ninja, or the link.txt of each target of Makefiles): each
// word that names a shared library or an archive outside the build folder
// ("/usr/lib/x86_64-linux-gnu/libxcb.so") or a library by name ("-lxcb"),
// once, in their first order. None where the build holds no link command.
std::vector<std::string> ReadLinkedLibraries(const std::filesystem::path& BuildFolder);

// The words of a command line as a POSIX shell splits them.
std::vector<std::string> SplitCommand(const std::string& Command);

} // namespace LayerCheck
