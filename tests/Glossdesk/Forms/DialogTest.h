#pragma once

// The fixture of the editor's dialog tests: a fresh application with every
// box and modal form scripted, a scratch folder and a private registry.

#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/System/Registry.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

namespace DialogTest {

class TDialogTest : public TestSupport::TGuiTest {
public:
  void SetUp() override {
    TGuiTest::SetUp();
    Platform::Testing::SetRegistryFolder(Folder.Path());
  }
  void TearDown() override {
    Projects.clear();
    Platform::Testing::SetRegistryFolder("");
    TGuiTest::TearDown();
  }

  // A new project with that default language and these further languages,
  // added in order.
  Translation::TTranslationProject& MakeProject(const std::string& DefaultLang,
                                                const std::vector<std::string>& Languages) {
    const std::string Path = Folder / ("project" + std::to_string(Projects.size()) + ".ctrprj");
    Projects.push_back(std::make_unique<Translation::TTranslationProject>(
        FileUtils::TFileName(Path.c_str()), DefaultLang));
    for (const std::string& Language : Languages)
      Projects.back()->AddLanguage(Language);
    return *Projects.back();
  }

  static std::vector<std::string> Items(const ClassLib::TStrings* Strings) {
    std::vector<std::string> Result;
    for (int I = 0; I < Strings->GetCount(); ++I)
      Result.push_back(Strings->Get(I));
    return Result;
  }

  TestSupport::TScratchFolder Folder;
  std::vector<std::unique_ptr<Translation::TTranslationProject>> Projects;
};

} // namespace DialogTest
