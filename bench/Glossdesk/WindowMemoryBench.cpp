// The editor's memory on a real X server (a private Xvfb), with the full-size
// project (200 forms of 50 components with captions and hints, 20,000 texts
// and 2,000 messages in 6 languages; 17.2 MB): the window's peak while it
// opens the project (goal: at most 80 MiB), what it holds after the project
// is closed and another of the same size opened, what 20 further opens and
// 20 showings of the Open dialog leave behind. Each case runs in a process
// of its own, forked before anything of the window exists, so that what one
// leaves does not count for the next; the project files are made in such a
// process too. Counters in MiB: "resident" is the process's resident memory,
// "in use" the heap that the program holds (what the allocator keeps unused
// does not count, nor the pages that a project's arena takes from the system
// itself).
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"
#include "bench/Glossdesk/ProcessMemory.h"
#include "tests/support/SampleProject.h"
#include "tests/support/XServer.h"

namespace {

namespace fs = std::filesystem;

using ProcessMemory::InUseMiB;
using ProcessMemory::StatusMiB;

// The run's world: the X server, a folder for the registry, the runtime and
// temporary files, and two projects of the full size (First and Second).
struct TWorld {
  TestSupport::TXServer Server{"1920x1080x24"};
  fs::path Folder;
  std::string First;
  std::string Second;
  bool Made = false;

