// Focus marks on a real X server (Xvfb), with keys that the server delivers
// (xdotool): a multi-line field shows the keyboard with the frame of a
// single-line edit, empty or not, editable or read-only; an empty list shows
// it too; a click in a page takes the keyboard to a tab only on the tab.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <vector>

#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Platform/ClassLib/FormOnARealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

class FocusFramesOnARealDisplay : public TestSupport::TFormOnARealDisplay {
protected:
  void SetUp() override {
    if (!MakeForm(Bounds(40, 40, 360, 300)))
      return;
    Lines = new TRichEdit(Form.get());
    Lines->SetParent(Form.get());
    Lines->SetBounds(8, 40, 160, 60);
    // A detail box, as the link dialogs have below their lists.
    Detail = new TRichEdit(Form.get());
    Detail->SetParent(Form.get());
    Detail->SetBounds(8, 110, 160, 40);
    Detail->SetReadOnly(true);
    Detail->SetColor(clBtnFace);
    Detail->SetScrollBars(ssVertical);
    Empty = new TListBox(Form.get());
    Empty->SetParent(Form.get());
    Empty->SetBounds(180, 40, 160, 110);
    Chosen = new TListBox(Form.get());
    Chosen->SetParent(Form.get());
    Chosen->SetBounds(180, 160, 160, 60);
    Chosen->GetItems()->Add("German");
    Chosen->GetItems()->Add("French");
    Chosen->SetItemIndex(0);
    Checked = new TCheckListBox(Form.get());
    Checked->SetParent(Form.get());
    Checked->SetBounds(180, 230, 160, 60);
    Checked->GetItems()->Add("German");
    Checked->SetItemIndex(0);
    ShowWithTheKeyboardInTheLine();
  }

  // The outermost line of pixels of a field on the screen: its top row, or
  // its left column.
  QImage Edge(TWinControl* Field, bool Top) {
    const QImage Shown = ScreenOf(WidgetOf(Field));
    return Top ? Shown.copy(0, 0, Shown.width(), 1) : Shown.copy(0, 0, 1, Shown.height());
  }

  // Field, which has the keyboard, shows the frame of the focused
  // single-line edit: its top edge and the top of its left edge.
  void ExpectTheEditsFrame(TWinControl* Field, const QImage& LineTop, const QImage& LineLeftTop) {
    EXPECT_TRUE(WaitFor([&] { return Edge(Field, true) == LineTop; }))
        << "the frame's top is not the focused single-line edit's";
    EXPECT_EQ(Edge(Field, false).copy(0, 0, 1, 4), LineLeftTop)
        << "the frame's corner is not the focused single-line edit's";
  }

  TRichEdit* Lines = nullptr;
  TRichEdit* Detail = nullptr;
  TListBox* Empty = nullptr;
  TListBox* Chosen = nullptr;
  TCheckListBox* Checked = nullptr;
};

TEST_F(FocusFramesOnARealDisplay, AnEmptyMultiLineFieldShowsTheKeyboardAsASingleLineEditDoes) {
  App->ProcessMessages();
  const QImage LineTop = Edge(Line, true);
  const QImage LineLeftTop = Edge(Line, false).copy(0, 0, 1, 4);
  ExpectTabWalks(std::vector<TWinControl*>{Lines, Detail});
  Type({"shift+Tab"});
  ASSERT_TRUE(WaitFor([&] { return Lines->Focused(); }));
  for (TWinControl* Field : {static_cast<TWinControl*>(Lines), static_cast<TWinControl*>(Detail)}) {
    SCOPED_TRACE(Field == Lines ? "editable" : "read-only");
    if (Field == Detail) {
      Type({"Tab"});
      ASSERT_TRUE(WaitFor([&] { return Detail->Focused(); }));
    }
    ExpectTheEditsFrame(Field, LineTop, LineLeftTop);
  }
}

// An empty list shows the keyboard too, where its first item would stand.
TEST_F(FocusFramesOnARealDisplay, AnEmptyListShowsTheKeyboard) {
  Lines->SetTabStop(false);
  Detail->SetTabStop(false);
  ExpectTabWalks(std::vector<TWinControl*>{Empty, Chosen, Checked, Line});
}

// A list shows the keyboard with the frame of a single-line edit, whether
// a row is selected or none is there: the colour of a selected row alone
// hardly changes.
TEST_F(FocusFramesOnARealDisplay, AListShowsTheKeyboardAsASingleLineEditDoes) {
  App->ProcessMessages();
  const QImage LineTop = Edge(Line, true);
  const QImage LineLeftTop = Edge(Line, false).copy(0, 0, 1, 4);
  Lines->SetTabStop(false);
  Detail->SetTabStop(false);
  for (TWinControl* List : std::vector<TWinControl*>{Empty, Chosen, Checked}) {
    SCOPED_TRACE(List == Empty ? "empty" : List == Chosen ? "a row selected" : "check list");
    const QImage Before = Edge(List, true);
    Type({"Tab"});
    ASSERT_TRUE(WaitFor([&] { return List->Focused(); }));
    ExpectTheEditsFrame(List, LineTop, LineLeftTop);
    EXPECT_NE(Before, LineTop) << "the frame shows the keyboard before it is there";
  }
}

// Pages with their tabs, and an edit beside them that holds the keyboard: a
// click on a tab gives the keyboard to the tabs, one in a page outside its
// controls leaves it where it is (a screen reader would hear the pages, which
// have no name, and the keys would go nowhere).
class PagesOnARealDisplay : public TestSupport::TFormOnARealDisplay {
protected:
  void SetUp() override {
    if (!MakeForm(Bounds(40, 40, 400, 300)))
      return;
    Pages = new TPageControl(Form.get());
    Pages->SetParent(Form.get());
    Pages->SetBounds(8, 40, 360, 220);
    for (const char* Caption : {"Alpha", "Beta"}) {
      auto* Sheet = new TTabSheet(Form.get());
      Sheet->SetCaption(Caption);
      Sheet->SetPageControl(Pages);
    }
    Pages->SetActivePageIndex(0);
    ShowWithTheKeyboardInTheLine();
    ASSERT_TRUE(WaitFor([&] { return Line->Focused(); }));
  }

  TPageControl* Pages = nullptr;
};

TEST_F(PagesOnARealDisplay, AClickInAPageLeavesTheKeyboardAndOneOnATabTakesIt) {
  // The clicks that the application has been given.
  struct TClicks : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
      Count += Event->type() == QEvent::MouseButtonRelease ? 1 : 0;
      return false;
    }
  } Clicks;
  QCoreApplication::instance()->installEventFilter(&Clicks);
  // In the page, well below the tabs.
  Mouse(Pages, 180, 150, {"click", "1"});
  ASSERT_TRUE(WaitFor([&] { return Clicks.Count > 0; }));
  App->ProcessMessages();
  EXPECT_TRUE(Line->Focused()) << "the pages took the keyboard";
  const TRect Tab = Pages->TabRect(1);
  Mouse(Pages, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2, {"click", "1"});
  EXPECT_TRUE(WaitFor([&] { return Pages->Focused(); }));
  EXPECT_EQ(Pages->GetActivePageIndex(), 1);
}

} // namespace
