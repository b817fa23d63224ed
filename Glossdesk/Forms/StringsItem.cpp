/*
 * Reads the item at Index from Strings and returns its text as a std::string.
 */
#include "Glossdesk/Forms/StringsItem.h"

namespace Glossdesk {

std::string GetStringsItem(const ClassLib::TStrings* Strings, int Index) {
  return Strings->Get(Index);
}

} // namespace Glossdesk
