// Controls: bounds, alignment and anchors, visibility, text, font, colour,
// hints, cursor and the mouse; the bases of self-drawing controls.
#include "Platform/ClassLib/Controls.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPalette>
#include <QWindow>

#include <algorithm>

#include "Platform/ClassLib/Dispatch_p.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// Maps an alignment to the anchors it implies: the edges it pins plus the sides it stretches
// along. For example, alTop pins left, top and right, so the control follows the parent's width
// and keeps its top. alNone, alCustom and any other value get the default of left and top.
TAnchors AnchorAlign(TAlign Align) {
  switch (Align) {
  case alTop:
    return {akLeft, akTop, akRight};
  case alBottom:
    return {akLeft, akRight, akBottom};
  case alLeft:
    return {akLeft, akTop, akBottom};
  case alRight:
    return {akRight, akTop, akBottom};
  case alClient:
    return {akLeft, akTop, akRight, akBottom};
  default:
    return {akLeft, akTop};
  }
}

// A component being freed runs nothing. Otherwise Sender is marked as dispatching for the length
// of Call. The scope is ended when Call returns, and dropped before the exception goes to
// HandleEventException when Call throws, so no exception leaves this noexcept function.
void RunAsEvent(TObject* Sender, const std::function<void()>& Call) noexcept {
  if (IsSenderBeingFreed(Sender))
    return;
  TDispatchScope Dispatching(Sender);
  try {
    Call();
    Dispatching.End();
  } catch (...) {
    Dispatching.Drop();
    HandleEventException(Sender);
  }
}

// With no bar, find gives npos and substr keeps the whole hint. For example, "Save|Saves the file"
// gives "Save".
std::string GetShortHint(const std::string& Hint) {
  return Hint.substr(0, Hint.find('|'));
}

