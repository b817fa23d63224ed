// The standard clipboard actions on the focused edit field. Every edit field
// of the layer is shown by a Qt line edit or text edit, whose own cut, copy
// and select all do the work, and the field's own paste inserts the
// clipboard's text, so the fields raise their change events as for the
// user's typing.
#include "Platform/ClassLib/StdActns.h"

#include <QLineEdit>
#include <QTextEdit>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

TCustomForm* FormOf(const TComponent* Component) {
  for (; Component != nullptr; Component = Component->GetOwner())
    if (auto* Form = dynamic_cast<const TCustomForm*>(Component))
      return const_cast<TCustomForm*>(Form);
  return nullptr;
}

// What the layer needs of a field's widget, whichever kind it is.
struct TField {
  QLineEdit* Line = nullptr;
  QTextEdit* Text = nullptr;

  explicit TField(TWinControl* Control) {
    QWidget* Widget = WidgetOf(Control);
    Line = qobject_cast<QLineEdit*>(Widget);
    Text = qobject_cast<QTextEdit*>(Widget);
  }
  bool Valid() const { return Line != nullptr || Text != nullptr; }
  // Do(Widget) with the widget of either kind, which name the operations
  // used here alike.
  template <class F> auto Apply(F Do) const { return Line != nullptr ? Do(Line) : Do(Text); }
  bool HasSelection() const {
    return Line != nullptr ? Line->hasSelectedText() : Text->textCursor().hasSelection();
  }
  bool ReadOnly() const {
    return Apply([](auto* Widget) { return Widget->isReadOnly(); });
  }
  bool Empty() const {
    return Line != nullptr ? Line->text().isEmpty() : Text->document()->isEmpty();
  }
};

} // namespace

TWinControl* TEditAction::GetTarget() const {
  TCustomForm* Form = FormOf(this);
  if (Form == nullptr || !Form->GetVisible())
    Form = Screen != nullptr ? Screen->GetActiveForm() : nullptr;
  TWinControl* Control = Form != nullptr ? Form->GetActiveControl() : nullptr;
  return Control != nullptr && TField(Control).Valid() ? Control : nullptr;
}

bool TEditAction::Update() {
  if (TAction::Update())
    return true;
  TWinControl* Target = GetTarget();
  SetEnabled(Target != nullptr && CanAct(Target));
  return true;
}

bool TEditAction::ExecuteEnabled() {
  if (OnExecute)
    return TAction::ExecuteEnabled();
  TWinControl* Target = GetTarget();
  if (Target == nullptr)
    return false;
  Act(Target);
  return true;
}

bool TEditCut::CanAct(TWinControl* Target) const {
  const TField Field(Target);
  return Field.HasSelection() && !Field.ReadOnly();
}

void TEditCut::Act(TWinControl* Target) {
  TField(Target).Apply([](auto* Widget) { Widget->cut(); });
}

bool TEditCopy::CanAct(TWinControl* Target) const {
  return TField(Target).HasSelection();
}

void TEditCopy::Act(TWinControl* Target) {
  TField(Target).Apply([](auto* Widget) { Widget->copy(); });
}

bool TEditPaste::CanAct(TWinControl* Target) const {
  return !TField(Target).ReadOnly() && ClipboardHasText();
}

void TEditPaste::Act(TWinControl* Target) {
  // The field's own paste, which takes the clipboard's text at once.
  if (auto* Edit = dynamic_cast<TCustomEdit*>(Target))
    Edit->PasteFromClipboard();
}

bool TEditSelectAll::CanAct(TWinControl* Target) const {
  return !TField(Target).Empty();
}

void TEditSelectAll::Act(TWinControl* Target) {
  TField(Target).Apply([](auto* Widget) { Widget->selectAll(); });
}

} // namespace ClassLib
