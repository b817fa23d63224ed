#pragma once

// The cursor that an X server shows at the pointer, read over a connection
// of the test's own (XFixes), and a watcher that reads it over and over on a
// thread of its own while the test's thread is busy (its message loop held
// up, as by long work), noting what it saw while a condition held.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "Platform/ClassLib/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A cursor's picture: its size, hot spot and pixels.
struct TCursorShape {
  int Width = 0;
  int Height = 0;
  int HotX = 0;
  int HotY = 0;
  std::vector<unsigned long> Pixels;
  bool operator==(const TCursorShape&) const = default;
};

// A connection to the X server Display (the test's private one), on which
// the pointer can be moved and the cursor read.
class TServerCursor {
public:
  explicit TServerCursor(const std::string& Display) : MDisplay(XOpenDisplay(Display.c_str())) {
    int Event = 0, Error = 0;
    if (MDisplay != nullptr && !XFixesQueryExtension(MDisplay, &Event, &Error)) {
      XCloseDisplay(MDisplay);
      MDisplay = nullptr;
    }
  }
  ~TServerCursor() {
    if (MDisplay != nullptr)
      XCloseDisplay(MDisplay);
  }
  TServerCursor(const TServerCursor&) = delete;
  TServerCursor& operator=(const TServerCursor&) = delete;

  // Whether the server could be reached and reads cursors (XFixes).
  bool IsOpen() const { return MDisplay != nullptr; }

  // Moves the pointer to X, Y of the screen.
  void MovePointer(int X, int Y) {
    XWarpPointer(MDisplay, 0, DefaultRootWindow(MDisplay), 0, 0, 0, 0, X, Y);
    XSync(MDisplay, 0);
  }

  std::optional<TCursorShape> Read() {
    XFixesCursorImage* Image = XFixesGetCursorImage(MDisplay);
    if (Image == nullptr)
      return std::nullopt;
    TCursorShape Shape{Image->width, Image->height, Image->xhot, Image->yhot, {}};
    Shape.Pixels.assign(Image->pixels,
                        Image->pixels + static_cast<std::size_t>(Image->width) * Image->height);
    XFree(Image);
    return Shape;
  }

private:
  Display* MDisplay;
};

// A reading of the cursor, and whether the watched work ran all the while
// (its test held before and after the reading).
struct TCursorSample {
  TCursorShape Shape;
  bool During = false;
};

// Reads the cursor of Display over and over on a thread of its own, from its
// making to Stop, noting of each reading whether During held. Made, it has
// taken its first reading (or ten seconds have passed): work begun then is
// watched from its start, however slowly the thread reaches the server.
class TCursorWatch {
public:
  TCursorWatch(const std::string& Display, std::function<bool()> During)
      : MDuring(std::move(During)), MThread([this, Display] { Watch(Display); }) {
    std::unique_lock Lock(MMutex);
    MFirstTaken.wait_for(Lock, std::chrono::seconds(10), [this] { return !MSamples.empty(); });
  }
  ~TCursorWatch() { Stop(); }
  TCursorWatch(const TCursorWatch&) = delete;
  TCursorWatch& operator=(const TCursorWatch&) = delete;

  // The readings in their order.
  std::vector<TCursorSample> Stop() {
    MStopping = true;
    if (MThread.joinable())
      MThread.join();
    std::lock_guard Lock(MMutex);
    return MSamples;
  }

private:
  void Watch(const std::string& Display) {
    TServerCursor Cursor(Display);
    while (Cursor.IsOpen() && !MStopping) {
      const bool Before = MDuring();
      std::optional<TCursorShape> Shape = Cursor.Read();
      if (!Shape)
        continue;
      const bool During = Before && MDuring();
      {
        std::lock_guard Lock(MMutex);
        MSamples.push_back({std::move(*Shape), During});
      }
      MFirstTaken.notify_all();
    }
  }

  std::function<bool()> MDuring;
  std::atomic<bool> MStopping{false};
  std::mutex MMutex;
  std::condition_variable MFirstTaken;
  std::vector<TCursorSample> MSamples;
  std::thread MThread;
};

