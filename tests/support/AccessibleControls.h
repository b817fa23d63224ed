#pragma once

// What Qt's accessible interfaces tell a screen reader of the layer's
// controls, as the desktop's bridge reads them.

#include <QAccessible>

#include <string>
#include <vector>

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

// The names of the selected items of the list of Box, a combo box, as a
// reader finds them. Qt drops the interfaces of a list's items as they go
// only with a reader on (a page's box is filled anew for each item shown);
// without one, the list's are asked afresh.
inline std::vector<std::string> ToldSelectedItems(const ClassLib::TControl* Box) {
  std::vector<std::string> Names;
  QAccessibleInterface* Interface = Told(Box);
  if (Interface == nullptr)
    return Names;
  if (QAccessibleInterface* Stale = Interface->child(0))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Stale));
  QAccessibleInterface* List = Interface->child(0);
  for (int Index = 0; List != nullptr && Index < List->childCount(); ++Index)
    if (List->child(Index)->state().selected)
      Names.push_back(List->child(Index)->text(QAccessible::Name).toStdString());
  return Names;
}

} // namespace TestSupport
