// The keyboard as the class library has it: the focus mark and the default
// frame that moves with the focus, Enter and Esc, accelerators, character
// events, and no input at all for what is disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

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

// A dialog as the editor's are made: a label whose accelerator leads to an
// edit, the edit, a check box, two radio buttons, a multi-line field, and
// OK (default), Cancel (cancel) and Retry.
class TKeyForm : public TForm {
public:
  // The controls are made inside the callback given to ReadResource. Tab order runs from NameEdit
  // at 0 to RetryButton at 7, and the label has none. With focus starting on OK at 5, one Tab
  // reaches Cancel at 6, which the Tab tests rely on.
  explicit TKeyForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("KeyForm");
      SetCaption("Keys");
      SetBorderStyle(bsDialog);
      SetClientWidth(320);
      SetClientHeight(240);
      NameLabel = Make<TLabel>("NameLabel", 8, 8);
      NameLabel->SetCaption("&Name:");
      NameEdit = Make<TEdit>("NameEdit", 60, 8);
      NameEdit->SetTabOrder(0);
      // The "&Name:" caption gives Alt+N, and SetFocusControl sends that accelerator to NameEdit,
      // since a label cannot take the focus itself.
      NameLabel->SetFocusControl(NameEdit);
      ShowCheck = Make<TCheckBox>("ShowCheck", 8, 40);
      ShowCheck->SetCaption("&Show");
      ShowCheck->SetTabOrder(1);
      FirstRadio = Make<TRadioButton>("FirstRadio", 8, 64);
      FirstRadio->SetCaption("&First");
      FirstRadio->SetTabOrder(2);
      // Only the checked radio button keeps a tab stop, so Tab enters the group at FirstRadio
      // until the arrow keys move the check.
      FirstRadio->SetChecked(true);
      SecondRadio = Make<TRadioButton>("SecondRadio", 8, 84);
      SecondRadio->SetCaption("Se&cond");
      SecondRadio->SetTabOrder(3);
      Memo = Make<TRichEdit>("Memo", 8, 108);
      // Make has already placed the memo at 8, 108; SetBounds repeats that position and gives it a
      // size of 304 by 90, so its bottom is at 198.
      Memo->SetBounds(8, 108, 304, 90);
      Memo->SetTabOrder(4);
      OKButton = MakeButton("OKButton", "&OK", 80, mrOk);
      OKButton->SetDefault(true);
      OKButton->SetTabOrder(5);
      CancelButton = MakeButton("CancelButton", "Cancel", 160, mrCancel);
      // "Cancel" has no ampersand, so it has no accelerator; only Esc, through SetCancel, reaches
      // it without the focus.
      CancelButton->SetCancel(true);
      CancelButton->SetTabOrder(6);
      RetryButton = MakeButton("RetryButton", "&Retry", 240, mrRetry);
      RetryButton->SetTabOrder(7);
      // Every test starts with OK active, so "after Tab" in the tests means Cancel.
      SetActiveControl(OKButton);
    });
  }

  TLabel* NameLabel = nullptr;
  TEdit* NameEdit = nullptr;
  TCheckBox* ShowCheck = nullptr;
  TRadioButton* FirstRadio = nullptr;
  TRadioButton* SecondRadio = nullptr;
  TRichEdit* Memo = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* RetryButton = nullptr;

private:
  // Sets only the position; the size stays whatever the control starts with.
  template <class T> T* Make(const std::string& Name, int Left, int Top) {
    auto* Control = Create<T>(this, Name, this);
    Control->SetLeft(Left);
    Control->SetTop(Top);
    return Control;
  }
  // All three buttons sit on one row at top 208, below the memo's bottom at 198, at lefts 80, 160
  // and 240.
  TButton* MakeButton(const std::string& Name, const std::string& Caption, int Left,
                      TModalResult Result) {
    auto* Button = Make<TButton>(Name, Left, 208);
    Button->SetCaption(Caption);
    Button->SetModalResult(Result);
    return Button;
  }
};

