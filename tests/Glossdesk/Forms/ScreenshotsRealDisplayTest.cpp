// Screenshots on a real X server (Xvfb): the image commands by their keys,
// and the highlight rectangle drawn with the server's mouse or keys and seen
// on the screen. Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/JpegDecoder_p.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/MainWindowOnScreen.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/Programs.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/Results.h"
#include "tests/support/ServerRecord.h"
// Last: Xlib's names are macros.
#include "tests/support/ServerCursor.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

class ScreenshotsOnARealDisplay : public TMainWindowOnScreen<TProjectTreeTest> {
protected:
  using TMainWindowOnScreen::TMainWindowOnScreen;
  void SetUp() override {
    TMainWindowOnScreen::SetUp();
    if (!Ready())
      return;
    OpenTreeProject();
  }
  // Gives the first form a 150 x 120 screenshot and shows its page; the
  // screenshot's paint box once it is in sight, else null.
  TPaintBox* ShowFormScreenshot() {
    Translation::TImageListPointer List = Project()->GetForm(0)->GetImageList();
    Project()->GetForm(0)->SetImage(
        TestSupport::ValueOr(List->Add(FileUtils::TFileName(Jpeg("form", 150, 120))), 0));
    Select(At({0, 0}));
    TPaintBox* Box = Window->FormPB;
    const bool Shown = WaitFor(
        [&] { return WidgetOf(Box)->isVisible() && !WidgetOf(Box)->visibleRegion().isEmpty(); });
    EXPECT_TRUE(Shown && WidgetOf(Box)->visibleRegion().contains(QPoint(100, 60)))
        << "the screenshot is out of sight";
    return Shown && WidgetOf(Box)->visibleRegion().contains(QPoint(100, 60)) ? Box : nullptr;
  }
  std::string Jpeg(const std::string& Name, int Width, int Height) {
    const std::string Path = Files + "/" + Name + ".jpg";
    TestSupport::WriteWholeFile(Path, TestSupport::EncodeJpeg(Width, Height, {false, true, 95, 0}));
    return Path;
  }
  // Whether the screen shows pure red at (X, Y) of Control, give or take a
  // pixel across.
  bool RedOnScreen(TControl* Control, int X, int Y) {
    const QPoint At = WidgetOf(Control)->mapToGlobal(QPoint(X - 1, Y));
    const QImage Shot =
        QGuiApplication::primaryScreen()->grabWindow(0, At.x(), At.y(), 3, 1).toImage();
    for (int Index = 0; Index < 3; ++Index)
      if (Shot.pixelColor(Index, 0) == QColor(255, 0, 0))
        return true;
    return false;
  }
  QColor OnScreen(QWidget* Widget, int X, int Y) {
    const QPoint At = Widget->mapToGlobal(QPoint(X, Y));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, At.x(), At.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
  }
  // Whether the screen shows the mark of the keys' point at (X, Y) of
  // Control: white arms lined with black right of and below it.
  bool MarkOnScreen(TControl* Control, int X, int Y) {
    QWidget* Widget = WidgetOf(Control);
    const QColor White(255, 255, 255), Black(0, 0, 0);
    return OnScreen(Widget, X + 5, Y) == White && OnScreen(Widget, X + 5, Y + 1) == Black &&
           OnScreen(Widget, X, Y + 5) == White && OnScreen(Widget, X + 1, Y + 5) == Black;
  }
  // Whether the screen shows the highlight colour just inside the border of
  // the scroll box, where its focus shows.
  bool FocusBandOnScreen(TScrollBox* Box) {
    auto* Area = static_cast<QScrollArea*>(WidgetOf(Box));
    return OnScreen(Area, Area->frameWidth(), Area->height() / 2) ==
           Area->palette().color(QPalette::Highlight);
  }
  std::vector<int> FormRect() {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    Project()->GetForm(0)->GetImageRect(Left, Top, Right, Bottom);
    return {Left, Top, Right, Bottom};
  }
};

