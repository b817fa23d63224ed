/*
 * Tests TAnimate against animations registered by name from bitmap frames. The fixture registers
 * three single-colour frames, red, green and blue, under TEST_ANIMATION, puts a 40 by 30 control
 * on a shown form, and unregisters the name in TearDown. Centre grabs the control and reads its
 * middle pixel, which tells which frame is shown. RunUntil drives the application's loop until a
 * condition holds, with a two-second guard. The tests cover the play range, repetitions with their
 * start and stop events, stepping, waiting while hidden, exact pixels and an unknown name.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/IdleStretch.h"

using namespace ClassLib;

namespace {

// An animation of three frames of one colour each, 10 ms apiece.
class Animations : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    std::vector<TBitmap> Frames(3);
    const QColor Colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<const TGraphic*> Pointers;
    for (int I = 0; I < 3; ++I) {
      // Each frame is filled with one colour, so a single pixel is enough to tell the frames
      // apart.
      QImage Picture(20, 10, QImage::Format_RGB32);
      Picture.fill(Colours[I]);
      Frames[static_cast<std::size_t>(I)].SetImage(Picture);
      Pointers.push_back(&Frames[static_cast<std::size_t>(I)]);
    }
    RegisterAnimation("TEST_ANIMATION", Pointers, 10000);
    Animate = new TAnimate(Form.get());
    Animate->SetParent(Form.get());
    Animate->SetBounds(0, 0, 40, 30);
    Form->Show();
  }
  void TearDown() override {
    UnregisterAnimation("TEST_ANIMATION");
    TFormTest::TearDown();
  }
  // The point (20, 15) is the middle of the control's 40 by 30 bounds set in SetUp.
  QColor Centre() const { return WidgetOf(Animate)->grab().toImage().pixelColor(20, 15); }
  // Runs the loop until Done or two seconds have gone.
  template <class F> void RunUntil(F Done) {
    // The single-shot timer stops after two seconds, which ends the loop even if Done never holds;
    // its firing also wakes HandleMessage, which would otherwise wait for an event.
    QTimer Guard;
    Guard.setSingleShot(true);
    Guard.start(2000);
    while (!Done() && Guard.isActive())
      App->HandleMessage();
  }
  TAnimate* Animate = nullptr;
};

TEST_F(Animations, PlayTheirFramesBetweenStartAndStopOverAndOver) {
  Animate->SetResName("TEST_ANIMATION");
  // Frames are numbered from 1, and the stop frame starts at the frame count, 3; before playing,
  // frame 1 (red) is shown.
  EXPECT_EQ(Animate->GetFrameCount(), 3);
  EXPECT_EQ(Animate->GetStopFrame(), 3);
  EXPECT_EQ(Centre(), QColor(Qt::red));
  Animate->SetStopFrame(2);
  std::vector<int> Shown;
  Animate->SetActive(true);
  RunUntil([&] {
    // A frame is recorded only when it differs from the last one recorded, so several samples of
    // the same frame count once; with the stop frame at 2 the expected run is 1, 2, 1, 2, 1.
    if (Shown.empty() || Shown.back() != Animate->GetCurrentFrame())
      Shown.push_back(Animate->GetCurrentFrame());
    return Shown.size() >= 5;
  });
  EXPECT_EQ(Shown, (std::vector<int>{1, 2, 1, 2, 1}));
  // Seeking stops the play and shows the frame sought, here frame 3, blue.
  Animate->Seek(3);
  EXPECT_FALSE(Animate->GetActive());
  EXPECT_EQ(Centre(), QColor(Qt::blue));
}

TEST_F(Animations, StopAfterTheirRepetitionsAndTellSo) {
  Animate->SetResName("TEST_ANIMATION");
  std::vector<std::string> Events;
  Animate->OnStart = [&](TObject*) { Events.push_back("start"); };
  Animate->OnStop = [&](TObject*) { Events.push_back("stop"); };
  // Frames 2 to 3 with a repetition count of 2: the control stops by itself on frame 3, having
  // raised OnStart once and OnStop once.
  Animate->Play(2, 3, 2);
  RunUntil([&] { return !Animate->GetActive(); });
  EXPECT_EQ(Events, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(Animate->GetCurrentFrame(), 3);
}

TEST_F(Animations, StepFrameMovesOnAtOnceButOnlyWhilePlaying) {
  Animate->SetResName("TEST_ANIMATION");
  // While not playing, a step leaves the control on frame 1; the message is what a failure
  // reports.
  Animate->StepFrame();
  EXPECT_EQ(Animate->GetCurrentFrame(), 1) << "moved while not playing";
  Animate->SetActive(true);
  Animate->StepFrame();
  EXPECT_EQ(Animate->GetCurrentFrame(), 2);
  EXPECT_EQ(Centre(), QColor(Qt::green));
  // From frame 2, two steps go to 3 and then back round to 1, and the play goes on.
  Animate->StepFrame();
  Animate->StepFrame();
  EXPECT_EQ(Animate->GetCurrentFrame(), 1) << "after the last frame comes the first";
  EXPECT_TRUE(Animate->GetActive());
}

TEST_F(Animations, WaitOnTheirFrameWithoutATimerWhileHidden) {
  Animate->SetResName("TEST_ANIMATION");
  Form->Hide();
  Animate->SetActive(true);
  // With the form hidden, a 100 ms stretch of the loop sees no timer event and the frame stays 1,
  // though the control is active.
  TestSupport::TIdleStretchCount Counted = TestSupport::RunIdleStretch(*App, 100);
  EXPECT_EQ(Counted.TimerEvents, 0);
  EXPECT_EQ(Animate->GetCurrentFrame(), 1);
  EXPECT_TRUE(Animate->GetActive());
  Form->Show();
  RunUntil([&] { return Animate->GetCurrentFrame() == 3; });
  EXPECT_EQ(Animate->GetCurrentFrame(), 3) << "shown, it plays";
  // The control alone hidden stops it too.
  Animate->SetVisible(false);
  // The frame at the moment the control is hidden, to show that it does not move until the control
  // is visible again.
  const int Frame = Animate->GetCurrentFrame();
  Counted = TestSupport::RunIdleStretch(*App, 100);
  EXPECT_EQ(Counted.TimerEvents, 0);
  EXPECT_EQ(Animate->GetCurrentFrame(), Frame);
  Animate->SetVisible(true);
  RunUntil([&] { return Animate->GetCurrentFrame() != Frame; });
  EXPECT_NE(Animate->GetCurrentFrame(), Frame);
}

// Frames are kept in less memory where they have few colours; what is shown
// stays the frame's pixels exactly, whether it has a few colours or more
// than a palette holds.
TEST_F(Animations, ShowTheirFramesPixelForPixel) {
  QImage Many(20, 20, QImage::Format_RGB32);
  QImage Few(20, 20, QImage::Format_RGB32);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X) {
      // Red and green alone differ for each of the 400 pixels, so this frame has 400 colours, more
      // than a 256-entry palette holds.
      Many.setPixel(X, Y, qRgb(X * 12, Y * 12, (X * 7 + Y * 5) % 256));
      // Only three colours: (0, 90, 0), (10, 250, 40) and (10, 250, 41); the last two differ by
      // one in blue, so any approximation of them would show in the comparison.
      Few.setPixel(X, Y, (X + Y) % 3 == 0 ? qRgb(0, 90, 0) : qRgb(10, 250, 40 + X % 2));
    }
  std::vector<TBitmap> Frames(2);
  Frames[0].SetImage(Many);
  Frames[1].SetImage(Few);
  RegisterAnimation("PIXEL_ANIMATION", {&Frames[0], &Frames[1]}, 10000);
  Animate->SetBounds(0, 0, 20, 20);
  Animate->SetResName("PIXEL_ANIMATION");
  // The name is unregistered right after loading, and the seeks below still expect both frames, so
  // the control must show what it loaded without the registration.
  UnregisterAnimation("PIXEL_ANIMATION");
  const QImage* Expected[] = {&Many, &Few};
  for (int Frame = 1; Frame <= 2; ++Frame) {
    Animate->Seek(Frame);
    // The grab is converted to RGB32, the format of the source images, so QImage equality compares
    // pixels; the control is 20 by 20, the frames' size.
    const QImage Shown = WidgetOf(Animate)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Shown, *Expected[Frame - 1]) << "frame " << Frame;
  }
}

TEST_F(Animations, AnUnknownResourceIsRefused) {
  EXPECT_THROW(Animate->SetResName("NO_SUCH_ANIMATION"), EInvalidOperation);
  // With no animation loaded, starting the play throws as well, and the frame count stays 0.
  EXPECT_THROW(Animate->SetActive(true), EInvalidOperation) << "nothing to play";
  EXPECT_EQ(Animate->GetFrameCount(), 0);
}

} // namespace
