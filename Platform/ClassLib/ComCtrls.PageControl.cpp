// Tab controls, page controls and their tab sheets.
#include "Platform/ClassLib/ComCtrls.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// Tab row geometry in pixels: the row starts 2 below the client area's top and every tab is 18
// high.
constexpr int TabRowTop = 2;
constexpr int TabHeight = 18;
// Space on each side of a caption inside its tab, and the narrowest a tab may be whatever its
// caption.
constexpr int TabPadding = 6;
constexpr int TabMinWidth = 16;
// The selected tab stands this far out of its rectangle at the left, the
// right and the top.
constexpr int RaisedBy = 2;
// The page area's distance from the client area's sides and bottom, and
// from its top.
constexpr int PageInset = 4;
// 2 + 18 + 4 = 24: the page area starts 24 pixels below the client area's top.
constexpr int PageTop = TabRowTop + TabHeight + PageInset;

// Grows a tab's rectangle at the left, top and right but not the bottom, so the tab still meets
// the page frame: (10,2,50,20) becomes (8,0,52,20).
TRect Raised(const TRect& R) {
  return Rect(R.Left - RaisedBy, R.Top - RaisedBy, R.Right + RaisedBy, R.Bottom);
}

} // namespace

// --- TCustomTabControl ------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner) {
  MControlStyle = {csAcceptsControls, csClickEvents, csOpaque, csDoubleClicks};
  SetTabStop(true);
  SetColor(clBtnFace);
  ColorChanged();
  // Default size of a newly created control.
  SetBounds(0, 0, 289, 193);
}

// A click takes the keyboard on a tab alone (WndProc): one in a page,
// outside any control that takes it, leaves it where it is, rather than
// giving it to the control around the page. A control that Tab passes by
// takes it by no click either: nothing reaches it, and a screen reader hears
// that it cannot have the keyboard.
void TCustomTabControl::TabStopChanged() {
  // With TabStop off the widget takes no focus at all; with it on, clicks still focus the control
  // through FocusControl in WndProc.
  GetWidget()->setFocusPolicy(GetTabStop() ? Qt::TabFocus : Qt::NoFocus);
}

// The one place MTabIndex is written apart from TabsChanged: anything outside -1..TabCount()-1
// becomes -1 (no tab selected), and only a real change repaints. It raises neither OnChanging nor
// OnChange; that is SelectTabByUser's part.
void TCustomTabControl::SetTabIndexValue(int Value) {
  if (Value < -1 || Value >= TabCount())
    Value = -1;
  if (Value == MTabIndex)
    return;
  MTabIndex = Value;
  Invalidate();
}

// The public setter; TPageControl overrides it to select by page instead.
void TCustomTabControl::SetTabIndex(int Value) {
  SetTabIndexValue(Value);
}

void TCustomTabControl::SetOwnerDraw(bool Value) {
  MOwnerDraw = Value;
  Invalidate();
}

// Run after tabs are added, removed, hidden or renamed: a selection now past the last tab is
// dropped, and widths are recomputed at paint.
void TCustomTabControl::TabsChanged() {
  if (MTabIndex >= TabCount())
    MTabIndex = -1;
  Invalidate();
}

// Lays tabs out left to right from RaisedBy, so the raised selected tab at index 0 stays inside
// the control. Each is as wide as its caption without accelerator marks plus 2*6, at least 16:
// captions 40 and 30 pixels wide give tab 0 at Left 2, width 52, and tab 1 at Left 54, width 42.
// The loop always returns, since Index was checked against TabCount().
TRect TCustomTabControl::TabRect(int Index) const {
  if (Index < 0 || Index >= TabCount())
    return TRect();
  const QFontMetrics Metrics(ToQFont(*GetFont()));
  int Left = RaisedBy;
  for (int I = 0;; ++I) {
    const int Width = std::max(
        TabMinWidth, Metrics.horizontalAdvance(StripAccelerators(TabCaption(I))) + 2 * TabPadding);
    if (I == Index)
      return Bounds(Left, TabRowTop, Width, TabHeight);
    Left += Width;
  }
}