  TWorld() {
    Folder = fs::temp_directory_path() / ("windowmemorybench-" + std::to_string(getpid()));
    fs::create_directories(Folder / "tmp");
    fs::create_directories(Folder / "registry");
    setenv("TMP", (Folder / "tmp").c_str(), 1);
    First = (Folder / "First.ctrprj").string();
    Second = (Folder / "Second.ctrprj").string();
    if (Server.GetDisplay().empty())
      return;
    setenv("DISPLAY", Server.GetDisplay().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    Made = !ProcessMemory::InChild([this] {
              Translation::TTranslationProject Project(First, "en");
              TestSupport::SampleProject::Fill(Project);
              Project.Close();
              Project.ClearModified();
              return std::vector<double>{1};
            }).empty();
    if (Made)
      fs::copy_file(First, Second);
  }
  ~TWorld() { fs::remove_all(Folder); }
};

TWorld& World() {
  static TWorld Made;
  return Made;
}

// In the child: the application with its forms as the program makes them,
// and the main window shown on the X server, with the project File open where
// one is named, as the program started with it opens it.
Glossdesk::TMainForm& ShownWindow(const std::string& File = "") {
  Platform::Testing::SetRegistryFolder((World().Folder / "registry").string());
  Platform::SetRuntimeFolder(World().Folder.string());
  const char* const Arguments[] = {"Glossdesk", File.c_str()};
  Glossdesk::SetCommandLine(File.empty() ? 1 : 2, Arguments);
  auto* Application = new ClassLib::TApplication();
  Application->SetShowMainForm(false);
  Application->CreateForm(Glossdesk::GlobalsModule);
  Glossdesk::SearchForm = new Glossdesk::TSearchForm(Application);
  Application->CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  while (!Glossdesk::MainForm->GetShowing())
    Application->ProcessMessages();
  Application->ProcessMessages();
  return *Glossdesk::MainForm;
}

bool Open(Glossdesk::TMainForm& Form, const std::string& File) {
  const bool Opened = Form.OpenProject(FileUtils::TFileName(File));
  ClassLib::Application->ProcessMessages();
  return Opened;
}

// Runs the case's child and sets its counters by Names; a failed child
// fails the case.
void Measure(benchmark::State& State, const std::vector<std::string>& Names,
             const std::function<std::vector<double>()>& Work) {
  if (!World().Made) {
    State.SkipWithError(World().Server.GetDisplay().empty() ? World().Server.GetReason().c_str()
                                                            : "the projects were not made");
    return;
  }
  std::vector<double> Numbers;
  for (auto _ : State)
    Numbers = ProcessMemory::InChild(Work, "WINDOWMEMORYBENCH_IN_PROCESS");
  if (Numbers.size() != Names.size()) {
    State.SkipWithError("the measuring process failed");
    return;
  }
  for (std::size_t Index = 0; Index < Names.size(); ++Index)
    State.counters[Names[Index]] = Numbers[Index];
}

// The program started with the full project: the peak resident memory of
// the window's process once the project is shown.
void BM_PeakStartedWithFullProject(benchmark::State& State) {
  Measure(State, {"PeakMiB", "ResidentMiB"}, [] {
    Glossdesk::TMainForm& Form = ShownWindow(World().First);
    ClassLib::Application->ProcessMessages();
    if (Form.GetProject() == nullptr)
      return std::vector<double>{};
    return std::vector<double>{StatusMiB("VmHWM:"), StatusMiB("VmRSS:")};
  });
}
BENCHMARK(BM_PeakStartedWithFullProject)->Unit(benchmark::kMillisecond)->Iterations(1);

// File > Open of the full project in the window just shown: the peak resident
// memory of the window's process.
void BM_PeakOpeningFullProject(benchmark::State& State) {
  Measure(State, {"PeakMiB", "ResidentMiB"}, [] {
    Glossdesk::TMainForm& Form = ShownWindow();
    if (!Open(Form, World().First))
      return std::vector<double>{};
    return std::vector<double>{StatusMiB("VmHWM:"), StatusMiB("VmRSS:")};
  });
}
BENCHMARK(BM_PeakOpeningFullProject)->Unit(benchmark::kMillisecond)->Iterations(1);

// File > Open of another project of the same size, which closes the one
// open: the resident memory then beside the first open's peak (goal: at most
// 5 MiB above it).
void BM_ResidentAfterOpeningAnother(benchmark::State& State) {
  Measure(State, {"FirstPeakMiB", "ResidentMiB", "AbovePeakMiB", "InUseMiB"}, [] {
    Glossdesk::TMainForm& Form = ShownWindow();
    if (!Open(Form, World().First))
      return std::vector<double>{};
    const double Peak = StatusMiB("VmHWM:");
    if (!Open(Form, World().Second))
      return std::vector<double>{};
    const double Resident = StatusMiB("VmRSS:");
    return std::vector<double>{Peak, Resident, Resident - Peak, InUseMiB()};
  });
}
BENCHMARK(BM_ResidentAfterOpeningAnother)->Unit(benchmark::kMillisecond)->Iterations(1);

// File > Open again and again, each time of the other project (the open
// closes the one before): the heap in use and the resident memory after the
// 22nd open beside the 2nd (goal: within 2 MiB).
void BM_GrowthOverTwentyReopens(benchmark::State& State) {
  Measure(State, {"InUseGrowthMiB", "ResidentGrowthMiB", "InUseAfterSecondMiB"}, [] {
    Glossdesk::TMainForm& Form = ShownWindow();
    double InUse = 0;
    double Resident = 0;
    for (int Number = 1; Number <= 22; ++Number) {
      if (!Open(Form, Number % 2 == 1 ? World().First : World().Second))
        return std::vector<double>{};
      if (Number == 2) {
        InUse = InUseMiB();
        Resident = StatusMiB("VmRSS:");
      }
    }
    return std::vector<double>{InUseMiB() - InUse, StatusMiB("VmRSS:") - Resident, InUse};
  });
}
BENCHMARK(BM_GrowthOverTwentyReopens)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Open command's dialog shown on the window with the full project and
// cancelled, 21 times: the heap in use and the resident memory after the
// last beside the first (goal: at most 0.5 MiB).
void BM_GrowthOverTwentyOpenDialogs(benchmark::State& State) {
  Measure(State, {"InUseGrowthMiB", "ResidentGrowthMiB", "Shown"}, [] {
    Glossdesk::TMainForm& Form = ShownWindow();
    if (!Open(Form, World().First))
      return std::vector<double>{};
    double InUse = 0;
    double Resident = 0;
    int Shown = 0;
    for (int Showing = 1; Showing <= 21; ++Showing) {
      const std::shared_ptr<const bool> Cancelled = ClassLib::Testing::CancelNextSystemDialog();
      Form.OpenAction->Execute();
      ClassLib::Application->ProcessMessages();
      Shown += *Cancelled ? 1 : 0;
      if (Showing == 1) {
        InUse = InUseMiB();
        Resident = StatusMiB("VmRSS:");
      }
    }
    if (Shown != 21)
      return std::vector<double>{};
    return std::vector<double>{InUseMiB() - InUse, StatusMiB("VmRSS:") - Resident,
                               static_cast<double>(Shown)};
  });
}
BENCHMARK(BM_GrowthOverTwentyOpenDialogs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
