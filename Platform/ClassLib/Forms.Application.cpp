// The application: the Qt application under it, its forms, the message loop,
// idle processing and the handling of exceptions that escape event handlers.
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Messages.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/Dispatch_p.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/FatalSignals.h"

namespace ClassLib {

TApplication* Application = nullptr;

void WakeEventLoop() {
  if (QCoreApplication::instance() != nullptr)
    if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
      Dispatcher->wakeUp();
}

namespace {

// Whether an idle pass is due: something happened since the last one.
bool IdlePassDue = true;
bool InIdlePass = false;
long IdlePasses = 0;

// Events after which an action's state may differ: the user's input, the
// keyboard moving between controls and windows, windows shown, hidden or
// closed, and the program's own posted work. What comes by itself while the
// user does nothing (timers of the toolkit's own, a caret's blink among them,
// painting, the pointer passing over a window with no button held, the
// window system's notes on what is exposed or where a window stands)
// changes nothing an update handler reads, so it wakes no idle pass. The
// application's own timers and the clipboard note their changes themselves.
bool CanChangeActionState(const QEvent* Event) {
  switch (Event->type()) {
  case QEvent::MouseMove:
    return static_cast<const QMouseEvent*>(Event)->buttons() != Qt::NoButton;
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
  case QEvent::Shortcut:
  case QEvent::InputMethod:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::NonClientAreaMouseButtonPress:
  case QEvent::NonClientAreaMouseButtonRelease:
  case QEvent::NonClientAreaMouseButtonDblClick:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::TouchCancel:
  case QEvent::TabletPress:
  case QEvent::TabletRelease:
  case QEvent::Drop:
  case QEvent::FocusIn:
  case QEvent::FocusOut:
  case QEvent::WindowActivate:
  case QEvent::WindowDeactivate:
  case QEvent::ApplicationStateChange:
  case QEvent::Show:
  case QEvent::Hide:
  case QEvent::Close:
  case QEvent::WindowStateChange:
  case QEvent::MetaCall:
  case QEvent::DeferredDelete:
  case QEvent::SockAct:
  case QEvent::SockClose:
  case QEvent::Quit:
    return true;
  default:
    return Event->type() >= QEvent::User;
  }
}

// Whether the clipboard holds text, as the paste actions ask after every
// key: kept from the clipboard's change signal while the application
// watches it, since asking the window system is a trip to the program that
// owns the clipboard. Unknown until asked after a change.
enum class TClipboardText { Unknown, Present, Absent };
TClipboardText KnownText = TClipboardText::Unknown;
bool ClipboardWatched = false;

void WatchClipboard(QObject* Context) {
  KnownText = TClipboardText::Unknown;
  ClipboardWatched = false;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, Context, [] {
    KnownText = TClipboardText::Unknown;
    // Another program's copy is news for the paste actions.
    NoteActivity();
  });
  ClipboardWatched = true;
}

} // namespace

bool ClipboardHasText() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return false;
  if (ClipboardWatched && KnownText != TClipboardText::Unknown)
    return KnownText == TClipboardText::Present;
  // One question to the data: it asks the program that holds the clipboard
  // for the list of what it offers, which is empty when that program
  // refuses or has gone.
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  const bool Has = Data != nullptr && Data->hasText();
  if (ClipboardWatched)
    KnownText = Has ? TClipboardText::Present : TClipboardText::Absent;
  return Has;
}

QString ClipboardText(QClipboard::Mode Mode) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return QString();
  return QGuiApplication::clipboard()->text(Mode);
}

bool IsPasteKey(const QKeyEvent* Event, QClipboard::Mode& Mode) {
  if (!Event->matches(QKeySequence::Paste))
    return false;
  Mode = Event->key() == Qt::Key_Insert &&
                 Event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                 QGuiApplication::clipboard()->supportsSelection()
             ? QClipboard::Selection
             : QClipboard::Clipboard;
  return true;
}

void NoteActivity() {
  if (!InIdlePass)
    IdlePassDue = true;
}

