#pragma once

#include <span>
#include <string>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Controls.h"

namespace ClassLib {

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
  ~TBasicAction() override = default;
};

// An action with what its menu items and buttons show: caption, hint,
// shortcut and picture, and whether it can run now (its update handler says).
// The form that owns it runs it for its shortcut before the focused control
// sees the key.
class TAction : public TBasicAction {
public:
  explicit TAction(TComponent* AOwner) : TBasicAction(AOwner) {}

  const std::string& GetCaption() const { return MCaption; }
  void SetCaption(const std::string& Value) { MCaption = Value; }
  const std::string& GetHint() const { return MHint; }
  void SetHint(const std::string& Value) { MHint = Value; }
  TShortCut GetShortCut() const { return MShortCut; }
  void SetShortCut(TShortCut Value) { MShortCut = Value; }
  // The action's picture in its form's image list; -1 for none.
  int GetImageIndex() const { return MImageIndex; }
  void SetImageIndex(int Value) { MImageIndex = Value; }
  bool GetEnabled() const { return MEnabled; }
  void SetEnabled(bool Value) { MEnabled = Value; }

  // Runs the update handler, then the execute handler when the action is
  // enabled; true when it ran.
  bool Execute() override;

protected:
  ~TAction() override = default;

private:
  std::string MCaption;
  std::string MHint;
  TShortCut MShortCut = 0;
  int MImageIndex = -1;
  bool MEnabled = true;
};

// One row of a form's action table: where the form keeps the action, its
// name, caption, hint, shortcut, picture, and the form's execute and update
// handlers (no handler: null). A form with actions lists them all in one such
// table, which a static member function of the form hands out (the table may
// stand in a source file of its own), and makes them with CreateActions in
// its design.
template <class TFormClass> struct TActionRow {
  TAction* TFormClass::*Field;
  const char* Name;
  const char* Caption;
  const char* Hint;
  TShortCut ShortCut;
  int ImageIndex;
  void (TFormClass::*Execute)(TObject* Sender);
  void (TFormClass::*Update)(TObject* Sender);
};

// Makes the actions of Table, owned by Form, in the table's order.
template <class TFormClass>
void CreateActions(TFormClass* Form, std::span<const TActionRow<TFormClass>> Table) {
  for (const TActionRow<TFormClass>& Row : Table) {
    auto* Action = new TAction(Form);
    Action->SetName(Row.Name);
    Action->SetCaption(Row.Caption);
    Action->SetHint(Row.Hint);
    Action->SetShortCut(Row.ShortCut);
    Action->SetImageIndex(Row.ImageIndex);
    if (Row.Execute != nullptr)
      Action->OnExecute = Bind(Form, Row.Execute);
    if (Row.Update != nullptr)
      Action->OnUpdate = Bind(Form, Row.Update);
    Form->*Row.Field = Action;
  }
}

} // namespace ClassLib