// Only the first bar splits the hint: "Save|Saves the file" gives "Saves the file", and "a|b|c"
// gives "b|c".
std::string GetLongHint(const std::string& Hint) {
  const std::size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

// Walks up to the topmost parent and returns it only when it is a form. A control on a panel on a
// form finds the form; a chain that ends in a non-form gives null. The const_cast is needed
// because the result is a non-const form.
TCustomForm* GetParentForm(const TControl* Control) {
  if (Control == nullptr)
    return nullptr;
  while (Control->GetParent() != nullptr)
    Control = Control->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

// --- TSizeConstraints -----------------------------------------------------------

void TSizeConstraints::Changed() {
  // TControl's constructor hooks OnChange to ConstraintsChanged, so each setter below brings the
  // control's size within the new limits.
  RaiseEvent(this, OnChange, this);
}

// A negative value becomes 0, which means no limit. OnChange is raised even when the value stays
// the same.
void TSizeConstraints::SetMinWidth(int Value) {
  MMinWidth = std::max(Value, 0);
  Changed();
}
void TSizeConstraints::SetMinHeight(int Value) {
  MMinHeight = std::max(Value, 0);
  Changed();
}
void TSizeConstraints::SetMaxWidth(int Value) {
  MMaxWidth = std::max(Value, 0);
  Changed();
}
void TSizeConstraints::SetMaxHeight(int Value) {
  MMaxHeight = std::max(Value, 0);
  Changed();
}

// The maximum is applied before the minimum, so a minimum above the maximum wins. With MaxWidth
// 100 and MinWidth 150, a width of 200 becomes 100 and then 150. A limit of 0 is skipped.
void TSizeConstraints::Apply(int& Width, int& Height) const {
  if (MMaxWidth > 0 && Width > MMaxWidth)
    Width = MMaxWidth;
  if (MMinWidth > 0 && Width < MMinWidth)
    Width = MMinWidth;
  if (MMaxHeight > 0 && Height > MMaxHeight)
    Height = MMaxHeight;
  if (MMinHeight > 0 && Height < MMinHeight)
    Height = MMinHeight;
}

// --- TWidgetLink ----------------------------------------------------------------

TWidgetLink::~TWidgetLink() {
  // The widget went first (Qt freed it with a parent widget): the control
  // lets go of it.
  if (Control != nullptr) {
    // With both cleared, the control's destructor deletes a null widget, which does nothing, and
    // does not touch this link.
    Control->MWidget = nullptr;
    Control->MLink = nullptr;
  }
}

// --- TControl -------------------------------------------------------------------

TControl::TControl(TComponent* AOwner, QWidget* Widget) : TComponent(AOwner), MWidget(Widget) {
  // The link is how the widget's events and painting reach the control, so a widget of any other
  // class is refused.
  MLink = dynamic_cast<TWidgetLink*>(Widget);
  if (MLink == nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Control widget is not one of the layer's widgets");
  MLink->Control = this;
  // The defaults are click and double-click events; subclasses change the style, for example to
  // add csSetCaption or csOpaque.
  MControlStyle = {csClickEvents, csDoubleClicks};
  // Changes to the font and constraint objects come back to the control, which pushes them into
  // the widget.
  MFont.OnChange = [this](TObject*) { FontObjectChanged(); };
  MConstraints.OnChange = [this](TObject*) { ConstraintsChanged(); };
  // The widget stays hidden and empty until the control has a parent and bounds; ApplyVisible
  // shows it only when it has a parent.
  Widget->hide();
  Widget->setGeometry(0, 0, 0, 0);
  // Every move over a control is its OnMouseMove, buttons held or not.
  Widget->setMouseTracking(true);
  Widget->setFont(ToQFont(MFont));
  // With a screen reader on, Qt may make the widget's interface inside the
  // widget's constructor (a list's, a tree's do), before the widget is this
  // control's: Qt's own, which tells less than the layer's. Forgotten, the
  // next question makes the one of the control's kind.
  ForgetAccessibleInterface(Widget);
}

// Unless teardown is already under way, the control leaves its parent's list. It also unhooks the
// link so that the link's destructor, run as the widget is deleted, does not write into this
// control.
TControl::~TControl() {
  if (!IsTornDown() && MParent != nullptr)
    MParent->RemoveControl(this);
  if (MLink != nullptr)
    MLink->Control = nullptr;
  delete MWidget;
}

// Leaves the parent here, before any destructor runs, while the object is still whole and virtual
// calls still reach the derived class.
void TControl::BeforeDestruction() {
  Destroying();
  SetParent(nullptr);
  TComponent::BeforeDestruction();
}

// UpdateAnchorRules does nothing while IsLoading is true; here it runs after the base class's
// Loaded.
void TControl::Loaded() {
  TComponent::Loaded();
  // The parent has been loaded and aligned before: the anchors measure
  // against its final size, as the control was designed in it (a page's
  // scroll bar, shown since, takes its room from the controls).
  UpdateAnchorRules();
  // A nonzero recorded size means the anchors keep distances. It is replaced by the parent's
  // designed room, which leaves out any scroll bar. Default anchors leave {0, 0} as it was.
  if (MParent != nullptr && !(MOriginalParentSize == TPoint{0, 0}))
    MOriginalParentSize = MParent->GetDesignedRoom();
}

// Forgets a popup menu freed elsewhere, so the context-menu case never uses a freed menu.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == MPopupMenu)
    MPopupMenu = nullptr;
  TComponent::Notification(AComponent, Operation);
}

// The free notification moves from the old menu to the new one, so Notification hears only of the
// current menu.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == MPopupMenu)
    return;
  if (MPopupMenu != nullptr)
    RemoveFreeNotification(MPopupMenu);
  MPopupMenu = Value;
  if (MPopupMenu != nullptr)
    FreeNotification(MPopupMenu);
}

namespace {

// The events that MainWndProc withholds from a control that takes no input: keys, shortcuts,
// mouse, wheel, context menu, touch and tablet. Painting, focus and geometry events still pass.
bool IsInputEvent(const QEvent* Event) {
  switch (Event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
  case QEvent::Shortcut:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::TabletPress:
  case QEvent::TabletRelease:
  case QEvent::TabletMove:
    return true;
  default:
    return false;
  }
}

} // namespace

// Qt's isEnabled is false also when a parent widget is disabled. The form, when there is one, must
// also accept input.
bool TControl::TakesInput() const {
  if (MWidget == nullptr || !MWidget->isEnabled())
    return false;
  const TCustomForm* Form = GetParentForm(this);
  return Form == nullptr || Form->IsEnabledForInput();
}

bool TControl::MainWndProc(QEvent* Event) {
  if (IsInputEvent(Event) && !TakesInput()) {
    // A disabled control ignores its input, which Qt then hands to the
    // parent, as the system does with the mouse input of a disabled child
    // window. A form that waits for a modal form takes nothing at all.
    if (MWidget != nullptr && !MWidget->isEnabled()) {
      // Ignored and reported unhandled, so Qt passes the event on to the parent widget.
      Event->ignore();
      return false;
    }
    // Accepted and reported handled, so the event goes nowhere: a form waiting for a modal form
    // swallows its input.
    Event->accept();
    return true;
  }
  // A call posted to the widget (a form's Release) is the layer's own work
  // after an event, not an event of the control.
  TDispatchScope Dispatching(Event->type() != QEvent::MetaCall ? this : nullptr);
  try {
    const bool Handled = WndProc(Event);
    Dispatching.End();
    return Handled;
  } catch (...) {
    Dispatching.Drop();
    HandleEventException(this);
    // Reported handled, so Qt does no further processing of an event whose handler failed.
    return true;
  }
}

// BaseEvent is the widget's own Qt processing; a control whose widget has already gone gets false.
bool TControl::DefaultHandler(QEvent* Event) {
  return MLink != nullptr ? MLink->BaseEvent(Event) : false;
}

namespace {

// Any button other than right and middle, including the extra buttons, counts as the left one.
TMouseButton ButtonOf(Qt::MouseButton Button) {
  switch (Button) {
  case Qt::RightButton:
    return mbRight;
  case Qt::MiddleButton:
    return mbMiddle;
  default:
    return mbLeft;
  }
}

} // namespace

bool TControl::WndProc(QEvent* Event) {
  switch (Event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    // The widget processes the press first, so its own state, such as a pressed button, is updated
    // before the control's handlers run.
    const bool Result = DefaultHandler(Event);
    // Freed by what the widget did (a handler of its click), the control
    // raises nothing more.
    if (IsBeingFreed()) {
      Event->accept();
      return Result;
    }
    const QPoint Pos = Mouse->position().toPoint();
    TShiftState Shift = ShiftFromQt(Mouse->modifiers(), Mouse->buttons());
    const TMouseButton Button = ButtonOf(Mouse->button());
    // A double-click still raises MouseDown, with ssDouble added. It never sets MMouseDownHere, so
    // the release that follows a double-click raises no second Click.
    if (Event->type() == QEvent::MouseButtonDblClick) {
      Shift.Include(ssDouble);
      if (MControlStyle.Contains(csDoubleClicks) && Button == mbLeft)
        DblClick();
    } else if (Button == mbLeft && MControlStyle.Contains(csClickEvents)) {
      MMouseDownHere = true;
    }
    MouseDown(Button, Shift, Pos.x(), Pos.y());
    // A control's mouse events are its own, never its parent's.
    Event->accept();
    return Result;
  }
  // With a popup menu set, the menu opens at the event's screen position and the widget never sees
  // the event; otherwise the widget handles it.
  case QEvent::ContextMenu:
    if (MPopupMenu != nullptr) {
      const QPoint Global = static_cast<QContextMenuEvent*>(Event)->globalPos();
      MPopupMenu->Popup(Global.x(), Global.y());
      Event->accept();
      return true;
    }
    return DefaultHandler(Event);
  case QEvent::MouseButtonRelease: {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    const bool Result = DefaultHandler(Event);
    const QPoint Pos = Mouse->position().toPoint();
    const TMouseButton Button = ButtonOf(Mouse->button());
    // Click needs a left press that began on this control and a release inside the client rect, so
    // dragging off before releasing cancels the click. The flag is cleared either way.
    if (Button == mbLeft && MMouseDownHere && !IsBeingFreed()) {
      MMouseDownHere = false;
      if (GetClientRect().Contains({Pos.x(), Pos.y()}))
        Click();
    }
    // A button's click, the widget's or ours, may have freed the control.
    if (IsBeingFreed()) {
      Event->accept();
      return Result;
    }
    MouseUp(Button, ShiftFromQt(Mouse->modifiers(), Mouse->buttons()), Pos.x(), Pos.y());
    Event->accept();
    return Result;
  }
  // Mouse tracking is on, so this arrives with or without buttons held.
  case QEvent::MouseMove: {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    const bool Result = DefaultHandler(Event);
    const QPoint Pos = Mouse->position().toPoint();
    MouseMove(ShiftFromQt(Mouse->modifiers(), Mouse->buttons()), Pos.x(), Pos.y());
    Event->accept();
    return Result;
  }
  default:
    return DefaultHandler(Event);
  }
}

void TControl::PaintWidget(QPainter&) {}

// False means the key was not taken, so the form offers it to the next control.
bool TControl::DialogKey(WORD, TShiftState) {
  return false;
}

bool TControl::DialogChar(char16_t) {
  return false;
}

void TControl::Click() {
  RaiseEvent(this, OnClick, this);
}

void TControl::DblClick() {
  RaiseEvent(this, OnDblClick, this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  RaiseEvent(this, OnMouseDown, this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  RaiseEvent(this, OnMouseUp, this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  RaiseEvent(this, OnMouseMove, this, Shift, X, Y);
}

void TControl::Resize() {
  RaiseEvent(this, OnResize, this);
}

// Walks up the new parent's chain and refuses a parent that is this control or one of its
// children, before anything changes. The control is removed from the old parent before it is
// inserted into the new one.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == MParent)
    return;
  for (const TControl* Control = AParent; Control != nullptr; Control = Control->MParent)
    if (Control == this)
      CLASSLIB_RAISE(EInvalidOperation, "A control cannot have itself as its parent");
  if (MParent != nullptr)
    MParent->RemoveControl(this);
  if (AParent != nullptr)
    AParent->InsertControl(this);
}

// Constraints apply first, then any negative size becomes 0. Equal bounds return with no work and
// no event. Only a change of size realigns a windowed control's children and raises Resize, so a
// pure move raises no Resize.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  MConstraints.Apply(AWidth, AHeight);
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == MLeft && ATop == MTop && AWidth == MWidth && AHeight == MHeight)
    return;
  const bool Resized = AWidth != MWidth || AHeight != MHeight;
  MLeft = ALeft;
  MTop = ATop;
  MWidth = AWidth;
  MHeight = AHeight;
  ApplyBounds();
  UpdateAnchorRules();
  RequestAlign();
  if (Resized) {
    if (auto* Win = dynamic_cast<TWinControl*>(this))
      Win->Realign();
    if (!IsLoading() && !IsDestroying())
      Resize();
  }
}

