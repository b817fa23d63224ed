// The reporter's window used by the keyboard alone.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QWidget>

#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Faultpost/ReporterWindowFixture.h"

namespace {

using namespace ReporterTest;
using ClassLib::ssShift;
using ClassLib::VK_ESCAPE;
using ClassLib::VK_RETURN;
using ClassLib::VK_TAB;
using ClassLib::WORD;

// Fixture for driving the reporter's form with keys and the mouse and checking its focus, default
// button and result.
class ReporterKeys : public TReporterWindowTest {
protected:
  void Press(WORD Key, ClassLib::TShiftState Shift = {}) {
    ClassLib::Testing::PressKey(MForm, Key, Shift);
    // Processing messages lets the key's handlers run before the caller checks anything.
    App->ProcessMessages();
  }
  QImage Picture() { return ClassLib::WidgetOf(MForm)->grab().toImage(); }
  // The default frame is the Qt push button's default state, read through the button's widget.
  static bool Framed(ClassLib::TButton* Button) {
    return static_cast<QPushButton*>(ClassLib::WidgetOf(Button))->isDefault();
  }
  // With the caret in Text, Enter writes the page, opens it and closes.
  void ExpectEnterReports(ClassLib::TRichEdit* Text) {
    ASSERT_EQ(MForm->GetActiveControl(), Text);
    EXPECT_TRUE(Framed(MForm->ReportButton));
    Press(VK_RETURN);
    EXPECT_TRUE(Reported());
    EXPECT_TRUE(App->GetTerminated());
  }
};

TEST_F(ReporterKeys, TabMovesTheFocusAndTheDefaultFrameToCloseAndEnterClosesWithoutAPage) {
  Faultpost::TMainForm& Form = Open();
  const QImage Before = Picture();
  EXPECT_TRUE(Framed(Form.ReportButton));
  Press(VK_TAB);
  EXPECT_EQ(Form.GetActiveControl(), Form.CloseButton);
  EXPECT_TRUE(Framed(Form.CloseButton));
  EXPECT_FALSE(Framed(Form.ReportButton));
  // Comparing rendered images checks that the focus change is visible on screen, not only in the
  // focus state.
  EXPECT_NE(Picture(), Before) << "the window shows where the focus went";
  Press(VK_RETURN);
  EXPECT_TRUE(App->GetTerminated());
  EXPECT_FALSE(Reported());
}

TEST_F(ReporterKeys, TabShiftTabEnterReports) {
  Faultpost::TMainForm& Form = Open();
  Press(VK_TAB);
  Press(VK_TAB, {ssShift});
  EXPECT_EQ(Form.GetActiveControl(), Form.ReportButton);
  EXPECT_TRUE(Framed(Form.ReportButton));
  EXPECT_FALSE(Framed(Form.CloseButton));
  Press(VK_RETURN);
  EXPECT_TRUE(Reported());
  EXPECT_TRUE(App->GetTerminated());
}

TEST_F(ReporterKeys, EscInTheErrorTextClosesWithoutAPage) {
  Faultpost::TMainForm& Form = Open();
  // Shift+Tab from Report reaches the error text; the default frame goes
  // back to Report.
  Press(VK_TAB, {ssShift});
  EXPECT_EQ(Form.GetActiveControl(), Form.ErrorMessageEdit);
  EXPECT_TRUE(Framed(Form.ReportButton));
  Press(VK_ESCAPE);
  EXPECT_TRUE(App->GetTerminated());
  EXPECT_FALSE(Reported());
}

TEST_F(ReporterKeys, AClickIntoTheErrorTextLeavesEscToTheCloseButton) {
  Faultpost::TMainForm& Form = Open();
  // A mouse click moves the focus just as Shift+Tab does, and Esc must still close without a page.
  ClassLib::Testing::ClickWithMouse(Form.ErrorMessageEdit);
  EXPECT_EQ(Form.GetActiveControl(), Form.ErrorMessageEdit);
  Press(VK_ESCAPE);
  EXPECT_TRUE(App->GetTerminated());
  EXPECT_FALSE(Reported());
}

// The two texts are read-only: Enter in them is Report's, however the caret
// got there, and the default frame stays on Report meanwhile.
TEST_F(ReporterKeys, EnterInTheInformationTextReachedByTabReports) {
  Faultpost::TMainForm& Form = Open();
  Press(VK_TAB);
  Press(VK_TAB);
  // Two Tabs go from Report through Close to the information text.
  ExpectEnterReports(Form.InfoEdit);
}

TEST_F(ReporterKeys, EnterInTheErrorTextReachedByShiftTabReports) {
  Faultpost::TMainForm& Form = Open();
  Press(VK_TAB, {ssShift});
  ExpectEnterReports(Form.ErrorMessageEdit);
}

TEST_F(ReporterKeys, EnterAfterAClickIntoTheErrorTextReports) {
  Faultpost::TMainForm& Form = Open();
  ClassLib::Testing::ClickWithMouse(Form.ErrorMessageEdit);
  ExpectEnterReports(Form.ErrorMessageEdit);
}

TEST_F(ReporterKeys, AltLettersPressTheButtons) {
  Faultpost::TMainForm& Form = Open();
  // Alt+R must press Report even when the focus is in the read-only error text.
  Form.ErrorMessageEdit->SetFocus();
  Press('R', {ClassLib::ssAlt});
  EXPECT_TRUE(Reported());
}

} // namespace
