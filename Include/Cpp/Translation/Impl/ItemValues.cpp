#include "Include/Cpp/Translation/Impl/ItemValues.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

namespace {

bool IsASCIILetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// The key under which a non-empty value is stored; a code of another form
// would reach the element's Lang attribute, so it is a broken precondition.
std::string CheckedKey(const std::string& Lang, const char* Function) {
  REQUIRE(Lang.empty() || IsLanguageCode(Lang), "IsLanguageCode(Lang)",
          "'" + Lang + "' is an invalid language code.", Function);
  return LanguageKey(Lang);
}

} // namespace

bool IsLanguageCode(const std::string& Code) {
  return Code.size() == 2 && IsASCIILetter(Code[0]) && IsASCIILetter(Code[1]);
}

std::string LanguageKey(const std::string& Lang) {
  return StringUtils::UpperCase(Lang);
}

std::string ModelText(const std::string& Text) {
  const std::string Filtered = XML::FilterXMLChars(Text);
  std::string Result;
  Result.reserve(Filtered.size() + Filtered.size() / 16);
  const std::size_t Size = Filtered.size();
  for (std::size_t Index = 0; Index < Size; ++Index) {
    const char C = Filtered[Index];
    if (C == '\r') {
      Result += "\r\n";
      if (Index + 1 < Size && Filtered[Index + 1] == '\n')
        ++Index;
    } else if (C == '\n') {
      Result += "\r\n";
    } else {
      Result += C;
    }
  }
  return Result;
}

TUnicode ModelText(const TUnicode& Text) {
  return TUnicode(ModelText(Text.Get()));
}

std::string ModelName(const std::string& Text) {
  return XML::FilterXMLChars(Text);
}

// ---------------------------------------------------------------------------

bool TLanguageTexts::Set(const std::string& Lang, const TUnicode& Text, const char* Function) {
  const std::string Value = ModelText(Text.Get());
  if (Value.empty())
    return MValues.erase(LanguageKey(Lang)) != 0;
  MValues[CheckedKey(Lang, Function)] = TUnicode(Value);
  return true;
}

TUnicode TLanguageTexts::Get(const std::string& Lang) const {
  const auto It = MValues.find(LanguageKey(Lang));
  return It == MValues.end() ? TUnicode() : It->second;
}

void TLanguageTexts::AddLanguages(std::set<std::string>& Languages) const {
  for (const auto& Entry : MValues)
    Languages.insert(Entry.first);
}

bool TLanguageVersions::Set(const std::string& Lang, int Version, const char* Function) {
  if (Version == 0)
    return MValues.erase(LanguageKey(Lang)) != 0;
  MValues[CheckedKey(Lang, Function)] = Version;
  return true;
}

int TLanguageVersions::Get(const std::string& Lang) const {
  const auto It = MValues.find(LanguageKey(Lang));
  return It == MValues.end() ? 0 : It->second;
}

void TLanguageVersions::AddLanguages(std::set<std::string>& Languages) const {
  for (const auto& Entry : MValues)
    Languages.insert(Entry.first);
}

} // namespace TranslationImpl
