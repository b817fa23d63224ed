// A large project: 200 forms of 50 components, 20,000 texts and 2,000
// messages, each value in 6 languages. Saving after one changed text
// rewrites only what changed; a full save and an open are bounded; the copy
// to the user's file runs at disk speed.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"

using Translation::TTranslationProject;

namespace {

const char* const LANGUAGES[] = {"", "de", "fr", "it", "es", "nl"};

std::string Value(const char* Lang, int Number) {
  return std::string(Lang) + " value " + std::to_string(Number) + " of the sample project";
}

// Made once per run in the temporary folder, closed.
const std::string& ProjectFile() {
  static const std::string Path = [] {
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("projectbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::string File = (Folder / "large.ctrprj").string();
    TTranslationProject Project(File, "en");
    for (int Index = 1; Index < 6; ++Index)
      Project.AddLanguage(LANGUAGES[Index]);
    int Number = 0;
    for (int Form = 0; Form < 200; ++Form) {
      Project.AddForm("Form" + std::to_string(Form));
      Translation::TFormPointer Pointer = Project.GetForm(Form);
      for (int Index = 0; Index < 50; ++Index) {
        Translation::TComponent Component("Component" + std::to_string(Index), "TLabel");
        for (const char* Lang : LANGUAGES)
          Component.SetCaption(Lang, Value(Lang, ++Number));
        Pointer->AddComponent(Component);
      }
    }
    for (int List = 0; List < 20; ++List) {
      Translation::TTextListPointer TextList = Project.AddTextList();
      for (int Index = 0; Index < 1000; ++Index) {
        TextList->Add();
        for (const char* Lang : LANGUAGES)
          TextList->Get(Index)->SetText(Lang, Value(Lang, ++Number));
      }
    }
    for (int List = 0; List < 10; ++List) {
      Translation::TMessageListPointer MessageList = Project.AddMessageList();
      for (int Index = 0; Index < 200; ++Index) {
        MessageList->Add();
        for (const char* Lang : LANGUAGES) {
          MessageList->Get(Index)->SetTitle(Lang, Value(Lang, ++Number));
          MessageList->Get(Index)->SetMessage(Lang, Value(Lang, ++Number));
        }
      }
    }
    Project.Close();
    Project.ClearModified();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(ProjectFile()).parent_path()); });
    return File;
  }();
  return Path;
}

std::string WorkCopy(const std::string& Name) {
  const std::string Path = std::filesystem::path(ProjectFile()).parent_path() / Name;
  std::filesystem::remove(Path);
  std::filesystem::copy_file(ProjectFile(), Path);
  return Path;
}

void BM_SaveAfterOneTextChange(benchmark::State& State) {
  const std::string Path = WorkCopy("one.ctrprj");
  TTranslationProject Project(Path);
  int Round = 0;
  for (auto _ : State) {
    Project.GetTextList(Round % 20)->Get(Round % 1000)->SetText("de", "changed " + std::to_string(Round));
    ++Round;
    benchmark::DoNotOptimize(Project.GetImpl()->Save());
  }
}
BENCHMARK(BM_SaveAfterOneTextChange)->Unit(benchmark::kMillisecond);

void BM_FullSave(benchmark::State& State) {
  const std::string Path = WorkCopy("full.ctrprj");
  TTranslationProject Project(Path);
  for (auto _ : State) {
    Project.GetImpl()->MarkAllChanged();
    benchmark::DoNotOptimize(Project.GetImpl()->Save());
  }
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& State) {
  const std::string Path = WorkCopy("open.ctrprj");
  for (auto _ : State) {
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Project.FormCount());
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_Copy(benchmark::State& State) {
  const std::string Path = WorkCopy("copy.ctrprj");
  const std::string Target = std::filesystem::path(Path).parent_path() / "user.ctrprj";
  TTranslationProject Project(Path);
  for (auto _ : State)
    benchmark::DoNotOptimize(Project.Copy(Target));
  State.SetBytesProcessed(State.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(Path)));
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

// The disk's own speed for the same number of bytes, written and synced.
void BM_DiskWriteAndSync(benchmark::State& State) {
  const std::string Source = ProjectFile();
  const std::string Target = std::filesystem::path(Source).parent_path() / "plain.copy";
  for (auto _ : State) {
    std::filesystem::remove(Target);
    std::filesystem::copy_file(Source, Target);
    std::FILE* File = std::fopen(Target.c_str(), "r+");
    fsync(fileno(File));
    std::fclose(File);
  }
  State.SetBytesProcessed(State.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(Source)));
}
BENCHMARK(BM_DiskWriteAndSync)->Unit(benchmark::kMillisecond);

} // namespace
