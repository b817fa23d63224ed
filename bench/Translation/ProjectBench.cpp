// A large project: 200 forms of 50 components with captions and hints,
// 20,000 texts and 2,000 messages, each value in 6 languages (17.2 MB).
// Saving after one changed text rewrites only what changed; a full save and
// an open are bounded; the copy to the user's file runs at disk speed. Each
// row of the comparison with the peer tools (scripts/bench-peers.sh) has its
// benchmark here.
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/LanguageDBExport.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/RunFolder.h"
#include "tests/support/SampleProject.h"

extern char** environ;

using Translation::TTranslationProject;

namespace {

// Made once per run in the temporary folder, closed.
const std::string& ProjectFile() {
  static const std::string Path = [] {
    const std::filesystem::path Folder = TestSupport::MakeRunFolder("projectbench");
    const std::string File = (Folder / "large.ctrprj").string();
    TTranslationProject Project(File, "en");
    TestSupport::SampleProject::Fill(Project);
    Project.Close();
    Project.ClearModified();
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
    Project.GetTextList(Round % 20)
        ->Get(Round % 1000)
        ->SetText("de", "changed " + std::to_string(Round));
    ++Round;
    benchmark::DoNotOptimize(Project.GetImpl()->Save());
  }
}
BENCHMARK(BM_SaveAfterOneTextChange)->Unit(benchmark::kMillisecond);

// Saves of the project in the work copy Name over a user's file beside it
// by Save, each after one changed text; the change is not timed.
void SaveAfterEachChange(
    benchmark::State& State, const char* Name,
    const std::function<bool(TTranslationProject&, const std::string&)>& Save) {
  const std::string Path = WorkCopy(std::string(Name) + ".ctrprj");
  const std::string User =
      std::filesystem::path(Path).parent_path() / (std::string(Name) + "-user.ctrprj");
  TTranslationProject Project(Path);
  if (!Save(Project, User)) {
    State.SkipWithError("the first save failed");
    return;
  }
  int Round = 0;
  for (auto _ : State) {
    // The first change after a save marks the file MODIFIED at once, not at
    // the save.
    State.PauseTiming();
    Project.GetTextList(Round % 20)
        ->Get(Round % 1000)
        ->SetText("de", "changed " + std::to_string(Round));
    ++Round;
    State.ResumeTiming();
    if (!Save(Project, User)) {
      State.SkipWithError("a save failed");
      return;
    }
  }
}

// File > Save after one changed text, as the editor makes it: the work copy
// saved and copied over the user's file (checksum, syncs, rename).
void BM_FileSaveAfterOneTextChange(benchmark::State& State) {
  SaveAfterEachChange(State, "filesave", [](TTranslationProject& Project, const std::string& User) {
    return static_cast<bool>(Project.Copy(User));
  });
}
BENCHMARK(BM_FileSaveAfterOneTextChange)->Unit(benchmark::kMillisecond);

// The same save as the window makes it: the new file held from before its
// rename, and read back right before it for the record that the window
// keeps of what it wrote.
void BM_FileSaveKeepingWhatItWrote(benchmark::State& State) {
  std::unique_ptr<FileUtils::TFile> Held;
  std::optional<FileUtils::TWrittenFile> Written;
  SaveAfterEachChange(
      State, "filekept", [&](TTranslationProject& Project, const std::string& User) {
        return Project.Copy(User, Held, {}, &Written) && Written && Written->Contents;
      });
}
BENCHMARK(BM_FileSaveKeepingWhatItWrote)->Unit(benchmark::kMillisecond);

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

// Open, save in full and Save As to a new name, as a user who saves a
// project under another name after every item changed.
void BM_OpenFullSaveSaveAs(benchmark::State& State) {
  const std::string Path = WorkCopy("saveas.ctrprj");
  const std::string Target = std::filesystem::path(Path).parent_path() / "saved-as.ctrprj";
  for (auto _ : State) {
    TTranslationProject Project(Path);
    Project.GetImpl()->MarkAllChanged();
    if (!Project.Copy(Target)) {
      State.SkipWithError("the save failed");
      return;
    }
  }
}
BENCHMARK(BM_OpenFullSaveSaveAs)->Unit(benchmark::kMillisecond);

void BM_OpenExportLanguageDB(benchmark::State& State) {
  const std::string Path = WorkCopy("export.ctrprj");
  const std::string Target = std::filesystem::path(Path).parent_path() / "large.cldb";
  for (auto _ : State) {
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Translation::LanguageDBExport::ExportLanguageDB(Project, Target));
  }
}
BENCHMARK(BM_OpenExportLanguageDB)->Unit(benchmark::kMillisecond);

// The peak memory of an open (0) and of an open and a full save (1), each in
// a process of its own (the PeerWork program beside this one), against the
// size of the file.
void BM_PeakMemory(benchmark::State& State) {
  const std::string Path = WorkCopy("peak.ctrprj");
  char Self[4096];
  const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (Length <= 0) {
    State.SkipWithError("no path of the program");
    return;
  }
  const std::string Program =
      (std::filesystem::path(std::string(Self, static_cast<std::size_t>(Length))).parent_path() /
       "PeerWork")
          .string();
  std::string Command = State.range(0) == 0 ? "open" : "fullsave";
  double PeakMiB = 0;
  for (auto _ : State) {
    char* Argv[] = {const_cast<char*>(Program.c_str()), Command.data(),
                    const_cast<char*>(Path.c_str()), nullptr};
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t Child = 0;
    if (posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv, environ) != 0) {
      posix_spawn_file_actions_destroy(&Actions);
      State.SkipWithError("PeerWork cannot be run");
      return;
    }
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    rusage Usage{};
    wait4(Child, &Status, 0, &Usage);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
      State.SkipWithError("PeerWork failed");
      return;
    }
    PeakMiB = static_cast<double>(Usage.ru_maxrss) / 1024.0;
  }
  const double FileMiB = static_cast<double>(std::filesystem::file_size(Path)) / 1048576.0;
  State.counters["peak_MiB"] = PeakMiB;
  State.counters["x_file"] = PeakMiB / FileMiB;
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A yardstick: the file read whole.
void BM_PlainRead(benchmark::State& State) {
  const std::string Source = ProjectFile();
  for (auto _ : State) {
    std::FILE* File = std::fopen(Source.c_str(), "rb");
    std::string Bytes(static_cast<std::size_t>(std::filesystem::file_size(Source)), '\0');
    benchmark::DoNotOptimize(std::fread(Bytes.data(), 1, Bytes.size(), File));
    std::fclose(File);
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_Copy(benchmark::State& State) {
  const std::string Path = WorkCopy("copy.ctrprj");
  const std::string Target = std::filesystem::path(Path).parent_path() / "user.ctrprj";
  TTranslationProject Project(Path);
  for (auto _ : State) {
    if (!Project.Copy(Target)) {
      State.SkipWithError("the copy failed");
      return;
    }
  }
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
