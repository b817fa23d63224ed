#pragma once

#include <string>
#include <vector>

#include "Include/Cpp/StringUtils/Unicode.h"

// The two-letter language codes that key translations, and the English names
// the windows show for them. The table is fixed; nothing changes it at run time.
namespace LanguageCodes {

// Every English name of the table, in byte order of the names (no case
// folding: "Norwegian" before "Norwegian Nynorsk"). A new list on each call.
std::vector<TUnicode> GetLanguageNames();

// The upper-case code of a name that GetLanguageNames gave; the name must
// match byte for byte. Any other name is a broken precondition (fatal).
std::string GetLanguageCode(const TUnicode& Name);

// The English name of a code, found without regard to ASCII case; a code the
// table does not hold comes back as it was given.
TUnicode GetLanguageName(const std::string& Code);

} // namespace LanguageCodes
