#include "Platform/ClassLib/Forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

AModalFormHook* ModalFormHook = nullptr;

void WakeEventLoop() {
  if (QCoreApplication::instance() != nullptr)
    if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
      Dispatcher->wakeUp();
}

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

} // namespace

AModalFormHook* SetModalFormHook(AModalFormHook* Hook) {
  AModalFormHook* Previous = ModalFormHook;
  ModalFormHook = Hook;
  return Previous;
}

void HandleEventException(TObject* Sender) noexcept {
  if (Application != nullptr) {
    try {
      Application->HandleException(Sender);
      return;
    } catch (...) {
      // An exception handler that fails itself: nothing is left to catch it.
    }
  }
  std::terminate();
}

// The Qt application. Exceptions that escape the handling of an event are
// caught here and handed to the application object.
class TQtApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (...) {
      TObject* Sender = ControlOf(Receiver);
      HandleEventException(Sender != nullptr ? Sender : Application);
      return false;
    }
  }
};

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
    return Rect(0, 0, Widget->width(), Widget->height());
  return TControl::GetClientRect();
}

bool TCustomForm::IsSizeable() const {
  return MBorderStyle == bsSizeable || MBorderStyle == bsSizeToolWin;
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
    if (SystemMenu && MBorderIcons.Contains(biMinimize))
      Flags |= Qt::WindowMinimizeButtonHint;
    if (SystemMenu && MBorderIcons.Contains(biMaximize))
      Flags |= Qt::WindowMaximizeButtonHint;
    break;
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
  const QSize Extra = Widget->frameGeometry().size() - Widget->size();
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
  Widget->move(GetLeft(), GetTop());
  MLastClientWidth = Widget->width();
  MLastClientHeight = Widget->height();
  MApplyingBounds = false;
}

void TCustomForm::SyncFromWidget() {
  QWidget* Widget = GetWidget();
  if (Widget == nullptr)
    return;
  const QRect Frame = Widget->frameGeometry();
  SetBoundsFromWidget(Frame.x(), Frame.y(), Frame.width(), Frame.height());
  if (Widget->width() == MLastClientWidth && Widget->height() == MLastClientHeight)
    return;
  MLastClientWidth = Widget->width();
  MLastClientHeight = Widget->height();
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
  if (OnShow)
    OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide)
    OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose)
    OnClose(this, Action);
}

