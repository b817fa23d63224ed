#pragma once

// The large project of the benchmarks: 200 forms of 50 components, 20,000
// texts in 20 text lists and 2,000 messages in 10 message lists, each value
// in 6 languages (the source text first). Made once per run in the
// temporary folder and closed; removed when the run ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"

namespace LargeProject {

inline const char* const LANGUAGES[] = {"", "de", "fr", "it", "es", "nl"};

inline std::string Value(const char* Lang, int Number) {
  return std::string(Lang) + " value " + std::to_string(Number) + " of the sample project";
}

inline const std::string& File() {
  static const std::string Path = [] {
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("projectbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::string Name = (Folder / "large.ctrprj").string();
    Translation::TTranslationProject Project(Name, "en");
    for (int Index = 1; Index < 6; ++Index)
      Project.AddLanguage(LANGUAGES[Index]);
    int Number = 0;
    for (int Form = 0; Form < 200; ++Form) {
      Project.AddForm("Form" + std::to_string(Form));
      Translation::TFormPointer Pointer = Project.GetForm(Form);
      for (int Index = 0; Index < 50; ++Index) {
        Translation::TComponent Component("Component" + std::to_string(Index), "TLabel");
        for (const char* Lang : LANGUAGES)
          Component.SetCaption(Lang, Value(Lang, ++Number));
        Pointer->AddComponent(Component);
      }
    }
    for (int List = 0; List < 20; ++List) {
      Translation::TTextListPointer TextList = Project.AddTextList();
      for (int Index = 0; Index < 1000; ++Index) {
        TextList->Add();
        for (const char* Lang : LANGUAGES)
          TextList->Get(Index)->SetText(Lang, Value(Lang, ++Number));
      }
    }
    for (int List = 0; List < 10; ++List) {
      Translation::TMessageListPointer MessageList = Project.AddMessageList();
      for (int Index = 0; Index < 200; ++Index) {
        MessageList->Add();
        for (const char* Lang : LANGUAGES) {
          MessageList->Get(Index)->SetTitle(Lang, Value(Lang, ++Number));
          MessageList->Get(Index)->SetMessage(Lang, Value(Lang, ++Number));
        }
      }
    }
    Project.Close();
    Project.ClearModified();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(File()).parent_path()); });
    return Name;
  }();
  return Path;
}

// A fresh copy of the project beside it, for a benchmark that changes it.
inline std::string WorkCopy(const std::string& Name) {
  const std::string Path = std::filesystem::path(File()).parent_path() / Name;
  std::filesystem::remove(Path);
  std::filesystem::copy_file(File(), Path);
  return Path;
}

} // namespace LargeProject
