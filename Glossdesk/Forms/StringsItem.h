#pragma once

#include <string>

#include "Platform/ClassLib/Classes.h"

namespace Glossdesk {

// The text of the item at Index of Strings.
std::string GetStringsItem(const ClassLib::TStrings* Strings, int Index);

} // namespace Glossdesk
