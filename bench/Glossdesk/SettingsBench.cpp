// File > Open with a full reopen list, as a user does it: the Open command,
// its file dialog answered with a small project that is not in the list, so
// that every entry of the list moves. Besides the time, per command: how
// often the settings file was replaced ("replacements") and how many syncs
// of files and folders were made ("syncs"). The argument is a delay in
// microseconds that every sync waits first, as on a laptop's disk or a
// network home. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise; everything it writes stays in folders of its own.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "bench/Glossdesk/LargeProjectWindow.h"

namespace {

namespace fs = std::filesystem;

// Two more projects than the list holds: the next one to open is always one
// that dropped out of it.
constexpr int ProjectCount = 12;

// Small projects, in a folder of their own removed at exit.
const std::vector<std::string>& Projects() {
  static const std::vector<std::string> Files = [] {
    static const fs::path Folder =
        fs::temp_directory_path() / ("settingsbench-projects-" + std::to_string(getpid()));
    fs::create_directories(Folder);
    std::atexit([] { fs::remove_all(Folder); });
    std::vector<std::string> Made;
    for (int Number = 0; Number < ProjectCount; ++Number) {
      const std::string Path = (Folder / ("Project" + std::to_string(Number) + ".ctrprj")).string();
      Translation::TTranslationProject Project(Path, "EN");
      Project.AddLanguage("DE");
      Project.Close();
      Made.push_back(Path);
    }
    return Made;
  }();
  return Files;
}

// File > Open, its dialog answered with File.
bool OpenThroughTheDialog(const std::string& File) {
  ClassLib::Testing::TFileDialogScript Dialog;
  Dialog.Expect("Select file to open", {File});
  Glossdesk::MainForm->OpenAction->Execute();
  ClassLib::Application->ProcessMessages();
  const Translation::TTranslationProject* Project = Glossdesk::MainForm->GetProject();
  return Dialog.GetPendingCount() == 0 && Project != nullptr &&
         Project->GetFileName().GetFileName() == File;
}

void BM_FileOpenWithAFullReopenList(benchmark::State& State) {
  const std::vector<std::string>& Files = Projects();
  // The window of the run, made once; every project opened once: the list
  // is full, and holds the last ten.
  static Glossdesk::TMainForm& Window = LargeProjectWindow::Open("settingsbench", Files.front());
  benchmark::DoNotOptimize(&Window);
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
}
BENCHMARK(BM_FileOpenWithAFullReopenList)
    ->ArgName("sync_delay_us")
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace
