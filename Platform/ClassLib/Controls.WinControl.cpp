// Windowed controls: children and their alignment, focus and tab order, keys.
#include "Platform/ClassLib/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <algorithm>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

TWinControl::TWinControl(TComponent* AOwner, QWidget* Widget) : TControl(AOwner, Widget) {
  // Every windowed control starts with Qt focus turned off, so Qt does not focus its widget by
  // click or Tab unless a policy is set elsewhere.
  Widget->setFocusPolicy(Qt::NoFocus);
}

TWinControl::~TWinControl() {
  // When BeforeDestruction has not already torn the control down, the destructor frees owned
  // components and then children, in the same order.
  if (!IsTornDown()) {
    DestroyComponents();
    FreeChildControls();
  }
}

void TWinControl::BeforeDestruction() {
  Destroying();
  // Owned components go first, each after its removal notice, while every
  // control still holds its state; then child controls owned elsewhere.
  DestroyComponents();
  FreeChildControls();
  TControl::BeforeDestruction();
}

void TWinControl::FreeChildControls() {
  // The loop ends only when each pass shrinks MControls. A child already being freed is just
  // unlinked, and any other child is freed; this relies on Free taking the child out of the list.
  while (!MControls.empty()) {
    TControl* Control = MControls.back();
    if (Control->IsBeingFreed())
      RemoveControl(Control);
    else
      Control->Free();
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // A tab order from the resource may name places of siblings made later.
  if (MLoadingTabOrder >= 0) {
    const int TabOrder = MLoadingTabOrder;
    MLoadingTabOrder = -1;
    SetTabOrder(TabOrder);
  }
  Realign();
}

TControl* TWinControl::GetControl(int Index) const {
  // An index of -1, or one equal to the count, raises EListError.
  if (Index < 0 || Index >= GetControlCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MControls[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  // The walk goes up through the parents, so a control contains itself and every descendant; null
  // gives false.
  for (; Control != nullptr; Control = Control->GetParent())
    if (Control == this)
      return true;
  return false;
}

void TWinControl::InsertControl(TControl* AControl) {
  // The new child goes last in MControls and, if windowed, last in the tab order.
  MControls.push_back(AControl);
  auto* Win = dynamic_cast<TWinControl*>(AControl);
  if (Win != nullptr)
    MTabList.push_back(Win);
  AControl->MParent = this;
  if (QWidget* Widget = AControl->MWidget; Widget != nullptr && GetClientWidget() != nullptr) {
    Widget->setParent(GetClientWidget());
    // Windowed controls stand above the controls that are drawn on their
    // parent, as in the class library.
    if (Win != nullptr) {
      Widget->raise();
    } else {
      // A child drawn on its parent is stacked just under the first windowed sibling that has a
      // widget, so it stays below every windowed sibling; with none, it goes on top.
      const auto FirstWin = std::find_if(MControls.begin(), MControls.end(), [](TControl* C) {
        return dynamic_cast<TWinControl*>(C) != nullptr && C->MWidget != nullptr;
      });
      if (FirstWin != MControls.end())
        Widget->stackUnder((*FirstWin)->MWidget);
      else
        Widget->raise();
    }
    // Bounds and enabled state are applied after reparenting, so they take effect in the new
    // parent's coordinates.
    AControl->ApplyBounds();
    Widget->setEnabled(AControl->MEnabled);
  }
  // The child takes the parent's font and color only when it follows them. Its visibility and
  // anchor rules are then set, and only this control is aligned.
  if (AControl->MParentFont)
    AControl->ParentFontChanged();
  if (AControl->MParentColor)
    AControl->ParentColorChanged();
  AControl->ApplyVisible();
  AControl->UpdateAnchorRules();
  AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
  // The form is told to move focus off the control while it still sits under this parent.
  if (TCustomForm* Form = GetParentForm(this))
    Form->DefocusControl(AControl);
  // Erasing from both lists is harmless for a control drawn on its parent, which is never in
  // MTabList.
  MControls.erase(std::remove(MControls.begin(), MControls.end(), AControl), MControls.end());
  MTabList.erase(std::remove(MTabList.begin(), MTabList.end(), AControl), MTabList.end());
  AControl->MParent = nullptr;
  if (QWidget* Widget = AControl->MWidget) {
    Widget->hide();
    Widget->setParent(nullptr);
  }
  // Realign is skipped while destroying; AlignControl would return at once anyway.
  if (!IsDestroying())
    Realign();
}

void TWinControl::FontChanged() {
  TWidgetChange Guard(this);
  TControl::FontChanged();
  // The index loop rechecks the size on every pass, so it stays in bounds if a child's handler
  // changes the list.
  for (std::size_t I = 0; I < MControls.size(); ++I)
    MControls[I]->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (std::size_t I = 0; I < MControls.size(); ++I)
    MControls[I]->ParentColorChanged();
}

void TWinControl::DisableAlign() {
  // DisableAlign and EnableAlign nest: alignment waits until every DisableAlign is matched, and an
  // extra EnableAlign does not drop the level below zero. A request made meanwhile sets
  // MAlignmentNeeded and runs once at the last EnableAlign.
  ++MAlignLevel;
}

void TWinControl::EnableAlign() {
  if (MAlignLevel > 0)
    --MAlignLevel;
  if (MAlignLevel == 0 && MAlignmentNeeded)
    Realign();
}

void TWinControl::Realign() {
  AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
  if (IsLoading() || IsDestroying())
    return;
  if (MAlignLevel != 0) {
    MAlignmentNeeded = true;
    return;
  }
  // The level is raised so that resizes made by AlignControls only set MAlignmentNeeded. That flag
  // is cleared before EnableAlign, so no second pass follows.
  DisableAlign();
  TRect Area = GetClientRect();
  AlignControls(AControl, Area);
  MAlignmentNeeded = false;
  EnableAlign();
}

namespace {

// Whether C1 goes before C2 among the controls of one alignment.
bool InsertBefore(const TControl* C1, const TControl* C2, TAlign Align) {
  // Top and left groups fill from the near edge, while bottom and right groups put the control
  // whose far edge is furthest out first. For example, two alBottom controls ending at 100 and 80
  // are placed in that order. On ties, a new top or left control goes after, and a new bottom or
  // right control goes before.
  switch (Align) {
  case alTop:
    return C1->GetTop() < C2->GetTop();
  case alBottom:
    return C1->GetTop() + C1->GetHeight() >= C2->GetTop() + C2->GetHeight();
  case alLeft:
    return C1->GetLeft() < C2->GetLeft();
  case alRight:
    return C1->GetLeft() + C1->GetWidth() >= C2->GetLeft() + C2->GetWidth();
  default:
    return false;
  }
}

} // namespace

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // Nothing is done unless some child is aligned or has anchors other than those of alNone.
  const bool Work = std::any_of(MControls.begin(), MControls.end(), [](const TControl* C) {
    return C->MAlign != alNone || C->MAnchors != AnchorAlign(alNone);
  });
  if (!Work)
    return;
  AdjustClientRect(Rect);
  const TPoint ParentSize = GetClientRect().BottomRight();
  // Edge groups take their space from Rect in the order top, bottom, left, right, and alClient
  // fills what is left. Custom and unaligned controls use the full client size, not the shrunken
  // Rect.
  for (TAlign Align : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone})
    for (TControl* Control : ControlsOfAlign(AControl, Align)) {
      if (Control->MParent != this)
        continue; // removed by a handler meanwhile
      if (Align == alNone || Align == alCustom)
        KeepAnchors(Control, ParentSize);
      else
        PlaceAtEdge(Control, Align, Rect);
    }
}

std::vector<TControl*> TWinControl::ControlsOfAlign(TControl* AControl, TAlign Align) const {
  const auto Takes = [Align](const TControl* C) {
    return C->MAlign == Align && (Align == alNone || C->MVisible);
  };
  std::vector<TControl*> List;
  // The control that caused the alignment goes first in its group; the others are placed by an
  // insertion sort on InsertBefore. Hidden controls are left out, except unaligned ones, which
  // still follow their anchors.
  if (AControl != nullptr && AControl->MParent == this && Takes(AControl))
    List.push_back(AControl);
  for (TControl* Control : MControls) {
    if (Control == AControl || !Takes(Control))
      continue;
    std::size_t J = 0;
    while (J < List.size() && !InsertBefore(Control, List[J], Align))
      ++J;
    List.insert(List.begin() + static_cast<std::ptrdiff_t>(J), Control);
  }
  return List;
}

void TWinControl::KeepAnchors(TControl* Control, TPoint ParentSize) {
  // Anchored controls keep their distances to the anchored edges; a control
  // anchored to neither edge keeps its centre in proportion.
  const TPoint Original = Control->MOriginalParentSize;
  // Without a recorded parent size there is nothing to scale against, and MulDiv is never given a
  // zero divisor.
  if (Original.X == 0 || Original.Y == 0)
    return;
  const TAnchors Anchors = Control->MAnchors;
  int NewLeft = Control->MLeft;
  int NewTop = Control->MTop;
  int NewWidth = Control->MWidth;
  int NewHeight = Control->MHeight;
  // With both horizontal anchors, Original.X 200 and MAnchorRules.X 150, a parent grown to 300
  // gives a width of 250, keeping the gap of 50.
  if (Anchors.Contains(akRight)) {
    if (Anchors.Contains(akLeft))
      NewWidth = ParentSize.X - (Original.X - Control->MAnchorRules.X);
    else
      NewLeft = ParentSize.X - (Original.X - Control->MAnchorRules.X);
  } else if (!Anchors.Contains(akLeft)) {
    // With neither anchor, MAnchorRules.X is scaled as a centre: 100 in 200 becomes 150 in 300,
    // and a width of 80 then gives a left of 110.
    NewLeft = MulDiv(Control->MAnchorRules.X, ParentSize.X, Original.X) - NewWidth / 2;
  }
  if (Anchors.Contains(akBottom)) {
    if (Anchors.Contains(akTop))
      NewHeight = ParentSize.Y - (Original.Y - Control->MAnchorRules.Y);
    else
      NewTop = ParentSize.Y - (Original.Y - Control->MAnchorRules.Y);
  } else if (!Anchors.Contains(akTop)) {
    NewTop = MulDiv(Control->MAnchorRules.Y, ParentSize.Y, Original.Y) - NewHeight / 2;
  }
  // MAnchorMove is true only during this SetBounds call, so code reached from it can tell an
  // alignment move from any other.
  Control->MAnchorMove = true;
  Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
  Control->MAnchorMove = false;
}

void TWinControl::PlaceAtEdge(TControl* Control, TAlign Align, TRect& Rect) {
  // A negative extent of Rect falls back to the control's own size. For example, in Rect
  // (0,0,300,200) an alTop control 30 high is placed at (0,0) with size 300 by 30, and Rect.Top
  // becomes 30.
  int NewWidth = Rect.Right - Rect.Left;
  if (NewWidth < 0 || Align == alLeft || Align == alRight)
    NewWidth = Control->MWidth;
  int NewHeight = Rect.Bottom - Rect.Top;
  if (NewHeight < 0 || Align == alTop || Align == alBottom)
    NewHeight = Control->MHeight;
  int NewLeft = Rect.Left;
  int NewTop = Rect.Top;
  switch (Align) {
  case alTop:
    Rect.Top += NewHeight;
    break;
  case alBottom:
    Rect.Bottom -= NewHeight;
    NewTop = Rect.Bottom;
    break;
  case alLeft:
    Rect.Left += NewWidth;
    break;
  case alRight:
    Rect.Right -= NewWidth;
    NewLeft = Rect.Right;
    break;
  default:
    break;
  }
  Control->MAnchorMove = true;
  Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
  Control->MAnchorMove = false;
  // A control that kept another size (its constraints) moves the edge.
  const int DeltaW = NewWidth - Control->MWidth;
  const int DeltaH = NewHeight - Control->MHeight;
  switch (Align) {
  case alTop:
    Rect.Top -= DeltaH;
    break;
  case alBottom:
    Rect.Bottom += DeltaH;
    break;
  case alLeft:
    Rect.Left -= DeltaW;
    break;
  case alRight:
    Rect.Right += DeltaW;
    break;
  case alClient:
    Rect.Right -= DeltaW;
    Rect.Bottom -= DeltaH;
    break;
  default:
    break;
  }
}

bool TWinControl::CanFocus() const {
  const TCustomForm* Form = GetParentForm(this);
  if (Form == nullptr)
    return false;
  // This checks this control and each parent below the form; the form's own state is left to
  // SetFocus. A control without a form cannot be focused.
  for (const TControl* Control = this; Control != Form; Control = Control->GetParent())
    if (!Control->GetVisible() || !Control->GetEnabled())
      return false;
  return true;
}

bool TWinControl::Focused() const {
  const TCustomForm* Form = GetParentForm(this);
  return Form != nullptr && Form->GetActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* Form = GetParentForm(this);
  if (Form == nullptr || !Form->GetVisible() || !Form->GetEnabled() || !CanFocus())
    CLASSLIB_RAISE(EInvalidOperation, "Cannot focus a disabled or invisible window");
  Form->FocusControl(this);
}

void TWinControl::SetTabStop(bool Value) {
  if (Value == MTabStop)
    return;
  MTabStop = Value;
  TabStopChanged();
}

int TWinControl::GetTabOrder() const {
  // The tab order is the position in the parent's MTabList. It is -1 without a parent, and for a
  // control drawn on its parent, which is never in that list.
  if (GetParent() == nullptr)
    return -1;
  const auto& List = GetParent()->MTabList;
  const auto It = std::find(List.begin(), List.end(), this);
  return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
  // While loading, the value is kept for Loaded and also applied now; Loaded applies it again once
  // every sibling exists.
  if (IsLoading())
    MLoadingTabOrder = Value;
  if (GetParent() == nullptr)
    return;
  auto& List = GetParent()->MTabList;
  // The control must be in its parent's list; InsertControl puts each windowed child there.
  List.erase(std::find(List.begin(), List.end(), this));
  const int Count = static_cast<int>(List.size());
  // A negative value, or one past the end, puts the control last: with three other siblings, 7
  // gives index 3.
  const int Index = Value < 0 || Value > Count ? Count : Value;
  List.insert(List.begin() + Index, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  // The walk is depth first, so each control is followed by its own windowed descendants before
  // its next sibling. List is appended to and not cleared.
  for (TWinControl* Control : MTabList) {
    List.push_back(Control);
    Control->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty())
    return nullptr;
  const int Count = static_cast<int>(List.size());
  const auto Found = std::find(List.begin(), List.end(), CurControl);
  // A CurControl that is not found gets a start from which the first step lands on the first
  // control going forward, or the last going back.
  const int Start = Found != List.end() ? static_cast<int>(Found - List.begin())
                    : GoForward         ? Count - 1
                                        : 0;
  int I = Start;
  do {
    // The index wraps around. CurControl itself is checked last, after one full lap. For example,
    // with Count 4 and Start 3 going forward, the order is 0, 1, 2, 3.
    I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
    TWinControl* Candidate = List[static_cast<std::size_t>(I)];
    if (Candidate->CanFocus() && (!CheckTabStop || Candidate->MTabStop) &&
        (!CheckParent || Candidate->GetParent() == this))
      return Candidate;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // A search that ignores tab stops keeps to this control's direct children.
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    Next->SetFocus();
}

bool TWinControl::DialogKey(WORD Key, TShiftState Shift) {
  // Children are asked in MControls order, not tab order, and the first that takes the key or
  // character ends the search.
  for (std::size_t I = 0; I < MControls.size(); ++I)
    if (MControls[I]->DialogKey(Key, Shift))
      return true;
  return false;
}

bool TWinControl::DialogChar(char16_t Char) {
  for (std::size_t I = 0; I < MControls.size(); ++I)
    if (MControls[I]->DialogChar(Char))
      return true;
  return false;
}

void TWinControl::FocusChanged(TWinControl* Focused) {
  for (std::size_t I = 0; I < MControls.size(); ++I)
    MControls[I]->FocusChanged(Focused);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  RaiseEvent(this, OnKeyDown, this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  RaiseEvent(this, OnKeyUp, this, Key, Shift);
}

void TWinControl::KeyPress(char16_t& Key) {
  RaiseEvent(this, OnKeyPress, this, Key);
}

void TWinControl::DoEnter() {
  RaiseEvent(this, OnEnter, this);
}

void TWinControl::DoExit() {
  RaiseEvent(this, OnExit, this);
}

bool TWinControl::HandleKeyDown(WORD& Key, TShiftState Shift) {
  TCustomForm* Form = GetParentForm(this);
  // The form's shortcuts win over the focused control.
  if (Form != nullptr && Form->IsShortCut(Key, Shift))
    return true;
  // Tab, the arrows, Return and Escape go to the form's dialog navigation unless the control's
  // dialog code asks for them. For example, Tab in a control without DLGC_WANTTAB moves the focus.
  unsigned Mask = 0;
  switch (Key) {
  case VK_TAB:
    Mask = DLGC_WANTTAB;
    break;
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN:
    Mask = DLGC_WANTARROWS;
    break;
  case VK_RETURN:
    Mask = DLGC_WANTALLKEYS | DLGC_WANTRETURN;
    break;
  case VK_ESCAPE:
    Mask = DLGC_WANTALLKEYS;
    break;
  default:
    break;
  }
  if (Mask != 0 && (GetDialogCode() & Mask) == 0 && Form != nullptr &&
      Form->DialogNavigationKey(Key, Shift))
    return true;
  // With KeyPreview, the form sees the key before the control; a handler takes a key by setting it
  // to 0. Form != this stops a form from getting its own key twice.
  if (Form != nullptr && Form != this && Form->GetKeyPreview()) {
    static_cast<TWinControl*>(Form)->KeyDown(Key, Shift);
    if (Key == 0)
      return true;
  }
  KeyDown(Key, Shift);
  return Key == 0;
}

bool TWinControl::HandleKeyUp(WORD& Key, TShiftState Shift) {
  TCustomForm* Form = GetParentForm(this);
  if (Form != nullptr && Form != this && Form->GetKeyPreview()) {
    static_cast<TWinControl*>(Form)->KeyUp(Key, Shift);
    if (Key == 0)
      return true;
  }
  KeyUp(Key, Shift);
  return Key == 0;
}

bool TWinControl::HandleChar(char16_t& Char, TShiftState Shift) {
  TCustomForm* Form = GetParentForm(this);
  // A control that does not type characters leaves a letter to the
  // accelerators of the form's controls, as Alt+letter does everywhere.
  if (Form != nullptr && (GetDialogCode() & DLGC_WANTCHARS) == 0 && Form->DialogChar(Char)) {
    Char = 0;
    return true;
  }
  if (Form != nullptr && Form != this && Form->GetKeyPreview()) {
    static_cast<TWinControl*>(Form)->KeyPress(Char);
    if (Char == 0)
      return true;
  }
  KeyPress(Char);
  return Char == 0;
}

namespace {

// The character of an accelerator: the typed one, else the letter or digit
// of the key (Alt and a letter type nothing on some systems).
char16_t AcceleratorChar(const QString& Text, WORD Key) {
  // Characters below 0x20, which Ctrl combinations type, are not used. The key code then gives the
  // letter in upper case.
  if (!Text.isEmpty() && Text.at(0).unicode() >= 0x20)
    return Text.at(0).unicode();
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
    return static_cast<char16_t>(Key);
  return 0;
}

} // namespace

bool TWinControl::KeyEvent(QEvent* Event) {
  auto* KeyEvent = static_cast<QKeyEvent*>(Event);
  WORD Key = VirtualKeyFromQt(KeyEvent->key(), KeyEvent->modifiers());
  const TShiftState Shift = ShiftFromQt(KeyEvent->modifiers());
  // The key was this control's; it never travels on to the parent.
  const auto Done = [Event] {
    Event->accept();
    return true;
  };
  if (Event->type() == QEvent::KeyRelease) {
    // A release that was taken, or whose handler freed the control, never reaches the widget.
    // Otherwise the widget's own handler runs only for keys it handles, or for keys with no
    // virtual code.
    if ((Key != 0 && HandleKeyUp(Key, Shift)) || IsBeingFreed())
      return Done();
    if (Key == 0 || WidgetHandlesKey(Key, Shift))
      DefaultHandler(Event);
    return Done();
  }
  TCustomForm* Form = GetParentForm(this);
  // Moving around by keys shows where the focus is, and Alt shows the
  // accelerators.
  if (Form != nullptr && (Key == VK_TAB || Key == VK_MENU || Key == VK_LEFT || Key == VK_RIGHT ||
                          Key == VK_UP || Key == VK_DOWN))
    Form->ShowFocusCues();
  // A handler that frees the control takes the key with it.
  if ((Key != 0 && HandleKeyDown(Key, Shift)) || IsBeingFreed())
    return Done();
  // What nothing before took: F10 selects the menu bar, Shift+F10 the
  // control's context menu as the menu key does (Qt knows neither).
  if (Key == VK_F10 && Shift == TShiftState{} && Form != nullptr && Form->GetMenu() != nullptr &&
      Form->GetMenu()->SelectBar())
    return Done();
  // Shift+F10 targets the focus widget if it lies inside this control, else this control's widget.
  // The menu opens at the centre of the caret rectangle when the widget reports one, else at the
  // widget's centre.
  if (Key == VK_F10 && Shift == TShiftState{ssShift}) {
    QWidget* Target = QApplication::focusWidget();
    if (Target == nullptr || (Target != GetWidget() && !GetWidget()->isAncestorOf(Target)))
      Target = GetWidget();
    const QRect Caret = Target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint Pos = Caret.isValid() ? Caret.center() : Target->rect().center();
    QContextMenuEvent Menu(QContextMenuEvent::Keyboard, Pos, Target->mapToGlobal(Pos),
                           KeyEvent->modifiers());
    QCoreApplication::sendEvent(Target, &Menu);
    return Done();
  }
  const QString Text = KeyEvent->text();
  if (Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl)) {
    // Alt and a character: an accelerator of the form's controls; it types
    // nothing.
    if (const char16_t Char = AcceleratorChar(Text, Key);
        Char != 0 && Form != nullptr && Form->DialogChar(Char)) {
      Form->ShowFocusCues();
      return Done();
    }
    if (Key == 0 || WidgetHandlesKey(Key, Shift))
      DefaultHandler(Event);
    return Done();
  }
  // The typed characters, one at a time; the delete key types none.
  QString Typed;
  bool Changed = false;
  // A handler may replace a character or drop it by setting it to 0. Changed records any
  // difference, so the original event can no longer be passed on.
  if (Key != VK_DELETE)
    for (const QChar C : Text) {
      char16_t Char = C.unicode();
      HandleChar(Char, Shift);
      if (Char != C.unicode())
        Changed = true;
      if (Char != 0)
        Typed += QChar(Char);
    }
  // A key the widget does not handle stops here after its characters have been processed.
  if ((Key != 0 && !WidgetHandlesKey(Key, Shift)) || IsBeingFreed())
    return Done();
  // An unchanged key passes the original event, and a changed one passes a copy with only the kept
  // characters. When every character was dropped and the control types characters, nothing reaches
  // the widget.
  if (!Changed) {
    DefaultHandler(Event);
  } else if (!Typed.isEmpty() || (GetDialogCode() & DLGC_WANTCHARS) == 0) {
    // A control that types takes the changed characters; one that does not
    // still sees its key (the space bar of a button).
    QKeyEvent Replaced(KeyEvent->type(), KeyEvent->key(), KeyEvent->modifiers(), Typed,
                       KeyEvent->isAutoRepeat(), static_cast<quint16>(KeyEvent->count()));
    DefaultHandler(&Replaced);
  }
  return Done();
}

bool TWinControl::WndProc(QEvent* Event) {
  // Key presses and releases take the control's own key path through KeyEvent; other events go to
  // the base class.
  switch (Event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
    return KeyEvent(Event);
  case QEvent::ShortcutOverride:
    // Qt's own shortcuts (a menu bar's Alt accelerators) would take the key
    // first; it comes as a key press instead, so the form's order holds:
    // shortcuts, the controls' accelerators, then the menu.
    if (static_cast<QKeyEvent*>(Event)->modifiers().testFlag(Qt::AltModifier)) {
      Event->accept();
      return true;
    }
    return TControl::WndProc(Event);
  case QEvent::FocusIn: {
    // Qt's handler runs first, and then the form records the new focused control; a form's own
    // focus-in is not reported to itself.
    const bool Result = DefaultHandler(Event);
    if (TCustomForm* Form = GetParentForm(this); Form != nullptr && Form != this) {
      // MEnteringByMouse is true only while SetFocusedControl runs. TReset clears it on return or
      // on an exception.
      MEnteringByMouse = static_cast<QFocusEvent*>(Event)->reason() == Qt::MouseFocusReason;
      struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
      } Reset{MEnteringByMouse};
      Form->SetFocusedControl(this);
    }
    return Result;
  }
  case QEvent::Show: {
    const bool Result = TControl::WndProc(Event);
    // As a window's first size message at its creation: what a control
    // does on resizing (a splitter aligner applies its splitters' limits)
    // holds from the first show even when the size never changes.
    if (!MFirstSized && dynamic_cast<TCustomForm*>(this) == nullptr) {
      MFirstSized = true;
      if (!IsLoading() && !IsDestroying())
        Resize();
    }
    return Result;
  }
  default:
    return TControl::WndProc(Event);
  }
}

} // namespace ClassLib
