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
#include "bench/Translation/LargeProject.h"

using Translation::TTranslationProject;

namespace {

using LargeProject::WorkCopy;

const std::string& ProjectFile() {
  return LargeProject::File();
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