TEST_F(ScreenshotsOnARealDisplay, CtrlIAddsCtrlShiftRReplacesAndCtrlDelDeletesOnTheImagesNode) {
  Select(At({0, 0, 0}));
  Window->ProjectView->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  Dialogs().Expect("Select image file", {Jpeg("shot", 20, 10)});
  Type({"ctrl+i"});
  ASSERT_TRUE(WaitFor([&] { return Window->ImageListLB->GetItems()->GetCount() == 1; }))
      << "Ctrl+I added nothing";
  EXPECT_EQ(Window->ImageLabelEdit->GetText(), "shot");
  EXPECT_EQ(Project()->GetForm(0)->GetImageList()->Count(), 1);
  Boxes->Expect("Replace Image", "Are you sure you want to replace the image 'shot'?",
                Utils::IDYES);
  Dialogs().Expect("Select image file", {Jpeg("wider", 60, 10)});
  Type({"ctrl+shift+r"});
  ASSERT_TRUE(WaitFor([&] { return Window->ImageListImage->GetPicture()->GetWidth() == 60; }))
      << "Ctrl+Shift+R replaced nothing";
  Boxes->Expect("Delete Image", "Are you sure you want to delete the image 'shot'?", Utils::IDYES);
  Type({"ctrl+Delete"});
  ASSERT_TRUE(WaitFor([&] { return Window->ImageListLB->GetItems()->GetCount() == 0; }))
      << "Ctrl+Del deleted nothing";
  EXPECT_EQ(Project()->GetForm(0)->GetImageList()->Count(), 0);
}

TEST_F(ScreenshotsOnARealDisplay, TheMouseDrawsTheFrameThatTheScreenShows) {
  TPaintBox* Box = ShowFormScreenshot();
  ASSERT_NE(Box, nullptr);
  Mouse(Box, 10, 30, {"click", "1"});
  ASSERT_TRUE(WaitFor([&] {
    return FormRect() == std::vector<int>{10, 30, 90, 50};
  })) << "the click set nothing";
  EXPECT_TRUE(WaitFor([&] { return RedOnScreen(Box, 10, 40); })) << "no frame on the screen";
  EXPECT_FALSE(RedOnScreen(Box, 50, 40)) << "the frame is no filled box";
  Mouse(Box, 60, 45, {"click", "3"});
  ASSERT_TRUE(WaitFor([&] { return FormRect() == std::vector<int>{10, 30, 62, 47}; }));
  EXPECT_TRUE(WaitFor([&] { return RedOnScreen(Box, 62, 40); }));
  Mouse(Box, 20, 20, {"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
  ASSERT_TRUE(WaitFor([&] { return !Project()->GetForm(0)->HasImageRect(); }))
      << "Ctrl+click kept the frame";
  EXPECT_TRUE(WaitFor([&] { return !RedOnScreen(Box, 10, 40); }));
}

TEST_F(ScreenshotsOnARealDisplay, TabReachesTheScreenshotAndItsKeysDrawTheFrameThatTheScreenShows) {
  TPaintBox* Box = ShowFormScreenshot();
  ASSERT_NE(Box, nullptr);
  Window->FormImageCB->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return WidgetOf(Window->FormImageCB)->hasFocus(); }));
  EXPECT_FALSE(FocusBandOnScreen(Window->FormImageSB));
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Window->FormImageSB->Focused(); }))
      << "Tab passed the screenshot by";
  EXPECT_TRUE(WaitFor([&] { return FocusBandOnScreen(Window->FormImageSB); }))
      << "the focus does not show";
  EXPECT_TRUE(WaitFor([&] { return MarkOnScreen(Box, 0, 0); })) << "no mark of the point";
  Type({"shift+Right", "shift+Down", "shift+Down", "shift+Down"});
  EXPECT_TRUE(WaitFor([&] { return MarkOnScreen(Box, 10, 30); }))
      << "the mark did not follow the arrows";
  EXPECT_FALSE(Project()->GetForm(0)->HasImageRect());
  Type({"Return"});
  ASSERT_TRUE(WaitFor([&] {
    return FormRect() == std::vector<int>{10, 30, 90, 50};
  })) << "Enter set nothing";
  EXPECT_TRUE(WaitFor([&] { return RedOnScreen(Box, 10, 40) && RedOnScreen(Box, 90, 40); }))
      << "no frame";
  EXPECT_FALSE(RedOnScreen(Box, 50, 40)) << "the frame is no filled box";
  std::vector<std::string> ToBottomRight(5, "shift+Right");
  ToBottomRight.insert(ToBottomRight.end(), 10, "Down");
  Type(ToBottomRight);
  EXPECT_TRUE(WaitFor([&] { return MarkOnScreen(Box, 60, 40); }));
  Type({"shift+Return"});
  ASSERT_TRUE(WaitFor([&] {
    return FormRect() == std::vector<int>{10, 30, 62, 42};
  })) << "Shift+Enter set nothing";
  EXPECT_TRUE(WaitFor([&] { return RedOnScreen(Box, 62, 34); })) << "the frame lies over the mark";
  EXPECT_FALSE(RedOnScreen(Box, 90, 40)) << "the old right edge stayed";
  Type({"ctrl+Return"});
  ASSERT_TRUE(WaitFor([&] { return !Project()->GetForm(0)->HasImageRect(); }))
      << "Ctrl+Enter kept the frame";
  EXPECT_TRUE(WaitFor([&] { return !RedOnScreen(Box, 10, 40); }));
  EXPECT_TRUE(Window->FormImageSB->Focused());
}

