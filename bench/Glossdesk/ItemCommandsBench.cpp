// The item commands of the window over the full-size project (200 forms of
// 50 components, 20,000 texts and 2,000 messages in 6 languages), each with
// its question answered: deleting a form of 50 components and a text list of
// 500 texts, and the Import Forms command with 50 form files of 200 objects
// chosen. Each should take under 1 s. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Glossdesk/Forms/MainGUI.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"
#include "bench/Glossdesk/LargeProjectWindow.h"
#include "bench/Translation/LargeProject.h"
#include "tests/support/RunFolder.h"

namespace {

namespace fs = std::filesystem;

// Six language entries; every caption and text below gets one value per entry, so each item
// carries 6 values.
const char* const Languages[] = {"", "de", "fr", "it", "es", "nl"};

// The form files' folder.
const fs::path& Folder() {
  // Made once per run; the form files written into it stay there for later calls of FormFiles.
  static const fs::path Made = TestSupport::MakeRunFolder("itembench-forms");
  return Made;
}

Glossdesk::TMainForm& Window() {
  // Opened once, on the first call; every benchmark after it shares this window and the project,
  // so forms and lists added or removed by one stay for the next.
  static Glossdesk::TMainForm& Made =
      LargeProjectWindow::Open("itembench", LargeProject::WorkCopy("items.ctrprj"));
  return Made;
}

int Kind(Glossdesk::TMainForm& Form, ClassLib::TTreeNode* Node) {
  // The node's data holds its ID in the window's node map, cast back from a pointer; the map gives
  // the node's type.
  return Form.GetNodeMap()
      .GetMappedNode(static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData())))
      .GetType();
}

// The project's group node of Kind (forms, text lists, message lists).
ClassLib::TTreeNode* ProjectGroup(Glossdesk::TMainForm& Form, int GroupKind) {
  // Only the direct children of the first root node are searched; a missing group ends the run.
  ClassLib::TTreeNode* Root = Form.ProjectView->GetItems()->GetFirstNode();
  for (int Index = 0; Index < Root->GetCount(); ++Index)
    if (Kind(Form, Root->GetItem(Index)) == GroupKind)
      return Root->GetItem(Index);
  std::abort();
}

std::string Value(const char* Lang, int Number) {
  // For example, Value("de", 7) gives "de value 7 of the benchmark".
  return std::string(Lang) + " value " + std::to_string(Number) + " of the benchmark";
}

// Runs Action with its question answered Yes.
void RunAnswered(ClassLib::TAction* Action) {
  // The script answers the box titled with the action's caption with Yes while it lives, that is,
  // for this call only; a failed command ends the run.
  ClassLib::Testing::TMessageBoxScript Boxes;
  Boxes.Expect(Action->GetCaption(), Utils::IDYES);
  if (!Action->Execute())
    std::abort();
}

