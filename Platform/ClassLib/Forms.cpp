// Forms: windows with their border, placement, showing and closing, modal
// loops, the active control and the keys a dialog takes.
#include "Platform/ClassLib/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Dispatch_p.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

AModalFormHook* ModalFormHook = nullptr;

// Shows Widget maximized, minimized or else normally. Restore brings a window
// back from a maximized or minimized state; a window shown for the first time
// needs only show().
void ShowInState(QWidget* Widget, TWindowState State, bool Restore) {
  switch (State) {
  case wsMaximized:
    Widget->showMaximized();
    break;
  case wsMinimized:
    Widget->showMinimized();
    break;
  default:
    if (Restore)
      Widget->showNormal();
    else
      Widget->show();
    break;
  }
}

// The frame that the window manager drew around Widget's window, as the
// window system reports it. Qt's own frame geometry of a widget takes a new
// frame in only when the window next moves, so a manager that frames a
// window where it stands leaves it frameless to the widget until then.
QMargins FrameMarginsOf(const QWidget* Widget) {
  return KnownFrameMargins(Widget->windowHandle());
}

// Widget's window with its frame.
QRect OuterGeometry(const QWidget* Widget) {
  return Widget->geometry().marginsAdded(FrameMarginsOf(Widget));
}

// Qt gives a widget the size of its window that the window system reports
// only when it differs from the one reported before; a size that the widget
// asked for in between stays the widget's. At a fractional scale two sizes
// in the server's pixels can be one in the program's: openbox, answering a
// size that the program asked for with its own fit of the size asked before
// it, left the widget with the size asked for and the window with another,
// and the program fitting a window that had not changed. At a report of the
// window's place the widget takes the window's size as Qt gives it a size
// that differs, without asking the window system for it again. Returns
// whether it did, the widget then told of its new size.
bool TakeReportedSize(QWidget* Widget) {
  QWindow* Window = Widget->windowHandle();
  if (Window == nullptr || !Widget->isWindow() || !Widget->isVisible() ||
      Window->size() == Widget->size())
    return false;
  QResizeEvent Reported(Window->size(), Widget->size());
  QCoreApplication::sendEvent(Window, &Reported);
  return true;
}

// The area that a window at Around is kept in: the work area of its
// monitor, less the room that Qt's rounding of the frame may take.
TRect KeepingArea(const TRect& Around) {
  TRect Work = WorkAreaAround(Around);
  const int Room = FrameRoundingRoom(MonitorAround(Around));
  Work.Right -= Room;
  Work.Bottom -= Room;
  return Work;
}

} // namespace

void UndoRefusedState(QWidget* Window, Qt::WindowStates Refused, std::function<void()> Activate) {
  QTimer::singleShot(0, Window, [Window, Refused, Activate = std::move(Activate)] {
    if (!Window->isVisible() || (Window->windowState() & Refused) == 0)
      return;
    // Mapped again, the window is shown by the window manager, and takes
    // the keyboard once it is.
    Window->setWindowState(Window->windowState() & ~Refused);
    Activate();
  });
}

AModalFormHook* SetModalFormHook(AModalFormHook* Hook) {
  AModalFormHook* Previous = ModalFormHook;
  ModalFormHook = Hook;
  return Previous;
}

// --- TCustomForm ----------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner, new TWidgetAdapter<QWidget>(nullptr, Qt::Window)) {
  SetVisibleFlag(false);
  MControlStyle = {csAcceptsControls, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
  SetColor(clBtnFace);
  ColorChanged();
  ApplyWindowFlags();
  SetBounds(0, 0, 320, 240);
  if (Screen != nullptr)
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (Screen != nullptr)
    Screen->RemoveForm(this);
  if (Application != nullptr && Application->MMainForm == this)
    Application->MMainForm = nullptr;
}

void TCustomForm::BeforeDestruction() {
  SetMenu(nullptr);
  if (Screen != nullptr)
    Screen->RemoveForm(this);
  if (Application != nullptr && Application->MMainForm == this)
    Application->MMainForm = nullptr;
  if (QWidget* Widget = GetWidget())
    Widget->hide();
  TWinControl::BeforeDestruction();
}

TRect TCustomForm::GetClientRect() const {
  if (const QWidget* Widget = GetWidget())
    return Rect(0, 0, Widget->width(), std::max(0, Widget->height() - GetMenuBarHeight()));
  return TControl::GetClientRect();
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const bool NewWidth = AWidth != GetWidth();
  const bool NewHeight = AHeight != GetHeight();
  if (!MFrameKnown && !MSizingClient) {
    if (NewWidth)
      MOuterWidthGiven = true;
    if (NewHeight)
      MOuterHeightGiven = true;
  }
  // An outer size that the program gives holds; a form only moved (placed
  // as it shows) keeps the client area it was designed with.
  const bool Hold = MFrameKnown && !MSizingClient && (NewWidth || NewHeight);
  if (Hold)
    MAppliedClientSizes.clear();
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Hold && NewWidth) {
    MHoldWidth = true;
    MHeldWidth = GetWidth();
  }
  if (Hold && NewHeight) {
    MHoldHeight = true;
    MHeldHeight = GetHeight();
  }
}

