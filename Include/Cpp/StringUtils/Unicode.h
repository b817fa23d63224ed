#pragma once

#include <cstdint>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/StringUtils/StringValidators.h"

// Conversions between UTF-8, UTF-16 and the system code page, which is UTF-8
// here. Wide strings hold UTF-16 code units.
namespace Unicode {

DECLARE_EXCEPTION_CLASS(EUnicodeError, "Unicode::EUnicodeError");

// UTF-8 to UTF-16, one unit per character of the Basic Multilingual Plane.
// Never fails: every malformed byte sequence gives "?" (a truncated one at the
// end of the text as well), and a byte that cannot start a character of up to
// three bytes gives "?" for that byte alone. A byte that is not a continuation
// byte is never taken as one. Surrogates encoded one by one are decoded.
std::u16string UTF8ToUTF16(const std::string& Text);

// UTF-16 to UTF-8, each unit on its own; surrogate units become three bytes each.
std::string UTF16ToUTF8(const std::u16string& Text);

// UTF-16 to the system code page: surrogate pairs become one character, a lone
// surrogate becomes the replacement character U+FFFD.
std::string UTF16ToAnsi(const std::u16string& Text);

// The system code page to UTF-16, keeping only XML characters. A text that is
// not well-formed in the code page gives "?".
std::u16string AnsiToUTF16(const std::string& Text);

// UTF16ToAnsi(UTF8ToUTF16(Text)): a model text as controls show it.
std::string UTF8ToAnsi(const std::string& Text);

// UTF16ToUTF8(AnsiToUTF16(Text)): a control's text as the model holds it.
std::string AnsiToUTF8(const std::string& Text);

// Whether Text is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsWellFormedUTF8(const std::string& Text);

// The length of the well-formed UTF-8 character that Text (of Left bytes,
// at least one) starts with, its code in Code; 0 when the bytes there form
// none (no overlong forms, no surrogates, nothing above U+10FFFF). Allocates
// nothing.
std::size_t WellFormedUTF8Length(const char* Text, std::size_t Left, char32_t& Code);

// Text with every byte that starts no well-formed UTF-8 character replaced
// by U+FFFD; the rest stays as it is.
std::string ReplaceMalformedUTF8(const std::string& Text);

// Tab, line feed, carriage return, U+0020-U+D7FF and U+E000-U+FFFF except the
// non-characters.
bool IsXMLChar(char16_t Unit);

// IsXMLChar's characters and those from U+10000 to U+10FFFF, which XML
// takes as well.
bool IsXMLCodePoint(char32_t Code);

// U+FDD0-U+FDEF, U+FFFE and U+FFFF.
bool IsNonCharacter(char16_t Unit);

// Validator policy of TUnicode. It refuses no text.
class TUTF8Validator {
public:
  using TError = EUnicodeError;
  TUTF8Validator() = delete;

  // Position of the first invalid character, -1 when there is none.
  static std::int32_t FindInvalidPosition(const std::string& Text);
  // The information with which a refused text is reported.
  static Exceptions::TExceptionInfo GetErrorInfo(const std::string& Text);
};

// Converter policy of TUnicode: UTF-8 narrow, UTF-16 wide.
class TUnicodeUTF8Converter {
public:
  TUnicodeUTF8Converter() = delete;

  static std::u16string ToWide(const std::string& Text) { return UTF8ToUTF16(Text); }
  static std::string ToNarrow(const std::u16string& Text) { return UTF16ToUTF8(Text); }
};

} // namespace Unicode

// The UTF-8 text value of the model.
using TUnicode =
    Wrappers::TStringValidatorDualWrapper<std::string, std::u16string,
                                          Unicode::TUnicodeUTF8Converter, Unicode::TUTF8Validator>;
