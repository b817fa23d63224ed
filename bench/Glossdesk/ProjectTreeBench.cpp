// The project tree and its pages over the full-size project (200 forms of 50
// components, 20,000 texts and 2,000 messages in 6 languages), each beside
// the model's own open of the same file: the Open command until the window
// with its tree takes input (each with the peak memory of the process), the whole
// tree built alone, a node of each kind selected with its page filled, a
// search over every field, a search with 10,000 hits with the window's idle
// pass and idle second after it, and expanding every node. Runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <malloc.h>

#include <algorithm>
#include <fstream>

#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "bench/Glossdesk/LargeProjectWindow.h"
#include "bench/Glossdesk/ProcessMemory.h"
#include "bench/Translation/LargeProject.h"
#include "tests/support/IdleStretch.h"

namespace {

// The window of the run with the large project open.
Glossdesk::TMainForm& Window() {
  static Glossdesk::TMainForm& Made = LargeProjectWindow::Open("treebench", LargeProject::File());
  return Made;
}

using ProcessMemory::StatusMiB;

double PeakMiB() {
  return StatusMiB("VmHWM:");
}

// Starts the peak afresh from what the process holds now: what freed memory
// the allocator keeps goes back first, so that the making of the project
// before does not count.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The yardstick: the model's own open of the same file.
void BM_ModelOpenOfTheSameProject(benchmark::State& State) {
  const std::string Work = LargeProject::WorkCopy("model.ctrprj");
  double Peak = 0;
  double Before = 0;
  for (auto _ : State) {
    State.PauseTiming();
    ResetPeak();
    Before = StatusMiB("VmRSS:");
    State.ResumeTiming();
    {
      Translation::TTranslationProject Project(Work);
      benchmark::DoNotOptimize(Project.FormCount());
      State.PauseTiming();
      Peak = std::max(Peak, PeakMiB());
      State.ResumeTiming();
    }
  }
  State.counters["PeakMiB"] = Peak;
  State.counters["BeforeMiB"] = Before;
}
BENCHMARK(BM_ModelOpenOfTheSameProject)->Unit(benchmark::kMillisecond);

// The Open command until the window with its tree takes input again.
void BM_OpenToUsableWindowWithTree(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  const FileUtils::TFileName File(LargeProject::File());
  double Peak = 0;
  double Before = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Form.CloseProject();
    ResetPeak();
    Before = StatusMiB("VmRSS:");
    State.ResumeTiming();
    if (!Form.OpenProject(File))
      State.SkipWithError("the project did not open");
    ClassLib::Application->ProcessMessages();
    State.PauseTiming();
    Peak = std::max(Peak, PeakMiB());
    State.ResumeTiming();
  }
  State.counters["PeakMiB"] = Peak;
  State.counters["BeforeMiB"] = Before;
  State.counters["Nodes"] = Form.ProjectView->GetItems()->GetCount();
}
BENCHMARK(BM_OpenToUsableWindowWithTree)->Unit(benchmark::kMillisecond);

void BM_BuildWholeTree(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  for (auto _ : State)
    Form.BuildProjectView();
  State.counters["Nodes"] = Form.ProjectView->GetItems()->GetCount();
}
BENCHMARK(BM_BuildWholeTree)->Unit(benchmark::kMillisecond);

// A node of kind Range(0) about the middle of the tree: selected once, then
// its page filled again and again as a click on it does.
void BM_SelectNodeAndFillPage(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Form.BuildProjectView();
  const int Kind = static_cast<int>(State.range(0));
  ClassLib::TTreeNodes* Items = Form.ProjectView->GetItems();
  ClassLib::TTreeNode* Chosen = nullptr;
  int Seen = 0;
  for (ClassLib::TTreeNode* Node = Items->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
    const int ID = static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData()));
    if (Form.GetNodeMap().GetMappedNode(ID).GetType() == Kind && ++Seen <= 100)
      Chosen = Node;
  }
  if (Chosen == nullptr) {
    State.SkipWithError("no node of this kind");
    return;
  }
  Form.ProjectView->SetSelected(Chosen);
  for (auto _ : State)
    Form.ProjectViewClick(Form.ProjectView);
  State.SetLabel(Chosen->GetText());
}
BENCHMARK(BM_SelectNodeAndFillPage)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

// Every field of every item read and searched: a text that no field holds.
void BM_SearchEveryField(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Form.BuildProjectView();
  for (auto _ : State) {
    State.PauseTiming();
    ClassLib::Testing::TModalFormScript Modals;
    ClassLib::Testing::TMessageBoxScript Boxes;
    Modals.Expect("SearchForm", [](ClassLib::TCustomForm&) {
      Glossdesk::SearchForm->SearchCB->SetText("nowhere in the project");
      Glossdesk::SearchForm->SearchAllRB->SetChecked(true);
      Glossdesk::SearchForm->OKBtn->Click();
    });
    Boxes.Expect("Search Result");
    Form.SearchAction->Update();
    State.ResumeTiming();
    Form.SearchAction->Execute();
  }
}
BENCHMARK(BM_SearchEveryField)->Unit(benchmark::kMillisecond);

// From the tree as opened: each form collapsed and the tree at its top.
void BM_SearchWithTenThousandHits(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  for (auto _ : State) {
    State.PauseTiming();
    Form.BuildProjectView();
    ClassLib::Application->ProcessMessages();
    State.ResumeTiming();
    LargeProjectWindow::SearchEveryComponent(Form);
    ClassLib::Application->ProcessMessages();
  }
  State.counters["Hits"] = static_cast<double>(Form.GetSearchResults().size());
}
BENCHMARK(BM_SearchWithTenThousandHits)->Unit(benchmark::kMillisecond);

// One update pass of the window's actions after that search, with a hit
// selected about the middle: what every idle pass costs.
void BM_UpdatePassAfterSearch(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Form.BuildProjectView();
  LargeProjectWindow::SearchEveryComponent(Form);
  Form.ProjectView->SetSelected(Form.GetSearchResults()[5000]);
  for (auto _ : State)
    ClassLib::Testing::RunIdle();
}
BENCHMARK(BM_UpdatePassAfterSearch)->Unit(benchmark::kMicrosecond);

// The window after that search, left alone for a second: its message loop's
// own CPU, timer events and idle passes.
void BM_IdleSecondAfterSearch(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Form.BuildProjectView();
  LargeProjectWindow::SearchEveryComponent(Form);
  TestSupport::SettleIdle(*ClassLib::Application); // what the search set off
  TestSupport::TIdleStretchCount Counted;
  for (auto _ : State)
    Counted = TestSupport::RunIdleStretch(*ClassLib::Application, 1000);
  State.counters["TimerEvents"] = Counted.TimerEvents;
  State.counters["IdlePasses"] = Counted.IdlePasses;
}
BENCHMARK(BM_IdleSecondAfterSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExpandAllNodes(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Form.BuildProjectView();
  for (auto _ : State) {
    State.PauseTiming();
    Form.ProjectView->FullCollapse();
    Form.ExpandAllNodesAction->Update();
    State.ResumeTiming();
    Form.ExpandAllNodesAction->Execute();
  }
}
BENCHMARK(BM_ExpandAllNodes)->Unit(benchmark::kMillisecond);

} // namespace
