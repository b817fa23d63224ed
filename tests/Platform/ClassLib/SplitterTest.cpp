/*
 * Tests the splitter: a drag resizes the control on its aligned side, the minimum size with
 * snapping shut, the resize styles, the OnCanResize hook, the limits applied on a click, and the
 * cursor. The Splitter fixture's Build adds the pane, then the splitter, then an alClient panel,
 * and records each OnMoved in Events. FreshForm swaps in a new 400 x 300 form so that every row of
 * a table starts alike. Drag presses, moves in two steps and releases at points given in the
 * splitter's own coordinates.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Platform/ClassLib/MouseInput.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
using TestSupport::MoveLeftHeld;
using TestSupport::PressLeft;
using TestSupport::ReleaseLeft;

namespace {

// A form of 400 x 300 with a pane on one side, a splitter of 5 pixels beside
// it and a panel that fills the rest.
class Splitter : public TestSupport::TFormTest {
protected:
  // The other dimension is given as 10 and is stretched by the alignment: a left pane becomes 300
  // high, a top pane 400 wide.
  void Build(TAlign Side) {
    // Pane and splitter stand where their alignment puts them in order.
    switch (Side) {
    case alLeft:
      Pane = AddPanel(Form.get(), "Pane", alLeft, Bounds(0, 0, 100, 10));
      MakeSplitter(alLeft, Bounds(100, 0, 5, 10));
      break;
    case alRight:
      Pane = AddPanel(Form.get(), "Pane", alRight, Bounds(300, 0, 100, 10));
      MakeSplitter(alRight, Bounds(295, 0, 5, 10));
      break;
    case alTop:
      Pane = AddPanel(Form.get(), "Pane", alTop, Bounds(0, 0, 10, 80));
      MakeSplitter(alTop, Bounds(0, 80, 10, 5));
      break;
    default:
      Pane = AddPanel(Form.get(), "Pane", alBottom, Bounds(0, 220, 10, 80));
      MakeSplitter(alBottom, Bounds(0, 215, 10, 5));
      break;
    }
    // The alClient panel is added last, so it fills whatever the pane and splitter leave.
    Rest = AddPanel(Form.get(), "Rest", alClient, Bounds(0, 0, 10, 10));
    Split->OnMoved = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Split);
      Events.push_back("Moved");
    };
  }

  // Alignment and bounds are set before SetParent, so the splitter comes into the form already
  // placed beside the pane.
  void MakeSplitter(TAlign Align, TRect Bounds) {
    Split = new TSplitter(Form.get());
    Split->SetName("Split");
    Split->SetAlign(Align);
    Split->SetBoundsRect(Bounds);
    Split->SetParent(Form.get());
  }

  // A new form for the next case of a table.
  void FreshForm() {
    Events.clear();
    // The old form goes with the reset, so Build must run again before Pane, Split or Rest are
    // used.
    Form.reset(new TestSupport::TResourceForm(nullptr));
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }

  // A drag with the left button by (Dx, Dy) from inside the splitter.
  void Drag(int Dx, int Dy) {
    // The press point (2, 2) lies inside the 5-pixel splitter. The halfway move uses integer
    // division.
    PressLeft(Split, 2, 2);
    MoveLeftHeld(Split, 2 + Dx / 2, 2 + Dy / 2);
    MoveLeftHeld(Split, 2 + Dx, 2 + Dy);
    ReleaseLeft(Split, 2 + Dx, 2 + Dy);
  }

  TPanel* Pane = nullptr;
  TPanel* Rest = nullptr;
  TSplitter* Split = nullptr;
  std::vector<std::string> Events;
};

} // namespace

TEST_F(Splitter, ADragResizesThePaneOnItsAlignedSide) {
  const struct {
    TAlign Side;
    int Dx, Dy;
    TRect Pane, Split, Rest;
  } Cases[] = {
      {alLeft, 50, 0, Bounds(0, 0, 150, 300), Bounds(150, 0, 5, 300), Bounds(155, 0, 245, 300)},
      {alRight, -40, 0, Bounds(260, 0, 140, 300), Bounds(255, 0, 5, 300), Bounds(0, 0, 255, 300)},
      {alTop, 0, 20, Bounds(0, 0, 400, 100), Bounds(0, 100, 400, 5), Bounds(0, 105, 400, 195)},
      {alBottom, 0, -20, Bounds(0, 200, 400, 100), Bounds(0, 195, 400, 5), Bounds(0, 0, 400, 195)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Side);
    FreshForm();
    Build(Case.Side);
    Drag(Case.Dx, Case.Dy);
    EXPECT_EQ(Pane->GetBoundsRect(), Case.Pane);
    EXPECT_EQ(Split->GetBoundsRect(), Case.Split);
    EXPECT_EQ(Rest->GetBoundsRect(), Case.Rest);
    EXPECT_EQ(Events, std::vector<std::string>{"Moved"});
  }
}

TEST_F(Splitter, SizesStayWithinTheMinimumOnBothSidesOrSnapShut) {
  // Minimum 30: the pane may take at most 400 - 30 - 5 = 365 pixels.
  const struct {
    int Dx;
    bool AutoSnap;
    int Width;
  } Cases[] = {
      {-50, true, 50},  {-69, true, 31},  {-70, true, 0},    {-90, true, 0},
      {-90, false, 30}, {300, true, 365}, {300, false, 365},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Dx << (Case.AutoSnap ? " snap" : ""));
    FreshForm();
    Build(alLeft);
    Split->SetAutoSnap(Case.AutoSnap);
    Drag(Case.Dx, 0);
    EXPECT_EQ(Pane->GetWidth(), Case.Width);
    // The rest always starts 5 past the pane and takes 400-5-width.
    EXPECT_EQ(Rest->GetBoundsRect(), Bounds(Case.Width + 5, 0, 395 - Case.Width, 300));
  }
}

TEST_F(Splitter, APaneSnappedShutIsFoundAgainAndReopens) {
  Build(alLeft);
  Drag(-95, 0);
  ASSERT_EQ(Pane->GetWidth(), 0);
  // The shut pane leaves the splitter at 0, yet the next drag still finds the pane and gives it
  // 80.
  EXPECT_EQ(Split->GetLeft(), 0);
  Drag(80, 0);
  EXPECT_EQ(Pane->GetWidth(), 80);
}

TEST_F(Splitter, TheLineStylesResizeOnReleaseAndUpdateResizesWhileMoving) {
  const struct {
    TResizeStyle Style;
    bool ResizedWhileMoving;
    bool LineShown;
  } Cases[] = {
      {rsPattern, false, true},
      {rsLine, false, true},
      {rsNone, false, false},
      {rsUpdate, true, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Style);
    FreshForm();
    Build(alLeft);
    Split->SetResizeStyle(Case.Style);
    // The count of child widgets before the press is taken so the check after release can show
    // that no line widget is left behind.
    const int ChildrenBefore = WidgetOf(Form.get())->findChildren<QWidget*>().size();
    PressLeft(Split, 2, 2);
    MoveLeftHeld(Split, 32, 2);
    // A move of 30 would make 130. Only rsUpdate applies it while moving; the other styles wait
    // for the release.
    EXPECT_EQ(Pane->GetWidth(), Case.ResizedWhileMoving ? 130 : 100);
    // The line stands where the edge will go.
    std::vector<QRect> Lines;
    // A line is a visible, direct child widget of the form that has no control behind it.
    for (QWidget* Child : WidgetOf(Form.get())->findChildren<QWidget*>())
      if (ControlOf(Child) == nullptr && Child->parentWidget() == WidgetOf(Form.get()) &&
          !Child->isHidden())
        Lines.push_back(Child->geometry());
    EXPECT_EQ(Lines,
              Case.LineShown ? std::vector<QRect>{QRect(130, 0, 5, 300)} : std::vector<QRect>{});
    // Under rsUpdate the splitter has already moved 30 with the pane, so x 2 is the same screen
    // point as 32.
    ReleaseLeft(Split, Case.ResizedWhileMoving ? 2 : 32, 2);
    EXPECT_EQ(Pane->GetWidth(), 130);
    EXPECT_EQ(WidgetOf(Form.get())->findChildren<QWidget*>().size(), ChildrenBefore);
  }
}

TEST_F(Splitter, OnCanResizeMayChangeOrRefuseTheSize) {
  Build(alLeft);
  Split->SetResizeStyle(rsUpdate);
  Split->OnCanResize = [this](TObject* Sender, int& NewSize, bool& Accept) {
    EXPECT_EQ(Sender, Split);
    Events.push_back("CanResize " + std::to_string(NewSize));
    if (NewSize > 200)
      Accept = false;
    else
      NewSize = NewSize / 10 * 10;
  };
  PressLeft(Split, 2, 2);
  // The pane width is 100 + 49 - 2 = 147, which the handler rounds down to 140 before Moved is
  // reported.
  MoveLeftHeld(Split, 49, 2); // 147, made 140
  // The splitter moved 40 pixels with the pane; the mouse goes back to 40
  // pixels left of where it went down.
  MoveLeftHeld(Split, -38, 2);
  ReleaseLeft(Split, -38, 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"CanResize 147", "Moved", "CanResize 100", "Moved"}));
  EXPECT_EQ(Pane->GetWidth(), 100);
  Events.clear();
  PressLeft(Split, 2, 2);
  // This asks for 100 + 152 - 2 = 250, which is over 200 and refused: no Moved follows and the
  // width stays 100.
  MoveLeftHeld(Split, 152, 2); // 250: refused
  ReleaseLeft(Split, 152, 2);
  EXPECT_EQ(Events, std::vector<std::string>{"CanResize 250"});
  EXPECT_EQ(Pane->GetWidth(), 100);
}

TEST_F(Splitter, APressAndReleaseAppliesTheLimitsToTheParentsCurrentSize) {
  // The pane took more than the window leaves once it was made narrower.
  Build(alLeft);
  Split->SetMinSize(50);
  // Narrowing the form leaves the pane at 100. Widening the pane to 280 then leaves the rest only
  // 300-280-5 = 15.
  Form->SetClientWidth(300);
  EXPECT_EQ(Pane->GetWidth(), 100);
  Pane->SetWidth(280);
  EXPECT_EQ(Rest->GetWidth(), 15);
  // A press and release with no move: the limits still apply, giving the pane 300-50-5 = 245 and
  // the rest 50 from 250.
  Split->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(0, 0));
  Split->Perform(WM_LBUTTONUP, MK_LBUTTON, MakeLParam(0, 0));
  EXPECT_EQ(Pane->GetWidth(), 245);
  EXPECT_EQ(Rest->GetBoundsRect(), Bounds(250, 0, 50, 300));
  EXPECT_EQ(Events, std::vector<std::string>{"Moved"});
  // Within the limits nothing changes and nothing is reported.
  Split->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(0, 0));
  Split->Perform(WM_LBUTTONUP, MK_LBUTTON, MakeLParam(0, 0));
  EXPECT_EQ(Pane->GetWidth(), 245);
  EXPECT_EQ(Events, std::vector<std::string>{"Moved"});
}

TEST_F(Splitter, WithoutAControlBesideItOrAnAlignmentADragDoesNothing) {
  Build(alLeft);
  Pane->SetEnabled(false); // a disabled control is not resized
  Drag(50, 0);
  EXPECT_EQ(Pane->GetWidth(), 100);
  Pane->SetEnabled(true);
  // With alNone, and placed away from the pane, the splitter finds no control to resize, and
  // Events stays empty throughout.
  Split->SetAlign(alNone);
  Split->SetBounds(200, 0, 5, 300);
  Drag(50, 0);
  EXPECT_EQ(Pane->GetWidth(), 100);
  EXPECT_TRUE(Events.empty());
}

TEST_F(Splitter, TheCursorFollowsTheDirection) {
  Build(alLeft);
  EXPECT_EQ(Split->GetCursor(), crHSplit);
  Split->SetAlign(alTop);
  EXPECT_EQ(Split->GetCursor(), crVSplit);
  // A cursor set explicitly is kept when the alignment changes. Only the default follows the
  // direction.
  Split->SetCursor(crHandPoint);
  Split->SetAlign(alLeft);
  EXPECT_EQ(Split->GetCursor(), crHandPoint);
}