void TCustomForm::SetClientWidth(int Value) {
  MSizingClient = true;
  TWinControl::SetClientWidth(Value);
  MSizingClient = false;
  MOuterWidthGiven = false;
  MHoldWidth = false;
}

void TCustomForm::SetClientHeight(int Value) {
  MSizingClient = true;
  TWinControl::SetClientHeight(Value);
  MSizingClient = false;
  MOuterHeightGiven = false;
  MHoldHeight = false;
}

bool TCustomForm::IsSizeable() const {
  return MBorderStyle == bsSizeable || MBorderStyle == bsSizeToolWin;
}

bool TCustomForm::OffersButton(TBorderIcon Icon) const {
  return (MBorderStyle == bsSingle || MBorderStyle == bsSizeable) &&
         MBorderIcons.Contains(biSystemMenu) && MBorderIcons.Contains(Icon);
}

void TCustomForm::TextChanged() {
  if (QWidget* Widget = GetWidget())
    Widget->setWindowTitle(ToQString(GetTextValue()));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == MBorderStyle)
    return;
  MBorderStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (Value == MBorderIcons)
    return;
  MBorderIcons = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == MFormStyle)
    return;
  MFormStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetActivatesOnShow(bool Value) {
  if (Value == MActivatesOnShow)
    return;
  MActivatesOnShow = Value;
  if (QWidget* Widget = GetWidget())
    Widget->setAttribute(Qt::WA_ShowWithoutActivating, !Value);
  ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr)
    return;
  const bool SystemMenu = MBorderIcons.Contains(biSystemMenu);
  Qt::WindowFlags Flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (SystemMenu)
    Flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  switch (MBorderStyle) {
  case bsNone:
    Flags = Qt::Window | Qt::FramelessWindowHint;
    break;
  case bsDialog:
    Flags |= Qt::Dialog;
    if (SystemMenu && MBorderIcons.Contains(biHelp))
      Flags |= Qt::WindowContextHelpButtonHint;
    break;
  case bsToolWindow:
  case bsSizeToolWin:
    Flags |= Qt::Tool;
    break;
  default:
    Flags |= Qt::Window;
    if (OffersButton(biMinimize))
      Flags |= Qt::WindowMinimizeButtonHint;
    if (OffersButton(biMaximize))
      Flags |= Qt::WindowMaximizeButtonHint;
    break;
  }
  if (MFormStyle == fsStayOnTop)
    Flags |= Qt::WindowStaysOnTopHint;
  if (!MActivatesOnShow)
    Flags |= Qt::WindowDoesNotAcceptFocus;
  // A modal form is a dialog to the window system whatever its border: only
  // those are kept transient for (above) the window that they block.
  if (MFormState.Contains(fsModal) && (Flags & Qt::WindowType_Mask) == Qt::Window)
    Flags = (Flags & ~Qt::WindowType_Mask) | Qt::Dialog;
  if (Flags == Widget->windowFlags()) {
    ApplyBounds();
    return;
  }
  const bool WasVisible = Widget->isVisible();
  Widget->setWindowFlags(Flags);
  ApplyBounds();
  if (WasVisible)
    Widget->show();
}

void TCustomForm::ApplyBounds() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr)
    return;
  MApplyingBounds = true;
  const QSize Extra = OuterGeometry(Widget).size() - Widget->size();
  // A frame that the window manager added, or changed, since the outer size
  // was last taken from the window, with no event to tell (the window keeps
  // its place on the screen): the client area stays and the outer size
  // grows by it, unless the program holds the outer size.
  if (MFrameKnown && (Extra.width() != MFrameExtraWidth || Extra.height() != MFrameExtraHeight)) {
    const int Width = GetWidth() + (MHoldWidth ? 0 : Extra.width() - MFrameExtraWidth);
    const int Height = GetHeight() + (MHoldHeight ? 0 : Extra.height() - MFrameExtraHeight);
    MFrameExtraWidth = Extra.width();
    MFrameExtraHeight = Extra.height();
    if (Width != GetWidth() || Height != GetHeight())
      SetBoundsFromWidget(GetLeft(), GetTop(), Width, Height);
  }
  const int ClientWidth = std::max(0, GetWidth() - Extra.width());
  const int ClientHeight = std::max(0, GetHeight() - Extra.height());
  if (IsSizeable()) {
    TSizeConstraints* Limits = GetConstraints();
    const auto Min = [](int Limit, int Less) { return Limit > 0 ? std::max(0, Limit - Less) : 0; };
    const auto Max = [](int Limit, int Less) {
      return Limit > 0 ? std::max(0, Limit - Less) : QWIDGETSIZE_MAX;
    };
    Widget->setMinimumSize(Min(Limits->GetMinWidth(), Extra.width()),
                           Min(Limits->GetMinHeight(), Extra.height()));
    Widget->setMaximumSize(Max(Limits->GetMaxWidth(), Extra.width()),
                           Max(Limits->GetMaxHeight(), Extra.height()));
    Widget->resize(ClientWidth, ClientHeight);
  } else {
    Widget->setFixedSize(ClientWidth, ClientHeight);
  }
  // The client area goes inside the frame: moved by the outer corner, Qt
  // would take a frame that it does not know yet as none.
  if (Widget->testAttribute(Qt::WA_WState_Created)) {
    const QMargins Frame = FrameMarginsOf(Widget);
    Widget->setGeometry(
        QRect(QPoint(GetLeft() + Frame.left(), GetTop() + Frame.top()), Widget->size()));
  } else {
    Widget->move(GetLeft(), GetTop());
  }
  MLastClientWidth = Widget->width();
  MLastClientHeight = Widget->height();
  if (MAppliedClientSizes.size() >= 8)
    MAppliedClientSizes.erase(MAppliedClientSizes.begin());
  MAppliedClientSizes.emplace_back(ClientWidth, ClientHeight);
  MApplyingBounds = false;
}

