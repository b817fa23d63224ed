#pragma once

// The main window in process, on Qt's offscreen platform, in a world of its
// own: registry, runtime folder (the other instances it hears), temporary
// folder of the work copies and documents folder below a scratch folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/ProjectFiles.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

namespace MainWindowTests {

namespace fs = std::filesystem;

// Makes every folder of Path.
inline std::string MakeFolder(const std::string& Path) {
  fs::create_directories(Path);
  return Path;
}

// A project file with a few things in it, written and closed.
inline std::string WriteProject(const std::string& Path, const std::string& Label = "") {
  Translation::TTranslationProject Project(Path, "EN");
  if (!Label.empty())
    Project.SetLabel(Label);
  Project.AddLanguage("DE");
  Project.Close();
  return Path;
}

// A starting editor's removal of leftover work copies, as a hook of every
// open (Platform::Testing::SetBeforeSharingCheck): an editor that starts at
// any moment of another's work. The removal opens files itself, which run
// the hook again.
inline void RemoveLeftoversAtEveryOpen(const std::string&) {
  static bool Removing = false;
  if (Removing)
    return;
  Removing = true;
  Glossdesk::RemoveLeftoverWorkCopies();
  Removing = false;
}

// The files of a folder whose names start with Prefix.
inline std::vector<std::string> FilesStartingWith(const std::string& Folder,
                                                  const std::string& Prefix) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder))
    if (Entry.path().filename().string().rfind(Prefix, 0) == 0)
      Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

class TWorldTest : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    Platform::Testing::SetRegistryFolder(MakeFolder(Scratch / "registry"));
    Platform::SetRuntimeFolder(Scratch.Path());
    const char* const Arguments[] = {"Glossdesk"};
    Glossdesk::SetCommandLine(1, Arguments);
    TGuiTest::SetUp();
    // As the editor's start installs them.
    Glossdesk::InstallSettingsNotices();
    App->CreateForm(Glossdesk::GlobalsModule);
  }
  void TearDown() override {
    TGuiTest::TearDown();
    ClassLib::SetRegistryFailureHandler(nullptr);
    ClassLib::SetRegistryDamageHandler(nullptr);
    Glossdesk::GlobalsModule = nullptr;
    Platform::SetRuntimeFolder("");
    Platform::Testing::SetRegistryFolder("");
    Platform::SetInstanceIdentity(0);
  }

  // The scripted file dialogs (the fixture's Files is the folder below).
  ClassLib::Testing::TFileDialogScript& Dialogs() { return *TestSupport::TGuiTest::Files; }

  TestSupport::TScratchFolder Scratch;
  std::string Temp = MakeFolder(Scratch / "tmp");
  std::string Documents = MakeFolder(Scratch / "docs");
  std::string Files = MakeFolder(Scratch / "files");
  TestSupport::TEnvironmentVariable Tmp{"TMP", Temp};
  TestSupport::TEnvironmentVariable NoTemp{"TEMP", nullptr};
  TestSupport::TEnvironmentVariable DocumentsDir{"XDG_DOCUMENTS_DIR", Documents};
};

// With the main window made and initialised.
class TMainWindowTest : public TWorldTest {
protected:
  void SetUp() override {
    TWorldTest::SetUp();
    MakeWindow();
  }
  void TearDown() override {
    if (Window != nullptr)
      Window->Free();
    Window = nullptr;
    Glossdesk::MainForm = nullptr;
    TWorldTest::TearDown();
  }
  void MakeWindow() {
    App->CreateForm(Glossdesk::MainForm);
    Window = Glossdesk::MainForm;
    Window->Initialize();
  }

  // The New command with its default-language dialog answered: the language
  // named Language chosen (English is offered first), or Cancel when empty.
  void NewProject(const std::string& Language = "English") {
    Modals->Expect("SelectDefaultLangForm", [Language](ClassLib::TCustomForm& Form) {
      auto& Dialog = static_cast<Glossdesk::TSelectDefaultLangForm&>(Form);
      if (Language.empty()) {
        Dialog.CancelBtn->Click();
        return;
      }
      Dialog.LangCB->SetItemIndex(Dialog.LangCB->GetItems()->IndexOf(Language));
      Dialog.OKBtn->Click();
    });
    Window->NewAction->Execute();
  }

  Translation::TTranslationProject* Project() const { return Window->GetProject(); }
  // Changes the loaded project, as an edit page would.
  void Modify() { Project()->SetComment("changed"); }

  Glossdesk::TMainForm* Window = nullptr;
};

} // namespace MainWindowTests
