// Menus: items over Qt actions and menus, the menu bar of a form, pop-up
// menus, and the shortcut texts that menus show.
#include "Platform/ClassLib/Menus.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <algorithm>
#include <cctype>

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
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},
    {VK_HOME, "Home"},  {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},  {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

std::string KeyName(WORD Key) {
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
    return std::string(1, static_cast<char>(Key));
  if (Key >= VK_F1 && Key <= VK_F12)
    return "F" + std::to_string(Key - VK_F1 + 1);
  for (const TKeyName& Name : KeyNames)
    if (Name.Key == Key)
      return Name.Name;
  return std::string();
}

std::string Upper(std::string Text) {
  for (char& C : Text)
    C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return Text;
}

} // namespace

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
  for (WORD Key = 1; Key < 0xFF; ++Key)
    if (const std::string Name = KeyName(Key); !Name.empty() && Upper(Name) == Rest)
      return static_cast<TShortCut>(Modifiers | Key);
  return 0;
}

// --- TMenuItem ----------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), MLink(std::make_unique<TActionLink>([this] { ActionChanged(); })),
      MQtAction(new QAction) {
  QObject::connect(MQtAction, &QAction::triggered, MQtAction, [this] {
    SafeDispatch(this, [this] { Click(); });
    // Qt toggles a checkable action itself; the item decides.
    if (MQtAction != nullptr)
      MQtAction->setChecked(MChecked);
  });
  ShowState();
}

TMenuItem::~TMenuItem() {
  if (MParent != nullptr)
    MParent->Remove(this);
  for (TMenuItem* Item : MItems)
    Item->MParent = nullptr;
  delete MSubMenu;
  delete MQtAction;
}

void TMenuItem::BeforeDestruction() {
  if (MParent != nullptr)
    MParent->Remove(this);
  MLink->SetAction(nullptr);
  TComponent::BeforeDestruction();
}

TMenu* TMenuItem::RootMenu() const {
  const TMenuItem* Item = this;
  while (Item->MParent != nullptr)
    Item = Item->MParent;
  return Item->MMenu;
}

void TMenuItem::ShowState() {
  if (MQtAction == nullptr)
    return;
  MQtAction->setSeparator(IsLine());
  QString Text = ToQString(MCaption);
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

QMenu* TMenuItem::SubMenu() {
  if (MSubMenu == nullptr) {
    MSubMenu = new QMenu;
    MQtAction->setMenu(MSubMenu);
  }
  return MSubMenu;
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item == nullptr)
    return;
  if (Item->MParent != nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Menu inserted twice");
  Index = std::clamp(Index, 0, GetCount());
  QAction* Before = Index < GetCount() ? MItems[static_cast<std::size_t>(Index)]->MQtAction : nullptr;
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

void TMenuItem::Clear() {
  while (!MItems.empty()) {
    TMenuItem* Item = MItems.back();
    Remove(Item);
    Item->Free();
  }
}

TMenuItem* TMenuItem::FindShortCut(TShortCut ShortCut) const {
  for (TMenuItem* Item : MItems) {
    if (Item->MShortCut == ShortCut && Item->MVisible && !Item->IsLine())
      return Item;
    if (TMenuItem* Found = Item->FindShortCut(ShortCut))
      return Found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (TBasicAction* Action = MLink->GetAction()) {
    Action->Execute();
    return;
  }
  if (MEnabled && OnClick)
    OnClick(this);
}

QMenu* MenuOf(const TMenuItem* Item) {
  return Item != nullptr ? Item->MSubMenu : nullptr;
}

// --- TMenu --------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner),
      MImageLink(std::make_unique<TChangeLink>([this] {
        if (MItems != nullptr)
          MItems->ShowPicture();
      })) {
  MItems = new TMenuItem(nullptr);
  MItems->MMenu = this;
}

TMenu::~TMenu() {
  if (MItems != nullptr)
    MItems->Free();
}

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

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), MBar(new QMenuBar) {
  MBar->setNativeMenuBar(false);
  MBar->hide();
}

TMainMenu::~TMainMenu() {
  delete MBar;
}

void TMainMenu::BeforeDestruction() {
  if (MForm != nullptr && MForm->GetMenu() == this)
    MForm->SetMenu(nullptr);
  TMenu::BeforeDestruction();
}

void TMainMenu::ItemsChanged() {
  MBar->clear();
  for (int I = 0; I < GetItems()->GetCount(); ++I)
    MBar->addAction(GetItems()->GetItem(I)->MQtAction);
}

bool TMainMenu::OpenAccelerator(WORD Key) {
  if (MBar == nullptr || !MBar->isVisible())
    return false;
  const char Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
  for (int I = 0; I < GetItems()->GetCount(); ++I) {
    TMenuItem* Item = GetItems()->GetItem(I);
    if (!Item->GetVisible() || !Item->GetEnabled())
      continue;
    const std::string& Caption = Item->GetCaption();
    for (std::size_t C = 0; C + 1 < Caption.size(); ++C) {
      if (Caption[C] != '&')
        continue;
      if (Caption[C + 1] == '&') {
        ++C;
        continue;
      }
      if (std::toupper(static_cast<unsigned char>(Caption[C + 1])) == Letter) {
        MBar->setActiveAction(Item->MQtAction);
        return true;
      }
      break;
    }
  }
  return false;
}

bool TMainMenu::OpenFirst() {
  if (MBar == nullptr || !MBar->isVisible())
    return false;
  for (int I = 0; I < GetItems()->GetCount(); ++I) {
    TMenuItem* Item = GetItems()->GetItem(I);
    if (Item->GetVisible() && Item->GetEnabled()) {
      MBar->setActiveAction(Item->MQtAction);
      return true;
    }
  }
  return false;
}

QMenuBar* MenuBarOf(const TMainMenu* Menu) {
  return Menu != nullptr ? Menu->MBar : nullptr;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
  if (OnPopup)
    OnPopup(this);
  QMenu* Menu = GetItems()->SubMenu();
  Menu->popup(QPoint(X, Y));
}

} // namespace ClassLib
