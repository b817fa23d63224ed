/*
 * Tests of TPageControl, driven three ways: by code (SetActivePage, SetActivePageIndex, freeing or
 * moving sheets), by the mouse on a tab, and by keys (Ctrl+Tab, arrows). The fixture builds three
 * sheets with a rich edit each and logs every OnChanging and OnChange call into Events, naming the
 * page active at that moment. Allow is what OnChanging hands back, so a test can refuse a change.
 * Shown and ActiveName read the state the tests compare.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Platform/ClassLib/MouseInput.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

// A page control of 300 x 200 with three pages, each holding a rich edit.
class PageControl : public TestSupport::TFormTest {
protected:
  // Pages is placed and parented before any sheet joins it, so each sheet is laid out in a control
  // that already has its size.
  void SetUp() override {
    TFormTest::SetUp();
    Pages = new TPageControl(Form.get());
    Pages->SetName("Pages");
    Pages->SetBounds(10, 10, 300, 200);
    Pages->SetParent(Form.get());
    for (const char* Name : {"Alpha", "Beta", "Gamma"}) {
      auto* Sheet = new TTabSheet(Form.get());
      Sheet->SetName(std::string(Name) + "Sheet");
      Sheet->SetCaption(Name);
      // Sheets join through SetPageControl, not SetParent; taking a sheet out with nullptr also
      // clears its parent, as APageThatGoesHandsOverToTheNext checks.
      Sheet->SetPageControl(Pages);
      auto* Edit = new TRichEdit(Form.get());
      Edit->SetName(std::string(Name) + "Edit");
      Edit->SetBounds(8, 8, 100, 50);
      Edit->SetParent(Sheet);
      Sheets.push_back(Sheet);
      Edits.push_back(Edit);
    }
    // The name logged is the page still active, the one being left. A refusal (Allow false) logs
    // this line alone.
    Pages->OnChanging = [this](TObject* Sender, bool& AllowChange) {
      EXPECT_EQ(Sender, Pages);
      Events.push_back("Changing " + ActiveName());
      AllowChange = Allow;
    };
    // Logged after the switch, so it names the new page.
    Pages->OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Pages);
      Events.push_back("Change " + ActiveName());
    };
  }

  std::string ActiveName() const {
    return Pages->GetActivePage() != nullptr ? Pages->GetActivePage()->GetName() : "none";
  }
  // Follows the order of Sheets, not page order, so tests that remove a sheet also erase it here
  // to keep the two aligned.
  std::vector<bool> Shown() const {
    std::vector<bool> Result;
    for (TTabSheet* Sheet : Sheets)
      Result.push_back(Sheet->GetVisible());
    return Result;
  }
  // Presses and releases at the tab's centre, e.g. a tab of Left 2, Right 50, Top 2, Bottom 20 is
  // hit at (26, 11).
  void ClickTab(int Index) {
    const TRect R = Pages->TabRect(Index);
    TestSupport::PressLeft(Pages, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    TestSupport::ReleaseLeft(Pages, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }

  TPageControl* Pages = nullptr;
  std::vector<TTabSheet*> Sheets;
  std::vector<TRichEdit*> Edits;
  std::vector<std::string> Events;
  // True by default, so changes go through unless a test sets it false.
  bool Allow = true;
};

} // namespace

TEST_F(PageControl, TheActivePageAloneShowsAndFillsThePageArea) {
  EXPECT_EQ(Pages->GetActivePage(), nullptr);
  EXPECT_EQ(Pages->GetTabIndex(), -1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  // For 300 x 200, the page area leaves 4 on the left, right and bottom and 24 at the top for the
  // tabs: 300 - 4 = 296, 200 - 4 = 196.
  EXPECT_EQ(Pages->GetDisplayRect(), Rect(4, 24, 296, 196));

  Pages->SetActivePage(Sheets[1]);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  // 296 - 4 = 292 wide, 196 - 24 = 172 high.
  EXPECT_EQ(Sheets[1]->GetBoundsRect(), Bounds(4, 24, 292, 172));
  EXPECT_EQ(WidgetOf(Sheets[1])->geometry(), QRect(4, 24, 292, 172));
  EXPECT_EQ(Pages->GetTabIndex(), 1);
  EXPECT_EQ(Pages->GetActivePageIndex(), 1);

  Pages->SetBounds(0, 0, 200, 100);
  // After resizing to 200 x 100, the area is 192 x 72 by the same margins.
  EXPECT_EQ(Sheets[1]->GetBoundsRect(), Bounds(4, 24, 192, 72));
  Pages->SetActivePageIndex(2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Sheets[2]->GetBoundsRect(), Bounds(4, 24, 192, 72));
  // Code switches pages without the user's events.
  EXPECT_TRUE(Events.empty());
}

TEST_F(PageControl, TabsStandSideBySideAndAreFoundByPosition) {
  for (int I = 0; I < 3; ++I) {
    const TRect R = Pages->TabRect(I);
    EXPECT_EQ(R.Top, 2);
    EXPECT_EQ(R.Height(), 18);
    // Each tab starts where the one before it ends; the first starts at 2.
    EXPECT_EQ(R.Left, I == 0 ? 2 : Pages->TabRect(I - 1).Right);
    EXPECT_GT(R.Width(), Pages->GetCanvas()->TextWidth(Sheets[I]->GetCaption()));
    EXPECT_EQ(Pages->IndexOfTabAt(R.Left + 1, R.Top + 1), I);
  }
  // x = 1 is left of the first tab.
  EXPECT_EQ(Pages->IndexOfTabAt(1, 10), -1);
  EXPECT_EQ(Pages->IndexOfTabAt(Pages->TabRect(2).Right + 1, 10), -1);
  // A point in the page area is on no tab.
  EXPECT_EQ(Pages->IndexOfTabAt(50, 100), -1);
  // A hidden tab takes no room.
  Sheets[1]->SetTabVisible(false);
  EXPECT_EQ(Pages->GetTabCount(), 2);
  EXPECT_EQ(Sheets[1]->GetTabIndex(), -1);
  // Tabs after a hidden one move down by one index.
  EXPECT_EQ(Sheets[2]->GetTabIndex(), 1);
  EXPECT_EQ(Pages->TabRect(1).Left, Pages->TabRect(0).Right);
}

TEST_F(PageControl, ATabClickedGoesThroughOnChanging) {
  Form->Show();
  Pages->SetActivePage(Sheets[0]);
  const struct {
    bool Allow;
    std::vector<std::string> Events;
    int Active;
  } Cases[] = {
      {false, {"Changing AlphaSheet"}, 0},
      {true, {"Changing AlphaSheet", "Change BetaSheet"}, 1},
  };
  // The order matters: the refused case runs first, so the allowed case still starts from Alpha.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Allow);
    Events.clear();
    Allow = Case.Allow;
    ClickTab(1);
    EXPECT_EQ(Events, Case.Events);
    EXPECT_EQ(Pages->GetActivePageIndex(), Case.Active);
    EXPECT_EQ(Pages->GetTabIndex(), Case.Active);
  }
  // The active tab clicked again changes nothing.
  Events.clear();
  ClickTab(1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(PageControl, CtrlTabInsideThePagesGoesThroughOnChanging) {
  Form->Show();
  // Beta's tab is hidden, so the tab order is Alpha, Gamma; from Gamma, the last, Ctrl+Tab wraps
  // to Alpha.
  Pages->SetActivePage(Sheets[2]);
  Edits[2]->SetFocus();
  Sheets[1]->SetTabVisible(false);
  Testing::PressKey(Form.get(), VK_TAB, {ssCtrl});
  // Round the end to the first page; the focus follows into it.
  EXPECT_EQ(Events, (std::vector<std::string>{"Changing GammaSheet", "Change AlphaSheet"}));
  EXPECT_EQ(Form->GetActiveControl(), Edits[0]);
  Events.clear();
  Testing::PressKey(Form.get(), VK_TAB, {ssCtrl, ssShift});
  EXPECT_EQ(Events, (std::vector<std::string>{"Changing AlphaSheet", "Change GammaSheet"}));
  EXPECT_EQ(Form->GetActiveControl(), Edits[2]);
  Events.clear();
  Allow = false;
  Testing::PressKey(Form.get(), VK_TAB, {ssCtrl});
  EXPECT_EQ(Events, std::vector<std::string>{"Changing GammaSheet"});
  EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
  EXPECT_EQ(Form->GetActiveControl(), Edits[2]);
  // The edit's text still equals its name.
  EXPECT_EQ(Edits[2]->GetText(), "GammaEdit"); // the key typed nothing
}

TEST_F(PageControl, CtrlTabOutsideThePagesLeavesThem) {
  // At x = 320, right of Pages (10 + 300 = 310), so the focus is on no page.
  auto* Outside = new TRichEdit(Form.get());
  Outside->SetBounds(320, 10, 60, 60);
  Outside->SetParent(Form.get());
  Form->Show();
  Pages->SetActivePage(Sheets[0]);
  Outside->SetFocus();
  Testing::PressKey(Form.get(), VK_TAB, {ssCtrl});
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);
}

TEST_F(PageControl, ArrowKeysOnTheFocusedTabsGoThroughOnChanging) {
  Form->Show();
  Pages->SetActivePage(Sheets[0]);
  // Arrow keys switch pages only while Pages itself holds the focus.
  Pages->SetFocus();
  Testing::PressKey(Form.get(), VK_LEFT); // no tab before the first
  EXPECT_TRUE(Events.empty());
  Testing::PressKey(Form.get(), VK_RIGHT);
  EXPECT_EQ(Events, (std::vector<std::string>{"Changing AlphaSheet", "Change BetaSheet"}));
  Events.clear();
  Allow = false;
  Testing::PressKey(Form.get(), VK_RIGHT);
  EXPECT_EQ(Events, std::vector<std::string>{"Changing BetaSheet"});
  EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
  // A refused arrow key leaves the focus on Pages.
  EXPECT_EQ(Form->GetActiveControl(), Pages);
}

TEST_F(PageControl, TheFocusLeavesAPageThatCodeHides) {
  Form->Show();
  Pages->SetActivePage(Sheets[0]);
  Edits[0]->SetFocus();
  // A switch by code moves the focus out of the hidden page, into the edit of the page now shown.
  Pages->SetActivePage(Sheets[1]);
  EXPECT_EQ(Form->GetActiveControl(), Edits[1]);
}

TEST_F(PageControl, APageThatGoesHandsOverToTheNext) {
  Pages->SetActivePage(Sheets[1]);
  // Freeing the active sheet makes the next one (Gamma, now index 1) active and visible, with no
  // events.
  Sheets[1]->Free();
  Sheets.erase(Sheets.begin() + 1);
  EXPECT_EQ(Pages->GetPageCount(), 2);
  EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
  EXPECT_EQ(Pages->GetTabIndex(), 1);
  EXPECT_TRUE(Sheets[1]->GetVisible());
  // The active page's tab index falls from 1 to 0 as the sheet before it leaves.
  Sheets[0]->SetPageControl(nullptr); // not the active one: nothing moves
  EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
  EXPECT_EQ(Pages->GetTabIndex(), 0);
  EXPECT_EQ(Sheets[0]->GetParent(), nullptr);
  Sheets[1]->Free();
  Sheets.pop_back();
  EXPECT_EQ(Pages->GetActivePage(), nullptr);
  EXPECT_EQ(Pages->GetTabIndex(), -1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(PageControl, PagesMayBeReordered) {
  Sheets[2]->SetPageIndex(0);
  EXPECT_EQ(Pages->GetPage(0), Sheets[2]);
  EXPECT_EQ(Pages->GetPage(1), Sheets[0]);
  EXPECT_EQ(Sheets[0]->GetPageIndex(), 1);
  // Only indexes 0 to 2 exist.
  EXPECT_THROW(Pages->GetPage(3), EListError);
}

TEST_F(PageControl, OwnerDrawnTabsAreDrawnByOnDrawTab) {
  Pages->SetOwnerDraw(true);
  Pages->SetActivePage(Sheets[1]);
  Form->Show();
  std::vector<std::string> Drawn;
  // Set after Show so that only the paint from grab below is logged.
  Pages->OnDrawTab = [&](TCustomTabControl* Control, int TabIndex, const TRect& R, bool Active) {
    EXPECT_EQ(Control, Pages);
    Drawn.push_back(std::to_string(TabIndex) + (Active ? " active" : ""));
    const TRect Tab = Pages->TabRect(TabIndex);
    // The rectangle handed to OnDrawTab may reach up to 2 pixels past TabRect on either side.
    EXPECT_GE(R.Left, Tab.Left - 2);
    EXPECT_LE(R.Right, Tab.Right + 2);
    EXPECT_GT(R.Width(), 0);
    EXPECT_GT(R.Height(), 0);
  };
  // grab paints the widget. The active tab is drawn last, hence 0, 2, 1.
  WidgetOf(Pages)->grab();
  EXPECT_EQ(Drawn, (std::vector<std::string>{"0", "2", "1 active"}));
}

// A page with a least room lays its controls out in it where the page is
// smaller, and scrolls over them; larger, it stretches them as any page.
TEST_F(PageControl, APageSmallerThanItsLeastRoomScrollsOverItsControls) {
  Form->Show();
  Pages->SetActivePage(Sheets[0]);
  TTabSheet* Sheet = Sheets[0];
  ASSERT_EQ(Sheet->GetBoundsRect(), Bounds(4, 24, 292, 172));
  // The least room is exactly the page's current area, so the fourth case below has no bars.
  Sheet->SetMinContentSize(292, 172);
  // The edit stretches with the page; a field at the page's bottom follows it.
  Edits[0]->SetAnchors({akLeft, akTop, akRight, akBottom});
  auto* Bottom = new TEdit(Form.get());
  Bottom->SetBounds(8, 140, 100, 21);
  Bottom->SetParent(Sheet);
  Bottom->SetAnchors({akLeft, akBottom});
  // The sheet's widget is taken to be a QScrollArea; its inner widget carries the controls.
  QScrollArea* Area = static_cast<QScrollArea*>(WidgetOf(Sheet));
  // Scrolling upright, the page lays its controls out beside the bar: the
  // bar takes its room out of the least width.
  const int Upright = Area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Area);
  const struct {
    TRect PagesBounds;
    TRect Room;
    bool Bars;
    TRect Edit;
    int BottomTop;
  } Cases[] = {
      {Bounds(10, 10, 200, 100), Rect(0, 0, 292 - Upright, 172), true,
       Bounds(8, 8, 100 - Upright, 50), 140},
      {Bounds(10, 10, 200, 300),
       Rect(0, 0, 292, 272 - Area->horizontalScrollBar()->sizeHint().height()), true,
       Bounds(8, 8, 100, 150 - Area->horizontalScrollBar()->sizeHint().height()),
       240 - Area->horizontalScrollBar()->sizeHint().height()},
      {Bounds(10, 10, 400, 300), Rect(0, 0, 392, 272), false, Bounds(8, 8, 200, 150), 240},
      {Bounds(10, 10, 300, 200), Rect(0, 0, 292, 172), false, Bounds(8, 8, 100, 50), 140},
      // As wide as its least width and lower: it scrolls upright only, its
      // controls' right edges beside the bar, not under it.
      {Bounds(10, 10, 300, 150), Rect(0, 0, 292 - Upright, 172), false,
       Bounds(8, 8, 100 - Upright, 50), 140},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.PagesBounds.Height());
    Pages->SetBoundsRect(Case.PagesBounds);
    // Lets the layout settle before the checks.
    App->ProcessMessages();
    EXPECT_EQ(Sheet->GetClientRect(), Case.Room);
    EXPECT_EQ(Area->widget()->size(), QSize(Case.Room.Width(), Case.Room.Height()));
    EXPECT_EQ(Area->horizontalScrollBar()->isVisible(), Case.Bars);
    EXPECT_EQ(Edits[0]->GetBoundsRect(), Case.Edit);
    EXPECT_EQ(Bottom->GetTop(), Case.BottomTop);
  }
  // Smaller again: the field at the bottom is out of sight until it takes
  // the focus.
  Pages->SetBounds(10, 10, 200, 100);
  App->ProcessMessages();
  // Resizing leaves the view at the top-left.
  EXPECT_EQ(Sheet->GetScrollPosition(), (TPoint{0, 0}));
  Bottom->SetFocus();
  App->ProcessMessages();
  // The part in view, in the inner widget's coordinates: the scroll position and the viewport's
  // size. The field's geometry is in the same coordinates.
  const QRect Seen(QPoint(Sheet->GetScrollPosition().X, Sheet->GetScrollPosition().Y),
                   Area->viewport()->size());
  EXPECT_TRUE(Seen.contains(WidgetOf(Bottom)->geometry()))
      << "the focused field is not scrolled into sight";
}
