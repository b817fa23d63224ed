#pragma once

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

} // namespace Exceptions

#define SOURCE_MODULE (std::string(::Exceptions::ModulePath(__FILE__)))
