#pragma once

// Projects and translator's files built through the model for the tests of
// the translator's file exchange.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

namespace TranslatorsFileTests {

using namespace Translation;

inline TImageData Data(const std::string& Contents) {
  TImageData Result(new FileUtils::TDataBuffer(static_cast<std::int32_t>(Contents.size())));
  for (std::size_t Index = 0; Index < Contents.size(); ++Index)
    Result->Write_uint8(static_cast<std::int32_t>(Index),
                        static_cast<unsigned char>(Contents[Index]));
  return Result;
}

inline std::string Bytes(const TImageData& Data) {
  std::string Result(static_cast<std::size_t>(Data->GetSize()), '\0');
  Data->Read(Result.data(), 0, Data->GetSize());
  return Result;
}

// Bytes that compress badly, so that a block really takes their size.
inline std::string Noise(std::size_t Size, unsigned Seed) {
  std::string Result(Size, '\0');
  std::uint32_t State = Seed * 2654435761u + 1;
  for (char& C : Result) {
    State = State * 1664525u + 1013904223u;
    C = static_cast<char>('!' + (State >> 24) % 90);
  }
  return Result;
}

inline TComponentPointer AddComponent(TFormPointer Form, const std::string& ID,
                                      const std::string& Type = "TButton") {
  Form->AddComponent(TComponent(ID, Type));
  return Form->GetComponent(Form->ComponentCount() - 1);
}

inline TTextPointer AddText(TTextListPointer List, const std::string& ID) {
  List->Add(TText(ID));
  return List->Get(List->Count() - 1);
}

inline TMessagePointer AddMessage(TMessageListPointer List, const std::string& ID) {
  List->Add(TMessage(ID));
  return List->Get(List->Count() - 1);
}

inline TFormPointer AddForm(TTranslationProject& Project, const std::string& ID) {
  Project.AddForm(ID);
  return Project.GetForm(Project.FormCount() - 1);
}

// Marks the call trace; TracedSince gives the function names of the entry
// lines added after the mark, in order. The trace keeps its last lines only,
// so it is read from the mark rather than from its length. The trace keeps
// the mark's address: a literal.
inline void MarkTrace(Tracker::TStaticName Mark) {
  Tracker::TTracker Track(Mark, "tests/Translation/Exchange", 0);
}

inline std::vector<std::string> TracedSince(const std::string& Mark) {
  const std::string Trace = Tracker::GetTrace();
  const std::size_t At = Trace.rfind("Exit " + Mark + "\n");
  EXPECT_NE(At, std::string::npos) << "the mark is gone from the trace";
  std::vector<std::string> Names;
  if (At == std::string::npos)
    return Names;
  std::istringstream Lines(Trace.substr(At + Mark.size() + 6));
  std::string Line;
  while (std::getline(Lines, Line)) {
    const std::size_t Start = Line.find_first_not_of(' ');
    if (Start == std::string::npos || Line.compare(Start, 5, "Exit ") == 0 || Line[Start] == '*')
      continue;
    Names.push_back(Line.substr(Start, Line.find('(', Start) - Start));
  }
  return Names;
}

// A translation project with a form of every kind of content, in English with
// German and French translations, and without auto-increment so that its
// versions stay as set.
//
//   MainForm   images M1, M2; shows M1 with a rectangle
//     OKBtn      shows M2, linked to AboutForm.CloseBtn
//     Memo1      multi-line caption
//     text list  image T1; Greeting shows T1, linked to the project's Hello
//     msg list   Saved
//   AboutForm  no images, no lists
//     CloseBtn   linked to MainForm.OKBtn
//   text list  image P1; Hello, Bye (linked to Greeting)
//   msg list   NoFile (message link to Saved), Both (title and message links)
class TSampleProject {
public:
  explicit TSampleProject(const std::string& FileName)
      : Project(std::make_unique<TTranslationProject>(FileName, "en")) {
    TTranslationProject& P = *Project;
    P.SetAutoIncVersion(false);
    P.AddLanguage("de");
    P.AddLanguage("fr");
    P.SetID("Demo");
    P.SetLabel("Demo application");
    P.SetComment("For the tests");
    P.SetTestFile("demo.exe");

    TFormPointer Main = AddForm(P, "MainForm");
    M1 = TestSupport::ValueOr(Main->GetImageList()->Add(Data("main one"), "Main 1"), 0);
    M2 = TestSupport::ValueOr(Main->GetImageList()->Add(Data("main two"), "Main 2"), 0);
    Main->SetLabel("Main window");
    Main->SetComment("The first");
    Main->SetImage(M1);
    Main->SetImageRect(1, 2, 30, 40);
    Main->SetCaption("", "Main\nwindow");
    Main->SetVersion("", 3);
    Main->SetNote("", "source note");
    Main->SetCaption("de", "Haupt\r\nfenster");
    Main->SetNote("de", "de note");
    Main->SetVersion("de", 2);
    Main->SetCaption("fr", "Principal");
    Main->SetVersion("fr", 5);
    Main->SetCaption("en", "Main (en)");

    TComponentPointer OK = AddComponent(Main, "OKBtn");
    OK->SetLabel("OK button");
    OK->SetCaption("", "OK");
    OK->SetHint("", "Closes\nthe window");
    OK->SetNote("", "source note");
    OK->SetVersion("", 4);
    OK->SetCaption("de", "Gut");
    OK->SetHint("de", "Schliesst\ndas Fenster");
    OK->SetNote("de", "de note");
    OK->SetVersion("de", 3);
    OK->SetCaption("fr", "Bien");
    OK->SetVersion("fr", 9);
    OK->SetComment("Default button");
    OK->SetShowHint(false);
    OK->SetImage(M2);
    OK->SetImageRect(5, 6, 7, 8);

    TComponentPointer Memo = AddComponent(Main, "Memo1", "TMemo");
    Memo->SetMultiLineCaption(true);
    Memo->SetEnabled(false);
    Memo->SetHintUsesCaption(true);
    Memo->SetShowCaption(false);
    Memo->SetCaption("", "Line 1\nLine 2");
    Memo->SetCaption("de", "Zeile 1\nZeile 2");

    TTextListPointer MainTexts = Main->AddTextList();
    MainTexts->SetLabel("Main texts");
    MainTexts->SetComment("Texts of the main window");
    T1 = TestSupport::ValueOr(MainTexts->GetImageList()->Add(Data("text shot"), "Text 1"), 0);
    TTextPointer Greeting = AddText(MainTexts, "Greeting");
    Greeting->SetText("", "Hello\nthere");
    Greeting->SetVersion("", 1);
    Greeting->SetText("de", "Hallo");
    Greeting->SetNote("de", "informal");
    Greeting->SetVersion("de", 1);
    Greeting->SetImage(T1);
    Greeting->SetImageRect(0, 0, 10, 10);
    Greeting->SetMultiLine(false);

    TMessageListPointer MainMessages = Main->AddMessageList();
    MainMessages->SetLabel("Main messages");
    TMessagePointer Saved = AddMessage(MainMessages, "Saved");
    Saved->SetTitle("", "Saved");
    Saved->SetMessage("", "The file\nis saved.");
    Saved->SetVersion("", 1);
    Saved->SetTitle("de", "Gespeichert");
    Saved->SetMessage("de", "Die Datei\nist gespeichert.");
    Saved->SetNote("de", "a\nb");
    Saved->SetVersion("de", 6);

    TFormPointer About = AddForm(P, "AboutForm");
    About->SetCaption("", "About");
    TComponentPointer Close = AddComponent(About, "CloseBtn");
    Close->SetCaption("", "Close");

    TTextListPointer Texts = P.AddTextList();
    Texts->SetLabel("Project texts");
    P1 = TestSupport::ValueOr(Texts->GetImageList()->Add(Data("project shot"), "Project 1"), 0);
    TTextPointer Hello = AddText(Texts, "Hello");
    Hello->SetText("", "Hello!");
    Hello->SetText("de", "Hallo!");
    Hello->SetVersion("de", 2);
    TTextPointer Bye = AddText(Texts, "Bye");
    Bye->SetText("", "Bye");
    Bye->SetText("fr", "Salut");
    Bye->SetVersion("fr", 1);

    TMessageListPointer Messages = P.AddMessageList();
    Messages->SetComment("Project messages");
    TMessagePointer NoFile = AddMessage(Messages, "NoFile");
    NoFile->SetTitle("", "Error");
    NoFile->SetMessage("", "No file.");
    TMessagePointer Both = AddMessage(Messages, "Both");
    Both->SetTitle("", "Both");

    // Links once every target exists.
    OK->SetLink(Close->GetIDRef());
    Close->SetLink(OK->GetIDRef());
    Greeting->SetLink(Hello->GetIDRef());
    Bye->SetLink(Greeting->GetIDRef());
    NoFile->SetMessageLink(Saved->GetIDRef());
    Both->SetTitleLink(NoFile->GetIDRef());
    Both->SetMessageLink(Saved->GetIDRef());

    P.SetVersion(12);
    P.SetBackVersion(10);
  }

  std::unique_ptr<TTranslationProject> Project;
  int M1 = 0, M2 = 0, T1 = 0, P1 = 0;
};

// Items of the sample by position, on either side of an export: in the
// project or in a translator's file made from it.
inline TFormPointer Main(TTranslationProject& P) {
  return P.GetForm(0);
}
inline TComponentPointer OKBtn(TTranslationProject& P) {
  return P.GetForm(0)->GetComponent(0);
}
inline TTextPointer Greeting(TTranslationProject& P) {
  return P.GetForm(0)->GetTextList(0)->Get(0);
}
inline TMessagePointer Saved(TTranslationProject& P) {
  return P.GetForm(0)->GetMessageList(0)->Get(0);
}
inline TTextPointer Hello(TTranslationProject& P) {
  return P.GetTextList(0)->Get(0);
}
inline TMessagePointer NoFile(TTranslationProject& P) {
  return P.GetMessageList(0)->Get(0);
}

// The model compares an item's new ID with its own without regard to case:
// another letter case is reached through another name.
template <class TPointer> void Recase(TPointer Item, const std::string& ID) {
  Item->SetID("Renamed" + ID);
  Item->SetID(ID);
}

} // namespace TranslatorsFileTests
