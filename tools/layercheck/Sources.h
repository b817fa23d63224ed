#pragma once

// What the layer check reads of a source's text: its includes, where it
// writes assembly, and the names it declares.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/layercheck/Table.h"

namespace LayerCheck {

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
// Of the functions that the C++ library's own templates call
// (IsCalledByLibraryHeaders), those it writes itself.
struct TSourceReading {
  std::vector<TInclude> Includes;
  std::vector<int> Assembly;
  std::vector<std::string> LibraryCalls;
};
TSourceReading ReadSource(const std::string& Source);

// The names that Source declares at the scope of a named namespace or the
// global one, with their namespaces: its classes, enumerations and their
// values, aliases, functions and variables ("Platform::TUserRegistryBatch",
// "Platform::Testing::SetRegistryFolder", "InvariantTest"); not what it only
// declares ahead ("class TReplacement;"), what stands in a class, a function
// or an anonymous namespace, nor what it adds to std.
std::vector<std::string> DeclaredNames(const std::string& Source);

// The names of DeclaredNames, and those whose body or value the source
// holds: a function's or a class's body, a variable's value, an
// out-of-line member's body with its class ("Utils::TResult::Value"). An
// inline function's or a template's copy is of the file that holds it.
struct TDeclarations {
  std::vector<std::string> Declared;
  std::vector<std::string> Held;
};
TDeclarations ReadDeclarations(const std::string& Source);

// Whether Path is a source file that the check reads from the start; a file
// that one of them includes is read whatever its name.
bool IsSourceFile(const std::filesystem::path& Path);
// Whether Path is a file that a build compiles, by the extensions that
// CMake compiles as C++ (".cpp", ".c++", ".C", ".cppm") or C.
bool IsCompiledFile(const std::filesystem::path& Path);

} // namespace LayerCheck
