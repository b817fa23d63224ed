// Menus: items over Qt actions and menus, the menu bar of a form, pop-up
// menus, and the shortcut texts that menus show.
#include "Platform/ClassLib/Menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cctype>
#include <vector>

#include "Platform/ClassLib/Dispatch_p.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

// --- Shortcut texts -----------------------------------------------------------------

namespace {

struct TKeyName {
  WORD Key;
  const char* Name;
};

constexpr TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Letters and digits name themselves, F1 to F12 become "F1" to "F12" (VK_F5 gives "F" + (VK_F5 -
// VK_F1 + 1) = "F5"), the table names the rest; any other key gives empty text, which
// ShortCutToText takes as no shortcut.
std::string KeyName(WORD Key) {
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
    return std::string(1, static_cast<char>(Key));
  if (Key >= VK_F1 && Key <= VK_F12)
    return 'F' + std::to_string(Key - VK_F1 + 1);
  for (const TKeyName& Name : KeyNames)
    if (Name.Key == Key)
      return Name.Name;
  return std::string();
}

// The cast to unsigned char keeps std::toupper defined for bytes above 127; letters are
// upper-cased one byte at a time.
std::string Upper(std::string Text) {
  for (char& C : Text)
    C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return Text;
}

} // namespace

// The low byte is the key and the modifier bits are written in a fixed order, Shift, Ctrl, Alt:
// scCtrl | 'S' gives "Ctrl+S". A key with no name gives empty text, whatever its modifiers.
std::string ShortCutToText(TShortCut ShortCut) {
  const std::string Name = KeyName(static_cast<WORD>(ShortCut & 0xFF));
  if (Name.empty())
    return std::string();
  std::string Text;
  if (ShortCut & scShift)
    Text += "Shift+";
  if (ShortCut & scCtrl)
    Text += "Ctrl+";
  if (ShortCut & scAlt)
    Text += "Alt+";
  return Text + Name;
}

// Case is ignored, and the modifier prefixes may come in any order, even twice. "ctrl+shift+pgdn"
// becomes "CTRL+SHIFT+PGDN", takes Ctrl and Shift, and leaves "PGDN", which matches "PgDn"
// upper-cased. Text that is only modifiers ("Ctrl+") or that ends in an unknown name gives 0,
// modifiers dropped.
TShortCut TextToShortCut(const std::string& Text) {
  std::string Rest = Upper(Text);
  TShortCut Modifiers = 0;
  while (true) {
    if (Rest.rfind("SHIFT+", 0) == 0) {
      Modifiers |= scShift;
      Rest.erase(0, 6);
    } else if (Rest.rfind("CTRL+", 0) == 0) {
      Modifiers |= scCtrl;
      Rest.erase(0, 5);
    } else if (Rest.rfind("ALT+", 0) == 0) {
      Modifiers |= scAlt;
      Rest.erase(0, 4);
    } else {
      break;
    }
  }
  if (Rest.empty())
    return 0;
  // KeyName is the only mapping between codes and names, so every code from 1 to 254 is tried and
  // the first whose name matches wins.
  for (WORD Key = 1; Key < 0xFF; ++Key)
    if (const std::string Name = KeyName(Key); !Name.empty() && Upper(Name) == Rest)
      return static_cast<TShortCut>(Modifiers | Key);
  return 0;
}

// --- TMenuItem ----------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), MLink(std::make_unique<TActionLink>([this] { ActionChanged(); })),
      MQtAction(new QAction) {
  // Click runs as an event through RunAsEvent. Qt has already flipped a checkable action before
  // this runs, so the action is set back to MChecked, which only Click's handlers change.
  QObject::connect(MQtAction, &QAction::triggered, MQtAction, [this] {
    RunAsEvent(this, [this] { Click(); });
    // Qt toggles a checkable action itself; the item decides.
    if (MQtAction != nullptr)
      MQtAction->setChecked(MChecked);
  });
  // The new QAction takes the item's defaults at once: enabled, visible, no text.
  ShowState();
}

// Children are told they have no parent, not freed, so that a child freed later does not call
// Remove on this item. The QAction and the submenu were made without a Qt parent and are deleted
// here.
TMenuItem::~TMenuItem() {
  if (MParent != nullptr)
    MParent->Remove(this);
  for (TMenuItem* Item : MItems)
    Item->MParent = nullptr;
  delete MSubMenu;
  delete MQtAction;
}

// Leaving the parent and unbinding the action before TComponent's teardown means the destructor's
// Remove later finds no parent.
void TMenuItem::BeforeDestruction() {
  if (MParent != nullptr)
    MParent->Remove(this);
  MLink->SetAction(nullptr);
  TComponent::BeforeDestruction();
}

// Only the root item of a menu has MMenu set, so an item not yet in a menu's tree gives null.
TMenu* TMenuItem::RootMenu() const {
  const TMenuItem* Item = this;
  while (Item->MParent != nullptr)
    Item = Item->MParent;
  return Item->MMenu;
}

// Everything the item shows is pushed to its QAction each time. The shortcut goes after a tab,
// which Qt's menus draw as the right-hand shortcut column. No Qt shortcut is set here, so keys
// reach items through TMenu::IsShortCut. An item is checkable only while checked or a radio item,
// so a plain unchecked item shows no check box.
void TMenuItem::ShowState() {
  if (MQtAction == nullptr)
    return;
  MQtAction->setSeparator(IsLine());
  // A separator's text is drawn beside its line by Qt's styles.
  QString Text = IsLine() ? QString() : ToQString(MCaption);
  if (const std::string Keys = ShortCutToText(MShortCut); !Keys.empty())
    Text += QLatin1Char('\t') + ToQString(Keys);
  MQtAction->setText(Text);
  MQtAction->setCheckable(MChecked || MRadioItem);
  MQtAction->setChecked(MChecked);
  MQtAction->setEnabled(MEnabled);
  MQtAction->setVisible(MVisible);
  MQtAction->setStatusTip(ToQString(GetLongHint(MHint)));
  ShowPicture();
}

// The picture comes from the root menu's image list. An index of -1 or one past the list's end, or
// no list at all, clears the icon. Children share the root's list, so they are refreshed too.
void TMenuItem::ShowPicture() {
  TMenu* Menu = RootMenu();
  TCustomImageList* Images = Menu != nullptr ? Menu->GetImages() : nullptr;
  if (Images != nullptr && MImageIndex >= 0 && MImageIndex < Images->GetCount())
    MQtAction->setIcon(QIcon(QPixmap::fromImage(Images->GetImage(MImageIndex))));
  else
    MQtAction->setIcon(QIcon());
  for (TMenuItem* Item : MItems)
    Item->ShowPicture();
}

void TMenuItem::SetCaption(const std::string& Value) {
  MCaption = Value;
  ShowState();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  MShortCut = Value;
  ShowState();
}

// Only direct siblings with the same group index are unchecked, and only when checking. Unchecking
// touches no one, so a group can end with none checked. Siblings' fields are set directly, not
// through SetChecked, so no sibling starts a pass of its own.
void TMenuItem::SetChecked(bool Value) {
  MChecked = Value;
  if (Value && MRadioItem && MParent != nullptr)
    for (TMenuItem* Sibling : MParent->MItems)
      if (Sibling != this && Sibling->MRadioItem && Sibling->MGroupIndex == MGroupIndex &&
          Sibling->MChecked) {
        Sibling->MChecked = false;
        Sibling->ShowState();
      }
  ShowState();
}

void TMenuItem::SetRadioItem(bool Value) {
  MRadioItem = Value;
  ShowState();
}

void TMenuItem::SetEnabled(bool Value) {
  MEnabled = Value;
  ShowState();
}

void TMenuItem::SetVisible(bool Value) {
  MVisible = Value;
  ShowState();
}

void TMenuItem::SetImageIndex(int Value) {
  MImageIndex = Value;
  ShowPicture();
}

// Called through the link when the bound action changes. The action's state overwrites the item's
// fields, then one ShowState shows them. An action that is no TCustomAction leaves the item's own
// state as it was.
void TMenuItem::ActionChanged() {
  auto* Action = dynamic_cast<TCustomAction*>(MLink->GetAction());
  if (Action == nullptr)
    return;
  MCaption = Action->GetCaption();
  MShortCut = Action->GetShortCut();
  MChecked = Action->GetChecked();
  MEnabled = Action->GetEnabled();
  MVisible = Action->GetVisible();
  MImageIndex = Action->GetImageIndex();
  MHint = Action->GetHint();
  ShowState();
}

TMenuItem* TMenuItem::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MItems[static_cast<std::size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  const auto It = std::find(MItems.begin(), MItems.end(), Item);
  return It == MItems.end() ? -1 : static_cast<int>(It - MItems.begin());
}

int TMenuItem::GetMenuIndex() const {
  return MParent != nullptr ? MParent->IndexOf(this) : -1;
}

// Made on first use: a QMenu set on the item's QAction turns the item into a submenu entry. For a
// menu's root item it is the menu that Popup shows.
QMenu* TMenuItem::SubMenu() {
  if (MSubMenu == nullptr) {
    MSubMenu = new QMenu;
    MQtAction->setMenu(MSubMenu);
  }
  return MSubMenu;
}

// Index is clamped, so -1 inserts first and any index past the end appends. Before is taken before
// the vector grows, and insertAction puts the new action in front of it (null appends). A null
// item is ignored; an item that already has a parent raises. Only the root item tells its menu, so
// the bar rebuilds only when top-level items change.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item == nullptr)
    return;
  if (Item->MParent != nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Menu inserted twice");
  Index = std::clamp(Index, 0, GetCount());
  QAction* Before =
      Index < GetCount() ? MItems[static_cast<std::size_t>(Index)]->MQtAction : nullptr;
  MItems.insert(MItems.begin() + Index, Item);
  Item->MParent = this;
  SubMenu()->insertAction(Before, Item->MQtAction);
  Item->ShowState();
  if (TMenu* Menu = RootMenu(); Menu != nullptr && MMenu != nullptr)
    Menu->ItemsChanged();
}

void TMenuItem::Add(TMenuItem* Item) {
  Insert(GetCount(), Item);
}

// An item that is not a child is ignored. The item is not freed, and the submenu stays even when
// it becomes empty.
void TMenuItem::Remove(TMenuItem* Item) {
  const int Index = IndexOf(Item);
  if (Index < 0)
    return;
  MItems.erase(MItems.begin() + Index);
  Item->MParent = nullptr;
  if (MSubMenu != nullptr && Item->MQtAction != nullptr)
    MSubMenu->removeAction(Item->MQtAction);
  if (MMenu != nullptr)
    MMenu->ItemsChanged();
}

void TMenuItem::Delete(int Index) {
  Remove(GetItem(Index));
}

// Each child is taken out before it is freed, so its destructor finds no parent and nothing is
// removed twice; items go from the back.
void TMenuItem::Clear() {
  while (!MItems.empty()) {
    TMenuItem* Item = MItems.back();
    Remove(Item);
    Item->Free();
  }
}

// The search is depth first: an item is checked before its children. Invisible items and
// separators are skipped, but their children are still searched, and a disabled item is found;
// IsShortCut checks enabled.
TMenuItem* TMenuItem::FindShortCut(TShortCut ShortCut) const {
  for (TMenuItem* Item : MItems) {
    if (Item->MShortCut == ShortCut && Item->MVisible && !Item->IsLine())
      return Item;
    if (TMenuItem* Found = Item->FindShortCut(ShortCut))
      return Found;
  }
  return nullptr;
}

// A bound action runs even while the item is disabled. Only OnClick waits for MEnabled.
void TMenuItem::Click() {
  // A handler may rebuild the menu that holds this item (the list of files
  // to reopen): the item then goes after the click.
  TDispatchScope Dispatching(this);
  if (TBasicAction* Action = MLink->GetAction())
    Action->Execute();
  else if (MEnabled)
    RaiseEvent(this, OnClick, this);
  Dispatching.End();
}

// Null until the item has had children.
QMenu* MenuOf(const TMenuItem* Item) {
  return Item != nullptr ? Item->MSubMenu : nullptr;
}

// --- TMenu --------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), MImageLink(std::make_unique<TChangeLink>([this] {
        // Called when the image list changes: the whole tree shows its pictures again.
        if (MItems != nullptr)
          MItems->ShowPicture();
      })) {
  // The root item has no owner; the menu frees it. MMenu marks it as the root.
  MItems = new TMenuItem(nullptr);
  MItems->MMenu = this;
}

