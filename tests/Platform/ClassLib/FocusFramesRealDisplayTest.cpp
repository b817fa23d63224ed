// Focus marks on a real X server (Xvfb), with keys that the server delivers
// (xdotool): a multi-line field shows the keyboard with the frame of a
// single-line edit, empty or not, editable or read-only; an empty list shows
// it too. Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <vector>

#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

class FocusFramesOnARealDisplay : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  void SetUp() override {
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return;
    Form.reset(new TForm(nullptr));
    Form->SetBounds(40, 40, 360, 300);
    Line = new TEdit(Form.get());
    Line->SetParent(Form.get());
    Line->SetBounds(8, 8, 160, 21);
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
    Form->Show();
    Line->SetFocus();
    ASSERT_TRUE(BecomesActive(WidgetOf(Form.get()))) << "the window did not become the active one";
  }
  void TearDown() override {
    Form.reset();
    if (App)
      TGuiTest::TearDown();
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

  TOwned<TForm> Form;
  TEdit* Line = nullptr;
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

} // namespace