void BM_DeleteFormOf50Components(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Translation::TTranslationProject& Project = *Form.GetProject();
  ClassLib::TTreeNode* Forms = ProjectGroup(Form, Glossdesk::FORM_GROUP_NODE);
  int Run = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // A new ID each round (BenchForm0, BenchForm1, ...) so AddForm never meets one already there.
    const std::string ID = "BenchForm" + std::to_string(Run++);
    Project.AddForm(ID);
    Translation::TFormPointer Added = Project.GetForm(ID);
    int Number = 0;
    // 50 components with 6 captions each, Number running from 1 to 300.
    for (int Index = 0; Index < 50; ++Index) {
      Translation::TComponent Component("Component" + std::to_string(Index), "TLabel");
      for (const char* Lang : Languages)
        Component.SetCaption(Lang, Value(Lang, ++Number));
      Added->AddComponent(Component);
    }
    Form.BuildForm(Forms, Added);
    // The new form's node is taken to be the group's last child, and the delete command acts on
    // the selection.
    Form.ProjectView->SetSelected(Forms->GetLastChild());
    State.ResumeTiming();
    // Only the command is timed, its question included; building the form was paused.
    RunAnswered(Form.DeleteFormAction);
  }
}
BENCHMARK(BM_DeleteFormOf50Components)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_DeleteTextListOf500Texts(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Translation::TTranslationProject& Project = *Form.GetProject();
  ClassLib::TTreeNode* TextLists = ProjectGroup(Form, Glossdesk::TEXT_LIST_GROUP_NODE);
  int Run = 0;
  for (auto _ : State) {
    // Run starts at 1, giving texts IDs BenchText1_0 to BenchText1_499 in the first round, unique
    // across rounds.
    ++Run;
    State.PauseTiming();
    Translation::TTextListPointer List = Project.AddTextList();
    int Number = 0;
    // 500 texts with 6 values each: Number runs from 1 to 3000.
    for (int Index = 0; Index < 500; ++Index) {
      List->Add(
          Translation::TText("BenchText" + std::to_string(Run) + "_" + std::to_string(Index)));
      for (const char* Lang : Languages)
        List->Get(Index)->SetText(Lang, Value(Lang, ++Number));
    }
    // BuildTextList returns the list's node, selected so the delete command acts on it.
    Form.ProjectView->SetSelected(Form.BuildTextList(TextLists, List));
    State.ResumeTiming();
    RunAnswered(Form.DeleteTextListAction);
  }
}
BENCHMARK(BM_DeleteTextListOf500Texts)->Iterations(20)->Unit(benchmark::kMillisecond);

// 50 form files of 200 objects, as the model's import benchmark has them.
std::vector<std::string> FormFiles() {
  std::vector<std::string> Files;
  for (int Form = 0; Form < 50; ++Form) {
    const std::string File = (Folder() / ("Imported" + std::to_string(Form) + ".dfm")).string();
    // Written only when absent, so every later call reuses the files of an earlier one.
    if (!fs::exists(File)) {
      std::string Text = "object Imported" + std::to_string(Form) + ": TImported" +
                         std::to_string(Form) + "\r\n  Caption = 'Form number " +
                         std::to_string(Form) + "'\r\n";
      // The form itself plus objects 1 to 199 makes 200; the even ones (2 to 198) also get a hint,
      // 99 hints per file.
      for (int Object = 1; Object < 200; ++Object) {
        const std::string Name = "Control" + std::to_string(Object);
        Text += "  object " + Name + ": TButton\r\n    Caption = 'Caption " +
                std::to_string(Object) + "'\r\n";
        if (Object % 2 == 0)
          Text += "    Hint = 'Hint of " + Name + "'\r\n";
        Text += "  end\r\n";
      }
      Text += "end\r\n";
      // Binary, so the CRLF line ends reach the file unchanged.
      std::ofstream(File, std::ios::binary) << Text;
    }
    Files.push_back(File);
  }
  return Files;
}

// Range(0) 1: the forms are new; 0: the forms are imported again over
// themselves.
void BM_ImportFormsCommand50Files(benchmark::State& State) {
  Glossdesk::TMainForm& Form = Window();
  Translation::TTranslationProject& Project = *Form.GetProject();
  const std::vector<std::string> Files = FormFiles();
  const bool New = State.range(0) == 1;
  ClassLib::TTreeNode* Forms = ProjectGroup(Form, Glossdesk::FORM_GROUP_NODE);
  for (auto _ : State) {
    State.PauseTiming();
    // Walks backwards so erasing a form leaves the indices still to visit valid; the tree node at
    // the same index is taken to be that form's.
    if (New)
      for (int Index = Project.FormCount() - 1; Index >= 0; --Index)
        if (Project.GetForm(Index)->GetID().rfind("Imported", 0) == 0) {
          Form.DeleteNode(Forms->GetItem(Index));
          Project.EraseForm(Index);
        }
    Form.GetNewComponents().clear();
    Form.ProjectView->SetSelected(Forms);
    // The script answers the file dialog with that title with all 50 files.
    ClassLib::Testing::TFileDialogScript Dialogs;
    Dialogs.Expect("Select forms to import", Files);
    State.ResumeTiming();
    if (!Form.ImportFormsAction->Execute())
      std::abort();
  }
  State.counters["Forms"] = Project.FormCount();
}
BENCHMARK(BM_ImportFormsCommand50Files)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