// The selected tab is hit-tested raised, as it is drawn; tabs are tried in index order, so in the
// 2 pixels where a raised tab overlaps the tab on its left, that earlier tab wins.
int TCustomTabControl::IndexOfTabAt(int X, int Y) const {
  for (int I = 0; I < TabCount(); ++I) {
    const TRect R = I == MTabIndex ? Raised(TabRect(I)) : TabRect(I);
    if (R.Contains({X, Y}))
      return I;
  }
  return -1;
}

// Asks the message handler to shrink the client rectangle to the page area (WParam 0); const_cast
// because Perform is not const.
TRect TCustomTabControl::GetDisplayRect() const {
  TRect R = GetClientRect();
  const_cast<TCustomTabControl*>(this)->Perform(TCM_ADJUSTRECT, 0,
                                                reinterpret_cast<std::intptr_t>(&R));
  return R;
}

// Children that align, such as alClient tab sheets, are laid out inside the page area, not the
// whole client area.
void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  Rect = GetDisplayRect();
}

void TCustomTabControl::WndMessage(TMessage& Message) {
  if (Message.Msg != TCM_ADJUSTRECT) {
    TCustomControl::WndMessage(Message);
    return;
  }
  auto* R = reinterpret_cast<TRect*>(Message.LParam);
  if (R == nullptr)
    return;
  // WParam 0 turns a client rectangle into the page area, any other value turns a page area back
  // into the client area. A client area of (0,0,289,193) gives (4,24,285,189).
  const int Sign = Message.WParam == 0 ? 1 : -1;
  R->Left += Sign * PageInset;
  R->Top += Sign * PageTop;
  R->Right -= Sign * PageInset;
  R->Bottom -= Sign * PageInset;
  Message.Result = 0;
}

// OnChanging may clear AllowChange to veto the change.
bool TCustomTabControl::CanChange() {
  bool AllowChange = true;
  RaiseEvent(this, OnChanging, this, AllowChange);
  // Freed by its handler, the control changes no further.
  return AllowChange && !IsBeingFreed();
}

void TCustomTabControl::Change() {
  RaiseEvent(this, OnChange, this);
}

// The path of clicks and arrow keys: it refuses an invalid index or the tab already selected, asks
// OnChanging, then sets the index and raises OnChange. It returns whether the tab changed.
bool TCustomTabControl::SelectTabByUser(int Index) {
  if (Index < 0 || Index >= TabCount() || Index == MTabIndex)
    return false;
  // OnChanging may take tabs away.
  if (!CanChange() || Index >= TabCount())
    return false;
  SetTabIndexValue(Index);
  Change();
  return true;
}

bool TCustomTabControl::WndProc(QEvent* Event) {
  // Only left clicks on a tab are handled here; the event still goes on to the base class below.
  if (Event->type() == QEvent::MouseButtonPress) {
    // The tab control picks the tab as the button goes down, before the
    // control's own mouse-down handling.
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() == Qt::LeftButton) {
      const QPoint Pos = Mouse->position().toPoint();
      const int Index = IndexOfTabAt(Pos.x(), Pos.y());
      if (Index >= 0) {
        // The control is focused only when it is a tab stop, can take focus and its form is
        // visible, and this happens before the tab changes.
        if (TCustomForm* Form = GetParentForm(this);
            Form != nullptr && GetTabStop() && CanFocus() && Form->GetVisible())
          Form->FocusControl(this);
        SelectTabByUser(Index);
      }
    }
  }
  return TCustomControl::WndProc(Event);
}

// Left and Right move one tab with no modifier and with a tab selected, without wrapping past
// either end. The key is cleared even at an end so nothing else acts on it.
void TCustomTabControl::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if ((Key == VK_LEFT || Key == VK_RIGHT) && Shift.Empty() && MTabIndex >= 0) {
    const int Index = MTabIndex + (Key == VK_RIGHT ? 1 : -1);
    if (Index >= 0 && Index < TabCount())
      SelectTabByUser(Index);
    Key = 0;
  }
}

