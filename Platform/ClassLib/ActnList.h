#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Controls.h"

namespace ClassLib {

class TBasicAction;
class TActionList;
class TCustomImageList;

// Ties a client (a menu item, a button) to an action: the client hears of
// every change of the action's properties, and the link lets go of the
// action when the action goes.
class TActionLink : public TObject {
public:
  explicit TActionLink(std::function<void()> OnChange);
  ~TActionLink() override;
  TBasicAction* GetAction() const { return MAction; }
  void SetAction(TBasicAction* Action);

private:
  friend class TBasicAction;
  TBasicAction* MAction = nullptr;
  std::function<void()> MOnChange;
};

// The base of actions: a command with an execute handler and an update
// handler, which the application runs at idle time.
class TBasicAction : public TComponent {
public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  // Raises OnExecute; false when it has no handler.
  virtual bool Execute();
  // Raises OnUpdate; false when it has no handler.
  virtual bool Update();

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

protected:
  ~TBasicAction() override;
  void BeforeDestruction() override;
  // Tells the linked clients that a property changed.
  void Changed();

private:
  friend class TActionLink;
  void DetachLinks();
  std::vector<TActionLink*> MLinks;
};

// An action that may belong to an action list, under a category.
class TContainedAction : public TBasicAction {
public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  const std::string& GetCategory() const { return MCategory; }
  void SetCategory(const std::string& Value) { MCategory = Value; }
  TActionList* GetActionList() const { return MActionList; }
  void SetActionList(TActionList* Value);
  // Position in the action list, -1 without one.
  int GetIndex() const;

protected:
  ~TContainedAction() override;

private:
  std::string MCategory;
  TActionList* MActionList = nullptr;
};

// An action with what its menu items and buttons show: caption, hint
// ("short|long"), shortcut and picture, whether it can run now (its update
// handler says), whether it is checked. Checking an action of a group
// (GroupIndex above 0) unchecks the others of the group in its action list
// (without a list, among the actions of its owner). The form that owns it
// runs it for its shortcut before the focused control sees the key; the
// shortcut may change at any time.
class TCustomAction : public TContainedAction {
public:
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

  const std::string& GetCaption() const { return MCaption; }
  void SetCaption(const std::string& Value);
  const std::string& GetHint() const { return MHint; }
  void SetHint(const std::string& Value);
  TShortCut GetShortCut() const { return MShortCut; }
  void SetShortCut(TShortCut Value);
  // The action's picture in its list's image list; -1 for none.
  int GetImageIndex() const { return MImageIndex; }
  void SetImageIndex(int Value);
  bool GetEnabled() const { return MEnabled; }
  void SetEnabled(bool Value);
  bool GetChecked() const { return MChecked; }
  void SetChecked(bool Value);
  int GetGroupIndex() const { return MGroupIndex; }
  void SetGroupIndex(int Value);
  // Execute toggles Checked first (an action of a group only checks itself).
  bool GetAutoCheck() const { return MAutoCheck; }
  void SetAutoCheck(bool Value) { MAutoCheck = Value; }
  bool GetVisible() const { return MVisible; }
  void SetVisible(bool Value);

  // Runs the update handler, then, when the action is enabled, the execute
  // handler; true when it ran.
  bool Execute() override;

protected:
  ~TCustomAction() override = default;
  // What Execute does once the action is enabled and checked as asked.
  virtual bool ExecuteEnabled();

private:
  std::string MCaption;
  std::string MHint;
  TShortCut MShortCut = 0;
  int MImageIndex = -1;
  bool MEnabled = true;
  bool MChecked = false;
  int MGroupIndex = 0;
  bool MAutoCheck = false;
  bool MVisible = true;
};

class TAction : public TCustomAction {
public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}

protected:
  ~TAction() override = default;
};

// A list of actions with the pictures their clients show.
class TActionList : public TComponent {
public:
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
  TCustomImageList* GetImages() const { return MImages; }
  void SetImages(TCustomImageList* Value);
  int GetActionCount() const { return static_cast<int>(MActions.size()); }
  TContainedAction* GetAction(int Index) const;

protected:
  ~TActionList() override;

private:
  friend class TContainedAction;
  std::vector<TContainedAction*> MActions;
  TCustomImageList* MImages = nullptr;
};

// Makes a plain action; a row may name a standard action's maker instead.
template <class T = TAction> TAction* MakeAction(TComponent* Owner) {
  return new T(Owner);
}

// One row of a form's action table, written with named fields:
//   {.Field = &TMainForm::SaveAction, .Name = "SaveAction", .Category = "File",
//    .Caption = "Save", .ShortCut = ShortCut('S', {ssCtrl}),
//    .Execute = &TMainForm::SaveActionExecute, .Update = &TMainForm::NeedsProjectUpdate}
// Where the form keeps the action, its name, category, caption, hint (none:
// the caption), shortcut, picture, the form's execute and update handlers,
// its radio group and checked state, and the maker of a standard action. An
// action with an update handler starts disabled, since its handler has not
// yet said that it may run; one without starts as Enabled says. A form with
// actions lists them all in one such table, which a static member function
// of the form hands out (the table may stand in a source file of its own),
// and makes them with CreateActions in its design.
template <class TFormClass> struct TActionRow {
  TAction* TFormClass::*Field = nullptr;
  const char* Name = "";
  const char* Category = "";
  const char* Caption = "";
  const char* Hint = nullptr;
  TShortCut ShortCut = 0;
  int ImageIndex = -1;
  void (TFormClass::*Execute)(TObject* Sender) = nullptr;
  void (TFormClass::*Update)(TObject* Sender) = nullptr;
  int GroupIndex = 0;
  bool Checked = false;
  bool Enabled = true;
  TAction* (*Make)(TComponent* Owner) = &MakeAction<TAction>;
};

// Makes the actions of Table, owned by Form, in the table's order, and puts
// them into List when one is given.
template <class TFormClass>
void CreateActions(TFormClass* Form, std::span<const TActionRow<TFormClass>> Table,
                   TActionList* List = nullptr) {
  for (const TActionRow<TFormClass>& Row : Table) {
    TAction* Action = Row.Make(Form);
    Action->SetName(Row.Name);
    Action->SetCaption(Row.Caption);
    Action->SetHint(Row.Hint != nullptr ? Row.Hint : Row.Caption);
    Action->SetShortCut(Row.ShortCut);
    Action->SetImageIndex(Row.ImageIndex);
    Action->SetCategory(Row.Category != nullptr ? Row.Category : "");
    Action->SetActionList(List);
    Action->SetGroupIndex(Row.GroupIndex);
    Action->SetChecked(Row.Checked);
    Action->SetEnabled(Row.Enabled && Row.Update == nullptr);
    if (Row.Execute != nullptr)
      Action->OnExecute = Bind(Form, Row.Execute);
    if (Row.Update != nullptr)
      Action->OnUpdate = Bind(Form, Row.Update);
    Form->*Row.Field = Action;
  }
}

// One entry of a menu or tool bar built from a form's actions
// (AddActionItems in Menus.h, AddActionButtons in ComCtrls.h): the field
// that holds the action and the name of the item or button. An entry without
// an action, {} or {nullptr, "N1"}, is a separator.
template <class TFormClass> struct TActionEntry {
  TAction* TFormClass::*Action = nullptr;
  const char* Name = "";
};

} // namespace ClassLib
