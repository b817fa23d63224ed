// Typing and the caret in the window over the full-size project on a real X
// server (a private Xvfb), where the keys come from the server (xdotool's
// test input) and what the window draws goes to it: the process's CPU time
// per character typed into a component's caption and per letter of the
// tree's type-ahead, and what wakes the process in 10 s of a caret blinking
// in a field with no input. Skipped where Xvfb or xdotool is not installed.

#include <dirent.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/MainGUI.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "bench/Glossdesk/LargeProjectWindow.h"
#include "bench/Glossdesk/MessageLoop.h"
#include "bench/Translation/LargeProject.h"
#include "tests/support/Programs.h"
#include "tests/support/XServer.h"

namespace {

// The X server of the run, started before the application connects to it.
struct TDisplay {
  TestSupport::TXServer Server{"1280x1024x24"};
  std::string Xdotool = TestSupport::FindProgram("xdotool");
  std::string Reason() const {
    if (Server.GetDisplay().empty())
      return Server.GetReason();
    return Xdotool.empty() ? "no xdotool for the X server's test input" : "";
  }
};

TDisplay& Display() {
  static TDisplay Made;
  return Made;
}

double ProcessCpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// The times a thread of the process was woken from a wait: its voluntary
// context switches, for the main thread and for all threads together.
long WakeUpsOf(const std::string& StatusFile) {
  std::ifstream Status(StatusFile);
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("voluntary_ctxt_switches:", 0) == 0)
      return std::atol(Line.c_str() + Line.find(':') + 1);
  return 0;
}
long MainThreadWakeUps() {
  return WakeUpsOf("/proc/thread-self/status");
}
long ProcessWakeUps() {
  long Sum = 0;
  if (DIR* Tasks = opendir("/proc/self/task")) {
    while (const dirent* Task = readdir(Tasks))
      if (Task->d_name[0] != '.')
        Sum += WakeUpsOf(std::string("/proc/self/task/") + Task->d_name + "/status");
    closedir(Tasks);
  }
  return Sum;
}

// The window of the run, shown on the X server with a copy of the large
// project open; null (and Why says why) where it cannot be shown.
Glossdesk::TMainForm* Window(std::string& Why) {
  static std::string Reason;
  static Glossdesk::TMainForm* Made = [] {
    Reason = Display().Reason();
    if (!Reason.empty())
      return static_cast<Glossdesk::TMainForm*>(nullptr);
    setenv("DISPLAY", Display().Server.GetDisplay().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    Glossdesk::TMainForm* Form =
        &LargeProjectWindow::Open("onscreenbench", LargeProject::WorkCopy("onscreen.ctrprj"));
    Form->Show();
    if (!MessageLoop::RunUntil([Form] { return ClassLib::Screen->GetActiveForm() == Form; }, 10)) {
      Reason = "the window did not become the active one";
      return static_cast<Glossdesk::TMainForm*>(nullptr);
    }
    return Form;
  }();
  Why = Reason;
  return Made;
}

// Selects the 100th component of the tree and puts the keyboard into its
// caption's field.
bool FocusComponentCaption(Glossdesk::TMainForm& Form) {
  int Seen = 0;
  for (ClassLib::TTreeNode* Node = Form.ProjectView->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext()) {
    const int ID = static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData()));
    if (ID != 0 && Form.GetNodeMap().GetMappedNode(ID).GetType() == Glossdesk::COMPONENT_NODE &&
        ++Seen == 100) {
      Form.ProjectView->SetSelected(Node);
      Form.ComponentCaptionEdit->SetFocus();
      return MessageLoop::RunUntil([&] { return Form.ComponentCaptionEdit->Focused(); }, 10);
    }
  }
  return false;
}

// The window for State's run, with the keyboard in a component's caption
// where Caption says so; null, the run skipped, where that cannot be.
Glossdesk::TMainForm* WindowOrSkip(benchmark::State& State, bool Caption) {
  static std::string Why;
  Glossdesk::TMainForm* Form = Window(Why);
  if (Form == nullptr) {
    State.SkipWithError(Why.c_str());
  } else if (Caption && !FocusComponentCaption(*Form)) {
    State.SkipWithError("the caption field took no focus");
    Form = nullptr;
  }
  return Form;
}

// Types Keys at the X server while the loop runs, until Arrived says that
// all of them were handled; the process's CPU time meanwhile, or a negative
// time where they did not all arrive.
double TypeAndMeasure(const std::string& Keys, const std::function<bool()>& Arrived) {
  const double Start = ProcessCpuSeconds();
  const pid_t Typist =
      TestSupport::StartProgram(Display().Xdotool, {"type", "--delay", "30", Keys});
  const bool All = MessageLoop::RunUntil(Arrived, 30);
  // What the last key set off is drawn and the idle pass made.
  ClassLib::Application->ProcessMessages();
  const double Used = ProcessCpuSeconds() - Start;
  TestSupport::WaitForProgram(Typist);
  return All ? Used : -1;
}