// When RaiseEvent returns false, the tab's inside is only filled with the canvas brush.
void TCustomTabControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (!RaiseEvent(this, OnDrawTab, this, TabIndex, Rect, Active))
    GetCanvas()->FillRect(Rect);
}

namespace {

// Draws one line in Color, leaving the pen in that colour for later drawing.
void Line(TCanvas& Canvas, TColor Color, int X1, int Y1, int X2, int Y2) {
  Canvas.GetPen()->Color = Color;
  Canvas.MoveTo(X1, Y1);
  Canvas.LineTo(X2, Y2);
}

} // namespace

// The selected tab is drawn raised and filled 2 pixels lower, down past its bottom edge. Its
// bottom edge lies on the page frame's top line (both at TabRowTop + TabHeight), so the fill
// covers that line and joins the tab to its page. The side lines of other tabs stop 1 pixel above
// their bottom.
void TCustomTabControl::PaintTab(int Index, bool Active) {
  TCanvas& Canvas = *GetCanvas();
  const TRect R = Active ? Raised(TabRect(Index)) : TabRect(Index);
  // The edges: light at the left and the top, dark at the right.
  Canvas.GetBrush()->Style = bsSolid;
  Canvas.GetBrush()->Color = GetColor();
  Canvas.FillRect(Rect(R.Left, R.Top, R.Right, R.Bottom + (Active ? 2 : 0)));
  Line(Canvas, clBtnHighlight, R.Left, R.Bottom + (Active ? 1 : -1), R.Left, R.Top + 2);
  Line(Canvas, clBtnHighlight, R.Left, R.Top + 2, R.Left + 2, R.Top);
  Line(Canvas, clBtnHighlight, R.Left + 2, R.Top, R.Right - 2, R.Top);
  Line(Canvas, clBtnShadow, R.Right - 2, R.Top + 1, R.Right - 2, R.Bottom + (Active ? 1 : -1));
  Line(Canvas, cl3DDkShadow, R.Right - 1, R.Top + 2, R.Right - 1, R.Bottom + (Active ? 1 : -1));
  // The area inside the edges, which either holds the caption or goes to OnDrawTab.
  const TRect Inner = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom);
  if (MOwnerDraw) {
    DrawTab(Index, Inner, Active);
    return;
  }
  Canvas.GetFont()->Assign(*GetFont());
  Canvas.GetBrush()->Style = bsClear;
  Canvas.TextRect(Inner, TabCaption(Index), {tfCenter, tfVerticalCenter, tfSingleLine});
  if (Active && Focused()) {
    // The focus mark around the selected tab's caption.
    Canvas.GetPen()->Style = psDot;
    Canvas.GetBrush()->Style = bsClear;
    Canvas.Rectangle(Inner.Left + 1, Inner.Top + 1, Inner.Right - 1, Inner.Bottom - 1);
    Canvas.GetPen()->Style = psSolid;
  }
}

// Paint order matters: background, page frame, the other tabs, then the selected tab last so its
// raised edges lie over its neighbours.
void TCustomTabControl::Paint() {
  TCanvas& Canvas = *GetCanvas();
  const TRect Client = GetClientRect();
  Canvas.GetBrush()->Style = bsSolid;
  Canvas.GetBrush()->Color = GetColor();
  Canvas.FillRect(Client);
  // The page frame, from below the tabs.
  const TRect Frame = Rect(0, TabRowTop + TabHeight, Client.Right, Client.Bottom);
  Line(Canvas, clBtnHighlight, Frame.Left, Frame.Bottom - 1, Frame.Left, Frame.Top);
  Line(Canvas, clBtnHighlight, Frame.Left, Frame.Top, Frame.Right - 1, Frame.Top);
  Line(Canvas, clBtnShadow, Frame.Right - 2, Frame.Top + 1, Frame.Right - 2, Frame.Bottom - 2);
  Line(Canvas, clBtnShadow, Frame.Left + 1, Frame.Bottom - 2, Frame.Right - 2, Frame.Bottom - 2);
  Line(Canvas, cl3DDkShadow, Frame.Right - 1, Frame.Top, Frame.Right - 1, Frame.Bottom - 1);
  Line(Canvas, cl3DDkShadow, Frame.Left, Frame.Bottom - 1, Frame.Right - 1, Frame.Bottom - 1);
  for (int I = 0; I < TabCount(); ++I)
    if (I != MTabIndex)
      PaintTab(I, false);
  if (MTabIndex >= 0)
    PaintTab(MTabIndex, true);
}

