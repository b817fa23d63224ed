// File > Open with a full reopen list, as a user does it: the Open command,
// its file dialog answered with a small project that is not in the list, so
// that every entry of the list moves. Besides the time, per command: how
// often the settings file was replaced ("replacements") and how many syncs
// of files and folders were made ("syncs"). The argument is a delay in
// microseconds that every sync waits first, as on a laptop's disk or a
// network home. Then a batch of many values stored at once (100, 1,000 and
// 10,000), whose cost grows with their number alone. Runs on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise; everything it writes stays
// in folders of its own.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "bench/Glossdesk/LargeProjectWindow.h"
#include "tests/support/RunFolder.h"

namespace {

namespace fs = std::filesystem;

// Two more projects than the list holds: the next one to open is always one
// that dropped out of it.
constexpr int ProjectCount = 12;

// Small projects, in a folder of their own removed at exit.
const std::vector<std::string>& Projects() {
  static const std::vector<std::string> Files = [] {
    const fs::path Folder = TestSupport::MakeRunFolder("settingsbench-projects");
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

// One batch that stores Values new values under one key, as a command does
// with what it stores: one open of the key, the writes, one replacement of
// the settings file. The file holds those values, so it grows with them too.
void BM_ValuesInOneBatch(benchmark::State& State) {
  static const fs::path Folder = TestSupport::MakeRunFolder("settingsbench-values");
  Platform::Testing::SetRegistryFolder(Folder.string());
  const int Values = static_cast<int>(State.range(0));
  const long Replacements = Platform::Testing::RegistryReplacementCount();
  int Round = 0;
  for (auto _ : State) {
    ClassLib::TRegistryBatch Batch;
    ClassLib::TRegistry Registry;
    if (!Registry.OpenKey("Software\\Calmora\\Bench\\Values", true))
      State.SkipWithError("the key did not open");
    const std::string Text = "round " + std::to_string(Round++) + ", value ";
    for (int Value = 0; Value < Values; ++Value)
      Registry.WriteString("Value" + std::to_string(Value), Text + std::to_string(Value));
    Batch.Commit();
  }
  State.SetComplexityN(Values);
  State.counters["replacements"] = benchmark::Counter(
      static_cast<double>(Platform::Testing::RegistryReplacementCount() - Replacements),
      benchmark::Counter::kAvgIterations);
  State.counters["per_value"] = benchmark::Counter(static_cast<double>(Values),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValuesInOneBatch)
    ->ArgName("values")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
