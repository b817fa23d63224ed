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

// Chooses the target of a component's link among the components of the
// whole project that have a caption or a hint and no link of their own; the
// tree groups them under their forms. OK, or a double click on a component,
// writes the link into the component and ends the dialog with mrOk; Cancel
// and Esc change nothing. The caller frees the dialog.
class TSelectComponentLinkForm : public ClassLib::TForm {
public:
  // Key: where the form-state saver keeps the placement (null: nowhere).
  TSelectComponentLinkForm(Translation::TTranslationProject* Project,
                           Translation::TComponentPointer Component, TRegistryKey* Key);

  ClassLib::TLabel* ComponentViewLabel = nullptr;
  ClassLib::TTreeView* ComponentView = nullptr;
  ClassLib::TLabel* CaptionLabel = nullptr;
  TRichEditEx* CaptionEdit = nullptr;
  ClassLib::TLabel* HintLabel = nullptr;
  TRichEditEx* HintEdit = nullptr;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;
  ClassLib::TApplicationEvents* ApplicationEvents = nullptr;
  ClassLib::TImageList* NodeImages = nullptr;
  TFormStateSaver* FormStateSaver = nullptr;

  // Shows the project's candidates: each form with a candidate, and under
  // it its candidates in the form's order; the item's current target
  // selected. Called once, by the constructor.
  void BuildComponentView();

  void ApplicationEventsIdle(ClassLib::TObject* Sender, bool& Done);
  // Writes the selected candidate into the item's link and ends the dialog
  // with mrOk; does nothing while no component is selected.
  void OKBtnClick(ClassLib::TObject* Sender);
  void ComponentViewCustomDrawItem(ClassLib::TCustomTreeView* Sender, ClassLib::TTreeNode* Node,
                                   ClassLib::TCustomDrawState State, bool& DefaultDraw);
  void ComponentViewChange(ClassLib::TObject* Sender, ClassLib::TTreeNode* Node);

  bool IsMatchingNode(ClassLib::TTreeNode* Node) const { return MMatchingNodes.count(Node) != 0; }

protected:
  ~TSelectComponentLinkForm() override = default;

private:
  // The design: the controls, their properties and layout (.Design.cpp).
  void Design(TRegistryKey* Key);
  // The component that a candidate node stands for.
  Translation::TConstComponentPointer GetNodeComponent(const ClassLib::TTreeNode* Node) const;
  bool Matches(const Translation::TConstComponentPointer& Candidate) const;

  Translation::TTranslationProject* MProject;
  Translation::TComponentPointer MComponent;
  std::set<ClassLib::TTreeNode*> MMatchingNodes;
};

} // namespace Glossdesk