TMenu::~TMenu() {
  if (MItems != nullptr)
    MItems->Free();
}

// The image list is let go before the component's teardown.
void TMenu::BeforeDestruction() {
  MImageLink->SetSender(nullptr);
  TComponent::BeforeDestruction();
}

TCustomImageList* TMenu::GetImages() const {
  return MImageLink != nullptr ? MImageLink->GetSender() : nullptr;
}

void TMenu::SetImages(TCustomImageList* Value) {
  MImageLink->SetSender(Value);
}

// A low byte of 0 is a bare modifier, never a shortcut. An item bound to an action returns what
// the action's Execute returns, even when the item is disabled. Otherwise a disabled item gives
// false, so the key goes on elsewhere.
bool TMenu::IsShortCut(WORD Key, TShiftState Shift) {
  const TShortCut Pressed = ShortCut(Key, Shift);
  if ((Pressed & 0xFF) == 0)
    return false;
  TMenuItem* Item = MItems->FindShortCut(Pressed);
  if (Item == nullptr)
    return false;
  if (TBasicAction* Action = Item->GetAction())
    return Action->Execute();
  if (!Item->GetEnabled())
    return false;
  Item->Click();
  return true;
}

// --- TMainMenu, TPopupMenu ----------------------------------------------------------

// The bar draws the title that F10 selected in the selection colours: Qt
// marks such a title only as under the pointer, which many styles (the
// default one among them) draw like any other.
class TMainMenu::TBar : public QMenuBar {
public:
  explicit TBar(const TMainMenu* Menu) : MMenu(Menu) {}

protected:
  // Qt draws the bar first, then the selected title is painted over it, but only while it is still
  // on the bar. The rectangle is filled first, so a style that draws the item with no ground of
  // its own still shows the selection colour.
  void paintEvent(QPaintEvent* Event) override {
    QMenuBar::paintEvent(Event);
    const TMenuItem* Title = MMenu->MSelectedTitle;
    if (Title == nullptr || !actions().contains(Title->MQtAction))
      return;
    QStyleOptionMenuItem Option;
    initStyleOption(&Option, Title->MQtAction);
    Option.rect = actionGeometry(Title->MQtAction);
    Option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    // Whatever the style takes for the title's ground and text, it is the
    // selection's.
    QPalette& Colours = Option.palette;
    for (const QPalette::ColorRole Ground : {QPalette::Window, QPalette::Button})
      Colours.setBrush(Ground, Colours.highlight());
    for (const QPalette::ColorRole Text :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      Colours.setBrush(Text, Colours.highlightedText());
    QPainter Painter(this);
    Painter.fillRect(Option.rect, Colours.highlight());
    style()->drawControl(QStyle::CE_MenuBarItem, &Option, &Painter, this);
  }

private:
  const TMainMenu* MMenu;
};

// Not native, so the bar stays a widget in the form's window, and HighlightTitle can take an
// action's geometry from it. It starts hidden.
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), MBar(new TBar(this)) {
  MBar->setNativeMenuBar(false);
  MBar->hide();
}

