// The screen: its size and work area, its forms and the cursor.
#include "Platform/ClassLib/Forms.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

// Null until one is assigned; WorkAreaAround checks it before asking for monitor work areas.
TScreen* Screen = nullptr;

namespace {

// A function-local static, so the list exists on the first call whatever order static objects are
// made in.
std::vector<AScreenHook*>& ScreenHooks() {
  static std::vector<AScreenHook*> Hooks;
  return Hooks;
}

} // namespace

// A hook added twice is told twice, and RemoveScreenHook then takes out every copy of it.
void AddScreenHook(AScreenHook* Hook) {
  ScreenHooks().push_back(Hook);
}

void RemoveScreenHook(AScreenHook* Hook) {
  auto& Hooks = ScreenHooks();
  Hooks.erase(std::remove(Hooks.begin(), Hooks.end(), Hook), Hooks.end());
}

void NotifyFormVisibility(TCustomForm& Form, bool Visible) {
  // A copy of the list, so a hook may add or remove hooks while it is being told without breaking
  // the loop.
  const std::vector<AScreenHook*> Hooks = ScreenHooks();
  for (AScreenHook* Hook : Hooks)
    Hook->FormVisibilityChanged(Form, Visible);
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

// Going back to crDefault restores Qt's override cursor if SetCursor had set one.
TScreen::~TScreen() {
  SetCursor(crDefault);
}

namespace {

QScreen* PrimaryScreen() {
  // Without a GUI application the size queries give 0 or an empty rectangle instead of calling
  // Qt's GUI functions.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return nullptr;
  return QGuiApplication::primaryScreen();
}

} // namespace

int TScreen::GetWidth() const {
  if (MSizeOverride)
    return MSizeOverride->X;
  const QScreen* Primary = PrimaryScreen();
  return Primary != nullptr ? Primary->size().width() : 0;
}

int TScreen::GetHeight() const {
  if (MSizeOverride)
    return MSizeOverride->Y;
  const QScreen* Primary = PrimaryScreen();
  return Primary != nullptr ? Primary->size().height() : 0;
}

TRect TScreen::GetPrimaryMonitorRect() const {
  if (MSizeOverride)
    return Rect(0, 0, MSizeOverride->X, MSizeOverride->Y);
  const QScreen* Primary = PrimaryScreen();
  if (Primary == nullptr)
    return TRect();
  const QRect Area = Primary->geometry();
  return Bounds(Area.x(), Area.y(), Area.width(), Area.height());
}

// The work-area override comes first; with only a size override the whole overridden screen counts
// as work area.
TRect TScreen::GetWorkAreaRect() const {
  if (MWorkAreaOverride)
    return *MWorkAreaOverride;
  if (MSizeOverride)
    return Rect(0, 0, MSizeOverride->X, MSizeOverride->Y);
  const QScreen* Primary = PrimaryScreen();
  if (Primary == nullptr)
    return TRect();
  const QRect Area = Primary->availableGeometry();
  return Bounds(Area.x(), Area.y(), Area.width(), Area.height());
}

std::vector<TRect> TScreen::GetMonitorWorkAreas() const {
  // The primary's work area is always first and the list is never empty, so WorkAreaAround can
  // fall back on front().
  std::vector<TRect> Areas{GetWorkAreaRect()};
  // Under an override, or with no GUI, only that single area is listed.
  if (MSizeOverride || MWorkAreaOverride || PrimaryScreen() == nullptr)
    return Areas;
  const QScreen* Primary = PrimaryScreen();
  for (const QScreen* Monitor : QGuiApplication::screens())
    if (Monitor != Primary) {
      const QRect Area = Monitor->availableGeometry();
      Areas.push_back(Bounds(Area.x(), Area.y(), Area.width(), Area.height()));
    }
  return Areas;
}

TRect WorkAreaAround(const TRect& Bounds) {
  const std::vector<TRect> Areas =
      Screen != nullptr ? Screen->GetMonitorWorkAreas() : std::vector<TRect>{TRect()};
  // The centre picks the area, and the right and bottom edges are excluded: bounds (100, 50, 300,
  // 200) give the point (250, 150).
  const int X = Bounds.Left + Bounds.Width() / 2;
  const int Y = Bounds.Top + Bounds.Height() / 2;
  for (const TRect& Area : Areas)
    if (X >= Area.Left && X < Area.Right && Y >= Area.Top && Y < Area.Bottom)
      return Area;
  return Areas.front();
}

QScreen* MonitorAround(const TRect& Bounds) {
  QScreen* Primary = PrimaryScreen();
  if (Primary == nullptr)
    return nullptr;
  const QPoint Middle(Bounds.Left + Bounds.Width() / 2, Bounds.Top + Bounds.Height() / 2);
  // The primary is tried first, so a centre inside overlapping monitors goes to it.
  if (Primary->availableGeometry().contains(Middle))
    return Primary;
  for (QScreen* Monitor : QGuiApplication::screens())
    if (Monitor->availableGeometry().contains(Middle))
      return Monitor;
  return Primary;
}

int FrameRoundingRoom(const QScreen* Monitor) {
  // The window manager tells its frame in the server's pixels, and Qt
  // rounds each side of it to the program's, as it rounds the client's
  // size: at a scale of 1.5 a window fitted to the work area ended a pixel
  // below the screen. At a whole scale sizes convert exactly, and a side is
  // rounded down by less than half the scale.
  const double Ratio = Monitor != nullptr ? Monitor->devicePixelRatio() : 1.0;
  if (Ratio <= 1.0)
    return 0;
  // Worked numbers: at 1.5, Past is floor(2.0) = 2 and the room is ceil(2 / 1.5) = 2. At 2, Past
  // is 2 * (1 - 1) = 0 and the room is 0. At 3, Past is 2 and the room is ceil(2 / 3) = 1.
  const double Past = std::abs(Ratio - std::round(Ratio)) < 1e-6 ? 2 * (std::ceil(Ratio / 2) - 1)
                                                                 : std::floor(Ratio + 0.5);
  return static_cast<int>(std::ceil(Past / Ratio));
}

void KeepWindowInWorkArea(QWidget* Window, const QWidget* Owner) {
  QMargins Frame = KnownFrameMargins(Window->windowHandle());
  // A window that is not framed yet borrows its owner's frame, which the same manager drew.
  if (Frame.isNull() && Owner != nullptr)
    Frame = KnownFrameMargins(Owner->windowHandle());
  const QRect Outer = Window->geometry().marginsAdded(Frame);
  const TRect Around = Bounds(Outer.x(), Outer.y(), Outer.width(), Outer.height());
  TRect Work = WorkAreaAround(Around);
  const int Room = FrameRoundingRoom(MonitorAround(Around));
  Work.Right -= Room;
  Work.Bottom -= Room;
  // Most is the largest client size whose frame still fits in the work area.
  const QSize Most(Work.Width() - Frame.left() - Frame.right(),
                   Work.Height() - Frame.top() - Frame.bottom());
  // The work area is no larger than the frame: the window is left as it stands.
  if (Most.width() <= 0 || Most.height() <= 0)
    return;
  // Its smallest size gives way too, as a form's does.
  const QSize Least = Window->minimumSize();
  if (Least.width() > Most.width() || Least.height() > Most.height())
    Window->setMinimumSize(Least.boundedTo(Most));
  const QSize Size = Window->size().boundedTo(Most);
  // Size never exceeds Most, so the upper bound is never below Work.Left and the clamp is well
  // formed; the same holds for Y.
  const int X =
      std::clamp(Outer.x(), Work.Left, Work.Right - Size.width() - Frame.left() - Frame.right());
  const int Y =
      std::clamp(Outer.y(), Work.Top, Work.Bottom - Size.height() - Frame.top() - Frame.bottom());
  // The clamped outer corner is turned back into the client corner by the frame's left and top.
  const QRect Placed(QPoint(X + Frame.left(), Y + Frame.top()), Size);
  // Moving only on a change avoids a move event that brings nothing new.
  if (Placed != Window->geometry())
    Window->setGeometry(Placed);
}

void TScreen::OverrideSize(int Width, int Height) {
  // Until ResetOverrides, this size wins over Qt's in every query above.
  MSizeOverride = TPoint{Width, Height};
}

void TScreen::OverrideWorkArea(const TRect& WorkArea) {
  MWorkAreaOverride = WorkArea;
}

void TScreen::ResetOverrides() {
  MSizeOverride.reset();
  MWorkAreaOverride.reset();
}

TCustomForm* TScreen::GetForm(int Index) const {
  // Out of range raises EListError, as a list index does.
  if (Index < 0 || Index >= GetFormCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MForms[static_cast<std::size_t>(Index)];
}

void TScreen::AddForm(TCustomForm* Form) {
  // A form added twice stays listed once.
  if (std::find(MForms.begin(), MForms.end(), Form) == MForms.end())
    MForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  MForms.erase(std::remove(MForms.begin(), MForms.end(), Form), MForms.end());
  // The active form is cleared so that it never names a form that has left the list.
  if (MActiveForm == Form)
    MActiveForm = nullptr;
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == MCursor)
    return;
  MCursor = Value;
  {
    // Hooks hear of every change, even without a GUI application.
    const std::vector<AScreenHook*> Hooks = ScreenHooks();
    for (AScreenHook* Hook : Hooks)
      Hook->CursorChanged(Value);
  }
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    // With no GUI application no override cursor exists, so none is marked as set.
    MOverrideCursorSet = false;
    return;
  }
  if (Value == crDefault) {
    if (MOverrideCursorSet)
      QGuiApplication::restoreOverrideCursor();
    MOverrideCursorSet = false;
  } else if (MOverrideCursorSet) {
    // Qt's override cursors stack, so an existing one is changed; pushing another would need one
    // more restore.
    QGuiApplication::changeOverrideCursor(QCursor(QtCursorOf(Value)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(QtCursorOf(Value)));
    MOverrideCursorSet = true;
  }
}

// The requests made so far are carried out by the X server before this
// returns (a round trip): the cursor set stands on the screen all through
// the work that follows, however the server orders its clients. Nothing to
// do on other platforms.
void TScreen::ShowCursorNow() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  // On platforms other than X11 there is no X11 interface, and nothing is done.
  const auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* Connection = X11 != nullptr ? X11->connection() : nullptr;
  if (Connection == nullptr)
    return;
  // The focus request is only there for its reply: waiting for it makes the server handle every
  // earlier request first; the reply is then freed.
  std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
}

} // namespace ClassLib
