// Forms on a real X server (Xvfb), under a window manager (openbox) where
// the window manager decides: modal forms stay above the window that they
// block, a size that the window system forces on a form keeps to its
// constraints, and a dialog is not left minimised. Skipped where Xvfb,
// xdotool, xprop or the window manager is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WindowManagerRequests.h"
#include "tests/support/XWindows.h"

using namespace ClassLib;
using TestSupport::TOwned;
using TestSupport::TResourceForm;

namespace {

// The X window of a form: the one that the window manager frames.
unsigned long XWindowOf(TCustomForm* Form) {
  return static_cast<unsigned long>(WidgetOf(Form)->winId());
}

using TestSupport::XPropertyNumbers;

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
  explicit FormsUnderAWindowManager(const std::string& Screen = "800x600x24")
      : TRealDisplayTest(Screen) {}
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

  // Shows a dialog of a fixed size with its system menu at Bounds.
  static TOwned<TResourceForm> ShowDialog(const TRect& Bounds) {
    TOwned<TResourceForm> Dialog(new TResourceForm(nullptr));
    Dialog->SetBorderStyle(bsDialog);
    Dialog->SetBorderIcons({biSystemMenu});
    Dialog->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    Dialog->Show();
    return Dialog;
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

// What a form tells the window manager of its buttons: a dialog is a
// dialog's window with a title bar that offers neither minimising nor
// maximising, and closing where it has its system menu, and one of a fixed
// size gives that size as its smallest and its largest; a main window offers
// all three.
TEST_F(FormsUnderAWindowManager, AFormAsksTheWindowManagerOnlyForTheButtonsItHas) {
  const struct {
    const char* Name;
    TFormBorderStyle Style;
    TBorderIcons Icons;
    bool Modal;
    bool Dialog;
    bool FixedSize;
  } Cases[] = {
      {"Dialog", bsDialog, {biSystemMenu}, false, true, true},
      {"ModalDialog", bsDialog, {biSystemMenu}, true, true, true},
      {"Progress", bsDialog, {}, false, true, true},
      {"SizeableDialog", bsSizeable, {biSystemMenu}, true, true, false},
      {"Window", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, false, false, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TResourceForm> Form(new TResourceForm(nullptr));
    Form->SetName(Case.Name);
    Form->SetBorderStyle(Case.Style);
    Form->SetBorderIcons(Case.Icons);
    Form->SetBounds(60, 60, 300, 200);
    const auto Check = [&](TCustomForm& Shown) {
      QWidget* Window = WidgetOf(&Shown);
      ASSERT_TRUE(WaitFor([&] { return Window->windowHandle()->isExposed(); }));
      const unsigned long Id = XWindowOf(&Shown);
      const std::vector<std::string> Types = TestSupport::XPropertyAtoms("_NET_WM_WINDOW_TYPE", Id);
      ASSERT_FALSE(Types.empty());
      EXPECT_EQ(Types.front(),
                Case.Dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
      const TestSupport::TMotifOffers Offers = TestSupport::MotifOffers(Id);
      EXPECT_TRUE(Offers.Found) << "no motif hints";
      EXPECT_EQ(Offers.Minimise, !Case.Dialog);
      EXPECT_EQ(Offers.Maximise, !Case.Dialog);
      EXPECT_EQ(Offers.Close, Case.Icons.Contains(biSystemMenu));
      EXPECT_TRUE(Offers.Title);
      const auto [Smallest, Largest] = TestSupport::SizeLimits(Id);
      if (Case.FixedSize) {
        EXPECT_EQ(Smallest, Window->size());
        EXPECT_EQ(Largest, Window->size());
      } else {
        EXPECT_FALSE(Smallest.isValid() && Smallest == Largest) << "a fixed size";
      }
    };
    if (Case.Modal) {
      Modals->Expect(Case.Name, [&](TCustomForm& Shown) {
        Check(Shown);
        Shown.SetModalResult(mrOk);
      });
      EXPECT_EQ(Form->ShowModal(), mrOk);
    } else {
      Form->Show();
      Check(*Form);
    }
  }
}

// The window manager draws a minimise button on every dialog, whatever the
// dialog asks for. Minimised by it, a window without that button (a dialog,
// shown or modal, or a message box) comes back at once, shown and holding
// the keyboard: the program's window, which a modal one takes along, is
// never lost. A dialog asked to maximise keeps its size. The main
// window, which has the button, stays minimised, a dialog shown beside it
// notwithstanding.
TEST_F(FormsUnderAWindowManager, AWindowWithoutAMinimiseButtonComesBackWhenMinimised) {
  ASSERT_TRUE(TestSupport::HasXWindowTools());
  {
    SCOPED_TRACE("a dialog");
    TOwned<TResourceForm> Dialog = ShowDialog({60, 60, 360, 260});
    QWidget* Window = WidgetOf(Dialog.get());
    ASSERT_TRUE(BecomesActive(Window));
    ASSERT_TRUE(WaitFor([&] { return Window->windowHandle()->frameMargins().top() > 0; }));
    const QRect Before = TestSupport::ServerFrame(XWindowOf(Dialog.get()));
    ASSERT_TRUE(TestSupport::AskToMaximise(MServer.GetDisplay(), XWindowOf(Dialog.get())));
    ASSERT_TRUE(MinimiseByTheWindowManager(Window)) << "the window manager did not minimise it";
    EXPECT_TRUE(ComesBackWithTheKeyboard(Window)) << "the dialog stayed minimised";
    EXPECT_EQ(Dialog->GetWindowState(), wsNormal);
    // Its size, not its place: where it comes back is the window manager's
    // placement, which under load at times moves it by the frame's border.
    EXPECT_EQ(TestSupport::ServerFrame(XWindowOf(Dialog.get())).size(), Before.size());
    EXPECT_EQ(TestSupport::XProperty("_NET_WM_STATE", XWindowOf(Dialog.get())).find("MAXIMIZED"),
              std::string::npos);
  }
  {
    SCOPED_TRACE("a modal dialog");
    TOwned<TResourceForm> Dialog(new TResourceForm(nullptr));
    Dialog->SetName("Dialog");
    Dialog->SetBorderStyle(bsSizeable);
    Dialog->SetBorderIcons({biSystemMenu});
    Dialog->SetBounds(60, 60, 300, 200);
    Modals->Expect("Dialog", [&](TCustomForm& Form) {
      QWidget* Window = WidgetOf(&Form);
      ASSERT_TRUE(BecomesActive(Window));
      ASSERT_TRUE(MinimiseByTheWindowManager(Window)) << "the window manager did not minimise it";
      EXPECT_TRUE(ComesBackWithTheKeyboard(Window)) << "the dialog stayed minimised";
      EXPECT_EQ(TestSupport::WindowManagerState(XWindowOf(Main)), "Normal");
      Form.SetModalResult(mrOk);
    });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    ASSERT_TRUE(BecomesActive(WidgetOf(Main)));
  }
  {
    SCOPED_TRACE("a message box");
    bool Back = false;
    QTimer::singleShot(0, [&] {
      QWidget* Box = nullptr;
      if (!WaitFor([&] {
            Box = QApplication::activeModalWidget();
            return Box != nullptr && BecomesActive(Box);
          }))
        return;
      if (MinimiseByTheWindowManager(Box))
        Back = ComesBackWithTheKeyboard(Box);
      Type({"Return"});
    });
    TQtMessageBoxes Boxes;
    Boxes.MessageBox(Utils::MakeMessageBoxRequest("Cannot open the file.", "Open",
                                                  Utils::MB_OK | Utils::MB_ICONWARNING));
    EXPECT_TRUE(Back) << "the box stayed minimised";
  }
  SCOPED_TRACE("the main window, with a dialog beside it");
  TOwned<TResourceForm> Beside = ShowDialog({400, 60, 600, 160});
  ASSERT_TRUE(BecomesActive(WidgetOf(Beside.get())));
  WidgetOf(Main)->activateWindow();
  ASSERT_TRUE(BecomesActive(WidgetOf(Main)));
  ASSERT_TRUE(MinimiseByTheWindowManager(WidgetOf(Main)));
  const auto Moment = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < Moment) {
    App->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(TestSupport::WindowManagerState(XWindowOf(Main)), "Iconic");
  EXPECT_EQ(Main->GetWindowState(), wsMinimized);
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

  // A form designed like the main window, shown.
  static TOwned<TResourceForm> StartLikeTheMainWindow() {
    TOwned<TResourceForm> Form(new TResourceForm(nullptr));
    DesignLikeTheMainWindow(*Form);
    Form->Show();
    return Form;
  }
  // Whether the window manager frames the window of Form.
  bool BecomesFramed(const TCustomForm* Form) {
    const QWindow* Window = WidgetOf(Form)->windowHandle();
    return WaitFor([&] { return Window->isExposed() && !Window->frameMargins().isNull(); });
  }
  // Whether the window of Form, framed, stands inside the work area once it
  // does or moves no more, and the form knows where it is.
  ::testing::AssertionResult InsideTheWorkArea(const TCustomForm* Form) {
    const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
    const QWidget* Window = WidgetOf(Form);
    WaitFor([&] { return Work.contains(Framed(Window)); });
    Settle(std::chrono::milliseconds(300));
    const QRect Frame = Framed(Window);
    if (!Work.contains(Frame))
      return ::testing::AssertionFailure()
             << Describe(Frame) << " is not inside the work area " << Describe(Work);
    if (!(Form->GetBoundsRect() == Bounds(Frame.x(), Frame.y(), Frame.width(), Frame.height())))
      return ::testing::AssertionFailure() << "the form does not know where its window is";
    return ::testing::AssertionSuccess();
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
    const TOwned<TResourceForm> Form = StartLikeTheMainWindow();
    ASSERT_TRUE(BecomesFramed(Form.get())) << "the window was not framed";
    EXPECT_TRUE(InsideTheWorkArea(Form.get()));
    const QWidget* Window = WidgetOf(Form.get());
    const QMargins Margins = Window->windowHandle()->frameMargins();
    EXPECT_LE(Window->minimumWidth() + Margins.left() + Margins.right(), Work.width());
    EXPECT_LE(Window->minimumHeight() + Margins.top() + Margins.bottom(), Work.height())
        << "the smallest size does not fit the work area";
  }
}

// The places that a window's moves and resizes told, from the making of
// this on: the tallest client area, and the highest top of the frame.
class TPlacesTold : public QObject {
public:
  explicit TPlacesTold(QWidget* Widget) { Widget->installEventFilter(this); }
  int Tallest = 0;
  int Highest = 0;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize || Event->type() == QEvent::Move) {
      const QWidget* Window = static_cast<QWidget*>(Watched);
      Tallest = std::max(Tallest, Window->height());
      Highest = std::min(Highest, Framed(Window).top());
    }
    return false;
  }
};

// A place that the window system gives of its own, the window with its frame
// then larger than the work area or its title bar above it, is fitted to the
// work area again: openbox, fitting to the screen a size that the program
// asked for before the frame was known, at times gives it after the program
// has fitted the framed window, and leaves it standing. Here another program
// asks for the place (xdotool, in the server's pixels).
TEST_P(FormsStartingOnSmallScreens, APlaceOutsideTheWorkAreaThatTheWindowSystemGivesIsFittedAgain) {
  const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
  struct TCase {
    const char* Name;
    std::function<std::vector<std::string>(const QWidget* Window, double Scale)> Ask;
    std::function<bool(const TPlacesTold& Told)> Taken;
  };
  const TCase Cases[] = {
      {"the client area alone as tall as the work area",
       [&](const QWidget* Window, double Scale) {
         return std::vector<std::string>{"windowsize", std::to_string(Window->winId()),
                                         std::to_string(std::lround(Window->width() * Scale)),
                                         std::to_string(std::lround(Work.height() * Scale))};
       },
       [&](const TPlacesTold& Told) { return Told.Tallest >= Work.height() - 1; }},
      {"the title bar above the work area",
       [&](const QWidget* Window, double Scale) {
         return std::vector<std::string>{"windowmove", std::to_string(Window->winId()),
                                         std::to_string(std::lround(Window->x() * Scale)),
                                         std::to_string(std::lround(-20 * Scale))};
       },
       [&](const TPlacesTold& Told) { return Told.Highest < Work.top(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TOwned<TResourceForm> Form = StartLikeTheMainWindow();
    ASSERT_TRUE(BecomesFramed(Form.get())) << "the window was not framed";
    ASSERT_TRUE(InsideTheWorkArea(Form.get())) << "at the start";
    QWidget* Window = WidgetOf(Form.get());
    TPlacesTold Told(Window);
    ASSERT_EQ(TestSupport::RunProgram(MXdotool, Case.Ask(Window, Window->devicePixelRatioF())), 0);
    ASSERT_TRUE(WaitFor([&] { return Case.Taken(Told); })) << "the window did not take the place";
    EXPECT_TRUE(InsideTheWorkArea(Form.get()));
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

class FormsMaximisedUnderAWindowManager
    : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest>,
      public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { SetUpUnderAWindowManager(GetParam()); }

  // Whether the window of Form stands at Outer, frame and all (a maximised
  // one where Outer is empty; of Outer's size where the window manager
  // placed it, Placed), the form knows it, and the panel that fills the form
  // fills the client area; waits for it, and tells what differs.
  ::testing::AssertionResult StandsAt(const TCustomForm& Form, const TControl& Filling,
                                      const QRect& Outer, bool Placed = false) {
    const QWidget* Window = WidgetOf(&Form);
    const bool Maximised = Outer.isNull();
    const auto Holds = [&] {
      const QRect Frame = Framed(Window);
      return Window->windowHandle()->isExposed() &&
             !Window->windowHandle()->frameMargins().isNull() &&
             Window->isMaximized() == Maximised &&
             (Maximised || (Placed ? Frame.size() == Outer.size() : Frame == Outer)) &&
             Form.GetBoundsRect() == Bounds(Frame.x(), Frame.y(), Frame.width(), Frame.height()) &&
             Form.GetWindowState() == (Maximised ? wsMaximized : wsNormal) &&
             Filling.GetWidth() == Window->width() && Filling.GetHeight() == Window->height();
    };
    if (WaitFor(Holds))
      return ::testing::AssertionSuccess();
    const QRect Frame = Framed(Window);
    return ::testing::AssertionFailure()
           << "the window is " << (Window->isMaximized() ? "maximised at " : "at ")
           << Describe(Frame) << ", the form says " << Form.GetLeft() << ", " << Form.GetTop()
           << ", " << Form.GetWidth() << " x " << Form.GetHeight() << " in state "
           << Form.GetWindowState() << ", the panel is " << Filling.GetWidth() << " x "
           << Filling.GetHeight() << " in a client area of " << Window->width() << " x "
           << Window->height();
  }
};

// A form's maximised round trip, as a saver of its state makes it: a form
// placed and sized (its outer size, frame and all) is maximised, and what a
// saver stores of it (its state, its bounds as its window has them) is
// read; restored, it stands at its normal place again. A form started
// maximised over a stored place comes back to that size (where, the window
// manager decides: openbox puts it in a corner of its choice). A panel that
// fills the form follows the client area all the while.
TEST_P(FormsMaximisedUnderAWindowManager, TheNormalPlaceIsKeptThroughAMaximisedRoundTrip) {
  const QRect Place(40, 30, 600, 450);
  for (const bool StartMaximised : {false, true}) {
    SCOPED_TRACE(StartMaximised ? "started maximised" : "started at its place");
    TOwned<TResourceForm> Form(new TResourceForm(nullptr));
    Form->SetName("Stored");
    Form->SetBounds(Place.x(), Place.y(), Place.width(), Place.height());
    auto* Filling = Create<TPanel>(Form.get(), "Filling", Form.get());
    Filling->SetAlign(alClient);
    if (StartMaximised)
      Form->SetWindowState(wsMaximized);
    Form->Show();
    if (!StartMaximised) {
      ASSERT_TRUE(StandsAt(*Form, *Filling, Place)) << "at the start";
      Form->SetWindowState(wsMaximized);
    }
    ASSERT_TRUE(StandsAt(*Form, *Filling, QRect())) << "maximised";
    Form->SetWindowState(wsNormal);
    EXPECT_TRUE(StandsAt(*Form, *Filling, Place, StartMaximised)) << "restored";
    // Maximised and restored once more: the place holds.
    const QRect Restored = Framed(WidgetOf(Form.get()));
    Form->SetWindowState(wsMaximized);
    ASSERT_TRUE(StandsAt(*Form, *Filling, QRect())) << "maximised again";
    Form->SetWindowState(wsNormal);
    EXPECT_TRUE(StandsAt(*Form, *Filling, Restored)) << "restored again";
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, FormsMaximisedUnderAWindowManager,
                         ::testing::Values("twm", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param);
                         });

// Two monitors side by side on one screen: Side at the left, the primary
// one Main at its right, at the scale factor Scale. Skipped where xrandr is
// not installed or Qt does not see the two.
struct TTwoMonitors {
  const char* Screen;
  const char* Side; // as xrandr --setmonitor takes them
  const char* Main;
  const char* Scale;
  // Each monitor's own scale factor, as QT_SCREEN_SCALE_FACTORS takes them
  // ("Side=1.5;Main=1"); none where null.
  const char* MonitorScales = nullptr;
};

// Counts the moves of a widget's window from one monitor to another, from
// the window's making on.
class TMonitorChanges : public QObject {
public:
  explicit TMonitorChanges(QWidget* Widget) { Widget->installEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    auto* Widget = static_cast<QWidget*>(Watched);
    if (Event->type() == QEvent::WinIdChange && Widget->windowHandle() != nullptr && !MWatching) {
      MWatching = true;
      connect(Widget->windowHandle(), &QWindow::screenChanged, this, [this] { ++Count; });
    }
    return false;
  }

private:
  bool MWatching = false;
};

class TTwoMonitorsTest : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  explicit TTwoMonitorsTest(const TTwoMonitors& Monitors)
      : TRealDisplayTest(Monitors.Screen), MMonitors(Monitors),
        MScale("QT_SCALE_FACTOR", Monitors.Scale),
        MMonitorScales("QT_SCREEN_SCALE_FACTORS", Monitors.MonitorScales) {}
  void SetUp() override {
    if (MServer.GetDisplay().empty())
      GTEST_SKIP() << MServer.GetReason();
    const std::string Xrandr = TestSupport::FindProgram("xrandr");
    if (Xrandr.empty())
      GTEST_SKIP() << "no program that sets the screen's monitors (xrandr) is installed";
    if (!TestSupport::HasXWindowTools())
      GTEST_SKIP() << "no program that reads windows (xprop, xwininfo) is installed";
    MManager = std::make_unique<TestSupport::TWindowManager>(MServer.GetDisplay(), "openbox");
    if (!MManager->IsRunning())
      GTEST_SKIP() << MManager->GetReason();
    // The monitors are set once the manager is connected: it follows them
    // as they change.
    ASSERT_TRUE(ManagerConnected()) << "the window manager did not connect";
    ASSERT_EQ(TestSupport::RunProgram(Xrandr, {"--setmonitor", "Side", MMonitors.Side, "none"}), 0);
    ASSERT_EQ(TestSupport::RunProgram(Xrandr, {"--setmonitor", "*Main", MMonitors.Main, "screen"}),
              0);
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return;
    ASSERT_TRUE(MManager->WaitUntilManaging()) << MManager->GetReason();
    if (QGuiApplication::screens().size() != 2)
      GTEST_SKIP() << "Qt sees " << QGuiApplication::screens().size() << " monitors, not two";
  }

  // Where the server has Form's frame once it has stood still for a moment
  // (five seconds at most), in the server's pixels.
  QRect SettledServerFrame(TCustomForm* Form) {
    QRect Frame = TestSupport::ServerFrame(XWindowOf(Form));
    auto Since = std::chrono::steady_clock::now();
    const auto Deadline = Since + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() - Since < std::chrono::milliseconds(300) &&
           std::chrono::steady_clock::now() < Deadline) {
      App->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const QRect Now = TestSupport::ServerFrame(XWindowOf(Form));
      if (Now != Frame) {
        Frame = Now;
        Since = std::chrono::steady_clock::now();
      }
    }
    return Frame;
  }

  // Shows a window made like the main window and set up by Place, three
  // times, as the reports of its place race: each time it starts wholly on
  // Monitor (in the server's pixels; named Name), is made on Screen and
  // stays there.
  void ExpectEachStartWhollyOn(const std::function<void(TResourceForm&)>& Place,
                               const QRect& Monitor, const QScreen* Screen,
                               const std::string& Name) {
    for (int Start = 1; Start <= 3; ++Start) {
      SCOPED_TRACE("start " + std::to_string(Start));
      TOwned<TResourceForm> Form(new TResourceForm(nullptr));
      DesignLikeTheMainWindow(*Form);
      Place(*Form);
      QWidget* Window = WidgetOf(Form.get());
      TMonitorChanges Changes(Window);
      Form->Show();
      ASSERT_TRUE(WaitFor([&] {
        return Window->windowHandle()->isExposed() &&
               !Window->windowHandle()->frameMargins().isNull();
      })) << "the window was not framed";
      const QRect Frame = SettledServerFrame(Form.get());
      EXPECT_TRUE(Monitor.contains(Frame))
          << Describe(Frame) << " is not inside the " << Name << " " << Describe(Monitor);
      EXPECT_EQ(Changes.Count, 0) << "the window was made on the other monitor";
      EXPECT_EQ(Window->screen(), Screen);
    }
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

  TTwoMonitors MMonitors;
  TestSupport::TEnvironmentVariable MScale;
  TestSupport::TEnvironmentVariable MMonitorScales;
};

class FormsOnTwoMonitors : public TTwoMonitorsTest {
protected:
  FormsOnTwoMonitors()
      : TTwoMonitorsTest(
            {"2560x1024x24", "1280/338x800/211+0+0", "1280/338x1024/270+1280+0", "1"}) {}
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

// A screen of 3200 x 1080, a monitor of 1280 x 800 at the left and
// the primary one of 1920 x 1080 at its right, at the scale factor Scale.
class FormsOnTwoMonitorsScaled : public TTwoMonitorsTest,
                                 public ::testing::WithParamInterface<const char*> {
protected:
  FormsOnTwoMonitorsScaled()
      : TTwoMonitorsTest(
            {"3200x1080x24", "1280/338x800/211+0+0", "1920/508x1080/286+1280+0", GetParam()}) {}
};

// With the monitor to the left of the primary one, a window's place in the
// program's pixels and in the server's differ. Qt takes the window system's
// reports of a window by the monitor it was made on until it hears of
// another: a window made on the left one and moved to the primary one was
// taken in the wrong monitor's pixels, at times, and put back there, its
// title bar above the screen (or its frame far past the edge), and stayed.
// It is made on the primary monitor, where it starts wholly and stays.
TEST_P(FormsOnTwoMonitorsScaled, AWindowStartsWhollyOnThePrimaryMonitorAndStaysThere) {
  // The primary monitor in the server's pixels; no panel takes any of it.
  const QRect Primary(1280, 0, 1920, 1080);
  ExpectEachStartWhollyOn([](TResourceForm&) {}, Primary, QGuiApplication::primaryScreen(),
                          "primary monitor");
}

INSTANTIATE_TEST_SUITE_P(Scales, FormsOnTwoMonitorsScaled, ::testing::Values("2", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           std::string Name = std::string("at_") + Info.param;
                           std::replace(Name.begin(), Name.end(), '.', '_');
                           return Name;
                         });

// A screen of 3200 x 1080 pixels, a monitor of 1280 x 800 at the left and
// the primary one of 1920 x 1080 at its right, at a scale factor for both
// or at one of each.
class FormsStoredOnTheOtherMonitor : public TTwoMonitorsTest,
                                     public ::testing::WithParamInterface<TTwoMonitors> {
protected:
  FormsStoredOnTheOtherMonitor() : TTwoMonitorsTest(GetParam()) {}
};

// The main window, its place stored on the monitor at the left, which is not
// the primary one, and put back there as the form-state saver puts it (its
// bounds, at the designed position): it is made on that monitor and starts
// wholly on it, made smaller to fit, and stays. Where only that monitor's
// scale is fractional, the room kept for the frame's sides that Qt rounds is
// that monitor's: taken by the primary monitor's scale, the frame ended a
// pixel below the monitor.
TEST_P(FormsStoredOnTheOtherMonitor, TheWindowStartsWhollyOnThatMonitor) {
  // The left monitor in the server's pixels.
  const QRect Side(0, 0, 1280, 800);
  QScreen* SideMonitor = nullptr;
  for (QScreen* Monitor : QGuiApplication::screens())
    if (Monitor != QGuiApplication::primaryScreen())
      SideMonitor = Monitor;
  ASSERT_NE(SideMonitor, nullptr);
  // Stored larger than the monitor, its middle on it: it is fitted there.
  const QRect Stored(SideMonitor->availableGeometry().topLeft() + QPoint(20, 20),
                     SideMonitor->availableGeometry().size() + QSize(100, 100));
  ExpectEachStartWhollyOn(
      [&](TResourceForm& Form) {
        Form.SetBounds(Stored.x(), Stored.y(), Stored.width(), Stored.height());
        Form.SetPosition(poDesigned);
      },
      Side, SideMonitor, "left monitor");
}

INSTANTIATE_TEST_SUITE_P(Scales, FormsStoredOnTheOtherMonitor,
                         ::testing::Values(TTwoMonitors{"3200x1080x24", "1280/338x800/211+0+0",
                                                        "1920/508x1080/286+1280+0", "2"},
                                           TTwoMonitors{"3200x1080x24", "1280/338x800/211+0+0",
                                                        "1920/508x1080/286+1280+0", "1.5"},
                                           TTwoMonitors{"3200x1080x24", "1280/338x800/211+0+0",
                                                        "1920/508x1080/286+1280+0", "1",
                                                        "Side=1.5;Main=1"}),
                         [](const ::testing::TestParamInfo<TTwoMonitors>& Info) {
                           std::string Name = Info.param.MonitorScales != nullptr
                                                  ? std::string("left_at_1_5_primary_at_1")
                                                  : std::string("both_at_") + Info.param.Scale;
                           std::replace(Name.begin(), Name.end(), '.', '_');
                           return Name;
                         });

// The file dialogs at a scale factor of 2 on a screen of 1280 x 800 pixels,
// 640 x 400 for the program, under openbox.
class FileDialogsOnAScaledScreen : public FormsUnderAWindowManager {
protected:
  FileDialogsOnAScaledScreen() : FormsUnderAWindowManager("1280x800x24") {}
  void SetUp() override {
    if (!TestSupport::HasXWindowTools())
      GTEST_SKIP() << "no program that reads windows (xprop, xwininfo) is installed";
    FormsUnderAWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Qt's own dialog shows, not the tests' script of it.
    Files.reset();
  }

  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", "2"};
  // Qt's dialog keeps its state in the user's settings: a scratch folder's.
  TestSupport::TScratchFolder MSettings;
  TestSupport::TEnvironmentVariable MConfig{"XDG_CONFIG_HOME", MSettings.Path()};
};

// Designed taller than the screen, each dialog opens wholly inside the work
// area, its file types and Cancel in sight, in the program's pixels and in
// the server's.
TEST_F(FileDialogsOnAScaledScreen, EachDialogOpensWhollyInsideTheWorkArea) {
  TOwned<TOpenDialog> Open(new TOpenDialog(nullptr));
  Open->SetTitle("Select file to open");
  Open->SetFilter("Calmora Translation Project (*.ctrprj)|*.ctrprj");
  Open->SetInitialDir(MSettings.Path());
  TOwned<TSaveDialog> Save(new TSaveDialog(nullptr));
  Save->SetTitle("Save Translation Project");
  Save->SetFilter("Calmora Translation Project (*.ctrprj)|*.ctrprj|Any file (*.*)|*.*");
  Save->SetInitialDir(MSettings.Path());
  const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LE(Work.height(), 400) << "the screen is not scaled";
  for (TOpenDialog* Dialog : {Open.get(), static_cast<TOpenDialog*>(Save.get())}) {
    SCOPED_TRACE(Dialog == Open.get() ? "Open" : "Save");
    QRect Frame, Server, Types, Cancel;
    QTimer::singleShot(0, [&] {
      QWidget* Shown = nullptr;
      WaitFor([&] {
        Shown = QApplication::activeModalWidget();
        return Shown != nullptr && Shown->windowHandle() != nullptr &&
               Shown->windowHandle()->isExposed() &&
               !Shown->windowHandle()->frameMargins().isNull();
      });
      if (Shown == nullptr)
        return;
      // Placed again once the frame is known.
      WaitFor([&] { return Work.contains(Framed(Shown)); });
      Frame = Framed(Shown);
      Server = TestSupport::ServerFrame(static_cast<unsigned long>(Shown->winId()));
      const auto Global = [](const QWidget* Widget) {
        return Widget != nullptr ? QRect(Widget->mapToGlobal(QPoint(0, 0)), Widget->size())
                                 : QRect();
      };
      Types = Global(Shown->findChild<QWidget*>("fileTypeCombo"));
      const auto* Buttons = Shown->findChild<QDialogButtonBox*>("buttonBox");
      Cancel = Global(Buttons != nullptr ? Buttons->button(QDialogButtonBox::Cancel) : nullptr);
      Type({"Escape"});
    });
    EXPECT_FALSE(Dialog->Execute());
    ASSERT_FALSE(Frame.isNull()) << "the dialog did not show";
    EXPECT_TRUE(Work.contains(Frame))
        << Describe(Frame) << " is not inside the work area " << Describe(Work);
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(Server))
        << Describe(Server) << " is not on the screen of 1280 x 800";
    EXPECT_TRUE(Work.contains(Types)) << "the file types at " << Describe(Types);
    EXPECT_TRUE(Work.contains(Cancel)) << "Cancel at " << Describe(Cancel);
  }
}

} // namespace
