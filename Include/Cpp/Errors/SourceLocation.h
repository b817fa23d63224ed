#pragma once

#include <string>
#include <string_view>

namespace Exceptions {

// The module path of a source file as records and trace lines show it: the
// path below the tree's root without the extension ("Include/Cpp/FileUtils/File").
constexpr std::string_view ModulePath(std::string_view File) {
  const auto Slash = File.rfind('/');
  const auto Dot = File.rfind('.');
  if (Dot != std::string_view::npos && (Slash == std::string_view::npos || Dot > Slash))
    File = File.substr(0, Dot);
  return File;
}

} // namespace Exceptions

#define SOURCE_MODULE (std::string(::Exceptions::ModulePath(__FILE__)))
