#pragma once

// The fixture of the link dialog tests: a project in a scratch folder built
// through the model, a private registry, and readers of what a dialog's tree
// shows.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Componentsavers.h"
#include "Controls/FormStateSaver.h"
#include "Controls/RegistryKey.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Registry.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

namespace LinkDialogTests {

// A component as the fixture adds it: identifier, type, source caption and
// hint, and its flags.
struct TComponentSpec {
  TComponentSpec(std::string AID, std::string ACaption, std::string AHint = "",
                 bool AShowHint = false, bool AHintUsesCaption = false, bool AEnabled = true,
                 std::string AType = "TButton")
      : ID(std::move(AID)), Caption(std::move(ACaption)), Hint(std::move(AHint)),
        ShowHint(AShowHint), HintUsesCaption(AHintUsesCaption), Enabled(AEnabled),
        Type(std::move(AType)) {}
  std::string ID;
  std::string Caption;
  std::string Hint;
  bool ShowHint = false;
  bool HintUsesCaption = false;
  bool Enabled = true;
  std::string Type = "TButton";
};

// A message or a text as the fixture adds it: identifier and source texts.
struct TMessageSpec {
  std::string ID;
  std::string Title;
  std::string Message;
};
struct TTextSpec {
  TTextSpec(std::string AID, std::string AText, bool AEnabled = true)
      : ID(std::move(AID)), Text(std::move(AText)), Enabled(AEnabled) {}
  std::string ID;
  std::string Text;
  bool Enabled;
};

template <class Base = TestSupport::TGuiTest> class TLinkDialogTestOn : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped())
      return;
    Platform::Testing::SetRegistryFolder(Folder.Path());
    TFormStateSaver::RegisterComponentSaver(SaverClass<TFormSaver>);
    Key.reset(new TRegistryKey(nullptr));
    Key->SetKey("Software\\Calmora\\Glossdesk\\");
    Project = std::make_unique<Translation::TTranslationProject>(Folder / "p.ctrprj", "en");
  }
  void TearDown() override {
    Project.reset();
    Key.reset();
    TFormStateSaver::UnRegisterComponentSavers();
    Platform::Testing::SetRegistryFolder("");
    Base::TearDown();
  }

  // A form with Label (none when empty) and these components; its handle.
  Translation::TFormPointer AddForm(const std::string& ID, const std::string& Label,
                                    const std::vector<TComponentSpec>& Components) {
    Project->AddForm(ID);
    Translation::TFormPointer Form = Project->GetForm(Project->FormCount() - 1);
    if (!Label.empty())
      Form->SetLabel(Label);
    for (const TComponentSpec& Spec : Components) {
      Translation::TComponent Component(Spec.ID, Spec.Type);
      Component.SetCaption("", Spec.Caption);
      Component.SetHint("", Spec.Hint);
      Component.SetShowHint(Spec.ShowHint);
      Component.SetHintUsesCaption(Spec.HintUsesCaption);
      Component.SetEnabled(Spec.Enabled);
      Form->AddComponent(Component);
    }
    return Form;
  }

  // Saves the project and marks it unmodified, so that the next change
  // that reaches it shows.
  void MarkSaved() {
    ASSERT_TRUE(Project->GetImpl()->Save());
    Project->GetImpl()->ClearModified();
  }

  Translation::TComponentPointer Component(int FormIndex, const std::string& ID) {
    Translation::TFormPointer Form = Project->GetForm(FormIndex);
    for (int Index = 0; Index < Form->ComponentCount(); ++Index)
      if (Form->GetComponent(Index)->GetID() == ID)
        return Form->GetComponent(Index);
    ADD_FAILURE() << "no component " << ID;
    return Translation::TComponentPointer();
  }

  // A message list of the project, or of Form when given, with these
  // messages, which Messages then holds by identifier.
  void AddMessages(const std::vector<TMessageSpec>& Specs, Translation::TFormPointer Form = {}) {
    Translation::TMessageListPointer List =
        Form.IsNull() ? Project->AddMessageList() : Form->AddMessageList();
    for (const TMessageSpec& Spec : Specs) {
      List->Add(Translation::TMessage(Spec.ID));
      Translation::TMessagePointer Message = List->Get(List->Count() - 1);
      Message->SetTitle("", Spec.Title);
      Message->SetMessage("", Spec.Message);
      Messages[Spec.ID] = Message;
    }
  }

  // A text list of the project, or of Form when given, with these texts,
  // which Texts then holds by identifier.
  void AddTexts(const std::vector<TTextSpec>& Specs, Translation::TFormPointer Form = {}) {
    Translation::TTextListPointer List =
        Form.IsNull() ? Project->AddTextList() : Form->AddTextList();
    for (const TTextSpec& Spec : Specs) {
      List->Add(Translation::TText(Spec.ID));
      Translation::TTextPointer Text = List->Get(List->Count() - 1);
      Text->SetText("", Spec.Text);
      Text->SetEnabled(Spec.Enabled);
      Texts[Spec.ID] = Text;
    }
  }

  std::map<std::string, Translation::TMessagePointer> Messages;
  std::map<std::string, Translation::TTextPointer> Texts;
  TestSupport::TScratchFolder Folder;
  TestSupport::TOwned<TRegistryKey> Key;
  std::unique_ptr<Translation::TTranslationProject> Project;
};

// Every node in tree order, indented by two blanks per level.
inline std::vector<std::string> TreeLines(ClassLib::TTreeView* Tree) {
  std::vector<std::string> Lines;
  for (ClassLib::TTreeNode* Node = Tree->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext())
    Lines.push_back(std::string(2 * Node->GetLevel(), ' ') + Node->GetText());
  return Lines;
}

// The texts of the nodes for which Holds is true, in tree order.
template <class F> std::vector<std::string> NodesWhere(ClassLib::TTreeView* Tree, F Holds) {
  std::vector<std::string> Lines;
  for (ClassLib::TTreeNode* Node = Tree->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext())
    if (Holds(Node))
      Lines.push_back(Node->GetText());
  return Lines;
}

inline ClassLib::TTreeNode* NodeWithText(ClassLib::TTreeView* Tree, const std::string& Text) {
  for (ClassLib::TTreeNode* Node = Tree->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext())
    if (Node->GetText() == Text)
      return Node;
  ADD_FAILURE() << "no node " << Text;
  return nullptr;
}

// How a dialog's drawing handler set up the canvas's font for one node.
struct TDrawnFont {
  ClassLib::TColor Color;
  bool Bold;
  bool Italic;
};

template <class TDialog, class THandler>
TDrawnFont DrawnFont(TDialog* Dialog, ClassLib::TTreeView* Tree, THandler Handler,
                     ClassLib::TTreeNode* Node, bool Selected) {
  ClassLib::TFont* Font = Tree->GetCanvas()->GetFont();
  Font->Assign(*Tree->GetFont());
  Font->SetColor(0x123456); // not a colour the handler sets
  ClassLib::TCustomDrawState State;
  if (Selected)
    State.Include(ClassLib::cdsSelected);
  bool DefaultDraw = true;
  (Dialog->*Handler)(Tree, Node, State, DefaultDraw);
  EXPECT_TRUE(DefaultDraw);
  return {Font->GetColor(), Font->GetStyle().Contains(ClassLib::fsBold),
          Font->GetStyle().Contains(ClassLib::fsItalic)};
}

} // namespace LinkDialogTests
