// Screenshots in the window over the full-size project: the process's CPU
// time from the key that selects a form with a large screenshot, or that
// form's Images node, to quiet (the page filled and drawn, the idle pass
// made), the part of it spent while no hourglass stood, and what the pictures
// leave in memory. The keys' timings run on a real X server (a private Xvfb,
// its keys sent by xdotool's test input), where users are, and on Qt's
// offscreen platform (the key delivered by the layer); the rest on the X
// server. Four forms of the project have a screenshot: one of 4000 x 3000
// pixels (a JPEG file just under 1 MiB) and one of 8192 x 4096, the most
// pixels a picture may have, each stored once as a file of one scan
// (baseline) and once re-saved progressive, as image optimisers and web
// exports write them. The first components of each of these forms show the
// form's screenshot too. Each case runs in a process of its own, forked
// before anything of the window exists, so that what one leaves (decoded
// pictures, the heap's pages) does not count for the next. The X server's
// rows are skipped where Xvfb or xdotool is not installed.
//
// The figure of record of a progressive picture's first showing is the
// median_ms of BM_SelectFormWithScreenshot/2/* (4000 x 3000, progressive;
// /2/0 offscreen, /2/1 on the X server) beside its baseline twin's /0/*.
// Measured on a quiet machine, and under load with every core kept busy by
// loops of a shell's own for the run:
//   for i in $(seq $(nproc)); do (while :; do :; done) & done
//   build/bench/bin/ScreenshotsBench --benchmark_filter=BM_SelectFormWithScreenshot
//   kill $(jobs -p)
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"
#include "bench/Glossdesk/MessageLoop.h"
#include "bench/Glossdesk/ProcessMemory.h"
#include "bench/Translation/LargeProject.h"
#include "tests/support/Programs.h"
#include "tests/support/RunFolder.h"
#include "tests/support/XServer.h"

