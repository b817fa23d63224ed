#pragma once

// The editor's main window of a benchmark run with a project open, on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise, in a world of its
// own (registry, runtime and temporary folder below a folder removed at exit).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"
#include "tests/support/RunFolder.h"

namespace LargeProjectWindow {

// Makes the window once and opens Project in it; a failed open ends the run.
// World names the run's folder.
inline Glossdesk::TMainForm& Open(const std::string& World, const std::string& Project) {
  namespace fs = std::filesystem;
  const fs::path Folder = TestSupport::MakeRunFolder(World);
  fs::create_directories(Folder / "tmp");
  fs::create_directories(Folder / "registry");
  setenv("TMP", (Folder / "tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Platform::Testing::SetRegistryFolder((Folder / "registry").string());
  Platform::SetRuntimeFolder(Folder.string());
  const char* const Arguments[] = {"Glossdesk"};
  Glossdesk::SetCommandLine(1, Arguments);
  auto* Application = new ClassLib::TApplication();
  Application->SetShowMainForm(false);
  Application->CreateForm(Glossdesk::GlobalsModule);
  Application->CreateForm(Glossdesk::MainForm);
  Application->CreateForm(Glossdesk::SearchForm);
  Glossdesk::MainForm->Initialize();
  if (!Glossdesk::MainForm->OpenProject(FileUtils::TFileName(Project)))
    std::abort();
  return *Glossdesk::MainForm;
}

// The search that every component of the large project hits (10,000 hits:
// "TLabel" in every field), run as the Search command runs it; another count
// ends the run.
inline void SearchEveryComponent(Glossdesk::TMainForm& Form) {
  ClassLib::Testing::TModalFormScript Modals;
  ClassLib::Testing::TMessageBoxScript Boxes;
  Modals.Expect("SearchForm", [](ClassLib::TCustomForm&) {
    Glossdesk::SearchForm->SearchCB->SetText("TLabel");
    Glossdesk::SearchForm->SearchAllRB->SetChecked(true);
    Glossdesk::SearchForm->OKBtn->Click();
  });
  Boxes.Expect("Search Result", "10000 fields were found.", Utils::IDOK);
  Form.SearchAction->Update();
  Form.SearchAction->Execute();
}

} // namespace LargeProjectWindow