long IdlePassesMade() {
  return IdlePasses;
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
    if (CanChangeActionState(Event))
      NoteActivity();
    try {
      return QApplication::notify(Receiver, Event);
    } catch (...) {
      TObject* Sender = ControlOf(Receiver);
      HandleEventException(Sender != nullptr ? Sender : Application);
      return false;
    }
  }
};

namespace {

// Sets a flag that tells a function runs, and clears it when it ends.
class TRunning {
public:
  explicit TRunning(bool& Flag) : MFlag(Flag) { MFlag = true; }
  ~TRunning() { MFlag = false; }
  TRunning(const TRunning&) = delete;
  TRunning& operator=(const TRunning&) = delete;

private:
  bool& MFlag;
};

std::string DisplayFailureText = "No display is available";
int DisplayFailureExitCode = 2;
// Qt says why it cannot connect before it gives up with its general text.
std::string LastQtComplaint;

void StartMessageHandler(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  const std::string Text = Message.toStdString();
  if (Type != QtFatalMsg) {
    if (Type != QtDebugMsg && Type != QtInfoMsg)
      LastQtComplaint = Text;
    std::fprintf(stderr, "%s\n", Text.c_str());
    return;
  }
  const std::string Reason = LastQtComplaint.empty() ? Text : LastQtComplaint;
  std::fprintf(stderr, "%s (%s).\n", DisplayFailureText.c_str(), Reason.c_str());
  std::fflush(stderr);
  std::_Exit(DisplayFailureExitCode);
}

} // namespace

void SetDisplayFailure(const std::string& Text, int ExitCode) {
  DisplayFailureText = Text;
  DisplayFailureExitCode = ExitCode;
}

TApplication::TApplication(int& Argc, char** Argv) : TComponent(nullptr) {
  Construct(Argc, Argv);
}

namespace {

// The exit handed to the application's thread (ExitOnTheApplicationThread):
// that thread; whether its loop runs or is yet to run, and so takes it; the
// exit code handed, -1 for none; whether a thread took the process's one
// exit. The lock keeps a hand-over from the loop's end and the application
// object's: the call is posted only while the object stands.
std::mutex LoopExitLock;
std::atomic<int> LoopThread{0};
std::atomic<bool> LoopTakesExit{false};
std::atomic<int> HandedExit{-1};
std::atomic<bool> ExitTaken{false};

// True for the one thread that ends the process.
bool TakeTheExit() {
  return !ExitTaken.exchange(true);
}

// The exit handed over, on the application's thread, unless another
// thread took it.
void TakeHandedExit(int Code) {
  if (TakeTheExit())
    Platform::ExitForFatalRoad(Code);
}

void SetLoopTakesExit(bool Takes) {
  const std::lock_guard<std::mutex> Lock(LoopExitLock);
  LoopTakesExit = Takes;
  if (Takes)
    LoopThread = Platform::GetOwnThreadId();
}

// The loop has ended or is gone: it takes no exit from now on. One handed
// before goes on the loop's thread, now.
void EndExitTaking() {
  SetLoopTakesExit(false);
  if (const int Code = HandedExit.load(); Code >= 0)
    TakeHandedExit(Code);
}

} // namespace

