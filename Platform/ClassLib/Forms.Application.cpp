// The application: the Qt application under it, its forms, the message loop,
// idle processing and the handling of exceptions that escape event handlers.
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Messages.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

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

// Events that come by themselves while nothing happens: timers (a caret's
// blink, a view's delayed work; the application's own timers note their
// handlers themselves) and the painting they cause. Nothing an update handler
// reads changes with them, so they wake no idle pass.
bool IsUnattendedEvent(const QEvent* Event) {
  switch (Event->type()) {
  case QEvent::Timer:
  case QEvent::Paint:
  case QEvent::UpdateRequest:
  case QEvent::UpdateLater:
    return true;
  default:
    return false;
  }
}

} // namespace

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
    if (!IsUnattendedEvent(Event))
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
    const QtMessageHandler Previous = qInstallMessageHandler(StartMessageHandler);
    MQtApplication = new TQtApplication(Argc, Argv);
    qInstallMessageHandler(Previous);
    MOwnsQtApplication = true;
  } else {
    MQtApplication = qobject_cast<QApplication*>(QCoreApplication::instance());
  }
  QApplication::setQuitOnLastWindowClosed(false);
  Application = this;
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
  StartMessageChannel();
}

TApplication::~TApplication() {
  DestroyComponents();
  StopMessageChannel();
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

void TApplication::ProcessPaintMessages() {
  if (MHoldingInput)
    return;
  const TRunning Running(MHoldingInput);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::ExcludeSocketNotifiers);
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
  if (!Done) {
    IdlePassDue = true;
    WakeEventLoop();
  }
}

} // namespace ClassLib