// The application-wide event filter must go before the bar does.
TMainMenu::~TMainMenu() {
  LeaveBar();
  delete MBar;
}

// The form lets go of a menu that is being freed.
void TMainMenu::BeforeDestruction() {
  if (MForm != nullptr && MForm->GetMenu() == this)
    MForm->SetMenu(nullptr);
  TMenu::BeforeDestruction();
}

// The bar is built again from nothing, in the root item's order, each time the top-level items
// change.
void TMainMenu::ItemsChanged() {
  MBar->clear();
  for (int I = 0; I < GetItems()->GetCount(); ++I)
    MBar->addAction(GetItems()->GetItem(I)->MQtAction);
}

namespace {

bool CanOpen(const TMenuItem* Item) {
  return Item->GetVisible() && Item->GetEnabled();
}

// The first single '&' decides, and "&&" is a literal ampersand. In "Save &&&As" the '&' at 5
// skips the one at 6, and the '&' at 7 marks 'A'. A trailing '&' marks nothing.
bool MarksLetter(const std::string& Caption, char Letter) {
  for (std::size_t C = 0; C + 1 < Caption.size(); ++C) {
    if (Caption[C] != '&')
      continue;
    if (Caption[C + 1] == '&') {
      ++C;
      continue;
    }
    return std::toupper(static_cast<unsigned char>(Caption[C + 1])) == Letter;
  }
  return false;
}

} // namespace

