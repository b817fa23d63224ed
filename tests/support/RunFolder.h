#pragma once

// A folder of its own for a whole run of a program that is no test (a
// benchmark), below the system's temporary folder and removed at the exit.
// Its name is made by the system, exclusively (mkdtemp): runs at once never
// share one, whatever their process ids (two in pid namespaces of their own
// have the same).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

// A new folder named Prefix and six characters, private to the user; the
// run ends with an exception where none can be made.
inline std::filesystem::path MakeRunFolder(const std::string& Prefix) {
  // Reachable to the end, when the exit removes them: the exit of the
  // process that made them, not of a child made by fork.
  static const pid_t Maker = getpid();
  static std::vector<std::string>* const Made = [] {
    auto* List = new std::vector<std::string>;
    std::atexit([] {
      if (getpid() != Maker)
        return;
      for (const std::string& Folder : *Made) {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
      }
    });
    return List;
  }();
  std::string Template = (std::filesystem::temp_directory_path() / (Prefix + "-XXXXXX")).string();
  if (mkdtemp(Template.data()) == nullptr)
    throw std::runtime_error("cannot make a folder for the run below " +
                             std::filesystem::temp_directory_path().string());
  Made->push_back(Template);
  return Template;
}

} // namespace TestSupport
