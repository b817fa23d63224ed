// Forms on a real X server (Xvfb), under a window manager (openbox) where
// the window manager decides: modal forms stay above the window that they
// block, and a size that the window system forces on a form keeps to its
// constraints. Skipped where Xvfb, xdotool, xprop or the window manager is
// not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;
using TestSupport::TResourceForm;

namespace {

// The X window of a form: the one that the window manager frames.
unsigned long XWindowOf(TCustomForm* Form) {
  return static_cast<unsigned long>(WidgetOf(Form)->winId());
}

// What xprop tells of Property (of the window Window, else of the root
// window) as numbers: window ids and the like.
std::vector<unsigned long> XPropertyNumbers(const std::string& Property, unsigned long Window = 0) {
  std::string Command = TestSupport::FindProgram("xprop");
  Command += Window != 0 ? " -id " + std::to_string(Window) : std::string(" -root");
  Command += " " + Property + " 2>/dev/null";
  std::vector<unsigned long> Numbers;
  FILE* Pipe = popen(Command.c_str(), "r");
  if (Pipe == nullptr)
    return Numbers;
  std::string Output;
  char Buffer[256];
  while (std::fgets(Buffer, sizeof Buffer, Pipe) != nullptr)
    Output += Buffer;
  pclose(Pipe);
  // "NAME(TYPE): window id # 0x200003, 0x200007" or "NAME(TYPE) = 0x..., 0x..."
  const std::size_t Start = Output.find_first_of("#=");
  if (Start == std::string::npos)
    return Numbers;
  std::istringstream Values(Output.substr(Start + 1));
  std::string Value;
  while (std::getline(Values, Value, ','))
    if (Value.find("0x") != std::string::npos)
      Numbers.push_back(std::stoul(Value, nullptr, 16));
  return Numbers;
}

// The smallest width that a window took.
class TSizes : public QObject {
public:
  int Smallest = 1 << 30;

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Resize)
      Smallest = std::min(Smallest, static_cast<QResizeEvent*>(Event)->size().width());
    return false;
  }
};

// Counts the paintings of a window.
class TPaintCounter : public QObject {
public:
  TPaintCounter(QWidget* Window, int& Count) : MWindow(Window), MCount(Count) {
    Window->installEventFilter(this);
  }
  ~TPaintCounter() override { MWindow->removeEventFilter(this); }

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      ++MCount;
    return false;
  }

private:
  QWidget* MWindow;
  int& MCount;
};

class FormsUnderAWindowManager : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  void SetUp() override {
    if (TestSupport::FindProgram("xprop").empty())
      GTEST_SKIP() << "no program that reads window properties (xprop) is installed";
    SetUpUnderAWindowManager("openbox");
    if (IsSkipped() || HasFatalFailure())
      return;
    App->CreateForm(Main);
    Main->SetName("MainForm");
    Main->SetBounds(20, 20, 500, 400);
    Main->Show();
    ASSERT_TRUE(BecomesActive(WidgetOf(Main)));
  }
  void TearDown() override {
    Large.reset();
    if (App)
      TGuiTest::TearDown();
  }

  // Shows a form designed as the main window is (777 x 865, at least
  // 650 x 750, centred) and gives its window.
  QWidget* ShowLarge() {
    Large.reset(new TResourceForm(nullptr));
    Large->SetName("Large");
    Large->SetPosition(poScreenCenter);
    Large->GetConstraints()->SetMinWidth(650);
    Large->GetConstraints()->SetMinHeight(750);
    Large->SetBounds(0, 0, 777, 865);
    Large->Show();
    return WidgetOf(Large.get());
  }

  TResourceForm* Main = nullptr;
  TOwned<TResourceForm> Large;
};

