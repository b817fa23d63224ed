#pragma once

// Where a build defines what the tree's objects do not.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/layercheck/Objects.h"

namespace LayerCheck {

// Where the build defines a symbol outside the tree: the C library (with
// its dynamic linker), its math library, the C++ library and the language's
// runtime, Qt, what the compiler adds of its own (helpers, the
// sanitizers', coverage's and fuzzing's runtimes), or another library that
// the programs link (libxcb, expat, libjpeg, GL).
enum class TOrigin { C_LIBRARY, MATH, CXX_RUNTIME, QT, COMPILER_RUNTIME, LINKED };
struct TDefinition {
  TOrigin Origin;
  std::string Name;    // the interface's name of its address: "open" of "__open"
  std::string Library; // "libc.so.6"
};

// A library's name without its folder, suffix and version: "libxcb" of
// "/usr/lib/x86_64-linux-gnu/libxcb.so.1".
std::string LibraryName(const std::string& Library);

// The libraries that a build's compilers link to every program, Qt's of
// the modules whose headers its commands include, and the others that its
// programs link (ReadLinkedLibraries), as each compiler finds them; each
// read from its own symbol table.
class TRuntime {
public:
  explicit TRuntime(const std::vector<std::pair<std::filesystem::path, TOrigin>>& Libraries);
  // Read once for each set of compilers and Qt modules.
  static std::shared_ptr<const TRuntime> Of(const std::vector<TCompiledSource>& Sources,
                                            const std::vector<std::string>& Linked = {});
  // Of an unversioned name; null where none of the libraries defines it.
  const TDefinition* Find(const std::string& Symbol) const;
  // Whether the C library was found: without it nothing could be told.
  bool HasCLibrary() const { return MHasCLibrary; }

private:
  std::unordered_map<std::string, TDefinition> MSymbols;
  std::vector<std::filesystem::path> MLibraries;
  bool MHasCLibrary = false;
};

} // namespace LayerCheck
