/*
 * Brings text into the form the model keeps it in. XML::FilterXMLChars first removes characters
 * that XML does not allow, then every line end is rewritten as CR LF; a language key passes when
 * it is empty or made of two ASCII letters.
 */
#include "Include/Cpp/Translation/Impl/ModelValues.h"

#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

namespace {

bool IsAsciiLetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

} // namespace

std::string ModelText(const std::string& Text) {
  const std::string Filtered = XML::FilterXMLChars(Text);
  std::string Result;
  Result.reserve(Filtered.size());
  for (std::size_t Index = 0; Index < Filtered.size(); ++Index) {
    const char C = Filtered[Index];
    // A CR LF pair counts as one line end: "a\r\nb" stays as it is, while "a\rb" and "a\nb" both
    // become "a\r\nb".
    if (C == '\r') {
      Result += "\r\n";
      if (Index + 1 < Filtered.size() && Filtered[Index + 1] == '\n')
        ++Index;
    } else if (C == '\n') {
      Result += "\r\n";
    } else {
      Result += C;
    }
  }
  return Result;
}

bool IsLanguageKey(const std::string& Key) {
  return Key.empty() || (Key.size() == 2 && IsAsciiLetter(Key[0]) && IsAsciiLetter(Key[1]));
}

} // namespace TranslationImpl
