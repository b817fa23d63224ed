/*
 * Checks two TFileName behaviours: the name part is what follows the last slash, and
 * GetProgramFolder gives the absolute folder of the running executable, ending in a slash and with
 * an empty name part.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Platform/System/Process.h"

namespace {

TEST(FileName, NameWithExtensionIsThePathWithoutItsFolder) {
  const struct {
    const char* Path;
    const char* Expected;
  } Cases[] = {
      {"/home/user/Faultpost.html", "Faultpost.html"},
      {"/home/user/Faultpost", "Faultpost"},
      {"relative/archive.tar.gz", "archive.tar.gz"},
      {"/home/user/", ""},
      {"name.", "name."},
      {"", ""},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(FileUtils::TFileName(Case.Path).GetNameWithExtension(), Case.Expected) << Case.Path;
}

TEST(FileUtils, TheProgramFolderIsTheFolderOfTheProgramsOwnPath) {
  const FileUtils::TFileName Folder = FileUtils::GetProgramFolder();
  EXPECT_TRUE(Folder.GetNameWithExtension().empty());
  ASSERT_FALSE(Folder.GetFolder().empty());
  EXPECT_EQ(Folder.GetFolder().front(), '/');
  EXPECT_EQ(Folder.GetFolder().back(), '/');
  const std::filesystem::path Executable(Platform::GetOwnExecutablePath());
  // equivalent compares the folders on disk, so the test passes however either path is spelled.
  EXPECT_TRUE(std::filesystem::equivalent(Folder.GetFolder(), Executable.parent_path()))
      << Folder.GetFolder();
}

} // namespace
