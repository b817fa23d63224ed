// The link dialogs over the large project: each opens with its candidates
// listed (the tree filled, the current target selected and scrolled into
// view) within half a second.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "bench/Translation/LargeProject.h"

namespace {

// The application of the run, on Qt's offscreen platform unless another is
// asked for, and the project it works on.
Translation::TTranslationProject& Project() {
  static ClassLib::TApplication* Application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new ClassLib::TApplication();
  }();
  static Translation::TTranslationProject* Opened =
      new Translation::TTranslationProject(LargeProject::WorkCopy("links.ctrprj"));
  (void)Application;
  return *Opened;
}

// Opens the dialog that Make makes, State's iterations long, and frees it
// outside the measured time.
template <class TMake> void Open(benchmark::State& State, TMake Make) {
  for (auto _ : State) {
    auto* Dialog = Make();
    benchmark::DoNotOptimize(Dialog);
    State.PauseTiming();
    Dialog->Free();
    State.ResumeTiming();
  }
}

void BM_OpenComponentLinkDialog(benchmark::State& State) {
  Translation::TTranslationProject& P = Project();
  Translation::TComponentPointer Item = P.GetForm(100)->GetComponent(25);
  Item->SetLink(P.GetForm(199)->GetComponent(49)->GetIDRef());
  Open(State, [&] { return new Glossdesk::TSelectComponentLinkForm(&P, Item, nullptr); });
}
BENCHMARK(BM_OpenComponentLinkDialog)->Unit(benchmark::kMillisecond);

void BM_OpenTextLinkDialog(benchmark::State& State) {
  Translation::TTranslationProject& P = Project();
  Translation::TTextPointer Item = P.GetTextList(10)->Get(500);
  Item->SetLink(P.GetTextList(19)->Get(999)->GetIDRef());
  Open(State, [&] { return new Glossdesk::TSelectTextLinkForm(&P, Item, nullptr); });
}
BENCHMARK(BM_OpenTextLinkDialog)->Unit(benchmark::kMillisecond);

void BM_OpenMessageLinkDialog(benchmark::State& State) {
  Translation::TTranslationProject& P = Project();
  Translation::TMessagePointer Item = P.GetMessageList(5)->Get(100);
  Item->SetTitleLink(P.GetMessageList(9)->Get(199)->GetIDRef());
  Open(State, [&] { return new Glossdesk::TSelectMessageLinkForm(&P, Item, true, nullptr); });
}
BENCHMARK(BM_OpenMessageLinkDialog)->Unit(benchmark::kMillisecond);

} // namespace
