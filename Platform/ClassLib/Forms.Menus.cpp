// A form's menu bar: above the client area, which begins below it, and
// opened by Alt with an item's accelerator.
#include "Platform/ClassLib/Forms.h"

#include <QMenuBar>

#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Menus_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

int TCustomForm::GetMenuBarHeight() const {
  const QMenuBar* Bar = MenuBarOf(MMenu);
  return Bar != nullptr && GetWidget() != nullptr ? Bar->sizeHint().height() : 0;
}

TPoint TCustomForm::GetChildOffset() const {
  return {0, GetMenuBarHeight()};
}

void TCustomForm::PlaceMenuBar() {
  QMenuBar* Bar = MenuBarOf(MMenu);
  QWidget* Widget = GetWidget();
  if (Bar == nullptr || Widget == nullptr)
    return;
  Bar->setGeometry(0, 0, Widget->width(), Bar->sizeHint().height());
  Bar->raise();
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == MMenu)
    return;
  if (Value != nullptr && Value->MForm != nullptr && Value->MForm != this)
    Value->MForm->SetMenu(nullptr);
  if (QMenuBar* Old = MenuBarOf(MMenu)) {
    Old->hide();
    Old->setParent(nullptr);
    MMenu->MForm = nullptr;
  }
  MMenu = Value;
  if (QMenuBar* Bar = MenuBarOf(MMenu)) {
    MMenu->MForm = this;
    Bar->setParent(GetWidget());
    Bar->show();
    PlaceMenuBar();
  }
  // The client area moved: every child goes to its place again.
  for (int I = 0; I < GetControlCount(); ++I)
    GetControl(I)->ApplyBounds();
  Realign();
}

bool TCustomForm::DialogChar(char16_t Char) {
  if (TWinControl::DialogChar(Char))
    return true;
  if (MMenu == nullptr || !MLastShortCutShift.Contains(ssAlt) ||
      MLastShortCutShift.Contains(ssCtrl))
    return false;
  return Char < 0x80 && MMenu->OpenAccelerator(static_cast<WORD>(Char));
}

} // namespace ClassLib
