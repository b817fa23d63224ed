// The project tree and its pages over the full-size project (200 forms of 50
// components, 20,000 texts and 2,000 messages in 6 languages), each beside
// the model's own open of the same file: the Open command until the window
// with its tree takes input (with the peak memory of the process), the whole
// tree built alone, a node of each kind selected with its page filled, a
// search over every field and expanding every node. Runs on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "bench/Glossdesk/LargeProjectWindow.h"
#include "bench/Translation/LargeProject.h"

namespace {

// The window of the run with the large project open.
Glossdesk::TMainForm& Window() {
  static Glossdesk::TMainForm& Made = LargeProjectWindow::Open("treebench", LargeProject::File());
  return Made;
}

double PeakMiB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

// The yardstick: the model's own open of the same file.
void BM_ModelOpenOfTheSameProject(benchmark::State& State) {
  const std::string Work = LargeProject::WorkCopy("model.ctrprj");
  for (auto _ : State) {
    Translation::TTranslationProject Project(Work);
    benchmark::DoNotOptimize(Project.FormCount());
  }
}
BENCHMARK(BM_ModelOpenOfTheSameProject)->Unit(benchmark::kMillisecond);

// The Open command until the window with its tree takes input again.
void BM_OpenToUsableWindowWithTree(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  const FileUtils::TFileName File(LargeProject::File());
  for (auto _ : State) {
    State.PauseTiming();
    Form.CloseProject();
    State.ResumeTiming();
    if (!Form.OpenProject(File))
      State.SkipWithError("the project did not open");
    ClassLib::Application->ProcessMessages();
  }
  State.counters["PeakMiB"] = PeakMiB();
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
