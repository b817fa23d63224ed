/*
 * Test hooks that stand in for the user. Each script installs itself as the current handler when
 * built and puts back the handler it replaced when destroyed. It answers requests in the order of
 * its expectations, using the index MNext, and records every request in MShown. Mismatches and
 * leftover expectations go to ReportFailure, whose reporter can be replaced. The recorders are
 * screen hooks for their lifetime. The idle helpers run TApplication's loop and count what it does
 * by itself, and the key and click helpers send synthetic Qt events to a control's widget.
 */
#include "Platform/ClassLib/Testing.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib::Testing {

namespace {

// A function-local static, built on first use and shared by SetFailureReporter and ReportFailure.
// It stays empty until a reporter is set.
TFailureReporter& Reporter() {
  static TFailureReporter Current;
  return Current;
}

std::string Describe(const Utils::TMessageBoxRequest& Request) {
  return "caption \"" + Request.Caption + "\", text \"" + Request.Text + "\"";
}

} // namespace

TFailureReporter SetFailureReporter(TFailureReporter NewReporter) {
  // Moving the current reporter out first hands the caller the previous one, so it can be restored
  // later. Setting an empty function brings back the write-and-abort default.
  TFailureReporter Previous = std::move(Reporter());
  Reporter() = std::move(NewReporter);
  return Previous;
}

void ReportFailure(const std::string& Failure) {
  // A reporter may return. Each caller then goes on with its fallback (Enter's answer, mrCancel or
  // nullopt) instead of the process ending.
  if (Reporter()) {
    Reporter()(Failure);
    return;
  }
  std::fprintf(stderr, "Test hook failure: %s\n", Failure.c_str());
  std::abort();
}

// --- TMessageBoxScript ------------------------------------------------------------

TMessageBoxScript::TMessageBoxScript() {
  // Becomes the message box handler and keeps the one it replaced for the destructor.
  MPrevious = Utils::SetMessageBoxHandler(this);
}

TMessageBoxScript::~TMessageBoxScript() {
  // If a newer handler was installed after this one, the call returns that handler, and it is put
  // back at once. Destroying scripts out of nesting order therefore never removes a newer one.
  Utils::AMessageBoxHandler* Current = Utils::SetMessageBoxHandler(MPrevious);
  if (Current != this)
    Utils::SetMessageBoxHandler(Current);
  // Every expectation from MNext on was never consumed, and each one is a separate failure.
  for (std::size_t I = MNext; I < MExpected.size(); ++I)
    ReportFailure("Expected message box was not shown: caption \"" + MExpected[I].Caption + "\"");
}

TMessageBoxScript& TMessageBoxScript::Expect(const std::string& Caption, int Answer) {
  // CheckText false means only the caption is compared.
  MExpected.push_back({Caption, false, std::string(), Answer});
  return *this;
}

TMessageBoxScript& TMessageBoxScript::Expect(const std::string& Caption, const std::string& Text,
                                             int Answer) {
  MExpected.push_back({Caption, true, Text, Answer});
  return *this;
}

int TMessageBoxScript::MessageBox(const Utils::TMessageBoxRequest& Request) {
  // It stands for the box's loop.
  const TNestedLoop Loop;
  // The request is recorded before matching, so GetShown also lists unexpected and mismatched
  // boxes.
  MShown.push_back(Request);
  // Both failure paths answer with what Enter would give for these Flags.
  const int Enter = DefaultMessageBoxAnswer(Request.Flags);
  if (MNext >= MExpected.size()) {
    ReportFailure("Unexpected message box: " + Describe(Request));
    return Enter;
  }
  // MNext advances even on a mismatch, so a wrong box uses up its expectation. With A and B
  // expected and B shown first, B fails against A, and the next box is compared with B.
  const TExpected& Expected = MExpected[MNext++];
  if (Expected.Caption != Request.Caption ||
      (Expected.CheckText && Expected.Text != Request.Text)) {
    ReportFailure("Message box differs from the expected one (caption \"" + Expected.Caption +
                  "\"): " + Describe(Request));
    return Enter;
  }
  return Expected.Answer;
}

// --- TModalFormScript -------------------------------------------------------------

TModalFormScript::TModalFormScript() {
  MPrevious = SetModalFormHook(this);
}

TModalFormScript::~TModalFormScript() {
  AModalFormHook* Current = SetModalFormHook(MPrevious);
  if (Current != this)
    SetModalFormHook(Current);
  for (std::size_t I = MNext; I < MExpected.size(); ++I)
    ReportFailure("Expected modal form was not shown: " + MExpected[I].FormName);
}

