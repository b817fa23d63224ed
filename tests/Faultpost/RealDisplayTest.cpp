// The reporter's window on a real X server, driven by the keyboard alone:
// the keys come from the X server (xdotool's test input), and what the
// window shows is read back from the server. Skipped where Xvfb or xdotool
// is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Faultpost/ReporterWindowFixture.h"
#include "tests/support/RealDisplay.h"

namespace {

using namespace ReporterTest;

class ReporterOnARealDisplay : public TestSupport::TRealDisplayTest<TReporterWindowTest> {
protected:
  // The window, shown and holding the X server's keyboard focus.
  Faultpost::TMainForm& OpenOnTheDisplay() {
    Faultpost::TMainForm& Form = Open();
    QWidget* Window = ClassLib::WidgetOf(&Form);
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_TRUE(BecomesActive(Window)) << "the window did not become the active one";
    return Form;
  }

  // What the X server shows of the window.
  QImage Picture() {
    QWidget* Window = ClassLib::WidgetOf(MForm);
    return Window->screen()->grabWindow(Window->winId()).toImage();
  }

  // Waits until the window shows something other than Before.
  bool PictureChangesFrom(const QImage& Before) {
    return WaitFor([&] { return Picture() != Before; });
  }
};

TEST_F(ReporterOnARealDisplay, TabShowsTheFocusOnCloseAndEnterClosesWithoutAPage) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  const QImage Before = Picture();
  ASSERT_FALSE(Before.isNull());
  Type({"Tab"});
  EXPECT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Form.CloseButton; }));
  EXPECT_TRUE(PictureChangesFrom(Before)) << "the window looks the same after Tab";
  Type({"Return"});
  EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); }));
  EXPECT_FALSE(Reported());
}

TEST_F(ReporterOnARealDisplay, TabShiftTabEnterReports) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  const QImage Before = Picture();
  Type({"Tab", "shift+Tab"});
  EXPECT_TRUE(WaitFor([&] {
    return Form.GetActiveControl() == Form.ReportButton && Picture() != Before;
  })) << "back on Report, its focus shown";
  Type({"Return"});
  EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); }));
  EXPECT_TRUE(Reported());
}

TEST_F(ReporterOnARealDisplay, EscLeavesTheErrorTextForTheCloseButton) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  Type({"shift+Tab"});
  EXPECT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Form.ErrorMessageEdit; }));
  Type({"Escape"});
  EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); }));
  EXPECT_FALSE(Reported());
}

TEST_F(ReporterOnARealDisplay, AltAndTheUnderlinedLetterReports) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  Type({"shift+Tab"}); // from the error text, where letters are not typed
  EXPECT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Form.ErrorMessageEdit; }));
  Type({"alt+r"});
  EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); }));
  EXPECT_TRUE(Reported());
}

} // namespace
