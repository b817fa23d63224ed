// Check-list boxes: list boxes whose items the user ticks.
#include "Platform/ClassLib/CheckLst.h"

#include <QListWidget>

#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

QListWidgetItem* Item(const TCheckListBox* Control, int Index) {
  const auto* Widget = static_cast<const QListWidget*>(WidgetOf(Control));
  QListWidgetItem* Found = Widget != nullptr ? Widget->item(Index) : nullptr;
  if (Found == nullptr)
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return Found;
}

} // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner, true) {
  auto* Widget = static_cast<QListWidget*>(GetWidget());
  // Only a change of a tick reaches here from the user: the texts and ticks
  // that the layer sets are its own.
  QObject::connect(Widget, &QListWidget::itemChanged, Widget, [this] {
    if (!ChangingWidget())
      RunAsEvent(this, [this] { ClickCheck(); });
  });
}

bool TCheckListBox::GetChecked(int Index) const {
  return Item(this, Index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int Index, bool Value) {
  QListWidgetItem* Found = Item(this, Index);
  TWidgetChange Guard(this);
  Found->setCheckState(Value ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::ClickCheck() {
  RaiseEvent(this, OnClickCheck, this);
}

} // namespace ClassLib