// While the bar is selected (F10) every key of the form's window comes here
// first, as the menu loop takes them: nothing reaches the focused control,
// which keeps its focus. A click anywhere, or the window losing the
// activation, ends the selection.
class TMainMenu::TBarKeys : public QObject {
public:
  explicit TBarKeys(TMainMenu* Menu) : MMenu(Menu) {}

protected:
  // Ours: the widget is in the bar's window. Accepting ShortcutOverride keeps Qt from firing a
  // shortcut and turns it into a key press, which goes to BarKey and is eaten, as are releases. A
  // mouse press on any widget ends the selection; deactivation and hiding end it only for the
  // window itself. Those events go on (false).
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    auto* Widget = qobject_cast<QWidget*>(Watched);
    QWidget* Window = MMenu->MBar->window();
    const bool Ours = Widget != nullptr && Widget->window() == Window;
    switch (Event->type()) {
    case QEvent::ShortcutOverride:
      if (!Ours)
        return false;
      Event->accept();
      return true;
    case QEvent::KeyPress:
      if (!Ours)
        return false;
      MMenu->BarKey(static_cast<QKeyEvent*>(Event));
      return true;
    case QEvent::KeyRelease:
      return Ours;
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      if (Widget == Window || (Event->type() == QEvent::MouseButtonPress && Widget != nullptr))
        MMenu->LeaveBar();
      return false;
    default:
      return false;
    }
  }

