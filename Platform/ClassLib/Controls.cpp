#include "Platform/ClassLib/Controls.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

// --- Keys -----------------------------------------------------------------------

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  TShortCut Result = static_cast<TShortCut>(Key & 0xFF);
  if (Shift.Contains(ssShift))
    Result |= scShift;
  if (Shift.Contains(ssCtrl))
    Result |= scCtrl;
  if (Shift.Contains(ssAlt))
    Result |= scAlt;
  return Result;
}

namespace {

struct TKeyPair {
  int Qt;
  WORD Virtual;
};

// Keys whose Qt code differs from their virtual key code.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},          {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},         {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Menu, VK_APPS},         {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},          {Qt::Key_Comma, 0xBC},           {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},         {Qt::Key_Slash, 0xBF},           {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},       {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},
};

} // namespace

WORD VirtualKeyFromQt(int QtKey, unsigned QtModifiers) {
  const bool Keypad = (QtModifiers & Qt::KeypadModifier) != 0;
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
    return static_cast<WORD>(Keypad ? VK_NUMPAD0 + (QtKey - Qt::Key_0) : QtKey);
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
    return static_cast<WORD>(QtKey);
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
    return static_cast<WORD>(VK_F1 + (QtKey - Qt::Key_F1));
  if (Keypad) {
    if (QtKey == Qt::Key_Minus)
      return VK_SUBTRACT;
    if (QtKey == Qt::Key_Period)
      return VK_DECIMAL;
    if (QtKey == Qt::Key_Slash)
      return VK_DIVIDE;
  }
  for (const TKeyPair& Pair : KeyTable)
    if (Pair.Qt == QtKey)
      return Pair.Virtual;
  return 0;
}

int QtKeyFromVirtual(WORD Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
    return Key;
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
    return Qt::Key_0 + (Key - VK_NUMPAD0);
  if (Key >= VK_F1 && Key < VK_F1 + 24)
    return Qt::Key_F1 + (Key - VK_F1);
  for (const TKeyPair& Pair : KeyTable)
    if (Pair.Virtual == Key && Pair.Qt != Qt::Key_Backtab && Pair.Qt != Qt::Key_Enter)
      return Pair.Qt;
  return 0;
}

TShiftState ShiftFromQt(unsigned QtModifiers, unsigned QtButtons) {
  TShiftState Shift;
  if (QtModifiers & Qt::ShiftModifier)
    Shift.Include(ssShift);
  if (QtModifiers & Qt::ControlModifier)
    Shift.Include(ssCtrl);
  if (QtModifiers & Qt::AltModifier)
    Shift.Include(ssAlt);
  if (QtButtons & Qt::LeftButton)
    Shift.Include(ssLeft);
  if (QtButtons & Qt::RightButton)
    Shift.Include(ssRight);
  if (QtButtons & Qt::MiddleButton)
    Shift.Include(ssMiddle);
  return Shift;
}

unsigned QtModifiersFromShift(TShiftState Shift) {
  unsigned Modifiers = Qt::NoModifier;
  if (Shift.Contains(ssShift))
    Modifiers |= Qt::ShiftModifier;
  if (Shift.Contains(ssCtrl))
    Modifiers |= Qt::ControlModifier;
  if (Shift.Contains(ssAlt))
    Modifiers |= Qt::AltModifier;
  return Modifiers;
}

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

void SafeDispatch(TObject* Sender, const std::function<void()>& Call) noexcept {
  try {
    Call();
  } catch (...) {
    HandleEventException(Sender);
  }
}

TCustomForm* GetParentForm(const TControl* Control) {
  if (Control == nullptr)
    return nullptr;
  while (Control->GetParent() != nullptr)
    Control = Control->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

Qt::CursorShape QtCursorOf(TCursor Cursor) {
  switch (Cursor) {
  case crNone:
    return Qt::BlankCursor;
  case crCross:
    return Qt::CrossCursor;
  case crIBeam:
    return Qt::IBeamCursor;
  case crSizeNESW:
    return Qt::SizeBDiagCursor;
  case crSizeNS:
  case crVSplit:
    return Qt::SizeVerCursor;
  case crSizeNWSE:
    return Qt::SizeFDiagCursor;
  case crSizeWE:
  case crHSplit:
    return Qt::SizeHorCursor;
  case crUpArrow:
    return Qt::UpArrowCursor;
  case crHourGlass:
  case crSQLWait:
    return Qt::WaitCursor;
  case crDrag:
  case crMultiDrag:
    return Qt::DragCopyCursor;
  case crNoDrop:
  case crNo:
    return Qt::ForbiddenCursor;
  case crAppStart:
    return Qt::BusyCursor;
  case crHelp:
    return Qt::WhatsThisCursor;
  case crHandPoint:
    return Qt::PointingHandCursor;
  case crSizeAll:
    return Qt::SizeAllCursor;
  default:
    return Qt::ArrowCursor;
  }
}

namespace {

void SetPaletteColor(QWidget* Widget, QPalette::ColorRole Role, const QColor& Color) {
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::Active, Role, Color);
  Palette.setColor(QPalette::Inactive, Role, Color);
  Widget->setPalette(Palette);
}

} // namespace