// What Server shows for the default cursor and for the hourglass set on the
// screen, the pointer over a window of the application: the arrow's shape,
// and the hourglass's shapes, read until a second has passed without a new
// one (a theme's hourglass may turn, a shape to each step: the default turns
// through some sixty in a second, each of one size and hot spot). Wait runs
// the message loop until its test holds. Empty where nothing was read.
struct TCursorShapes {
  std::optional<TCursorShape> Arrow;
  std::vector<TCursorShape> Hourglass;
  // Whether Shape is one of the hourglass's: other than the arrow, of the
  // size and hot spot of one read while settling (a step of the turning
  // hourglass may not have been read then), or the blank 1 x 1 shape that
  // the server tells for a turning cursor until its first step.
  bool IsHourglass(const TCursorShape& Shape) const {
    const auto Alike = [&](int Width, int Height, int HotX, int HotY) {
      return Shape.Width == Width && Shape.Height == Height && Shape.HotX == HotX &&
             Shape.HotY == HotY;
    };
    return Shape != Arrow && !Hourglass.empty() &&
           (Alike(1, 1, 0, 0) ||
            std::any_of(Hourglass.begin(), Hourglass.end(), [&](const TCursorShape& Step) {
              return Alike(Step.Width, Step.Height, Step.HotX, Step.HotY);
            }));
  }
};
inline TCursorShapes SettledShapes(TServerCursor& Server,
                                   const std::function<bool(const std::function<bool()>&)>& Wait) {
  TCursorShapes Shapes;
  ClassLib::Screen->SetCursor(ClassLib::crDefault);
  std::optional<TCursorShape> Last;
  Wait([&] {
    std::optional<TCursorShape> Now = Server.Read();
    const bool Same = Now && Last && *Now == *Last;
    Last = std::move(Now);
    return Same;
  });
  Shapes.Arrow = Last;
  ClassLib::Screen->SetCursor(ClassLib::crHourGlass);
  auto LastNew = std::chrono::steady_clock::now();
  Wait([&] {
    const std::optional<TCursorShape> Now = Server.Read();
    if (Now && Now != Shapes.Arrow && !Shapes.IsHourglass(*Now)) {
      Shapes.Hourglass.push_back(*Now);
      LastNew = std::chrono::steady_clock::now();
    }
    return !Shapes.Hourglass.empty() &&
           std::chrono::steady_clock::now() - LastNew > std::chrono::seconds(1);
  });
  ClassLib::Screen->SetCursor(ClassLib::crDefault);
  Wait([&] { return Server.Read() == Shapes.Arrow; });
  return Shapes;
}

// Of the readings Samples: the work was seen, the hourglass came before it
// began, and from then until the work ended the arrow was never shown.
inline ::testing::AssertionResult HourglassThroughout(const TCursorShapes& Shapes,
                                                      const std::vector<TCursorSample>& Samples) {
  const auto IsDuring = [](const TCursorSample& Sample) { return Sample.During; };
  const auto FirstDuring = std::find_if(Samples.begin(), Samples.end(), IsDuring);
  if (FirstDuring == Samples.end())
    return ::testing::AssertionFailure() << "the cursor was not read while the work ran";
  const auto LastDuring = std::find_if(Samples.rbegin(), Samples.rend(), IsDuring).base();
  const auto FirstHourglass =
      std::find_if(Samples.begin(), Samples.end(),
                   [&](const TCursorSample& Sample) { return Shapes.IsHourglass(Sample.Shape); });
  if (FirstHourglass == Samples.end() || FirstHourglass > FirstDuring)
    return ::testing::AssertionFailure() << "no hourglass before the work began";
  const auto Arrows = std::count_if(FirstHourglass, LastDuring, [&](const TCursorSample& Sample) {
    return Sample.Shape == Shapes.Arrow;
  });
  if (Arrows > 0)
    return ::testing::AssertionFailure()
           << "the arrow " << Arrows << " times of " << (LastDuring - FirstHourglass)
           << " readings from the hourglass to the end of the work";
  return ::testing::AssertionSuccess();
}

} // namespace TestSupport

// Xlib's names that are macros and also names in Qt and GoogleTest.
#undef Bool
#undef Status
#undef True
#undef False
#undef None
#undef Success
#undef Always
#undef CursorShape
#undef Expose
#undef FocusIn
#undef FocusOut
#undef KeyPress
#undef KeyRelease
#undef FontChange
#undef Unsorted