bool TCustomForm::IsAppliedClientSize(int Width, int Height) const {
  return std::find(MAppliedClientSizes.begin(), MAppliedClientSizes.end(),
                   std::make_pair(Width, Height)) != MAppliedClientSizes.end();
}

void TCustomForm::SyncFromWidget() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr)
    return;
  // Applying the bounds again below takes the window's new client size as
  // known: what it was decides whether the controls align.
  const int LastClientWidth = MLastClientWidth;
  const int LastClientHeight = MLastClientHeight;
  const QRect Outer = OuterGeometry(Widget);
  const TRect Frame = Bounds(Outer.x(), Outer.y(), Outer.width(), Outer.height());
  // The outer size is taken from the window below, frame and all.
  MFrameExtraWidth = Frame.Width() - Widget->width();
  MFrameExtraHeight = Frame.Height() - Widget->height();
  const Qt::WindowStates States = Widget->windowState();
  const bool Normal =
      !(States & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  FollowHeldSize(Frame, Normal);
  TakeOuterBounds(Frame, Normal);
  if (Normal)
    FollowFrame();
  AlignToClientSize(LastClientWidth, LastClientHeight);
}

void TCustomForm::FollowHeldSize(const TRect& Frame, bool Normal) {
  const QWidget* Widget = GetWidget();
  const std::pair<int, int> ClientSize{Widget->width(), Widget->height()};
  // Back from maximised, the window keeps the maximised size until the
  // manager restores it: that is not the user's size.
  const bool Maximised = ClientSize == MMaximisedClientSize &&
                         !IsAppliedClientSize(ClientSize.first, ClientSize.second);
  if (!Normal)
    MMaximisedClientSize = ClientSize;
  if (!Normal || Maximised || !(MHoldWidth || MHoldHeight))
    return;
  if (!IsAppliedClientSize(ClientSize.first, ClientSize.second)) {
    // Sized by the user (or the manager): the outer size is the window's.
    MHoldWidth = false;
    MHoldHeight = false;
  } else if ((MHoldWidth && Frame.Width() != MHeldWidth) ||
             (MHoldHeight && Frame.Height() != MHeldHeight)) {
    // The manager framed a size of ours (at the first show, or coming back
    // from maximised): the frame comes out of the client area, and the outer
    // size stays what the program gave.
    SetBoundsFromWidget(Frame.Left, Frame.Top, MHoldWidth ? MHeldWidth : Frame.Width(),
                        MHoldHeight ? MHeldHeight : Frame.Height());
    ApplyBounds();
  }
}

void TCustomForm::TakeOuterBounds(const TRect& Frame, bool Normal) {
  int Width = Normal && MHoldWidth ? MHeldWidth : Frame.Width();
  int Height = Normal && MHoldHeight ? MHeldHeight : Frame.Height();
  SetBoundsFromWidget(Frame.Left, Frame.Top, Width, Height);
  // A size that the window system forced past the form's constraints (the
  // window's limits are only hints to it): the constraints hold.
  GetConstraints()->Apply(Width, Height);
  if (Normal && (Width != GetWidth() || Height != GetHeight())) {
    SetBoundsFromWidget(GetLeft(), GetTop(), Width, Height);
    ApplyBounds();
  }
}

