// The language database at the size it is made for: 6 languages of 60,000
// strings each (a language holds at most 65,535), from the writer alone and
// exported from a project. Each should take under 1 s.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/LanguageDBWriter.h"
#include "Include/Cpp/Translation/LanguageDBExport.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/ScratchFile.h"

using Translation::TTranslationProject;
using TranslationImpl::LangDBImpl::TLanguageDBWriter;
using TranslationImpl::LangDBImpl::TLanguageStrings;

namespace {

// The writer stores index 0 under "en", and index 0 is not added to the project, whose constructor
// already takes "en". The other five are added as languages.
const char* const LANGUAGES[] = {"", "de", "fr", "it", "es", "nl"};
constexpr int FORMS = 40;
// Added to TEXTS, this gives 60,000 strings per language, the count that Strings builds for the
// writer.
constexpr int COMPONENTS = 250; // each with a caption and a hint: 20,000 strings
constexpr int TEXTS = 40000;

std::string Value(const char* Lang, int Number) {
  return std::string(Lang) + " value " + std::to_string(Number) + " of the sample project";
}

const TestSupport::TScratchFilesFolder& Folder() {
  static const TestSupport::TScratchFilesFolder Made("languagedbbench-");
  return Made;
}

// Keys group 250 numbers per form by integer division, so 60,000 strings span forms 0 to 239. For
// example, number 251 gives "#Form1:Component251$C".
TLanguageStrings Strings(const char* Lang) {
  TLanguageStrings Result;
  for (int Number = 0; Number < 60000; ++Number)
    Result.push_back(
        {"#Form" + std::to_string(Number / 250) + ":Component" + std::to_string(Number) + "$C",
         Value(Lang, Number)});
  return Result;
}

// All six string sets are built before the loop, so only writing is timed. The removal of the old
// file is inside the loop and is timed too.
void BM_WriteLanguageDB(benchmark::State& State) {
  std::vector<TLanguageStrings> Languages;
  for (const char* Lang : LANGUAGES)
    Languages.push_back(Strings(Lang));
  const std::string File = (Folder() / "writer.cldb").string();
  for (auto _ : State) {
    std::filesystem::remove(File);
    TLanguageDBWriter Writer;
    Writer.SetID("Bench");
    Writer.AddLanguage("en", Languages[0]);
    for (int Index = 1; Index < 6; ++Index)
      Writer.AddLanguage(LANGUAGES[Index], Languages[static_cast<std::size_t>(Index)]);
    // Opened for reading and writing with no sharing. A failed Commit skips the benchmark with an
    // error.
    FileUtils::TFile Database(File, FileUtils::TFile::OPEN_READ_WRITE,
                              FileUtils::TFile::SHARE_NONE);
    if (!Writer.Commit(Database))
      State.SkipWithError("no room for the database");
  }
  // The size of the file that the last iteration wrote.
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(File));
}
BENCHMARK(BM_WriteLanguageDB)->Unit(benchmark::kMillisecond);

// 40 forms of 250 components with a caption and a hint, 40,000 texts: 60,000
// strings in each of 6 languages.
TTranslationProject& LargeProject() {
  static std::unique_ptr<TTranslationProject> Project = [] {
    auto Made = std::make_unique<TTranslationProject>((Folder() / "large.ctrprj").string(), "en");
    for (int Index = 1; Index < 6; ++Index)
      Made->AddLanguage(LANGUAGES[Index]);
    // Number runs across the whole project, so every value is distinct. Each component takes 12
    // numbers (1 to 12 for the first) and each text takes 6, which makes 360,000 in all, or 6 ×
    // 60,000.
    int Number = 0;
    for (int Form = 0; Form < FORMS; ++Form) {
      const std::string ID = "Form" + std::to_string(Form);
      Made->AddForm(ID);
      Translation::TFormPointer Pointer = Made->GetForm(ID);
      for (int Index = 0; Index < COMPONENTS; ++Index) {
        Translation::TComponent Component("Component" + std::to_string(Index), "TButton");
        for (const char* Lang : LANGUAGES) {
          Component.SetCaption(Lang, Value(Lang, ++Number));
          Component.SetHint(Lang, Value(Lang, ++Number));
        }
        Pointer->AddComponent(Component);
      }
    }
    // One text list holds all 40,000 texts.
    Translation::TTextListPointer List = Made->AddTextList();
    for (int Index = 0; Index < TEXTS; ++Index) {
      Translation::TText Text("Text" + std::to_string(Index));
      for (const char* Lang : LANGUAGES)
        Text.SetText(Lang, Value(Lang, ++Number));
      List->Add(Text);
    }
    return Made;
  }();
  return *Project;
}

void BM_ExportLanguageDB(benchmark::State& State) {
  // Built on this first call, before the loop, so building is not timed. Later runs reuse the same
  // project.
  const TTranslationProject& Project = LargeProject();
  const std::string File = (Folder() / "export.cldb").string();
  for (auto _ : State) {
    // Removed in each iteration so that every export writes a new file.
    std::filesystem::remove(File);
    if (!Translation::LanguageDBExport::ExportLanguageDB(Project, File))
      State.SkipWithError("the export refused the project");
  }
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(File));
}
BENCHMARK(BM_ExportLanguageDB)->Unit(benchmark::kMillisecond);

} // namespace