// --- TTabSheet --------------------------------------------------------------------

namespace {

// A page's controls stand on a surface that a frameless scroll area shows:
// as large as the page, or as the page's least room where that is larger.
using TTabSheetWidget = TWidgetAdapter<QScrollArea>;

// The sheet's widget is the scroll area built in the constructor.
QScrollArea* SheetArea(const TTabSheet* Sheet) {
  return static_cast<QScrollArea*>(WidgetOf(Sheet));
}

} // namespace

// The surface is sized by AlignControls rather than following the area, and both bars stay off
// until AlignControls finds them needed. A new sheet is hidden until its page control makes it
// active, and fills the page area through alClient.
TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, new TTabSheetWidget) {
  MControlStyle = {csAcceptsControls, csClickEvents, csOpaque, csDoubleClicks};
  QScrollArea* Area = SheetArea(this);
  Area->setFrameShape(QFrame::NoFrame);
  Area->setWidget(new QWidget);
  Area->setWidgetResizable(false);
  Area->setFocusPolicy(Qt::NoFocus);
  Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetColor(clBtnFace);
  ColorChanged();
  SetVisible(false);
  SetAlign(alClient);
}

// Negative sizes count as 0; Realign recomputes the bars and the surface's size.
void TTabSheet::SetMinContentSize(int Width, int Height) {
  MMinContentSize = {std::max(Width, 0), std::max(Height, 0)};
  Realign();
}

namespace {

int BarExtent(const QScrollArea* Area) {
  return Area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Area);
}

} // namespace

// Sheet 250x210, least room 300x200, bar 16: too narrow, so Horizontal; the horizontal bar leaves
// 210 - 16 = 194 < 200, so Vertical as well.
void TTabSheet::ScrollBarsNeeded(bool& Horizontal, bool& Vertical) const {
  const int Bar = BarExtent(SheetArea(this));
  // The upright bar takes its room out of the least width: laid out in the
  // least width with the bar beside it, the page's right edge lay under the
  // bar and only the mouse reached it sideways.
  Horizontal = GetWidth() < MMinContentSize.X;
  Vertical =
      GetHeight() < MMinContentSize.Y || (Horizontal && GetHeight() - Bar < MMinContentSize.Y);
}

// The larger of the sheet's size and its least room, side by side.
TPoint TTabSheet::GetDesignedRoom() const {
  return {std::max(GetWidth(), MMinContentSize.X), std::max(GetHeight(), MMinContentSize.Y)};
}

// The least width less one bar's width, not below 0.
int TTabSheet::GetLeastClientWidth() const {
  return std::max(0, MMinContentSize.X - BarExtent(SheetArea(this)));
}

// The size of the surface the children stand on. Sheet 400x150, least room 300x200, bar 16: only
// the vertical bar, so 384 wide and 150 high, and with a least width of 284 the result is 384x200.
// Without a scroll area the base class's rectangle is used.
TRect TTabSheet::GetClientRect() const {
  const QScrollArea* Area = SheetArea(this);
  if (Area == nullptr)
    return TWinControl::GetClientRect();
  bool Horizontal = false;
  bool Vertical = false;
  ScrollBarsNeeded(Horizontal, Vertical);
  const int Bar = BarExtent(Area);
  const int Width = GetWidth() - (Vertical ? Bar : 0);
  const int Height = GetHeight() - (Horizontal ? Bar : 0);
  const int LeastWidth = Vertical ? GetLeastClientWidth() : MMinContentSize.X;
  return Rect(0, 0, std::max(Width, LeastWidth), std::max(Height, MMinContentSize.Y));
}

// Offsets of the surface in the view, read from the two bars.
TPoint TTabSheet::GetScrollPosition() const {
  const QScrollArea* Area = SheetArea(this);
  return {Area->horizontalScrollBar()->value(), Area->verticalScrollBar()->value()};
}