// Whatever its border, a modal form is transient for the window that it
// blocks (WM_TRANSIENT_FOR), which is what makes a window manager keep it
// above that window.
TEST_F(FormsUnderAWindowManager, EveryModalFormIsTransientForTheWindowItBlocks) {
  const TFormBorderStyle Styles[] = {bsSizeable, bsSingle, bsDialog};
  for (const TFormBorderStyle Style : Styles) {
    SCOPED_TRACE("border style " + std::to_string(static_cast<int>(Style)));
    TOwned<TResourceForm> Dialog(new TResourceForm(nullptr));
    Dialog->SetName("Dialog");
    Dialog->SetBorderStyle(Style);
    Dialog->SetBounds(60, 60, 300, 200);
    std::vector<unsigned long> Transient;
    Modals->Expect("Dialog", [&](TCustomForm& Form) {
      EXPECT_TRUE(BecomesActive(WidgetOf(&Form)));
      Transient = XPropertyNumbers("WM_TRANSIENT_FOR", XWindowOf(&Form));
      Form.SetModalResult(mrOk);
    });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    EXPECT_EQ(Transient, std::vector<unsigned long>{XWindowOf(Main)});
    // Ended, it is the window it was: shown again, it belongs to no window.
    EXPECT_EQ(Dialog->GetBorderStyle(), Style);
    Dialog->Show();
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(Dialog.get())->windowHandle()->isExposed(); }));
    EXPECT_EQ(XPropertyNumbers("WM_TRANSIENT_FOR", XWindowOf(Dialog.get())).size(),
              Style == bsDialog ? 1u : 0u);
    Dialog.reset();
    Main->Show(); // active again, the next dialog's owner
    ASSERT_TRUE(BecomesActive(WidgetOf(Main)));
  }
}