void TCustomForm::FollowFrame() {
  const QWidget* Widget = GetWidget();
  const QWindow* Handle = Widget->windowHandle();
  if (Handle == nullptr || !Widget->isVisible())
    return;
  // The window manager framed the window (or framed it anew): its title
  // bar, which was not known when the form was placed, keeps to the work
  // area too.
  const QMargins Margins = KnownFrameMargins(Handle);
  const TRect Known = Rect(Margins.left(), Margins.top(), Margins.right(), Margins.bottom());
  // Put into its frame and not yet moved to its place inside it, the window
  // has the whole frame to its right and below (seen under openbox under
  // load): taken as its first frame, a centred form stayed a title bar's
  // height off the middle. Its real frame follows.
  if (Known.Left == 0 && Known.Top == 0 && (Known.Right > 0 || Known.Bottom > 0))
    return;
  if (!(Known == MFrameMargins)) {
    // Framed for the first time, a form centred on something is centred
    // anew with its real frame: the one it was placed by is only a guess.
    const bool FirstFrame = MFrameMargins == TRect();
    MFrameMargins = Known;
    const bool Centred = MPosition == poScreenCenter || MPosition == poDesktopCenter ||
                         MPosition == poMainFormCenter || MPosition == poOwnerFormCenter;
    if (FirstFrame && Centred)
      PlaceOnShow();
    else
      KeepInWorkArea(GetLeft(), GetTop());
  } else if (!(MFrameMargins == TRect())) {
    RefitManagersPlace();
  }
}

void TCustomForm::RefitManagersPlace() {
  // A place that the window manager gave of its own, larger than the work
  // area or with the title bar above it: openbox, fitting to the screen what
  // the program asked for before the frame was known, at times gives it
  // after the framed window was fitted, and keeps it. The window is fitted
  // again, once for each such place, so that a manager that insists is not
  // fought.
  const TRect Outer = GetBoundsRect();
  const TRect Work = KeepingArea(Outer);
  if (!(Outer == MRefittedFrom) &&
      (Outer.Width() > Work.Width() || Outer.Height() > Work.Height() || Outer.Top < Work.Top)) {
    MRefittedFrom = Outer;
    KeepInWorkArea(Outer.Left, Outer.Top);
  }
}

void TCustomForm::AlignToClientSize(int LastClientWidth, int LastClientHeight) {
  const QWidget* Widget = GetWidget();
  MLastClientWidth = Widget->width();
  MLastClientHeight = Widget->height();
  if (Widget->width() == LastClientWidth && Widget->height() == LastClientHeight)
    return;
  Realign();
  if (!IsLoading() && !IsDestroying())
    Resize();
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (Value == MWindowState)
    return;
  MWindowState = Value;
  QWidget* Widget = GetWidget();
  if (Widget == nullptr || !GetVisible())
    return;
  ShowInState(Widget, Value, true);
}

void TCustomForm::DoShow() {
  RaiseEvent(this, OnShow, this);
}

