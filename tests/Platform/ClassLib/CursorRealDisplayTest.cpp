// The hourglass on a real X server (Xvfb) while a large progressive JPEG
// picture is read: the cursor that the server shows, read over a connection
// of the test's own while the test's thread is held up by the work. Skipped
// where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/JpegDecoder_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/RealDisplay.h"
// Last: Xlib's names are macros.
#include "tests/support/ServerCursor.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

using CursorOnARealDisplay = TestSupport::TRealDisplayTest<TestSupport::TGuiTest>;

// A picture drawn at its size on a shown form, or made ready by its caller
// before it is shown (as a page is filled), reads every scan of a
// progressive file first: the server shows the hourglass all the while,
// though the message loop does not run until the work is done.
TEST_F(CursorOnARealDisplay, TheHourglassIsOnTheServerWhileAProgressivePictureIsRead) {
  TestSupport::TServerCursor Server(MServer.GetDisplay());
  ASSERT_TRUE(Server.IsOpen()) << "no connection to the X server that reads its cursor";
  TOwned<TForm> Form(new TForm(nullptr));
  Form->SetBounds(0, 0, 400, 300);
  auto* Image = new TImage(Form.get());
  Image->SetParent(Form.get());
  Image->SetAutoSize(true);
  Form->Show();
  ASSERT_TRUE(WaitFor([&] {
    const QWindow* Window = WidgetOf(Form.get())->windowHandle();
    return Window != nullptr && Window->isExposed();
  }));
  Server.MovePointer(200, 150);
  const TestSupport::TCursorShapes Shapes = TestSupport::SettledShapes(
      Server, [&](const std::function<bool()>& Done) { return WaitFor(Done); });
  ASSERT_TRUE(Shapes.Arrow && !Shapes.Hourglass.empty()) << "no cursor read";

  struct TCase {
    const char* Name;
    std::function<void(const TJPEGImage&)> Show;
  };
  const TCase Cases[] = {
      {"drawn", [&](const TJPEGImage&) { Form->Repaint(); }},
      {"made ready before it is drawn",
       [](const TJPEGImage& Picture) { Picture.PrepareDrawing(); }},
  };
  int Width = 4096;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Another picture each time: one of the same bytes would share what the
    // last one read.
    const std::string Bytes = TestSupport::EncodeJpeg(Width++, 2048, {.Progressive = true});
    TJPEGImage Picture;
    Picture.LoadFromBytes(Bytes.data(), Bytes.size());
    Image->GetPicture()->SetGraphic(&Picture);
    // While libjpeg holds the coefficients, every scan being read.
    TestSupport::TCursorWatch Watch(MServer.GetDisplay(),
                                    [] { return Jpeg::Testing::MappedLargeBytes() > 0; });
    Case.Show(Picture);
    const std::vector<TestSupport::TCursorSample> Seen = Watch.Stop();
    EXPECT_TRUE(TestSupport::HourglassThroughout(Shapes, Seen));
    EXPECT_TRUE(WaitFor([&] { return Server.Read() == Shapes.Arrow; })) << "the hourglass stays";
    Image->GetPicture()->SetGraphic(nullptr);
  }
}

} // namespace