// The surface inside the scroll area, or null without an area.
QWidget* TTabSheet::GetClientWidget() const {
  const QScrollArea* Area = SheetArea(this);
  return Area != nullptr ? Area->widget() : nullptr;
}

// Bar policies are set before GetClientRect is read, then the surface takes that size, and only
// then does the base class lay the children out.
void TTabSheet::AlignControls(TControl* AControl, TRect& Rect) {
  if (QScrollArea* Area = SheetArea(this)) {
    bool Horizontal = false;
    bool Vertical = false;
    ScrollBarsNeeded(Horizontal, Vertical);
    Area->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Area->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const TRect Room = GetClientRect();
    Area->widget()->resize(Room.Width(), Room.Height());
  }
  TWinControl::AlignControls(AControl, Rect);
}

namespace {

// Scrolls Bar, over a view Seen long, so that First to Last shows; a span
// longer than the view shows from its start.
void Reveal(QScrollBar* Bar, int First, int Last, int Seen) {
  // Value 100, view 200, span 350 to 420: the span is below the view, so the value becomes 420 -
  // 200 + 1 = 221, leaving 420 as the last row shown.
  if (Last - First >= Seen || First < Bar->value())
    Bar->setValue(First);
  else if (Last >= Bar->value() + Seen)
    Bar->setValue(Last - Seen + 1);
}

} // namespace

// The bars keep values inside their own ranges.
void TTabSheet::SetScrollPosition(const TPoint& Position) {
  QScrollArea* Area = SheetArea(this);
  Area->horizontalScrollBar()->setValue(Position.X);
  Area->verticalScrollBar()->setValue(Position.Y);
}

// Only for controls whose widgets stand on this sheet's surface; 8 pixels are added at each side
// and 24 above and below, so some of what lies around the control shows too.
void TTabSheet::ScrollInView(const TControl* Control) {
  QWidget* Widget = WidgetOf(Control);
  QScrollArea* Area = SheetArea(this);
  if (Widget == nullptr || Area == nullptr || !Area->widget()->isAncestorOf(Widget))
    return;
  const QRect Place =
      QRect(Widget->mapTo(Area->widget(), QPoint(0, 0)), Widget->size()).adjusted(-8, -24, 8, 24);
  Reveal(Area->horizontalScrollBar(), Place.left(), Place.right(), Area->viewport()->width());
  Reveal(Area->verticalScrollBar(), Place.top(), Place.bottom(), Area->viewport()->height());
}

void TTabSheet::FocusChanged(TWinControl* Focused) {
  TWinControl::FocusChanged(Focused);
  // The whole control; Qt would show only the spot it edits at (the current
  // row of a list, the caret of an edit).
  ScrollInView(Focused);
}

// Leaves the page control through RemovePage, which also clears MPageControl.
TTabSheet::~TTabSheet() {
  if (MPageControl != nullptr)
    MPageControl->RemovePage(this);
}

// Leaves the page control while the page is still whole, so RemovePage can still move focus and
// pick another active page. RemovePage clears MPageControl, so the destructor then does nothing.
void TTabSheet::BeforeDestruction() {
  if (MPageControl != nullptr)
    MPageControl->RemovePage(this);
  TWinControl::BeforeDestruction();
}

// Leaves the old control, is reparented, and is added last among the new control's pages, without
// becoming active.
void TTabSheet::SetPageControl(TPageControl* APageControl) {
  if (APageControl == MPageControl)
    return;
  if (MPageControl != nullptr)
    MPageControl->RemovePage(this);
  SetParent(APageControl);
  if (APageControl != nullptr)
    APageControl->InsertPage(this);
}

