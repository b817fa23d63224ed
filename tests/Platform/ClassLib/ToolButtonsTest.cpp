/*
 * Checks speed buttons, tool buttons and tool bars. The fixture shows a form with one action whose
 * hint has a short and a long part, whose image index is 1, whose OnExecute counts Runs, and whose
 * OnUpdate enables it from CanRun. A test changes CanRun and runs idle, and the linked button
 * follows the action.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QToolButton>

#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Buttons.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
namespace Testing = ClassLib::Testing;

namespace {

class ToolButtons : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Action = new TAction(Form.get());
    Action->SetHint("Save|Saves the project");
    Action->SetImageIndex(1);
    Action->OnExecute = [this](TObject*) { ++Runs; };
    // Enabling is decided here on each idle pass, so flipping CanRun takes effect only after
    // RunIdle.
    Action->OnUpdate = [this](TObject* Sender) {
      static_cast<TAction*>(Sender)->SetEnabled(CanRun);
    };
    Form->Show();
  }
  TAction* Action = nullptr;
  int Runs = 0;
  bool CanRun = true;
};

// The glyph's bottom-left colour is its background: it is not drawn.
TEST_F(ToolButtons, ASpeedButtonsGlyphIsTransparentInItsBottomLeftColour) {
  auto* Button = new TSpeedButton(Form.get());
  Button->SetParent(Form.get());
  TBitmap Glyph;
  Glyph.SetSize(16, 16);
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 16; ++X)
      Glyph.SetPixel(X, Y, X == 8 ? clGreen : clFuchsia);
  Button->SetGlyph(&Glyph);
  const QImage Shown = static_cast<QToolButton*>(WidgetOf(Button))->icon().pixmap(16, 16).toImage();
  ASSERT_EQ(Shown.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(Shown.pixel(0, 15)), 0);
  EXPECT_EQ(qAlpha(Shown.pixel(3, 3)), 0);
  EXPECT_EQ(Shown.pixel(8, 3), QColor(0, 128, 0).rgba()) << "the picture itself stays";
}

TEST_F(ToolButtons, ASpeedButtonRunsItsActionOnlyWhileEnabled) {
  auto* Button = new TSpeedButton(Form.get());
  Button->SetParent(Form.get());
  Button->SetShowHint(true);
  Button->SetAction(Action);
  EXPECT_EQ(Button->GetHint(), "Save|Saves the project");
  // The tool tip shows only the part before '|'.
  EXPECT_EQ(WidgetOf(Button)->toolTip().toStdString(), "Save") << "the short hint";
  Testing::ClickWithMouse(Button);
  EXPECT_EQ(Runs, 1);
  CanRun = false;
  // The idle pass runs OnUpdate, which now disables the action, and the button with it.
  Testing::RunIdle();
  EXPECT_FALSE(Button->GetEnabled()) << "follows the action";
  // Neither a mouse click nor Click runs the action while it is disabled.
  Testing::ClickWithMouse(Button);
  Button->Click();
  EXPECT_EQ(Runs, 1) << "a disabled button runs nothing";
  CanRun = true;
  Testing::RunIdle();
  EXPECT_TRUE(Button->GetEnabled());
  Button->Click();
  EXPECT_EQ(Runs, 2);
  // Freeing the action clears the button's link, so a later Click has nothing to run.
  Action->Free();
  EXPECT_EQ(Button->GetAction(), nullptr);
  Button->Click(); // nothing left to run
  EXPECT_EQ(Runs, 2);
}

// A button is often the only place of its command: its tool tip ends with
// the key that the action holds at the moment, before the long hint.
TEST_F(ToolButtons, ASpeedButtonsHintNamesTheActionsShortcutWhileItHasOne) {
  auto* Button = new TSpeedButton(Form.get());
  Button->SetParent(Form.get());
  Button->SetShowHint(true);
  Button->SetAction(Action);
  struct TCase {
    TShortCut Key;
    const char* Hint;
    const char* ToolTip;
  };
  // The key text goes in parentheses after the short hint, before '|'. Shift is named before Ctrl
  // whatever the set's order, and a key of 0 leaves the hint as it was set.
  for (const TCase& Case :
       {TCase{ShortCut('I', {ssCtrl}), "Save (Ctrl+I)|Saves the project", "Save (Ctrl+I)"},
        TCase{ShortCut(VK_DELETE, {ssCtrl, ssShift}), "Save (Shift+Ctrl+Del)|Saves the project",
              "Save (Shift+Ctrl+Del)"},
        TCase{0, "Save|Saves the project", "Save"}}) {
    Action->SetShortCut(Case.Key);
    EXPECT_EQ(Button->GetHint(), Case.Hint);
    EXPECT_EQ(WidgetOf(Button)->toolTip().toStdString(), Case.ToolTip);
  }
  Action->SetHint("Add");
  Action->SetShortCut(ShortCut(VK_UP, {ssCtrl}));
  // Without a '|', the key text ends the whole hint.
  EXPECT_EQ(Button->GetHint(), "Add (Ctrl+Up)") << "a hint without a long part";
}

TEST_F(ToolButtons, AToolBarLinesUpButtonsAndSeparatorsAndShowsTheActionsPictures) {
  TImageList* Images = new TImageList(Form.get());
  Images->SetWidth(19);
  Images->SetHeight(17);
  TBitmap Strip;
  // With pictures 19 wide, the 38-wide strip gives 38 / 19 = 2 pictures. Add returns the index of
  // the first one, 0.
  Strip.SetSize(38, 17); // two pictures side by side
  EXPECT_EQ(Images->Add(&Strip), 0);
  EXPECT_EQ(Images->GetCount(), 2);
  auto* Bar = new TToolBar(Form.get());
  Bar->SetParent(Form.get());
  Bar->SetImages(Images);
  std::vector<TToolButton*> Buttons;
  for (TToolButtonStyle Style : {tbsButton, tbsSeparator, tbsButton}) {
    auto* Button = new TToolButton(Form.get());
    Button->SetStyle(Style);
    Button->SetParent(Bar);
    Buttons.push_back(Button);
  }
  Buttons[2]->SetAction(Action);
  // The buttons line up from the left: a button is 23 wide and a separator 8, so the third starts
  // at 23 + 8 = 31.
  EXPECT_EQ(Buttons[0]->GetBoundsRect(), Bounds(0, 0, 23, 22));
  EXPECT_EQ(Buttons[1]->GetBoundsRect(), Bounds(23, 0, 8, 22));
  EXPECT_EQ(Buttons[2]->GetBoundsRect(), Bounds(31, 0, 23, 22));
  // The button takes image index 1 from its action and shows that picture, while the first button
  // shows none.
  EXPECT_EQ(Buttons[2]->GetImageIndex(), 1);
  EXPECT_FALSE(static_cast<QToolButton*>(WidgetOf(Buttons[2]))->icon().isNull());
  EXPECT_TRUE(static_cast<QToolButton*>(WidgetOf(Buttons[0]))->icon().isNull());
  Testing::ClickWithMouse(Buttons[2]);
  EXPECT_EQ(Runs, 1);
  CanRun = false;
  Testing::RunIdle();
  // Once disabled by the idle pass, the tool button runs nothing either.
  Testing::ClickWithMouse(Buttons[2]);
  EXPECT_EQ(Runs, 1);
}

// The edge lines run along the top and bottom, never through the buttons'
// pictures, and a separator shows as a bar.
TEST_F(ToolButtons, EdgeLinesRunAlongTheEdgesAndASeparatorIsABar) {
  auto* Bar = new TToolBar(Form.get());
  Bar->SetParent(Form.get());
  Bar->SetBounds(0, 0, 200, 33);
  Bar->SetEdgeLines(true);
  for (TToolButtonStyle Style : {tbsButton, tbsSeparator, tbsButton}) {
    auto* Button = new TToolButton(Form.get());
    Button->SetStyle(Style);
    Button->SetParent(Bar);
  }
  const QImage Picture = WidgetOf(Bar)->grab().toImage();
  // Edge lines are drawn in the palette's Mid colour.
  const QRgb Line = WidgetOf(Bar)->palette().color(QPalette::Mid).rgb();
  const auto IsLine = [&](int X, int Y) { return Picture.pixel(X, Y) == Line; };
  // Sampled at the left end, the middle and the right end of the 200-wide bar: lines in rows 0 and
  // 31, none in row 16.
  for (int X : {0, 100, 199}) {
    EXPECT_TRUE(IsLine(X, 0)) << "top edge at " << X;
    EXPECT_TRUE(IsLine(X, 31)) << "bottom edge at " << X;
    EXPECT_FALSE(IsLine(X, 16)) << "a line through the middle at " << X;
  }
  // The separator spans 23 to 30, and its middle column is 23 + 4 - 1 = 26. Ten pixels on, column
  // 36 lies inside the third button, which starts at 31, and shows no line.
  const int Separator = 23 + 8 / 2 - 1;
  EXPECT_TRUE(IsLine(Separator, 13));
  EXPECT_FALSE(IsLine(Separator + 10, 13));
}

} // namespace
