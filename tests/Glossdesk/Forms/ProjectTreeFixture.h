#pragma once

// The main window with a small project open whose shape every tree, page and
// search test knows: two forms, a project text list and a message list, with
// labels, links, disabled items and comments where the tests look.

#include <string>
#include <vector>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/NodeMap.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"

namespace MainWindowTests {

// Project "Demo" (default language "en", further "de"):
//   Form "MainForm", label "Main Window", caption "Main caption":
//     Components: OKButton:TButton "OK" (caption "OK", hint "Confirms"),
//                 CancelButton:TButton (no label, disabled, links OKButton),
//                 NameLabel:TLabel "Name" (comment "shown left")
//     Text Lists: one, label "Form Texts", texts FormText1 "Hint text"
//   Form "AboutForm" (no label), nothing in it
//   Text list "Errors" (comment "all the errors"): texts
//     ErrDisk "Disk full" (text "The disk is full"), ErrNet (no label,
//     disabled, text "Network down", links ErrDisk)
//   Message list (no label): messages MsgSave "Save?" (title "Save",
//     message "Save the changes?"), MsgQuit (title link MsgSave)
inline std::string WriteTreeProject(const std::string& Path) {
  Translation::TTranslationProject Project(Path, "en");
  Project.SetLabel("Demo");
  Project.AddLanguage("de");
  Project.AddForm("MainForm");
  Translation::TFormPointer Main = Project.GetForm(0);
  Main->SetLabel("Main Window");
  Main->SetCaption("", "Main caption");
  Translation::TComponent OK("OKButton", "TButton");
  OK.SetLabel("OK");
  OK.SetCaption("", "OK");
  OK.SetHint("", "Confirms");
  Main->AddComponent(OK);
  Translation::TComponent Cancel("CancelButton", "TButton");
  Cancel.SetEnabled(false);
  Main->AddComponent(Cancel);
  Translation::TComponent Name("NameLabel", "TLabel");
  Name.SetLabel("Name");
  Name.SetComment("shown left");
  Main->AddComponent(Name);
  Main->GetComponent(1)->SetLink(Main->GetComponent(0)->GetIDRef());
  Translation::TTextListPointer FormTexts = Main->AddTextList();
  FormTexts->SetLabel("Form Texts");
  Translation::TText FormText("FormText1");
  FormText.SetLabel("Hint text");
  FormTexts->Add(FormText);
  Project.AddForm("AboutForm");
  Translation::TTextListPointer Errors = Project.AddTextList();
  Errors->SetLabel("Errors");
  Errors->SetComment("all the errors");
  Translation::TText Disk("ErrDisk");
  Disk.SetLabel("Disk full");
  Disk.SetText("", "The disk is full");
  Disk.SetText("de", "Platte voll");
  Errors->Add(Disk);
  Translation::TText Net("ErrNet");
  Net.SetEnabled(false);
  Net.SetText("", "Network down");
  Errors->Add(Net);
  Errors->Get(1)->SetLink(Errors->Get(0)->GetIDRef());
  Translation::TMessageListPointer Messages = Project.AddMessageList();
  Translation::TMessage Save("MsgSave");
  Save.SetLabel("Save?");
  Save.SetTitle("", "Save");
  Save.SetMessage("", "Save the changes?");
  Messages->Add(Save);
  Translation::TMessage Quit("MsgQuit");
  Messages->Add(Quit);
  Messages->Get(1)->SetTitleLink(Messages->Get(0)->GetIDRef());
  Project.Close();
  return Path;
}

class TProjectTreeTest : public TMainWindowTest {
protected:
  void Open(const std::string& Path) { ASSERT_TRUE(Window->OpenProject(Path)); }
  void OpenTreeProject() { Open(WriteTreeProject(Files + "/Tree.ctrprj")); }

  ClassLib::TTreeView* Tree() const { return Window->ProjectView; }
  ClassLib::TTreeNode* Root() const { return Tree()->GetItems()->GetFirstNode(); }
  // The node at the path of child indexes below the project node.
  ClassLib::TTreeNode* At(const std::vector<int>& Path) const {
    ClassLib::TTreeNode* Node = Root();
    for (int Index : Path)
      Node = Node->GetItem(Index);
    return Node;
  }
  Utils::TMappedNode& Entry(ClassLib::TTreeNode* Node) const {
    return Window->GetNodeMap().GetMappedNode(
        static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData())));
  }
  int Kind(ClassLib::TTreeNode* Node) const { return Entry(Node).GetType(); }
  void Select(ClassLib::TTreeNode* Node) { Tree()->SetSelected(Node); }
  // Every node's text in tree order, one level of indentation per depth.
  std::vector<std::string> Shape() const {
    std::vector<std::string> Lines;
    for (ClassLib::TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext())
      Lines.push_back(std::string(2 * Node->GetLevel(), ' ') + Node->GetText());
    return Lines;
  }
};

} // namespace MainWindowTests