// For example, a width of 50 under a new MinWidth of 80 takes the full SetBounds path to width 80.
void TControl::ConstraintsChanged() {
  int Width = MWidth;
  int Height = MHeight;
  MConstraints.Apply(Width, Height);
  if (Width != MWidth || Height != MHeight)
    SetBounds(MLeft, MTop, Width, Height);
  else
    ApplyBounds(); // the widget takes the new limits even when the size stays
}

// Skips ApplyBounds, the anchor rules and realignment, so geometry that the widget set itself is
// not pushed back into it.
void TControl::SetBoundsFromWidget(int ALeft, int ATop, int AWidth, int AHeight) {
  MLeft = ALeft;
  MTop = ATop;
  MWidth = AWidth;
  MHeight = AHeight;
}

// Bounds are relative to the parent's client area, which the offset shifts in the client widget.
// For example, Top 10 with an offset of (0, 20) places the widget at y 30.
void TControl::ApplyBounds() {
  if (MWidget == nullptr)
    return;
  const TPoint Offset = MParent != nullptr ? MParent->GetChildOffset() : TPoint{0, 0};
  MWidget->setGeometry(MLeft + Offset.X, MTop + Offset.Y, MWidth, MHeight);
}

TRect TControl::GetClientRect() const {
  return Rect(0, 0, MWidth, MHeight);
}

