#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/SysUtils.h"

class QApplication;
class QObject;

namespace Utils {
class AMessageBoxHandler;
}

namespace ClassLib {

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};

enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStateItem { fsShowing, fsModal };
using TFormState = TSet<TFormStateItem>;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = TEvent<void(WORD Key, TShiftState Shift, bool& Handled)>;

// A top-level window. A form class builds its controls in its constructor
// through ReadResource (its "resource" in code), which sends the loaded
// notifications afterwards:
//
//   TAboutForm::TAboutForm(TComponent* AOwner) : TForm(AOwner) {
//     ReadResource([this] {
//       SetName("AboutForm");
//       SetClientWidth(300);
//       OKButton = new TButton(this);
//       OKButton->SetName("OKButton");
//       OKButton->SetParent(this);
//       OKButton->OnClick = Bind(this, &TAboutForm::OKButtonClick);
//     });
//   }
class TMainMenu;

// A control whose children may reach past its edges: scroll bars appear as
// they do, and the children scroll inside it. It takes the focus; while it
// has it and the keyboard is in use, a band in the highlight colour inside
// its border shows so.
class TScrollBox : public TWinControl {
public:
  explicit TScrollBox(TComponent* AOwner);
  TBorderStyle GetBorderStyle() const { return MBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The room that the children take, from the top left corner to the
  // farthest right and bottom edge of a visible child.
  TPoint GetScrollRange() const;
  // How far the children are scrolled: the point of the scrolled surface at
  // the box's top left corner.
  TPoint GetScrollPosition() const;
  // Scrolls as little as needed to bring Area (in the coordinates of the
  // scrolled surface, where the children stand) into sight; an area larger
  // than the box shows its top left part.
  void ScrollInView(const TRect& Area);
  // Which of Tab, the arrows, Enter and Esc (DLGC_ values) reach the box's
  // key events instead of moving the focus or pressing the form's buttons;
  // none at first. Arrows that no handler takes scroll the box.
  void SetWantedKeys(unsigned DialogCode) { MWantedKeys = DialogCode; }
  unsigned GetDialogCode() const override { return MWantedKeys; }

protected:
  ~TScrollBox() override = default;
  QWidget* GetClientWidget() const override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

private:
  TBorderStyle MBorderStyle = bsSingle;
  unsigned MWantedKeys = 0;
};

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);

  void SetVisible(bool Value) override;
  bool GetShowing() const override { return GetVisible(); }
  void SetEnabled(bool Value) override;
  TRect GetClientRect() const override;
  // Until the window is first shown its frame is not known. A size given as
  // the client size (SetClientWidth, SetClientHeight) keeps the client area
  // then and the outer size grows by the frame; a size given as the outer
  // size (SetBounds, SetWidth, SetHeight) keeps the outer size and the
  // client area is what the frame leaves.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetClientWidth(int Value) override;
  void SetClientHeight(int Value) override;

  // Closes the form: a modal form ends with mrCancel; otherwise OnCloseQuery
  // and OnClose decide, and closing the main form ends the application.
  void Close();
  bool CloseQuery();
  // Shows the form modally until ModalResult is set; returns it.
  int ShowModal();
  // Frees the form once the current event has been handled.
  void Release();
  TModalResult GetModalResult() const { return MModalResult; }
  void SetModalResult(TModalResult Value);

  TFormBorderStyle GetBorderStyle() const { return MBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons GetBorderIcons() const { return MBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  // fsStayOnTop keeps the window above the other windows of the desktop.
  TFormStyle GetFormStyle() const { return MFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition GetPosition() const { return MPosition; }
  void SetPosition(TPosition Value) { MPosition = Value; }
  // False: showing the form leaves the keyboard where it is, so that keys
  // typed meanwhile reach the window they were typed at (a form that only
  // reports the progress of work).
  bool GetActivatesOnShow() const { return MActivatesOnShow; }
  void SetActivatesOnShow(bool Value);
  TWindowState GetWindowState() const { return MWindowState; }
  void SetWindowState(TWindowState Value);
  bool GetKeyPreview() const { return MKeyPreview; }
  void SetKeyPreview(bool Value) { MKeyPreview = Value; }
  bool GetScaled() const { return MScaled; }
  void SetScaled(bool Value) { MScaled = Value; }
  TFormState GetFormState() const { return MFormState; }
  // True while this form is the active window.
  bool GetActive() const { return MActive; }

  TWinControl* GetActiveControl() const { return MActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // Moves the focus to Control (one of this form's controls).
  void FocusControl(TWinControl* Control);

  // Runs the update handler of every action that this form owns.
  virtual void UpdateActions();
  // False while a modal form shown after this one is up.
  bool IsEnabledForInput() const { return GetEnabled() && MModalDisabled == 0; }

  // The form's shortcut handling: OnShortCut, then the enabled action owned
  // by the form (at any depth) whose shortcut it is (menus join here); true
  // when the key was taken.
  virtual bool IsShortCut(WORD Key, TShiftState Shift);
  // The controls' accelerators, then (with Alt) the menu bar's.
  bool DialogChar(char16_t Char) override;
  // The menu bar above the client area (null: none).
  TMainMenu* GetMenu() const { return MMenu; }
  void SetMenu(TMainMenu* Value);
  // Tab and the arrows move the focus; Enter and Esc go to the controls
  // (default and cancel buttons). True when the key was taken.
  bool DialogNavigationKey(WORD Key, TShiftState Shift);
  // Notes that Control has the focus now (OnExit, OnEnter), and tells every
  // control of the form (the default frame moves with the focus).
  void SetFocusedControl(TWinControl* Control);
  // From now on the window shows which control has the focus and which
  // letters are accelerators: the keyboard is in use.
  void ShowFocusCues();
  // Forgets the focus when it lies in Control, which leaves the form.
  void DefocusControl(TControl* Control);

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

protected:
  ~TCustomForm() override;
  void BeforeDestruction() override;
  bool WndProc(QEvent* Event) override;
  void ApplyBounds() override;
  TPoint GetChildOffset() const override;
  void ApplyVisible() override {}
  void TextChanged() override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);

private:
  friend class TScreen;
  void PlaceMenuBar();
  int GetMenuBarHeight() const;
  void CloseModal();
  // Makes the form the active window again, its active control focused.
  void Activate();
  void PlaceOnShow();
  // Places the form at (X, Y), or as near as it fits into the work area,
  // as large as it is or as the work area allows.
  void KeepInWorkArea(int X, int Y);
  // Makes the form's window, where it is placed to show.
  void CreateWindowWherePlaced();
  void ApplyWindowFlags();
  // Takes the place, size and frame that the window has, as the window
  // system or the user gave them, in the steps below.
  void SyncFromWidget();
  // An outer size that the program holds: let go once the window takes a
  // size of its own, given again when the window manager framed one of ours.
  void FollowHeldSize(const TRect& Frame, bool Normal);
  // The window's place and outer size (the held one while normal), within
  // the constraints.
  void TakeOuterBounds(const TRect& Frame, bool Normal);
  // Keeps a window that the window manager framed, or framed anew, in the
  // work area.
  void FollowFrame();
  // Fits the window again into the work area from a place that the window
  // manager gave of its own outside it, once for each such place.
  void RefitManagersPlace();
  // The controls realign, and the form tells of its resize, when the client
  // size changed.
  void AlignToClientSize(int LastClientWidth, int LastClientHeight);
  // Whether a size that the window took is one that the form applied.
  bool IsAppliedClientSize(int Width, int Height) const;
  bool IsSizeable() const;
  // Whether the window offers the button of Icon (biMinimize, biMaximize):
  // only a window of a single or sizeable border with its system menu does.
  bool OffersButton(TBorderIcon Icon) const;

  TFormBorderStyle MBorderStyle = bsSizeable;
  TBorderIcons MBorderIcons = {biSystemMenu, biMinimize, biMaximize};
  TFormStyle MFormStyle = fsNormal;
  TPosition MPosition = poDesigned;
  TWindowState MWindowState = wsNormal;
  TFormState MFormState;
  bool MKeyPreview = false;
  bool MActivatesOnShow = true;
  TMainMenu* MMenu = nullptr;
  TShiftState MLastShortCutShift;
  bool MScaled = true;
  bool MActive = false;
  bool MApplyingBounds = false;
  bool MFrameKnown = false;
  bool MSizingClient = false;
  bool MOuterWidthGiven = false;
  bool MOuterHeightGiven = false;
  int MLastClientWidth = -1;
  int MLastClientHeight = -1;
  // An outer size that the program gave holds while the window manager adds
  // its frame, which is known only once the manager has framed the window:
  // per side, until the window takes a size the form did not apply (the
  // user's). The client sizes applied for it since.
  bool MHoldWidth = false;
  bool MHoldHeight = false;
  int MHeldWidth = 0;
  int MHeldHeight = 0;
  std::vector<std::pair<int, int>> MAppliedClientSizes;
  std::pair<int, int> MMaximisedClientSize{-1, -1};
  // The last place that the window manager gave outside the work area and the
  // form was fitted again from.
  TRect MRefittedFrom;
  // The frame (outer size less client size) that the outer size was last
  // taken with.
  int MFrameExtraWidth = 0;
  int MFrameExtraHeight = 0;
  // The frame's width on each side as the window system last told it.
  TRect MFrameMargins;
  bool MFrameCheckPending = false;
  int MModalDisabled = 0;
  TModalResult MModalResult = mrNone;
  TWinControl* MActiveControl = nullptr;
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

protected:
  ~TForm() override = default;
};

// The desktop: its size and work area, the forms and the one cursor.
class TScreen : public TComponent {
public:
  explicit TScreen(TComponent* AOwner);
  int GetWidth() const;
  int GetHeight() const;
  // The primary monitor where it stands on the desktop, which need not be
  // at its top left (with the test hooks' size, that size at 0, 0).
  TRect GetPrimaryMonitorRect() const;
  TRect GetWorkAreaRect() const;
  int GetWorkAreaLeft() const { return GetWorkAreaRect().Left; }
  int GetWorkAreaTop() const { return GetWorkAreaRect().Top; }
  int GetWorkAreaWidth() const { return GetWorkAreaRect().Width(); }
  int GetWorkAreaHeight() const { return GetWorkAreaRect().Height(); }
  // The work area of each monitor, the primary's first (with the test
  // hooks' size or work area, that one alone).
  std::vector<TRect> GetMonitorWorkAreas() const;
  int GetPixelsPerInch() const { return PixelsPerInch; }

  int GetFormCount() const { return static_cast<int>(MForms.size()); }
  TCustomForm* GetForm(int Index) const;
  TCustomForm* GetActiveForm() const { return MActiveForm; }

  // One value for the whole application: crDefault gives every control its
  // own cursor back.
  TCursor GetCursor() const { return MCursor; }
  void SetCursor(TCursor Value);
  // Has the window system show the cursor set before this returns, for work
  // that holds the message loop up long enough for the hourglass to matter:
  // a round trip to the X server, which takes a network's time where the
  // display is another machine's, so never before short work.
  void ShowCursorNow();

  // Test hooks: the size and work area that the screen reports instead of
  // the real ones (ResetOverrides returns to those).
  void OverrideSize(int Width, int Height);
  void OverrideWorkArea(const TRect& WorkArea);
  void ResetOverrides();

protected:
  ~TScreen() override;

private:
  friend class TCustomForm;
  friend class TApplication;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveForm(TCustomForm* Form) { MActiveForm = Form; }

  std::vector<TCustomForm*> MForms;
  TCustomForm* MActiveForm = nullptr;
  TCursor MCursor = crDefault;
  bool MOverrideCursorSet = false;
  std::optional<TPoint> MSizeOverride;
  std::optional<TRect> MWorkAreaOverride;
};

using TExceptionEvent = TEvent<void(TObject* Sender, Exception& E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;

class TQtMessageBoxes;

// What the process says and how it ends when Qt cannot start on the display
// while the application object is being made (a display that went away after
// the program looked for one: Qt would abort). The text is written to
// standard error followed by Qt's reason in parentheses. By default:
// "No display is available" and exit code 2.
void SetDisplayFailure(const std::string& Text, int ExitCode);

// The application object over QApplication: its forms (freed when it goes),
// the message loop, idle processing and the handling of exceptions that
// escape event handlers.
class TApplication : public TComponent {
public:
  // Makes the Qt application (Argc must outlive the object), the screen and
  // the message-box implementation.
  TApplication(int& Argc, char** Argv);
  TApplication();

  void Initialize() {}
  // Creates a form owned by the application; the first one is the main form.
  template <class T> void CreateForm(T*& Reference) {
    Reference = nullptr;
    T* Instance = new T(this);
    Reference = Instance;
    FormCreated(Instance);
  }
  // Shows the main form and handles events until Terminate (nothing without
  // a main form).
  void Run();
  void Terminate();
  bool GetTerminated() const { return MTerminated; }
  TCustomForm* GetMainForm() const { return MMainForm; }
  bool GetShowMainForm() const { return MShowMainForm; }
  void SetShowMainForm(bool Value) { MShowMainForm = Value; }
  // The title; the program file's name while none has been set.
  std::string GetTitle() const;
  void SetTitle(const std::string& Value) { MTitle = Value; }
  std::string GetExeName() const;

  // Handles the events that are waiting, then returns.
  void ProcessMessages();
  // Handles the waiting events but the user's input and other programs'
  // messages (painting, exposure, timers), then returns: long work keeps the
  // windows painted, and what the user asks for meanwhile (keys, clicks)
  // waits until it ends; a request to close a window that is not held back
  // as input is refused.
  void ProcessPaintMessages();
  // True while ProcessPaintMessages runs.
  bool IsHoldingInput() const { return MHoldingInput; }
  // Waits for events and handles them.
  void HandleMessage();
  // Gives the exception being handled (call inside a catch block) to the
  // application-events components' OnException, else to OnException, else
  // shows it; EAbort is dropped.
  void HandleException(TObject* Sender);
  // The error box for E: its message (with a full stop) under the title.
  void ShowException(const Exception& E);
  int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);
  // One idle pass: the OnIdle handlers, then the update handler of every
  // action of the visible forms that take input. The message loop makes one
  // before it waits when something happened since the last (input, a
  // command, a timer's handler); an untouched window sleeps.
  void Idle();

  TExceptionEvent OnException;
  TIdleEvent OnIdle;

  // The application may live on the stack of main(); its forms go first.
  ~TApplication() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TCustomForm;
  void Construct(int& Argc, char** Argv);
  void FormCreated(TComponent* Instance);
  void DispatchException(TObject* Sender, Exception& E);

  QApplication* MQtApplication = nullptr;
  bool MOwnsQtApplication = false;
  QObject* MIdleContext = nullptr;
  TQtMessageBoxes* MMessageBoxes = nullptr;
  Utils::AMessageBoxHandler* MPreviousMessageBoxes = nullptr;
  TCustomForm* MMainForm = nullptr;
  bool MTerminated = false;
  bool MShowMainForm = true;
  bool MInIdle = false;
  bool MHoldingInput = false;
  std::string MTitle;
  std::string MExeName;
};

// Set while the application object exists.
extern TApplication* Application;
extern TScreen* Screen;

// Where the calling thread is not the one that owns Qt's application (the
// GUI's), hands the exit with ExitCode for the fatal road taken
// (Platform::ExitForFatalRoad: there, the normal exit) to that thread's
// event loop, so that Qt's objects, its own static ones among them, go on
// their own thread, and waits while that thread can take it, up to
// HandedExitWait: while the application's loop runs or is yet to run (Run
// takes at its end an exit handed before) and the thread waits on no fatal
// road of its own (Platform::IsHeldByFatalRoad). True once that thread took
// it: the caller then waits for the end it brings. False where the caller
// is to end the process itself: on that thread, without an application,
// where that thread can no longer take it, or did not in time. One thread
// of the process takes the exit.
inline constexpr std::chrono::milliseconds HandedExitWait{2000};
bool ExitOnTheApplicationThread(int ExitCode);

// Hands the exception being handled to the application (inside a catch
// block); without an application it is fatal.
void HandleEventException(TObject* Sender) noexcept;

// Test hook: told of every change of the screen cursor and of every form
// shown or hidden.
class AScreenHook {
public:
  virtual ~AScreenHook() = default;
  virtual void CursorChanged(TCursor Cursor) {}
  virtual void FormVisibilityChanged(TCustomForm& Form, bool Visible) {}
};
void AddScreenHook(AScreenHook* Hook);
void RemoveScreenHook(AScreenHook* Hook);
// Tells the hooks that Form was shown or hidden.
void NotifyFormVisibility(TCustomForm& Form, bool Visible);

// Test hook: called when a form becomes modal, from inside its modal loop.
class AModalFormHook {
public:
  virtual ~AModalFormHook() = default;
  virtual void ModalFormShown(TCustomForm& Form) = 0;
};
// Installs Hook (not owned), returns the one it replaces.
AModalFormHook* SetModalFormHook(AModalFormHook* Hook);

} // namespace ClassLib
