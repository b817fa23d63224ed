#pragma once

// A project with a bit of everything the item readers know, and a walk over
// all it holds, for the programs that feed the readers hostile files (a test
// and a fuzz target): nothing here needs GoogleTest.
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/Results.h"

namespace ProjectTour {

// Fills a new project (default language "en") with two languages, the
// second not selected, a label and a comment; a form of two components, a
// text list of two texts and a message list of two messages, the second of
// each linked to the first; an image shown by the form and the first text.
// Its IDRefs, in order: form 1, its image list 2, components 3 and 4, form
// text list 5 (image list 6, text 7), form message list 8 (message 9), text
// list 10 (image list 11, texts 12 and 13), message list 14 (messages 15 and
// 16).
inline void AddEveryItem(Translation::TTranslationProject& Project) {
  Project.AddLanguage("de");
  Project.AddLanguage("fr");
  Project.SetLanguageSelected(1, false);
  Project.SetLabel(TUnicode("Label"));
  Project.SetComment(TUnicode("A comment\r\non two lines"));
  Project.AddForm("Main");
  Translation::TFormPointer Form = Project.GetForm(0);
  Translation::TImageData Data(new FileUtils::TDataBuffer(8));
  const int Image = TestSupport::ValueOr(Form->GetImageList()->Add(Data, "shot"), 0);
  Form->SetImage(Image);
  Form->SetImageRect(1, 2, 30, 40);
  Form->SetCaption("en", "Main window");
  Translation::TComponent Button("OK", "TButton");
  Button.SetCaption("en", TUnicode("OK"));
  Button.SetHint("de", TUnicode("Gut"));
  Button.SetVersion("de", 3);
  Form->AddComponent(Button);
  Translation::TComponent Cancel("Cancel", "TButton");
  Cancel.SetLink(Form->GetComponent(0)->GetIDRef());
  Form->AddComponent(Cancel);
  Translation::TTextListPointer FormTexts = Form->AddTextList();
  FormTexts->Add(Translation::TText("FormText"));
  Translation::TMessageListPointer FormMessages = Form->AddMessageList();
  FormMessages->Add(Translation::TMessage("FormMessage"));
  Translation::TTextListPointer Texts = Project.AddTextList();
  Translation::TText Text("Hello");
  Text.SetText("en", TUnicode(" Hello\r\n\tworld "));
  Text.SetNote("fr", TUnicode("note"));
  Text.SetImage(Image);
  Texts->Add(Text);
  Translation::TText Linked("Linked");
  Linked.SetLink(Texts->Get(0)->GetIDRef());
  Texts->Add(Linked);
  Translation::TMessageListPointer Messages = Project.AddMessageList();
  Translation::TMessage Message("Error");
  Message.SetTitle("en", TUnicode("Title"));
  Message.SetMessage("de", TUnicode("Nachricht"));
  Messages->Add(Message);
  Translation::TMessage Second("Second");
  Second.SetTitleLink(Messages->Get(0)->GetIDRef());
  Messages->Add(Second);
}

// Reads every value in every language, every image and follows every link,
// as the editor's pages do.
inline void Walk(Translation::TTranslationProject& Project) {
  std::vector<std::string> Languages = {Project.GetDefaultLanguage()};
  for (int L = 0; L < Project.LanguageCount(); ++L)
    Languages.push_back(Project.GetLanguage(L));
  const std::string Default = Languages.front();
  auto WalkImages = [](Translation::TImageListPointer Images) {
    for (int Index = 0; Index < Images->Count(); ++Index)
      Images->GetImageData(Index);
  };
  auto WalkTexts = [&](Translation::TTextListPointer List) {
    for (int Index = 0; Index < List->Count(); ++Index) {
      Translation::TTextPointer Text = List->Get(Index);
      if (Text->HasLink())
        Project.GetTextFromIDRef(Text->GetLink())->GetText(Default);
      for (const std::string& Language : Languages)
        Text->GetText(Language);
    }
    WalkImages(List->GetImageList());
  };
  auto WalkMessages = [&](Translation::TMessageListPointer List) {
    for (int Index = 0; Index < List->Count(); ++Index) {
      Translation::TMessagePointer Message = List->Get(Index);
      if (Message->HasTitleLink())
        Project.GetMessageFromIDRef(Message->GetTitleLink())->GetTitle(Default);
      if (Message->HasMessageLink())
        Project.GetMessageFromIDRef(Message->GetMessageLink())->GetMessage(Default);
    }
  };
  for (int F = 0; F < Project.FormCount(); ++F) {
    Translation::TFormPointer Form = Project.GetForm(F);
    for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
      Translation::TComponentPointer Component = Form->GetComponent(Index);
      if (Component->HasLink())
        Project.GetComponentFromIDRef(Component->GetLink())->GetCaption(Default);
      Component->GetOwnerForm();
    }
    WalkImages(Form->GetImageList());
    for (int Index = 0; Index < Form->TextListCount(); ++Index)
      WalkTexts(Form->GetTextList(Index));
    for (int Index = 0; Index < Form->MessageListCount(); ++Index)
      WalkMessages(Form->GetMessageList(Index));
  }
  for (int Index = 0; Index < Project.TextListCount(); ++Index)
    WalkTexts(Project.GetTextList(Index));
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    WalkMessages(Project.GetMessageList(Index));
}

} // namespace ProjectTour
