#pragma once

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Controls.h"

class QAction;
class QMenu;
class QMenuBar;
class QKeyEvent;

namespace ClassLib {

class TMenu;
class TCustomImageList;
class TChangeLink;

// The text of a shortcut as menus show it ("Shift+Ctrl+I", "PgDn"), and
// back; an empty or unknown text is no shortcut (0).
std::string ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const std::string& Text);

// One item of a menu: a command, a separator (caption "-") or a submenu
// (an item with items). "&" in the caption marks the accelerator. Bound to
// an action, the item shows the action's caption, shortcut, picture,
// checked, enabled and visible states and runs it when clicked; a disabled
// item runs nothing. Items are components of their owner (usually the form)
// and children of the item they were added to.
class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);

  const std::string& GetCaption() const { return MCaption; }
  void SetCaption(const std::string& Value);
  TShortCut GetShortCut() const { return MShortCut; }
  void SetShortCut(TShortCut Value);
  bool GetChecked() const { return MChecked; }
  // Checking a radio item unchecks the radio items of its group among its
  // siblings.
  void SetChecked(bool Value);
  bool GetRadioItem() const { return MRadioItem; }
  void SetRadioItem(bool Value);
  int GetGroupIndex() const { return MGroupIndex; }
  void SetGroupIndex(int Value) { MGroupIndex = Value; }
  bool GetEnabled() const { return MEnabled; }
  void SetEnabled(bool Value);
  bool GetVisible() const { return MVisible; }
  void SetVisible(bool Value);
  int GetImageIndex() const { return MImageIndex; }
  void SetImageIndex(int Value);
  const std::string& GetHint() const { return MHint; }
  void SetHint(const std::string& Value) { MHint = Value; }
  TBasicAction* GetAction() const { return MLink->GetAction(); }
  void SetAction(TBasicAction* Value) { MLink->SetAction(Value); }
  bool IsLine() const { return MCaption == "-"; }

  int GetCount() const { return static_cast<int>(MItems.size()); }
  // Item Index; EListError outside.
  TMenuItem* GetItem(int Index) const;
  TMenuItem* GetParent() const { return MParent; }
  int GetMenuIndex() const;
  int IndexOf(const TMenuItem* Item) const;
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes Item out (it is not freed).
  void Remove(TMenuItem* Item);
  void Delete(int Index);
  // Frees every item below this one.
  void Clear();
  // The enabled item at any depth below this one with that shortcut, or null.
  TMenuItem* FindShortCut(TShortCut ShortCut) const;

  // Runs the action, else OnClick; nothing while disabled.
  virtual void Click();

  TNotifyEvent OnClick;

protected:
  ~TMenuItem() override;
  void BeforeDestruction() override;

private:
  friend class TMenu;
  friend class TMainMenu;
  friend class TPopupMenu;
  friend QMenu* MenuOf(const TMenuItem* Item);
  void ActionChanged();
  void ShowState();
  void ShowPicture();
  TMenu* RootMenu() const;
  QMenu* SubMenu();

  std::string MCaption;
  TShortCut MShortCut = 0;
  bool MChecked = false;
  bool MRadioItem = false;
  int MGroupIndex = 0;
  bool MEnabled = true;
  bool MVisible = true;
  int MImageIndex = -1;
  std::string MHint;
  TMenuItem* MParent = nullptr;
  TMenu* MMenu = nullptr; // set on the root item of a menu
  std::vector<TMenuItem*> MItems;
  std::unique_ptr<TActionLink> MLink;
  QAction* MQtAction = nullptr;
  QMenu* MSubMenu = nullptr;
};

// A menu: a root item whose items are the menu's, and the pictures they
// show.
class TMenu : public TComponent {
public:
  TMenuItem* GetItems() const { return MItems; }
  TCustomImageList* GetImages() const;
  void SetImages(TCustomImageList* Value);
  // Clicks the enabled item whose shortcut Key and Shift are (an item bound
  // to an action runs the action, which may refuse); true when taken.
  bool IsShortCut(WORD Key, TShiftState Shift);

protected:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  void BeforeDestruction() override;
  // Where the root item's items stand: the menu bar or the pop-up.
  virtual void ItemsChanged() {}

private:
  friend class TMenuItem;
  TMenuItem* MItems = nullptr;
  // Holds the image list, and lets go of it when the list goes.
  std::unique_ptr<TChangeLink> MImageLink;
};

// The menu bar of a form (TCustomForm::SetMenu). Alt and an item's
// accelerator open that item, after the form's shortcuts.
class TMainMenu : public TMenu {
public:
  explicit TMainMenu(TComponent* AOwner);
  TCustomForm* GetForm() const { return MForm; }
  // Opens the top-level item whose accelerator is Key; true when one was.
  bool OpenAccelerator(WORD Key);
  // Selects the bar, as F10 does: its first top-level item that can be
  // opened is highlighted, not opened; the keys then go to the bar (Left and
  // Right move, Enter, Up or Down open, a letter opens its item, Esc or F10
  // leave). True when an item could be highlighted.
  bool SelectBar();
  bool IsBarSelected() const;

protected:
  ~TMainMenu() override;
  void BeforeDestruction() override;
  void ItemsChanged() override;

private:
  friend class TCustomForm;
  friend QMenuBar* MenuBarOf(const TMainMenu* Menu);
  class TBarKeys;
  class TBar;
  TMenuItem* FindAccelerator(WORD Key) const;
  // Opens Item's menu with its first item that can run highlighted.
  void OpenItem(TMenuItem* Item);
  void HighlightTitle(TMenuItem* Item);
  void LeaveBar();
  void BarKey(QKeyEvent* Event);
  QMenuBar* MBar = nullptr;
  TCustomForm* MForm = nullptr;
  std::unique_ptr<TBarKeys> MBarKeys;
  TMenuItem* MSelectedTitle = nullptr;
};

// A menu that pops up at a point, or over a control that names it.
class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* AOwner);
  // Shows the menu with its top left corner at (X, Y) of the screen.
  void Popup(int X, int Y);
  TNotifyEvent OnPopup;

protected:
  ~TPopupMenu() override = default;
};

// Adds to Parent one item per entry, owned by Form, in the entries' order:
// the item of the entry's action, or a separator line. Commands that share
// a menu are one list of the form's action fields:
//   const TActionEntry<TMainForm> FileItems[] = {
//       {&TMainForm::OpenAction, "OpenMItem"}, {}, {&TMainForm::ExitAction, "ExitMItem"}};
//   AddActionItems(this, FileMItem, FileItems);
template <class TFormClass>
void AddActionItems(TFormClass* Form, TMenuItem* Parent,
                    std::type_identity_t<std::span<const TActionEntry<TFormClass>>> Entries) {
  for (const TActionEntry<TFormClass>& Entry : Entries) {
    auto* Item = new TMenuItem(Form);
    if (Entry.Name != nullptr && *Entry.Name != '\0')
      Item->SetName(Entry.Name);
    if (Entry.Action != nullptr)
      Item->SetAction(Form->*Entry.Action);
    else
      Item->SetCaption("-");
    Parent->Add(Item);
  }
}

} // namespace ClassLib