// The window system forces a size below the form's smallest: the form takes
// its smallest size again.
TEST_F(FormsUnderAWindowManager, ASizeForcedBelowTheConstraintsIsUndone) {
  Main->GetConstraints()->SetMinWidth(400);
  Main->GetConstraints()->SetMinHeight(300);
  QWidget* Window = WidgetOf(Main);
  TSizes Sizes;
  Window->installEventFilter(&Sizes);
  // Past the limits that the form gave the window: as a window manager that
  // ignores them, or a program sizing the window, does.
  Window->setMinimumSize(0, 0);
  // The window manager applies the form's limits until it has read the new
  // ones, which reach it when Qt next speaks to the server: the size is
  // forced again until it takes.
  bool Forced = false;
  for (int Attempt = 0; Attempt < 10 && !Forced; ++Attempt) {
    App->ProcessMessages();
    ASSERT_EQ(TestSupport::RunProgram(
                  MXdotool, {"windowsize", std::to_string(XWindowOf(Main)), "150", "100"}),
              0);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!(Forced = Sizes.Smallest < 300) && std::chrono::steady_clock::now() < Deadline) {
      App->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_TRUE(Forced) << "the size was not forced";
  EXPECT_TRUE(WaitFor([&] { return Window->frameGeometry().width() >= 400; }));
  App->ProcessMessages();
  EXPECT_GE(Main->GetWidth(), 400);
  EXPECT_GE(Main->GetHeight(), 300);
  EXPECT_GE(Window->frameGeometry().height(), 300);
}

// The screen's work area as the window system gives it.
QRect WorkArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// A window designed larger than the screen (the main window: 777 x 865, at
// least 650 x 750, centred) starts inside the work area, its title bar on
// the screen, once the window manager has framed it.
TEST_F(FormsUnderAWindowManager, AWindowLargerThanTheScreenStartsInsideTheWorkArea) {
  QWidget* Window = ShowLarge();
  ASSERT_TRUE(WaitFor([&] {
    return Window->windowHandle()->isExposed() && Window->windowHandle()->frameMargins().top() > 0;
  }));
  WaitFor([&] { return WorkArea().contains(Window->frameGeometry()); });
  const QRect Frame = Window->frameGeometry();
  EXPECT_TRUE(WorkArea().contains(Frame)) << Frame.x() << ", " << Frame.y() << ", " << Frame.width()
                                          << " x " << Frame.height() << " outside the work area";
  EXPECT_GE(Frame.top(), WorkArea().top()) << "the title bar is above the screen";
  EXPECT_GT(Window->height(), 0);
}

// A message box belongs to the program's window, not to a window shown
// beside it while work runs (the progress form), and is centred on it.
TEST_F(FormsUnderAWindowManager, AMessageBoxIsCentredOnTheWindowItBelongsTo) {
  TOwned<TResourceForm> Busy(new TResourceForm(nullptr));
  Busy->SetName("Busy");
  Busy->SetBorderStyle(bsDialog);
  Busy->SetBounds(560, 420, 200, 100);
  Busy->Show();
  ASSERT_TRUE(BecomesActive(WidgetOf(Busy.get())));
  EXPECT_EQ(MessageBoxOwner(), Main);
  QRect Shown;
  QTimer::singleShot(0, [&] {
    QWidget* Box = nullptr;
    WaitFor([&] {
      Box = QApplication::activeModalWidget();
      return Box != nullptr && Box->windowHandle() != nullptr && Box->windowHandle()->isExposed() &&
             Box->windowHandle()->frameMargins().top() > 0;
    });
    if (Box == nullptr)
      return;
    // Placed once its frame is known: the first time the manager tells it.
    const QPoint Middle = WidgetOf(Main)->frameGeometry().center();
    WaitFor([&] {
      const QPoint Off = Box->frameGeometry().center() - Middle;
      return std::abs(Off.x()) <= 1 && std::abs(Off.y()) <= 1;
    });
    Shown = Box->frameGeometry();
    Type({"Return"});
  });
  TQtMessageBoxes Boxes;
  Boxes.MessageBox(Utils::MakeMessageBoxRequest(
      "Not enough disk space to perform the operation, free some space and try again.",
      "Operation failed", Utils::MB_OK | Utils::MB_ICONWARNING));
  ASSERT_FALSE(Shown.isNull()) << "the box did not show";
  const QPoint Middle = WidgetOf(Main)->frameGeometry().center();
  EXPECT_LE(std::abs(Shown.center().x() - Middle.x()), 1) << "box at " << Shown.x();
  EXPECT_LE(std::abs(Shown.center().y() - Middle.y()), 1)
      << "box at " << Shown.y() << ", " << Shown.height() << " high; window's middle "
      << Middle.y();
}

// While long work only lets the windows paint, they are painted, and the
// keys typed and the window manager's close asked for meanwhile wait: the
// keys reach the window afterwards.
TEST_F(FormsUnderAWindowManager, WhileWorkHoldsTheInputTheWindowsArePaintedOnly) {
  TEdit* Edit = Create<TEdit>(Main, "Edit", Main);
  Edit->SetBounds(10, 10, 200, 24);
  Edit->SetText("");
  Main->FocusControl(Edit);
  bool Closed = false;
  Main->OnClose = [&](TObject*, TCloseAction& Action) {
    Closed = true;
    Action = caNone;
  };
  ASSERT_TRUE(WaitFor([&] { return Edit->Focused(); }));
  int Painted = 0;
  TPaintCounter Counter(WidgetOf(Main), Painted);
  Type({"a", "b", "alt+F4"});
  WidgetOf(Main)->update();
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < Until) {
    App->ProcessPaintMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(Painted, 0) << "nothing was painted";
  EXPECT_EQ(Edit->GetText(), "") << "the keys came through";
  EXPECT_FALSE(Closed);
  EXPECT_TRUE(WaitFor([&] { return Edit->GetText() == "ab"; })) << "the keys were lost";
}

// A form that only reports work shows without taking the keyboard: the keys
// typed while it shows wait for the window they were typed at and reach it
// once the work is done.
TEST_F(FormsUnderAWindowManager, AFormShownWithoutActivatingLeavesTheKeysWithTheWindow) {
  TEdit* Edit = Create<TEdit>(Main, "Edit", Main);
  Edit->SetBounds(10, 10, 200, 24);
  Edit->SetText("");
  Main->FocusControl(Edit);
  ASSERT_TRUE(WaitFor([&] { return Edit->Focused(); }));
  TOwned<TResourceForm> Report(new TResourceForm(nullptr));
  Report->SetBorderStyle(bsDialog);
  Report->SetColor(clRed);
  Report->SetActivatesOnShow(false);
  Report->SetBounds(100, 100, 200, 80);
  Report->Show();
  const auto MainWindow = static_cast<unsigned long>(WidgetOf(Main)->winId());
  // Long enough for the window manager to have given the new window the
  // keyboard, as it does to an ordinary one.
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < Until) {
    App->ProcessPaintMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WidgetOf(Report.get())->isVisible());
  EXPECT_EQ(ServerFocus(), MainWindow);
  // It still shows above the window it lies on.
  EXPECT_GT(ShareInColour(OnScreen(WidgetOf(Report.get())), Qt::red), 0.5);
  Type({"a", "b"});
  const auto Work = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < Work) {
    App->ProcessPaintMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Report->Hide();
  EXPECT_TRUE(WaitFor([&] { return Edit->GetText() == "ab"; }))
      << "the keys were lost: \"" << Edit->GetText() << "\"";
  EXPECT_EQ(Screen->GetActiveForm(), Main);
  EXPECT_EQ(ServerFocus(), MainWindow);
}

