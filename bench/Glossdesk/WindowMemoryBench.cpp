// The editor's memory on a real X server (a private Xvfb), with the full-size
// project (200 forms of 50 components with captions and hints, 20,000 texts
// and 2,000 messages in 6 languages; 17.2 MB). Most cases measure the editor
// program as a user starts it, driven by keys at the X server (xdotool's test
// input): its peak started with the project and, separately, opening it by
// File > Open through the file dialog (goal: at most 80 MiB each way); its
// resident memory over 30 File > Open cycles, each of which closes the
// project open before (goal: the last within 2 MiB of the first), of the
// full-size project and its copy in turn, and of the full-size project and
// the sample project (examples/Notepad.ctrprj) in turn, measured after each
// open of the sample; and over 20 showings of the Open dialog (goal: at most
// 0.5 MiB). The heap that 20 showings leave is measured inside a window of
// this process, shown in a process forked for it, where the allocator can be
// asked (goal: no growth a showing); so are the cycles of the full-size and
// the sample project again, on the X server and on Qt's offscreen platform. Counters in MiB:
// "resident" is the process's resident memory, "in use" the heap that the program holds (what the
// allocator keeps unused does not count, nor the pages that a project's arena takes from the system
// itself). Skipped where Xvfb or xdotool is not installed.
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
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
#include "tests/support/Programs.h"
#include "tests/support/RunFolder.h"
#include "tests/support/SampleProject.h"
#include "tests/support/XServer.h"

namespace {

namespace fs = std::filesystem;

using ProcessMemory::InUseMiB;
using ProcessMemory::StatusMiB;

// The run's world: the X server, a folder for the registry, the runtime and
// temporary files, two projects of the full size (First and Second) and a
// copy of the sample project (Sample).
struct TWorld {
  TestSupport::TXServer Server{"1920x1080x24"};
  std::string Xdotool = TestSupport::FindProgram("xdotool");
  fs::path Folder;
  std::string First;
  std::string Second;
  std::string Sample;
  bool Made = false;

