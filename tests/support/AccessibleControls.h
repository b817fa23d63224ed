#pragma once

// What Qt's accessible interfaces tell a screen reader of the layer's
// controls, as the desktop's bridge reads them.

#include <QAccessible>

#include <string>

#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace TestSupport {

inline QAccessibleInterface* Told(const ClassLib::TControl* Control) {
  return QAccessible::queryAccessibleInterface(ClassLib::WidgetOf(Control));
}

// The text Kind of Control's interface; "(no interface)" without one.
inline std::string ToldText(const ClassLib::TControl* Control, QAccessible::Text Kind) {
  QAccessibleInterface* Interface = Told(Control);
  return Interface != nullptr ? Interface->text(Kind).toStdString() : "(no interface)";
}

inline std::string ToldName(const ClassLib::TControl* Control) {
  return ToldText(Control, QAccessible::Name);
}

// Whether Control's interface has the relation Kind to Other's.
inline bool ToldRelated(const ClassLib::TControl* Control, QAccessible::Relation Kind,
                        const ClassLib::TControl* Other) {
  QAccessibleInterface* Interface = Told(Control);
  if (Interface == nullptr)
    return false;
  for (const auto& Relation : Interface->relations(Kind))
    if (Relation.first != nullptr && Relation.first->object() == ClassLib::WidgetOf(Other))
      return true;
  return false;
}

} // namespace TestSupport
