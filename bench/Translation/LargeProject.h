#pragma once

// The large project of the benchmarks that need a file (the sample project at
// full size). Made once per run in the temporary folder and closed; removed
// when the run ends.

#include <filesystem>
#include <string>

#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/RunFolder.h"
#include "tests/support/SampleProject.h"

namespace LargeProject {

inline const std::string& File() {
  static const std::string Path = [] {
    const std::filesystem::path Folder = TestSupport::MakeRunFolder("linkbench");
    const std::string Name = (Folder / "large.ctrprj").string();
    Translation::TTranslationProject Project(Name, "en");
    TestSupport::SampleProject::Fill(Project);
    Project.Close();
    Project.ClearModified();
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
