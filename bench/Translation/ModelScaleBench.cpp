// How the model's costs grow with the size of what it holds: each benchmark
// runs over a range of sizes and reports the fitted order, so that work that
// grows with the square of a count shows as such before a user meets it.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/ScratchFile.h"

using Translation::TTranslationProject;

namespace {

// A fresh project file name in a folder of this run.
std::string NewPath() {
  static const TestSupport::TScratchFilesFolder Folder("modelscale-");
  static int Count = 0;
  const std::string Path = (Folder / ('p' + std::to_string(++Count) + ".ctrprj")).string();
  std::filesystem::remove(Path);
  return Path;
}

void AddTexts(Translation::TTextListPointer List, int Count, const std::string& Prefix) {
  for (int Index = 0; Index < Count; ++Index) {
    Translation::TText Text(Prefix + std::to_string(Index));
    Text.SetText("en", TUnicode("text " + std::to_string(Index)));
    List->Add(Text);
  }
}

// Components added to one form, as an import of a large form does.
void BM_AddComponents(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto Project = std::make_unique<TTranslationProject>(NewPath(), "en");
    Project->AddForm("Form");
    Translation::TFormPointer Form = Project->GetForm(0);
    State.ResumeTiming();
    for (int Index = 0; Index < Count; ++Index)
      Form->AddComponent(Translation::TComponent("Component" + std::to_string(Index), "TLabel"));
    State.PauseTiming();
    Project.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_AddComponents)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Texts added one by one to a list, each named by the list ("Text1",
// "Text2", ...), and as many messages to a message list, as a user fills them.
void BM_AddTextsAndMessagesOneByOne(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto Project = std::make_unique<TTranslationProject>(NewPath(), "en");
    Translation::TTextListPointer Texts = Project->AddTextList();
    Translation::TMessageListPointer Messages = Project->AddMessageList();
    State.ResumeTiming();
    for (int Index = 0; Index < Count; ++Index) {
      Texts->Add();
      Messages->Add();
    }
    State.PauseTiming();
    Project.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_AddTextsAndMessagesOneByOne)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// A project whose one form holds Count components, opened.
void BM_OpenFormWithComponents(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const std::string Path = NewPath();
  {
    TTranslationProject Project(Path, "en");
    Project.AddForm("Form");
    for (int Index = 0; Index < Count; ++Index)
      Project.GetForm(0)->AddComponent(
          Translation::TComponent("Component" + std::to_string(Index), "TLabel"));
    Project.Close();
  }
  for (auto _ : State) {
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Project.GetForm(0)->ComponentCount());
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_OpenFormWithComponents)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// A project whose one text list holds Count texts, opened (a translator's
// file of a large project is opened so before its import).
void BM_OpenTextListWithTexts(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const std::string Path = NewPath();
  {
    TTranslationProject Project(Path, "en");
    AddTexts(Project.AddTextList(), Count, "Text");
    Project.Close();
  }
  for (auto _ : State) {
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Project.GetTextList(0)->Count());
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_OpenTextListWithTexts)
    ->RangeMultiplier(4)
    ->Range(256, 65536)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// A text list of Count texts erased from a project that holds as many texts
// again in another list.
void BM_EraseTextList(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto Project = std::make_unique<TTranslationProject>(NewPath(), "en");
    AddTexts(Project->AddTextList(), Count, "Erased");
    AddTexts(Project->AddTextList(), Count, "Kept");
    State.ResumeTiming();
    Project->EraseTextList(0);
    State.PauseTiming();
    Project.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_EraseTextList)
    ->RangeMultiplier(4)
    ->Range(256, 4096)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// A form of Count components and a text list of Count texts erased from a
// project that holds as many texts again.
void BM_EraseForm(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto Project = std::make_unique<TTranslationProject>(NewPath(), "en");
    Project->AddForm("Erased");
    Translation::TFormPointer Form = Project->GetForm(0);
    for (int Index = 0; Index < Count; ++Index)
      Form->AddComponent(Translation::TComponent('C' + std::to_string(Index), "TButton"));
    AddTexts(Form->AddTextList(), Count, "Erased");
    AddTexts(Project->AddTextList(), Count, "Kept");
    State.ResumeTiming();
    Project->EraseForm(0);
    State.PauseTiming();
    Project.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_EraseForm)
    ->RangeMultiplier(4)
    ->Range(256, 4096)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// One text of Length bytes over many lines, saved and opened again.
void BM_LongTextSaveAndOpen(benchmark::State& State) {
  const int Length = static_cast<int>(State.range(0));
  std::string Value;
  while (static_cast<int>(Value.size()) < Length)
    Value += "a line of the long text\r\n";
  for (auto _ : State) {
    const std::string Path = NewPath();
    {
      TTranslationProject Project(Path, "en");
      Translation::TTextListPointer List = Project.AddTextList();
      List->Add(Translation::TText("Long"));
      List->Get(0)->SetText("en", TUnicode(Value));
      Project.Close();
    }
    TTranslationProject Project(Path);
    benchmark::DoNotOptimize(Project.GetTextList(0)->Get(0)->GetText("en").Get().size());
  }
  State.SetComplexityN(Length);
}
BENCHMARK(BM_LongTextSaveAndOpen)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 22)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Languages added to a project of 1,000 texts with a value in each, then
// erased one by one.
void BM_ManyLanguages(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  std::vector<std::string> Codes;
  for (char First = 'a'; First <= 'z' && static_cast<int>(Codes.size()) < Count; ++First)
    for (char Second = 'a'; Second <= 'z' && static_cast<int>(Codes.size()) < Count; ++Second)
      if (!(First == 'e' && Second == 'n'))
        Codes.push_back(std::string{First, Second});
  for (auto _ : State) {
    State.PauseTiming();
    auto Project = std::make_unique<TTranslationProject>(NewPath(), "en");
    Translation::TTextListPointer List = Project->AddTextList();
    AddTexts(List, 1000, "T");
    State.ResumeTiming();
    for (const std::string& Code : Codes) {
      Project->AddLanguage(Code);
      for (int Index = 0; Index < List->Count(); ++Index)
        List->Get(Index)->SetText(Code, TUnicode("value"));
    }
    Project->Close();
    while (Project->LanguageCount() > 0)
      Project->EraseLanguage(Project->LanguageCount() - 1);
    State.PauseTiming();
    Project.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(Count);
}
BENCHMARK(BM_ManyLanguages)
    ->RangeMultiplier(2)
    ->Range(8, 64)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
