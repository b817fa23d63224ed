#pragma once

// The animation control of ComCtrls.h (include that header).

#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Graphics.h"

class QTimer;

namespace ClassLib {

// The frames of a registered animation (ComCtrls.Animate.cpp).
struct TAnimationFrames;

// The frames of an animation that the program keeps among its own resources
// under a name, each shown for FrameMicroseconds; registering a name again
// replaces its frames (a control that opened the old ones keeps showing
// them). The frames are kept once, compressed in the least memory that
// shows the same pixels, however many controls show them; a control unpacks
// only the frame it shows.
void RegisterAnimation(const std::string& ResName, const std::vector<const TGraphic*>& Frames,
                       int FrameMicroseconds);
void UnregisterAnimation(const std::string& ResName);

// Plays the frames of an animation resource, StartFrame to StopFrame
// (counted from 1), over and over while Active (Repetitions times when set).
// The frames move on while the message loop runs and the control is shown;
// hidden, it waits on its frame without a timer.
class TAnimate : public TWinControl {
public:
  explicit TAnimate(TComponent* AOwner);

  const std::string& GetResName() const { return MResName; }
  // Opens the frames of that name; EInvalidOperation when there is none.
  void SetResName(const std::string& Value);
  bool GetActive() const { return MActive; }
  void SetActive(bool Value);
  int GetFrameCount() const;
  int GetStartFrame() const { return MStartFrame; }
  void SetStartFrame(int Value);
  int GetStopFrame() const { return MStopFrame; }
  void SetStopFrame(int Value);
  int GetRepetitions() const { return MRepetitions; }
  void SetRepetitions(int Value) { MRepetitions = Value; }
  bool GetCenter() const { return MCenter; }
  void SetCenter(bool Value);
  // The frame shown now, from 1; 0 without frames.
  int GetCurrentFrame() const { return GetFrameCount() == 0 ? 0 : MFrame; }

  void Play(int FromFrame, int ToFrame, int Count);
  void Stop();
  // Shows Frame without playing.
  void Seek(int Frame);
  // While playing, moves on one frame as the timer would and shows it at
  // once: for a caller that holds up the message loop.
  void StepFrame();

  TNotifyEvent OnStart;
  TNotifyEvent OnStop;

protected:
  ~TAnimate() override;
  void PaintWidget(QPainter& Painter) override;
  bool WndProc(QEvent* Event) override;

private:
  void NextFrame();
  // Runs the timer exactly while the animation is active and shown.
  void UpdateTimer();
  std::string MResName;
  // The registered frames, shared with the registry.
  std::shared_ptr<const TAnimationFrames> MFrames;
  int MFrameMicroseconds = 0;
  // The frame last drawn, unpacked, and which one it is.
  std::unique_ptr<QImage> MShown;
  std::shared_ptr<const TAnimationFrames> MShownFrames;
  int MShownNumber = 0;
  QTimer* MTimer;
  bool MActive = false;
  int MStartFrame = 1;
  int MStopFrame = 0;
  int MRepetitions = 0;
  int MPlayed = 0;
  int MFrame = 1;
  bool MCenter = true;
};

} // namespace ClassLib