class Keyboard : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    // Each test gets a fresh dialog with no owner; the TOwned member deletes it.
    Dialog.reset(new TKeyForm(nullptr));
  }
  void TearDown() override {
    // The dialog is released before the base class tears down, so its widgets go first.
    Dialog.reset();
    TGuiTest::TearDown();
  }

  // Shows the dialog and lets the window system settle.
  void Show() {
    Dialog->Show();
    App->ProcessMessages();
  }
  // Shift defaults to empty, so a bare letter arrives as an unshifted key.
  void Press(WORD Key, TShiftState Shift = {}) { Testing::PressKey(Dialog.get(), Key, Shift); }
  static bool ShowsDefaultFrame(TButton* Button) {
    // Reads Qt's own default state of the underlying push button rather than the library's Default
    // property, so it checks what is actually drawn. The cast assumes a TButton's widget is a
    // QPushButton.
    return static_cast<QPushButton*>(WidgetOf(Button))->isDefault();
  }
  QImage Picture() {
    // Pending messages are handled first so that repaints from the last key are in the grab.
    App->ProcessMessages();
    return WidgetOf(Dialog.get())->grab().toImage();
  }

  TOwned<TKeyForm> Dialog;
};

// --- The focus and the default frame ------------------------------------------------

TEST_F(Keyboard, TheDefaultFrameMovesWithTheFocusAmongButtons) {
  Show();
  struct TStep {
    const char* Focus;               // where the focus goes
    std::vector<const char*> Framed; // the buttons that show the default frame then
  };
  const TStep Steps[] = {
      {"OKButton", {"OKButton"}},
      {"CancelButton", {"CancelButton"}}, // the focused button takes it
      {"RetryButton", {"RetryButton"}},
      {"NameEdit", {"OKButton"}}, // off every button: the default button again
      {"ShowCheck", {"OKButton"}},
  };
  for (const TStep& Step : Steps) {
    // Each step moves the focus, then checks all three buttons. A button should be framed exactly
    // when its name is in Framed. For example, with NameEdit focused only OK is expected true.
    Testing::Find<TWinControl>(Dialog.get(), Step.Focus)->SetFocus();
    for (TButton* Button : {Dialog->OKButton, Dialog->CancelButton, Dialog->RetryButton}) {
      const bool Expected = std::find_if(Step.Framed.begin(), Step.Framed.end(), [&](auto Name) {
                              return Button->GetName() == Name;
                            }) != Step.Framed.end();
      EXPECT_EQ(ShowsDefaultFrame(Button), Expected) << Step.Focus << ": " << Button->GetName();
    }
  }
}

TEST_F(Keyboard, TabShowsTheFocusAndMovesTheDefaultFrame) {
  Show();
  QWidget* Window = WidgetOf(Dialog.get());
  const QImage Before = Picture();
  // Qt sets WA_KeyboardFocusChange on a window once the focus moves by keyboard. It is false here
  // because the focus came from SetActiveControl, so no focus mark is drawn yet.
  EXPECT_FALSE(Window->testAttribute(Qt::WA_KeyboardFocusChange));
  Press(VK_TAB);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->CancelButton);
  EXPECT_TRUE(WidgetOf(Dialog->CancelButton)->hasFocus());
  EXPECT_TRUE(Window->testAttribute(Qt::WA_KeyboardFocusChange));
  EXPECT_TRUE(ShowsDefaultFrame(Dialog->CancelButton));
  EXPECT_FALSE(ShowsDefaultFrame(Dialog->OKButton));
  const QImage AfterTab = Picture();
  // The picture differs because the frame has left OK and Cancel now shows a focus mark.
  EXPECT_NE(AfterTab, Before);
  // Back on the default button, its focus shows where nothing showed it.
  Press(VK_TAB, {ssShift});
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->OKButton);
  EXPECT_TRUE(ShowsDefaultFrame(Dialog->OKButton));
  // OK is framed now as it was in Before, so the difference is its focus mark, which only appears
  // after a keyboard move.
  EXPECT_NE(Picture(), Before);
  // Enter presses the focused button, not the default one.
  Press(VK_TAB);
  Press(VK_RETURN);
  // Tab goes from OK to Cancel, and Enter then yields Cancel's mrCancel rather than OK's mrOk.
  EXPECT_EQ(Dialog->GetModalResult(), mrCancel);
}

