/*
 * Tests of form behaviour on TDialogForm, a dialog read from a resource with OK, Cancel and Retry
 * buttons, a multi-line memo and a TStateProbe that reads the controls during teardown. The Forms
 * fixture builds a hidden dialog for each test, and TearDown frees it before the GUI support goes.
 * Modal tests register a callback with Modals->Expect under the form's name. The callback runs
 * once ShowModal's loop has the form, and it ends the form itself by setting a modal result,
 * clicking, closing or hiding. DialogKeys runs one key table through that path.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// Reads the form's controls when the form is torn down, as a state saver
// does on the first removal notice.
class TStateProbe : public TComponent {
public:
  explicit TStateProbe(TComponent* AOwner) : TComponent(AOwner) {}
  // Stays null unless a test sets it. With null, the probe records nothing.
  std::vector<std::string>* Saved = nullptr;

protected:
  // Acts only on removal notices that arrive while the probe itself is marked as destroying. MDone
  // limits this to the first such notice, even though each sibling removed later sends another.
  // The memo and button are looked up by name in the owner and must still hold their values at
  // that point.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && GetComponentState().Contains(csDestroying) && !MDone &&
        Saved != nullptr) {
      MDone = true;
      TComponent* Form = GetOwner();
      Saved->push_back(Testing::Find<TRichEdit>(Form, "Memo")->GetText());
      Saved->push_back(Testing::Find<TButton>(Form, "OKButton")->GetCaption());
      // The cast holds because the probe's owner is the TDialogForm that made it.
      Saved->push_back(std::to_string(static_cast<TCustomForm*>(Form)->GetClientWidth()));
    }
    // Always passes the notice on, so the base class's handling runs whether or not anything was
    // recorded.
    TComponent::Notification(AComponent, Operation);
  }

private:
  bool MDone = false;
};

// A dialog built from its resource: OK (default), Cancel (cancel), Retry
// and a multi-line field.
class TDialogForm : public TForm {
public:
  // Creation order sets the tab order: OK 0, Cancel 1, Memo 2, Retry 3. That is why Tab goes from
  // the memo to Retry, even though Retry sits left of OK. The client size set here is kept when
  // the form is first shown.
  explicit TDialogForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("DialogForm");
      SetCaption("Dialog");
      SetBorderStyle(bsDialog);
      SetBorderIcons({biSystemMenu});
      SetPosition(poScreenCenter);
      SetClientWidth(300);
      SetClientHeight(200);
      OKButton = MakeButton("OKButton", "&OK", 140, mrOk);
      OKButton->SetDefault(true);
      CancelButton = MakeButton("CancelButton", "&Cancel", 220, mrCancel);
      CancelButton->SetCancel(true);
      Memo = new TRichEdit(this);
      Memo->SetName("Memo");
      Memo->SetParent(this);
      Memo->SetBounds(8, 8, 284, 100);
      RetryButton = MakeButton("RetryButton", "&Retry", 60, mrRetry);
      // The control that gets the focus when the form shows. Enter on it is checked to give mrOk.
      SetActiveControl(OKButton);
      // Created last and owned by the form, so the form's teardown is what sends it the removal
      // notices it waits for.
      Probe = new TStateProbe(this);
    });
  }

  // Counts into a test's counter, so a test can see exactly when the delete happens, such as only
  // after ProcessMessages.
  ~TDialogForm() override {
    if (Destroyed != nullptr)
      ++*Destroyed;
  }

  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* RetryButton = nullptr;
  TRichEdit* Memo = nullptr;
  TStateProbe* Probe = nullptr;
  int* Destroyed = nullptr;

private:
  // Every button sits on one row at top 168, and 168 + 25 = 193 fits the client height of 200. The
  // modal result given here is what the form's result becomes when the button is pressed.
  TButton* MakeButton(const std::string& Name, const std::string& Caption, int Left,
                      TModalResult Result) {
    auto* Button = new TButton(this);
    Button->SetName(Name);
    Button->SetParent(this);
    Button->SetCaption(Caption);
    Button->SetBounds(Left, 168, 75, 25);
    Button->SetModalResult(Result);
    return Button;
  }
};

class Forms : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Dialog.reset(new TDialogForm(nullptr));
  }
  void TearDown() override {
    Dialog.reset();
    TGuiTest::TearDown();
  }
  TOwned<TDialogForm> Dialog;
};

TEST_F(Forms, TheResourceSetsTheDesignValues) {
  EXPECT_EQ(Dialog->GetCaption(), "Dialog");
  EXPECT_EQ(WidgetOf(Dialog.get())->windowTitle(), "Dialog");
  EXPECT_EQ(Dialog->GetClientWidth(), 300);
  EXPECT_EQ(Dialog->GetClientHeight(), 200);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->OKButton);
  EXPECT_FALSE(Dialog->GetVisible());
  // Captions were not taken from the names while loading.
  EXPECT_EQ(Dialog->Memo->GetText(), "");
  EXPECT_EQ(Dialog->OKButton->GetTabOrder(), 0);
  EXPECT_EQ(Dialog->Memo->GetTabOrder(), 2);
  // A dialog border: a dialog window of fixed size with a close button only.
  const QWidget* Widget = WidgetOf(Dialog.get());
  EXPECT_TRUE(Widget->windowFlags().testFlag(Qt::Dialog));
  EXPECT_FALSE(Widget->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Widget->minimumSize(), Widget->maximumSize());
  EXPECT_EQ(Dialog->GetColor(), clBtnFace);
}

struct TKeyCase {
  const char* Name;
  // Looked up by component name in the form before the key is pressed.
  const char* Focus; // the control that has the focus
  WORD Key;
  TShiftState Shift;
  TModalResult Expected; // mrNone: the form stays open
};

class DialogKeys : public Forms, public ::testing::WithParamInterface<TKeyCase> {};

// AfterKey starts at -1, a value no case expects, so the test fails if the callback never ran.
// When the key leaves the form open, the callback sets mrAbort so that ShowModal returns, and the
// expected result maps mrNone to mrAbort.
TEST_P(DialogKeys, EnterAndEscPressTheRightButton) {
  const TKeyCase& Case = GetParam();
  TModalResult AfterKey = -1;
  Modals->Expect("DialogForm", [&](TCustomForm& Form) {
    auto* Focus = Testing::Find<TWinControl>(&Form, Case.Focus);
    Focus->SetFocus();
    Testing::PressKey(&Form, Case.Key, Case.Shift);
    AfterKey = Form.GetModalResult();
    if (AfterKey == mrNone)
      Form.SetModalResult(mrAbort);
  });
  const int Result = Dialog->ShowModal();
  EXPECT_EQ(AfterKey, Case.Expected);
  EXPECT_EQ(Result, Case.Expected == mrNone ? mrAbort : Case.Expected);
  EXPECT_FALSE(Dialog->GetVisible());
}

// The generator names each instance by the case's Name field.
INSTANTIATE_TEST_SUITE_P(
    Forms, DialogKeys,
    ::testing::Values(
        TKeyCase{"EnterOnTheDefaultButton", "OKButton", VK_RETURN, {}, mrOk},
        TKeyCase{"EnterOnAnotherButtonPressesThatButton", "RetryButton", VK_RETURN, {}, mrRetry},
        TKeyCase{"EscPressesTheCancelButton", "RetryButton", VK_ESCAPE, {}, mrCancel},
        TKeyCase{"ShiftEnterPressesNothing", "OKButton", VK_RETURN, {ssShift}, mrNone},
        TKeyCase{"EnterInAMultiLineFieldStaysThere", "Memo", VK_RETURN, {}, mrNone},
        // An edit that takes Enter leaves Esc to the cancel button.
        TKeyCase{"EscInAMultiLineFieldPressesTheCancelButton", "Memo", VK_ESCAPE, {}, mrCancel},
        TKeyCase{"SpacePressesTheFocusedButton", "RetryButton", VK_SPACE, {}, mrRetry}),
    [](const ::testing::TestParamInfo<TKeyCase>& Info) { return std::string(Info.param.Name); });

// 'A' and 'B' type lowercase letters, and Enter in the memo adds a CR LF pair between them.
TEST_F(Forms, EnterInAMultiLineFieldBreaksTheLine) {
  Modals->Expect("DialogForm", [&](TCustomForm& Form) {
    Dialog->Memo->SetFocus();
    Testing::PressKey(&Form, 'A');
    Testing::PressKey(&Form, VK_RETURN);
    Testing::PressKey(&Form, 'B');
    Form.SetModalResult(mrOk);
  });
  Dialog->ShowModal();
  EXPECT_EQ(Dialog->Memo->GetText(), "a\r\nb");
}

TEST_F(Forms, ClickingAButtonWithTheMouseEndsTheModalForm) {
  int Clicks = 0;
  Dialog->RetryButton->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Dialog->RetryButton);
    ++Clicks;
  };
  // The click goes through the mouse path, yet Retry's modal result still ends the loop, and
  // OnClick runs exactly once.
  Modals->Expect("DialogForm", [&](TCustomForm&) { Testing::ClickWithMouse(Dialog->RetryButton); });
  EXPECT_EQ(Dialog->ShowModal(), mrRetry);
  EXPECT_EQ(Clicks, 1);
}

// The first click sets mrOk, but the loop asks the form and OnCloseQuery refuses. The form then
// stays visible and its result goes back to mrNone. The timer callback runs later inside the same
// modal loop, checks that state, allows closing and clicks again. OnClose runs once, with caHide,
// only for the close that succeeded.
TEST_F(Forms, CloseQueryCanKeepAModalFormOpen) {
  bool MayClose = false;
  int Closes = 0;
  bool StayedOpen = false;
  Dialog->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = MayClose; };
  Dialog->OnClose = [&](TObject*, TCloseAction& Action) {
    ++Closes;
    EXPECT_EQ(Action, caHide);
  };
  Modals->Expect("DialogForm", [&](TCustomForm& Form) {
    Dialog->OKButton->Click(); // refused once the loop asks the form
    QTimer::singleShot(10, [&] {
      StayedOpen = Form.GetVisible() && Form.GetModalResult() == mrNone;
      MayClose = true;
      Dialog->OKButton->Click();
    });
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_TRUE(StayedOpen);
  EXPECT_EQ(Closes, 1);
}

// Close on a modal form gives mrCancel without any button.
TEST_F(Forms, CloseOnAModalFormCancelsIt) {
  Modals->Expect("DialogForm", [](TCustomForm& Form) { Form.Close(); });
  EXPECT_EQ(Dialog->ShowModal(), mrCancel);
}

TEST_F(Forms, HidingAModalFormCancelsIt) {
  Modals->Expect("DialogForm", [](TCustomForm& Form) { Form.Hide(); });
  EXPECT_EQ(Dialog->ShowModal(), mrCancel);
  EXPECT_FALSE(Dialog->GetVisible());
}

// The message is compared word for word, and the catch also fails the test if another exception
// type is thrown.
TEST_F(Forms, AVisibleFormCannotBeShownModally) {
  Dialog->Show();
  try {
    Dialog->ShowModal();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.GetMessage(), "Cannot make a visible window modal");
  }
}

// Second's callback runs nested inside Dialog's callback, during Second->ShowModal. Each form's
// RunIdle counts updates of an action owned by Dialog: they run once while Dialog is the top modal
// form and not at all while it waits disabled under Second. Second ends by Close, which gives
// mrCancel, and then OK ends Dialog.
TEST_F(Forms, ModalFormsNestAndOtherFormsWait) {
  TOwned<TDialogForm> Second(new TDialogForm(nullptr));
  Second->SetName("SecondForm");
  int Updates = 0;
  auto* Action = new TBasicAction(Dialog.get());
  Action->OnUpdate = [&](TObject*) { ++Updates; };
  Modals
      ->Expect("DialogForm",
               [&](TCustomForm&) {
                 const int Before = Updates;
                 Testing::RunIdle();
                 EXPECT_EQ(Updates, Before + 1); // the modal form's own actions run
                 EXPECT_EQ(Second->ShowModal(), mrCancel);
                 Dialog->OKButton->Click();
               })
      .Expect("SecondForm", [&](TCustomForm& Form) {
        EXPECT_FALSE(Dialog->IsEnabledForInput());
        const int Before = Updates;
        Testing::RunIdle();
        EXPECT_EQ(Updates, Before); // the waiting form's do not
        Form.Close();
      });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_EQ(Modals->GetShown(), (std::vector<std::string>{"DialogForm", "SecondForm"}));
}

TEST_F(Forms, FocusMovesInTabOrderWithTabAndTheArrows) {
  Dialog->Show();
  std::vector<std::string> Entered;
  for (TWinControl* Control : std::vector<TWinControl*>{Dialog->OKButton, Dialog->CancelButton,
                                                        Dialog->Memo, Dialog->RetryButton}) {
    // Control is captured by value because the loop variable changes, and each OnEnter records
    // which control was entered.
    Control->OnEnter = [&Entered, Control](TObject*) { Entered.push_back(Control->GetName()); };
  }
  ASSERT_EQ(Dialog->GetActiveControl(), Dialog->OKButton);
  Testing::PressKey(Dialog.get(), VK_TAB);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->CancelButton);
  Testing::PressKey(Dialog.get(), VK_TAB);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->Memo);
  Testing::PressKey(Dialog.get(), VK_TAB); // the field does not want Tab
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->RetryButton);
  Testing::PressKey(Dialog.get(), VK_TAB); // round to the first
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->OKButton);
  Testing::PressKey(Dialog.get(), VK_TAB, {ssShift});
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->RetryButton);
  // Disabled controls and controls without a tab stop are passed over.
  Dialog->OKButton->SetEnabled(false);
  Dialog->CancelButton->SetTabStop(false);
  Testing::PressKey(Dialog.get(), VK_TAB);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->Memo);
  // The arrows move among siblings, tab stop or not.
  Dialog->RetryButton->SetFocus();
  Testing::PressKey(Dialog.get(), VK_LEFT);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->Memo);
  // Entered, traced: Tab to Cancel, Tab to Memo, Tab to Retry, Tab to OK, Shift+Tab to Retry.
  // Then, with OK disabled and Cancel not a tab stop, Tab goes to Memo. SetFocus goes to Retry and
  // Left goes back to Memo.
  const std::vector<std::string> Expected = {"CancelButton", "Memo", "RetryButton", "OKButton",
                                             "RetryButton",  "Memo", "RetryButton", "Memo"};
  EXPECT_EQ(Entered, Expected);
  EXPECT_TRUE(Dialog->Memo->Focused());
}

// Button0 asks for tab order 2 while it is the only button. The test expects the order to hold
// once all three exist, giving Button2, Button1, Button0.
TEST_F(Forms, TabOrdersOfAResourceMayNameLaterSiblings) {
  class TReversed : public TForm {
  public:
    explicit TReversed(TComponent* AOwner) : TForm(AOwner) {
      ReadResource([this] {
        for (int I = 0; I < 3; ++I) {
          auto* Button = new TButton(this);
          Button->SetName("Button" + std::to_string(I));
          Button->SetParent(this);
          Button->SetTabOrder(2 - I);
        }
      });
    }
  };
  TOwned<TReversed> Form(new TReversed(nullptr));
  std::vector<TWinControl*> Order;
  Form->GetTabOrderList(Order);
  ASSERT_EQ(Order.size(), 3u);
  EXPECT_EQ(Order[0]->GetName(), "Button2");
  EXPECT_EQ(Order[1]->GetName(), "Button1");
  EXPECT_EQ(Order[2]->GetName(), "Button0");
}

// Before KeyPreview only the memo sees 'A'. After it, the form sees each key first, and setting X
// to 0 swallows it, so the memo neither sees it nor types it. The memo ends with "ab".
TEST_F(Forms, KeyPreviewGivesTheFormTheKeysFirst) {
  Dialog->Show();
  Dialog->Memo->SetFocus();
  std::vector<std::string> Seen;
  Dialog->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
    Seen.push_back("form " + std::string(1, static_cast<char>(Key)));
    if (Key == 'X')
      Key = 0;
  };
  Dialog->Memo->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
    Seen.push_back("memo " + std::string(1, static_cast<char>(Key)));
  };
  Testing::PressKey(Dialog.get(), 'A');
  Dialog->SetKeyPreview(true);
  Testing::PressKey(Dialog.get(), 'B');
  Testing::PressKey(Dialog.get(), 'X');
  const std::vector<std::string> Expected = {"memo A", "form B", "memo B", "form X"};
  EXPECT_EQ(Seen, Expected);
  EXPECT_EQ(Dialog->Memo->GetText(), "ab"); // the swallowed key typed nothing
}

TEST_F(Forms, TheFormsShortcutsWinOverTheFocusedControl) {
  Dialog->Show();
  Dialog->Memo->SetFocus();
  int Saves = 0;
  // Setting Handled keeps Ctrl+S from the memo. A plain S, which the handler leaves alone, still
  // reaches the memo.
  Dialog->OnShortCut = [&](WORD Key, TShiftState Shift, bool& Handled) {
    if (Key == 'S' && Shift == TShiftState{ssCtrl}) {
      ++Saves;
      Handled = true;
    }
  };
  bool MemoSawIt = false;
  Dialog->Memo->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { MemoSawIt |= Key == 'S'; };
  Testing::PressKey(Dialog.get(), 'S', {ssCtrl});
  EXPECT_EQ(Saves, 1);
  EXPECT_FALSE(MemoSawIt);
  Testing::PressKey(Dialog.get(), 'S');
  EXPECT_TRUE(MemoSawIt);
}

// Inside OnShow the form already reports itself visible, but its widget is not shown yet, and Hide
// throws there. A second Show on a visible form fires no second OnShow.
TEST_F(Forms, OnShowRunsBeforeTheWindowAppearsAndOnHideWhenItGoes) {
  std::vector<std::string> Events;
  Dialog->OnShow = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Dialog.get());
    EXPECT_TRUE(Dialog->GetVisible());
    EXPECT_FALSE(WidgetOf(Dialog.get())->isVisible());
    Events.push_back("show");
    // Visibility cannot change inside OnShow.
    EXPECT_THROW(Dialog->Hide(), EInvalidOperation);
  };
  Dialog->OnHide = [&](TObject*) { Events.push_back("hide"); };
  Dialog->Show();
  EXPECT_TRUE(WidgetOf(Dialog.get())->isVisible());
  Dialog->Show(); // already visible: no second OnShow
  Dialog->Hide();
  EXPECT_FALSE(WidgetOf(Dialog.get())->isVisible());
  EXPECT_EQ(Events, (std::vector<std::string>{"show", "hide"}));
}

// A std::runtime_error from OnShow reaches the application's OnException as an EExternalException
// with the same message and the form as Sender, and the form still appears.
TEST_F(Forms, AnExceptionInOnShowGoesToTheApplicationAndTheFormShows) {
  TOwned<TApplicationEvents> Events(new TApplicationEvents(nullptr));
  std::vector<std::string> Caught;
  Events->OnException = [&](TObject* Sender, Exception& E) {
    EXPECT_EQ(Sender, Dialog.get());
    Caught.push_back(std::string(E.ClassName()) + ": " + E.GetMessage());
  };
  Dialog->OnShow = [](TObject*) { throw std::runtime_error("page cannot be filled"); };
  Dialog->Show();
  EXPECT_TRUE(WidgetOf(Dialog.get())->isVisible());
  EXPECT_EQ(Caught, (std::vector<std::string>{"EExternalException: page cannot be filled"}));
}

// caNone keeps the form open and caHide hides it without ending the application. The first form
// made by CreateForm becomes the main form, and closing that one terminates the application.
TEST_F(Forms, CloseDependsOnOnCloseAndTheMainFormEndsTheApplication) {
  Dialog->Show();
  TCloseAction Chosen = caNone;
  Dialog->OnClose = [&](TObject*, TCloseAction& Action) { Action = Chosen; };
  Dialog->Close();
  EXPECT_TRUE(Dialog->GetVisible());
  Chosen = caHide;
  Dialog->Close();
  EXPECT_FALSE(Dialog->GetVisible());
  EXPECT_FALSE(App->GetTerminated());

  TDialogForm* Main = nullptr;
  App->CreateForm(Main);
  ASSERT_EQ(App->GetMainForm(), Main);
  Main->Show();
  Main->Close();
  EXPECT_TRUE(App->GetTerminated());
}

// Before ProcessMessages the application still owns both forms, Main and Released, and the
// released one is not yet deleted. After it, the count drops to 1, Main remains, and the
// application goes on.
TEST_F(Forms, CloseWithCaFreeReleasesTheFormLater) {
  TDialogForm* Main = nullptr;
  App->CreateForm(Main);
  Main->SetName("MainForm");
  TDialogForm* Released = nullptr;
  App->CreateForm(Released);
  int Destroyed = 0;
  Released->Destroyed = &Destroyed;
  Released->Show();
  Released->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
  Released->Close();
  EXPECT_EQ(Destroyed, 0); // still there while its event runs
  EXPECT_EQ(App->GetComponentCount(), 2);
  App->ProcessMessages();
  EXPECT_EQ(Destroyed, 1);
  EXPECT_EQ(App->GetComponentCount(), 1);
  EXPECT_EQ(App->GetComponent(0), Main);
  EXPECT_FALSE(App->GetTerminated());
}

// A window freed by a click on its own button (a dialog that is not modal,
// closed and freed by its OK button): it goes from the screen and from the
// application at once, the rest of the handler still finds its fields, and
// it is deleted after the event, however the button was clicked.
TEST_F(Forms, AFormFreedByItsOwnButtonGoesAfterTheClick) {
  struct TCase {
    const char* Way;
    std::function<void(TDialogForm*)> Click;
  };
  const TCase Cases[] = {
      {"with the mouse", [](TDialogForm* Form) { Testing::ClickWithMouse(Form->OKButton); }},
      {"by Enter", [](TDialogForm* Form) { Testing::PressKey(Form, VK_RETURN); }},
      {"in code", [](TDialogForm* Form) { Form->OKButton->Click(); }},
  };
  // Each way of clicking gets a fresh form from CreateForm, so one case's deferred delete cannot
  // hide another's.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Way);
    TDialogForm* Shown = nullptr;
    App->CreateForm(Shown);
    int Destroyed = 0;
    Shown->Destroyed = &Destroyed;
    Shown->Show();
    Shown->Memo->SetText("typed");
    std::string Read;
    Shown->OKButton->OnClick = [&Read, Shown](TObject*) {
      // Free takes the form off the screen and out of the application at once, but deletes it only
      // after the event. That lets the rest of this handler still read Memo and OKButton.
      Shown->Free();
      // The handler goes on with the form's fields.
      Read = Shown->Memo == nullptr ? "" : "memo";
      EXPECT_EQ(Shown->OKButton->GetParent(), nullptr);
    };
    // Taken before the click, so the drop by one can be checked before any messages run.
    const int Components = App->GetComponentCount();
    Case.Click(Shown);
    EXPECT_EQ(Read, "memo");
    EXPECT_EQ(App->GetComponentCount(), Components - 1) << "out of the application at once";
    EXPECT_EQ(Destroyed, 0);
    App->ProcessMessages();
    EXPECT_EQ(Destroyed, 1) << "deleted once the event was over";
  }
}

TEST_F(Forms, TheWindowCloseButtonAsksTheForm) {
  Dialog->Show();
  bool Asked = false;
  Dialog->OnCloseQuery = [&](TObject*, bool& CanClose) {
    Asked = true;
    CanClose = false;
  };
  // QWidget::close returns false because OnCloseQuery refused, and both the form and its widget
  // stay visible.
  EXPECT_FALSE(WidgetOf(Dialog.get())->close()); // the window system's close
  EXPECT_TRUE(Asked);
  EXPECT_TRUE(Dialog->GetVisible());
  EXPECT_TRUE(WidgetOf(Dialog.get())->isVisible());
}

// With a 1000 by 800 screen, an outer width of 310 would give left (1000 - 310) / 2 = 345. The
// outer size includes the frame, so the widget's frame corner is compared with the form's
// position.
TEST_F(Forms, ScreenCentredFormsUseTheScreensSize) {
  Testing::SetScreenSize(1000, 800);
  Dialog->Show();
  EXPECT_EQ(Dialog->GetLeft(), (1000 - Dialog->GetWidth()) / 2);
  EXPECT_EQ(Dialog->GetTop(), (800 - Dialog->GetHeight()) / 2);
  EXPECT_EQ(WidgetOf(Dialog.get())->frameGeometry().topLeft(),
            QPoint(Dialog->GetLeft(), Dialog->GetTop()));
  // The client area stays as designed; the frame adds to the outer size.
  EXPECT_EQ(Dialog->GetClientWidth(), 300);
  EXPECT_GE(Dialog->GetWidth(), 300);
}

// Resetting the pointer destroys the shown dialog, and the probe's first removal notice records
// the memo text, the OK caption and the client width 300.
TEST_F(Forms, TheControlsStillHoldTheirValuesWhenTheFormIsTornDown) {
  std::vector<std::string> Saved;
  Dialog->Probe->Saved = &Saved;
  Dialog->Memo->SetText("typed text");
  Dialog->Show();
  Dialog.reset();
  EXPECT_EQ(Saved, (std::vector<std::string>{"typed text", "&OK", "300"}));
}

// A hidden control and a control of another form are both refused as the active control. SetFocus
// on a control of the hidden dialog throws as well.
TEST_F(Forms, ActiveControlMustBeAbleToTakeTheFocus) {
  Dialog->RetryButton->Hide();
  EXPECT_THROW(Dialog->SetActiveControl(Dialog->RetryButton), EInvalidOperation);
  TOwned<TDialogForm> Other(new TDialogForm(nullptr));
  EXPECT_THROW(Dialog->SetActiveControl(Other->OKButton), EInvalidOperation);
  // A hidden form cannot give the focus.
  EXPECT_THROW(Dialog->OKButton->SetFocus(), EInvalidOperation);
}

// Freeing the focused memo clears the active control and its name. Enter then goes to the form,
// and the default OK button sets mrOk.
TEST_F(Forms, FreeingAFocusedControlForgetsTheFocus) {
  Dialog->Show();
  Dialog->Memo->SetFocus();
  Dialog->Memo->Free();
  EXPECT_EQ(Dialog->GetActiveControl(), nullptr);
  EXPECT_EQ(Testing::FindComponentByName(Dialog.get(), "Memo"), nullptr);
  Testing::PressKey(Dialog.get(), VK_RETURN); // goes to the form: the default button
  EXPECT_EQ(Dialog->GetModalResult(), mrOk);
}

} // namespace