// Position among all pages, hidden tabs included.
int TTabSheet::GetPageIndex() const {
  if (MPageControl == nullptr)
    return -1;
  const auto& Pages = MPageControl->MPages;
  return static_cast<int>(std::find(Pages.begin(), Pages.end(), this) - Pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  if (MPageControl != nullptr)
    MPageControl->MovePage(this, Value);
}

// A page whose tab is hidden stays in MPages and may stay active, but its tab index becomes -1, so
// the control's tab index is synced again.
void TTabSheet::SetTabVisible(bool Value) {
  if (Value == MTabVisible)
    return;
  MTabVisible = Value;
  if (MPageControl != nullptr) {
    MPageControl->SyncTabIndex();
    MPageControl->TabsChanged();
  }
}

// Counts only shown tabs before this page: for pages A (shown), B (hidden), C, C's tab index is 1.
int TTabSheet::GetTabIndex() const {
  if (MPageControl == nullptr || !MTabVisible)
    return -1;
  int Index = 0;
  for (const TTabSheet* Page : MPageControl->MPages) {
    if (Page == this)
      return Index;
    if (Page->MTabVisible)
      ++Index;
  }
  return -1;
}

// A new caption changes the tab's width.
void TTabSheet::TextChanged() {
  TWinControl::TextChanged();
  if (MPageControl != nullptr)
    MPageControl->TabsChanged();
}

// --- TPageControl -----------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

// Pages outlive the control here, so they are cut loose and do not call RemovePage on it later.
TPageControl::~TPageControl() {
  for (TTabSheet* Page : MPages)
    Page->MPageControl = nullptr;
}

// EListError for any index outside the pages.
TTabSheet* TPageControl::GetPage(int Index) const {
  if (Index < 0 || Index >= GetPageCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MPages[static_cast<std::size_t>(Index)];
}

int TPageControl::TabCount() const {
  return static_cast<int>(std::count_if(MPages.begin(), MPages.end(),
                                        [](const TTabSheet* P) { return P->MTabVisible; }));
}

// Counts TabIndex down over shown tabs only; a negative index never reaches 0, so it gives null.
TTabSheet* TPageControl::PageOfTab(int TabIndex) const {
  for (TTabSheet* Page : MPages)
    if (Page->MTabVisible && TabIndex-- == 0)
      return Page;
  return nullptr;
}

std::string TPageControl::TabCaption(int Index) const {
  const TTabSheet* Page = PageOfTab(Index);
  return Page != nullptr ? Page->GetCaption() : std::string();
}

// Points the tab index at the active page's tab, or at none.
void TPageControl::SyncTabIndex() {
  SetTabIndexValue(MActivePage != nullptr ? MActivePage->GetTabIndex() : -1);
}

// Appended last; it does not become active.
void TPageControl::InsertPage(TTabSheet* Page) {
  MPages.push_back(Page);
  Page->MPageControl = this;
  TabsChanged();
}

// Removing the active page while the control is not being destroyed makes the next page with a
// shown tab active, wrapping round: of A, B, C, removing B activates C, removing C activates A.
// With no other such page there is none active.
void TPageControl::RemovePage(TTabSheet* Page) {
  const auto It = std::find(MPages.begin(), MPages.end(), Page);
  if (It == MPages.end())
    return;
  TTabSheet* Next = nullptr;
  if (Page == MActivePage && !IsDestroying()) {
    Next = FindNextPage(Page, true, true);
    if (Next == Page)
      Next = nullptr;
  }
  if (Page == MActivePage) {
    if (Next != nullptr)
      ChangeActivePage(Next);
    else
      MActivePage = nullptr;
  }
  MPages.erase(std::find(MPages.begin(), MPages.end(), Page));
  Page->MPageControl = nullptr;
  // Later pages have moved down one, so the tab index is recomputed.
  SyncTabIndex();
  TabsChanged();
}

// The index is clamped after the page is taken out: with five pages, moving one to 10 puts it
// last.
void TPageControl::MovePage(TTabSheet* Page, int Index) {
  auto It = std::find(MPages.begin(), MPages.end(), Page);
  if (It == MPages.end())
    return;
  MPages.erase(It);
  Index = std::clamp(Index, 0, static_cast<int>(MPages.size()));
  MPages.insert(MPages.begin() + Index, Page);
  SyncTabIndex();
  TabsChanged();
}

// Pages of another control are ignored. It raises neither OnChanging nor OnChange.
void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page != nullptr && Page->MPageControl != this)
    return;
  ChangeActivePage(Page);
  SyncTabIndex();
}