TEST_F(Keyboard, AFormOpenedWhileTheKeyboardIsInUseShowsItsFocusAtOnce) {
  Show();
  std::vector<bool> Shown;
  TOwned<TestSupport::TResourceForm> Other(new TestSupport::TResourceForm(nullptr));
  Other->SetName("OtherForm");
  // Records the flag on each showing and sets the modal result, which ends ShowModal.
  const auto Driver = [&](TCustomForm& Form) {
    Shown.push_back(WidgetOf(&Form)->testAttribute(Qt::WA_KeyboardFocusChange));
    Form.SetModalResult(mrOk);
  };
  // The two expectations are used in order, one per ShowModal call. The flag is false before any
  // key and true once Tab was pressed in Dialog.
  Modals->Expect("OtherForm", Driver).Expect("OtherForm", Driver);
  Other->ShowModal(); // opened after a click, say
  Press(VK_TAB);
  Other->ShowModal(); // opened after Tab
  EXPECT_EQ(Shown, (std::vector<bool>{false, true}));
}

TEST_F(Keyboard, EnterAndEscFollowTheFocus) {
  struct TCase {
    const char* Focus;
    WORD Key;
    TModalResult Expected;
  };
  const TCase Cases[] = {
      {"NameEdit", VK_RETURN, mrOk}, // an edit leaves Enter to the default button
      {"ShowCheck", VK_RETURN, mrOk},    {"RetryButton", VK_RETURN, mrRetry},
      {"Memo", VK_RETURN, mrNone},   // a multi-line field breaks the line
      {"Memo", VK_ESCAPE, mrCancel}, // but leaves Esc to the cancel button
      {"NameEdit", VK_ESCAPE, mrCancel}, {"RetryButton", VK_ESCAPE, mrCancel},
  };
  Show();
  for (const TCase& Case : Cases) {
    // The result is reset each time because all the cases share one dialog; otherwise a missing
    // press would still show the previous case's result.
    Dialog->SetModalResult(mrNone);
    Testing::Find<TWinControl>(Dialog.get(), Case.Focus)->SetFocus();
    Press(Case.Key);
    EXPECT_EQ(Dialog->GetModalResult(), Case.Expected) << Case.Focus << " " << Case.Key;
  }
}

// --- Accelerators -------------------------------------------------------------------