// At a scale factor of 2 the screen of 800 x 600 pixels is 400 x 300 for the
// program: neither the window nor its smallest size fits, and it is made to.
class FormsScaledUnderAWindowManager : public FormsUnderAWindowManager {
protected:
  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", "2"};
};

TEST_F(FormsScaledUnderAWindowManager, AWindowAndItsSmallestSizeGiveWayToTheWorkArea) {
  QWidget* Window = ShowLarge();
  ASSERT_TRUE(WaitFor([&] {
    return Window->windowHandle()->isExposed() && Window->windowHandle()->frameMargins().top() > 0;
  }));
  ASSERT_LE(WorkArea().height(), 300);
  WaitFor([&] { return WorkArea().contains(Window->frameGeometry()); });
  const QRect Frame = Window->frameGeometry();
  EXPECT_TRUE(WorkArea().contains(Frame)) << Frame.x() << ", " << Frame.y() << ", " << Frame.width()
                                          << " x " << Frame.height() << " outside the work area";
  EXPECT_LE(Large->GetConstraints()->GetMinWidth(), WorkArea().width());
  EXPECT_LE(Large->GetConstraints()->GetMinHeight(), WorkArea().height());
}

} // namespace

namespace {

using FormsOnARealDisplay = TestSupport::TRealDisplayTest<TestSupport::TGuiTest>;

// A dialog kept between uses (the search dialog) takes the keyboard at every
// showing, not only the first: Esc typed at the X server ends it each time.
TEST_F(FormsOnARealDisplay, AModalFormShownAgainTakesTheKeyboardAgain) {
  TOwned<TResourceForm> Dialog(new TResourceForm(nullptr));
  Dialog->SetName("Dialog");
  Dialog->SetBorderStyle(bsDialog);
  Dialog->SetBounds(60, 60, 300, 200);
  TButton* Cancel = Create<TButton>(Dialog.get(), "CancelBtn", Dialog.get());
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  for (int Showing = 1; Showing <= 3; ++Showing) {
    SCOPED_TRACE("showing " + std::to_string(Showing));
    Modals->Expect("Dialog", [&](TCustomForm& Form) {
      ASSERT_TRUE(BecomesActive(WidgetOf(&Form)));
      Type({"Escape"});
      if (!WaitFor([&] { return Form.GetModalResult() != mrNone; })) {
        ADD_FAILURE() << "Esc did not reach the dialog";
        Form.SetModalResult(mrAbort);
      }
    });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
  }
}

// Shown and updated, a form is on the screen before the message loop runs
// again: the splash picture and the progress window are drawn so before
// work that holds the loop up.
TEST_F(FormsOnARealDisplay, AnUpdatedFormIsDrawnBeforeTheMessageLoopRuns) {
  TOwned<TResourceForm> Form(new TResourceForm(nullptr));
  Form->SetName("Busy");
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(40, 40, 200, 100);
  Form->SetColor(clRed);
  Form->Show();
  Form->Update();
  QWidget* Window = WidgetOf(Form.get());
  const QImage Picture = Window->screen()->grabWindow(Window->winId()).toImage();
  ASSERT_FALSE(Picture.isNull());
  EXPECT_EQ(Picture.pixelColor(Picture.width() / 2, Picture.height() / 2), QColor(Qt::red));
}

} // namespace

