#pragma once

#include <string>
#include <type_traits>

#include "Platform/ClassLib/Controls.h"

namespace Glossdesk {

// A component of a form's design: owned by Owner, named Name and, for a
// control, shown on Parent.
template <class T>
T* Create(ClassLib::TComponent* Owner, const std::string& Name, ClassLib::TWinControl* Parent = nullptr) {
  T* Component = new T(Owner);
  Component->SetName(Name);
  if constexpr (std::is_base_of_v<ClassLib::TControl, T>)
    if (Parent != nullptr)
      Component->SetParent(Parent);
  return Component;
}

} // namespace Glossdesk