// The key that selects a form whose screenshot is a large progressive
// picture, every scan of which is read before the page shows: the X server
// shows the hourglass from the key's handling until the picture is read,
// without a break, and the arrow once the page is shown.
TEST_F(ScreenshotsOnARealDisplay, TheServerShowsTheHourglassWhileAKeyShowsAProgressiveScreenshot) {
  TestSupport::TServerCursor Server(MServer.GetDisplay());
  ASSERT_TRUE(Server.IsOpen()) << "no connection to the X server that reads its cursor";
  const std::string Path = Files + "/progressive.jpg";
  TestSupport::WriteWholeFile(Path, TestSupport::EncodeJpeg(4096, 2048, {.Progressive = true}));
  Translation::TFormPointer Form = Project()->GetForm(1);
  Form->SetImage(TestSupport::ValueOr(Form->GetImageList()->Add(FileUtils::TFileName(Path)), 0));
  At({0, 0})->Collapse(false);
  Select(At({0, 0}));
  Window->ProjectView->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  const QPoint Middle = WidgetOf(Window)->mapToGlobal(WidgetOf(Window)->rect().center());
  Server.MovePointer(Middle.x(), Middle.y());
  const TestSupport::TCursorShapes Shapes = TestSupport::SettledShapes(
      Server, [&](const std::function<bool()>& Done) { return WaitFor(Done); });
  ASSERT_TRUE(Shapes.Arrow && !Shapes.Hourglass.empty()) << "no cursor read";
  // While libjpeg holds the coefficients, every scan being read.
  TestSupport::TCursorWatch Watch(MServer.GetDisplay(),
                                  [] { return Jpeg::Testing::MappedLargeBytes() > 0; });
  Type({"Down"});
  ASSERT_TRUE(WaitFor([&] {
    return Window->ProjectView->GetSelected() == At({0, 1}) &&
           WidgetOf(Window->FormPB)->isVisible() && Testing::DecodedJpegBytes() > 0;
  })) << "the screenshot was not shown";
  const std::vector<TestSupport::TCursorSample> Seen = Watch.Stop();
  EXPECT_TRUE(TestSupport::HourglassThroughout(Shapes, Seen));
  EXPECT_TRUE(WaitFor([&] { return Server.Read() == Shapes.Arrow; })) << "the hourglass stays";
}