TModalFormScript& TModalFormScript::Expect(const std::string& FormName, TDriver Driver) {
  MExpected.push_back({FormName, std::move(Driver)});
  return *this;
}

void TModalFormScript::ModalFormShown(TCustomForm& Form) {
  MShown.push_back(Form.GetName());
  // Unlike message boxes, a form with the wrong name leaves the expectation pending. The
  // destructor then reports it unless a later form matches it.
  if (MNext >= MExpected.size() || MExpected[MNext].FormName != Form.GetName()) {
    ReportFailure("Unexpected modal form: " + Form.GetName());
    Form.SetModalResult(mrCancel);
    return;
  }
  // Copied out of MExpected, so the driver still runs correctly if an Expect call reallocates the
  // vector meanwhile.
  TDriver Driver = MExpected[MNext++].Driver;
  // Anything the driver throws becomes a failure instead of escaping into the form's modal loop.
  try {
    Driver(Form);
  } catch (const std::exception& E) {
    ReportFailure("Test driver of " + Form.GetName() + " failed: " + E.what());
  } catch (...) {
    ReportFailure("Test driver of " + Form.GetName() + " failed");
  }
  // A form that is still modal with no result was not ended by its driver. mrCancel lets ShowModal
  // return.
  if (Form.GetFormState().Contains(fsModal) && Form.GetModalResult() == mrNone) {
    ReportFailure("Modal form left open by its test driver: " + Form.GetName());
    Form.SetModalResult(mrCancel);
  }
}

// --- TFileDialogScript ------------------------------------------------------------

TFileDialogScript::TFileDialogScript() {
  MPrevious = SetFileDialogHook(this);
}

TFileDialogScript::~TFileDialogScript() {
  // Same restore rule as the message box script: a newer hook stays installed.
  AFileDialogHook* Current = SetFileDialogHook(MPrevious);
  if (Current != this)
    SetFileDialogHook(Current);
  for (std::size_t I = MNext; I < MExpected.size(); ++I)
    ReportFailure("Expected file dialog was not shown: \"" + MExpected[I].Title + "\"");
}

TFileDialogScript& TFileDialogScript::Expect(const std::string& Title,
                                             std::vector<std::string> Files) {
  MExpected.push_back({Title, std::move(Files)});
  return *this;
}

TFileDialogScript& TFileDialogScript::ExpectCancel(const std::string& Title) {
  // nullopt is the Cancel answer that FileDialogShown returns.
  MExpected.push_back({Title, std::nullopt});
  return *this;
}

std::optional<std::vector<std::string>>
TFileDialogScript::FileDialogShown(const TFileDialogRequest& Request) {
  MShown.push_back(Request);
  if (MNext >= MExpected.size()) {
    ReportFailure("Unexpected file dialog: \"" + Request.Title + "\"");
    return std::nullopt;
  }
  // As with message boxes, a mismatched title still consumes the expectation. Every failure path
  // returns nullopt, which cancels the dialog.
  const TExpected& Expected = MExpected[MNext++];
  if (Expected.Title != Request.Title) {
    ReportFailure("File dialog differs from the expected one (\"" + Expected.Title + "\"): \"" +
                  Request.Title + "\"");
    return std::nullopt;
  }
  return Expected.Files;
}

// --- Recorders --------------------------------------------------------------------

TCursorRecorder::TCursorRecorder() {
  // From here on the screen calls CursorChanged for every change of the cursor.
  AddScreenHook(this);
}

TCursorRecorder::~TCursorRecorder() {
  // Removed so that the screen's hook list never keeps a destroyed recorder.
  RemoveScreenHook(this);
}

TProgressRecorder::TProgressRecorder(std::string FormName) : MFormName(std::move(FormName)) {
  AddScreenHook(this);
}

TProgressRecorder::~TProgressRecorder() {
  RemoveScreenHook(this);
}

// Other forms are ignored. A progress window shown once and then hidden leaves {true, false}.
void TProgressRecorder::FormVisibilityChanged(TCustomForm& Form, bool Visible) {
  if (Form.GetName() == MFormName)
    MShows.push_back(Visible);
}

// --- Idle, screen, lookup ---------------------------------------------------------

void RunIdle() {
  // Without an application this does nothing.
  if (Application != nullptr)
    Application->Idle();
}