namespace {

// Designs Form as the main window is: 777 x 865 inside its frame, at least
// 650 x 750 with it, centred on the screen.
void DesignLikeTheMainWindow(TResourceForm& Form) {
  Form.SetName("Large");
  Form.SetPosition(poScreenCenter);
  Form.GetConstraints()->SetMinWidth(650);
  Form.GetConstraints()->SetMinHeight(750);
  Form.SetClientWidth(777);
  Form.SetClientHeight(865);
}

// Window with its frame, as the window system has them.
QRect Framed(const QWidget* Window) {
  return Window->geometry().marginsAdded(Window->windowHandle()->frameMargins());
}

std::string Describe(const QRect& Area) {
  return std::to_string(Area.x()) + ", " + std::to_string(Area.y()) + ", " +
         std::to_string(Area.width()) + " x " + std::to_string(Area.height());
}

struct TStartCase {
  const char* Manager;
  const char* Screen;
  const char* Scale;
};

class FormsStartingOnSmallScreens : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest>,
                                    public ::testing::WithParamInterface<TStartCase> {
protected:
  FormsStartingOnSmallScreens() : TRealDisplayTest(GetParam().Screen) {}
  void SetUp() override { SetUpUnderAWindowManager(GetParam().Manager); }

  // Lets the window system and the form settle for Time.
  void Settle(std::chrono::milliseconds Time) {
    const auto Until = std::chrono::steady_clock::now() + Time;
    while (std::chrono::steady_clock::now() < Until) {
      App->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", GetParam().Scale};
};

// A window designed larger than the screen starts wholly inside the work
// area, title bar and all, and its smallest size with the frame fits there
// too. The manager's frame reaches the program at a different moment at each
// start (at times with no move of the window to tell), so it starts several
// times.
TEST_P(FormsStartingOnSmallScreens, AWindowLargerThanTheScreenStartsWhollyOnItEveryTime) {
  const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
  for (int Start = 1; Start <= 8; ++Start) {
    SCOPED_TRACE("start " + std::to_string(Start));
    TOwned<TResourceForm> Form(new TResourceForm(nullptr));
    DesignLikeTheMainWindow(*Form);
    Form->Show();
    QWidget* Window = WidgetOf(Form.get());
    ASSERT_TRUE(WaitFor([&] {
      return Window->windowHandle()->isExposed() &&
             !Window->windowHandle()->frameMargins().isNull();
    })) << "the window was not framed";
    WaitFor([&] { return Work.contains(Framed(Window)); });
    Settle(std::chrono::milliseconds(300));
    const QRect Frame = Framed(Window);
    EXPECT_TRUE(Work.contains(Frame))
        << Describe(Frame) << " is not inside the work area " << Describe(Work);
    const QMargins Margins = Window->windowHandle()->frameMargins();
    EXPECT_LE(Window->minimumWidth() + Margins.left() + Margins.right(), Work.width());
    EXPECT_LE(Window->minimumHeight() + Margins.top() + Margins.bottom(), Work.height())
        << "the smallest size does not fit the work area";
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(Frame.x(), Frame.y(), Frame.width(), Frame.height()))
        << "the form does not know where its window is";
  }
}

INSTANTIATE_TEST_SUITE_P(ScreensAndScales, FormsStartingOnSmallScreens,
                         ::testing::Values(TStartCase{"twm", "1280x800x24", "1"},
                                           TStartCase{"twm", "1280x800x24", "1.5"},
                                           TStartCase{"openbox", "1280x800x24", "2"},
                                           TStartCase{"openbox", "1920x1080x24", "1.5"}),
                         [](const ::testing::TestParamInfo<TStartCase>& Info) {
                           std::string Name = std::string(Info.param.Manager) + "_" +
                                              Info.param.Screen + "_at_" + Info.param.Scale;
                           std::replace(Name.begin(), Name.end(), '.', '_');
                           return Name;
                         });

// Two monitors side by side on one screen of 2560 x 1024: at the left one
// of 1280 x 800, at the right the primary one of 1280 x 1024. Skipped where
// xrandr is not installed or Qt does not see the two.
class FormsOnTwoMonitors : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  FormsOnTwoMonitors() : TRealDisplayTest("2560x1024x24") {}
  void SetUp() override {
    if (MServer.GetDisplay().empty())
      GTEST_SKIP() << MServer.GetReason();
    const std::string Xrandr = TestSupport::FindProgram("xrandr");
    if (Xrandr.empty())
      GTEST_SKIP() << "no program that sets the screen's monitors (xrandr) is installed";
    if (TestSupport::FindProgram("xprop").empty())
      GTEST_SKIP() << "no program that reads window properties (xprop) is installed";
    MManager = std::make_unique<TestSupport::TWindowManager>(MServer.GetDisplay(), "openbox");
    if (!MManager->IsRunning())
      GTEST_SKIP() << MManager->GetReason();
    // The server starts anew, forgetting the monitors, when its last client
    // leaves: they are set once the manager is connected and stays.
    ASSERT_TRUE(ManagerConnected()) << "the window manager did not connect";
    ASSERT_EQ(
        TestSupport::RunProgram(Xrandr, {"--setmonitor", "Side", "1280/338x800/211+0+0", "screen"}),
        0);
    ASSERT_EQ(TestSupport::RunProgram(
                  Xrandr, {"--setmonitor", "*Main", "1280/338x1024/270+1280+0", "none"}),
              0);
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return;
    ASSERT_TRUE(MManager->WaitUntilManaging()) << MManager->GetReason();
    if (QGuiApplication::screens().size() != 2)
      GTEST_SKIP() << "Qt sees " << QGuiApplication::screens().size() << " monitors, not two";
  }

  // Waits until the window manager has said so on the root window.
  static bool ManagerConnected() {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < Deadline) {
      if (!XPropertyNumbers("_NET_SUPPORTING_WM_CHECK").empty())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

// A window centred on the screen starts on the primary monitor, wholly and
// at its designed size, which fits there: not centred on the desktop's top
// left corner, where the other monitor is.
TEST_F(FormsOnTwoMonitors, AWindowCentredOnTheScreenStartsWhollyOnThePrimaryMonitor) {
  const QScreen* Primary = QGuiApplication::primaryScreen();
  ASSERT_EQ(Primary->geometry(), QRect(1280, 0, 1280, 1024));
  TOwned<TResourceForm> Form(new TResourceForm(nullptr));
  DesignLikeTheMainWindow(*Form);
  Form->Show();
  QWidget* Window = WidgetOf(Form.get());
  ASSERT_TRUE(WaitFor([&] {
    return Window->windowHandle()->isExposed() && !Window->windowHandle()->frameMargins().isNull();
  })) << "the window was not framed";
  const QRect Work = Primary->availableGeometry();
  WaitFor([&] { return Work.contains(Framed(Window)); });
  const QRect Frame = Framed(Window);
  EXPECT_TRUE(Work.contains(Frame))
      << Describe(Frame) << " is not on the primary monitor " << Describe(Work);
  EXPECT_EQ(Window->size(), QSize(777, 865)) << "the window was made smaller";
  EXPECT_LE(std::abs(Frame.center().x() - Work.center().x()), 1) << "not centred on the monitor";
}

} // namespace
