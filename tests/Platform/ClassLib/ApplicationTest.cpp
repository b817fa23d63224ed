/*
 * Tests the application object and the screen. Forms and data modules are made with CreateForm and
 * are owned by the application, which destroys them when it goes; the first form made is the main
 * form, and Run shows it and returns when it closes. Exceptions from control handlers, from
 * handlers called by Qt and from update handlers come to HandleException, which hands them to the
 * newest TApplicationEvents first, then to the application's OnException, and without any handler
 * shows a message box. Other tests cover when the loop makes an idle pass, the screen's size, work
 * area and cursor, modal forms and message boxes. The fixture's Modals and Boxes answer modal
 * forms and message boxes as each test tells them and record what was shown.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QObject>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/IdleStretch.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// ETestError is thrown by THROW_EXCEPTION in the "System" case and reaches the handlers as an
// EExternalException.
DECLARE_EXCEPTION_CLASS(ETestError, "ApplicationTest::ETestError");

// Button gives a control whose click handler can throw, and Action an update handler for the idle
// pass.
class TPlainForm : public TForm {
public:
  explicit TPlainForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      Button = new TButton(this);
      Button->SetName("Button");
      Button->SetParent(this);
      Action = new TBasicAction(this);
      Action->SetName("Action");
    });
  }
  // Destroyed stays null unless a test points it at a counter, to count destruction when the
  // application goes.
  ~TPlainForm() override {
    if (Destroyed != nullptr)
      ++*Destroyed;
  }
  TButton* Button = nullptr;
  TBasicAction* Action = nullptr;
  int* Destroyed = nullptr;
};

using Applications = TestSupport::TGuiTest;

TEST_F(Applications, TheFirstCreatedFormIsTheMainFormAndFormsGoWithTheApplication) {
  int Destroyed = 0;
  TPlainForm* First = nullptr;
  TPlainForm* Second = nullptr;
  // CreateForm fills the pointer it is given; of the two, the first becomes the main form.
  App->CreateForm(First);
  App->CreateForm(Second);
  First->Destroyed = &Destroyed;
  Second->Destroyed = &Destroyed;
  EXPECT_EQ(App->GetMainForm(), First);
  EXPECT_EQ(First->GetOwner(), App.get());
  EXPECT_EQ(Screen->GetFormCount(), 2);
  Modals.reset();
  Boxes.reset();
  // Modals and Boxes are reset first, then the application; resetting the application destroys
  // both forms and clears the global Application and Screen.
  App.reset();
  EXPECT_EQ(Destroyed, 2);
  EXPECT_EQ(Application, nullptr);
  EXPECT_EQ(Screen, nullptr);
}

// A data module made before the first form: what it holds lives until the
// application goes, and the form made after it is still the main form.
class TPlainModule : public TDataModule {
public:
  explicit TPlainModule(TComponent* AOwner) : TDataModule(AOwner) {
    ReadResource([this] {
      Held = new TComponent(this);
      Held->SetName("Held");
    });
  }
  ~TPlainModule() override {
    if (Destroyed != nullptr)
      ++*Destroyed;
  }
  TComponent* Held = nullptr;
  int* Destroyed = nullptr;
};

TEST_F(Applications, ADataModuleIsOwnedByTheApplicationAndNeverTheMainForm) {
  int Destroyed = 0;
  TPlainModule* Module = nullptr;
  TPlainForm* Form = nullptr;
  App->CreateForm(Module);
  // The module is made first, yet the form is the main form, and the screen counts one form,
  // because a data module is not one.
  App->CreateForm(Form);
  Module->Destroyed = &Destroyed;
  EXPECT_EQ(Module->GetOwner(), App.get());
  EXPECT_EQ(Module->FindComponent("Held"), Module->Held);
  EXPECT_EQ(App->GetMainForm(), Form);
  EXPECT_EQ(Screen->GetFormCount(), 1);
  Modals.reset();
  Boxes.reset();
  App.reset();
  EXPECT_EQ(Destroyed, 1);
}

TEST_F(Applications, RunShowsTheMainFormAndEndsWhenItCloses) {
  TPlainForm* Main = nullptr;
  App->CreateForm(Main);
  int Updates = 0;
  // The update counter shows that the idle pass ran on the main form's action during Run.
  Main->Action->OnUpdate = [&](TObject*) { ++Updates; };
  bool WasVisible = false;
  // The timer makes the loop wait first, so the idle pass runs.
  QTimer::singleShot(30, [&] {
    WasVisible = Main->GetVisible() && WidgetOf(Main)->isVisible();
    // Closing the main form ends Run and leaves the application terminated.
    Main->Close();
  });
  App->Run();
  EXPECT_TRUE(WasVisible);
  EXPECT_TRUE(App->GetTerminated());
  EXPECT_GT(Updates, 0);
}

TEST_F(Applications, RunWithoutAMainFormOrAfterTerminateReturnsAtOnce) {
  // With no main form, Run returns at once; after Terminate, it returns at once too and the
  // application stays terminated.
  App->Run();
  TPlainForm* Main = nullptr;
  App->CreateForm(Main);
  App->Terminate();
  App->Run();
  EXPECT_TRUE(App->GetTerminated());
}

TEST_F(Applications, TheTitleIsTheProgramNameUntilOneIsSet) {
  EXPECT_EQ(App->GetTitle(), "Application");
  App->SetTitle("Faultpost");
  EXPECT_EQ(App->GetTitle(), "Faultpost");
}

struct TThrowCase {
  const char* Name;
  std::function<void()> Throw;
  // The "Abort" case uses nullptr: EAbort ends the click silently.
  const char* ClassName; // nullptr: nothing reaches the handler
  const char* Message;
};

class ExceptionsFromHandlers : public Applications,
                               public ::testing::WithParamInterface<TThrowCase> {};

TEST_P(ExceptionsFromHandlers, ReachTheApplicationEventsWithTheirSender) {
  const TThrowCase& Case = GetParam();
  TPlainForm* Main = nullptr;
  App->CreateForm(Main);
  auto* Events = new TApplicationEvents(Main);
  std::vector<std::string> Caught;
  TObject* CaughtSender = nullptr;
  bool ExternalRethrows = false;
  // Each exception is recorded as "class: message"; for an EExternalException, rethrowing
  // GetOriginal shows that the original exception is kept inside it.
  Events->OnException = [&](TObject* Sender, Exception& E) {
    CaughtSender = Sender;
    Caught.push_back(std::string(E.ClassName()) + ": " + E.GetMessage());
    if (auto* External = dynamic_cast<EExternalException*>(&E))
      try {
        std::rethrow_exception(External->GetOriginal());
      } catch (...) {
        ExternalRethrows = true;
      }
  };
  Main->Button->OnClick = [&](TObject*) { Case.Throw(); };
  Main->Show();
  Testing::ClickWithMouse(Main->Button); // through Qt's own click handling
  if (Case.ClassName == nullptr) {
    EXPECT_TRUE(Caught.empty());
    return;
  }
  ASSERT_EQ(Caught.size(), 1u);
  EXPECT_EQ(Caught[0], std::string(Case.ClassName) + ": " + Case.Message);
  // The sender given to the handler is the button whose click handler threw, not the form or the
  // application.
  EXPECT_EQ(CaughtSender, Main->Button);
  EXPECT_EQ(ExternalRethrows, std::string(Case.ClassName) == "EExternalException");
}

// Library exceptions keep their class and message; a standard exception and one from the base
// library are both wrapped as EExternalException with their own message, and a thrown int has
// "External exception"; EAbort reaches no handler.
INSTANTIATE_TEST_SUITE_P(
    Applications, ExceptionsFromHandlers,
    ::testing::Values(
        TThrowCase{"ClassLibrary", [] { CLASSLIB_RAISE(EInvalidOperation, "Not now"); },
                   "EInvalidOperation", "Not now"},
        TThrowCase{"Standard", [] { throw std::runtime_error("disk full"); }, "EExternalException",
                   "disk full"},
        TThrowCase{"System", [] { THROW_EXCEPTION(ETestError, "Bad file", "TTest::Raise"); },
                   "EExternalException", "Bad file"},
        TThrowCase{"Anything", [] { throw 42; }, "EExternalException", "External exception"},
        TThrowCase{"Abort", [] { throw EAbort("silent"); }, nullptr, ""}),
    [](const ::testing::TestParamInfo<TThrowCase>& Info) { return std::string(Info.param.Name); });

// Both event objects have no owner, and the one made last is asked first.
TEST_F(Applications, TheNewestApplicationEventsComeFirstAndMayStopTheOthers) {
  TOwned<TApplicationEvents> Older(new TApplicationEvents(nullptr));
  TOwned<TApplicationEvents> Newer(new TApplicationEvents(nullptr));
  std::vector<std::string> Order;
  bool Cancel = false;
  Older->OnException = [&](TObject*, Exception&) { Order.push_back("older"); };
  Newer->OnException = [&](TObject*, Exception&) {
    Order.push_back("newer");
    if (Cancel)
      Newer->CancelDispatch();
  };
  const auto Raise = [&] {
    try {
      throw EInvalidOperation("x");
    } catch (...) {
      // HandleException is called inside the catch, where the exception is still the current one.
      App->HandleException(App.get());
    }
  };
  Raise();
  Cancel = true;
  Raise();
  // First raise: newer, then older. Second raise: newer calls CancelDispatch, so older is not
  // asked; the order is newer, older, newer.
  EXPECT_EQ(Order, (std::vector<std::string>{"newer", "older", "newer"}));
}

TEST_F(Applications, WithoutHandlersTheExceptionIsShownUnderTheTitle) {
  App->SetTitle("Glossdesk");
  struct TCase {
    const char* Message;
    const char* Shown;
  };
  // As the cases show, "Cannot open" gets a period, while "Cannot open.", "Done (3)" and the empty
  // message are shown as they are.
  const TCase Cases[] = {{"Cannot open", "Cannot open."},
                         {"Cannot open.", "Cannot open."},
                         {"Done (3)", "Done (3)"},
                         {"", ""}};
  // All four expected boxes are queued before the first exception, each answered with OK and
  // titled with the application's title.
  for (const TCase& Case : Cases)
    Boxes->Expect("Glossdesk", Case.Shown, Utils::IDOK);
  for (const TCase& Case : Cases) {
    try {
      throw EInvalidOperation(Case.Message);
    } catch (...) {
      App->HandleException(nullptr);
    }
  }
  ASSERT_EQ(Boxes->GetShown().size(), 4u);
  // The box has one OK button, the stop flag and the error icon.
  EXPECT_EQ(Boxes->GetShown()[0].Flags, Utils::MB_OK | MB_ICONSTOP);
  EXPECT_EQ(Boxes->GetShown()[0].Icon, Utils::TMessageBoxIcon::Error);
}

TEST_F(Applications, TheApplicationsOwnOnExceptionServesWhenNoComponentDoes) {
  std::string Seen;
  App->OnException = [&](TObject* Sender, Exception& E) {
    EXPECT_EQ(Sender, App.get());
    Seen = E.GetMessage();
  };
  try {
    throw std::out_of_range("index");
  } catch (...) {
    // The std::out_of_range comes to the application's own OnException with its what() text, and
    // the application as sender.
    App->HandleException(App.get());
  }
  EXPECT_EQ(Seen, "index");
}

// A Qt object of no control whose event handling throws: only the
// application's notify can catch it.
class TThrowingObject : public QObject {
public:
  // Only QEvent::User throws; every other event goes on to QObject's handling.
  bool event(QEvent* Event) override {
    if (Event->type() == QEvent::User)
      throw std::runtime_error("from a plain Qt object");
    return QObject::event(Event);
  }
};

TEST_F(Applications, ExceptionsThatEscapeQtEventHandlingAreCaughtInNotify) {
  TOwned<TApplicationEvents> Events(new TApplicationEvents(nullptr));
  std::string Seen;
  TObject* SeenSender = nullptr;
  Events->OnException = [&](TObject* Sender, Exception& E) {
    SeenSender = Sender;
    Seen = E.GetMessage();
  };
  TThrowingObject Object;
  QEvent Event(QEvent::User);
  // sendEvent delivers at once, through the application's notify, which reports the application as
  // the sender.
  QCoreApplication::sendEvent(&Object, &Event);
  EXPECT_EQ(Seen, "from a plain Qt object");
  EXPECT_EQ(SeenSender, App.get());
  // Posted events take the same road.
  Seen.clear();
  // The posted event is heap-made, as Qt requires, and Qt deletes it after delivery;
  // ProcessMessages delivers it.
  QCoreApplication::postEvent(&Object, new QEvent(QEvent::User));
  App->ProcessMessages();
  EXPECT_EQ(Seen, "from a plain Qt object");
}

TEST_F(Applications, TheIdlePassUpdatesTheActionsOfVisibleFormsOnly) {
  TPlainForm* Shown = nullptr;
  TPlainForm* Hidden = nullptr;
  App->CreateForm(Shown);
  App->CreateForm(Hidden);
  std::vector<std::string> Updated;
  Shown->Action->OnUpdate = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Shown->Action);
    Updated.push_back("shown");
  };
  Hidden->Action->OnUpdate = [&](TObject*) { Updated.push_back("hidden"); };
  TOwned<TApplicationEvents> Events(new TApplicationEvents(nullptr));
  int Idles = 0;
  Events->OnIdle = [&](TObject*, bool& Done) {
    ++Idles;
    // Done comes to each idle handler already true.
    EXPECT_TRUE(Done);
  };
  Shown->Show();
  // Clearing after Show drops whatever the showing set off, so only this RunIdle counts.
  Updated.clear();
  Idles = 0;
  Testing::RunIdle();
  EXPECT_EQ(Updated, (std::vector<std::string>{"shown"}));
  EXPECT_EQ(Idles, 1);
  // An idle handler that is not done keeps the actions waiting.
  Events->OnIdle = [&](TObject*, bool& Done) { Done = false; };
  Updated.clear();
  Testing::RunIdle();
  EXPECT_TRUE(Updated.empty());
}

TEST_F(Applications, MakeAnIdlePassOnlyAfterSomethingHappened) {
  TPlainForm* Main = nullptr;
  App->CreateForm(Main);
  Main->Show();
  int Updates = 0;
  Main->Action->OnUpdate = [&](TObject*) { ++Updates; };
  // The passes that showing the form set off are let run before counting starts.
  TestSupport::SettleIdle(*App); // what the showing set off
  Updates = 0;
  // A timer of the toolkit's own (a caret's blink, a view's delayed work)
  // wakes the loop but is no news for the update handlers.
  QTimer Blink;
  Blink.start(10);
  TestSupport::TIdleStretchCount Counted = TestSupport::RunIdleStretch(*App, 200);
  Blink.stop();
  // The timer fired during the stretch, yet no idle pass came and no update handler ran.
  EXPECT_GT(Counted.TimerEvents, 0);
  EXPECT_EQ(Counted.IdlePasses, 0);
  EXPECT_EQ(Updates, 0);
  // A key of the user's is.
  Testing::PressKey(Main, 'A');
  Counted = TestSupport::RunIdleStretch(*App, 50);
  // One key gives exactly one idle pass and one update in the 50 ms that follow.
  EXPECT_EQ(Counted.IdlePasses, 1);
  EXPECT_EQ(Updates, 1);
  // So is the handler of the program's own timer, each time it runs.
  TOwned<TTimer> Timer(new TTimer(nullptr));
  int Ticks = 0;
  Timer->OnTimer = [&](TObject*) { ++Ticks; };
  Timer->SetInterval(20);
  Counted = TestSupport::RunIdleStretch(*App, 200);
  Timer->SetEnabled(false);
  // The last tick may have come with the stretch's end.
  Counted.IdlePasses += TestSupport::RunIdleStretch(*App, 20).IdlePasses;
  EXPECT_GT(Ticks, 0);
  // Each tick of the program's own TTimer gives one idle pass, so the passes equal the ticks.
  EXPECT_EQ(Counted.IdlePasses, Ticks);
  // And an idle handler that is not done asks for another pass.
  int Idles = 0;
  TOwned<TApplicationEvents> Events(new TApplicationEvents(nullptr));
  // Done is false for the first and second call and true for the third, so a single key gives
  // three calls.
  Events->OnIdle = [&](TObject*, bool& Done) { Done = ++Idles >= 3; };
  Testing::PressKey(Main, 'B');
  TestSupport::RunIdleStretch(*App, 50);
  EXPECT_EQ(Idles, 3);
}

// What can change an action's state asks for an idle pass; what comes by
// itself while the user does nothing does not.
TEST_F(Applications, MakeAnIdlePassOnlyAfterWhatCanChangeAnActionsState) {
  TPlainForm* Main = nullptr;
  App->CreateForm(Main);
  Main->Show();
  QWidget* Window = WidgetOf(Main);
  TestSupport::SettleIdle(*App);
  // At lies inside the window; Global is the same point in screen coordinates, as the mouse events
  // need both.
  const QPointF At(5, 5);
  const QPointF Global = Window->mapToGlobal(At);
  // The event is sent at once, so the temporary lives for the whole of its handling.
  auto Send = [&](QEvent&& Event) { QCoreApplication::sendEvent(Window, &Event); };
  auto Pointer = [&](QEvent::Type Type, Qt::MouseButton Button, Qt::MouseButtons Held) {
    Send(QMouseEvent(Type, At, Global, Button, Held, Qt::NoModifier));
  };
  struct TCase {
    const char* Name;
    std::function<void()> Happen;
    int Passes;
  };
  const TCase Cases[] = {
      {"the pointer moved over the window",
       [&] { Pointer(QEvent::MouseMove, Qt::NoButton, Qt::NoButton); }, 0},
      {"the pointer came in and went",
       [&] {
         Send(QEnterEvent(At, At, Global));
         Send(QEvent(QEvent::Leave));
       },
       0},
      {"the window is drawn", [&] { Window->repaint(); }, 0},
      {"the window moved", [&] { Send(QMoveEvent(QPoint(20, 20), QPoint(10, 10))); }, 0},
      {"a drag with the button held",
       [&] { Pointer(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton); }, 1},
      {"a click",
       [&] {
         Pointer(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
         Pointer(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
       },
       1},
      {"a key", [&] { Testing::PressKey(Main, 'A'); }, 1},
      {"the keyboard came", [&] { Send(QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason)); }, 1},
      // A second pass follows the one of the activation: the form's check,
      // posted then, that its active control holds the keyboard.
      {"the window became active", [&] { Send(QEvent(QEvent::WindowActivate)); }, 2},
      {"the program's own posted work", [&] { QTimer::singleShot(0, Window, [] {}); }, 1},
      {"a message posted to a window",
       [&] { QCoreApplication::postEvent(Window, new QEvent(QEvent::User)); }, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Happen();
    // Each case is counted by the 30 ms stretch that runs right after it.
    EXPECT_EQ(TestSupport::RunIdleStretch(*App, 30).IdlePasses, Case.Passes);
  }
}

TEST_F(Applications, AnExceptionInAnUpdateHandlerGoesToTheApplication) {
  TPlainForm* Main = nullptr;
  App->CreateForm(Main);
  Main->Show();
  // The exception is thrown from inside the idle pass, not in a handler run by a control.
  Main->Action->OnUpdate = [](TObject*) { throw EInvalidOperation("update failed"); };
  std::string Seen;
  App->OnException = [&](TObject* Sender, Exception& E) {
    EXPECT_EQ(Sender, App.get());
    Seen = E.GetMessage();
  };
  // RunIdle does not let the exception out; it goes to the application's OnException, with the
  // application as sender.
  EXPECT_NO_THROW(Testing::RunIdle());
  EXPECT_EQ(Seen, "update failed");
}

TEST_F(Applications, TheScreenReportsTheInjectedSizeAndWorkArea) {
  const int RealWidth = Screen->GetWidth();
  EXPECT_GT(RealWidth, 0);
  // The injected size also gives the work area, which is the whole screen until one is set.
  Testing::SetScreenSize(1024, 768);
  EXPECT_EQ(Screen->GetWidth(), 1024);
  EXPECT_EQ(Screen->GetHeight(), 768);
  EXPECT_EQ(Screen->GetWorkAreaRect(), Rect(0, 0, 1024, 768));
  Testing::SetWorkArea(Rect(0, 30, 1024, 740));
  EXPECT_EQ(Screen->GetWorkAreaTop(), 30);
  // The work area of Rect(0, 30, 1024, 740) has top 30 and height 740 - 30 = 710.
  EXPECT_EQ(Screen->GetWorkAreaHeight(), 710);
  // After the reset the screen reports its real width again, and 96 pixels per inch.
  Testing::ResetScreen();
  EXPECT_EQ(Screen->GetWidth(), RealWidth);
  EXPECT_EQ(Screen->GetPixelsPerInch(), 96);
}

TEST_F(Applications, TheScreenCursorIsOneValue) {
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  // Setting the same cursor twice and then another leaves one override cursor, the pointing hand.
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crHandPoint);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  // One reset gives the default back, however often it was set.
  Screen->SetCursor(crDefault);
  // A single crDefault removes the override cursor altogether, after the three sets above.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(Applications, AModalFormShowsTheDefaultCursorAndRestoresTheOldOne) {
  TOwned<TPlainForm> Dialog(new TPlainForm(nullptr));
  Dialog->SetName("Dialog");
  Screen->SetCursor(crHourGlass);
  TCursor During = crNone;
  // Modals runs this in place of the user while the dialog is modal, reads the cursor, and closes
  // the dialog with mrOk.
  Modals->Expect("Dialog", [&](TCustomForm& Form) {
    During = Screen->GetCursor();
    Form.SetModalResult(mrOk);
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_EQ(During, crDefault);
  EXPECT_EQ(Screen->GetCursor(), crHourGlass);
  // The cursor is set back to the default, so the test leaves no override cursor behind.
  Screen->SetCursor(crDefault);
}

TEST_F(Applications, MessageBoxesGoThroughTheInstalledHandler) {
  Boxes->Expect("Question", "Save changes?", Utils::IDNO);
  // MessageBox takes the text and then the caption, while Boxes->Expect takes the caption first;
  // the answer queued, IDNO, is what MessageBox returns.
  EXPECT_EQ(App->MessageBox("Save changes?", "Question",
                            MB_YESNOCANCEL | Utils::MB_ICONQUESTION | Utils::MB_DEFBUTTON2),
            Utils::IDNO);
  // The base library's boxes take the same road.
  Boxes->Expect("Corrupt file", "Bad header", Utils::IDOK);
  // ShowErrorMessage takes the text and then the caption, and its box gets the error icon.
  ShowErrorMessage("Bad header", "Corrupt file");
  EXPECT_EQ(Boxes->GetShown().back().Icon, Utils::TMessageBoxIcon::Error);
}

} // namespace
