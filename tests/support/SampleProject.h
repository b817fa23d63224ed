#pragma once

// The content of a large project of the size translators meet, at any scale:
// forms of components with a caption and a hint, text lists and message
// lists, each value in the default language "en" and five translations; at
// full size its file takes 17.2 MB. The benchmarks build it at
// full size; the byte comparison of saves builds it small. Nothing here needs
// GoogleTest.
#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"

namespace TestSupport::SampleProject {

// The codes the values are set under: the default language's empty code
// first, then the translations.
inline const char* const Languages[] = {"", "de", "fr", "it", "es", "nl"};

struct TSize {
  int Forms = 200;
  int Components = 50;
  int TextLists = 20;
  int Texts = 1000;
  int MessageLists = 10;
  int Messages = 200;
  // Whether each component has a hint beside its caption.
  bool Hints = true;
};

// The Number-th value in Lang: unique in the whole project.
inline std::string Value(const char* Lang, int Number) {
  return std::string(Lang) + " value " + std::to_string(Number) + " of the sample project";
}

// The hint of the component whose caption is Value(Lang, Number): a
// sentence, longer than the caption, as hints are.
inline std::string Hint(const char* Lang, int Number) {
  return Value(Lang, Number) +
         ": a hint that tells the user what the control does, shown when the mouse rests on it, "
         "longer than the caption as hints are, and may well run to a second line or more";
}

// Fills a new project (default language "en") with the five translations and
// the items of Size.
inline void Fill(Translation::TTranslationProject& Project, const TSize& Size = TSize()) {
  for (int Index = 1; Index < 6; ++Index)
    Project.AddLanguage(Languages[Index]);
  int Number = 0;
  for (int Form = 0; Form < Size.Forms; ++Form) {
    Project.AddForm("Form" + std::to_string(Form));
    Translation::TFormPointer Pointer = Project.GetForm(Form);
    for (int Index = 0; Index < Size.Components; ++Index) {
      Translation::TComponent Component("Component" + std::to_string(Index), "TLabel");
      for (const char* Lang : Languages) {
        Component.SetCaption(Lang, Value(Lang, ++Number));
        if (Size.Hints)
          Component.SetHint(Lang, Hint(Lang, Number));
      }
      Pointer->AddComponent(Component);
    }
  }
  for (int List = 0; List < Size.TextLists; ++List) {
    Translation::TTextListPointer TextList = Project.AddTextList();
    for (int Index = 0; Index < Size.Texts; ++Index) {
      TextList->Add();
      for (const char* Lang : Languages)
        TextList->Get(Index)->SetText(Lang, Value(Lang, ++Number));
    }
  }
  for (int List = 0; List < Size.MessageLists; ++List) {
    Translation::TMessageListPointer MessageList = Project.AddMessageList();
    for (int Index = 0; Index < Size.Messages; ++Index) {
      MessageList->Add();
      for (const char* Lang : Languages) {
        MessageList->Get(Index)->SetTitle(Lang, Value(Lang, ++Number));
        MessageList->Get(Index)->SetMessage(Lang, Value(Lang, ++Number));
      }
    }
  }
}

} // namespace TestSupport::SampleProject
