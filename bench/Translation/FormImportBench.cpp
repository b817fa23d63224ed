// 50 form files of 200 objects each imported into a project, new and again.
// Each should take under 1 s. One form of many objects: the time should grow
// in step with the count (a form file may hold tens of thousands).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/FormUtils.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/ScratchFile.h"

using Translation::TTranslationProject;

namespace {

// Made once on first call and shared by every benchmark in this file, so all form and project
// files go into one folder.
const TestSupport::TScratchFilesFolder& Folder() {
  static const TestSupport::TScratchFilesFolder Made("formimportbench-");
  return Made;
}

// 50 form files of 200 objects: a caption on each, a hint on every other,
// some wrapped over two lines and some lists.
const std::set<std::string>& FormFiles() {
  // The lambda runs once per process, on the first call, so the 50 files are written once and
  // reused by every repetition.
  static const std::set<std::string> Files = [] {
    std::set<std::string> Made;
    for (int Form = 0; Form < 50; ++Form) {
      std::string Text = "object Form" + std::to_string(Form) + ": TForm" + std::to_string(Form) +
                         "\r\n  Left = 0\r\n  Caption = 'Form number " + std::to_string(Form) +
                         "'\r\n";
      // The loop starts at 1 and adds 199 controls, which with the form object itself makes 200
      // objects per file.
      for (int Object = 1; Object < 200; ++Object) {
        const std::string Name = "Control" + std::to_string(Object);
        Text += "  object " + Name +
                ": TButton\r\n    Left = 8\r\n    Top = " + std::to_string(Object) + "\r\n";
        // Every tenth control gets a list, the others divisible by 3 get a wrapped caption, and
        // the rest get a one-line caption. So control 30 gets a list, 9 gets a wrapped caption and
        // 7 gets a one-line one.
        if (Object % 10 == 0)
          Text += "    Items.Strings = (\r\n      'First item'\r\n      'Second item')\r\n";
        else if (Object % 3 == 0)
          Text +=
              "    Caption = \r\n      'A caption long enough to be wrapped by the designer ' +\r\n"
              "      'over two lines, it''s " +
              std::to_string(Object) + "'\r\n";
        else
          Text += "    Caption = '&Caption '#8470' " + std::to_string(Object) + "'\r\n";
        if (Object % 2 == 0)
          Text += "    Hint = 'Hint of " + Name + "'\r\n";
        Text += "    TabOrder = " + std::to_string(Object) + "\r\n  end\r\n";
      }
      Text += "end\r\n";
      const std::string File = (Folder() / ("Form" + std::to_string(Form) + ".dfm")).string();
      // Binary mode keeps the \r\n line ends as written.
      std::ofstream(File, std::ios::binary) << Text;
      Made.insert(File);
    }
    return Made;
  }();
  return Files;
}

// An empty result from ImportForm is taken as failure and aborts the run, so no time is reported
// for a failed import.
void ImportAll(TTranslationProject& Project, std::set<std::string>& NewComponents) {
  for (const std::string& File : FormFiles())
    if (Translation::FormUtils::ImportForm(Project, NewComponents, File).empty())
      std::abort();
}

void BM_ImportForms(benchmark::State& State) {
  // Called before the loop so that writing the files is not timed.
  FormFiles();
  // Static, so each iteration across every repetition gets a project file name not used before.
  static int Run = 0;
  for (auto _ : State) {
    State.PauseTiming();
    const std::string File = (Folder() / ("import" + std::to_string(Run++) + ".ctrprj")).string();
    auto Project = std::make_unique<TTranslationProject>(File, "en");
    std::set<std::string> NewComponents;
    State.ResumeTiming();
    ImportAll(*Project, NewComponents);
    // Closing the project and removing its file are paused out. The reset comes first so that the
    // project is destroyed before its file is removed.
    State.PauseTiming();
    Project.reset();
    std::filesystem::remove(File);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ImportForms)->Unit(benchmark::kMillisecond);

void BM_ReimportForms(benchmark::State& State) {
  const std::string File = (Folder() / "reimport.ctrprj").string();
  // Removed first so that the project starts empty. The first import runs outside the loop, so
  // each timed iteration imports forms the project already holds.
  std::filesystem::remove(File);
  auto Project = std::make_unique<TTranslationProject>(File, "en");
  std::set<std::string> NewComponents;
  ImportAll(*Project, NewComponents);
  for (auto _ : State)
    ImportAll(*Project, NewComponents);
}
BENCHMARK(BM_ReimportForms)->Unit(benchmark::kMillisecond);

// One form file of Count objects, each with a caption.
std::string LargeFormFile(int Count) {
  const std::string File = (Folder() / ("Large" + std::to_string(Count) + ".dfm")).string();
  // Reused if present, so each size is written once per folder.
  if (!std::filesystem::exists(File)) {
    std::string Text = "object Large: TForm\r\n  Caption = 'Large'\r\n";
    // Objects 1 to Count - 1 plus the form make Count objects: 2500 gives 2499 labels.
    for (int Object = 1; Object < Count; ++Object)
      Text += "  object Control" + std::to_string(Object) + ": TLabel\r\n    Caption = 'Label " +
              std::to_string(Object) + "'\r\n  end\r\n";
    Text += "end\r\n";
    std::ofstream(File, std::ios::binary) << Text;
  }
  return File;
}

void BM_ImportLargeForm(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const std::string FormFile = LargeFormFile(Count);
  static int Run = 0;
  for (auto _ : State) {
    State.PauseTiming();
    const std::string File = (Folder() / ("large" + std::to_string(Run++) + ".ctrprj")).string();
    auto Project = std::make_unique<TTranslationProject>(File, "en");
    std::set<std::string> NewComponents;
    State.ResumeTiming();
    if (Translation::FormUtils::ImportForm(*Project, NewComponents, FormFile).empty())
      std::abort();
    State.PauseTiming();
    Project.reset();
    std::filesystem::remove(File);
    State.ResumeTiming();
  }
  State.SetComplexityN(Count);
}
// Runs at sizes 2500, 4096, 16384 and 40000. SetComplexityN above lets Complexity fit the time
// against the object count.
BENCHMARK(BM_ImportLargeForm)
    ->RangeMultiplier(4)
    ->Range(2500, 40000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
