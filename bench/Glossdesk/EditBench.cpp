// Editing in the window over the full-size project (200 forms of 50
// components, 20,000 texts and 2,000 messages in 6 languages): one character
// typed into a text's or a component caption's field (one change event, as a
// key press raises it), the same with the events and the idle pass it sets
// off, and saving the project after one such character.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "bench/Glossdesk/LargeProjectWindow.h"
#include "bench/Translation/LargeProject.h"

namespace {

// The window of the run with a copy of the large project open.
Glossdesk::TMainForm& Window() {
  static Glossdesk::TMainForm& Made =
      LargeProjectWindow::Open("editbench", LargeProject::WorkCopy("edit.ctrprj"));
  return Made;
}

// Selects the node of Kind about the middle of the tree (its 100th).
bool SelectNodeOfKind(Glossdesk::TMainForm& Form, int Kind) {
  int Seen = 0;
  for (ClassLib::TTreeNode* Node = Form.ProjectView->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext()) {
    const int ID = static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData()));
    if (ID != 0 && Form.GetNodeMap().GetMappedNode(ID).GetType() == Kind && ++Seen == 100) {
      Form.ProjectView->SetSelected(Node);
      return true;
    }
  }
  return false;
}

// One character at the end of the field, as a key press puts it there.
void TypeCharacter(ClassLib::TCustomEdit* Field) {
  Field->SetSelStart(static_cast<int>(Field->GetText().size()));
  Field->SetSelLength(0);
  Field->SetSelText("x");
}

// The field's text back to what it was, outside the measured time.
void Restore(benchmark::State& State, ClassLib::TCustomEdit* Field, int Length) {
  State.PauseTiming();
  Field->SetSelStart(Length);
  Field->SetSelLength(static_cast<int>(Field->GetText().size()) - Length);
  Field->SetSelText("");
  State.ResumeTiming();
}

// Range(0): 0 a text's text, 1 a component's caption.
void BM_TypeOneCharacter(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  const bool Text = State.range(0) == 0;
  if (!SelectNodeOfKind(Form, Text ? Glossdesk::TEXT_NODE : Glossdesk::COMPONENT_NODE)) {
    State.SkipWithError("no node of this kind");
    return;
  }
  ClassLib::TCustomEdit* Field =
      Text ? static_cast<ClassLib::TCustomEdit*>(Form.TextTextEdit)
           : static_cast<ClassLib::TCustomEdit*>(Form.ComponentCaptionEdit);
  const int Length = static_cast<int>(Field->GetText().size());
  int Typed = 0;
  for (auto _ : State) {
    TypeCharacter(Field);
    if (++Typed == 50) {
      Restore(State, Field, Length);
      Typed = 0;
    }
  }
  State.SetLabel(Text ? "text" : "component caption");
}
BENCHMARK(BM_TypeOneCharacter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// One character typed into a component's caption as the user sees it: the
// change stored and drawn, the events it set off handled and the idle pass
// that follows. Range(0): 0 in the window as opened, 1 after a search that
// every component hits (10,000 hits).
void BM_TypeCaptionCharacterAndSettle(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Form.BuildProjectView();
  if (State.range(0) == 1)
    LargeProjectWindow::SearchEveryComponent(Form);
  if (!SelectNodeOfKind(Form, Glossdesk::COMPONENT_NODE)) {
    State.SkipWithError("no component node");
    return;
  }
  ClassLib::TCustomEdit* Field = Form.ComponentCaptionEdit;
  const int Length = static_cast<int>(Field->GetText().size());
  ClassLib::Application->ProcessMessages();
  int Typed = 0;
  for (auto _ : State) {
    TypeCharacter(Field);
    ClassLib::Application->ProcessMessages();
    ClassLib::Testing::RunIdle();
    if (++Typed == 50) {
      Restore(State, Field, Length);
      Typed = 0;
    }
  }
  State.SetLabel(State.range(0) == 1 ? "after 10,000 hits" : "as opened");
}
BENCHMARK(BM_TypeCaptionCharacterAndSettle)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Save after one typed character: the changed text list written into the
// work copy and the work copy copied over the user's file.
void BM_SaveAfterOneTypedCharacter(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  if (!SelectNodeOfKind(Form, Glossdesk::TEXT_NODE)) {
    State.SkipWithError("no text node");
    return;
  }
  for (auto _ : State) {
    State.PauseTiming();
    TypeCharacter(Form.TextTextEdit);
    State.ResumeTiming();
    if (!Form.SaveProject())
      State.SkipWithError("the project was not saved");
  }
}
BENCHMARK(BM_SaveAfterOneTypedCharacter)->Unit(benchmark::kMillisecond);

} // namespace
