// Screenshots in a project: adding 200 JPEG files of 200 KB and saving runs at
// disk speed (compare with writing and syncing the same bytes), and opening a
// project that holds them reads none of their bytes (the counter "read" is
// what one open reads from files, against the project's size).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/ScratchFile.h"

using Translation::TTranslationProject;

namespace {

constexpr int IMAGES = 200;
constexpr int IMAGE_SIZE = 200 * 1024;

const TestSupport::TScratchFilesFolder& Folder() {
  static const TestSupport::TScratchFilesFolder Made("imagesbench-");
  return Made;
}

// Bytes shaped like a JPEG file: start and end markers around data that
// does not compress.
std::string Screenshot(int Number) {
  std::string Bytes(IMAGE_SIZE, '\0');
  unsigned State = 2463534242u + static_cast<unsigned>(Number);
  for (char& Byte : Bytes) {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    Byte = static_cast<char>(State);
  }
  Bytes[0] = '\xFF';
  Bytes[1] = '\xD8';
  Bytes[IMAGE_SIZE - 2] = '\xFF';
  Bytes[IMAGE_SIZE - 1] = '\xD9';
  return Bytes;
}

const std::vector<std::string>& ScreenshotFiles() {
  static const std::vector<std::string> Files = [] {
    std::vector<std::string> Made;
    for (int Number = 0; Number < IMAGES; ++Number) {
      const std::string Path = (Folder() / ("Screen " + std::to_string(Number) + ".jpg")).string();
      std::ofstream(Path, std::ios::binary) << Screenshot(Number);
      Made.push_back(Path);
    }
    return Made;
  }();
  return Files;
}

// A project of Forms forms with 20 components each, its captions in two
// languages; made once per size, closed.
std::string BaseProject(int Forms) {
  const std::string Path = (Folder() / ("base" + std::to_string(Forms) + ".ctrprj")).string();
  if (std::filesystem::exists(Path))
    return Path;
  TTranslationProject Project(Path, "en");
  Project.AddLanguage("de");
  for (int Form = 0; Form < Forms; ++Form) {
    Project.AddForm("Form" + std::to_string(Form));
    for (int Index = 0; Index < 20; ++Index) {
      Translation::TComponent Component("Component" + std::to_string(Index), "TLabel");
      Component.SetCaption("",
                           "Caption " + std::to_string(Index) + " of form " + std::to_string(Form));
      Component.SetCaption("de", "Beschriftung " + std::to_string(Index));
      Project.GetForm(Form)->AddComponent(Component);
    }
  }
  Project.Close();
  Project.ClearModified();
  return Path;
}

std::string WorkCopy(const std::string& Base, const std::string& Name) {
  const std::string Path = (Folder() / Name).string();
  std::filesystem::remove(Path);
  std::filesystem::copy_file(Base, Path);
  return Path;
}

// Range(0): forms of the project the screenshots are added to.
void BM_Add200ScreenshotsAndSave(benchmark::State& State) {
  const std::vector<std::string>& Files = ScreenshotFiles();
  const std::string Base = BaseProject(static_cast<int>(State.range(0)));
  for (auto _ : State) {
    State.PauseTiming();
    const std::string Path = WorkCopy(Base, "add.ctrprj");
    State.ResumeTiming();
    TTranslationProject Project(Path);
    for (int Number = 0; Number < IMAGES; ++Number)
      if (!Project.GetForm(Number % Project.FormCount())->GetImageList()->Add(Files[Number]))
        State.SkipWithError("an image was not stored");
    Project.Close();
  }
  State.SetBytesProcessed(State.iterations() * IMAGES * static_cast<std::int64_t>(IMAGE_SIZE));
}
BENCHMARK(BM_Add200ScreenshotsAndSave)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);

// The disk's own speed: the 200 files' bytes read and written into one new
// file, synced.
void BM_DiskCopy200ScreenshotsAndSync(benchmark::State& State) {
  const std::vector<std::string>& Files = ScreenshotFiles();
  const std::string Target = (Folder() / "plain.bin").string();
  std::vector<char> Buffer(IMAGE_SIZE);
  for (auto _ : State) {
    std::filesystem::remove(Target);
    std::FILE* Out = std::fopen(Target.c_str(), "wb");
    for (const std::string& File : Files) {
      std::FILE* In = std::fopen(File.c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(Buffer.data(), 1, Buffer.size(), In));
      std::fclose(In);
      std::fwrite(Buffer.data(), 1, Buffer.size(), Out);
    }
    std::fflush(Out);
    fsync(fileno(Out));
    std::fclose(Out);
  }
  State.SetBytesProcessed(State.iterations() * IMAGES * static_cast<std::int64_t>(IMAGE_SIZE));
}
BENCHMARK(BM_DiskCopy200ScreenshotsAndSync)->Unit(benchmark::kMillisecond);

// What this process has read from files so far (/proc/self/io, rchar).
std::int64_t BytesRead() {
  std::ifstream Io("/proc/self/io");
  std::string Key;
  std::int64_t Value = 0;
  while (Io >> Key >> Value)
    if (Key == "rchar:")
      return Value;
  return 0;
}

void BM_OpenProjectWith200Screenshots(benchmark::State& State) {
  const std::vector<std::string>& Files = ScreenshotFiles();
  static const std::string Path = [&Files] {
    const std::string Made = WorkCopy(BaseProject(200), "open.ctrprj");
    TTranslationProject Project(Made);
    for (int Number = 0; Number < IMAGES; ++Number)
      Project.GetForm(Number)->GetImageList()->Add(Files[Number]).Ignore();
    Project.Close();
    Project.ClearModified();
    return Made;
  }();
  std::int64_t Read = 0;
  for (auto _ : State) {
    const std::int64_t Before = BytesRead();
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Project.FormCount());
    Read = BytesRead() - Before;
  }
  State.counters["read"] = static_cast<double>(Read);
  State.counters["file"] = static_cast<double>(std::filesystem::file_size(Path));
}
BENCHMARK(BM_OpenProjectWith200Screenshots)->Unit(benchmark::kMillisecond);

void BM_OpenProjectWithoutScreenshots(benchmark::State& State) {
  const std::string Path = WorkCopy(BaseProject(200), "plain.ctrprj");
  for (auto _ : State) {
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Project.FormCount());
  }
}
BENCHMARK(BM_OpenProjectWithoutScreenshots)->Unit(benchmark::kMillisecond);

} // namespace