// Keys that walk the tree make the program wait for the X server (a round
// trip: a request that the server answers, which costs a network's way there
// and back where the display is another machine's) only where a page's work
// is long enough for the hourglass to be put on the screen first: at no move
// between nodes, and before a large progressive screenshot is read. Qt's own
// looks at where the pointer is, as it paints the tree and shows or hides
// controls under the pointer, are not the program's.
TEST_F(ScreenshotsOnARealDisplay, AMoveInTheTreeWaitsForTheServerOnlyBeforeLongWork) {
  const std::string Path = Files + "/progressive.jpg";
  TestSupport::WriteWholeFile(Path, TestSupport::EncodeJpeg(4096, 2048, {.Progressive = true}));
  Translation::TFormPointer Form = Project()->GetForm(1);
  Form->SetImage(TestSupport::ValueOr(Form->GetImageList()->Add(FileUtils::TFileName(Path)), 0));
  Tree()->FullExpand();
  Select(Root());
  Window->ProjectView->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  // The first key typed at the server has Qt ask about the keyboard that
  // types it.
  Type({"Down"});
  ASSERT_TRUE(WaitFor([&] { return Tree()->GetSelected() != Root(); }));
  const auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(X11, nullptr);
  TestSupport::TServerRecord Record(MServer.GetDisplay(),
                                    static_cast<std::uint32_t>(WidgetOf(Window)->winId()));
  ASSERT_TRUE(Record.IsRecording()) << "the X server does not record its clients (RECORD)";
  const auto RoundTrips = [&] {
    const auto Requests = Record.Take(X11->connection());
    EXPECT_TRUE(Requests) << "the record did not come through";
    return Requests ? std::ranges::count_if(*Requests,
                                            [](const TestSupport::TRecordedRequest& Request) {
                                              return Request.Answered &&
                                                     Request.Major != XCB_QUERY_POINTER;
                                            })
                    : -1;
  };
  RoundTrips();
  TTreeNode* const Long = At({0, 1});
  int Moves = 0;
  for (TTreeNode* Last = Tree()->GetSelected(); Last != Long && Moves < 30; ++Moves) {
    Type({"Down"});
    ASSERT_TRUE(WaitFor([&] { return Tree()->GetSelected() != Last; }));
    Last = Tree()->GetSelected();
    if (Last == Long) {
      ASSERT_TRUE(WaitFor([&] { return Testing::DecodedJpegBytes() > 0; }))
          << "the screenshot was not shown";
    }
    EXPECT_EQ(RoundTrips(), Last == Long ? 1 : 0) << "at the move to " << Last->GetText();
  }
  EXPECT_EQ(Tree()->GetSelected(), Long) << "the walk did not reach the screenshot's form";
}

// At the screen's scale (Qt's factor), on a screen large enough for the
// page at scale 2, with screenshots stored in one scan or progressive.
class ScreenshotTilesOnARealDisplay
    : public ScreenshotsOnARealDisplay,
      public ::testing::WithParamInterface<std::tuple<const char*, bool>> {
protected:
  ScreenshotTilesOnARealDisplay() : ScreenshotsOnARealDisplay("1600x1200x24") {}
  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", std::get<0>(GetParam())};
  static double Scale() { return std::stod(std::get<0>(GetParam())); }
  static TestSupport::TJpegOptions Stored(TestSupport::TJpegOptions Options) {
    Options.Progressive = std::get<1>(GetParam());
    return Options;
  }
};

