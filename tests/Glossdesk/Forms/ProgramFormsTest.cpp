/*
 * Tests the program's own small windows. They cover the About box with its picture, labels and
 * mail link, the mail URL builder, the splash screen and when it may close, and the progress form
 * with its animation. The splash fixture raises the starting-up flag, creates a disabled main form
 * and shows the splash. The closing cases then drive it with ticks, keys and clicks, before and
 * after ClearStartingUp.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "Glossdesk/Forms/AboutGUI.h"
#include "Glossdesk/Forms/ProgressGUI.h"
#include "Glossdesk/Forms/SplashGUI.h"
#include "Glossdesk/Forms/StartUpFlag.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/Shell/ShellOpen.h"
#include "tests/Glossdesk/Forms/DialogTest.h"

using namespace ClassLib;
using namespace Glossdesk;
using TestSupport::TOwned;

namespace {

using AboutBox = DialogTest::TDialogTest;

// The form's client area takes the picture's 420 x 262, with the info panel placed right below the
// picture, adding 84 in height.
TEST_F(AboutBox, ShowsTheProgramAndSizesItselfToThePicture) {
  TOwned<TAboutForm> Form(new TAboutForm());
  EXPECT_EQ(Form->GetCaption(), "About");
  EXPECT_EQ(Form->ProductName->GetCaption(), "Glossdesk v1.04");
  EXPECT_EQ(Form->CompiledLabel->GetCaption(), "Date of production: " + GetBuildDate());
  EXPECT_EQ(Form->AuthorLabel->GetCaption(), EXPECTED_CONTACT_NAME);
  EXPECT_EQ(Form->Comments->GetCaption(), "Author:");
  ASSERT_NE(Form->AboutImage->GetPicture()->GetGraphic(), nullptr)
      << "the program's picture did not load";
  EXPECT_EQ(Form->AboutImage->GetBoundsRect(), Bounds(0, 0, 420, 262));
  EXPECT_EQ(Form->GetClientWidth(), 420);
  EXPECT_EQ(Form->GetClientHeight(), 262 + 84);
  EXPECT_EQ(Form->InfoPanel->GetTop(), 262);
}

// The contact's name stands on one line beside "Author:", inside the panel.
TEST_F(AboutBox, TheContactStandsOnOneLineBesideItsLabel) {
  TOwned<TAboutForm> Form(new TAboutForm());
  EXPECT_EQ(Form->AuthorLabel->GetHeight(), Form->Comments->GetHeight());
  // Same height as "Author:", a left edge past its right edge, and a right edge within the panel
  // together mean one line beside the label.
  EXPECT_GT(Form->AuthorLabel->GetLeft(), Form->Comments->GetLeft() + Form->Comments->GetWidth());
  EXPECT_LE(Form->AuthorLabel->GetLeft() + Form->AuthorLabel->GetWidth(),
            Form->InfoPanel->GetClientWidth());
}

TEST_F(AboutBox, EscCloses) {
  TOwned<TAboutForm> Form(new TAboutForm());
  // Modals->Expect runs the callback when AboutForm is shown modally; Escape ends it with
  // mrCancel.
  Modals->Expect("AboutForm",
                 [&](TCustomForm& Shown) { ClassLib::Testing::PressKey(&Shown, VK_ESCAPE); });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(AboutBox, TheContactStartsAMailWithTheProgramAsSubject) {
  TOwned<TAboutForm> Form(new TAboutForm());
  Form->Show();
  // The recorder takes the open request instead of the shell, so the test can read the one URL
  // that would have been opened, with spaces in the subject written as %20.
  Platform::TShellOpenRecorder Opened;
  ClassLib::Testing::ClickWithMouse(Form->AuthorLabel);
  const std::string Address = EXPECTED_CONTACT_EMAIL;
  ASSERT_EQ(Opened.GetOpened().size(), 1u);
  EXPECT_EQ(Opened.GetOpened()[0],
            "mailto:" + Address + "?subject=Glossdesk%20v1.04%20" + GetBuildDate());
  EXPECT_NE(Address.find("@example."), std::string::npos)
      << "the address lies on a reserved example domain";
}

// Blanks become %20, and +, &, =, @, #, ? and % are escaped wherever they appear, except the @
// between user and domain. Non-ASCII bytes and CR LF are escaped byte by byte.
TEST(MailUrl, EncodesWhatAMailUrlCannotHoldAsItStands) {
  struct TCase {
    std::string Address, Subject, Url;
  };
  for (const TCase& Case : std::vector<TCase>{
           {"help@example.com", "Glossdesk v1.04 2026-12-13",
            "mailto:help@example.com?subject=Glossdesk%20v1.04%202026-12-13"},
           {"a+b@example.org", "x&cc=other@example.net",
            "mailto:a%2Bb@example.org?subject=x%26cc%3Dother%40example.net"},
           {"first last@example.com", "#?%", "mailto:first%20last@example.com?subject=%23%3F%25"},
           {"x@example.com", "caf\xC3\xA9\r\n", "mailto:x@example.com?subject=caf%C3%A9%0D%0A"},
       })
    EXPECT_EQ(MakeMailUrl(Case.Address, Case.Subject), Case.Url);
}

class SplashForm : public DialogTest::TDialogTest {
protected:
  void SetUp() override {
    TDialogTest::SetUp();
    // The flag is raised before the splash is built, and the main form is created disabled so the
    // test can see the splash enable it on close.
    Glossdesk::Testing::SetStartingUp(true);
    App->CreateForm(MainForm);
    MainForm->SetEnabled(false);
    Splash.reset(new TSplashForm());
    Splash->Show();
  }
  void TearDown() override {
    // The splash is destroyed before the base fixture tears down.
    Splash.reset();
    Glossdesk::Testing::SetStartingUp(true);
    TDialogTest::TearDown();
  }

  // Raises the timer's OnTimer event directly, so a tick needs no waiting.
  void Tick() { RaiseEvent(Splash->Timer, Splash->Timer->OnTimer, Splash->Timer); }
  // The user's ways of closing it.
  void Act(const std::string& Action) {
    // Any action other than "key" or "click" is a tick.
    if (Action == "key")
      ClassLib::Testing::PressKey(Splash.get(), 'X');
    else if (Action == "click")
      ClassLib::Testing::ClickWithMouse(Splash->SplashImage);
    else
      Tick();
  }

  TForm* MainForm = nullptr;
  TOwned<TSplashForm> Splash;
};

TEST_F(SplashForm, ShowsThePictureInARaisedFrameOnTop) {
  EXPECT_EQ(Splash->GetBorderStyle(), bsNone);
  EXPECT_EQ(Splash->GetFormStyle(), fsStayOnTop);
  EXPECT_TRUE(WidgetOf(Splash.get())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_NE(Splash->SplashImage->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(Splash->SplashImage->GetBoundsRect(), Bounds(2, 2, 420, 262));
  EXPECT_EQ(Splash->SplashPanel->GetBoundsRect(), Bounds(0, 0, 424, 266));
  EXPECT_EQ(Splash->GetClientWidth(), 424);
  EXPECT_EQ(Splash->GetClientHeight(), 266);
  EXPECT_TRUE(Splash->Timer->GetEnabled());
  EXPECT_EQ(Splash->Timer->GetInterval(), 1000u);
}

// While the starting-up flag is up, a key, a click and four ticks leave the splash shown, the main
// form disabled and the timer on, and the ticks are still counted.
TEST_F(SplashForm, NothingClosesItWhileTheEditorStarts) {
  for (const char* Action : {"key", "click", "tick", "tick", "tick", "tick"})
    Act(Action);
  EXPECT_TRUE(Splash->GetVisible());
  EXPECT_FALSE(MainForm->GetEnabled());
  EXPECT_TRUE(Splash->Timer->GetEnabled());
  EXPECT_EQ(Splash->GetTicks(), 4);
}

// After the start: the ticks counted before, then the user's action or the
// timer; when it closes, the timer stops and the main window takes input.
struct TCloseCase {
  const char* Name;
  int TicksBefore;
  std::vector<std::string> Actions;
  bool Closes;
};

class SplashClosing : public SplashForm, public ::testing::WithParamInterface<TCloseCase> {};

// Ticks given before ClearStartingUp count toward closing: three during the start and one after
// close it, just as three ticks after the start do, while two do not. A key or a click closes it
// at once.
TEST_P(SplashClosing, AfterTheStart) {
  for (int I = 0; I < GetParam().TicksBefore; ++I)
    Tick();
  ClearStartingUp();
  for (const std::string& Action : GetParam().Actions)
    Act(Action);
  // Closing hides the splash, enables the main form and stops the timer, all three together.
  EXPECT_EQ(Splash->GetVisible(), !GetParam().Closes);
  EXPECT_EQ(MainForm->GetEnabled(), GetParam().Closes);
  EXPECT_EQ(Splash->Timer->GetEnabled(), !GetParam().Closes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplashClosing,
    ::testing::Values(TCloseCase{"TwoTicks", 0, {"tick", "tick"}, false},
                      TCloseCase{"TheThirdTick", 0, {"tick", "tick", "tick"}, true},
                      TCloseCase{"ATickAfterThreeDuringTheStart", 3, {"tick"}, true},
                      TCloseCase{"AKey", 0, {"key"}, true},
                      TCloseCase{"AClick", 1, {"click"}, true}),
    [](const ::testing::TestParamInfo<TCloseCase>& Info) { return std::string(Info.param.Name); });

using ProgressForm = DialogTest::TDialogTest;

TEST_F(ProgressForm, PlaysTheProgramsAnimation) {
  TOwned<TProgressForm> Form(new TProgressForm());
  EXPECT_EQ(Form->GetCaption(), "Working, please wait...");
  // No border icons means the form offers no close box.
  EXPECT_TRUE(Form->GetBorderIcons().Empty());
  EXPECT_EQ(Form->GetClientWidth(), 308);
  EXPECT_EQ(Form->GetClientHeight(), 89);
  EXPECT_EQ(Form->Animate->GetBoundsRect(), Bounds(54, 8, 203, 60));
  EXPECT_EQ(Form->Animate->GetResName(), "MATRIX_ANIMATION");
  EXPECT_EQ(Form->Animate->GetFrameCount(), 71);
  EXPECT_EQ(Form->Animate->GetStopFrame(), 26);
  EXPECT_TRUE(Form->Animate->GetActive());
}

// Neither Qt's close on the widget nor the form's Close hides the form; only Hide does.
TEST_F(ProgressForm, TheUserCannotCloseIt) {
  TOwned<TProgressForm> Form(new TProgressForm());
  Form->Show();
  WidgetOf(Form.get())->close();
  Form->Close();
  EXPECT_TRUE(Form->GetVisible());
  Form->Hide();
  EXPECT_FALSE(Form->GetVisible());
}

// A long operation holds up the message loop: the frames move on with its
// progress, wrapping after the last frame played.
TEST_F(ProgressForm, TheAnimationStepsWithTheProgressItFollows) {
  TOwned<TProgressForm> Form(new TProgressForm());
  Form->Show();
  auto Operation = std::make_unique<Progress::TProgress>();
  // Follow ties the animation to this progress, and Counter, added after it, counts each level
  // change.
  Form->Follow(*Operation);
  struct TCounter : Progress::ALevelChangedEvent {
    int Count = 0;
    void OnLevelChanged(Progress::TProgress&, std::uint32_t) override { ++Count; }
  } Counter;
  Operation->ProgressChangedHandler().Add(Counter);
  Operation->Begin(100);
  for (int I = 0; I < 100; ++I) {
    Operation->Step(1);
    // The frame is the count of changes modulo 26 plus one, so it runs from 1 to 26 and wraps:
    // after 26 changes it is back at 1, after 27 at 2.
    EXPECT_EQ(Form->Animate->GetCurrentFrame(), Counter.Count % 26 + 1) << "after step " << I;
  }
  EXPECT_GT(Counter.Count, 26) << "the frames did not wrap";
  // The progress may go first, or the form; neither leaves a dangling link.
  Operation.reset();
  // There is no assertion here or below. The test fails only if stepping, or ending either side,
  // reaches the other one after it is gone.
  Form->StepAnimation();
  auto Later = std::make_unique<Progress::TProgress>();
  Form->Follow(*Later);
  Form.reset();
  Later->Begin(10);
  Later->Step(5);
}

} // namespace