bool ExitOnTheApplicationThread(int ExitCode) {
  if (!LoopTakesExit || Platform::GetOwnThreadId() == LoopThread)
    return false;
  // Set before the loop's end looks at the exit handed: either that end
  // takes it, or the wait below sees the loop gone.
  HandedExit = ExitCode;
  // Posted by a thread of its own: where the application's thread failed
  // while it held what a post takes (Qt's queue of its events), the post
  // waits for ever, and the wait below does not.
  try {
    std::thread([ExitCode] {
      const std::lock_guard<std::mutex> Lock(LoopExitLock);
      if (LoopTakesExit)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [ExitCode] { TakeHandedExit(ExitCode); },
            Qt::QueuedConnection);
    }).detach();
  } catch (const std::exception&) {
    // No thread to be had: the caller ends the process, unless the loop's
    // end took the exit meanwhile.
    return !TakeTheExit();
  }
  // A thread that does not come to its loop in time (a long step that lets
  // no events in) is not waited for longer.
  const auto Until = std::chrono::steady_clock::now() + HandedExitWait;
  while (!ExitTaken && LoopTakesExit && !Platform::IsHeldByFatalRoad(LoopThread) &&
         std::chrono::steady_clock::now() < Until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !TakeTheExit();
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
    LastQtComplaint.clear();
    // The windows' pictures go to the X server in requests of their own, not
    // through memory shared with it: with shared memory Qt waits for the
    // server before it draws again where it drew last, a trip to it at each
    // blink of a caret and each key typed into a field. Qt reads this as it
    // connects; the programs this one starts keep their own choice.
    const bool ChosenByEnvironment = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!ChosenByEnvironment)
      qputenv("QT_XCB_NO_MITSHM", "1");
    const QtMessageHandler Previous = qInstallMessageHandler(StartMessageHandler);
    MQtApplication = new TQtApplication(Argc, Argv);
    qInstallMessageHandler(Previous);
    if (!ChosenByEnvironment)
      qunsetenv("QT_XCB_NO_MITSHM");
    MOwnsQtApplication = true;
  } else {
    MQtApplication = qobject_cast<QApplication*>(QCoreApplication::instance());
  }
  QApplication::setQuitOnLastWindowClosed(false);
  InstallAccessibleInterfaces();
  Application = this;
  SetLoopTakesExit(true);
  Screen = new TScreen(nullptr);
  MMessageBoxes = new TQtMessageBoxes;
  MPreviousMessageBoxes = Utils::SetMessageBoxHandler(MMessageBoxes);
  // The idle pass runs when the event loop is about to wait after something
  // happened: an idle window sleeps.
  IdlePassDue = true;
  MIdleContext = new QObject;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   MIdleContext, [this] {
                     // Not while a box or dialog of Qt's own is up: its loop is
                     // not the application's.
                     QWidget* Modal = QApplication::activeModalWidget();
                     if (IdlePassDue && (Modal == nullptr ||
                                         dynamic_cast<TCustomForm*>(ControlOf(Modal)) != nullptr))
                       Idle();
                   });
  WatchClipboard(MIdleContext);
  StartMessageChannel();
}

TApplication::~TApplication() {
  SetLoopTakesExit(false);
  DestroyComponents();
  DeleteReleasedComponents();
  StopMessageChannel();
  delete MIdleContext;
  ClipboardWatched = false;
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
  // The thread_local objects that Qt and the libraries below it made on
  // this thread while the application ran come before the mark made at the
  // program's start in its exit.
  Platform::MarkMainExitAheadOfItsObjects();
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
  if (MMainForm != nullptr) {
    if (MShowMainForm)
      MMainForm->Show();
    while (!MTerminated)
      HandleMessage();
  }
  EndExitTaking();
}

void TApplication::Terminate() {
  MTerminated = true;
  WakeEventLoop();
}

void TApplication::ProcessMessages() {
  const TNestedLoop Loop;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::ProcessPaintMessages() {
  if (MHoldingInput)
    return;
  const TRunning Running(MHoldingInput);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::ExcludeSocketNotifiers);
}

void TApplication::HandleMessage() {
  const TNestedLoop Loop;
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
    EExternalException External(E, Current);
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
    if (Component->Dispatch([&](TApplicationEvents& Target) {
          RaiseEvent(&Target, Target.OnException, Sender, E);
        }))
      break;
  }
  if (Handled)
    return;
  if (!RaiseEvent(this, OnException, Sender, E))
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
  const TRunning Running(MInIdle);
  // What the pass itself sets off wakes no further pass.
  IdlePassDue = false;
  const TRunning Passing(InIdlePass);
  ++IdlePasses;
  bool Done = true;
  try {
    const std::vector<TApplicationEvents*> Events = ApplicationEventsList();
    for (auto It = Events.rbegin(); It != Events.rend(); ++It)
      if (IsApplicationEvents(*It) && (*It)->OnIdle)
        if ((*It)->Dispatch([&](TApplicationEvents& Target) {
              RaiseEvent(&Target, Target.OnIdle, this, Done);
            }))
          break;
    RaiseEvent(this, OnIdle, this, Done);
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
  if (!Done) {
    IdlePassDue = true;
    WakeEventLoop();
  }
}

} // namespace ClassLib