// A screenshot larger than the tiles that it is decoded in (256 pixels a
// side), the frame drawn on it with the server's mouse across a corner of
// four tiles, then the keys' cross moved below it across a tile's edge: the
// screen shows the frame and the cross on the pixels that they name and the
// picture's own pixels around them.
TEST_P(ScreenshotTilesOnARealDisplay, TheScreenShowsTheFrameAndTheCrossOnThePixelsThatTheyName) {
  if (!Ready())
    return;
  const std::string Path = Files + "/tiles.jpg";
  const std::string Bytes = TestSupport::EncodeJpeg(700, 600, Stored({.Detailed = true}));
  TestSupport::WriteWholeFile(Path, Bytes);
  Translation::TImageListPointer List = Project()->GetForm(0)->GetImageList();
  Project()->GetForm(0)->SetImage(TestSupport::ValueOr(List->Add(FileUtils::TFileName(Path)), 0));
  TJPEGImage Picture;
  Picture.LoadFromBytes(Bytes.data(), Bytes.size());
  const QImage Pixels = Picture.GetImage();
  Select(At({0, 0}));
  TPaintBox* Box = Window->FormPB;
  Window->FormImageSB->ScrollInView(Rect(230, 230, 300, 300));
  ASSERT_TRUE(WaitFor([&] {
    return WidgetOf(Box)->isVisible() &&
           WidgetOf(Box)->visibleRegion().contains(QRect(240, 240, 50, 50));
  })) << "the tiles' corner is out of sight";
  Mouse(Box, 250, 250, {"click", "1"});
  ASSERT_TRUE(WaitFor([&] {
    return FormRect() == std::vector<int>{250, 250, 330, 270};
  })) << "the click set nothing";
  const QColor Red(255, 0, 0);
  struct TSpot {
    int X, Y;
    QColor Expected; // invalid: the picture's own
  };
  const auto ExpectOnScreen = [&](std::span<const TSpot> Spots) {
    for (const TSpot& Spot : Spots) {
      const QColor Expected =
          Spot.Expected.isValid() ? Spot.Expected : Pixels.pixelColor(Spot.X, Spot.Y);
      EXPECT_EQ(OnScreen(WidgetOf(Box), Spot.X, Spot.Y), Expected) << Spot.X << ", " << Spot.Y;
    }
  };
  EXPECT_TRUE(WaitFor([&] { return OnScreen(WidgetOf(Box), 249, 260) == Red; }))
      << "no frame on the screen";
  const TSpot FrameSpots[] = {
      {249, 260, Red}, {250, 260, Red}, {290, 249, Red}, {290, 250, Red}, {290, 268, Red},
      {251, 260, {}},  {255, 260, {}},  {256, 260, {}},  {257, 262, {}},  {290, 251, {}},
      {290, 255, {}},  {290, 256, {}},  {248, 258, {}},  {300, 247, {}},  {256, 271, {}},
  };
  ExpectOnScreen(FrameSpots);
  // The keys' point is where the click was: 30 pixels down it lies below the
  // frame, its right arm across the tiles' edge at 256. The keys bring the
  // cross's reach into sight, no more: the spots stay within it.
  Window->FormImageSB->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->FormImageSB->Focused(); }));
  Type({"shift+Down", "shift+Down", "shift+Down"});
  ASSERT_TRUE(WaitFor([&] { return MarkOnScreen(Box, 250, 280); })) << "no cross at 250, 280";
  const QColor White(255, 255, 255), Black(0, 0, 0);
  const TSpot CrossSpots[] = {
      {255, 280, White}, {257, 280, White}, {250, 287, White}, {245, 280, White},
      {256, 279, Black}, {256, 281, Black}, {258, 280, Black}, {250, 288, Black},
      {250, 280, {}},    {251, 280, {}},    {259, 280, {}},    {256, 278, {}},
      {256, 282, {}},    {248, 284, {}},    {252, 283, {}},    {260, 284, {}},
  };
  ExpectOnScreen(CrossSpots);
}
// Shown smaller on the Images page, a screenshot is decoded at no fewer
// pixels than the screen gives its place, which at scale 2 has two of the
// screen's pixels to one of the window's each way: else it looks blurred.
TEST_P(ScreenshotTilesOnARealDisplay, TheImagesPageDecodesTheScreenshotAtThePixelsOfTheScreen) {
  if (!Ready())
    return;
  const std::string Path = Files + "/large.jpg";
  TestSupport::WriteWholeFile(Path, TestSupport::EncodeJpeg(3000, 2000, Stored({})));
  EXPECT_TRUE(Project()->GetForm(0)->GetImageList()->Add(FileUtils::TFileName(Path)));
  Select(At({0, 0, 0}));
  TImage* Image = Window->ImageListImage;
  ASSERT_TRUE(WaitFor([&] {
    return WidgetOf(Image)->isVisible() && Testing::DecodedJpegBytes() > 0;
  })) << "the screenshot was not drawn";
  const double Density = WidgetOf(Image)->devicePixelRatioF();
  EXPECT_EQ(Density, Scale());
  const TRect Place = Image->GetDestRect();
  ASSERT_LT(Place.Width() * Density, 3000) << "the place is too wide to show a smaller decoding";
  // Decoded at one of libjpeg's scales: a picture of the file's sides times
  // the same fraction.
  const double Decoded = static_cast<double>(Testing::DecodedJpegBytes() / 4);
  EXPECT_GE(Decoded, Place.Width() * Density * Place.Height() * Density)
      << "fewer pixels decoded than the screen shows";
  EXPECT_LT(Decoded, 3000.0 * 2000) << "decoded at its size";
}
INSTANTIATE_TEST_SUITE_P(ScalesAndFiles, ScreenshotTilesOnARealDisplay,
                         ::testing::Combine(::testing::Values("1", "2"), ::testing::Bool()));

} // namespace
} // namespace MainWindowTests
