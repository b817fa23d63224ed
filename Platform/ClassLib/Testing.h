#pragma once

// Test hooks of the layer: scripted message boxes, file dialogs and modal
// forms, recorders of the cursor and the progress window, a
// synchronous idle pass, the screen's size and work area, keys and clicks
// delivered as the user's, and lookup of components by name.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/Forms.h"

namespace ClassLib::Testing {

// Where the hooks report a test's failure (an unexpected box or form, an
// expectation left over). Without a reporter the failure is written to
// standard error and the process aborts.
using TFailureReporter = std::function<void(const std::string& Failure)>;
TFailureReporter SetFailureReporter(TFailureReporter Reporter);
void ReportFailure(const std::string& Failure);

// Answers the application's message boxes from a script, in order. A box
// that the script does not expect is a failure and is answered as Enter
// would answer it; expectations left over when the script goes are failures.
class TMessageBoxScript : public Utils::AMessageBoxHandler {
public:
  TMessageBoxScript();
  ~TMessageBoxScript() override;
  TMessageBoxScript(const TMessageBoxScript&) = delete;
  TMessageBoxScript& operator=(const TMessageBoxScript&) = delete;

  // The next box has this caption; it is answered with Answer.
  TMessageBoxScript& Expect(const std::string& Caption, int Answer = Utils::IDOK);
  // The next box has this caption and text.
  TMessageBoxScript& Expect(const std::string& Caption, const std::string& Text, int Answer);
  // Every box shown while the script was installed.
  const std::vector<Utils::TMessageBoxRequest>& GetShown() const { return MShown; }
  int GetPendingCount() const { return static_cast<int>(MExpected.size() - MNext); }

  int MessageBox(const Utils::TMessageBoxRequest& Request) override;

private:
  struct TExpected {
    std::string Caption;
    bool CheckText = false;
    std::string Text;
    int Answer = Utils::IDOK;
  };
  std::vector<TExpected> MExpected;
  std::size_t MNext = 0;
  std::vector<Utils::TMessageBoxRequest> MShown;
  Utils::AMessageBoxHandler* MPrevious = nullptr;
};

// Drives modal forms: each form that ShowModal shows is handed, live and
// inside its modal loop, to the next driver, which must end it (a button,
// ModalResult, Close). A form that no driver expects, or that its driver
// leaves open, is a failure and ends with mrCancel.
class TModalFormScript : public AModalFormHook {
public:
  using TDriver = std::function<void(TCustomForm& Form)>;
  TModalFormScript();
  ~TModalFormScript() override;
  TModalFormScript(const TModalFormScript&) = delete;
  TModalFormScript& operator=(const TModalFormScript&) = delete;

  // The next modal form has this Name.
  TModalFormScript& Expect(const std::string& FormName, TDriver Driver);
  const std::vector<std::string>& GetShown() const { return MShown; }
  int GetPendingCount() const { return static_cast<int>(MExpected.size() - MNext); }

  void ModalFormShown(TCustomForm& Form) override;

private:
  struct TExpected {
    std::string FormName;
    TDriver Driver;
  };
  std::vector<TExpected> MExpected;
  std::size_t MNext = 0;
  std::vector<std::string> MShown;
  AModalFormHook* MPrevious = nullptr;
};

// One idle pass now, as the message loop makes one before it waits.
void RunIdle();

// What a GUI application does by itself while nobody touches it: the timer
// events that reach its objects and the idle passes it makes in a stretch of
// its message loop. A window at rest has none of either.
struct TIdleStretchCount {
  int TimerEvents = 0;
  int IdlePasses = 0;
};
// Runs App's message loop for about Milliseconds. The stretch's own timer is
// not counted; the application's OnIdle is the counter's meanwhile.
TIdleStretchCount RunIdleStretch(TApplication& App, int Milliseconds);
// Runs App's message loop until what was set off is done: until a stretch of
// 100 ms passes with neither a timer event nor an idle pass, for at most 5 s.
// A window that never rests is left to the stretch that measures it.
void SettleIdle(TApplication& App);

// The bytes of decoded pixels that all JPEG images hold now.
std::uint64_t DecodedJpegBytes();
// The passes that libjpeg has made over JPEG images' data to draw them, so
// far.
std::uint64_t JpegDecodingPasses();

// Counts, while it lives, what the application's message loop does by
// itself: the times it wakes from waiting, the timer events it hands out and
// the idle passes it makes. A window at rest should make few of any.
class TLoopActivity {
public:
  TLoopActivity();
  ~TLoopActivity();
  TLoopActivity(const TLoopActivity&) = delete;
  TLoopActivity& operator=(const TLoopActivity&) = delete;