// --- TSizeConstraints -----------------------------------------------------------

void TSizeConstraints::Changed() {
  if (OnChange)
    OnChange(this);
}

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
    Control->MWidget = nullptr;
    Control->MLink = nullptr;
  }
}

// --- TControl -------------------------------------------------------------------

TControl::TControl(TComponent* AOwner, QWidget* Widget) : TComponent(AOwner), MWidget(Widget) {
  MLink = dynamic_cast<TWidgetLink*>(Widget);
  if (MLink == nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Control widget is not one of the layer's widgets");
  MLink->Control = this;
  MControlStyle = {csClickEvents, csDoubleClicks};
  MFont.OnChange = [this](TObject*) { FontObjectChanged(); };
  MConstraints.OnChange = [this](TObject*) { SetBounds(MLeft, MTop, MWidth, MHeight); };
  Widget->hide();
  Widget->setGeometry(0, 0, 0, 0);
  Widget->setFont(ToQFont(MFont));
}

TControl::~TControl() {
  if (!IsTornDown() && MParent != nullptr)
    MParent->RemoveControl(this);
  if (MLink != nullptr)
    MLink->Control = nullptr;
  delete MWidget;
}

void TControl::BeforeDestruction() {
  Destroying();
  SetParent(nullptr);
  TComponent::BeforeDestruction();
}

void TControl::Loaded() {
  TComponent::Loaded();
}

bool TControl::MainWndProc(QEvent* Event) {
  try {
    return WndProc(Event);
  } catch (...) {
    HandleEventException(this);
    return true;
  }
}

bool TControl::DefaultHandler(QEvent* Event) {
  return MLink != nullptr ? MLink->BaseEvent(Event) : false;
}

namespace {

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
    const bool Result = DefaultHandler(Event);
    const QPoint Pos = Mouse->position().toPoint();
    TShiftState Shift = ShiftFromQt(Mouse->modifiers(), Mouse->buttons());
    const TMouseButton Button = ButtonOf(Mouse->button());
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
  case QEvent::MouseButtonRelease: {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    const bool Result = DefaultHandler(Event);
    const QPoint Pos = Mouse->position().toPoint();
    const TMouseButton Button = ButtonOf(Mouse->button());
    if (Button == mbLeft && MMouseDownHere) {
      MMouseDownHere = false;
      if (GetClientRect().Contains({Pos.x(), Pos.y()}))
        Click();
    }
    MouseUp(Button, ShiftFromQt(Mouse->modifiers(), Mouse->buttons()), Pos.x(), Pos.y());
    Event->accept();
    return Result;
  }
  default:
    return DefaultHandler(Event);
  }
}

void TControl::PaintWidget(QPainter&) {}

bool TControl::DialogKey(WORD, TShiftState) {
  return false;
}

void TControl::Click() {
  if (OnClick)
    OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick)
    OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown)
    OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp)
    OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize() {
  if (OnResize)
    OnResize(this);
}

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

void TControl::SetBoundsFromWidget(int ALeft, int ATop, int AWidth, int AHeight) {
  MLeft = ALeft;
  MTop = ATop;
  MWidth = AWidth;
  MHeight = AHeight;
}

void TControl::ApplyBounds() {
  if (MWidget != nullptr)
    MWidget->setGeometry(MLeft, MTop, MWidth, MHeight);
}

TRect TControl::GetClientRect() const {
  return Rect(0, 0, MWidth, MHeight);
}

void TControl::SetClientWidth(int Value) {
  SetWidth(Value + (MWidth - GetClientWidth()));
}

void TControl::SetClientHeight(int Value) {
  SetHeight(Value + (MHeight - GetClientHeight()));
}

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

void TControl::UpdateAnchorRules() {
  if (MAnchorMove)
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

void TControl::SetVisible(bool Value) {
  if (Value == MVisible)
    return;
  MVisible = Value;
  ApplyVisible();
  RequestAlign();
}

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

void TControl::SetText(const std::string& Value) {
  if (Value == MText)
    return;
  MText = Value;
  TextChanged();
}

void TControl::TextChanged() {
  Invalidate();
}

void TControl::SetName(const std::string& NewName) {
  const bool ChangeText =
      MControlStyle.Contains(csSetCaption) && !IsLoading() && GetName() == MText;
  TComponent::SetName(NewName);
  if (ChangeText)
    SetText(NewName);
}

void TControl::FontObjectChanged() {
  if (!MUpdatingFromParent)
    MParentFont = false;
  FontChanged();
}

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
  MFont.Assign(MParent->MFont);
  MUpdatingFromParent = false;
}

