// Forms as windows: their size limits, the states that the window system
// gives them, anchors measured at load, the active window around modal
// forms, and the order of their events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
using TestSupport::TOwned;
using TestSupport::TResourceForm;
namespace Testing = ClassLib::Testing;

namespace {

class FormWindow : public TestSupport::TFormTest {};

// --- Size limits --------------------------------------------------------------------

TEST_F(FormWindow, SizeLimitsReachTheWindowWhenSetAfterTheSize) {
  Form->Show();
  const int FrameWidth = Form->GetWidth() - Form->GetClientWidth();
  const int FrameHeight = Form->GetHeight() - Form->GetClientHeight();
  // Limits that the form's size already meets change nothing but the window.
  Form->GetConstraints()->SetMinWidth(300);
  Form->GetConstraints()->SetMinHeight(200);
  Form->GetConstraints()->SetMaxWidth(600);
  EXPECT_EQ(Form->GetClientWidth(), 400);
  QWidget* Window = WidgetOf(Form.get());
  EXPECT_EQ(Window->minimumSize(), QSize(300 - FrameWidth, 200 - FrameHeight));
  EXPECT_EQ(Window->maximumWidth(), 600 - FrameWidth);
  // The window cannot be made smaller or larger than that.
  Window->resize(100, 100);
  App->ProcessMessages();
  EXPECT_EQ(Form->GetWidth(), 300);
  EXPECT_EQ(Form->GetHeight(), 200);
  Window->resize(1000, 1000);
  App->ProcessMessages();
  EXPECT_EQ(Form->GetWidth(), 600);
  // A limit that the size does not meet changes the size at once.
  Form->GetConstraints()->SetMaxWidth(0);
  Form->GetConstraints()->SetMinWidth(700);
  EXPECT_EQ(Form->GetWidth(), 700);
  EXPECT_EQ(Window->width(), 700 - FrameWidth);
}

// --- Anchors in a form built from its resource ---------------------------------------

// A client-aligned panel, designed at 400 x 300, whose buttons are anchored
// to its right and bottom edges; the form's client area differs from the
// design (as a restored size makes it).
// --- Placement on the screen ---------------------------------------------------------

std::string BoundsText(const TRect& R) {
  return std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " + std::to_string(R.Width()) +
         " x " + std::to_string(R.Height());
}

// A form never starts larger than the work area or outside it; what fits
// stays as designed. Where the smallest size does not fit, it gives way.
TEST_F(FormWindow, AFormStartsInsideTheWorkArea) {
  struct TCase {
    const char* Name;
    TPosition Position;
    TRect Designed;
    TPoint Smallest;
    TRect WorkArea;
    TRect Shown;
  };
  const TCase Cases[] = {
      {"centred, too high",
       poScreenCenter,
       Bounds(0, 0, 777, 865),
       {650, 750},
       Bounds(0, 0, 1280, 800),
       Bounds(251, 0, 777, 800)},
      {"centred below a panel",
       poScreenCenter,
       Bounds(0, 0, 777, 865),
       {650, 750},
       Bounds(0, 30, 1280, 770),
       Bounds(251, 30, 777, 770)},
      {"centred, fits",
       poScreenCenter,
       Bounds(0, 0, 400, 300),
       {0, 0},
       Bounds(0, 0, 1280, 800),
       Bounds(440, 250, 400, 300)},
      {"too large and too small a minimum",
       poScreenCenter,
       Bounds(0, 0, 777, 865),
       {650, 750},
       Bounds(0, 0, 640, 400),
       Bounds(0, 0, 640, 400)},
      {"stored above and left",
       poDesigned,
       Bounds(-40, -25, 300, 200),
       {0, 0},
       Bounds(0, 0, 1280, 800),
       Bounds(0, 0, 300, 200)},
      {"stored below and right",
       poDesigned,
       Bounds(1200, 750, 300, 200),
       {0, 0},
       Bounds(0, 0, 1280, 800),
       Bounds(980, 600, 300, 200)},
      {"stored, fits",
       poDesigned,
       Bounds(100, 120, 300, 200),
       {0, 0},
       Bounds(0, 0, 1280, 800),
       Bounds(100, 120, 300, 200)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Screen->OverrideSize(Case.WorkArea.Right, Case.WorkArea.Bottom);
    Screen->OverrideWorkArea(Case.WorkArea);
    TOwned<TResourceForm> Shown(new TResourceForm(nullptr));
    Shown->SetPosition(Case.Position);
    Shown->GetConstraints()->SetMinWidth(Case.Smallest.X);
    Shown->GetConstraints()->SetMinHeight(Case.Smallest.Y);
    Shown->SetBoundsRect(Case.Designed);
    Shown->Show();
    EXPECT_EQ(BoundsText(Shown->GetBoundsRect()), BoundsText(Case.Shown));
    EXPECT_LE(Shown->GetConstraints()->GetMinWidth(), Case.WorkArea.Width());
    EXPECT_LE(Shown->GetConstraints()->GetMinHeight(), Case.WorkArea.Height());
  }
  Screen->ResetOverrides();
}

class TAnchoredForm : public TForm {
public:
  TAnchoredForm(TComponent* AOwner, int ClientWidth, int ClientHeight) : TForm(AOwner) {
    ReadResource([&] {
      SetName("AnchoredForm");
      SetClientWidth(ClientWidth);
      SetClientHeight(ClientHeight);
      Panel = new TPanel(this);
      Panel->SetName("Panel");
      Panel->SetParent(this);
      Panel->SetBounds(0, 0, 400, 300);
      Panel->SetAlign(alClient);
      OKButton = new TButton(this);
      OKButton->SetName("OKButton");
      OKButton->SetParent(Panel);
      OKButton->SetBounds(240, 268, 75, 25);
      OKButton->SetAnchors({akRight, akBottom});
      Memo = new TPanel(this);
      Memo->SetName("Memo");
      Memo->SetParent(Panel);
      Memo->SetBounds(8, 8, 384, 250);
      Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
    });
  }
  TPanel* Panel = nullptr;
  TButton* OKButton = nullptr;
  TPanel* Memo = nullptr;
};

TEST_F(FormWindow, AStayOnTopFormKeepsItsWindowAboveTheOthersWhateverItsBorder) {
  EXPECT_EQ(Form->GetFormStyle(), fsNormal);
  EXPECT_FALSE(WidgetOf(Form.get())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  Form->Show();
  Form->SetFormStyle(fsStayOnTop);
  EXPECT_TRUE(WidgetOf(Form.get())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(Form->GetVisible());
  Form->SetBorderStyle(bsNone);
  EXPECT_TRUE(WidgetOf(Form.get())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  Form->SetFormStyle(fsNormal);
  EXPECT_FALSE(WidgetOf(Form.get())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The title bar that a form asks the window system for follows its border
// style and its border icons: a dialog's has the close button alone (the
// help button where it has that icon), whatever other icons it has; a single
// or sizeable border has a minimise and a maximise button where it has
// those icons beside its system menu; no system menu, no close button; and
// a form without a border has no title bar.
TEST_F(FormWindow, TheTitleBarHasTheButtonsOfTheBorderStyleAndIcons) {
  const TBorderIcons AllIcons = {biSystemMenu, biMinimize, biMaximize};
  const struct {
    const char* Name;
    TFormBorderStyle Style;
    TBorderIcons Icons;
    Qt::WindowType Type;
    std::vector<Qt::WindowType> Buttons;
  } Cases[] = {
      {"dialog", bsDialog, {biSystemMenu}, Qt::Dialog, {Qt::WindowCloseButtonHint}},
      {"dialog with every icon", bsDialog, AllIcons, Qt::Dialog, {Qt::WindowCloseButtonHint}},
      {"dialog with help",
       bsDialog,
       {biSystemMenu, biHelp},
       Qt::Dialog,
       {Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint}},
      {"dialog without icons", bsDialog, {}, Qt::Dialog, {}},
      {"single", bsSingle, {biSystemMenu}, Qt::Window, {Qt::WindowCloseButtonHint}},
      {"single with every icon",
       bsSingle,
       AllIcons,
       Qt::Window,
       {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint}},
      {"sizeable with every icon",
       bsSizeable,
       AllIcons,
       Qt::Window,
       {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint}},
      {"sizeable minimisable",
       bsSizeable,
       {biSystemMenu, biMinimize},
       Qt::Window,
       {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint}},
      {"sizeable without its system menu", bsSizeable, {biMinimize, biMaximize}, Qt::Window, {}},
      {"tool window", bsToolWindow, {biSystemMenu}, Qt::Tool, {Qt::WindowCloseButtonHint}},
  };
  const Qt::WindowType AnyButton[] = {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint,
                                      Qt::WindowContextHelpButtonHint};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TResourceForm> Shown(new TResourceForm(nullptr));
    Shown->SetBorderStyle(Case.Style);
    Shown->SetBorderIcons(Case.Icons);
    Shown->Show();
    const Qt::WindowFlags Flags = WidgetOf(Shown.get())->windowFlags();
    EXPECT_EQ(Flags & Qt::WindowType_Mask, Case.Type);
    EXPECT_TRUE(Flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(Flags.testFlag(Qt::FramelessWindowHint));
    for (const Qt::WindowType Button : AnyButton)
      EXPECT_EQ(Flags.testFlag(Button),
                std::find(Case.Buttons.begin(), Case.Buttons.end(), Button) != Case.Buttons.end())
          << "button flag " << std::hex << Button;
  }
  TOwned<TResourceForm> Borderless(new TResourceForm(nullptr));
  Borderless->SetBorderStyle(bsNone);
  Borderless->Show();
  EXPECT_TRUE(WidgetOf(Borderless.get())->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// A state that the window system gives a form although the form offers no
// button for it is undone once the event is handled: a form without a
// minimise button is never left minimised (it would hide the program's
// window for good), nor one of a fixed size without a maximise button left
// maximised. A form with the button keeps the state, and so does a state
// that the program sets itself.
TEST_F(FormWindow, AStateTheFormOffersNoButtonForIsUndone) {
  const TBorderIcons AllIcons = {biSystemMenu, biMinimize, biMaximize};
  const struct {
    const char* Name;
    TFormBorderStyle Style;
    TBorderIcons Icons;
    TWindowState Given;
    bool ByTheProgram;
    TWindowState Kept;
  } Cases[] = {
      {"dialog minimised", bsDialog, {biSystemMenu}, wsMinimized, false, wsNormal},
      {"dialog maximised", bsDialog, {biSystemMenu}, wsMaximized, false, wsNormal},
      {"dialog without icons minimised", bsDialog, {}, wsMinimized, false, wsNormal},
      {"sizeable form without buttons minimised",
       bsSizeable,
       {biSystemMenu},
       wsMinimized,
       false,
       wsNormal},
      {"sizeable form without buttons maximised",
       bsSizeable,
       {biSystemMenu},
       wsMaximized,
       false,
       wsMaximized},
      {"window without its system menu minimised",
       bsSizeable,
       {biMinimize},
       wsMinimized,
       false,
       wsNormal},
      {"window minimised", bsSizeable, AllIcons, wsMinimized, false, wsMinimized},
      {"fixed window maximised", bsSingle, AllIcons, wsMaximized, false, wsMaximized},
      {"dialog minimised by the program", bsDialog, {biSystemMenu}, wsMinimized, true, wsMinimized},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TResourceForm> Shown(new TResourceForm(nullptr));
    Shown->SetBorderStyle(Case.Style);
    Shown->SetBorderIcons(Case.Icons);
    Shown->SetBounds(20, 20, 300, 200);
    Shown->Show();
    QWidget* Window = WidgetOf(Shown.get());
    if (Case.ByTheProgram)
      Shown->SetWindowState(Case.Given);
    else
      Window->setWindowState(Case.Given == wsMinimized ? Qt::WindowMinimized : Qt::WindowMaximized);
    App->ProcessMessages();
    App->ProcessMessages();
    EXPECT_EQ(Shown->GetWindowState(), Case.Kept);
    EXPECT_EQ(Window->windowState() == Qt::WindowNoState, Case.Kept == wsNormal);
    EXPECT_TRUE(Window->isVisible());
  }
}

TEST_F(FormWindow, AnchorsAreMeasuredOnceTheFormIsLoadedAndAligned) {
  struct TCase {
    int ClientWidth;
    int ClientHeight;
  };
  for (const TCase& Case : {TCase{400, 300}, TCase{500, 360}, TCase{300, 250}}) {
    SCOPED_TRACE(std::to_string(Case.ClientWidth) + " x " + std::to_string(Case.ClientHeight));
    TOwned<TAnchoredForm> Anchored(new TAnchoredForm(nullptr, Case.ClientWidth, Case.ClientHeight));
    // Loaded: the panel fills the form and the children stand as designed.
    EXPECT_EQ(Anchored->Panel->GetBoundsRect(), Bounds(0, 0, Case.ClientWidth, Case.ClientHeight));
    EXPECT_EQ(Anchored->OKButton->GetBoundsRect(), Bounds(240, 268, 75, 25));
    EXPECT_EQ(Anchored->Memo->GetBoundsRect(), Bounds(8, 8, 384, 250));
    // From then on they keep their distances to the edges.
    Anchored->SetClientWidth(Case.ClientWidth + 100);
    Anchored->SetClientHeight(Case.ClientHeight + 50);
    EXPECT_EQ(Anchored->OKButton->GetBoundsRect(), Bounds(340, 318, 75, 25));
    EXPECT_EQ(Anchored->Memo->GetBoundsRect(), Bounds(8, 8, 484, 300));
  }
}

// --- Modal forms --------------------------------------------------------------------

class ModalForms : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    App->CreateForm(Main);
    Main->SetName("MainForm");
    Edit = new TEdit(Main);
    Edit->SetParent(Main);
    Main->Show();
    Edit->SetFocus();
    App->ProcessMessages();
    Dialog.reset(new TResourceForm(nullptr));
    Dialog->SetName("Dialog");
  }
  void TearDown() override {
    Dialog.reset();
    TGuiTest::TearDown();
  }

  TResourceForm* Main = nullptr;
  TEdit* Edit = nullptr;
  TOwned<TResourceForm> Dialog;
};

TEST_F(ModalForms, AModalFormStandsAboveTheActiveWindowWhichIsActiveAgainAfterIt) {
  ASSERT_TRUE(Main->GetActive());
  const QWindow* Owner = nullptr;
  Modals->Expect("Dialog", [&](TCustomForm& Form) {
    Owner = WidgetOf(&Form)->windowHandle()->transientParent();
    EXPECT_EQ(Screen->GetActiveForm(), &Form);
    Form.SetModalResult(mrOk);
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_EQ(Owner, WidgetOf(Main)->windowHandle());
  App->ProcessMessages();
  // The keyboard goes where it went before.
  EXPECT_EQ(Screen->GetActiveForm(), Main);
  EXPECT_TRUE(Main->GetActive());
  EXPECT_EQ(QApplication::activeWindow(), WidgetOf(Main));
  EXPECT_TRUE(WidgetOf(Edit)->hasFocus());
  Testing::PressKey(Main, 'A');
  EXPECT_EQ(Edit->GetText(), "a");
  // Ended, the form belongs to no window any more.
  EXPECT_EQ(WidgetOf(Dialog.get())->windowHandle()->transientParent(), nullptr);
}

TEST_F(ModalForms, AModalResultSetWhileShowingDoesNotEndTheForm) {
  Dialog->OnShow = [&](TObject*) { Dialog->SetModalResult(mrOk); };
  bool ShownModal = false;
  Modals->Expect("Dialog", [&](TCustomForm& Form) {
    ShownModal = Form.GetVisible() && Form.GetModalResult() == mrNone;
    Form.SetModalResult(mrRetry);
  });
  EXPECT_EQ(Dialog->ShowModal(), mrRetry);
  EXPECT_TRUE(ShownModal);
}

TEST_F(ModalForms, ClosingWithTheFreeActionHidesTheFormFirst) {
  TResourceForm* Released = nullptr;
  App->CreateForm(Released);
  std::vector<std::string> Events;
  Released->OnHide = [&](TObject*) { Events.push_back("hide"); };
  Released->OnClose = [&](TObject*, TCloseAction& Action) {
    Events.push_back("close");
    Action = caFree;
  };
  Released->Show();
  Released->Close();
  EXPECT_EQ(Events, (std::vector<std::string>{"close", "hide"}));
  EXPECT_FALSE(WidgetOf(Released)->isVisible());
  App->ProcessMessages();
  EXPECT_EQ(App->GetComponentCount(), 1); // freed; the main form is left
}

} // namespace