TEST_F(Keyboard, AcceleratorsPressButtonsAndMoveTheFocus) {
  struct TCase {
    const char* Name;
    const char* Focus; // the control that has the focus before
    WORD Key;
    TShiftState Shift;
    const char* Focused; // the control that has it after
    TModalResult Result; // of the form after
    bool ShowChecked;    // ShowCheck after
  };
  const TCase Cases[] = {
      {"AltLetterOfALabelFocusesItsControl", "OKButton", 'N', {ssAlt}, "NameEdit", mrNone, false},
      {"AltLetterOfAButtonPressesIt", "NameEdit", 'R', {ssAlt}, "NameEdit", mrRetry, false},
      {"AltLetterOfACheckBoxFocusesAndTicksIt",
       "OKButton",
       'S',
       {ssAlt},
       "ShowCheck",
       mrNone,
       true},
      {"AltLetterOfARadioButtonFocusesIt", "OKButton", 'C', {ssAlt}, "SecondRadio", mrNone, false},
      {"ALetterAloneIsAnAcceleratorWhereNothingIsTyped",
       "CancelButton",
       'R',
       {},
       "CancelButton",
       mrRetry,
       false},
      {"ALetterAloneIsTypedInAnEdit", "NameEdit", 'R', {}, "NameEdit", mrNone, false},
      {"ALetterThatIsNoAcceleratorDoesNothing",
       "OKButton",
       'Z',
       {ssAlt},
       "OKButton",
       mrNone,
       false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A fresh dialog for each case, so a tick or modal result from the previous case cannot carry
    // over.
    Dialog.reset(new TKeyForm(nullptr));
    Show();
    Testing::Find<TWinControl>(Dialog.get(), Case.Focus)->SetFocus();
    Press(Case.Key, Case.Shift);
    // The focus stays put when a button's accelerator presses it. For example, Alt+R from NameEdit
    // gives mrRetry with NameEdit still active.
    EXPECT_EQ(Dialog->GetActiveControl()->GetName(), Case.Focused);
    EXPECT_EQ(Dialog->GetModalResult(), Case.Result);
    EXPECT_EQ(Dialog->ShowCheck->GetChecked(), Case.ShowChecked);
  }
  // Only the last case's dialog is left here, where Alt+Z from OK typed nothing.
  EXPECT_EQ(Dialog->NameEdit->GetText(), "");
}

TEST_F(Keyboard, AnAcceleratorThatTypesInAnEditStaysThere) {
  Show();
  Dialog->NameEdit->SetFocus();
  // An unshifted R arrives as lowercase and Shift+O as uppercase, giving "rO". Neither presses
  // Retry nor OK, although both letters are accelerators there.
  Press('R');
  Press('O', {ssShift});
  EXPECT_EQ(Dialog->NameEdit->GetText(), "rO");
  EXPECT_EQ(Dialog->GetModalResult(), mrNone);
}

TEST_F(Keyboard, AcceleratorsOfDisabledOrHiddenControlsDoNothing) {
  Show();
  // Alt+R targets a disabled button, Alt+N leads to a hidden edit, and Alt+S targets a disabled
  // check box; none of them may act or move the focus.
  Dialog->RetryButton->SetEnabled(false);
  Dialog->NameEdit->Hide();
  Dialog->ShowCheck->SetEnabled(false);
  Dialog->OKButton->SetFocus();
  for (WORD Key : {WORD('R'), WORD('N'), WORD('S')})
    Press(Key, {ssAlt});
  EXPECT_EQ(Dialog->GetModalResult(), mrNone);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->OKButton);
  EXPECT_FALSE(Dialog->ShowCheck->GetChecked());
}

TEST_F(Keyboard, ArrowKeysMoveThroughARadioGroupAndCheckWhatTheyReach) {
  Show();
  std::vector<std::string> Clicks;
  // Each click records its sender's name, so the list shows which radio buttons fired and in what
  // order.
  for (TRadioButton* Radio : {Dialog->FirstRadio, Dialog->SecondRadio})
    Radio->OnClick = [&](TObject* Sender) {
      Clicks.push_back(static_cast<TComponent*>(Sender)->GetName());
    };
  // Tab reaches the group at its checked button only.
  EXPECT_TRUE(Dialog->FirstRadio->GetTabStop());
  EXPECT_FALSE(Dialog->SecondRadio->GetTabStop());
  Dialog->ShowCheck->SetFocus();
  Press(VK_TAB);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->FirstRadio);
  // Down moves the focus to SecondRadio, checks it, and fires its OnClick once; the tab stop moves
  // with the check.
  Press(VK_DOWN);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->SecondRadio);
  EXPECT_TRUE(Dialog->SecondRadio->GetChecked());
  EXPECT_FALSE(Dialog->FirstRadio->GetChecked());
  EXPECT_TRUE(Dialog->SecondRadio->GetTabStop());
  EXPECT_FALSE(Dialog->FirstRadio->GetTabStop());
  EXPECT_EQ(Clicks, std::vector<std::string>{"SecondRadio"});
  // With the tab stop now on SecondRadio, Tab leaves the group for Memo at tab order 4.
  Press(VK_TAB);
  EXPECT_EQ(Dialog->GetActiveControl(), Dialog->Memo);
}