TIdleStretchCount RunIdleStretch(TApplication& App, int Milliseconds) {
  // Counts timer events delivered to any object except the stretch's own end timer. It returns
  // false, so every event is still delivered.
  class TTimerEvents : public QObject {
  public:
    explicit TTimerEvents(const QObject* Own) : MOwn(Own) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
      if (Event->type() == QEvent::Timer && Watched != MOwn)
        ++Count;
      return false;
    }
    int Count = 0;

  private:
    const QObject* MOwn;
  };
  TIdleStretchCount Counted;
  QTimer End;
  End.setSingleShot(true);
  TTimerEvents Timers(&End);
  // Installed on the application object, the filter sees events sent to all objects.
  QCoreApplication::instance()->installEventFilter(&Timers);
  // The application's handler is saved and put back at 341. The counting lambda captures Counted
  // by reference and must not outlive this call.
  TIdleEvent Previous = App.OnIdle;
  App.OnIdle = [&](TObject*, bool&) { ++Counted.IdlePasses; };
  End.start(Milliseconds);
  // HandleMessage processes pending work until End's single shot fires and leaves it inactive.
  while (End.isActive())
    App.HandleMessage();
  App.OnIdle = Previous;
  // Removed before Timers goes out of scope, so the application keeps no filter that no longer
  // exists.
  QCoreApplication::instance()->removeEventFilter(&Timers);
  Counted.TimerEvents = Timers.Count;
  return Counted;
}

void SettleIdle(TApplication& App) {
  // At most 50 stretches of 100 ms, 5 s in all. It returns at the first quiet stretch. An
  // application with a repeating timer never has one, so it runs all 50.
  for (int Stretch = 0; Stretch < 50; ++Stretch) {
    const TIdleStretchCount Counted = RunIdleStretch(App, 100);
    if (Counted.TimerEvents == 0 && Counted.IdlePasses == 0)
      return;
  }
}

// --- TLoopActivity ----------------------------------------------------------------

struct TLoopActivity::TWatch : QObject {
  // Snapshot of the process's idle pass count, so GetIdlePasses counts only the passes made since
  // construction.
  TWatch() : IdlePassesBefore(IdlePassesMade()) {
    // Without a dispatcher or an application the matching count stays zero.
    if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
      connect(Dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++WakeUps; });
    if (QCoreApplication* App = QCoreApplication::instance())
      App->installEventFilter(this);
  }
  // Unlike RunIdleStretch's filter, every timer event counts, with no exclusion.
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Timer)
      ++TimerEvents;
    return false;
  }
  long WakeUps = 0;
  long TimerEvents = 0;
  long IdlePassesBefore;
};

TLoopActivity::TLoopActivity() : MWatch(std::make_unique<TWatch>()) {}

// Defaulted here, where TWatch is complete, as unique_ptr needs to delete it.
TLoopActivity::~TLoopActivity() = default;

long TLoopActivity::GetWakeUps() const {
  return MWatch->WakeUps;
}

long TLoopActivity::GetTimerEvents() const {
  return MWatch->TimerEvents;
}

long TLoopActivity::GetIdlePasses() const {
  return IdlePassesMade() - MWatch->IdlePassesBefore;
}

void SetScreenSize(int Width, int Height) {
  // Without a Screen the override is ignored, and the same holds for the next two functions.
  if (Screen != nullptr)
    Screen->OverrideSize(Width, Height);
}

void SetWorkArea(const TRect& WorkArea) {
  if (Screen != nullptr)
    Screen->OverrideWorkArea(WorkArea);
}

void ResetScreen() {
  if (Screen != nullptr)
    Screen->ResetOverrides();
}

// Searches Root's own components first, then each owned component's tree in order. A direct child
// therefore wins over a deeper component of the same name, and among deeper ones the first owner's
// subtree wins. A null Root gives null.
TComponent* FindComponentByName(TComponent* Root, const std::string& Name) {
  if (Root == nullptr)
    return nullptr;
  if (TComponent* Found = Root->FindComponent(Name))
    return Found;
  for (int I = 0; I < Root->GetComponentCount(); ++I)
    if (TComponent* Found = FindComponentByName(Root->GetComponent(I), Name))
      return Found;
  return nullptr;
}

// --- Keys and clicks --------------------------------------------------------------

namespace {

// The text that a Qt key event carries. The five listed keys get fixed characters whatever the
// Shift state. Otherwise, with Ctrl or Alt held there is no text, letters are lower case unless
// Shift is held, and digits are themselves. For example, 'A' alone gives "a".
QString KeyText(WORD Key, TShiftState Shift) {
  switch (Key) {
  case VK_RETURN:
    return QStringLiteral("\r");
  case VK_ESCAPE:
    return QString(QChar(0x1B));
  case VK_TAB:
    return QStringLiteral("\t");
  case VK_SPACE:
    return QStringLiteral(" ");
  case VK_BACK:
    return QString(QChar(0x08));
  default:
    break;
  }
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
    return QString();
  if (Key >= 'A' && Key <= 'Z')
    return QString(QChar(Shift.Contains(ssShift) ? Key : Key - 'A' + 'a'));
  if (Key >= '0' && Key <= '9')
    return QString(QChar(Key));
  return QString();
}

} // namespace