constexpr int KeysPerRound = 20;

// CPU time per character typed into a component's caption, as the user
// types it: the key from the server, the change stored, the field and the
// tree's row drawn, the idle pass that follows.
void BM_TypeCaptionCharacterOnX(benchmark::State& State) {
  Glossdesk::TMainForm* Form = WindowOrSkip(State, true);
  if (Form == nullptr)
    return;
  ClassLib::TCustomEdit* Field = Form->ComponentCaptionEdit;
  const std::string Original = Field->GetText();
  MessageLoop::RunFor(0.5);
  const ClassLib::Testing::TLoopActivity Activity;
  for (auto _ : State) {
    const std::size_t Before = Field->GetText().size();
    const double Used = TypeAndMeasure(std::string(KeysPerRound, 'x'), [&] {
      return Field->GetText().size() >= Before + KeysPerRound;
    });
    if (Used < 0) {
      State.SkipWithError("the typed keys did not all arrive");
      break;
    }
    State.SetIterationTime(Used / KeysPerRound);
    Field->SetText(Original);
    MessageLoop::RunFor(0.05);
  }
  // The timer that ends each round's pause makes one pass too.
  State.counters["idle_passes_per_character"] =
      benchmark::Counter(static_cast<double>(Activity.GetIdlePasses()) / KeysPerRound,
                         benchmark::Counter::kAvgIterations);
  State.SetLabel("CPU per character");
}
BENCHMARK(BM_TypeCaptionCharacterOnX)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// CPU time per letter typed while the tree holds the keyboard: each letter
// searches the rows for the next one whose name starts with what was typed.
// Range(0): 0 the tree as opened, 1 with every branch open.
void BM_TreeTypeAheadLetterOnX(benchmark::State& State) {
  Glossdesk::TMainForm* Form = WindowOrSkip(State, false);
  if (Form == nullptr)
    return;
  ClassLib::TTreeView* Tree = Form->ProjectView;
  if (State.range(0) == 1)
    Tree->FullExpand();
  Tree->SetSelected(Tree->GetItems()->GetFirstNode());
  Tree->SetFocus();
  int Letters = 0;
  const ClassLib::TKeyPressEvent Previous = Tree->OnKeyPress;
  Tree->OnKeyPress = [&](ClassLib::TObject* Sender, char16_t& Key) {
    ++Letters;
    RaiseEvent(Sender, Previous, Sender, Key);
  };
  if (!MessageLoop::RunUntil([&] { return Tree->Focused(); }, 10)) {
    Tree->OnKeyPress = Previous;
    State.SkipWithError("the tree took no focus");
    return;
  }
  MessageLoop::RunFor(0.5);
  // Letters that start rows (forms, components, lists) and some that start
  // none, each searched on its own and some as the start of a name.
  const std::string Keys = "cftmzcoqmtxfcl";
  for (auto _ : State) {
    Letters = 0;
    const int Expected = static_cast<int>(Keys.size());
    const double Used = TypeAndMeasure(Keys, [&] { return Letters >= Expected; });
    if (Used < 0) {
      State.SkipWithError("the typed letters did not all arrive");
      break;
    }
    State.SetIterationTime(Used / Expected);
    MessageLoop::RunFor(0.05);
  }
  Tree->OnKeyPress = Previous;
  if (State.range(0) == 1)
    Tree->FullCollapse();
  State.SetLabel(State.range(0) == 1 ? "CPU per letter, every branch open"
                                     : "CPU per letter, tree as opened");
}
BENCHMARK(BM_TreeTypeAheadLetterOnX)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// What wakes the process in 10 s of a caret blinking in a component's
// caption with no input, as counters (not timed): the times the message
// loop woke from waiting, the timer events it handed out, the idle passes
// it made, and the wake-ups of the main thread and of all the process's
// threads. The stretch's own end is one wake-up and one timer event.
void BM_BlinkingCaretWakeUpsIn10s(benchmark::State& State) {
  Glossdesk::TMainForm* Form = WindowOrSkip(State, true);
  if (Form == nullptr)
    return;
  MessageLoop::RunFor(1);
  for (auto _ : State) {
    const long ThreadBefore = MainThreadWakeUps();
    const long ProcessBefore = ProcessWakeUps();
    const ClassLib::Testing::TLoopActivity Activity;
    MessageLoop::RunFor(10);
    State.counters["loop_wakeups"] = static_cast<double>(Activity.GetWakeUps());
    State.counters["timer_events"] = static_cast<double>(Activity.GetTimerEvents());
    State.counters["idle_passes"] = static_cast<double>(Activity.GetIdlePasses());
    State.counters["main_thread_wakeups"] = static_cast<double>(MainThreadWakeUps() - ThreadBefore);
    State.counters["process_wakeups"] = static_cast<double>(ProcessWakeUps() - ProcessBefore);
  }
}
BENCHMARK(BM_BlinkingCaretWakeUpsIn10s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