void TControl::SetParentFont(bool Value) {
  MParentFont = Value;
  if (Value)
    ParentFontChanged();
}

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
  MWidget->setAutoFillBackground(MControlStyle.Contains(csOpaque));
}

void TControl::ParentColorChanged() {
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
  if (MWidget != nullptr)
    MWidget->setToolTip(MShowHint ? ToQString(MHint) : QString());
}

void TControl::SetShowHint(bool Value) {
  MShowHint = Value;
  SetHint(MHint);
}

void TControl::SetCursor(TCursor Value) {
  MCursor = Value;
  if (MWidget == nullptr)
    return;
  if (Value == crDefault)
    MWidget->unsetCursor();
  else
    MWidget->setCursor(QtCursorOf(Value));
}

void TControl::Invalidate() {
  if (MWidget != nullptr)
    MWidget->update();
}

void TControl::Repaint() {
  if (MWidget != nullptr)
    MWidget->repaint();
}

void TControl::Update() {
  Repaint();
}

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

// --- TWinControl ----------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, QWidget* Widget) : TControl(AOwner, Widget) {
  Widget->setFocusPolicy(Qt::NoFocus);
}

TWinControl::~TWinControl() {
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
  if (Index < 0 || Index >= GetControlCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MControls[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  for (; Control != nullptr; Control = Control->GetParent())
    if (Control == this)
      return true;
  return false;
}

void TWinControl::InsertControl(TControl* AControl) {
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
      const auto FirstWin = std::find_if(MControls.begin(), MControls.end(), [](TControl* C) {
        return dynamic_cast<TWinControl*>(C) != nullptr && C->MWidget != nullptr;
      });
      if (FirstWin != MControls.end())
        Widget->stackUnder((*FirstWin)->MWidget);
      else
        Widget->raise();
    }
    AControl->ApplyBounds();
    Widget->setEnabled(AControl->MEnabled);
  }
  if (AControl->MParentFont)
    AControl->ParentFontChanged();
  if (AControl->MParentColor)
    AControl->ParentColorChanged();
  AControl->ApplyVisible();
  AControl->UpdateAnchorRules();
  AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (TCustomForm* Form = GetParentForm(this))
    Form->DefocusControl(AControl);
  MControls.erase(std::remove(MControls.begin(), MControls.end(), AControl), MControls.end());
  MTabList.erase(std::remove(MTabList.begin(), MTabList.end(), AControl), MTabList.end());
  AControl->MParent = nullptr;
  if (QWidget* Widget = AControl->MWidget) {
    Widget->hide();
    Widget->setParent(nullptr);
  }
  if (!IsDestroying())
    Realign();
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (std::size_t I = 0; I < MControls.size(); ++I)
    MControls[I]->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (std::size_t I = 0; I < MControls.size(); ++I)
    MControls[I]->ParentColorChanged();
}

void TWinControl::DisableAlign() {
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
  DisableAlign();
  TRect Area = GetClientRect();
  AlignControls(AControl, Area);
  MAlignmentNeeded = false;
  EnableAlign();
}