// --- Characters ---------------------------------------------------------------------

TEST_F(Keyboard, TypedCharactersRaiseKeyPressFormFirstWithKeyPreview) {
  Show();
  Dialog->NameEdit->SetFocus();
  std::u16string Seen;
  // The form's handler tags what it sees with F, and the edit's handler with E.
  Dialog->OnKeyPress = [&](TObject* Sender, char16_t& Key) {
    EXPECT_EQ(Sender, Dialog.get());
    Seen += u'F';
    Seen += Key;
    if (Key == u'x')
      Key = 0; // swallowed
  };
  Dialog->NameEdit->OnKeyPress = [&](TObject* Sender, char16_t& Key) {
    EXPECT_EQ(Sender, Dialog->NameEdit);
    Seen += u'E';
    Seen += Key;
    if (Key == u'a')
      Key = u'b'; // changed
  };
  Press('C');
  Dialog->SetKeyPreview(true);
  Press('A');
  Press('X');
  Press('D', {ssShift});
  // The trace runs as follows. The first C comes before KeyPreview is set, so only the edit sees
  // it, giving "Ec". A gives "Fa" then "Ea", and the edit stores b. X gives "Fx", and the zeroed
  // key never reaches the edit. Shift+D gives "FDED". That makes the text "cbD".
  EXPECT_EQ(Seen, u"EcFaEaFxFDED");
  EXPECT_EQ(Dialog->NameEdit->GetText(), "cbD");
}

TEST_F(Keyboard, AFormWithoutControlsGetsTheCharactersItself) {
  TOwned<TestSupport::TResourceForm> Splash(new TestSupport::TResourceForm(nullptr));
  std::u16string Seen;
  // With no controls to focus, the form's handler gets the keys without KeyPreview. Enter and Esc
  // arrive as carriage return and escape characters.
  Splash->OnKeyPress = [&](TObject*, char16_t& Key) { Seen += Key; };
  Splash->Show();
  for (WORD Key : {WORD('Q'), WORD(VK_SPACE), WORD(VK_RETURN), WORD(VK_ESCAPE)})
    Testing::PressKey(Splash.get(), Key);
  EXPECT_EQ(Seen, u"q \r\x1b");
}

// --- Disabled forms and controls ----------------------------------------------------

TEST_F(Keyboard, ADisabledFormTakesNoKeys) {
  Show();
  int Keys = 0;
  int Shortcuts = 0;
  // KeyPreview lets the form's OnKeyDown count every key pressed in the edit.
  Dialog->SetKeyPreview(true);
  Dialog->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++Keys; };
  Dialog->OnShortCut = [&](WORD Key, TShiftState Shift, bool& Handled) {
    if (Key == 'S' && Shift == TShiftState{ssCtrl}) {
      ++Shortcuts;
      Handled = true;
    }
  };
  Dialog->NameEdit->SetFocus();
  Dialog->SetEnabled(false);
  for (WORD Key : {WORD('A'), WORD(VK_RETURN), WORD(VK_ESCAPE), WORD(VK_TAB)})
    Press(Key);
  Press('S', {ssCtrl});
  EXPECT_EQ(Keys, 0);
  EXPECT_EQ(Shortcuts, 0);
  EXPECT_EQ(Dialog->GetModalResult(), mrNone);
  EXPECT_EQ(Dialog->NameEdit->GetText(), "");
  // Enabled again, the keys go where the focus was.
  Dialog->SetEnabled(true);
  // Re-enabling gives the focus back to NameEdit.
  EXPECT_TRUE(WidgetOf(Dialog->NameEdit)->hasFocus());
  Press('A');
  Press('S', {ssCtrl});
  EXPECT_EQ(Dialog->NameEdit->GetText(), "a");
  EXPECT_EQ(Keys, 1);
  // Keys stays at 1 after Ctrl+S because the handled shortcut stops before OnKeyDown.
  EXPECT_EQ(Shortcuts, 1);
}

