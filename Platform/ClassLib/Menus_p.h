#pragma once

// Private to the layer (and its tests): the Qt side of menus.

#include <QMenu>
#include <QMenuBar>

#include "Platform/ClassLib/Menus.h"

namespace ClassLib {

// The pop-up of an item that has items (null before it has any).
QMenu* MenuOf(const TMenuItem* Item);
// The bar that shows a main menu on its form.
QMenuBar* MenuBarOf(const TMainMenu* Menu);

} // namespace ClassLib