void PressKey(TCustomForm* Form, WORD Key, TShiftState Shift) {
  if (Form == nullptr)
    return;
  // The active control receives the key, or the form when no control is active.
  TControl* Target = Form->GetActiveControl();
  QWidget* Widget = Target != nullptr ? WidgetOf(Target) : WidgetOf(Form);
  if (Widget == nullptr)
    return;
  int QtKey = QtKeyFromVirtual(Key);
  // Qt reports Shift+Tab as its own key, Backtab, not as Tab with a modifier.
  if (Key == VK_TAB && Shift.Contains(ssShift))
    QtKey = Qt::Key_Backtab;
  const auto Modifiers = Qt::KeyboardModifiers(QtModifiersFromShift(Shift));
  const QString Text = KeyText(Key, Shift);
  QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
  QCoreApplication::sendEvent(Widget, &Press);
  // The press may have moved the focus or closed the form.
  QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
  // The active control is read again, so the release goes to whatever holds the focus after the
  // press.
  TControl* Now = Form->GetActiveControl();
  QWidget* ReleaseTarget = Now != nullptr ? WidgetOf(Now) : WidgetOf(Form);
  if (ReleaseTarget != nullptr)
    QCoreApplication::sendEvent(ReleaseTarget, &Release);
}

void PressKeysWhenRunning(TCustomForm* Form, std::vector<WORD> Keys) {
  if (Form == nullptr || WidgetOf(Form) == nullptr)
    return;
  // A QPointer turns null when the widget is destroyed, which is checked between keys.
  QPointer<QWidget> Widget = WidgetOf(Form);
  // With Widget as the context object, Qt drops the call if the widget is gone before the loop
  // runs it.
  QTimer::singleShot(0, Widget, [Form, Widget, Keys = std::move(Keys)] {
    for (const WORD Key : Keys) {
      // Checked before each key, because an earlier key may have closed and deleted the form.
      if (Widget.isNull())
        return;
      PressKey(Form, Key);
    }
  });
}

std::shared_ptr<const bool> CancelNextSystemDialog() {
  // Polled: the dialog's own loop runs the timer. A dialog is closed on the
  // tick after the one that found it shown, so that it has been drawn.
  auto Cancelled = std::make_shared<bool>(false);
  // The timer has no parent and deletes itself at 498 with deleteLater.
  auto* Timer = new QTimer();
  QObject::connect(Timer, &QTimer::timeout, Timer,
                   [Timer, Cancelled, Seen = false, Ticks = 0]() mutable {
                     auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                     const bool Shown = Dialog != nullptr && Dialog->isVisible();
                     // A dialog is closed only when it was shown on two ticks in a row. After 500
                     // ticks of 20 ms, about 10 s, the timer stops without closing anything.
                     if (Shown && Seen) {
                       Dialog->reject();
                       *Cancelled = true;
                     } else if (++Ticks < 500) {
                       Seen = Shown;
                       return;
                     }
                     // Reached after closing a dialog or when the ticks run out.
                     Timer->stop();
                     Timer->deleteLater();
                   });
  Timer->start(20);
  // Shared ownership with the lambda keeps the caller's flag valid after the timer is deleted.
  return Cancelled;
}

void ClickWithMouse(TControl* Control) {
  QWidget* Widget = Control != nullptr ? WidgetOf(Control) : nullptr;
  if (Widget == nullptr)
    return;
  // The press gives the focus first, as the window system's does: to the
  // widget, or the nearest parent, that takes the focus by a click.
  for (QWidget* Focus = Widget; Focus != nullptr && Focus->isEnabled();
       Focus = Focus->parentWidget()) {
    // Only the ClickFocus bit matters. The walk stops at a disabled widget or at the window.
    if ((Focus->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      Focus->setFocus(Qt::MouseFocusReason);
      break;
    }
    if (Focus->isWindow())
      break;
  }
  // The centre is in the widget's own coordinates, and the global point is derived from it.
  const QPointF Centre(Widget->width() / 2.0, Widget->height() / 2.0);
  const QPointF Global = Widget->mapToGlobal(Centre);
  // The press lists LeftButton as held. The release at 524 holds no button, as none is down after
  // it.
  QMouseEvent Press(QEvent::MouseButtonPress, Centre, Global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(Widget, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, Centre, Global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(Widget, &Release);
}

} // namespace ClassLib::Testing