// Adds the non-client part to the requested size. With Width 100 and a client width of 96, a value
// of 200 gives a width of 204.
void TControl::SetClientWidth(int Value) {
  SetWidth(Value + (MWidth - GetClientWidth()));
}

void TControl::SetClientHeight(int Value) {
  SetHeight(Value + (MHeight - GetClientHeight()));
}

// Anchors are reset to the ones the alignment implies. Outside loading, moving between a
// top/bottom and a left/right alignment swaps width and height, so an alTop bar of 300×40 becomes
// a 40×300 alLeft bar.
void TControl::SetAlign(TAlign Value) {
  if (Value == MAlign)
    return;
  const TAlign Old = MAlign;
  MAlign = Value;
  MAnchors = AnchorAlign(Value);
  const auto Vertical = [](TAlign A) { return A == alTop || A == alBottom; };
  const auto Horizontal = [](TAlign A) { return A == alLeft || A == alRight; };
  if (!IsLoading() &&
      ((Vertical(Old) && Horizontal(Value)) || (Horizontal(Old) && Vertical(Value))))
    SetBounds(MLeft, MTop, MHeight, MWidth);
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (Value == MAnchors)
    return;
  MAnchors = Value;
  UpdateAnchorRules();
}

// Per axis, the rule records the size when both sides are anchored, the near position when only
// the far side is, and the centre otherwise. For example, Left 10 and Width 40 anchored on the
// left give an X rule of 30. The default anchors clear the parent size to {0, 0}; otherwise the
// parent's client size is noted.
void TControl::UpdateAnchorRules() {
  // While a resource is built the parent has not been aligned yet: the
  // distances are taken when the control is loaded.
  if (MAnchorMove || IsLoading())
    return;
  if (MAnchors == AnchorAlign(alNone)) {
    MOriginalParentSize = {0, 0};
    return;
  }
  if (MAnchors.Contains(akRight))
    MAnchorRules.X = MAnchors.Contains(akLeft) ? MWidth : MLeft;
  else
    MAnchorRules.X = MLeft + MWidth / 2;
  if (MAnchors.Contains(akBottom))
    MAnchorRules.Y = MAnchors.Contains(akTop) ? MHeight : MTop;
  else
    MAnchorRules.Y = MTop + MHeight / 2;
  if (MParent != nullptr)
    MOriginalParentSize = MParent->GetClientRect().BottomRight();
}

void TControl::RequestAlign() {
  if (MParent != nullptr)
    MParent->AlignControl(this);
}

// The parent realigns because its alignment takes only visible controls.
void TControl::SetVisible(bool Value) {
  if (Value == MVisible)
    return;
  MVisible = Value;
  ApplyVisible();
  RequestAlign();
}

// A visible control without a parent keeps its widget hidden.
void TControl::ApplyVisible() {
  if (MWidget != nullptr)
    MWidget->setVisible(MVisible && MParent != nullptr);
}

bool TControl::GetShowing() const {
  return MVisible && MParent != nullptr && MParent->GetShowing();
}