namespace {

namespace fs = std::filesystem;

// The screenshots: the form that shows each, its size, and how it is drawn.
struct TShot {
  const char* Form;
  int Width;
  int Height;
  // Every how many text lines of a window's one holds text (0: none), and
  // the JPEG quality.
  int TextEvery;
  int Quality;
  // Stored in several scans, each going over the whole picture.
  bool Progressive;
};
const TShot Shots[] = {
    {"Form10", 4000, 3000, 8, 85, false}, // 12 megapixels in 988,552 bytes
    {"Form11", 8192, 4096, 0, 75, false}, // the most pixels a picture may have
    {"Form12", 4000, 3000, 8, 85, true},
    {"Form13", 8192, 4096, 0, 75, true},
};
// The shots of one scan, those of the first measurements.
constexpr int BaselineShots = 2;

// A screenshot of a desktop: windows of 640 x 480 with a title bar and a
// frame, some of their text lines written in small glyphs.
unsigned char ShotPixel(int X, int Y, int Channel, int TextEvery) {
  const int WindowX = X / 640, WindowY = Y / 480, InX = X % 640, InY = Y % 480;
  const unsigned Hash =
      (static_cast<unsigned>(WindowX) * 73856093u) ^ (static_cast<unsigned>(WindowY) * 19349663u);
  if (InY < 24) {
    const unsigned char Title[3] = {10, 36, 106};
    return (Hash & 1) != 0 ? Title[Channel] : 128;
  }
  if (InX < 2 || InY >= 478 || InX >= 638)
    return 64;
  if (TextEvery > 0 && InY % 16 >= 4 && InY % 16 < 12 && (InY / 16) % TextEvery == 0) {
    const unsigned Glyph = (static_cast<unsigned>(InX / 6) * 2654435761u) ^
                           (static_cast<unsigned>(InY / 16) * 40503u) ^ Hash;
    const int GX = InX % 6, GY = InY % 16 - 4;
    if ((Glyph >> 7) % 9 != 0 && GX < 5 && ((Glyph >> (GX + GY * 5)) & 1) != 0)
      return 0;
  }
  return static_cast<unsigned char>(Channel == 2 ? 236 : (Hash % 3 == 0 ? 212 : 240));
}

// Writes the screenshot Shot as a JPEG file at Path.
bool WriteShot(const TShot& Shot, const std::string& Path) {
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (File == nullptr)
    return false;
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  jpeg_stdio_dest(&Info, File);
  Info.image_width = static_cast<JDIMENSION>(Shot.Width);
  Info.image_height = static_cast<JDIMENSION>(Shot.Height);
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, Shot.Quality, TRUE);
  Info.optimize_coding = TRUE;
  if (Shot.Progressive)
    jpeg_simple_progression(&Info);
  jpeg_start_compress(&Info, TRUE);
  std::vector<unsigned char> Row(static_cast<std::size_t>(Shot.Width) * 3);
  while (Info.next_scanline < Info.image_height) {
    const int Y = static_cast<int>(Info.next_scanline);
    for (int X = 0; X < Shot.Width; ++X)
      for (int Channel = 0; Channel < 3; ++Channel)
        Row[static_cast<std::size_t>(X) * 3 + static_cast<std::size_t>(Channel)] =
            ShotPixel(X, Y, Channel, Shot.TextEvery);
    JSAMPROW Pointer = Row.data();
    jpeg_write_scanlines(&Info, &Pointer, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  const long Size = std::ftell(File);
  return std::fclose(File) == 0 && Size > 0 && Size <= 0x100000;
}

// The components of a screenshot's form walked from one to the next: the
// first one and as many after it show the form's screenshot.
constexpr int WalkedComponents = 7;

// The run's world: the X server, xdotool, a folder for the registry, the
// runtime and temporary files, and the full project with the two forms'
// screenshots, which the first components of their forms show too.
struct TWorld {
  TestSupport::TXServer Server{"1280x1024x24"};
  std::string Xdotool = TestSupport::FindProgram("xdotool");
  fs::path Folder;
  std::string Project;
  // Why nothing can be measured, or empty.
  std::string Reason;
  // Why nothing can be measured on the X server, or empty.
  std::string XReason;

  TWorld() {
    Folder = TestSupport::MakeRunFolder("screenshotsbench");
    fs::create_directories(Folder / "tmp");
    fs::create_directories(Folder / "registry");
    if (Server.GetDisplay().empty())
      XReason = Server.GetReason();
    else if (Xdotool.empty())
      XReason = "no xdotool for the X server's test input";
    Project = LargeProject::WorkCopy("screenshots.ctrprj");
    {
      Translation::TTranslationProject Opened{FileUtils::TFileName(Project)};
      for (const TShot& Shot : Shots) {
        const std::string Path = (Folder / (std::string(Shot.Form) + ".jpg")).string();
        if (!WriteShot(Shot, Path)) {
          Reason = "the screenshot was not made";
          return;
        }
        Translation::TFormPointer Form = Opened.GetForm(Shot.Form);
        const FileUtils::TResult<int> Added = Form->GetImageList()->Add(FileUtils::TFileName(Path));
        if (!Added) {
          Reason = "the screenshot was not stored: ";
          Reason += Added.Reason().Text();
          return;
        }
        const int Image = *Added;
        Form->SetImage(Image);
        // Each component marks its own place on the screenshot.
        for (int Index = 0; Index <= WalkedComponents; ++Index) {
          Translation::TComponentPointer Component = Form->GetComponent(Index);
          Component->SetImage(Image);
          Component->SetImageRect(40 + Index * 90, 60, 120 + Index * 90, 80);
        }
      }
      Opened.Close();
    }
    setenv("TMP", (Folder / "tmp").c_str(), 1);
    if (XReason.empty())
      setenv("DISPLAY", Server.GetDisplay().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  ~TWorld() { fs::remove_all(Folder); }

  // Why nothing can be measured on the platform (X server or offscreen), or
  // empty.
  const std::string& Unusable(bool OnX) const { return !Reason.empty() || !OnX ? Reason : XReason; }
};

TWorld& World() {
  static TWorld Made;
  return Made;
}

double ProcessCpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// In the child: the application with its forms as the program makes them,
// the main window shown and active with the project open, on the X server or
// on Qt's offscreen platform.
Glossdesk::TMainForm* ShownWindow(bool OnX = true) {
  setenv("QT_QPA_PLATFORM", OnX ? "xcb" : "offscreen", 1);
  Platform::Testing::SetRegistryFolder((World().Folder / "registry").string());
  Platform::SetRuntimeFolder(World().Folder.string());
  const char* const Arguments[] = {"Glossdesk"};
  Glossdesk::SetCommandLine(1, Arguments);
  auto* Application = new ClassLib::TApplication();
  Application->SetShowMainForm(false);
  Application->CreateForm(Glossdesk::GlobalsModule);
  Glossdesk::SearchForm = new Glossdesk::TSearchForm(Application);
  Application->CreateForm(Glossdesk::MainForm);
  Glossdesk::TMainForm* Form = Glossdesk::MainForm;
  Form->Initialize();
  if (!Form->OpenProject(FileUtils::TFileName(World().Project)))
    return nullptr;
  Form->Show();
  if (!MessageLoop::RunUntil([Form] { return ClassLib::Screen->GetActiveForm() == Form; }, 20))
    return nullptr;
  MessageLoop::RunFor(0.5);
  return Form;
}

// The tree's node of the form with this identifier.
ClassLib::TTreeNode* FormNode(Glossdesk::TMainForm& Form, const std::string& ID) {
  for (ClassLib::TTreeNode* Node = Form.ProjectView->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext()) {
    const int Entry = static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData()));
    if (Entry == 0)
      continue;
    Utils::TMappedNode& Mapped = Form.GetNodeMap().GetMappedNode(Entry);
    if (Mapped.GetType() == Glossdesk::FORM_NODE &&
        Form.GetProject()
                ->GetFormFromIDRef(Mapped.GetIntProperty(Glossdesk::IDRefProperty))
                ->GetID() == ID)
      return Node;
  }
  return nullptr;
}

// The process's CPU time spent while the hourglass stands, from its making
// on.
class THourglassWatch : public ClassLib::AScreenHook {
public:
  THourglassWatch() : MSince(ProcessCpuSeconds()) { ClassLib::AddScreenHook(this); }
  ~THourglassWatch() override { ClassLib::RemoveScreenHook(this); }
  THourglassWatch(const THourglassWatch&) = delete;
  THourglassWatch& operator=(const THourglassWatch&) = delete;
  void CursorChanged(ClassLib::TCursor Cursor) override {
    const double Now = ProcessCpuSeconds();
    if (MBusy)
      MBusyCpu += Now - MSince;
    MBusy = Cursor == ClassLib::crHourGlass;
    MSince = Now;
  }
  double BusyCpu() const { return MBusyCpu + (MBusy ? ProcessCpuSeconds() - MSince : 0); }

private:
  bool MBusy = ClassLib::Screen->GetCursor() == ClassLib::crHourGlass;
  double MSince;
  double MBusyCpu = 0;
};

// What a key cost: the process's CPU time from the key to quiet, and the
// part of it spent while no hourglass stood.
struct TKeyCost {
  double Cpu = -1;
  double WithoutHourglass = -1;
};

// Selects From with the tree holding the keyboard, lets the window settle,
// then presses Down at the X server, which selects To: what the key cost, a
// negative time where the key did not select To.
TKeyCost DownTo(Glossdesk::TMainForm& Form, ClassLib::TTreeNode* From, ClassLib::TTreeNode* To,
                bool OnX) {
  Form.ProjectView->SetSelected(From);
  Form.ProjectView->SetFocus();
  if (!MessageLoop::RunUntil([&] { return Form.ProjectView->Focused(); }, 10))
    return {};
  MessageLoop::RunFor(0.5);
  const double Start = ProcessCpuSeconds();
  THourglassWatch Hourglass;
  // The X server's key comes from another program; offscreen, the layer
  // delivers it to the focused control as the message loop runs.
  const pid_t Typist =
      OnX ? TestSupport::StartProgram(World().Xdotool, {"key", "Down"}) : pid_t(-1);
  if (!OnX)
    ClassLib::Testing::PressKeysWhenRunning(&Form, {ClassLib::VK_DOWN});
  const bool Arrived =
      MessageLoop::RunUntil([&] { return Form.ProjectView->GetSelected() == To; }, 30);
  // What the key set off is drawn and the idle pass made.
  MessageLoop::RunFor(0.3);
  const double Used = ProcessCpuSeconds() - Start;
  const double Busy = Hourglass.BusyCpu();
  if (OnX)
    TestSupport::WaitForProgram(Typist);
  if (!Arrived)
    return {};
  return {Used, Used - Busy};
}

constexpr int Rounds = 7;

// The rows of a timing: one per screenshot, its rounds timed by hand.
void PerScreenshot(benchmark::internal::Benchmark* Rows) {
  Rows->DenseRange(0, std::size(Shots) - 1)
      ->UseManualTime()
      ->Iterations(Rounds)
      ->Unit(benchmark::kMillisecond);
}

// The same for each screenshot offscreen (Range(1) 0) and on the X server
// (1).
void PerScreenshotAndPlatform(benchmark::internal::Benchmark* Rows) {
  Rows->ArgsProduct({benchmark::CreateDenseRange(0, std::size(Shots) - 1, 1), {0, 1}})
      ->UseManualTime()
      ->Iterations(Rounds)
      ->Unit(benchmark::kMillisecond);
}

// Where a key shows a screenshot.
enum class TShowing {
  // The form's page, from the form before it (closed).
  FormPage,
  // The form's Images node, from the form (open).
  ImagesPage,
  // The next component's page, which shows the same screenshot, from a
  // component of the form (walking the components with Down).
  NextComponent,
};

// The nodes that a round's key goes from and to.
struct TKeyStep {
  ClassLib::TTreeNode* From = nullptr;
  ClassLib::TTreeNode* To = nullptr;
};

// The key of Round for Showing on the form of Node, whose branches it opens
// or closes as the showing needs.
TKeyStep StepOf(ClassLib::TTreeNode* Node, TShowing Showing, int Round) {
  switch (Showing) {
  case TShowing::FormPage:
    Node->Collapse(false);
    return {Node->GetPrevSibling(), Node};
  case TShowing::ImagesPage:
    Node->Expand(false);
    return {Node, Node->GetFirstChild()};
  case TShowing::NextComponent: {
    // The form's last child.
    ClassLib::TTreeNode* Components = Node->GetLastChild();
    if (Components == nullptr || Components->GetCount() <= Round + 1)
      return {};
    Node->Expand(false);
    Components->Expand(false);
    return {Components->GetItem(Round), Components->GetItem(Round + 1)};
  }
  }
  return {};
}

// Range(0): the screenshot (an index of Shots); Range(1): 1 on the X
// server, 0 offscreen.
void MeasureShowing(benchmark::State& State, TShowing Showing) {
  const bool OnX = State.range(1) != 0;
  if (!World().Unusable(OnX).empty()) {
    State.SkipWithError(World().Unusable(OnX).c_str());
    return;
  }
  const TShot& Shot = Shots[State.range(0)];
  // Each round's CPU time, then the same without the hourglass.
  const std::vector<double> Times = ProcessMemory::InChild([&Shot, Showing, OnX] {
    Glossdesk::TMainForm* Form = ShownWindow(OnX);
    if (Form == nullptr)
      return std::vector<double>{};
    ClassLib::TTreeNode* Node = FormNode(*Form, Shot.Form);
    if (Node == nullptr || Node->GetPrevSibling() == nullptr)
      return std::vector<double>{};
    std::vector<double> Used, WithoutHourglass;
    for (int Round = 0; Round < Rounds; ++Round) {
      const TKeyStep Step = StepOf(Node, Showing, Round);
      if (Step.From == nullptr || Step.To == nullptr)
        return std::vector<double>{};
      const TKeyCost Cost = DownTo(*Form, Step.From, Step.To, OnX);
      if (Cost.Cpu < 0)
        return std::vector<double>{};
      Used.push_back(Cost.Cpu);
      WithoutHourglass.push_back(Cost.WithoutHourglass);
    }
    Used.insert(Used.end(), WithoutHourglass.begin(), WithoutHourglass.end());
    return Used;
  });
  if (Times.size() != 2 * static_cast<std::size_t>(Rounds)) {
    State.SkipWithError("the measuring process failed");
    return;
  }
  std::size_t Round = 0;
  for (auto _ : State)
    State.SetIterationTime(Times[Round++]);
  const auto Median = [](std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2] * 1000;
  };
  State.counters["median_ms"] = Median({Times.begin(), Times.begin() + Rounds});
  State.counters["max_ms"] = *std::max_element(Times.begin(), Times.begin() + Rounds) * 1000;
  // The CPU time of a showing spent while no hourglass stood: the most of a
  // round.
  State.counters["max_without_hourglass_ms"] =
      *std::max_element(Times.begin() + Rounds, Times.end()) * 1000;
  const char* const Places[] = {"form page, ", "Images page, ", "next component's page, "};
  State.SetLabel(std::string(Places[static_cast<int>(Showing)]) + std::to_string(Shot.Width) +
                 " x " + std::to_string(Shot.Height) +
                 (Shot.Progressive ? ", progressive" : ", baseline") +
                 (OnX ? ", on X" : ", offscreen"));
}

// The key that selects the form with the screenshot, to quiet: in every
// round the screenshot's first showing, as the page left before held the
// other form's picture.
void BM_SelectFormWithScreenshot(benchmark::State& State) {
  MeasureShowing(State, TShowing::FormPage);
}
BENCHMARK(BM_SelectFormWithScreenshot)->Apply(PerScreenshotAndPlatform);

// The key that selects the Images node of the form with the screenshot, to
// quiet.
void BM_SelectImagesPage(benchmark::State& State) {
  MeasureShowing(State, TShowing::ImagesPage);
}
BENCHMARK(BM_SelectImagesPage)->Apply(PerScreenshotAndPlatform);

// The key that selects the next component of the form with the screenshot,
// which shows the same screenshot, to quiet: the screenshot shown again.
void BM_NextComponentWithTheSameScreenshot(benchmark::State& State) {
  MeasureShowing(State, TShowing::NextComponent);
}
BENCHMARK(BM_NextComponentWithTheSameScreenshot)->Apply(PerScreenshotAndPlatform);

// The form page of the screenshot shown, then scrolled at once to the
// picture's far corner (as the scroll bars' ends do), to quiet: the part of
// the picture that libjpeg reaches last.
void BM_ScrollScreenshotToItsFarCornerOnX(benchmark::State& State) {
  if (!World().Unusable(true).empty()) {
    State.SkipWithError(World().Unusable(true).c_str());
    return;
  }
  const TShot& Shot = Shots[State.range(0)];
  const std::vector<double> Times = ProcessMemory::InChild([&Shot] {
    Glossdesk::TMainForm* Form = ShownWindow();
    if (Form == nullptr)
      return std::vector<double>{};
    ClassLib::TTreeNode* Node = FormNode(*Form, Shot.Form);
    if (Node == nullptr)
      return std::vector<double>{};
    std::vector<double> Made;
    for (int Round = 0; Round < Rounds; ++Round) {
      Form->ProjectView->SetSelected(Node->GetPrevSibling());
      MessageLoop::RunFor(0.3);
      Form->ProjectView->SetSelected(Node);
      MessageLoop::RunFor(0.5);
      const double Start = ProcessCpuSeconds();
      Form->FormImageSB->ScrollInView(
          ClassLib::Rect(Shot.Width - 10, Shot.Height - 10, Shot.Width + 5, Shot.Height + 5));
      MessageLoop::RunFor(0.3);
      Made.push_back(ProcessCpuSeconds() - Start);
    }
    return Made;
  });
  if (Times.size() != static_cast<std::size_t>(Rounds)) {
    State.SkipWithError("the measuring process failed");
    return;
  }
  std::size_t Round = 0;
  for (auto _ : State)
    State.SetIterationTime(Times[Round++]);
  std::vector<double> Sorted = Times;
  std::sort(Sorted.begin(), Sorted.end());
  State.counters["median_ms"] = Sorted[Sorted.size() / 2] * 1000;
  State.SetLabel("form page scrolled, " + std::to_string(Shot.Width) + " x " +
                 std::to_string(Shot.Height) + (Shot.Progressive ? ", progressive" : ", baseline"));
}
BENCHMARK(BM_ScrollScreenshotToItsFarCornerOnX)->Apply(PerScreenshot);

// Both screenshots of one scan shown on their forms' pages and Images pages, then the
// project's own page selected, then the project closed: in MiB, the heap in
// use and the resident memory that the showings left while the project is
// open (beside before them) and after it is closed (beside the same project
// opened and closed without them), and the peak above the start.
void BM_MemoryOfShownScreenshots(benchmark::State& State) {
  if (!World().Unusable(true).empty()) {
    State.SkipWithError(World().Unusable(true).c_str());
    return;
  }
  std::vector<double> Numbers;
  for (auto _ : State)
    Numbers = ProcessMemory::InChild([] {
      Glossdesk::TMainForm* Form = ShownWindow();
      if (Form == nullptr)
        return std::vector<double>{};
      ClassLib::TTreeNode* Root = Form->ProjectView->GetItems()->GetFirstNode();
      const auto Settle = [] { MessageLoop::RunFor(0.3); };
      Form->ProjectView->SetSelected(Root);
      Settle();
      Form->CloseProject();
      Settle();
      const double ClosedInUse = ProcessMemory::InUseMiB(),
                   ClosedResident = ProcessMemory::StatusMiB("VmRSS:");
      if (!Form->OpenProject(FileUtils::TFileName(World().Project)))
        return std::vector<double>{};
      Root = Form->ProjectView->GetItems()->GetFirstNode();
      Form->ProjectView->SetSelected(Root);
      Settle();
      const double OpenInUse = ProcessMemory::InUseMiB(),
                   OpenResident = ProcessMemory::StatusMiB("VmRSS:");
      for (const TShot& Shot : std::span(Shots).first(BaselineShots)) {
        ClassLib::TTreeNode* Node = FormNode(*Form, Shot.Form);
        if (Node == nullptr)
          return std::vector<double>{};
        Form->ProjectView->SetSelected(Node);
        Settle();
        Form->ProjectView->SetSelected(Node->GetFirstChild());
        Settle();
      }
      Form->ProjectView->SetSelected(Root);
      Settle();
      const double HiddenInUse = ProcessMemory::InUseMiB(),
                   HiddenResident = ProcessMemory::StatusMiB("VmRSS:");
      Form->CloseProject();
      Settle();
      return std::vector<double>{HiddenInUse - OpenInUse, HiddenResident - OpenResident,
                                 ProcessMemory::InUseMiB() - ClosedInUse,
                                 ProcessMemory::StatusMiB("VmRSS:") - ClosedResident,
                                 ProcessMemory::StatusMiB("VmHWM:") - ClosedResident};
    });
  const char* const Names[] = {"OpenInUseMiB", "OpenResidentMiB", "ClosedInUseMiB",
                               "ClosedResidentMiB", "PeakAboveClosedMiB"};
  if (Numbers.size() != std::size(Names)) {
    State.SkipWithError("the measuring process failed");
    return;
  }
  for (std::size_t Index = 0; Index < Numbers.size(); ++Index)
    State.counters[Names[Index]] = Numbers[Index];
}
BENCHMARK(BM_MemoryOfShownScreenshots)->Unit(benchmark::kMillisecond)->Iterations(1);

// Range(0): the screenshot (an index of Shots). Its form's page shown with
// the project open, from the project's page, then the project's page again,
// three times: in MiB, the peak resident memory while the page showed above
// the resident memory before, and the resident memory that the showings left
// once the page was left.
void BM_MemoryOfShowingScreenshotOnX(benchmark::State& State) {
  if (!World().Unusable(true).empty()) {
    State.SkipWithError(World().Unusable(true).c_str());
    return;
  }
  const TShot& Shot = Shots[State.range(0)];
  std::vector<double> Numbers;
  for (auto _ : State)
    Numbers = ProcessMemory::InChild([&Shot] {
      Glossdesk::TMainForm* Form = ShownWindow();
      if (Form == nullptr)
        return std::vector<double>{};
      ClassLib::TTreeNode* Root = Form->ProjectView->GetItems()->GetFirstNode();
      ClassLib::TTreeNode* Node = FormNode(*Form, Shot.Form);
      if (Node == nullptr)
        return std::vector<double>{};
      const auto Settle = [] { MessageLoop::RunFor(0.5); };
      Form->ProjectView->SetSelected(Root);
      Settle();
      const double Before = ProcessMemory::StatusMiB("VmRSS:");
      // The peak counts from here.
      std::ofstream("/proc/self/clear_refs") << "5";
      for (int Showing = 0; Showing < 3; ++Showing) {
        Form->ProjectView->SetSelected(Node);
        Settle();
        Form->ProjectView->SetSelected(Root);
        Settle();
      }
      const double Peak = ProcessMemory::StatusMiB("VmHWM:");
      return std::vector<double>{Peak - Before, ProcessMemory::StatusMiB("VmRSS:") - Before, Peak};
    });
  const char* const Names[] = {"PeakAboveProjectMiB", "LeftResidentMiB", "PeakMiB"};
  if (Numbers.size() != std::size(Names)) {
    State.SkipWithError("the measuring process failed");
    return;
  }
  for (std::size_t Index = 0; Index < Numbers.size(); ++Index)
    State.counters[Names[Index]] = Numbers[Index];
  State.SetLabel("form page, " + std::to_string(Shot.Width) + " x " + std::to_string(Shot.Height) +
                 (Shot.Progressive ? ", progressive" : ", baseline"));
}
BENCHMARK(BM_MemoryOfShowingScreenshotOnX)
    ->DenseRange(0, std::size(Shots) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
