/*
 * Fixture for registry tests: SetUp points the registry at a fresh scratch folder, and TearDown
 * clears that folder setting, sets the lock wait back to 10000 and drops injected file failures,
 * so no test's folder, wait or failures reach the next.
 */
#pragma once

// The registry of a test in a scratch folder of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "tests/support/ScratchFolder.h"

namespace RegistryTests {

inline constexpr char SettingsKey[] = "Software\\Calmora\\Glossdesk\\Settings";

class TRegistryTest : public ::testing::Test {
protected:
  void SetUp() override { Platform::Testing::SetRegistryFolder(Folder.Path()); }
  void TearDown() override {
    Platform::Testing::SetRegistryFolder("");
    Platform::Testing::SetRegistryLockWait(10000);
    Platform::Testing::ClearFileFailures();
  }
  std::string File() const { return Folder / "Registry.txt"; }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
      Names.push_back(Entry.path().filename().string());
    // Sorted so tests can compare the entries against a fixed list, whatever order the directory
    // iterator yields.
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  TestSupport::TScratchFolder Folder;
};

} // namespace RegistryTests