void TControl::SetEnabled(bool Value) {
  if (Value == MEnabled)
    return;
  MEnabled = Value;
  if (MWidget != nullptr)
    MWidget->setEnabled(Value);
}

// Setting the same text raises no TextChanged.
void TControl::SetText(const std::string& Value) {
  if (Value == MText)
    return;
  MText = Value;
  TextChanged();
}

void TControl::TextChanged() {
  Invalidate();
}

// The test is made before renaming. A caption that still equals the old name follows the new one:
// Button1 renamed OK gets the caption "OK", but a caption "Save" stays.
void TControl::SetName(const std::string& NewName) {
  const bool ChangeText =
      MControlStyle.Contains(csSetCaption) && !IsLoading() && GetName() == MText;
  TComponent::SetName(NewName);
  if (ChangeText)
    SetText(NewName);
}

// A font change made from outside ends ParentFont. A copy from the parent, flagged by
// MUpdatingFromParent, keeps it.
void TControl::FontObjectChanged() {
  if (!MUpdatingFromParent)
    MParentFont = false;
  FontChanged();
}

// The text colour goes to the active and inactive groups only, so Qt's disabled colours stay.
void TControl::FontChanged() {
  if (MWidget == nullptr)
    return;
  MWidget->setFont(ToQFont(MFont));
  const QColor Color = ToQColor(MFont.GetColor());
  QPalette Palette = MWidget->palette();
  for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      Palette.setColor(Group, Role, Color);
  MWidget->setPalette(Palette);
}

void TControl::ParentFontChanged() {
  if (!MParentFont || MParent == nullptr)
    return;
  MUpdatingFromParent = true;
  // Assign raises the font's OnChange, which reaches FontChanged while the flag keeps ParentFont
  // set.
  MFont.Assign(MParent->MFont);
  MUpdatingFromParent = false;
}

// Turning ParentFont off keeps the font as it is now.
void TControl::SetParentFont(bool Value) {
  MParentFont = Value;
  if (Value)
    ParentFontChanged();
}

// An explicit colour ends ParentColor, even when it equals the current one.
void TControl::SetColor(TColor Value) {
  MParentColor = false;
  if (Value == MColor)
    return;
  MColor = Value;
  ColorChanged();
}

void TControl::ColorChanged() {
  if (MWidget == nullptr)
    return;
  SetPaletteColor(MWidget, QPalette::Window, ToQColor(MColor));
  // Only a csOpaque control fills its background; the others show their parent's background
  // through.
  MWidget->setAutoFillBackground(MControlStyle.Contains(csOpaque));
}

void TControl::ParentColorChanged() {
  // Runs only while the control follows its parent's colour and the two colours differ.
  if (!MParentColor || MParent == nullptr || MParent->MColor == MColor)
    return;
  MColor = MParent->MColor;
  ColorChanged();
}

void TControl::SetParentColor(bool Value) {
  MParentColor = Value;
  if (Value)
    ParentColorChanged();
}

void TControl::SetHint(const std::string& Value) {
  MHint = Value;
  // The tool tip shows the short hint only while ShowHint is set. The long hint feeds the screen
  // reader, hence AccessibilityChanged.
  if (MWidget != nullptr)
    MWidget->setToolTip(MShowHint ? ToQString(GetShortHint(MHint)) : QString());
  AccessibilityChanged();
}

void TControl::SetShowHint(bool Value) {
  MShowHint = Value;
  // Reapplies the hint so the tool tip follows the new setting.
  SetHint(MHint);
}

void TControl::SetCursor(TCursor Value) {
  MCursor = Value;
  if (MWidget == nullptr)
    return;
  // Qt's unsetCursor makes the widget use its parent's cursor.
  if (Value == crDefault)
    MWidget->unsetCursor();
  else
    MWidget->setCursor(QtCursorOf(Value));
}

