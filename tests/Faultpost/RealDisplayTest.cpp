// The reporter's window on a real X server, driven by the keyboard alone:
// the keys come from the X server (xdotool's test input), and what the
// window shows is read back from the server; under a window manager, what
// the window asks of it. Skipped where Xvfb or xdotool is not installed
// (and openbox or xprop, where they are needed).
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Faultpost/ReporterWindowFixture.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/WindowManagerRequests.h"
#include "tests/support/XWindows.h"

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

// The lines that name the report's file and the newer ones passed over
// show whole, wrapped at the error box's width with the reason at their
// end; the error's own lines keep their breaks, a long one past the box.
TEST_F(ReporterOnARealDisplay, TheLinesThatNameTheFilesShowWholeAboveTheErrorsOwnLines) {
  const std::string Folder = MData + "/Calmora/Faultpost/";
  Faultpost::SetReportToShow(
      Faultpost::GetParamsFileName(),
      {"Can't read file '" + Folder +
           "Faultpost-48213-9f0c1e2a.msg': It is a named pipe (FIFO), not a regular file.",
       "Can't read file '" + Folder + "Faultpost-48100-a4e1.msg': It is empty."});
  Faultpost::TParams Params = SampleReport();
  std::string Long = "Index out of range:";
  while (Long.size() < 200)
    Long += " and on";
  Params.SetMessage("Invariant test failed: Index>=0\n" + Long + "\n");
  Open(Params);
  ASSERT_TRUE(BecomesActive(ClassLib::WidgetOf(MForm)));
  auto* Edit = static_cast<QTextEdit*>(ClassLib::WidgetOf(MForm->ErrorMessageEdit));
  Edit->document()->documentLayout()->documentSize();
  const qreal Width = Edit->viewport()->width();
  // Each line of the text, as the box lays it out: its rows, the widest.
  struct TLaidOut {
    std::string Text;
    int Rows;
    qreal Widest;
  };
  std::vector<TLaidOut> Lines;
  for (QTextBlock Block = Edit->document()->begin(); Block.isValid(); Block = Block.next()) {
    TLaidOut Line{Block.text().toStdString(), Block.layout()->lineCount(), 0};
    for (int Row = 0; Row < Line.Rows; ++Row)
      Line.Widest = std::max(Line.Widest, Block.layout()->lineAt(Row).naturalTextWidth());
    Lines.push_back(Line);
  }
  ASSERT_EQ(Lines.size(), 7u);
  for (std::size_t Index = 0; Index < 3; ++Index) {
    SCOPED_TRACE(Lines[Index].Text);
    EXPECT_GT(Lines[Index].Rows, 1) << "a line that names a file is no longer than the box";
    EXPECT_LE(Lines[Index].Widest, Width);
  }
  EXPECT_EQ(Lines[5].Text, Long);
  EXPECT_EQ(Lines[5].Rows, 1);
  EXPECT_GT(Lines[5].Widest, Width);
}

// The window under a window manager (openbox), which draws a minimise and
// a maximise button on every window but a menu or a tool bar, whatever the
// window's motif hints ask for: openbox 3.6 lets them take away none of its
// buttons.
class ReporterUnderAWindowManager : public ReporterOnARealDisplay {
protected:
  void SetUp() override {
    if (!TestSupport::HasXWindowTools())
      GTEST_SKIP() << "no programs that read window properties (xprop, xwininfo) are installed";
    SetUpUnderAWindowManager("openbox");
  }

  unsigned long XWindow() const {
    return static_cast<unsigned long>(ClassLib::WidgetOf(MForm)->winId());
  }
};