private:
  TMainMenu* MMenu;
};

// Key is upper-cased, so 'a' and 'A' find the same item: the first top-level item that can open
// and whose caption marks that letter.
TMenuItem* TMainMenu::FindAccelerator(WORD Key) const {
  const char Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
  for (int I = 0; I < GetItems()->GetCount(); ++I) {
    TMenuItem* Item = GetItems()->GetItem(I);
    if (CanOpen(Item) && MarksLetter(Item->GetCaption(), Letter))
      return Item;
  }
  return nullptr;
}

// Works only while the bar is shown.
bool TMainMenu::OpenAccelerator(WORD Key) {
  if (MBar == nullptr || !MBar->isVisible())
    return false;
  TMenuItem* Item = FindAccelerator(Key);
  if (Item == nullptr)
    return false;
  OpenItem(Item);
  return true;
}

// LeaveBar ends an F10 selection and its filter first, so the opened menu gets the keys.
// setActiveAction opens the title's menu, if it has one. Separators and items that cannot open are
// passed over for the highlight.
void TMainMenu::OpenItem(TMenuItem* Item) {
  LeaveBar();
  MBar->setActiveAction(Item->MQtAction);
  // Opened by keys, the menu shows its first item that runs highlighted, so
  // Enter runs it at once.
  if (QMenu* Menu = Item->MSubMenu; Menu != nullptr && Menu->isVisible()) {
    for (TMenuItem* Sub : Item->MItems)
      if (!Sub->IsLine() && CanOpen(Sub)) {
        Menu->setActiveAction(Sub->MQtAction);
        break;
      }
  }
}

