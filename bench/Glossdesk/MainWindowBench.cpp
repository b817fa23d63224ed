// The editor's window: from nothing to the main window shown, and from the
// Open command to a usable window with the full-size project (200 forms of 50
// components, 20,000 texts and 2,000 messages in 6 languages), beside the
// model's own open of the same file. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise; everything it writes stays in a folder of
// its own.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"
#include "tests/support/RunFolder.h"

namespace {

namespace fs = std::filesystem;

const char* const Languages[] = {"", "de", "fr", "it", "es", "nl"};

std::string Value(const char* Lang, int Number) {
  return std::string(Lang) + " value " + std::to_string(Number) + " of the sample project";
}

// The benchmark's own world: registry, runtime and temporary folder.
const fs::path& World() {
  static const fs::path Folder = [] {
    const fs::path Path = TestSupport::MakeRunFolder("mainwindowbench");
    fs::create_directories(Path / "tmp");
    fs::create_directories(Path / "registry");
    fs::permissions(Path, fs::perms::owner_all);
    setenv("TMP", (Path / "tmp").c_str(), 1);
    Platform::Testing::SetRegistryFolder((Path / "registry").string());
    Platform::SetRuntimeFolder(Path.string());
    return Path;
  }();
  return Folder;
}

// The full-size project, made once per run and saved as a user's file.
const std::string& LargeProject() {
  static const std::string File = [] {
    const std::string Work = (World() / "large.building").string();
    const std::string Target = (World() / "Large.ctrprj").string();
    Translation::TTranslationProject Project(Work, "en");
    for (int Index = 1; Index < 6; ++Index)
      Project.AddLanguage(Languages[Index]);
    int Number = 0;
    for (int Form = 0; Form < 200; ++Form) {
      Project.AddForm("Form" + std::to_string(Form));
      Translation::TFormPointer Pointer = Project.GetForm(Form);
      for (int Index = 0; Index < 50; ++Index) {
        Translation::TComponent Component("Component" + std::to_string(Index), "TLabel");
        for (const char* Lang : Languages)
          Component.SetCaption(Lang, Value(Lang, ++Number));
        Pointer->AddComponent(Component);
      }
    }
    for (int List = 0; List < 20; ++List) {
      Translation::TTextListPointer TextList = Project.AddTextList();
      for (int Index = 0; Index < 1000; ++Index) {
        TextList->Add();
        for (const char* Lang : Languages)
          TextList->Get(Index)->SetText(Lang, Value(Lang, ++Number));
      }
    }
    for (int List = 0; List < 10; ++List) {
      Translation::TMessageListPointer MessageList = Project.AddMessageList();
      for (int Index = 0; Index < 200; ++Index) {
        MessageList->Add();
        for (const char* Lang : Languages) {
          MessageList->Get(Index)->SetTitle(Lang, Value(Lang, ++Number));
          MessageList->Get(Index)->SetMessage(Lang, Value(Lang, ++Number));
        }
      }
    }
    if (!Project.Copy(Target))
      std::abort();
    return Target;
  }();
  return File;
}

ClassLib::TApplication& App() {
  static std::unique_ptr<ClassLib::TApplication> Application = [] {
    World();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* const Arguments[] = {"Glossdesk"};
    Glossdesk::SetCommandLine(1, Arguments);
    auto Made = std::make_unique<ClassLib::TApplication>();
    Made->SetShowMainForm(false);
    Made->CreateForm(Glossdesk::GlobalsModule);
    return Made;
  }();
  return *Application;
}

void WaitUntilShown(Glossdesk::TMainForm* Window) {
  while (!Window->GetShowing())
    App().ProcessMessages();
  App().ProcessMessages();
}

void BM_StartToMainWindowShown(benchmark::State& State) {
  App();
  for (auto _ : State) {
    App().CreateForm(Glossdesk::MainForm);
    Glossdesk::MainForm->Initialize();
    WaitUntilShown(Glossdesk::MainForm);
    State.PauseTiming();
    Glossdesk::MainForm->Free();
    Glossdesk::MainForm = nullptr;
    State.ResumeTiming();
  }
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond);

// The Open command's work: the checks, the work copy, the model's open and
// the tree, until the window takes input again.
void BM_OpenLargeProjectToUsableWindow(benchmark::State& State) {
  const FileUtils::TFileName File(LargeProject());
  App().CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  WaitUntilShown(Glossdesk::MainForm);
  for (auto _ : State) {
    if (!Glossdesk::MainForm->OpenProject(File))
      State.SkipWithError("the project did not open");
    App().ProcessMessages();
    State.PauseTiming();
    Glossdesk::MainForm->CloseProject();
    State.ResumeTiming();
  }
  Glossdesk::MainForm->Free();
  Glossdesk::MainForm = nullptr;
}
BENCHMARK(BM_OpenLargeProjectToUsableWindow)->Unit(benchmark::kMillisecond);

// The model's own open of the same file, as the yardstick of the one above.
void BM_ModelOpenOfTheSameProject(benchmark::State& State) {
  const std::string Work = (World() / "model.ctrprj").string();
  fs::remove(Work);
  fs::copy_file(LargeProject(), Work);
  for (auto _ : State) {
    Translation::TTranslationProject Project(Work);
    benchmark::DoNotOptimize(Project.FormCount());
  }
}
BENCHMARK(BM_ModelOpenOfTheSameProject)->Unit(benchmark::kMillisecond);

} // namespace