namespace {

// Whether C1 goes before C2 among the controls of one alignment.
bool InsertBefore(const TControl* C1, const TControl* C2, TAlign Align) {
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
  const bool Work = std::any_of(MControls.begin(), MControls.end(), [](const TControl* C) {
    return C->MAlign != alNone || C->MAnchors != AnchorAlign(alNone);
  });
  if (!Work)
    return;
  AdjustClientRect(Rect);
  const TPoint ParentSize = GetClientRect().BottomRight();
  for (TAlign Align : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
    const auto Takes = [Align](const TControl* C) {
      return C->MAlign == Align && (Align == alNone || C->MVisible);
    };
    std::vector<TControl*> List;
    if (AControl != nullptr && AControl->MParent == this && Takes(AControl))
      List.push_back(AControl);
    const std::vector<TControl*> Children = MControls;
    for (TControl* Control : Children) {
      if (Control == AControl || !Takes(Control))
        continue;
      std::size_t J = 0;
      while (J < List.size() && !InsertBefore(Control, List[J], Align))
        ++J;
      List.insert(List.begin() + static_cast<std::ptrdiff_t>(J), Control);
    }
    for (TControl* Control : List) {
      if (Control->MParent != this)
        continue; // removed by a handler meanwhile
      if (Align == alNone || Align == alCustom) {
        // Anchored controls keep their distances to the anchored edges; a
        // control anchored to neither edge keeps its centre in proportion.
        const TPoint Original = Control->MOriginalParentSize;
        if (Original.X == 0 || Original.Y == 0)
          continue;
        const TAnchors Anchors = Control->MAnchors;
        int NewLeft = Control->MLeft;
        int NewTop = Control->MTop;
        int NewWidth = Control->MWidth;
        int NewHeight = Control->MHeight;
        if (Anchors.Contains(akRight)) {
          if (Anchors.Contains(akLeft))
            NewWidth = ParentSize.X - (Original.X - Control->MAnchorRules.X);
          else
            NewLeft = ParentSize.X - (Original.X - Control->MAnchorRules.X);
        } else if (!Anchors.Contains(akLeft)) {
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
        Control->MAnchorMove = true;
        Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
        Control->MAnchorMove = false;
        continue;
      }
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
  }
  ControlsAligned();
}

bool TWinControl::CanFocus() const {
  const TCustomForm* Form = GetParentForm(this);
  if (Form == nullptr)
    return false;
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

int TWinControl::GetTabOrder() const {
  if (GetParent() == nullptr)
    return -1;
  const auto& List = GetParent()->MTabList;
  const auto It = std::find(List.begin(), List.end(), this);
  return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (IsLoading())
    MLoadingTabOrder = Value;
  if (GetParent() == nullptr)
    return;
  auto& List = GetParent()->MTabList;
  List.erase(std::find(List.begin(), List.end(), this));
  const int Count = static_cast<int>(List.size());
  const int Index = Value < 0 || Value > Count ? Count : Value;
  List.insert(List.begin() + Index, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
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
  const int Start = Found != List.end() ? static_cast<int>(Found - List.begin())
                    : GoForward         ? Count - 1
                                        : 0;
  int I = Start;
  do {
    I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
    TWinControl* Candidate = List[static_cast<std::size_t>(I)];
    if (Candidate->CanFocus() && (!CheckTabStop || Candidate->MTabStop) &&
        (!CheckParent || Candidate->GetParent() == this))
      return Candidate;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    Next->SetFocus();
}

bool TWinControl::DialogKey(WORD Key, TShiftState Shift) {
  for (std::size_t I = 0; I < MControls.size(); ++I)
    if (MControls[I]->DialogKey(Key, Shift))
      return true;
  return false;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown)
    OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp)
    OnKeyUp(this, Key, Shift);
}

void TWinControl::DoEnter() {
  if (OnEnter)
    OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit)
    OnExit(this);
}

bool TWinControl::HandleKeyDown(WORD& Key, TShiftState Shift) {
  TCustomForm* Form = GetParentForm(this);
  // The form's shortcuts win over the focused control.
  if (Form != nullptr && Form->IsShortCut(Key, Shift))
    return true;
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
  case VK_ESCAPE:
    Mask = DLGC_WANTALLKEYS;
    break;
  default:
    break;
  }
  if (Mask != 0 && (GetDialogCode() & Mask) == 0 && Form != nullptr &&
      Form->DialogNavigationKey(Key, Shift))
    return true;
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

bool TWinControl::WndProc(QEvent* Event) {
  switch (Event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease: {
    auto* KeyEvent = static_cast<QKeyEvent*>(Event);
    WORD Key = VirtualKeyFromQt(KeyEvent->key(), KeyEvent->modifiers());
    const TShiftState Shift = ShiftFromQt(KeyEvent->modifiers());
    bool Handled = false;
    if (Key != 0)
      Handled =
          Event->type() == QEvent::KeyPress ? HandleKeyDown(Key, Shift) : HandleKeyUp(Key, Shift);
    if (!Handled && (Key == 0 || WidgetHandlesKey(Key, Shift)))
      DefaultHandler(Event);
    // The key was this control's; it never travels on to the parent.
    Event->accept();
    return true;
  }
  case QEvent::FocusIn: {
    const bool Result = DefaultHandler(Event);
    if (TCustomForm* Form = GetParentForm(this); Form != nullptr && Form != this)
      Form->SetFocusedControl(this);
    return Result;
  }
  default:
    return TControl::WndProc(Event);
  }
}

// --- TGraphicControl, TCustomControl ----------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner, new TPaintWidget) {}

TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* Widget) : TControl(AOwner, Widget) {
  Widget->setFocusPolicy(Qt::NoFocus);
}

void TGraphicControl::PaintWidget(QPainter& Painter) {
  MCanvas.SetPainter(&Painter);
  MCanvas.GetFont()->Assign(*GetFont());
  SafeDispatch(this, [this] { Paint(); });
  MCanvas.SetPainter(nullptr);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner, new TPaintWidget) {}

void TCustomControl::PaintWidget(QPainter& Painter) {
  MCanvas.SetPainter(&Painter);
  MCanvas.GetFont()->Assign(*GetFont());
  SafeDispatch(this, [this] { Paint(); });
  MCanvas.SetPainter(nullptr);
}

} // namespace ClassLib
