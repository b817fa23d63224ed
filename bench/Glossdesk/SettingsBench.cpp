// File > Open with a full reopen list, as a user does it: the Open command,
// its file dialog answered with a small project that is not in the list, so
// that every entry of the list moves. Besides the time, per command: how
// often the settings file was replaced ("replacements") and how many syncs
// of files and folders were made ("syncs"). The argument is a delay in
// microseconds that every sync waits first, as on a laptop's disk or a
// network home. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise; everything it writes stays in a folder of its own.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Files.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"

namespace {

namespace fs = std::filesystem;

// Two more projects than the list holds: the next one to open is always one
// that dropped out of it.
constexpr int ProjectCount = 12;

// The benchmark's own world: registry, runtime and temporary folder, and the
// projects.
const fs::path& World() {
  static const fs::path Folder = [] {
    const fs::path Path = fs::temp_directory_path() / ("settingsbench-" + std::to_string(getpid()));
    fs::create_directories(Path / "tmp");
    fs::create_directories(Path / "registry");
    fs::create_directories(Path / "projects");
    fs::permissions(Path, fs::perms::owner_all);
    setenv("TMP", (Path / "tmp").c_str(), 1);
    Platform::Testing::SetRegistryFolder((Path / "registry").string());
    Platform::SetRuntimeFolder(Path.string());
    std::atexit([] { fs::remove_all(World()); });
    return Path;
  }();
  return Folder;
}

const std::vector<std::string>& Projects() {
  static const std::vector<std::string> Files = [] {
    std::vector<std::string> Made;
    for (int Number = 0; Number < ProjectCount; ++Number) {
      const std::string Path =
          (World() / "projects" / ("Project" + std::to_string(Number) + ".ctrprj")).string();
      Translation::TTranslationProject Project(Path, "EN");
      Project.AddLanguage("DE");
      Project.Close();
      Made.push_back(Path);
    }
    return Made;
  }();
  return Files;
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

// File > Open, its dialog answered with File.
bool OpenThroughTheDialog(const std::string& File) {
  ClassLib::Testing::TFileDialogScript Dialog;
  Dialog.Expect("Select file to open", {File});
  Glossdesk::MainForm->OpenAction->Execute();
  App().ProcessMessages();
  const Translation::TTranslationProject* Project = Glossdesk::MainForm->GetProject();
  return Dialog.GetPendingCount() == 0 && Project != nullptr &&
         Project->GetFileName().GetFileName() == File;
}

void BM_FileOpenWithAFullReopenList(benchmark::State& State) {
  App();
  const std::vector<std::string>& Files = Projects();
  App().CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  // Every project opened once: the list is full, and holds the last ten.
  for (const std::string& File : Files)
    if (!OpenThroughTheDialog(File))
      State.SkipWithError("a project did not open");
  Platform::Testing::SetSyncDelay(std::chrono::microseconds(State.range(0)));
  const long Replacements = Platform::Testing::RegistryReplacementCount();
  const long Syncs = Platform::Testing::SyncCount();
  std::size_t Next = 0;
  for (auto _ : State) {
    if (!OpenThroughTheDialog(Files[Next]))
      State.SkipWithError("the project did not open");
    Next = (Next + 1) % Files.size();
  }
  State.counters["replacements"] = benchmark::Counter(
      static_cast<double>(Platform::Testing::RegistryReplacementCount() - Replacements),
      benchmark::Counter::kAvgIterations);
  State.counters["syncs"] =
      benchmark::Counter(static_cast<double>(Platform::Testing::SyncCount() - Syncs),
                         benchmark::Counter::kAvgIterations);
  Platform::Testing::SetSyncDelay(std::chrono::microseconds(0));
  Glossdesk::MainForm->Free();
  Glossdesk::MainForm = nullptr;
}
BENCHMARK(BM_FileOpenWithAFullReopenList)
    ->ArgName("sync_delay_us")
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace
