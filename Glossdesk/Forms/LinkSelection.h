#pragma once

// What the three link dialogs (component, message, text) have in common:
// their layout around one candidate tree, the drawing of candidates, the
// flat list sorted by identifier of the message and text dialogs, the rule
// for OK and the integer each node carries.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Controls/FormStateSaver.h"
#include "Controls/RichEditEx.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace Glossdesk {

// The pictures of the candidate trees, 19 x 17 pixels each.
enum TLinkNodePicture { lnpWindow, lnpComponent, lnpMessage, lnpText };

// The names and texts that make one link dialog out of the common layout.
struct TLinkFormDesign {
  std::string FormName;
  std::string Caption;
  std::string TreeName;
  std::string TreeLabelName;
  std::string TreeLabelCaption;
  // Lines and buttons at the root level.
  bool ShowRoot = true;
  struct TDetailBox {
    std::string LabelName;
    std::string LabelCaption;
    std::string BoxName;
  };
  // The read-only boxes below the tree, top to bottom.
  std::vector<TDetailBox> DetailBoxes;
  // The pictures of NodeImages, in their order.
  std::vector<TLinkNodePicture> Pictures;
};

// The controls that the common layout made on the form; the form owns them.
struct TLinkFormControls {
  ClassLib::TLabel* TreeLabel = nullptr;
  ClassLib::TTreeView* Tree = nullptr;
  std::vector<ClassLib::TLabel*> DetailLabels;
  std::vector<TRichEditEx*> DetailBoxes;
  ClassLib::TButton* OKBtn = nullptr;
  ClassLib::TButton* CancelBtn = nullptr;
  ClassLib::TApplicationEvents* ApplicationEvents = nullptr;
  ClassLib::TImageList* NodeImages = nullptr;
  TFormStateSaver* FormStateSaver = nullptr;
};

// Lays the link dialog out on Form (inside its ReadResource): a sizeable
// window with the system menu only, centred on the main window; the tree
// above, taking up any change of the window's size; the detail boxes below
// it; OK (the default button) and Cancel (the cancel button) at the bottom
// right. Tab order: tree, OK, Cancel, then the boxes. The form-state saver
// stores below Key (null: nothing is stored).
TLinkFormControls DesignLinkForm(ClassLib::TForm* Form, const TLinkFormDesign& Design,
                                 TRegistryKey* Key);

// The integer that a node of a candidate tree carries.
inline void* NodeData(int Number) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(Number));
}
inline int NodeNumber(const ClassLib::TTreeNode* Node) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData()));
}

// What decides how a candidate is drawn: it matches the item, it is the
// item's current target, it is disabled.
struct TCandidateFacts {
  bool InSet = false;
  bool CurrentLink = false;
  bool Off = false;
};

// Sets the tree canvas's font for a candidate before the tree draws it:
// matching candidates blue, disabled ones grey, the current target in the
// text colour (the colours only while the node is not drawn selected); bold
// when enabled, italic when disabled and matching or the target.
void ApplyCandidateFont(ClassLib::TCustomTreeView* Tree, ClassLib::TCustomDrawState State,
                        const TCandidateFacts& Facts);

// Fills Tree with one root node per entry of Candidates (identifier to
// IDRef) in ascending identifier order, each with picture 0 and the IDRef
// as its data; puts the nodes for which Matches holds into Matching and
// selects the node of CurrentLink, scrolled into view.
void FillSortedCandidates(ClassLib::TTreeView* Tree, const std::map<std::string, int>& Candidates,
                          const std::function<bool(int IDRef)>& Matches, int CurrentLink,
                          std::set<ClassLib::TTreeNode*>& Matching);

// The selected node when it is a candidate (a node of CandidateLevel), else
// null. OK takes this, and OK is enabled exactly when it is not null.
ClassLib::TTreeNode* SelectedCandidate(const ClassLib::TTreeView* Tree, int CandidateLevel);

// Shows Texts in Boxes, or empties the boxes when Texts is empty.
void ShowCandidateTexts(const std::vector<TRichEditEx*>& Boxes,
                        const std::vector<std::string>& Texts);

} // namespace Glossdesk
