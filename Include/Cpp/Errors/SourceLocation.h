#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Exceptions {

// The module path of a source file as records and trace lines show it: the
// path below the tree's root up to the first dot of the file's name
// ("Include/Cpp/FileUtils/File"). A module may so span several files split by
// topic: "Glossdesk/Forms/MainGUI.Tree.cpp" belongs to "Glossdesk/Forms/MainGUI".
constexpr std::string_view ModulePath(std::string_view File) {
  const auto Slash = File.rfind('/');
  const auto NameStart = Slash == std::string_view::npos ? 0 : Slash + 1;
  const auto Dot = File.find('.', NameStart);
  if (Dot != std::string_view::npos)
    File = File.substr(0, Dot);
  return File;
}

// A module path made at compile time, as a C string for the failure hooks.
template <std::size_t Size> struct TModuleName {
  char Text[Size] = {};
  constexpr explicit TModuleName(const char (&File)[Size]) {
    const std::string_view Module = ModulePath(std::string_view(File, Size - 1));
    for (std::size_t Index = 0; Index < Module.size(); ++Index)
      Text[Index] = Module[Index];
  }
};

} // namespace Exceptions

// The calling file's module path.
#define SOURCE_MODULE (std::string(::Exceptions::ModulePath(__FILE__)))
// The same as a C string that lives as long as the program.
#define SOURCE_MODULE_NAME                                                                         \
  ([]() -> const char* {                                                                           \
    static constexpr ::Exceptions::TModuleName<sizeof(__FILE__)> ModuleName_(__FILE__);            \
    return ModuleName_.Text;                                                                       \
  }())