// The window, of a fixed size, tells the window manager that it is a dialog
// and asks for a title bar with the close button alone: it offers closing,
// neither minimising nor maximising. Of what the manager then lets the user
// do, closing stays and maximising goes.
TEST_F(ReporterUnderAWindowManager, TheWindowAsksForATitleBarWithTheCloseButtonAlone) {
  OpenOnTheDisplay();
  const std::vector<std::string> Types =
      TestSupport::XPropertyAtoms("_NET_WM_WINDOW_TYPE", XWindow());
  ASSERT_FALSE(Types.empty());
  EXPECT_EQ(Types.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
  const TestSupport::TMotifOffers Offers = TestSupport::MotifOffers(XWindow());
  EXPECT_TRUE(Offers.Found) << "no motif hints";
  EXPECT_FALSE(Offers.Minimise);
  EXPECT_FALSE(Offers.Maximise);
  EXPECT_TRUE(Offers.Close);
  EXPECT_TRUE(Offers.Title);
  const QSize Size = ClassLib::WidgetOf(MForm)->size();
  EXPECT_EQ(TestSupport::SizeLimits(XWindow()), std::make_pair(Size, Size));
  std::vector<std::string> Allowed;
  ASSERT_TRUE(WaitFor([&] {
    Allowed = TestSupport::XPropertyAtoms("_NET_WM_ALLOWED_ACTIONS", XWindow());
    return !Allowed.empty();
  })) << "the window manager allows nothing";
  const auto AllowedAction = [&](const std::string& Action) {
    return std::find(Allowed.begin(), Allowed.end(), "_NET_WM_ACTION_" + Action) != Allowed.end();
  };
  EXPECT_TRUE(AllowedAction("CLOSE"));
  EXPECT_FALSE(AllowedAction("MAXIMIZE_HORZ"));
  EXPECT_FALSE(AllowedAction("MAXIMIZE_VERT"));
}

// The window is the program's only one. Minimised by the window manager all
// the same, it comes back at once and takes the keys again; asked to
// maximise, it keeps its size and is not maximised. Where it comes back is
// the window manager's placement (openbox at times places it anew).
TEST_F(ReporterUnderAWindowManager, MinimisedAllTheSameTheWindowComesBackWithTheKeyboard) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  QWidget* Window = ClassLib::WidgetOf(&Form);
  ASSERT_TRUE(WaitFor([&] { return Window->windowHandle()->frameMargins().top() > 0; }));
  const QRect Before = TestSupport::ServerFrame(XWindow());
  ASSERT_TRUE(TestSupport::AskToMaximise(MServer.GetDisplay(), XWindow()));
  ASSERT_TRUE(MinimiseByTheWindowManager(Window)) << "the window manager did not minimise it";
  EXPECT_TRUE(ComesBackWithTheKeyboard(Window)) << "the window stayed minimised";
  EXPECT_EQ(TestSupport::ServerFrame(XWindow()).size(), Before.size());
  EXPECT_EQ(TestSupport::XProperty("_NET_WM_STATE", XWindow()).find("MAXIMIZED"),
            std::string::npos);
  Type({"Escape"});
  EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); }));
  EXPECT_FALSE(Reported());
}

} // namespace

namespace {

// Under openbox, which frames the window and gives it the keyboard.
class ReporterUnderOpenbox : public TestSupport::TRealDisplayTest<TReporterWindowTest> {
protected:
  void SetUp() override { SetUpUnderAWindowManager("openbox"); }

  Faultpost::TMainForm& OpenOnTheDisplay() {
    Faultpost::TMainForm& Form = Open();
    EXPECT_TRUE(BecomesActive(ClassLib::WidgetOf(&Form))) << "the window did not become active";
    return Form;
  }

  // Enter typed at the server, with the caret in Text: Report's.
  void ExpectEnterReports(Faultpost::TMainForm& Form, ClassLib::TRichEdit* Text) {
    ASSERT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Text; }));
    Type({"Return"});
    EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); })) << "Enter did not report";
    EXPECT_TRUE(Reported());
  }
};

TEST_F(ReporterUnderOpenbox, EnterInTheInformationTextReports) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  Type({"Tab", "Tab"});
  ExpectEnterReports(Form, Form.InfoEdit);
}

TEST_F(ReporterUnderOpenbox, EnterAfterAClickIntoTheErrorTextReports) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  QWidget* Text = ClassLib::WidgetOf(Form.ErrorMessageEdit);
  const QPoint At = Text->mapToGlobal(QPoint(20, 20)) * Text->devicePixelRatioF();
  ASSERT_EQ(TestSupport::RunProgram(MXdotool, {"mousemove", "--sync", std::to_string(At.x()),
                                               std::to_string(At.y()), "click", "1"}),
            0);
  ExpectEnterReports(Form, Form.ErrorMessageEdit);
}

TEST_F(ReporterUnderOpenbox, EscInTheInformationTextCloses) {
  Faultpost::TMainForm& Form = OpenOnTheDisplay();
  Type({"Tab", "Tab"});
  ASSERT_TRUE(WaitFor([&] { return Form.GetActiveControl() == Form.InfoEdit; }));
  Type({"Escape"});
  EXPECT_TRUE(WaitFor([&] { return App->GetTerminated(); }));
  EXPECT_FALSE(Reported());
}

} // namespace
