/*
 * Tests the extended page control: how the TabsVisible and BorderVisible switches place the page
 * area, how single tabs are drawn, the indicator and custom-draw events, and the pressed look of a
 * held tab. The fixture builds a 300 by 200 control on the form with two sheets, the first active.
 * `Draw` renders one tab onto an off-screen image by pointing the control's canvas at a temporary
 * painter and calling the exposed `DrawTab`. The `Box` helpers return the bounding rectangle of
 * matching pixels, so tests can measure where the dot and the caption landed.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

#include "Controls/PageControlEx.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

// Lets the test draw single tabs.
class TTestPageControl : public TPageControlEx {
public:
  using TPageControlEx::DrawTab;
  using TPageControlEx::TPageControlEx;
};

class PageControlEx : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Pages = new TTestPageControl(Form.get());
    Pages->SetBounds(0, 0, 300, 200);
    Pages->SetParent(Form.get());
    // The form owns each sheet, and `SetPageControl` adds it as the next tab, so an index into
    // Sheets matches the tab index.
    for (const char* Caption : {"First", "Second"}) {
      auto* Sheet = new TTabSheet(Form.get());
      Sheet->SetCaption(Caption);
      Sheet->SetPageControl(Pages);
      Sheets.push_back(Sheet);
    }
    Pages->SetActivePage(Sheets[0]);
  }
  void TearDown() override {
    // The pressed-tab test sets buttons and the cursor, so they are reset before the form is torn
    // down.
    Testing::ResetMouse();
    TFormTest::TearDown();
  }

  // One tab drawn on a white image of the control's size.
  QImage Draw(int TabIndex, const TRect& R, bool Active) {
    // The image is as wide as the control but only 40 tall, which is enough for a tab strip.
    QImage Image(300, 40, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    TCanvas* Canvas = Pages->GetCanvas();
    // The canvas draws through this painter only while the tab is drawn. It is set back to null
    // before the painter goes out of scope, so the canvas keeps no pointer to a destroyed painter.
    Canvas->SetPainter(&Painter);
    // A solid brush and black text make the caption's pixels dark, which `TextBox` relies on.
    Canvas->GetBrush()->Style = bsSolid;
    Canvas->GetFont()->Assign(*Pages->GetFont());
    Canvas->GetFont()->SetColor(clBlack);
    Pages->DrawTab(TabIndex, R, Active);
    Canvas->SetPainter(nullptr);
    return Image;
  }
  // The box of the pixels of one colour.
  static QRect Box(const QImage& Image, QRgb Color) {
    return Box(Image, [Color](QRgb Pixel) { return Pixel == Color; });
  }
  // The box of the caption's pixels: dark in every channel.
  static QRect TextBox(const QImage& Image) {
    // All three channels must be below 100, so the button face, the highlight and the white
    // background are left out.
    return Box(Image, [](QRgb P) { return qRed(P) < 100 && qGreen(P) < 100 && qBlue(P) < 100; });
  }
  template <class F> static QRect Box(const QImage& Image, F Takes) {
    // A default QRect is null, and uniting a null rect with a pixel gives that pixel. The result
    // therefore stays null when nothing matches, which tests check with isNull.
    QRect Result;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        if (Takes(Image.pixel(X, Y)))
          Result |= QRect(X, Y, 1, 1);
    return Result;
  }
  // Turns a colour constant into the form that QImage::pixel returns, so the two compare directly.
  static QRgb Rgb(TColor Color) { return ToQColor(Color).rgb(); }

  TTestPageControl* Pages = nullptr;
  std::vector<TTabSheet*> Sheets;
};

} // namespace

TEST_F(PageControlEx, TheSwitchesSetThePageArea) {
  const struct {
    bool TabsVisible, BorderVisible;
    TRect Area;
    TRect FromPageArea; // the other way: the client area for a page area
  } Cases[] = {
      {true, true, Rect(4, 24, 296, 196), Rect(-4, -24, 304, 204)},
      {true, false, Rect(0, 20, 300, 200), Rect(0, -28, 300, 200)},
      {false, false, Rect(0, -2, 300, 200), Rect(0, -2, 300, 200)},
  };
  // With tabs and border the page is inset 4 pixels on three sides and starts at 24. With tabs
  // only it starts at 20. With no tabs it starts at -2, two pixels above the control.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.TabsVisible << Case.BorderVisible);
    Pages->SetTabsVisible(Case.TabsVisible);
    Pages->SetBorderVisible(Case.BorderVisible);
    EXPECT_EQ(Pages->GetDisplayRect(), Case.Area);
    // The active sheet's bounds follow the display rect at once, with no separate relayout call.
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), Case.Area);
    // Either way of converting is changed alike.
    TRect Back = Pages->GetClientRect();
    // WParam 1 asks for the reverse conversion, from a page area to a client area. The rect is
    // passed by address and changed in place.
    Pages->Perform(TCM_ADJUSTRECT, 1, reinterpret_cast<std::intptr_t>(&Back));
    EXPECT_EQ(Back, Case.FromPageArea);
  }
}

TEST_F(PageControlEx, HidingTheTabsHidesTheBorderAndTheBorderBringsBackTheStandardArea) {
  // By default the tabs show and the border does not.
  EXPECT_TRUE(Pages->GetTabsVisible());
  EXPECT_FALSE(Pages->GetBorderVisible());
  Pages->SetBorderVisible(true);
  Pages->SetTabsVisible(false);
  EXPECT_FALSE(Pages->GetBorderVisible());
  EXPECT_EQ(Sheets[0]->GetBoundsRect(), Rect(0, -2, 300, 200));
  // Switching the border on also brings the tabs back, giving the tabs-and-border area from the
  // table above.
  Pages->SetBorderVisible(true);
  EXPECT_EQ(Sheets[0]->GetBoundsRect(), Rect(4, 24, 296, 196));
}

TEST_F(PageControlEx, WithoutTabsOrBorderAPageSetFromCodeCoversTheWholeControl) {
  Pages->SetTabsVisible(false);
  Form->Show();
  // The page is activated from code after the form is shown, and it must still take the whole
  // control.
  Pages->SetActivePage(Sheets[1]);
  EXPECT_EQ(Sheets[1]->GetBoundsRect(), Rect(0, -2, 300, 200));
  // Nothing of the control itself shows: the page covers it all.
  const QImage Shown = WidgetOf(Form.get())->grab(QRect(0, 0, 300, 200)).toImage();
  // Any pixel other than the button face would be part of the control's own frame or tabs.
  EXPECT_TRUE(Box(Shown, [](QRgb P) { return P != Rgb(clBtnFace); }).isNull());
}

TEST_F(PageControlEx, TheActiveTabHasACheckeredFace) {
  // The pattern repeats from the control's origin: face where x + y is even.
  const QImage Image = Draw(0, Rect(10, 5, 60, 25), true);
  EXPECT_EQ(Image.pixel(10, 5), Rgb(clBtnHighlight));
  EXPECT_EQ(Image.pixel(11, 5), Rgb(clBtnFace));
  EXPECT_EQ(Image.pixel(10, 6), Rgb(clBtnFace));
  EXPECT_EQ(Image.pixel(11, 6), Rgb(clBtnHighlight));
  EXPECT_EQ(Image.pixel(9, 5), qRgb(255, 255, 255));
  EXPECT_EQ(Image.pixel(60, 24), qRgb(255, 255, 255));
  // An inactive tab is plain.
  const QImage Plain = Draw(1, Rect(10, 5, 60, 25), false);
  EXPECT_EQ(Plain.pixel(11, 5), Rgb(clBtnFace));
}

TEST_F(PageControlEx, AnIndicatorDotStandsBeforeTheCaptionWhichCentresInTheRestOfTheTab) {
  std::vector<int> Asked;
  bool Indicator = false;
  // The handler always receives HasIndicator as false and decides it alone. Asked records one
  // entry per drawn tab.
  Pages->OnHasIndicator = [&](TObject* Sender, int TabIndex, bool& HasIndicator) {
    EXPECT_EQ(Sender, Pages);
    EXPECT_FALSE(HasIndicator);
    Asked.push_back(TabIndex);
    HasIndicator = Indicator;
  };
  const TRect Tab = Rect(20, 2, 120, 22);
  const QImage Without = Draw(1, Tab, false);
  Indicator = true;
  const QImage With = Draw(1, Tab, false);
  EXPECT_EQ(Asked, (std::vector<int>{1, 1}));
  EXPECT_TRUE(Box(Without, Rgb(clGreen)).isNull());
  // A dot 7 pixels across: from (left + 2, mid - 6) to (left + 9, mid + 1),
  // mid being 12.
  const QRect Dot = Box(With, Rgb(clGreen));
  // For the tab (20,2,120,22), mid is (2 + 22) / 2 = 12, so the dot spans x 22 to 28 and y 6 to
  // 12.
  EXPECT_EQ(Dot, QRect(22, 6, 7, 7));
  // The caption's centre moves half the dot's 11 pixels to the right.
  const QRect TextWithout = TextBox(Without);
  const QRect TextWith = TextBox(With);
  ASSERT_FALSE(TextWithout.isNull());
  // Adding the left and right edges gives twice the centre, so a shift of 5.5 pixels shows as 11
  // with no halves.
  const int CentreShift =
      (TextWith.left() + TextWith.right()) - (TextWithout.left() + TextWithout.right());
  EXPECT_GE(CentreShift, 10); // twice 5.5, give or take rounding
  EXPECT_LE(CentreShift, 12);
  // The caption keeps its width and only moves.
  EXPECT_LE(std::abs(TextWith.width() - TextWithout.width()), 1);
  EXPECT_GT(TextWith.left(), Dot.right());
}

TEST_F(PageControlEx, ATabHeldDownWithThePrimaryButtonLooksPressedUntilReleased) {
  Form->Show();
  const TRect Tab = Pages->TabRect(1);
  const TPoint Over = Pages->ClientToScreen({Tab.Left + 3, Tab.Top + 3});
  const QRect Normal = TextBox(Draw(1, Tab, false));
  // Pressing the button down inside tab 1 marks that tab as held. Whether it then draws pressed
  // depends on the logical primary button and on the cursor being over the tab.
  Pages->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Tab.Left + 3, Tab.Top + 3));
  Testing::SetCursorPosition(Over);
  const struct {
    const char* What;
    bool Left, Right, Swapped;
    bool Pressed;
  } Cases[] = {
      {"left held", true, false, false, true},
      {"right held", false, true, false, false},
      {"swapped, right held", false, true, true, true},
      {"swapped, left held", true, false, true, false},
  };
  for (const auto& Case : Cases) {
    // With the buttons swapped, the physical right button is the primary one, so holding only
    // right counts as held.
    Testing::SetMouseButtons(Case.Left, Case.Right, false, Case.Swapped);
    const QRect Caption = TextBox(Draw(1, Tab, false));
    // A pressed tab draws its caption one pixel right and one pixel down.
    EXPECT_EQ(Caption.topLeft(), Normal.topLeft() + (Case.Pressed ? QPoint(1, 1) : QPoint(0, 0)))
        << Case.What;
  }
  // The cursor moved off the tab.
  Testing::SetMouseButtons(true, false, false, false);
  Testing::SetCursorPosition(Pages->ClientToScreen({Tab.Right + 40, Tab.Top + 3}));
  EXPECT_EQ(TextBox(Draw(1, Tab, false)).topLeft(), Normal.topLeft());
  // Released: no longer pressed, even over the tab with the button down.
  Testing::SetCursorPosition(Over);
  // The button-up lands far from the tab yet still ends the hold.
  Pages->Perform(WM_LBUTTONUP, 0, MakeLParam(500, 500));
  EXPECT_EQ(TextBox(Draw(1, Tab, false)).topLeft(), Normal.topLeft());
}

TEST_F(PageControlEx, AnOnDrawTabHandlerDrawsInstead) {
  std::vector<std::string> Drawn;
  // A set OnDrawTab handler replaces the built-in drawing completely. It is called once with the
  // tab's index and its active flag, and no indicator dot is drawn even though OnHasIndicator
  // answers true.
  Pages->OnDrawTab = [&](TCustomTabControl* Control, int TabIndex, const TRect&, bool Active) {
    EXPECT_EQ(Control, Pages);
    Drawn.push_back(std::to_string(TabIndex) + (Active ? " active" : ""));
  };
  Pages->OnHasIndicator = [](TObject*, int, bool& HasIndicator) { HasIndicator = true; };
  const QImage Image = Draw(0, Rect(10, 5, 60, 25), true);
  EXPECT_EQ(Drawn, std::vector<std::string>{"0 active"});
  EXPECT_TRUE(Box(Image, Rgb(clGreen)).isNull());
}