int TPageControl::GetActivePageIndex() const {
  return MActivePage != nullptr ? MActivePage->GetPageIndex() : -1;
}

// Any index outside the pages clears the active page.
void TPageControl::SetActivePageIndex(int Value) {
  SetActivePage(Value >= 0 && Value < GetPageCount() ? MPages[static_cast<std::size_t>(Value)]
                                                     : nullptr);
}

// Unlike the base class, an index with no tab changes nothing rather than clearing the selection.
void TPageControl::SetTabIndex(int Value) {
  if (TTabSheet* Page = PageOfTab(Value))
    SetActivePage(Page);
}

// The new page is brought to front and shown before the old one hides. When focus was inside the
// old page, it goes to the first control of the new page, else the page itself, else this control.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (Page == MActivePage)
    return;
  TCustomForm* Form = GetParentForm(this);
  TWinControl* Focus = Form != nullptr ? Form->GetActiveControl() : nullptr;
  const bool FocusLeaves =
      MActivePage != nullptr && Focus != nullptr && MActivePage->ContainsControl(Focus);
  TTabSheet* Old = MActivePage;
  if (Page != nullptr) {
    Page->BringToFront();
    Page->SetVisible(true);
  }
  MActivePage = Page;
  // The focus goes to the new page before the old one hides.
  if (FocusLeaves) {
    TWinControl* Next =
        Page != nullptr ? Page->FindNextControl(nullptr, true, true, false) : nullptr;
    if (Next == nullptr && Page != nullptr && Page->CanFocus())
      Next = Page;
    if (Next == nullptr && CanFocus())
      Next = this;
    Form->SetActiveControl(Next);
  }
  if (Old != nullptr)
    Old->SetVisible(false);
}

// Steps round the pages in a ring from CurPage. When CurPage is not found, going forward starts at
// index 0 and going back at the last page. The final step checks CurPage itself, so it may come
// back as the result; it gives null only when no page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward,
                                      bool CheckTabVisible) const {
  const int Count = GetPageCount();
  if (Count == 0)
    return nullptr;
  const auto Found = std::find(MPages.begin(), MPages.end(), CurPage);
  int Start = Found != MPages.end() ? static_cast<int>(Found - MPages.begin())
              : GoForward           ? Count - 1
                                    : 0;
  int I = Start;
  do {
    I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
    TTabSheet* Page = MPages[static_cast<std::size_t>(I)];
    if (!CheckTabVisible || Page->MTabVisible)
      return Page;
  } while (I != Start);
  return nullptr;
}

// It turns to the next page only when one is found, differs from the active page, and OnChanging
// allows the change.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  const TFreeGuard<TTabSheet> Page(FindNextPage(MActivePage, GoForward, CheckTabVisible));
  if (!Page || Page.Get() == MActivePage || !CanChange())
    return;
  // OnChanging may have freed the page or taken it away: then nothing turns.
  if (!Page || Page->GetPageControl() != this)
    return;
  SetActivePage(Page.Get());
  Change();
}

// The base class has already set the tab index for the user's choice; its page is made active
// before OnChange runs.
void TPageControl::Change() {
  if (TTabSheet* Page = PageOfTab(GetTabIndex()))
    ChangeActivePage(Page);
  TCustomTabControl::Change();
}

// Ctrl+Tab goes forward and Ctrl+Shift+Tab back, only while focus is inside this control; with Alt
// held the key goes on to the base class.
bool TPageControl::DialogKey(WORD Key, TShiftState Shift) {
  if (Key == VK_TAB && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
    const TCustomForm* Form = GetParentForm(this);
    const TWinControl* Focus = Form != nullptr ? Form->GetActiveControl() : nullptr;
    if (Focus != nullptr && ContainsControl(Focus)) {
      SelectNextPage(!Shift.Contains(ssShift));
      return true;
    }
  }
  return TCustomTabControl::DialogKey(Key, Shift);
}

} // namespace ClassLib
