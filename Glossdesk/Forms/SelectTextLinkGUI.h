#pragma once

#include <set>

#include "Controls/FormStateSaver.h"
#include "Controls/RichEditEx.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// Chooses the target of a text's link among the texts of the whole project
// that are not blank and have no link of their own; one list sorted by
// identifier. OK, or a double click on a text, writes the link into the
// text and ends the dialog with mrOk; Cancel and Esc change nothing. The
// caller frees the dialog.
class TSelectTextLinkForm : public ClassLib::TForm {
public:
  // Key: where the form-state saver keeps the placement (null: nowhere).
  TSelectTextLinkForm(Translation::TTranslationProject* Project, Translation::TTextPointer Text,
                      TRegistryKey* Key);

  ClassLib::TLabel* TextViewLabel = nullptr;
  ClassLib::TTreeView* TextView = nullptr;
  ClassLib::TLabel* TextLabel = nullptr;
  TRichEditEx* TextEdit = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;
  ClassLib::TApplicationEvents* ApplicationEvents = nullptr;
  ClassLib::TImageList* NodeImages = nullptr;
  TFormStateSaver* FormStateSaver = nullptr;

  // Shows the project's candidates sorted by identifier, the item's current
  // target selected. Called once, by the constructor.
  void BuildTextView();

  void ApplicationEventsIdle(ClassLib::TObject* Sender, bool& Done);
  // Writes the selected candidate into the item's link and ends the dialog
  // with mrOk; does nothing while no text is selected.
  void OKBtnClick(ClassLib::TObject* Sender);
  void TextViewCustomDrawItem(ClassLib::TCustomTreeView* Sender, ClassLib::TTreeNode* Node,
                              ClassLib::TCustomDrawState State, bool& DefaultDraw);
  void TextViewChange(ClassLib::TObject* Sender, ClassLib::TTreeNode* Node);

  bool IsMatchingNode(ClassLib::TTreeNode* Node) const { return MMatchingNodes.count(Node) != 0; }

protected:
  ~TSelectTextLinkForm() override = default;

private:
  // The design: the controls, their properties and layout (.Design.cpp).
  void Design(TRegistryKey* Key);
  Translation::TConstTextPointer GetNodeText(const ClassLib::TTreeNode* Node) const;

  Translation::TTranslationProject* MProject;
  Translation::TTextPointer MText;
  std::set<ClassLib::TTreeNode*> MMatchingNodes;
};

} // namespace Glossdesk
