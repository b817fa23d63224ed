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
TLanguageKey CheckedKey(const std::string& Lang, const char* Function) {
  const TLanguageKey Key = KeyOf(Lang);
  REQUIRE(Key != NoLanguage, "IsLanguageCode(Lang)", "'" + Lang + "' is an invalid language code.",
          Function);
  return Key;
}

char Upper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

} // namespace

bool IsLanguageCode(const std::string& Code) {
  return Code.size() == 2 && IsASCIILetter(Code[0]) && IsASCIILetter(Code[1]);
}

std::string LanguageKey(const std::string& Lang) {
  return StringUtils::UpperCase(Lang);
}

bool IsModelText(const std::string& Text) {
  const std::size_t Size = Text.size();
  std::size_t Index = 0;
  while (Index < Size) {
    const unsigned char C = static_cast<unsigned char>(Text[Index]);
    if (C >= 0x20 && C < 0x80) {
      ++Index;
    } else if (C == '\r') {
      if (Index + 1 >= Size || Text[Index + 1] != '\n')
        return false;
      Index += 2;
    } else if (C == '\n') {
      return false;
    } else {
      const std::size_t Length = XMLImpl::XMLCharLength(Text, Index);
      if (Length == 0)
        return false;
      Index += Length;
    }
  }
  return true;
}

std::string ModelText(const std::string& Text) {
  if (IsModelText(Text))
    return Text;
  // The rare text that needs either: filtered first, for a character the
  // filter drops may stand between a CR and an LF.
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
  if (IsModelText(Text.Get()))
    return Text;
  return TUnicode(ModelText(Text.Get()));
}

std::string ModelName(const std::string& Text) {
  return XML::FilterXMLChars(Text);
}

// ---------------------------------------------------------------------------

TLanguageKey KeyOf(const std::string& Lang) {
  if (Lang.empty())
    return 0;
  if (!IsLanguageCode(Lang))
    return NoLanguage;
  return static_cast<TLanguageKey>(static_cast<unsigned char>(Upper(Lang[0])) << 8 |
                                   static_cast<unsigned char>(Upper(Lang[1])));
}

std::string CodeOf(TLanguageKey Key) {
  if (Key == 0)
    return std::string();
  return std::string{static_cast<char>(Key >> 8), static_cast<char>(Key & 0xFF)};
}

void TLanguageKeys::Add(TLanguageKey Key) {
  auto It = MKeys.begin();
  while (It != MKeys.end() && *It < Key)
    ++It;
  if (It == MKeys.end() || *It != Key)
    MKeys.insert(It, Key);
}

bool TLanguageTexts::Set(const std::string& Lang, const TUnicode& Text, const char* Function) {
  TUnicode Value = ModelText(Text);
  if (Value.IsEmpty())
    return Erase(KeyOf(Lang));
  Put(CheckedKey(Lang, Function), std::move(Value));
  return true;
}

const TUnicode& TLanguageTexts::Get(TLanguageKey Key) const {
  static const TUnicode Empty;
  const TUnicode* Text = Find(Key);
  return Text ? *Text : Empty;
}

bool TLanguageVersions::Set(const std::string& Lang, int Version, const char* Function) {
  if (Version == 0)
    return Erase(KeyOf(Lang));
  Put(CheckedKey(Lang, Function), Version);
  return true;
}

} // namespace TranslationImpl