void TCustomForm::DoHide() {
  RaiseEvent(this, OnHide, this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  RaiseEvent(this, OnClose, this, Action);
}

void TCustomForm::SetVisible(bool Value) {
  if (MFormState.Contains(fsShowing))
    CLASSLIB_RAISE(EInvalidOperation, "Cannot change Visible in OnShow or OnHide");
  QWidget* Widget = GetWidget();
  if (Value == GetVisible()) {
    if (Value && Widget != nullptr) {
      Widget->raise();
      if (MActivatesOnShow)
        Widget->activateWindow();
    }
    return;
  }
  SetVisibleFlag(Value);
  MFormState.Include(fsShowing);
  struct TShowingDone {
    TFormState& State;
    ~TShowingDone() { State.Exclude(fsShowing); }
  } Done{MFormState};
  if (Value) {
    NotifyFormVisibility(*this, true);
    // An exception in OnShow goes to the application; the form still shows.
    RunAsEvent(this, [this] { DoShow(); });
    if (Widget == nullptr)
      return;
    // A window opened while the keyboard is in use shows its marks at once
    // (Qt clears them when it shows a window).
    const TCustomForm* Before = Screen != nullptr ? Screen->GetActiveForm() : nullptr;
    const bool KeyboardInUse = Before != nullptr && Before != this && WidgetOf(Before) != nullptr &&
                               WidgetOf(Before)->testAttribute(Qt::WA_KeyboardFocusChange);
    // With the window made, its frame is known: the outer size grows by it
    // and the client area stays, unless the outer size was given; the form
    // is placed with its real size.
    CreateWindowWherePlaced();
    if (!MFrameKnown) {
      MFrameKnown = true;
      const QRect Outer = OuterGeometry(Widget);
      MFrameExtraWidth = Outer.width() - Widget->width();
      MFrameExtraHeight = Outer.height() - Widget->height();
      MHoldWidth = MOuterWidthGiven;
      MHoldHeight = MOuterHeightGiven;
      MHeldWidth = GetWidth();
      MHeldHeight = GetHeight();
      MAppliedClientSizes.clear();
      if (MOuterWidthGiven || MOuterHeightGiven) {
        const int Width = MOuterWidthGiven ? GetWidth() : Outer.width();
        const int Height = MOuterHeightGiven ? GetHeight() : Outer.height();
        SetBoundsFromWidget(GetLeft(), GetTop(), Width, Height);
        ApplyBounds();
      }
    }
    SyncFromWidget();
    PlaceOnShow();
    ShowInState(Widget, MWindowState, false);
    if (KeyboardInUse)
      ShowFocusCues();
    // Hidden with the keyboard and shown again at once (a dialog kept
    // between uses), the window is still Qt's focus window for a moment: the
    // focus that the window system gives it back is no change to Qt, which
    // would leave the application without an active window.
    if (!MActivatesOnShow)
      return;
    const bool StillQtsFocus = QGuiApplication::focusWindow() == Widget->windowHandle();
    Widget->activateWindow();
    if (StillQtsFocus && QApplication::activeWindow() != Widget)
      QApplication::setActiveWindow(Widget);
    if (Screen != nullptr)
      Screen->SetActiveForm(this);
    SyncFromWidget();
    // The focus goes to the active control, else to the first control in
    // tab order.
    TWinControl* Focus = MActiveControl;
    if (Focus == nullptr || !Focus->CanFocus())
      Focus = FindNextControl(nullptr, true, true, false);
    MActiveControl = nullptr;
    if (Focus != nullptr)
      SetFocusedControl(Focus);
  } else {
    // A modal form hidden by its own code ends its modal loop.
    if (MFormState.Contains(fsModal) && MModalResult == mrNone)
      SetModalResult(mrCancel);
    RunAsEvent(this, [this] { DoHide(); });
    if (Widget != nullptr)
      Widget->hide();
    NotifyFormVisibility(*this, false);
    MActive = false;
    if (Screen != nullptr && Screen->GetActiveForm() == this) {
      TCustomForm* Next = nullptr;
      for (int I = Screen->GetFormCount() - 1; I >= 0 && Next == nullptr; --I)
        if (Screen->GetForm(I)->GetVisible())
          Next = Screen->GetForm(I);
      Screen->SetActiveForm(Next);
    }
  }
}

void TCustomForm::PlaceOnShow() {
  if (Screen == nullptr)
    return;
  TRect Area;
  switch (MPosition) {
  case poScreenCenter:
  case poDesktopCenter:
    Area = Screen->GetPrimaryMonitorRect();
    break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    TCustomForm* Around = MPosition == poMainFormCenter
                              ? (Application != nullptr ? Application->GetMainForm() : nullptr)
                              : dynamic_cast<TCustomForm*>(GetOwner());
    if (Around != nullptr && Around != this && Around->GetVisible())
      Area = Around->GetBoundsRect();
    else
      Area = Screen->GetPrimaryMonitorRect();
    break;
  }
  default:
    KeepInWorkArea(GetLeft(), GetTop());
    return;
  }
  // Before its first showing the window manager has not framed the window:
  // its size is the client area's, and the place given is where the client
  // area goes, the frame drawn around it. The frame of the window in front
  // (one manager draws both) stands in for its own, so that the framed
  // window is centred as it is at every later showing.
  QMargins Frame;
  if (const QWidget* Widget = GetWidget();
      Widget != nullptr && Widget->windowHandle() != nullptr && FrameMarginsOf(Widget).isNull()) {
    const TCustomForm* Front = Screen->GetActiveForm();
    if (const QWidget* Shown = WidgetOf(Front);
        Shown != nullptr && Front != this && Shown->isVisible() && Shown->windowHandle() != nullptr)
      Frame = KnownFrameMargins(Shown->windowHandle());
  }
  const int Width = GetWidth() + Frame.left() + Frame.right();
  const int Height = GetHeight() + Frame.top() + Frame.bottom();
  KeepInWorkArea(Area.Left + (Area.Width() - Width) / 2 + Frame.left(),
                 Area.Top + (Area.Height() - Height) / 2 + Frame.top());
}

void TCustomForm::CreateWindowWherePlaced() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr)
    return;
  // Qt takes the window system's reports of a window's place by the monitor
  // it was made on until it hears of another: made on one monitor and moved
  // to another at a scale factor, a window was taken in the wrong monitor's
  // pixels and put back there, its title bar above the screen or its frame
  // past the edge. So it is made where it will stand.
  if (!Widget->testAttribute(Qt::WA_WState_Created)) {
    PlaceOnShow();
    if (QScreen* Monitor = MonitorAround(GetBoundsRect()))
      Widget->setScreen(Monitor);
  }
  Widget->winId();
}

void TCustomForm::KeepInWorkArea(int X, int Y) {
  // A window never starts larger than the work area or outside it: a screen
  // smaller than the design (or scaled) would leave its title bar or its
  // buttons where nobody reaches them. Its smallest size gives way too.
  const TRect Work = KeepingArea(Bounds(X, Y, GetWidth(), GetHeight()));
  if (Work.Width() <= 0 || Work.Height() <= 0) {
    SetBounds(std::max(0, X), std::max(0, Y), GetWidth(), GetHeight());
    return;
  }
  TSizeConstraints* Limits = GetConstraints();
  if (Limits->GetMinWidth() > Work.Width())
    Limits->SetMinWidth(Work.Width());
  if (Limits->GetMinHeight() > Work.Height())
    Limits->SetMinHeight(Work.Height());
  const int Width = std::min(GetWidth(), Work.Width());
  const int Height = std::min(GetHeight(), Work.Height());
  X = std::clamp(X, Work.Left, Work.Right - Width);
  Y = std::clamp(Y, Work.Top, Work.Bottom - Height);
  if (X != GetLeft() || Y != GetTop() || Width != GetWidth() || Height != GetHeight())
    SetBounds(X, Y, Width, Height);
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  RaiseEvent(this, OnCloseQuery, this, CanClose);
  // Freed by its handler, the form closes no further.
  return CanClose && !IsBeingFreed();
}

