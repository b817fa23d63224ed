// Screenshots in the window over the full-size project on a real X server (a
// private Xvfb, its keys sent by xdotool's test input): the process's CPU
// time from the key that selects a form with a large screenshot, or that
// form's Images node, to quiet (the page filled and drawn, the idle pass
// made), and what the pictures leave in memory. Two forms of the project have
// a screenshot: one of 4000 x 3000 pixels (a JPEG file just under 1 MiB) and
// one of 8192 x 4096, the most pixels a picture may have. Each case runs in a
// process of its own, forked before anything of the window exists, so that
// what one leaves (decoded pictures, the heap's pages) does not count for the
// next. Skipped where Xvfb or xdotool is not installed.
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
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
};
const TShot Shots[] = {
    {"Form10", 4000, 3000, 8, 85}, // 12 megapixels in 988,552 bytes
    {"Form11", 8192, 4096, 0, 75}, // the most pixels a picture may have
};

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

// Writes the screenshot Shot as a baseline JPEG file at Path.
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

// The run's world: the X server, xdotool, a folder for the registry, the
// runtime and temporary files, and the full project with the two forms'
// screenshots.
struct TWorld {
  TestSupport::TXServer Server{"1280x1024x24"};
  std::string Xdotool = TestSupport::FindProgram("xdotool");
  fs::path Folder;
  std::string Project;
  std::string Reason;

  TWorld() {
    Folder = fs::temp_directory_path() / ("screenshotsbench-" + std::to_string(getpid()));
    fs::create_directories(Folder / "tmp");
    fs::create_directories(Folder / "registry");
    if (Server.GetDisplay().empty()) {
      Reason = Server.GetReason();
      return;
    }
    if (Xdotool.empty()) {
      Reason = "no xdotool for the X server's test input";
      return;
    }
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
        Form->SetImage(Form->GetImageList()->Add(FileUtils::TFileName(Path)));
      }
      Opened.Close();
    }
    setenv("TMP", (Folder / "tmp").c_str(), 1);
    setenv("DISPLAY", Server.GetDisplay().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  ~TWorld() { fs::remove_all(Folder); }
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
// the main window shown and active on the X server with the project open.
Glossdesk::TMainForm* ShownWindow() {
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

// Selects From with the tree holding the keyboard, lets the window settle,
// then presses Down at the X server, which selects To: the process's CPU
// time from the key to quiet, or a negative time where the key did not
// select To.
double DownTo(Glossdesk::TMainForm& Form, ClassLib::TTreeNode* From, ClassLib::TTreeNode* To) {
  Form.ProjectView->SetSelected(From);
  Form.ProjectView->SetFocus();
  if (!MessageLoop::RunUntil([&] { return Form.ProjectView->Focused(); }, 10))
    return -1;
  MessageLoop::RunFor(0.5);
  const double Start = ProcessCpuSeconds();
  const pid_t Typist = TestSupport::StartProgram(World().Xdotool, {"key", "Down"});
  const bool Arrived =
      MessageLoop::RunUntil([&] { return Form.ProjectView->GetSelected() == To; }, 30);
  // What the key set off is drawn and the idle pass made.
  MessageLoop::RunFor(0.3);
  const double Used = ProcessCpuSeconds() - Start;
  TestSupport::WaitForProgram(Typist);
  return Arrived ? Used : -1;
}

constexpr int Rounds = 7;

// Range(0): the screenshot (0: 4000 x 3000, 1: 8192 x 4096). Images: the
// key selects the form's Images node (from the form, open), else the form
// (from the form before it, closed).
void MeasureShowing(benchmark::State& State, bool Images) {
  if (!World().Reason.empty()) {
    State.SkipWithError(World().Reason.c_str());
    return;
  }
  const TShot& Shot = Shots[State.range(0)];
  const std::vector<double> Times = ProcessMemory::InChild([&Shot, Images] {
    Glossdesk::TMainForm* Form = ShownWindow();
    if (Form == nullptr)
      return std::vector<double>{};
    ClassLib::TTreeNode* Node = FormNode(*Form, Shot.Form);
    if (Node == nullptr || Node->GetPrevSibling() == nullptr)
      return std::vector<double>{};
    ClassLib::TTreeNode* From = Images ? Node : Node->GetPrevSibling();
    ClassLib::TTreeNode* To = Images ? Node->GetFirstChild() : Node;
    From->Collapse(false);
    if (Images)
      From->Expand(false);
    std::vector<double> Made;
    for (int Round = 0; Round < Rounds; ++Round) {
      const double Used = DownTo(*Form, From, To);
      if (Used < 0)
        return std::vector<double>{};
      Made.push_back(Used);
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
  State.SetLabel(std::string(Images ? "Images page, " : "form page, ") +
                 std::to_string(Shot.Width) + " x " + std::to_string(Shot.Height));
}

// The key that selects the form with the screenshot, to quiet.
void BM_SelectFormWithScreenshotOnX(benchmark::State& State) {
  MeasureShowing(State, false);
}
BENCHMARK(BM_SelectFormWithScreenshotOnX)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(Rounds)
    ->Unit(benchmark::kMillisecond);

// The key that selects the Images node of the form with the screenshot, to
// quiet.
void BM_SelectImagesPageOnX(benchmark::State& State) {
  MeasureShowing(State, true);
}
BENCHMARK(BM_SelectImagesPageOnX)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(Rounds)
    ->Unit(benchmark::kMillisecond);

// The form page of the screenshot shown, then scrolled at once to the
// picture's far corner (as the scroll bars' ends do), to quiet: the part of
// the picture that libjpeg reaches last.
void BM_ScrollScreenshotToItsFarCornerOnX(benchmark::State& State) {
  if (!World().Reason.empty()) {
    State.SkipWithError(World().Reason.c_str());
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
                 std::to_string(Shot.Height));
}
BENCHMARK(BM_ScrollScreenshotToItsFarCornerOnX)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(Rounds)
    ->Unit(benchmark::kMillisecond);

// Both screenshots shown on their forms' pages and Images pages, then the
// project's own page selected, then the project closed: in MiB, the heap in
// use and the resident memory that the showings left while the project is
// open (beside before them) and after it is closed (beside the same project
// opened and closed without them), and the peak above the start.
void BM_MemoryOfShownScreenshots(benchmark::State& State) {
  if (!World().Reason.empty()) {
    State.SkipWithError(World().Reason.c_str());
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
      for (const TShot& Shot : Shots) {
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

} // namespace