  long GetWakeUps() const;
  long GetTimerEvents() const;
  long GetIdlePasses() const;

private:
  struct TWatch;
  std::unique_ptr<TWatch> MWatch;
};

// The screen's size and work area as the application sees them.
void SetScreenSize(int Width, int Height);
void SetWorkArea(const TRect& WorkArea);
void ResetScreen();

// The component of that name owned by Root or, below it, by its components.
TComponent* FindComponentByName(TComponent* Root, const std::string& Name);
template <class T> T* Find(TComponent* Root, const std::string& Name) {
  return dynamic_cast<T*>(FindComponentByName(Root, Name));
}

// A key pressed and released by the user, delivered to the form's focused
// control (the form itself when none has the focus).
void PressKey(TCustomForm* Form, WORD Key, TShiftState Shift = {});
// Keys pressed and released on Form as the user's once the message loop runs,
// in order, for automated runs of a program; those left when the form has
// gone are dropped.
void PressKeysWhenRunning(TCustomForm* Form, std::vector<WORD> Keys);
// A left mouse click in the middle of Control.
void ClickWithMouse(TControl* Control);
// Closes the next modal dialog of the window system (a file dialog shown
// without a hook) once the message loop has drawn it, as Escape would, for
// runs that show the real dialog. Call it before the command that shows the
// dialog: it works inside that dialog's loop. The flag given back turns true
// once a dialog was closed; none is looked for after ten seconds.
std::shared_ptr<const bool> CancelNextSystemDialog();

// Answers the file dialogs from a script, in order: each expectation names
// the dialog's title and the files chosen (none: Cancel). A dialog that the
// script does not expect is a failure and is cancelled; expectations left
// over when the script goes are failures.
class TFileDialogScript : public AFileDialogHook {
public:
  TFileDialogScript();
  ~TFileDialogScript() override;
  TFileDialogScript(const TFileDialogScript&) = delete;
  TFileDialogScript& operator=(const TFileDialogScript&) = delete;

  TFileDialogScript& Expect(const std::string& Title, std::vector<std::string> Files);
  TFileDialogScript& ExpectCancel(const std::string& Title);
  // Every dialog shown while the script was installed.
  const std::vector<TFileDialogRequest>& GetShown() const { return MShown; }
  int GetPendingCount() const { return static_cast<int>(MExpected.size() - MNext); }

  std::optional<std::vector<std::string>>
  FileDialogShown(const TFileDialogRequest& Request) override;

private:
  struct TExpected {
    std::string Title;
    std::optional<std::vector<std::string>> Files;
  };
  std::vector<TExpected> MExpected;
  std::size_t MNext = 0;
  std::vector<TFileDialogRequest> MShown;
  AFileDialogHook* MPrevious = nullptr;
};

// Records every change of the screen cursor while it lives.
class TCursorRecorder : public AScreenHook {
public:
  TCursorRecorder();
  ~TCursorRecorder() override;
  TCursorRecorder(const TCursorRecorder&) = delete;
  TCursorRecorder& operator=(const TCursorRecorder&) = delete;
  const std::vector<TCursor>& GetCursors() const { return MCursors; }
  void CursorChanged(TCursor Cursor) override { MCursors.push_back(Cursor); }

private:
  std::vector<TCursor> MCursors;
};

// Records the showing (true) and hiding (false) of the form of that name,
// the progress window of long operations, while it lives.
class TProgressRecorder : public AScreenHook {
public:
  explicit TProgressRecorder(std::string FormName);
  ~TProgressRecorder() override;
  TProgressRecorder(const TProgressRecorder&) = delete;
  TProgressRecorder& operator=(const TProgressRecorder&) = delete;
  const std::vector<bool>& GetShows() const { return MShows; }
  void FormVisibilityChanged(TCustomForm& Form, bool Visible) override;

private:
  std::string MFormName;
  std::vector<bool> MShows;
};

// The mouse that the layer's mouse queries report instead of the real one
// (Controls.Mouse.cpp): the buttons held as the device names them and whether
// the desktop swaps them; the cursor's screen position. ResetMouse returns to
// the real mouse.
void SetMouseButtons(bool LeftDown, bool RightDown, bool MiddleDown, bool Swapped);
void SetCursorPosition(TPoint ScreenPos);
void ResetMouse();

} // namespace ClassLib::Testing