void TCustomForm::Close() {
  if (MFormState.Contains(fsModal)) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery())
    return;
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone || IsBeingFreed())
    return;
  if (Application != nullptr && Application->GetMainForm() == this)
    Application->Terminate();
  else if (Action == caHide)
    Hide();
  else if (Action == caMinimize)
    SetWindowState(wsMinimized);
  else {
    // The form goes from the screen (OnHide) now, and is freed once the
    // current event has been handled.
    if (GetVisible())
      Hide();
    Release();
  }
}

void TCustomForm::Release() {
  if (QWidget* Widget = GetWidget())
    AfterEvent(Widget, [this] { Free(); });
}

void TCustomForm::SetModalResult(TModalResult Value) {
  MModalResult = Value;
  if (MFormState.Contains(fsModal))
    WakeEventLoop();
}

void TCustomForm::CloseModal() {
  try {
    TCloseAction Action = caNone;
    if (CloseQuery()) {
      Action = caHide;
      DoClose(Action);
    }
    if (Action == caNone)
      MModalResult = mrNone;
    else if (Action == caFree)
      Release();
  } catch (...) {
    MModalResult = mrNone;
    HandleEventException(this);
  }
}

namespace {

// The form that exists still, or null.
TCustomForm* Existing(TCustomForm* Form) {
  if (Form == nullptr || Screen == nullptr)
    return nullptr;
  for (int I = 0; I < Screen->GetFormCount(); ++I)
    if (Screen->GetForm(I) == Form)
      return Form;
  return nullptr;
}

} // namespace

int TCustomForm::ShowModal() {
  if (GetVisible() || !GetEnabled() || MFormState.Contains(fsModal))
    CLASSLIB_RAISE(EInvalidOperation, "Cannot make a visible window modal");
  const TNestedLoop Loop;
  QWidget* Widget = GetWidget();
  MFormState.Include(fsModal);
  // The window that was active gets the keyboard back when this one ends;
  // the window manager keeps this one above it meanwhile.
  TCustomForm* Previous = Screen != nullptr ? Screen->GetActiveForm() : nullptr;
  if (Previous == this || (Previous != nullptr && !Previous->GetVisible()))
    Previous = nullptr;
  // The other forms take no input (and their actions are not updated) while
  // this one is up; the cursor is the default one.
  std::vector<TCustomForm*> Disabled;
  if (Screen != nullptr)
    for (int I = 0; I < Screen->GetFormCount(); ++I)
      if (TCustomForm* Form = Screen->GetForm(I); Form != this && Form->GetVisible()) {
        ++Form->MModalDisabled;
        Disabled.push_back(Form);
      }
  const TCursor SavedCursor = Screen != nullptr ? Screen->GetCursor() : crDefault;
  if (Screen != nullptr)
    Screen->SetCursor(crDefault);
  struct TRestore {
    TCustomForm& Form;
    std::vector<TCustomForm*>& Disabled;
    TCursor Cursor;
    TCustomForm* Previous;
    ~TRestore() {
      if (Screen != nullptr) {
        for (TCustomForm* Other : Disabled)
          if (Existing(Other) != nullptr)
            --Other->MModalDisabled;
        Screen->SetCursor(Cursor);
      }
      if (QWidget* W = WidgetOf(&Form)) {
        W->setWindowModality(Qt::NonModal);
        if (QWindow* Window = W->windowHandle())
          Window->setTransientParent(nullptr);
      }
      Form.MFormState.Exclude(fsModal);
      Form.ApplyWindowFlags();
      if (TCustomForm* Back = Existing(Previous); Back != nullptr && Back->GetVisible())
        Back->Activate();
    }
  } Restore{*this, Disabled, SavedCursor, Previous};

  ApplyWindowFlags();
  if (Widget != nullptr) {
    Widget->setWindowModality(Qt::ApplicationModal);
    if (QWidget* Owner = WidgetOf(Previous); Owner != nullptr) {
      CreateWindowWherePlaced();
      Owner->winId();
      Widget->windowHandle()->setTransientParent(Owner->windowHandle());
    }
  }
  MModalResult = mrNone;
  Show();
  // A result set while showing (in OnShow) does not end the form.
  MModalResult = mrNone;
  if (ModalFormHook != nullptr && Widget != nullptr) {
    AModalFormHook* Hook = ModalFormHook;
    QTimer::singleShot(0, Widget, [this, Hook] {
      RunAsEvent(this, [this, Hook] { Hook->ModalFormShown(*this); });
    });
  }
  while (true) {
    if (Application == nullptr || Application->GetTerminated()) {
      MModalResult = mrCancel;
      break;
    }
    if (MModalResult != mrNone) {
      CloseModal();
      if (MModalResult != mrNone)
        break;
    }
    Application->HandleMessage();
  }
  const TModalResult Result = MModalResult;
  Hide();
  return Result;
}

