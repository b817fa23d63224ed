#pragma once

#include <functional>

#include "Platform/ClassLib/ComCtrls.h"

using THasIndicatorEvent =
    ClassLib::TEvent<void(ClassLib::TObject* Sender, int TabIndex, bool& HasIndicator)>;

// The page control with two switches and its own tab drawing.
//
// With BorderVisible false the pages cover the whole width and height of the
// control, from just below the tabs (TabsVisible) or from 2 pixels above the
// top (TabsVisible false), so that neither frame nor tab strip shows; with
// BorderVisible true the standard page area stands. Hiding the tabs hides the
// border too.
//
// Owner-drawn without an OnDrawTab handler, the active tab has a checkered
// face, a tab held down with the left button looks pressed, and a tab for
// which OnHasIndicator answers true shows a green dot before its caption.
class TPageControlEx : public ClassLib::TPageControl {
public:
  explicit TPageControlEx(ClassLib::TComponent* AOwner);

  bool GetTabsVisible() const { return MTabsVisible; }
  void SetTabsVisible(bool Value);
  bool GetBorderVisible() const { return MBorderVisible; }
  void SetBorderVisible(bool Value);

  // Asked for each tab drawn; HasIndicator starts false.
  THasIndicatorEvent OnHasIndicator;

protected:
  ~TPageControlEx() override = default;
  virtual bool HasIndicator(int TabIndex);
  void DrawTab(int TabIndex, const ClassLib::TRect& Rect, bool Active) override;
  void WndMessage(ClassLib::TMessage& Message) override;
  void MouseDown(ClassLib::TMouseButton Button, ClassLib::TShiftState Shift, int X, int Y) override;
  void MouseUp(ClassLib::TMouseButton Button, ClassLib::TShiftState Shift, int X, int Y) override;

private:
  // The page area is computed again.
  void RecreateWnd();

  bool MTabsVisible = true;
  bool MBorderVisible = false;
  // The tab on which the mouse button last went down, -1 after a release.
  int MMouseDownTab = -1;
};