  TWorld() {
    Folder = TestSupport::MakeRunFolder("windowmemorybench");
    fs::create_directories(Folder / "tmp");
    fs::create_directories(Folder / "registry");
    setenv("TMP", (Folder / "tmp").c_str(), 1);
    First = (Folder / "First.ctrprj").string();
    Second = (Folder / "Second.ctrprj").string();
    std::error_code Copied;
    if (fs::copy_file(GLOSSDESK_SAMPLE_PROJECT, Folder / "Notepad.ctrprj", Copied))
      Sample = (Folder / "Notepad.ctrprj").string();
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

// A size of a process's memory in MiB from its status ("VmHWM:", "VmRSS:").
double StatusMiBOf(pid_t Process, const std::string& Field) {
  std::ifstream Status("/proc/" + std::to_string(Process) + "/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind(Field, 0) == 0)
      return std::stod(Line.substr(Field.size())) / 1024.0;
  return 0;
}

// The CPU time a process has used, in clock ticks.
long CpuTicksOf(pid_t Process) {
  std::ifstream Stat("/proc/" + std::to_string(Process) + "/stat");
  std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
  const std::size_t End = Text.rfind(')');
  if (End == std::string::npos)
    return -1;
  std::istringstream Fields(Text.substr(End + 2));
  std::string Field;
  long User = 0;
  long System = 0;
  // After the name: state, then 10 fields up to the user and system times.
  for (int Number = 3; Number <= 15 && Fields >> Field; ++Number) {
    if (Number == 14)
      User = std::atol(Field.c_str());
    if (Number == 15)
      System = std::atol(Field.c_str());
  }
  return User + System;
}

// xdotool's output for Arguments (each passed as one word).
std::string Xdotool(const std::vector<std::string>& Arguments) {
  std::string Command = World().Xdotool;
  for (const std::string& Argument : Arguments) {
    std::string Quoted = "'";
    for (const char C : Argument)
      Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    Command += " " + Quoted + "'";
  }
  std::string Output;
  if (FILE* Pipe = popen((Command + " 2>/dev/null").c_str(), "r")) {
    char Buffer[256];
    while (std::fgets(Buffer, sizeof Buffer, Pipe) != nullptr)
      Output += Buffer;
    pclose(Pipe);
  }
  return Output;
}

// A regular expression for xdotool that matches exactly Text.
std::string Exactly(const std::string& Text) {
  std::string Pattern = "^";
  for (const char C : Text) {
    if (std::string("\\.[](){}*+?^$|").find(C) != std::string::npos)
      Pattern += '\\';
    Pattern += C;
  }
  return Pattern + "$";
}

// The editor program as a user starts it, on the run's X server, with
// folders of its own for settings, runtime and temporary files; ended with
// the object.
class TEditor {
public:
  explicit TEditor(const std::vector<std::string>& Arguments) {
    static int Number = 0;
    const fs::path Folder = World().Folder / ("editor-" + std::to_string(++Number));
    for (const char* Part : {"config", "data", "tmp"})
      fs::create_directories(Folder / Part);
    fs::permissions(Folder, fs::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
    setenv("TMP", (Folder / "tmp").c_str(), 1);
    MProcess = TestSupport::StartProgram(GLOSSDESK_PROGRAM, Arguments);
  }
  ~TEditor() {
    if (MProcess > 0) {
      kill(MProcess, SIGKILL);
      TestSupport::WaitForProgram(MProcess);
    }
  }
  TEditor(const TEditor&) = delete;
  TEditor& operator=(const TEditor&) = delete;

  double MiB(const std::string& Field) const { return StatusMiBOf(MProcess, Field); }

  // Waits until the window named Title is shown and the process has gone
  // quiet; false after Seconds.
  bool WaitForWindow(const std::string& Title, int Seconds = 120) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (WindowOf(Title).empty()) {
      if (std::chrono::steady_clock::now() > Deadline || CpuTicksOf(MProcess) < 0)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    WaitUntilQuiet();
    return true;
  }

  // Shows the Open dialog by Ctrl+O in the main window named Title; false
  // when it does not come. The keys are tried again while the window is
  // still disabled by its splash picture.
  bool ShowOpenDialog(const std::string& Title) {
    for (int Attempt = 0; Attempt < 40; ++Attempt) {
      const std::string Window = WindowOf(Title);
      if (!Window.empty()) {
        Xdotool({"windowfocus", "--sync", Window});
        Xdotool({"key", "ctrl+o"});
      }
      for (int Look = 0; Look < 20; ++Look) {
        if (!Dialog().empty())
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return false;
  }

  // File > Open of File through the dialog in the main window named Title,
  // until the window names the project (Opened).
  bool Open(const std::string& Title, const std::string& File, const std::string& Opened) {
    if (!ShowOpenDialog(Title))
      return false;
    Xdotool({"windowfocus", "--sync", Dialog()});
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "1", File});
    Xdotool({"key", "Return"});
    return WaitForWindow(Opened);
  }

  // The Open dialog shown by Ctrl+O and closed by Esc.
  bool ShowAndCancelOpenDialog(const std::string& Title) {
    if (!ShowOpenDialog(Title))
      return false;
    Xdotool({"windowfocus", "--sync", Dialog()});
    Xdotool({"key", "Escape"});
    for (int Look = 0; Look < 200 && !Dialog().empty(); ++Look)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WaitUntilQuiet();
    return Dialog().empty();
  }

private:
  static std::string WindowOf(const std::string& Title) {
    std::string Found = Xdotool({"search", "--onlyvisible", "--name", Exactly(Title)});
    return Found.substr(0, Found.find('\n'));
  }
  static std::string Dialog() { return WindowOf("Select file to open"); }

  // Until the process has used no CPU time for a moment.
  void WaitUntilQuiet() {
    long Last = -2;
    for (int Look = 0; Look < 200; ++Look) {
      const long Now = CpuTicksOf(MProcess);
      if (Now == Last)
        return;
      Last = Now;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }

  pid_t MProcess = -1;
};

// Why the editor cases cannot run; empty where they can.
std::string EditorReason() {
  if (World().Server.GetDisplay().empty())
    return World().Server.GetReason();
  if (World().Xdotool.empty())
    return "no xdotool for the X server's test input";
  return World().Made ? "" : "the projects were not made";
}

std::string ProgramTitle() {
  return Glossdesk::GetProgramTitle();
}
std::string TitleWith(const std::string& File) {
  return ProgramTitle() + " - [" + fs::path(File).stem().string() + "]";
}

// Starts the editor with Arguments and, once its window named Title is
// shown, runs Work on it, which sets the case's counters and gives null, or
// what failed; a failure skips the case.
void WithEditor(benchmark::State& State, const std::vector<std::string>& Arguments,
                const std::string& Title, const std::function<const char*(TEditor&)>& Work) {
  if (const std::string Reason = EditorReason(); !Reason.empty()) {
    State.SkipWithError(Reason.c_str());
    return;
  }
  for (auto _ : State) {
    TEditor Editor(Arguments);
    if (const char* Failure = Editor.WaitForWindow(Title) ? Work(Editor) : "no window was shown") {
      State.SkipWithError(Failure);
      return;
    }
  }
}

// The program started with the full project: its peak resident memory once
// the project is shown.
void BM_PeakStartedWithFullProject(benchmark::State& State) {
  WithEditor(State, {World().First}, TitleWith(World().First), [&](TEditor& Editor) {
    State.counters["PeakMiB"] = Editor.MiB("VmHWM:");
    State.counters["ResidentMiB"] = Editor.MiB("VmRSS:");
    return nullptr;
  });
}
BENCHMARK(BM_PeakStartedWithFullProject)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program started empty, then File > Open of the full project through
// the file dialog: its peak resident memory once the project is shown.
void BM_PeakOpeningFullProject(benchmark::State& State) {
  WithEditor(State, {}, ProgramTitle(), [&](TEditor& Editor) -> const char* {
    if (!Editor.Open(ProgramTitle(), World().First, TitleWith(World().First)))
      return "the project was not opened";
    State.counters["PeakMiB"] = Editor.MiB("VmHWM:");
    State.counters["ResidentMiB"] = Editor.MiB("VmRSS:");
    return nullptr;
  });
}
BENCHMARK(BM_PeakOpeningFullProject)->Unit(benchmark::kMillisecond)->Iterations(1);

// 30 File > Open cycles through the dialog, each of the other project (the
// open closes the one before): the resident memory after the last beside the
// first (goal: within 2 MiB), its growth a cycle over the last ten, and the
// resident memory after the second open beside the first open's peak.
void BM_ResidentOverThirtyOpens(benchmark::State& State) {
  WithEditor(State, {}, ProgramTitle(), [&](TEditor& Editor) -> const char* {
    std::vector<double> Resident;
    double FirstPeak = 0;
    std::string Title = ProgramTitle();
    for (int Number = 1; Number <= 30; ++Number) {
      const std::string& File = Number % 2 == 1 ? World().First : World().Second;
      if (!Editor.Open(Title, File, TitleWith(File)))
        return "a project was not opened";
      Title = TitleWith(File);
      Resident.push_back(Editor.MiB("VmRSS:"));
      if (Number == 1)
        FirstPeak = Editor.MiB("VmHWM:");
    }
    State.counters["FirstMiB"] = Resident.front();
    State.counters["LastMiB"] = Resident.back();
    State.counters["GrowthMiB"] = Resident.back() - Resident.front();
    State.counters["GrowthPerOpenMiB"] = (Resident[29] - Resident[19]) / 10;
    State.counters["SecondAboveFirstPeakMiB"] = Resident[1] - FirstPeak;
    return nullptr;
  });
}
BENCHMARK(BM_ResidentOverThirtyOpens)->Unit(benchmark::kMillisecond)->Iterations(1);

// The counter of the resident memory after the sample's open in Cycle.
std::string CycleCounter(int Cycle) {
  return std::string(Cycle < 10 ? "Cycle0" : "Cycle") + std::to_string(Cycle) + "MiB";
}

// The counters of 30 cycles from the resident memory after each: each
// cycle's, the first, the last, the growth from the first to the last, and
// the growth a cycle over the last ten.
void SetCycleCounters(benchmark::State& State, const std::vector<double>& Resident) {
  for (std::size_t Cycle = 1; Cycle <= Resident.size(); ++Cycle)
    State.counters[CycleCounter(static_cast<int>(Cycle))] = Resident[Cycle - 1];
  State.counters["FirstMiB"] = Resident.front();
  State.counters["LastMiB"] = Resident.back();
  State.counters["GrowthMiB"] = Resident.back() - Resident.front();
  State.counters["GrowthPerCycleMiB"] = (Resident[29] - Resident[19]) / 10;
}

// 30 cycles of File > Open through the dialog as a user makes them, the full
// project, then the sample project (each open closes the one before): the
// resident memory after each open of the sample, the last beside the first
// (goal: within 2 MiB), and its growth a cycle over the last ten.
void BM_ResidentOverThirtyFullAndSampleOpens(benchmark::State& State) {
  if (World().Sample.empty()) {
    State.SkipWithError("the sample project was not copied");
    return;
  }
  WithEditor(State, {}, ProgramTitle(), [&](TEditor& Editor) -> const char* {
    std::vector<double> Resident;
    std::string Title = ProgramTitle();
    for (int Cycle = 1; Cycle <= 30; ++Cycle)
      for (const std::string& File : {World().First, World().Sample}) {
        if (!Editor.Open(Title, File, TitleWith(File)))
          return "a project was not opened";
        Title = TitleWith(File);
        if (File == World().Sample)
          Resident.push_back(Editor.MiB("VmRSS:"));
      }
    SetCycleCounters(State, Resident);
    return nullptr;
  });
}
BENCHMARK(BM_ResidentOverThirtyFullAndSampleOpens)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 30 cycles in a window of a forked process, each open made by the
// window's own command with the file named (no dialog, no keys): on the X
// server (0) and on Qt's offscreen platform (1).
void BM_ResidentOverThirtyFullAndSampleOpensInProcess(benchmark::State& State) {
  if (World().Sample.empty()) {
    State.SkipWithError("the sample project was not copied");
    return;
  }
  std::vector<std::string> Names;
  for (int Cycle = 1; Cycle <= 30; ++Cycle)
    Names.push_back(CycleCounter(Cycle));
  const bool Offscreen = State.range(0) == 1;
  Measure(State, Names, [Offscreen] {
    if (Offscreen)
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Glossdesk::TMainForm& Form = ShownWindow();
    std::vector<double> Resident;
    for (int Cycle = 1; Cycle <= 30; ++Cycle) {
      if (!Open(Form, World().First) || !Open(Form, World().Sample))
        return std::vector<double>{};
      Resident.push_back(StatusMiB("VmRSS:"));
    }
    return Resident;
  });
  if (State.counters.size() == Names.size()) {
    std::vector<double> Resident;
    for (const std::string& Name : Names)
      Resident.push_back(State.counters[Name]);
    SetCycleCounters(State, Resident);
  }
}
BENCHMARK(BM_ResidentOverThirtyFullAndSampleOpensInProcess)
    ->ArgName("offscreen")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The program started with the full project, then its Open dialog shown by
// Ctrl+O and closed by Esc 21 times: the resident memory after the last
// beside the first (goal: at most 0.5 MiB).
void BM_ResidentOverTwentyOpenDialogs(benchmark::State& State) {
  const std::string Title = TitleWith(World().First);
  WithEditor(State, {World().First}, Title, [&](TEditor& Editor) -> const char* {
    double First = 0;
    for (int Showing = 1; Showing <= 21; ++Showing) {
      if (!Editor.ShowAndCancelOpenDialog(Title))
        return "the dialog was not shown and closed";
      if (Showing == 1)
        First = Editor.MiB("VmRSS:");
    }
    State.counters["ResidentGrowthMiB"] = Editor.MiB("VmRSS:") - First;
    return nullptr;
  });
}
BENCHMARK(BM_ResidentOverTwentyOpenDialogs)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Open command's dialog shown on a window of this program with the full
// project, in a forked process, and cancelled, 21 times: the heap in use
// after the last beside the first, and a showing's growth over the last ten
// (goal: none). The allocator counts the freed blocks that each thread keeps
// at hand for its next allocations as in use; they are few and their number
// is bounded, but they fill up over the first showings. Run with
// GLIBC_TUNABLES=glibc.malloc.tcache_count=0 to count only what the program
// holds.
void BM_HeapOverTwentyOpenDialogs(benchmark::State& State) {
  Measure(State, {"InUseGrowthMiB", "InUseGrowthPerShowingKiB", "Shown"}, [] {
    Glossdesk::TMainForm& Form = ShownWindow();
    if (!Open(Form, World().First))
      return std::vector<double>{};
    std::vector<double> InUse;
    int Shown = 0;
    for (int Showing = 1; Showing <= 21; ++Showing) {
      const std::shared_ptr<const bool> Cancelled = ClassLib::Testing::CancelNextSystemDialog();
      Form.OpenAction->Execute();
      ClassLib::Application->ProcessMessages();
      Shown += *Cancelled ? 1 : 0;
      InUse.push_back(InUseMiB());
    }
    if (Shown != 21)
      return std::vector<double>{};
    return std::vector<double>{InUse[20] - InUse[0], (InUse[20] - InUse[10]) / 10 * 1024,
                               static_cast<double>(Shown)};
  });
}
BENCHMARK(BM_HeapOverTwentyOpenDialogs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