// The filter is installed on the application once, and only when some title can open; otherwise
// nothing changes and the result is false.
bool TMainMenu::SelectBar() {
  if (MBar == nullptr || !MBar->isVisible())
    return false;
  for (int I = 0; I < GetItems()->GetCount(); ++I) {
    TMenuItem* Item = GetItems()->GetItem(I);
    if (CanOpen(Item)) {
      if (MBarKeys == nullptr) {
        MBarKeys = std::make_unique<TBarKeys>(this);
        QCoreApplication::instance()->installEventFilter(MBarKeys.get());
      }
      HighlightTitle(Item);
      return true;
    }
  }
  return false;
}

// The bar is selected exactly while its filter exists.
bool TMainMenu::IsBarSelected() const {
  return MBarKeys != nullptr;
}

// A move of the mouse sent to the title's centre gives Qt's hover state to that title. The repaint
// covers styles that draw hover like nothing.
void TMainMenu::HighlightTitle(TMenuItem* Item) {
  // Qt highlights a title without opening it only for the pointer over it;
  // the bar draws it selected itself.
  MSelectedTitle = Item;
  MBar->update();
  const QPoint Centre = MBar->actionGeometry(Item->MQtAction).center();
  QMouseEvent Move(QEvent::MouseMove, QPointF(Centre), QPointF(MBar->mapToGlobal(Centre)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(MBar, &Move);
}

// The Leave event clears the hover state that HighlightTitle's move left behind.
void TMainMenu::LeaveBar() {
  if (MBarKeys == nullptr)
    return;
  QCoreApplication::instance()->removeEventFilter(MBarKeys.get());
  MBarKeys.reset();
  MSelectedTitle = nullptr;
  MBar->update();
  QEvent Leave(QEvent::Leave);
  QCoreApplication::sendEvent(MBar, &Leave);
}

// Only titles that can open take part. If the selected title is no longer among them, or none can
// open, the selection ends.
void TMainMenu::BarKey(QKeyEvent* Event) {
  std::vector<TMenuItem*> Titles;
  for (int I = 0; I < GetItems()->GetCount(); ++I)
    if (CanOpen(GetItems()->GetItem(I)))
      Titles.push_back(GetItems()->GetItem(I));
  const auto At = std::find(Titles.begin(), Titles.end(), MSelectedTitle);
  if (Titles.empty() || At == Titles.end()) {
    LeaveBar();
    return;
  }
  const int Index = static_cast<int>(At - Titles.begin());
  const int Count = static_cast<int>(Titles.size());
  switch (Event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Right: {
    // Count - 1 steps one back, modulo Count: with 4 titles, Left from index 0 gives (0 + 3) % 4 =
    // 3, the last. Right to left swaps the keys' directions.
    const int Step = (Event->key() == Qt::Key_Right) != MBar->isRightToLeft() ? 1 : Count - 1;
    HighlightTitle(Titles[static_cast<std::size_t>((Index + Step) % Count)]);
    return;
  }
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Down:
  case Qt::Key_Up:
  case Qt::Key_Space:
    OpenItem(MSelectedTitle);
    return;
  case Qt::Key_Escape:
  case Qt::Key_F10:
  case Qt::Key_Alt:
    LeaveBar();
    return;
  default:
    break;
  }
  // Only one printable ASCII character is taken as an accelerator. Other keys (Tab, function keys)
  // do nothing here, and the filter has already eaten them.
  const QString Text = Event->text();
  if (Text.size() == 1 && Text[0].unicode() < 0x80 && Text[0].isPrint()) {
    // A letter opens the title that it marks; one that marks none beeps on
    // Windows and leaves the bar selected.
    if (TMenuItem* Item = FindAccelerator(static_cast<WORD>(Text[0].unicode())))
      OpenItem(Item);
  }
}

QMenuBar* MenuBarOf(const TMainMenu* Menu) {
  return Menu != nullptr ? Menu->MBar : nullptr;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

// The OnPopup handler may rebuild the items, so it runs before the menu is shown. When it freed
// the menu, nothing is shown. The root's QMenu is made here even for a menu with no items.
void TPopupMenu::Popup(int X, int Y) {
  RaiseEvent(this, OnPopup, this);
  if (IsBeingFreed())
    return; // freed by its handler
  QMenu* Menu = GetItems()->SubMenu();
  Menu->popup(QPoint(X, Y));
}

} // namespace ClassLib
