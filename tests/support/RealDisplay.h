#pragma once

// Forms on a real X server (Xvfb), driven by keys that the server delivers
// (xdotool's test input), for what Qt's offscreen platform does not show.
// Each test skips where either program is not installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/Programs.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

namespace TestSupport {

// Base is a fixture of TGuiTest's kind, whose SetUp makes the application:
// by then the private server is the display and Qt's X platform is chosen.
template <class Base> class TRealDisplayTest : public Base {
protected:
  // Screen: the X server's screen as Xvfb names it ("800x600x24").
  explicit TRealDisplayTest(const std::string& Screen = "800x600x24") : MServer(Screen) {}

  void SetUp() override {
    if (MServer.GetDisplay().empty())
      GTEST_SKIP() << MServer.GetReason();
    if (MXdotool.empty())
      GTEST_SKIP() << "no program for the X server's test input (xdotool) is installed";
    Base::SetUp();
  }

  // Sets the test up as SetUp does, under the window manager Name ("twm" or
  // "openbox"): it starts before the application and frames its windows by
  // the time this returns; the test is skipped where it does not run. The
  // caller goes on unless IsSkipped() or HasFatalFailure().
  void SetUpUnderAWindowManager(const std::string& Name) {
    MManager = std::make_unique<TWindowManager>(MServer.GetDisplay(), Name);
    if (!MManager->IsRunning())
      GTEST_SKIP() << MManager->GetReason();
    TRealDisplayTest::SetUp();
    if (this->IsSkipped())
      return;
    ASSERT_TRUE(MManager->WaitUntilManaging()) << MManager->GetReason();
  }

  // Handles events until Done holds or ten seconds have passed.
  bool WaitFor(const std::function<bool()>& Done) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Deadline)
        return false;
      this->App->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Waits until Window is shown and holds the X server's keyboard focus.
  // Both count: Qt's active window and the server's focus, where typed keys
  // go.
  bool BecomesActive(QWidget* Window) {
    return WaitFor([&] {
      return Window->windowHandle()->isExposed() && QApplication::activeWindow() == Window &&
             ServerFocus() == static_cast<unsigned long>(Window->winId());
    });
  }

  // Has the window manager minimise Window, as its minimise button does
  // (xdotool sends the manager the client message that asks for it), and
  // waits until the window has been minimised: false when it never is.
  bool MinimiseByTheWindowManager(QWidget* Window) {
    class TWatch : public QObject {
    public:
      bool Minimised = false;

    protected:
      // A window that comes back at once may be shown again before the
      // change to minimised is delivered (seen under load); the change back
      // then tells it, by the state it leaves. Where Qt reads the window's
      // state only once it is back, and so sees no change at all (seen
      // under load too), the window's leaving the screen tells it: the
      // manager unmaps the window it minimises.
      bool eventFilter(QObject* Object, QEvent* Event) override {
        if (const QWidget* Widget = qobject_cast<QWidget*>(Object);
            Widget != nullptr && Event->type() == QEvent::WindowStateChange &&
            (Widget->windowState().testFlag(Qt::WindowMinimized) ||
             static_cast<QWindowStateChangeEvent*>(Event)->oldState().testFlag(
                 Qt::WindowMinimized)))
          Minimised = true;
        if (const QWindow* Shown = qobject_cast<QWindow*>(Object);
            Shown != nullptr && Event->type() == QEvent::Expose && !Shown->isExposed())
          Minimised = true;
        return false;
      }
    } Watch;
    QWindow* Handle = Window->windowHandle();
    Window->installEventFilter(&Watch);
    Handle->installEventFilter(&Watch);
    const bool Asked =
        RunProgram(MXdotool, {"windowminimize", std::to_string(Window->winId())}) == 0;
    const bool Minimised = Asked && WaitFor([&] { return Watch.Minimised; });
    Handle->removeEventFilter(&Watch);
    Window->removeEventFilter(&Watch);
    return Minimised;
  }

  // Waits until Window is shown in its normal state again, to the window
  // manager too (WM_STATE), and holds the keyboard.
  bool ComesBackWithTheKeyboard(QWidget* Window) {
    const auto Id = static_cast<unsigned long>(Window->winId());
    return WaitFor([&] {
             return Window->windowState() == Qt::WindowNoState &&
                    WindowManagerState(Id) == "Normal";
           }) &&
           BecomesActive(Window);
  }

  // The X window that holds the server's keyboard focus (0 if unknown).
  unsigned long ServerFocus() {
    FILE* Output = popen((MXdotool + " getwindowfocus 2>/dev/null").c_str(), "r");
    if (Output == nullptr)
      return 0;
    unsigned long Window = 0;
    if (std::fscanf(Output, "%lu", &Window) != 1)
      Window = 0;
    pclose(Output);
    return Window;
  }

