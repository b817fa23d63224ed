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

// Chooses the target of a message's title link (Title true) or message
// link (Title false) among the messages of the whole project whose title,
// or message text, is not blank and that have no such link of their own;
// one list sorted by identifier. OK, or a double click on a message, writes
// that link into the message and ends the dialog with mrOk, leaving the
// other link alone; Cancel and Esc change nothing. The caller frees the
// dialog.
class TSelectMessageLinkForm : public ClassLib::TForm {
public:
  // Key: where the form-state saver keeps the placement (null: nowhere).
  TSelectMessageLinkForm(Translation::TTranslationProject* Project,
                         Translation::TMessagePointer Message, bool Title, TRegistryKey* Key);

  ClassLib::TLabel* MessageViewLabel = nullptr;
  ClassLib::TTreeView* MessageView = nullptr;
  ClassLib::TLabel* TitleLabel = nullptr;
  TRichEditEx* TitleEdit = nullptr;
  ClassLib::TLabel* MessageLabel = nullptr;
  TRichEditEx* MessageEdit = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;
  ClassLib::TApplicationEvents* ApplicationEvents = nullptr;
  ClassLib::TImageList* NodeImages = nullptr;
  TFormStateSaver* FormStateSaver = nullptr;

  // Shows the project's candidates sorted by identifier, the item's current
  // target selected. Called once, by the constructor.
  void BuildMessageView();

  void ApplicationEventsIdle(ClassLib::TObject* Sender, bool& Done);
  // Writes the selected candidate into the item's link and ends the dialog
  // with mrOk; does nothing while no message is selected.
  void OKBtnClick(ClassLib::TObject* Sender);
  void MessageViewCustomDrawItem(ClassLib::TCustomTreeView* Sender, ClassLib::TTreeNode* Node,
                                 ClassLib::TCustomDrawState State, bool& DefaultDraw);
  void MessageViewChange(ClassLib::TObject* Sender, ClassLib::TTreeNode* Node);

  bool IsMatchingNode(ClassLib::TTreeNode* Node) const { return MMatchingNodes.count(Node) != 0; }

protected:
  ~TSelectMessageLinkForm() override = default;

private:
  // The design: the controls, their properties and layout (.Design.cpp).
  void Design(TRegistryKey* Key);
  Translation::TConstMessagePointer GetNodeMessage(const ClassLib::TTreeNode* Node) const;

  Translation::TTranslationProject* MProject;
  Translation::TMessagePointer MMessage;
  bool MTitle;
  std::set<ClassLib::TTreeNode*> MMatchingNodes;
};

} // namespace Glossdesk