void TCustomForm::SetVisible(bool Value) {
  if (MFormState.Contains(fsShowing))
    CLASSLIB_RAISE(EInvalidOperation, "Cannot change Visible in OnShow or OnHide");
  QWidget* Widget = GetWidget();
  if (Value == GetVisible()) {
    if (Value && Widget != nullptr) {
      Widget->raise();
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
    // An exception in OnShow goes to the application; the form still shows.
    SafeDispatch(this, [this] { DoShow(); });
    if (Widget == nullptr)
      return;
    // With the window made, its frame is known: the outer size grows by it,
    // the client area stays, and the form is placed with its real size.
    Widget->winId();
    SyncFromWidget();
    PlaceOnShow();
    ShowInState(Widget, MWindowState, false);
    Widget->activateWindow();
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
    SafeDispatch(this, [this] { DoHide(); });
    if (Widget != nullptr)
      Widget->hide();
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
  TRect Area;
  switch (MPosition) {
  case poScreenCenter:
  case poDesktopCenter:
    Area = Rect(0, 0, Screen != nullptr ? Screen->GetWidth() : 0,
                Screen != nullptr ? Screen->GetHeight() : 0);
    break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    TCustomForm* Around = MPosition == poMainFormCenter
                              ? (Application != nullptr ? Application->GetMainForm() : nullptr)
                              : dynamic_cast<TCustomForm*>(GetOwner());
    if (Around != nullptr && Around != this && Around->GetVisible())
      Area = Around->GetBoundsRect();
    else if (Screen != nullptr)
      Area = Rect(0, 0, Screen->GetWidth(), Screen->GetHeight());
    break;
  }
  default:
    return;
  }
  const int X = std::max(0, Area.Left + (Area.Width() - GetWidth()) / 2);
  const int Y = std::max(0, Area.Top + (Area.Height() - GetHeight()) / 2);
  SetBounds(X, Y, GetWidth(), GetHeight());
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery)
    OnCloseQuery(this, CanClose);
  return CanClose;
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
  if (Action == caNone)
    return;
  if (Application != nullptr && Application->GetMainForm() == this)
    Application->Terminate();
  else if (Action == caHide)
    Hide();
  else if (Action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::Release() {
  if (QWidget* Widget = GetWidget())
    QTimer::singleShot(0, Widget, [this] { Free(); });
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

int TCustomForm::ShowModal() {
  if (GetVisible() || !GetEnabled() || MFormState.Contains(fsModal))
    CLASSLIB_RAISE(EInvalidOperation, "Cannot make a visible window modal");
  QWidget* Widget = GetWidget();
  MFormState.Include(fsModal);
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
    ~TRestore() {
      if (Screen != nullptr) {
        for (TCustomForm* Other : Disabled)
          if (std::find(Screen->MForms.begin(), Screen->MForms.end(), Other) !=
              Screen->MForms.end())
            --Other->MModalDisabled;
        Screen->SetCursor(Cursor);
      }
      if (QWidget* W = WidgetOf(&Form))
        W->setWindowModality(Qt::NonModal);
      Form.MFormState.Exclude(fsModal);
    }
  } Restore{*this, Disabled, SavedCursor};

  if (Widget != nullptr)
    Widget->setWindowModality(Qt::ApplicationModal);
  MModalResult = mrNone;
  Show();
  if (ModalFormHook != nullptr && Widget != nullptr) {
    AModalFormHook* Hook = ModalFormHook;
    QTimer::singleShot(0, Widget, [this, Hook] {
      SafeDispatch(this, [this, Hook] { Hook->ModalFormShown(*this); });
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
      return;
    }
}

bool TCustomForm::IsShortCut(WORD Key, TShiftState Shift) {
  bool Handled = false;
  if (OnShortCut)
    OnShortCut(Key, Shift, Handled);
  return Handled;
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
    // The window's close button: closing is the form's decision.
    Event->ignore();
    Close();
    return true;
  case QEvent::Resize:
  case QEvent::Move: {
    const bool Result = DefaultHandler(Event);
    if (!MApplyingBounds)
      SyncFromWidget();
    return Result;
  }
  case QEvent::WindowActivate: {
    const bool Result = DefaultHandler(Event);
    MActive = true;
    if (Screen != nullptr)
      Screen->SetActiveForm(this);
    if (OnActivate)
      OnActivate(this);
    return Result;
  }
  case QEvent::WindowDeactivate: {
    const bool Result = DefaultHandler(Event);
    MActive = false;
    if (OnDeactivate)
      OnDeactivate(this);
    return Result;
  }
  case QEvent::WindowStateChange: {
    const bool Result = DefaultHandler(Event);
    if (const QWidget* Widget = GetWidget()) {
      const Qt::WindowStates States = Widget->windowState();
      MWindowState = States.testFlag(Qt::WindowMinimized)   ? wsMinimized
                     : States.testFlag(Qt::WindowMaximized) ? wsMaximized
                                                            : wsNormal;
    }
    return Result;
  }
  default:
    return TWinControl::WndProc(Event);
  }
}

// --- TScreen --------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
  SetCursor(crDefault);
}

namespace {

QScreen* PrimaryScreen() {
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

void TScreen::OverrideSize(int Width, int Height) {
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
  if (Index < 0 || Index >= GetFormCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MForms[static_cast<std::size_t>(Index)];
}

void TScreen::AddForm(TCustomForm* Form) {
  if (std::find(MForms.begin(), MForms.end(), Form) == MForms.end())
    MForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  MForms.erase(std::remove(MForms.begin(), MForms.end(), Form), MForms.end());
  if (MActiveForm == Form)
    MActiveForm = nullptr;
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == MCursor)
    return;
  MCursor = Value;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    MOverrideCursorSet = false;
    return;
  }
  if (Value == crDefault) {
    if (MOverrideCursorSet)
      QGuiApplication::restoreOverrideCursor();
    MOverrideCursorSet = false;
  } else if (MOverrideCursorSet) {
    QGuiApplication::changeOverrideCursor(QCursor(QtCursorOf(Value)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(QtCursorOf(Value)));
    MOverrideCursorSet = true;
  }
}

// --- TApplication ---------------------------------------------------------------

TApplication::TApplication(int& Argc, char** Argv) : TComponent(nullptr) {
  Construct(Argc, Argv);
}

TApplication::TApplication() : TComponent(nullptr) {
  static int Argc = 1;
  static char Name[] = "Application";
  static char* Argv[] = {Name, nullptr};
  Construct(Argc, Argv);
}

void TApplication::Construct(int& Argc, char** Argv) {
  if (Application != nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "The application object exists already");
  MExeName = Argc > 0 && Argv[0] != nullptr ? Argv[0] : "";
  if (QCoreApplication::instance() == nullptr) {
    MQtApplication = new TQtApplication(Argc, Argv);
    MOwnsQtApplication = true;
  } else {
    MQtApplication = qobject_cast<QApplication*>(QCoreApplication::instance());
  }
  QApplication::setQuitOnLastWindowClosed(false);
  Application = this;
  Screen = new TScreen(nullptr);
  MMessageBoxes = new TQtMessageBoxes;
  MPreviousMessageBoxes = Utils::SetMessageBoxHandler(MMessageBoxes);
  // The idle pass runs whenever the event loop is about to wait.
  MIdleContext = new QObject;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   MIdleContext, [this] {
                     // Not while a box or dialog of Qt's own is up: its loop is
                     // not the application's.
                     QWidget* Modal = QApplication::activeModalWidget();
                     if (Modal == nullptr ||
                         dynamic_cast<TCustomForm*>(ControlOf(Modal)) != nullptr)
                       Idle();
                   });
}

TApplication::~TApplication() {
  DestroyComponents();
  delete MIdleContext;
  Utils::AMessageBoxHandler* Current = Utils::SetMessageBoxHandler(MPreviousMessageBoxes);
  if (Current != MMessageBoxes) // someone else's is installed: keep it
    Utils::SetMessageBoxHandler(Current);
  delete MMessageBoxes;
  if (Screen != nullptr) {
    Screen->Free();
    Screen = nullptr;
  }
  if (MOwnsQtApplication)
    delete MQtApplication;
  Application = nullptr;
}

void TApplication::FormCreated(TComponent* Instance) {
  if (MMainForm == nullptr)
    if (auto* Form = dynamic_cast<TCustomForm*>(Instance))
      MMainForm = Form;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == MMainForm)
    MMainForm = nullptr;
  TComponent::Notification(AComponent, Operation);
}

std::string TApplication::GetTitle() const {
  if (!MTitle.empty())
    return MTitle;
  std::string Name = MExeName.substr(MExeName.find_last_of('/') + 1);
  const auto Dot = Name.find_last_of('.');
  if (Dot != std::string::npos && Dot > 0)
    Name.erase(Dot);
  return Name;
}

std::string TApplication::GetExeName() const {
  return MExeName;
}

void TApplication::Run() {
  if (MMainForm == nullptr)
    return;
  if (MShowMainForm)
    MMainForm->Show();
  while (!MTerminated)
    HandleMessage();
}

void TApplication::Terminate() {
  MTerminated = true;
  WakeEventLoop();
}

void TApplication::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::HandleMessage() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::HandleException(TObject* Sender) {
  const std::exception_ptr Current = std::current_exception();
  if (!Current)
    return;
  try {
    std::rethrow_exception(Current);
  } catch (EAbort&) {
  } catch (Exception& E) {
    DispatchException(Sender, E);
  } catch (const std::exception& E) {
    EExternalException External(E.what(), Current);
    DispatchException(Sender, External);
  } catch (...) {
    EExternalException External("External exception", Current);
    DispatchException(Sender, External);
  }
}

void TApplication::DispatchException(TObject* Sender, Exception& E) {
  // The application-events components, the most recent first, until one
  // cancels the dispatch.
  bool Handled = false;
  const std::vector<TApplicationEvents*> Events = ApplicationEventsList();
  for (auto It = Events.rbegin(); It != Events.rend(); ++It) {
    TApplicationEvents* Component = *It;
    if (!IsApplicationEvents(Component) || !Component->OnException)
      continue;
    Handled = true;
    if (Component->Dispatch([&](TApplicationEvents& Target) { Target.OnException(Sender, E); }))
      break;
  }
  if (Handled)
    return;
  if (OnException)
    OnException(Sender, E);
  else
    ShowException(E);
}

void TApplication::ShowException(const Exception& E) {
  std::string Message = E.GetMessage();
  if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
    Message += '.';
  MessageBox(Message, GetTitle(), Utils::MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
  return Utils::ApplicationMessageBox(Text, Caption, Flags);
}

void TApplication::Idle() {
  if (MInIdle)
    return;
  MInIdle = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{MInIdle};
  bool Done = true;
  try {
    const std::vector<TApplicationEvents*> Events = ApplicationEventsList();
    for (auto It = Events.rbegin(); It != Events.rend(); ++It)
      if (IsApplicationEvents(*It) && (*It)->OnIdle)
        if ((*It)->Dispatch([&](TApplicationEvents& Target) { Target.OnIdle(this, Done); }))
          break;
    if (OnIdle)
      OnIdle(this, Done);
    if (Done && Screen != nullptr) {
      const std::vector<TCustomForm*> Forms = Screen->MForms;
      for (TCustomForm* Form : Forms)
        if (std::find(Screen->MForms.begin(), Screen->MForms.end(), Form) != Screen->MForms.end() &&
            Form->GetVisible() && Form->IsEnabledForInput())
          Form->UpdateActions();
    }
  } catch (...) {
    HandleException(this);
  }
  if (!Done)
    WakeEventLoop();
}

} // namespace ClassLib
