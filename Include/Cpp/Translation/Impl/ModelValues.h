#pragma once

#include <string>

// The form in which values enter the translation model.
namespace TranslationImpl {

// Text as the model holds it: valid UTF-8 of characters XML allows (others
// dropped, bytes that are no UTF-8 marked), every line end CR LF. So a value
// that is saved and opened again comes back unchanged.
std::string ModelText(const std::string& Text);

// A language key: the empty key of the source text or a code of two ASCII
// letters, in either case.
bool IsLanguageKey(const std::string& Key);

} // namespace TranslationImpl