  // What the X server shows where Window is now, read from the whole
  // screen: the window's own picture can hold what the screen does not.
  static QImage OnScreen(QWidget* Window) {
    const QRect Area = Window->geometry();
    return Window->screen()
        ->grabWindow(0, Area.x(), Area.y(), Area.width(), Area.height())
        .toImage();
  }

  // The share of pixels in which the screen's picture of Window differs
  // from what Qt draws for it; 1 when the sizes differ.
  static double DifferingShare(QWidget* Window) {
    const QImage Screen = OnScreen(Window).convertToFormat(QImage::Format_RGB32);
    const QImage Drawn = Window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (Screen.size() != Drawn.size() || Screen.isNull())
      return 1.0;
    long Differing = 0;
    for (int Y = 0; Y < Screen.height(); ++Y)
      for (int X = 0; X < Screen.width(); ++X)
        if (Screen.pixel(X, Y) != Drawn.pixel(X, Y))
          ++Differing;
    return double(Differing) / (double(Screen.width()) * Screen.height());
  }

  // Keys typed at the X server, as xdotool names them ("Tab", "shift+Tab").
  void Type(const std::vector<std::string>& Keys) {
    std::vector<std::string> Arguments = {"key", "--delay", "50"};
    Arguments.insert(Arguments.end(), Keys.begin(), Keys.end());
    ASSERT_EQ(RunProgram(MXdotool, Arguments), 0);
  }

  // The server's mouse: to (X, Y) of Control, then these xdotool commands
  // ({"click", "1"}). The server counts in the screen's pixels, several to
  // one of the window's at a scale above 1.
  template <class TControl>
  void Mouse(TControl* Control, int X, int Y, const std::vector<std::string>& Commands) {
    QWidget* Widget = ClassLib::WidgetOf(Control);
    const QPoint At = Widget->mapToGlobal(QPoint(X, Y)) * Widget->devicePixelRatioF();
    std::vector<std::string> Arguments = {"mousemove", "--sync", std::to_string(At.x()),
                                          std::to_string(At.y())};
    Arguments.insert(Arguments.end(), Commands.begin(), Commands.end());
    ASSERT_EQ(RunProgram(MXdotool, Arguments), 0);
  }

  // What the X server shows where Widget (a window or a child) is now.
  static QImage ScreenOf(QWidget* Widget) {
    const QPoint At = Widget->mapToGlobal(QPoint(0, 0));
    return Widget->screen()
        ->grabWindow(0, At.x(), At.y(), Widget->width(), Widget->height())
        .toImage();
  }

  // The share of Image's pixels in Colour (0 for an empty image).
  static double ShareInColour(const QImage& Image, const QColor& Colour) {
    const QImage Pixels = Image.convertToFormat(QImage::Format_RGB32);
    long Count = 0;
    for (int Y = 0; Y < Pixels.height(); ++Y)
      for (int X = 0; X < Pixels.width(); ++X)
        Count += QColor(Pixels.pixel(X, Y)) == Colour ? 1 : 0;
    return Pixels.isNull() ? 0.0 : double(Count) / (double(Pixels.width()) * Pixels.height());
  }

  // What the screen shows of Widget once it stays the same for a moment:
  // a window just switched or filled may still be drawing.
  QImage SettledScreenOf(QWidget* Widget) {
    QImage Shown = ScreenOf(Widget);
    for (int Look = 0; Look < 20; ++Look) {
      const auto Pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      while (std::chrono::steady_clock::now() < Pause) {
        this->App->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      QImage Again = ScreenOf(Widget);
      if (Again == Shown)
        break;
      Shown = std::move(Again);
    }
    return Shown;
  }

  // Tab moves the keyboard along Order, controls of the layer, and each one
  // shows that it has it: what the screen shows inside the control changes
  // with the Tab that reaches it. Settle runs while the test waits (an idle
  // pass, where the test drives a form's modal loop).
  template <class TControl>
  void ExpectTabWalks(const std::vector<TControl*>& Order,
                      const std::function<void()>& Settle = nullptr) {
    for (TControl* Next : Order) {
      QWidget* Widget = ClassLib::WidgetOf(Next);
      const QImage Before = SettledScreenOf(Widget);
      Type({"Tab"});
      EXPECT_TRUE(WaitFor([&] {
        if (Settle)
          Settle();
        return Next->Focused();
      })) << "Tab did not reach "
          << Next->GetName();
      EXPECT_TRUE(WaitFor([&] { return ScreenOf(Widget) != Before; }))
          << "nothing on the screen shows the keyboard in " << Next->GetName();
    }
  }

  TXServer MServer;
  std::string MXdotool = FindProgram("xdotool");
  TEnvironmentVariable MDisplay{"DISPLAY", MServer.GetDisplay()};
  // Started by SetUpUnderAWindowManager; ends before the server.
  std::unique_ptr<TWindowManager> MManager;
  TEnvironmentVariable MPlatform{"QT_QPA_PLATFORM", "xcb"};
  TEnvironmentVariable MNoWayland{"WAYLAND_DISPLAY", nullptr};
};

} // namespace TestSupport
