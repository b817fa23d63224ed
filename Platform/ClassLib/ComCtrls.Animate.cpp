// The animation control: frames registered by the program under a resource
// name, shown one after the other by a timer.
#include "Platform/ClassLib/ComCtrls.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// A frame packed: its pixels compressed, the shape and palette to make the
// picture again. An animation's frames are kept for the whole session but
// only one is shown at a time.
struct TPackedFrame {
  int Width = 0;
  int Height = 0;
  QImage::Format Format = QImage::Format_Invalid;
  QList<QRgb> Colours;
  QByteArray Pixels;
};

struct TAnimationFrames {
  std::vector<TPackedFrame> Frames;
  int FrameMicroseconds = 0;
};

namespace {

using TAnimation = std::shared_ptr<const TAnimationFrames>;

// Image in the least memory that shows the same pixels: a frame of an
// animation has few colours, which a palette of bytes holds at a quarter of
// the size of 32-bit pixels.
QImage Compact(const QImage& Image) {
  if (Image.isNull() || Image.depth() <= 8)
    return Image;
  const QImage Indexed =
      Image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  if (Indexed.isNull() || Indexed.convertToFormat(Image.format()) != Image)
    return Image;
  return Indexed;
}

TPackedFrame Packed(const QImage& Image) {
  TPackedFrame Frame;
  if (Image.isNull())
    return Frame;
  Frame.Width = Image.width();
  Frame.Height = Image.height();
  Frame.Format = Image.format();
  Frame.Colours = Image.colorTable();
  Frame.Pixels = qCompress(Image.constBits(), Image.sizeInBytes(), 1);
  // qCompress leaves room for the worst case.
  Frame.Pixels.squeeze();
  return Frame;
}

QImage Unpacked(const TPackedFrame& Frame) {
  if (Frame.Format == QImage::Format_Invalid)
    return QImage();
  QImage Image(Frame.Width, Frame.Height, Frame.Format);
  const QByteArray Pixels = qUncompress(Frame.Pixels);
  if (Image.isNull() || Pixels.size() != Image.sizeInBytes())
    return QImage();
  std::memcpy(Image.bits(), Pixels.constData(), static_cast<std::size_t>(Pixels.size()));
  Image.setColorTable(Frame.Colours);
  return Image;
}

std::map<std::string, TAnimation>& Animations() {
  static std::map<std::string, TAnimation> Registered;
  return Registered;
}

} // namespace

void RegisterAnimation(const std::string& ResName, const std::vector<const TGraphic*>& Frames,
                       int FrameMicroseconds) {
  auto Animation = std::make_shared<TAnimationFrames>();
  for (const TGraphic* Frame : Frames)
    if (Frame != nullptr)
      Animation->Frames.push_back(Packed(Compact(Frame->GetImage())));
  Animation->FrameMicroseconds = std::max(FrameMicroseconds, 1000);
  Animations()[ResName] = std::move(Animation);
}

void UnregisterAnimation(const std::string& ResName) {
  Animations().erase(ResName);
}

TAnimate::TAnimate(TComponent* AOwner) : TWinControl(AOwner, new TPaintWidget), MTimer(new QTimer) {
  QObject::connect(MTimer, &QTimer::timeout, MTimer,
                   [this] { RunAsEvent(this, [this] { NextFrame(); }); });
  SetBounds(0, 0, 100, 80);
}

TAnimate::~TAnimate() {
  delete MTimer;
}

void TAnimate::SetResName(const std::string& Value) {
  const auto Found = Animations().find(Value);
  if (Found == Animations().end())
    CLASSLIB_RAISE(EInvalidOperation, "Cannot open AVI");
  const bool WasActive = MActive;
  SetActive(false);
  MResName = Value;
  MFrames = Found->second;
  MFrameMicroseconds = MFrames->FrameMicroseconds;
  MStartFrame = 1;
  MStopFrame = GetFrameCount();
  MFrame = 1;
  Invalidate();
  if (WasActive)
    SetActive(true);
}

int TAnimate::GetFrameCount() const {
  return MFrames ? static_cast<int>(MFrames->Frames.size()) : 0;
}

void TAnimate::SetStartFrame(int Value) {
  MStartFrame = std::clamp(Value, 1, std::max(1, GetFrameCount()));
}

void TAnimate::SetStopFrame(int Value) {
  MStopFrame = std::clamp(Value, 1, std::max(1, GetFrameCount()));
}

void TAnimate::SetCenter(bool Value) {
  MCenter = Value;
  Invalidate();
}

void TAnimate::SetActive(bool Value) {
  if (Value == MActive)
    return;
  if (Value) {
    if (GetFrameCount() == 0)
      CLASSLIB_RAISE(EInvalidOperation, "Cannot open AVI");
    MActive = true;
    MPlayed = 0;
    MFrame = MStartFrame;
    Invalidate();
    UpdateTimer();
    RaiseEvent(this, OnStart, this);
  } else {
    MActive = false;
    UpdateTimer();
    if (OnStop) {
      // The last repetition's end comes from the timer.
      NoteActivity();
      RaiseEvent(this, OnStop, this);
    }
  }
}

void TAnimate::UpdateTimer() {
  const QWidget* Widget = GetWidget();
  const bool Run = MActive && Widget != nullptr && Widget->isVisible();
  if (!Run)
    MTimer->stop();
  else if (!MTimer->isActive())
    MTimer->start(std::max(1, MFrameMicroseconds / 1000));
}

bool TAnimate::WndProc(QEvent* Event) {
  const bool Result = TWinControl::WndProc(Event);
  // Qt tells a child of its window's showing and hiding too.
  if (Event->type() == QEvent::Show || Event->type() == QEvent::Hide)
    UpdateTimer();
  return Result;
}

void TAnimate::Play(int FromFrame, int ToFrame, int Count) {
  SetActive(false);
  SetStartFrame(FromFrame);
  SetStopFrame(ToFrame);
  MRepetitions = Count;
  SetActive(true);
}

void TAnimate::Stop() {
  SetActive(false);
}

void TAnimate::Seek(int Frame) {
  SetActive(false);
  MFrame = std::clamp(Frame, 1, std::max(1, GetFrameCount()));
  Invalidate();
}

void TAnimate::StepFrame() {
  if (!MActive)
    return;
  NextFrame();
  Repaint();
}

void TAnimate::NextFrame() {
  if (!MActive)
    return;
  if (MFrame >= MStopFrame) {
    ++MPlayed;
    if (MRepetitions > 0 && MPlayed >= MRepetitions) {
      SetActive(false);
      return;
    }
    MFrame = MStartFrame;
  } else {
    ++MFrame;
  }
  Invalidate();
}

void TAnimate::PaintWidget(QPainter& Painter) {
  if (GetFrameCount() == 0)
    return;
  if (MShownFrames != MFrames || MShownNumber != MFrame) {
    MShown =
        std::make_unique<QImage>(Unpacked(MFrames->Frames[static_cast<std::size_t>(MFrame - 1)]));
    MShownFrames = MFrames;
    MShownNumber = MFrame;
  }
  const QImage& Frame = *MShown;
  const int X = MCenter ? (GetWidth() - Frame.width()) / 2 : 0;
  const int Y = MCenter ? (GetHeight() - Frame.height()) / 2 : 0;
  Painter.drawImage(X, Y, Frame);
}

} // namespace ClassLib
