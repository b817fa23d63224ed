#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Graphics.h"

class QEvent;
class QPainter;
class QWidget;

namespace ClassLib {

// Virtual key codes, as the class library's key events carry them.
using WORD = std::uint16_t;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F12 = 0x7B;
// Letters and digits use their upper-case ASCII codes ('A', '0').

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// A key with its modifiers in one word: key | scShift | scCtrl | scAlt.
using TShortCut = WORD;
constexpr WORD scShift = 0x2000;
constexpr WORD scCtrl = 0x4000;
constexpr WORD scAlt = 0x8000;
TShortCut ShortCut(WORD Key, TShiftState Shift);

using TKeyEvent = TEvent<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TMouseEvent =
    TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
// The anchors that an alignment implies; setting Align sets them.
TAnchors AnchorAlign(TAlign Align);

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Border of a form (all values) or of a control (bsNone, bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TControlStyleItem {
  csAcceptsControls,
  csClickEvents,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
};
using TControlStyle = TSet<TControlStyleItem>;

// What a focused control wants of the keys that a dialog otherwise takes.
constexpr unsigned DLGC_WANTARROWS = 0x01;
constexpr unsigned DLGC_WANTTAB = 0x02;
constexpr unsigned DLGC_WANTALLKEYS = 0x04; // Enter and Esc
constexpr unsigned DLGC_WANTRETURN = 0x08;  // Enter alone: Esc still reaches the cancel button
// Typed characters: without it, a letter is an accelerator of the form's
// controls even without Alt.
constexpr unsigned DLGC_WANTCHARS = 0x80;

// A typed character, as the key-press event carries it; a handler sets Key
// to 0 to swallow it, or changes it.
using TKeyPressEvent = TEvent<void(TObject* Sender, char16_t& Key)>;

// True when Caption marks Char as its accelerator ("&Report" for R or r).
bool IsAccel(char16_t Char, const std::string& Caption);

// Limits of a control's size; 0 means none.
class TSizeConstraints : public TObject {
public:
  int GetMinWidth() const { return MMinWidth; }
  int GetMinHeight() const { return MMinHeight; }
  int GetMaxWidth() const { return MMaxWidth; }
  int GetMaxHeight() const { return MMaxHeight; }
  void SetMinWidth(int Value);
  void SetMinHeight(int Value);
  void SetMaxWidth(int Value);
  void SetMaxHeight(int Value);
  // Width and Height brought within the limits.
  void Apply(int& Width, int& Height) const;

  TNotifyEvent OnChange;

private:
  void Changed();
  int MMinWidth = 0;
  int MMinHeight = 0;
  int MMaxWidth = 0;
  int MMaxHeight = 0;
};

class TWinControl;
class TCustomForm;
class TCustomLabel;
class TWidgetLink;
class TPopupMenu;
struct TMessage;

// A visual component: a parent, pixel bounds relative to the parent's client
// area, alignment and anchors, visibility, enabling, font and colour. Each
// control is shown by one Qt widget of its own, which the control owns.
class TControl : public TComponent {
public:
  TWinControl* GetParent() const { return MParent; }
  virtual void SetParent(TWinControl* AParent);

  int GetLeft() const { return MLeft; }
  int GetTop() const { return MTop; }
  int GetWidth() const { return MWidth; }
  int GetHeight() const { return MHeight; }
  void SetLeft(int Value) { SetBounds(Value, MTop, MWidth, MHeight); }
  void SetTop(int Value) { SetBounds(MLeft, Value, MWidth, MHeight); }
  void SetWidth(int Value) { SetBounds(MLeft, MTop, Value, MHeight); }
  void SetHeight(int Value) { SetBounds(MLeft, MTop, MWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect GetBoundsRect() const { return Bounds(MLeft, MTop, MWidth, MHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  // The client area, origin (0, 0).
  virtual TRect GetClientRect() const;
  int GetClientWidth() const { return GetClientRect().Width(); }
  int GetClientHeight() const { return GetClientRect().Height(); }
  virtual void SetClientWidth(int Value);
  virtual void SetClientHeight(int Value);
  TSizeConstraints* GetConstraints() { return &MConstraints; }

  TAlign GetAlign() const { return MAlign; }
  void SetAlign(TAlign Value);
  TAnchors GetAnchors() const { return MAnchors; }
  void SetAnchors(TAnchors Value);

  bool GetVisible() const { return MVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents.
  virtual bool GetShowing() const;
  bool GetEnabled() const { return MEnabled; }
  virtual void SetEnabled(bool Value);

  // Caption and text are one value, as in the class library.
  const std::string& GetCaption() const { return MText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& GetTextValue() const { return MText; }
  virtual std::string GetText() const { return MText; }
  virtual void SetText(const std::string& Value);

  TFont* GetFont() { return &MFont; }
  const TFont* GetFont() const { return &MFont; }
  void SetFont(const TFont& Value) { MFont.Assign(Value); }
  bool GetParentFont() const { return MParentFont; }
  void SetParentFont(bool Value);
  TColor GetColor() const { return MColor; }
  void SetColor(TColor Value);
  bool GetParentColor() const { return MParentColor; }
  void SetParentColor(bool Value);
  const std::string& GetHint() const { return MHint; }
  void SetHint(const std::string& Value);
  bool GetShowHint() const { return MShowHint; }
  void SetShowHint(bool Value);
  TCursor GetCursor() const { return MCursor; }
  void SetCursor(TCursor Value);
  // The menu that the context-menu key or the right mouse button pops up.
  TPopupMenu* GetPopupMenu() const { return MPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TControlStyle GetControlStyle() const { return MControlStyle; }
  void SetControlStyle(TControlStyle Value) { MControlStyle = Value; }
  // What a screen reader calls the control where nothing that the control
  // shows, no label and no action names it; empty for none. It goes before
  // every other name.
  void SetAccessibleName(const std::string& Value);
  // What the reader says of the control besides its name, where that is not
  // its long hint (a state that changes as the user works); empty: the long
  // hint.
  void SetAccessibleDescription(const std::string& Value);

  void SetName(const std::string& NewName) override;

  // Raises OnClick.
  virtual void Click();
  void Invalidate();
  void Repaint();
  void Update();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  TPoint ClientToScreen(TPoint Point) const;
  TPoint ScreenToClient(TPoint Point) const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // Sends a message (Messages.h) to the control at once; its result.
  std::intptr_t Perform(unsigned Msg, std::uintptr_t WParam = 0, std::intptr_t LParam = 0);

  // Handles a key that the form passes to every control (Enter, Esc); true
  // when this control took it.
  virtual bool DialogKey(WORD Key, TShiftState Shift);
  // Handles an accelerator character that the form passes to every control
  // (Alt+letter, or a letter that the focused control does not type); true
  // when this control took it.
  virtual bool DialogChar(char16_t Char);
  // Told, with every control of the form, that the focus moved to Focused
  // (null: no control has it).
  virtual void FocusChanged(TWinControl* Focused) {}

protected:
  // Widget: the widget that shows this control (made with the layer's widget
  // classes); the control owns it.
  TControl(TComponent* AOwner, QWidget* Widget);
  ~TControl() override;
  void BeforeDestruction() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The Qt widget that shows this control (WidgetOf in the layer's private
  // WidgetAdapter_p.h for other code of the layer).
  QWidget* GetWidget() const { return MWidget; }
  // Paints a control that draws itself; nothing here.
  virtual void PaintWidget(QPainter& Painter);
  // Handles one event of the widget; DefaultHandler is Qt's own processing.
  virtual bool WndProc(QEvent* Event);
  bool DefaultHandler(QEvent* Event);

  virtual void Resize();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void DblClick();
  // Handles a message sent with Perform: here the mouse-button and
  // mouse-move messages, which reach MouseDown, MouseUp and MouseMove.
  virtual void WndMessage(TMessage& Message);

  // Push state into the widget.
  virtual void ApplyBounds();
  virtual void ApplyVisible();
  virtual void TextChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  // Hands what a screen reader hears of the control on to its widget: the
  // name (the accessible name, else the text of the label whose focus
  // control it is, else its own default name) and the long hint. Called
  // whenever one of them may have changed (Controls.Accessibility.cpp).
  void AccessibilityChanged();
  // The name of the control where neither its accessible name nor a label
  // names it; empty: the one Qt gives its widget (a button's caption).
  virtual std::string GetDefaultAccessibleName() const { return {}; }

  virtual void RequestAlign();
  void UpdateAnchorRules();
  // Notes bounds that the widget took on its own (a window moved or resized
  // by the user); nothing is pushed back into the widget, nothing realigned.
  void SetBoundsFromWidget(int ALeft, int ATop, int AWidth, int AHeight);
  void SetVisibleFlag(bool Value) { MVisible = Value; }
  bool IsLoading() const { return GetComponentState().Contains(csLoading); }
  bool IsDestroying() const { return GetComponentState().Contains(csDestroying); }

  TControlStyle MControlStyle;

private:
  friend class TWinControl;
  friend class TCustomForm;
  // A label names the control whose focus control it is (MNamingLabel).
  friend class TCustomLabel;
  // The widget's link reaches the entry points below, the widget and the
  // painting.
  friend class TWidgetLink;
  // Every event of the widget comes through here; exceptions that escape the
  // control's handlers go to the application. Input of a disabled control,
  // or of a form that takes none, never reaches the control.
  bool MainWndProc(QEvent* Event);
  bool TakesInput() const;
  void ConstraintsChanged();
  void ParentFontChanged();
  void ParentColorChanged();
  void FontObjectChanged();

  TWinControl* MParent = nullptr;
  QWidget* MWidget = nullptr;
  TWidgetLink* MLink = nullptr;
  int MLeft = 0;
  int MTop = 0;
  int MWidth = 0;
  int MHeight = 0;
  TAlign MAlign = alNone;
  TAnchors MAnchors = {akLeft, akTop};
  TPoint MAnchorRules;
  TPoint MOriginalParentSize;
  bool MAnchorMove = false;
  TSizeConstraints MConstraints;
  bool MVisible = true;
  bool MEnabled = true;
  std::string MText;
  TFont MFont;
  bool MParentFont = true;
  bool MUpdatingFromParent = false;
  TColor MColor = clWindow;
  bool MParentColor = false;
  std::string MHint;
  bool MShowHint = false;
  TCursor MCursor = crDefault;
  TPopupMenu* MPopupMenu = nullptr;
  bool MMouseDownHere = false;
  std::string MAccessibleName;
  std::string MAccessibleDescription;
  // The label whose focus control this is, which names it.
  TCustomLabel* MNamingLabel = nullptr;
};

// A control with a window of its own: it holds child controls, aligns them,
// takes the keyboard focus and has a place in its parent's tab order.
class TWinControl : public TControl {
public:
  int GetControlCount() const { return static_cast<int>(MControls.size()); }
  TControl* GetControl(int Index) const;
  bool ContainsControl(const TControl* Control) const;

  void DisableAlign();
  void EnableAlign();
  void Realign();

  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  int GetTabOrder() const;
  void SetTabOrder(int Value);
  bool GetTabStop() const { return MTabStop; }
  void SetTabStop(bool Value);
  // Every windowed control below this one, in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // Which of Tab, the arrows, Enter and Esc this control handles itself.
  virtual unsigned GetDialogCode() const { return 0; }
  // Whether the widget's own handling of a key that nobody took runs.
  virtual bool WidgetHandlesKey(WORD Key, TShiftState Shift) const { return true; }
  bool DialogKey(WORD Key, TShiftState Shift) override;
  bool DialogChar(char16_t Char) override;
  void FocusChanged(TWinControl* Focused) override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

protected:
  TWinControl(TComponent* AOwner, QWidget* Widget);
  ~TWinControl() override;
  void BeforeDestruction() override;
  void Loaded() override;
  bool WndProc(QEvent* Event) override;
  // The widget in which child controls' widgets are placed.
  virtual QWidget* GetClientWidget() const { return GetWidget(); }
  // Where the client area's origin lies in that widget (below a form's menu
  // bar).
  virtual TPoint GetChildOffset() const { return {0, 0}; }

  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // The room that its controls are designed in: the client area, where no
  // scroll bar takes any of it.
  virtual TPoint GetDesignedRoom() const { return GetClientRect().BottomRight(); }
  virtual void AdjustClientRect(TRect& Rect) {}
  void AlignControl(TControl* AControl);

  // Raise OnKeyDown and OnKeyUp; a handler sets Key to 0 to swallow it.
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  // Raises OnKeyPress for a typed character; a handler sets Key to 0 to
  // swallow it.
  virtual void KeyPress(char16_t& Key);
  // The key events of the widget: the form's shortcuts, dialog keys and
  // accelerators, then the key and character events; what nobody took goes
  // to the widget (DefaultHandler).
  bool KeyEvent(QEvent* Event);
  // True while the focus arrives by a mouse click (in OnEnter, DoEnter).
  bool IsEnteringByMouse() const { return MEnteringByMouse; }
  virtual void DoEnter();
  virtual void DoExit();
  // Tab's passing the control by or not changed.
  virtual void TabStopChanged() {}
  // Applying a font is a change of the widget that the layer makes itself.
  void FontChanged() override;
  void ColorChanged() override;
  // True while the layer itself changes the widget (TWidgetChange in
  // WidgetAdapter_p.h): the widget's change signals meanwhile are not the
  // user's.
  bool ChangingWidget() const { return MWidgetChanges > 0; }

private:
  friend class TControl;
  friend class TCustomForm;
  friend class TWidgetChange;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void FreeChildControls();
  // The steps of AlignControls: the visible controls of one alignment in
  // their order (AControl, the one that moved, first), a control kept at its
  // anchors, and one placed at its edge of Rect, which it takes from Rect.
  std::vector<TControl*> ControlsOfAlign(TControl* AControl, TAlign Align) const;
  static void KeepAnchors(TControl* Control, TPoint ParentSize);
  static void PlaceAtEdge(TControl* Control, TAlign Align, TRect& Rect);
  bool HandleKeyDown(WORD& Key, TShiftState Shift);
  bool HandleKeyUp(WORD& Key, TShiftState Shift);
  bool HandleChar(char16_t& Char, TShiftState Shift);

  std::vector<TControl*> MControls;
  std::vector<TWinControl*> MTabList;
  int MAlignLevel = 0;
  bool MAlignmentNeeded = false;
  bool MTabStop = false;
  bool MEnteringByMouse = false;
  // Whether the control has had its first size event, which comes when it
  // is first shown whether or not its size changed since.
  bool MFirstSized = false;
  int MLoadingTabOrder = -1; // set in a resource, applied once all siblings exist
  int MWidgetChanges = 0;
};

// A control without a window of its own that draws itself (labels, images):
// it holds no controls and never takes the focus.
class TGraphicControl : public TControl {
public:
  TCanvas* GetCanvas() { return &MCanvas; }

protected:
  void PaintWidget(QPainter& Painter) override;
  explicit TGraphicControl(TComponent* AOwner);
  TGraphicControl(TComponent* AOwner, QWidget* Widget);
  // Draws the control on its canvas; nothing here.
  virtual void Paint() {}

private:
  TCanvas MCanvas;
};

// A windowed control that draws itself.
class TCustomControl : public TWinControl {
public:
  TCanvas* GetCanvas() { return &MCanvas; }

protected:
  void PaintWidget(QPainter& Painter) override;
  explicit TCustomControl(TComponent* AOwner);
  virtual void Paint() {}

private:
  TCanvas MCanvas;
};

// Makes a component of class T owned by Owner and named Name, as a form's
// design does for each of its parts:
//   ApplicationEvents = Create<TApplicationEvents>(this, "ApplicationEvents");
template <class T> T* Create(TComponent* Owner, const std::string& Name) {
  T* Made = new T(Owner);
  Made->SetName(Name);
  return Made;
}

// The same for a control, placed on Parent:
//   OKButton = Create<TButton>(this, "OKButton", ButtonPanel);
template <class T> T* Create(TComponent* Owner, const std::string& Name, TWinControl* Parent) {
  static_assert(std::is_base_of_v<TControl, T>, "only a control has a parent");
  T* Made = Create<T>(Owner, Name);
  Made->SetParent(Parent);
  return Made;
}

// The parts of a hint "short|long": the short one is the tool tip, the
// long one the status text; a hint without a bar is both.
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);

// The form that Control stands on, or null.
TCustomForm* GetParentForm(const TControl* Control);

// Runs Call as an event of Sender, where the layer's code is reached from
// outside it (a widget's signal, a timer, a notice): Sender is marked as
// dispatching the while, as RaiseEvent marks it, and an exception that
// escapes Call goes to the application's exception handling with Sender, as
// an event handler's would. Nothing runs for a component that is being freed.
void RunAsEvent(TObject* Sender, const std::function<void()>& Call) noexcept;

// The mouse as the system has it at the moment of the call, not as the event
// being handled saw it (Controls.Mouse.cpp). Buttons are named as the device
// has them; the desktop may swap the two main ones.
bool IsPhysicalMouseButtonDown(TMouseButton Button);
bool GetMouseButtonsSwapped();
// The cursor position in screen coordinates.
TPoint GetCursorPos();
// The windowed control of the layer under a screen position, or null.
TWinControl* FindVCLWindow(const TPoint& Pos);

} // namespace ClassLib