TEST_F(Keyboard, ADisabledFormCannotBeClosedByItsWindow) {
  Show();
  int Closes = 0;
  Dialog->OnClose = [&](TObject*, TCloseAction& Action) {
    ++Closes;
    // caNone keeps the form open after the close that is counted.
    Action = caNone;
  };
  Dialog->SetEnabled(false);
  // QWindow::close asks the window to close as the title-bar button would.
  WidgetOf(Dialog.get())->windowHandle()->close(); // the window system's close button
  EXPECT_EQ(Closes, 0);
  Dialog->SetEnabled(true);
  WidgetOf(Dialog.get())->windowHandle()->close();
  EXPECT_EQ(Closes, 1);
}

TEST_F(Keyboard, ClicksOnDisabledControlsReachNothingButTheParent) {
  Show();
  // The dialog owns the panel, so it is deleted with the dialog.
  auto* Panel = new TPanel(Dialog.get());
  Panel->SetParent(Dialog.get());
  Panel->SetBounds(200, 20, 100, 60);
  auto* Label = new TLabel(Panel);
  Label->SetParent(Panel);
  Label->SetCaption("Label on a panel");
  std::vector<std::string> Clicks;
  Label->OnClick = [&](TObject*) { Clicks.push_back("label"); };
  Panel->OnClick = [&](TObject*) { Clicks.push_back("panel"); };
  Dialog->OnClick = [&](TObject*) { Clicks.push_back("form"); };
  Dialog->RetryButton->OnClick = [&](TObject*) { Clicks.push_back("button"); };

  Testing::ClickWithMouse(Label);
  Label->SetEnabled(false);
  Testing::ClickWithMouse(Label); // a disabled graphic control: its parent's click
  Panel->SetEnabled(false);
  Testing::ClickWithMouse(Label);
  Dialog->RetryButton->SetEnabled(false);
  Testing::ClickWithMouse(Dialog->RetryButton);
  // The clicks go as follows. The enabled label takes its own click. Once disabled, its click goes
  // to the panel. With the panel disabled as well, it goes to the form. The disabled Retry button
  // passes its click to the form and sets no modal result.
  EXPECT_EQ(Clicks, (std::vector<std::string>{"label", "panel", "form", "form"}));
  EXPECT_EQ(Dialog->GetModalResult(), mrNone);
}

TEST_F(Keyboard, AFormBehindAModalFormTakesNoInput) {
  Show();
  int Keys = 0;
  Dialog->SetKeyPreview(true);
  Dialog->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++Keys; };
  int Clicks = 0;
  Dialog->RetryButton->OnClick = [&](TObject*) { ++Clicks; };
  TOwned<TestSupport::TResourceForm> Modal(new TestSupport::TResourceForm(nullptr));
  Modal->SetName("ModalForm");
  // While the modal form is up, Enter and A sent to Dialog are dropped: otherwise Enter would
  // press OK and set mrOk. A click on Retry is dropped too, leaving both counters at 0.
  Modals->Expect("ModalForm", [&](TCustomForm& Form) {
    Testing::PressKey(Dialog.get(), 'A');
    Testing::PressKey(Dialog.get(), VK_RETURN);
    Testing::ClickWithMouse(Dialog->RetryButton);
    Form.SetModalResult(mrOk);
  });
  Modal->ShowModal();
  EXPECT_EQ(Keys, 0);
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(Dialog->GetModalResult(), mrNone);
}

} // namespace
