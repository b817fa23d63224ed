#pragma once

// The large project of the benchmarks that need a file (the sample project at
// full size). Made once per run in the temporary folder and closed; removed
// when the run ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/SampleProject.h"

namespace LargeProject {

inline const std::string& File() {
  static const std::string Path = [] {
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("linkbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::string Name = (Folder / "large.ctrprj").string();
    Translation::TTranslationProject Project(Name, "en");
    TestSupport::SampleProject::Fill(Project);
    Project.Close();
    Project.ClearModified();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(File()).parent_path()); });
    return Name;
  }();
  return Path;
}

// A fresh copy of the project beside it, for a benchmark that changes it.
inline std::string WorkCopy(const std::string& Name) {
  const std::string Path = std::filesystem::path(File()).parent_path() / Name;
  std::filesystem::remove(Path);
  std::filesystem::copy_file(File(), Path);
  return Path;
}

} // namespace LargeProject
