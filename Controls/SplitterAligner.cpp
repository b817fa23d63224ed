#include "Controls/SplitterAligner.h"

#include <algorithm>
#include <vector>

#include "Platform/ClassLib/Messages.h"

using namespace ClassLib;

namespace {

// The windowed controls being walked now: a resize that the walk itself
// causes does not walk them again.
std::vector<TWinControl*>& Walking() {
  static std::vector<TWinControl*> List;
  return List;
}

void WalkSplitters(TWinControl* Control) {
  auto& List = Walking();
  if (std::find(List.begin(), List.end(), Control) != List.end())
    return;
  List.push_back(Control);
  struct TDone {
    std::vector<TWinControl*>& List;
    TWinControl* Control;
    ~TDone() { List.erase(std::find(List.begin(), List.end(), Control)); }
  } Done{List, Control};
  for (int I = 0; I < Control->GetControlCount(); ++I) {
    TControl* Child = Control->GetControl(I);
    if (dynamic_cast<TSplitter*>(Child) != nullptr) {
      // A press and release in place: the splitter takes its limits from the
      // parent's size now and applies the size of what it resizes within them.
      Child->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(0, 0));
      Child->Perform(WM_LBUTTONUP, MK_LBUTTON, MakeLParam(0, 0));
    } else if (auto* Windowed = dynamic_cast<TWinControl*>(Child)) {
      WalkSplitters(Windowed);
    }
  }
}

} // namespace

TSplitterAligner::TSplitterAligner(TComponent* AOwner) : TPanel(AOwner) {
  SetControlStyle(GetControlStyle() - TControlStyle{csSetCaption});
  SetBevelOuter(bvNone);
  SetAlign(alClient);
}

void TSplitterAligner::Resize() {
  WalkSplitters(this);
  TPanel::Resize();
}