// A scrolling control (tree, list, memo) draws its contents on its
// viewport, a child that a repaint of the control itself leaves as it was.
void TControl::Invalidate() {
  if (MWidget == nullptr)
    return;
  // update only schedules a paint; Repaint below paints at once.
  MWidget->update();
  if (auto* Area = qobject_cast<QAbstractScrollArea*>(MWidget))
    Area->viewport()->update();
}

void TControl::Repaint() {
  if (MWidget == nullptr)
    return;
  MWidget->repaint();
  if (auto* Area = qobject_cast<QAbstractScrollArea*>(MWidget))
    Area->viewport()->repaint();
}

void TControl::Update() {
  // A window that was just shown can be drawn only once the window system
  // has mapped it, and "paint now" comes before work that holds the message
  // loop up (the splash picture, the progress window): wait for the mapping,
  // briefly and taking no input, then draw and hand the drawing over.
  QWindow* Handle =
      MWidget != nullptr && MWidget->isVisible() ? MWidget->window()->windowHandle() : nullptr;
  // The wait happens only for a visible widget whose window is not yet exposed.
  const bool Waited = Handle != nullptr && !Handle->isExposed();
  if (Waited) {
    QElapsedTimer Clock;
    Clock.start();
    // The loop waits at most about 500 ms, and each pass processes events for up to 20 ms.
    while (!Handle->isExposed() && Clock.elapsed() < 500)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  Repaint();
  if (Waited)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Moves to the end of the parent's list and to the top of the widget stack. The parent realigns
// because the list's order decides placement among controls of one alignment.
void TControl::BringToFront() {
  if (MParent != nullptr) {
    auto& List = MParent->MControls;
    List.erase(std::find(List.begin(), List.end(), this));
    List.push_back(this);
    MParent->Realign();
  }
  if (MWidget != nullptr)
    MWidget->raise();
}

// The reverse of BringToFront: the control moves to the start of the list and below its sibling
// widgets.
void TControl::SendToBack() {
  if (MParent != nullptr) {
    auto& List = MParent->MControls;
    List.erase(std::find(List.begin(), List.end(), this));
    List.insert(List.begin(), this);
    MParent->Realign();
  }
  if (MWidget != nullptr)
    MWidget->lower();
}

TPoint TControl::ClientToScreen(TPoint Point) const {
  // Without a widget, the point is returned unchanged; ScreenToClient does the same.
  if (MWidget == nullptr)
    return Point;
  const QPoint Global = MWidget->mapToGlobal(QPoint(Point.X, Point.Y));
  return {Global.x(), Global.y()};
}

TPoint TControl::ScreenToClient(TPoint Point) const {
  if (MWidget == nullptr)
    return Point;
  const QPoint Local = MWidget->mapFromGlobal(QPoint(Point.X, Point.Y));
  return {Local.x(), Local.y()};
}

// --- TGraphicControl, TCustomControl ----------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner, new TPaintWidget) {}

TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* Widget) : TControl(AOwner, Widget) {
  // A graphic control never takes the keyboard focus.
  Widget->setFocusPolicy(Qt::NoFocus);
}

// The canvas holds the painter only for this call, and takes the control's font each time. Paint
// runs through RunAsEvent, so its exceptions go to the application rather than through Qt's paint
// event.
void TGraphicControl::PaintWidget(QPainter& Painter) {
  MCanvas.SetPainter(&Painter);
  MCanvas.GetFont()->Assign(*GetFont());
  RunAsEvent(this, [this] { Paint(); });
  MCanvas.SetPainter(nullptr);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner, new TPaintWidget) {}

// The same painting steps as TGraphicControl, for a windowed control.
void TCustomControl::PaintWidget(QPainter& Painter) {
  MCanvas.SetPainter(&Painter);
  MCanvas.GetFont()->Assign(*GetFont());
  RunAsEvent(this, [this] { Paint(); });
  MCanvas.SetPainter(nullptr);
}

} // namespace ClassLib