void TCustomForm::Activate() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr)
    return;
  Widget->raise();
  Widget->activateWindow();
  if (Screen != nullptr)
    Screen->SetActiveForm(this);
  // The keyboard goes back to the control that had it.
  if (MActiveControl != nullptr && MActiveControl->CanFocus())
    if (QWidget* Focus = WidgetOf(MActiveControl); Focus != nullptr && !Focus->hasFocus())
      Focus->setFocus(Qt::ActiveWindowFocusReason);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control != nullptr &&
      (GetParentForm(Control) != this || Control == this || (!IsLoading() && !Control->CanFocus())))
    CLASSLIB_RAISE(EInvalidOperation, "Cannot focus a disabled or invisible window");
  if (GetVisible() && !IsLoading())
    SetFocusedControl(Control);
  else
    MActiveControl = Control;
}

void TCustomForm::FocusControl(TWinControl* Control) {
  SetFocusedControl(Control);
  if (QWidget* Widget = GetWidget(); Widget != nullptr && !MActive)
    Widget->activateWindow();
}

void TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == MActiveControl) {
    if (Control != nullptr && GetVisible())
      if (QWidget* Widget = WidgetOf(Control); Widget != nullptr && !Widget->hasFocus())
        Widget->setFocus(Qt::OtherFocusReason);
    return;
  }
  TWinControl* Old = MActiveControl;
  MActiveControl = Control;
  if (Old != nullptr)
    Old->DoExit();
  if (MActiveControl == Control)
    FocusChanged(Control);
  if (Control != nullptr && MActiveControl == Control) {
    if (GetVisible())
      if (QWidget* Widget = WidgetOf(Control))
        Widget->setFocus(Qt::OtherFocusReason);
    Control->DoEnter();
  }
}

void TCustomForm::DefocusControl(TControl* Control) {
  for (const TControl* Focus = MActiveControl; Focus != nullptr; Focus = Focus->GetParent())
    if (Focus == Control) {
      MActiveControl = nullptr;
      if (!IsDestroying())
        FocusChanged(nullptr);
      return;
    }
}

void TCustomForm::ShowFocusCues() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr || Widget->testAttribute(Qt::WA_KeyboardFocusChange))
    return;
  Widget->setAttribute(Qt::WA_KeyboardFocusChange);
  // The focused control and the accelerators are drawn with their marks now.
  Widget->update();
  for (QWidget* Child : Widget->findChildren<QWidget*>())
    Child->update();
}

void TCustomForm::SetEnabled(bool Value) {
  TWinControl::SetEnabled(Value);
  // Qt lets go of the focus of a disabled window; the active control takes
  // it back when the form takes input again.
  if (Value && GetVisible() && MActiveControl != nullptr && MActiveControl->CanFocus())
    if (QWidget* Focus = WidgetOf(MActiveControl); Focus != nullptr && !Focus->hasFocus())
      Focus->setFocus(Qt::OtherFocusReason);
}

namespace {

// The actions below Owner (in creation order, depth first) whose shortcut
// is Key.
void FindShortCutActions(TComponent* Owner, TShortCut Key,
                         std::vector<TFreeGuard<TCustomAction>>& Found) {
  for (int I = 0; I < Owner->GetComponentCount(); ++I) {
    TComponent* Component = Owner->GetComponent(I);
    if (auto* Action = dynamic_cast<TCustomAction*>(Component);
        Action != nullptr && Action->GetShortCut() == Key)
      Found.emplace_back(Action);
    FindShortCutActions(Component, Key, Found);
  }
}

} // namespace

bool TCustomForm::IsShortCut(WORD Key, TShiftState Shift) {
  MLastShortCutShift = Shift;
  bool Handled = false;
  RaiseEvent(this, OnShortCut, Key, Shift, Handled);
  if (Handled)
    return true;
  if (MMenu != nullptr && MMenu->IsShortCut(Key, Shift))
    return true;
  // The first action with the key that runs takes it; disabled ones leave
  // it to the next, and at last to the control.
  if (const TShortCut Pressed = ShortCut(Key, Shift); (Pressed & 0xFF) != 0) {
    // The update handler of one may free the others.
    std::vector<TFreeGuard<TCustomAction>> Actions;
    FindShortCutActions(this, Pressed, Actions);
    for (const TFreeGuard<TCustomAction>& Action : Actions)
      if (Action && Action->GetShortCut() == Pressed && Action->Execute())
        return true;
  }
  return false;
}

bool TCustomForm::DialogNavigationKey(WORD Key, TShiftState Shift) {
  if (!Shift.Contains(ssAlt)) {
    if (Key == VK_TAB && !Shift.Contains(ssCtrl)) {
      SelectNext(MActiveControl, !Shift.Contains(ssShift), true);
      return true;
    }
    if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
      if (MActiveControl == nullptr || MActiveControl->GetParent() == nullptr)
        return false;
      MActiveControl->GetParent()->SelectNext(MActiveControl, Key == VK_RIGHT || Key == VK_DOWN,
                                              false);
      return true;
    }
  }
  return DialogKey(Key, Shift);
}

namespace {

void UpdateOwnedActions(TComponent* Owner) {
  for (int I = 0; I < Owner->GetComponentCount(); ++I) {
    TComponent* Component = Owner->GetComponent(I);
    if (auto* Action = dynamic_cast<TBasicAction*>(Component))
      Action->Update();
    UpdateOwnedActions(Component);
  }
}

} // namespace

void TCustomForm::UpdateActions() {
  UpdateOwnedActions(this);
}

bool TCustomForm::WndProc(QEvent* Event) {
  switch (Event->type()) {
  case QEvent::Close:
    // The window's close button: closing is the form's decision, and a form
    // that takes no input cannot be closed by the user. (The layer's own
    // Close never goes through the window.)
    // Nor while long work only lets the windows paint: closing would run
    // in the middle of it.
    Event->ignore();
    if (IsEnabledForInput() && (Application == nullptr || !Application->IsHoldingInput()))
      Close();
    return true;
  case QEvent::Resize:
  case QEvent::Move: {
    const bool Result = DefaultHandler(Event);
    if (Event->type() == QEvent::Resize)
      PlaceMenuBar();
    if (!MApplyingBounds && !(Event->spontaneous() && TakeReportedSize(GetWidget())))
      SyncFromWidget();
    return Result;
  }
  case QEvent::WindowActivate: {
    const bool Result = DefaultHandler(Event);
    MActive = true;
    if (Screen != nullptr)
      Screen->SetActiveForm(this);
    // The keyboard goes to the active control once Qt has handed out the
    // focus: the first window of the program may be left with none, the
    // keys going to the window while the control is taken to have them.
    QTimer::singleShot(0, GetWidget(), [this] {
      QWidget* Focus = WidgetOf(MActiveControl);
      if (MActive && Focus != nullptr && QApplication::focusWidget() == nullptr &&
          MActiveControl->CanFocus())
        Focus->setFocus(Qt::ActiveWindowFocusReason);
    });
    RaiseEvent(this, OnActivate, this);
    return Result;
  }
  case QEvent::WindowDeactivate: {
    const bool Result = DefaultHandler(Event);
    MActive = false;
    RaiseEvent(this, OnDeactivate, this);
    return Result;
  }
  case QEvent::Paint: {
    const bool Result = TWinControl::WndProc(Event);
    // The window manager tells its frame without moving the window: the
    // first picture after it is the moment to take the frame into account.
    QWidget* Widget = GetWidget();
    if (Widget != nullptr && !MFrameCheckPending && Widget->windowHandle() != nullptr) {
      const QMargins Margins = KnownFrameMargins(Widget->windowHandle());
      if (!(Rect(Margins.left(), Margins.top(), Margins.right(), Margins.bottom()) ==
            MFrameMargins)) {
        MFrameCheckPending = true;
        QTimer::singleShot(0, Widget, [this] {
          MFrameCheckPending = false;
          SyncFromWidget();
        });
      }
    }
    return Result;
  }
  case QEvent::WindowStateChange: {
    const bool Result = DefaultHandler(Event);
    // The program's own SetWindowState has set the state before the window
    // took it.
    const TWindowState Asked = MWindowState;
    if (const QWidget* Widget = GetWidget()) {
      const Qt::WindowStates States = Widget->windowState();
      MWindowState = States.testFlag(Qt::WindowMinimized)   ? wsMinimized
                     : States.testFlag(Qt::WindowMaximized) ? wsMaximized
                                                            : wsNormal;
    }
    // Back from maximised, the size may be one to correct for the frame.
    if (!MApplyingBounds)
      SyncFromWidget();
    // A state that the window manager gave although the form offers no
    // button for it: a window without a minimise button is never left
    // minimised, nor one of a fixed size maximised.
    Qt::WindowStates Refused;
    if (!OffersButton(biMinimize) && Asked != wsMinimized)
      Refused |= Qt::WindowMinimized;
    if (!OffersButton(biMaximize) && !IsSizeable() && Asked != wsMaximized)
      Refused |= Qt::WindowMaximized;
    if (QWidget* Widget = GetWidget(); Widget != nullptr && (Widget->windowState() & Refused) != 0)
      UndoRefusedState(Widget, Refused, [this] {
        if (MActivatesOnShow && IsEnabledForInput())
          Activate();
      });
    return Result;
  }
  default:
    return TWinControl::WndProc(Event);
  }
}

} // namespace ClassLib
